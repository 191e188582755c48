import math
import re

import pytest

import tessrin_swig as ts


def d(y, m, day):
    return ts.ptime(y, m, day, 0, 0, 0)


VAL = d(2024, 1, 2)
ISSUE = d(2023, 7, 1)
PAY = [d(2024, 7, 1), d(2025, 7, 1), d(2026, 7, 1)]


def yf(a, b):
    return ts.DayCounter(ts.DayCounterType.Act365Fixed).yf(a, b)


def flat(obj_id, rate, ref=VAL):
    end = d(2060, 1, 1)
    return ts.DiscountCurve(obj_id, ref, [ref, end], [1.0, math.exp(-rate * yf(ref, end))],
                            ts.DayCounterType.Act365Fixed)


def fixed_bond(rate=0.05):
    return ts.BondSpecification("B", "ISS", "SENIOR_UNSECURED", "EUR", PAY[-1], ISSUE, 100.0, "Act365Fixed", PAY,
                                [rate] * len(PAY), "", [], [])


def textbook(rate, y):
    """Price of the bond's flows at a continuously compounded yield y."""
    starts = [ISSUE] + PAY[:-1]
    flows = [100 * rate * yf(s, e) for s, e in zip(starts, PAY)]
    flows[-1] += 100.0
    return sum(c * math.exp(-y * yf(VAL, t)) for c, t in zip(flows, PAY))


def bond_data(jlt=False):
    data = ts.BondPricingData()
    data.valDate = VAL
    data.pricer = "BondPricer"
    request = ts.PricingRequest()
    request.setYTM(True)
    request.setMacaulayDuration(True)
    request.setRho(True)
    data.pricingRequest = request
    data.spec = fixed_bond()
    data.discountCurve = flat("DSC", 0.03)
    param = ts.BondPricingParameter()
    param.useJLT = jlt
    data.param = param
    if jlt:
        data.sc = ts.SurvivalCurve("SC", VAL, [VAL, d(2060, 1, 1)], [0.0, 0.0])
        data.recoveryCurve = ts.DatedCurve("REC", VAL, [VAL, d(2060, 1, 1)], [0.4, 0.4], "Act365Fixed", "LINEAR",
                                           "CONSTANT")
    return data


@pytest.mark.parametrize("jlt", [False, True])
def test_bond_priced_through_the_framework(jlt):
    res = ts.BasePricer.price(bond_data(jlt))
    assert res.getPrice() == pytest.approx(textbook(0.05, 0.03), rel=1e-12)
    assert res.getCleanPrice() == pytest.approx(res.getPrice() - 5.0 * yf(ISSUE, VAL), rel=1e-12)
    # Sign conventions differ by model and are kept: negative in currency
    # (simple), positive per unit of notional (JLT).
    if jlt:
        assert res.getRho("DSC") > 0.0
    else:
        assert res.getRho("DSC") < 0.0
        assert res.getYTM() == pytest.approx(0.03, abs=1e-7)


@pytest.mark.parametrize("rate", [-0.01, 0.0])
def test_a_coupon_of_either_sign_prices_as_its_flows(rate, tmp_path):
    """A negative coupon was refused by this constructor, while files holding one loaded and priced."""
    data = bond_data()
    data.pricingRequest = ts.PricingRequest()
    data.spec = fixed_bond(rate)
    price = ts.BasePricer.price(data).getPrice()
    assert price == pytest.approx(textbook(rate, 0.03), rel=1e-12)
    # Saved and loaded (as a pricing dump), the bond keeps its coupons and its price.
    path = str(tmp_path / "bond.json")
    ts.BasePricingData.save(path, data)
    assert ts.BasePricer.price(ts.BasePricingData.load(path)).getPrice() == price


def test_bond_pricing_data_members_and_errors():
    data = ts.BondPricingData()
    assert data.getClassName() == "BondPricingData"
    assert data.pricer == ""
    assert math.isnan(data.pastFixing)  # not given
    data.pastFixing = 0.02
    assert data.pastFixing == 0.02
    incomplete = bond_data(True)
    incomplete.sc = None
    with pytest.raises(RuntimeError, match="^Assertion failed sc must not be null!"):
        ts.BasePricer.price(incomplete)
    assert ts.BondPricer().getClassName() == "BondPricer"


def test_pricing_data_round_trip_keeps_the_past_fixing(tmp_path):
    data = bond_data()
    data.pastFixing = 0.0125
    path = str(tmp_path / "bond.json")
    ts.BasePricingData.save(path, data)
    back = ts.BasePricingData.load(path)
    assert isinstance(back, ts.BondPricingData)
    assert back.pastFixing == 0.0125
    assert ts.BasePricer.price(back).getPrice() == pytest.approx(textbook(0.05, 0.03), rel=1e-12)


def test_z_spread_and_jlt_directly():
    bond, dsc = fixed_bond(), flat("DSC", 0.03)
    dirty = textbook(0.05, 0.045)
    assert ts.BondPricer.computeZSpread(VAL, bond, dsc, dirty, False) == pytest.approx(0.015, abs=1e-7)
    assert ts.BondPricer.computeZSpread(VAL, bond, dsc, dirty, False, 200) == pytest.approx(0.015, abs=1e-7)
    clean = textbook(0.05, 0.03) - 5.0 * yf(ISSUE, VAL)
    assert ts.BondPricer.computeZSpread(VAL, bond, dsc, clean) == pytest.approx(0.0, abs=1e-7)
    with pytest.raises(RuntimeError, match="did not converge within 2 iterations"):
        ts.BondPricer.computeZSpread(VAL, bond, dsc, dirty, False, 2)

    res = ts.PricingResults()
    sc = ts.SurvivalCurve("SC", VAL, [VAL, d(2060, 1, 1)], [0.01, 0.01])
    rec = ts.DatedCurve("REC", VAL, [VAL, d(2060, 1, 1)], [0.0, 0.0], "Act365Fixed", "LINEAR", "CONSTANT")
    ts.BondPricer.price(res, VAL, bond, dsc, sc, rec, ts.PricingRequest())
    # No recovery: discounting at the risk-free rate plus the hazard rate.
    assert res.getPrice() == pytest.approx(textbook(0.05, 0.04), rel=1e-12)
    res2 = ts.PricingResults()
    ts.BondPricer.price(res2, VAL, bond, dsc, None, 0.0, sc, rec, ts.PricingRequest())
    assert res2.getPrice() == pytest.approx(res.getPrice(), rel=1e-14)


@pytest.mark.parametrize("recovery", [-1.0, -1e-9, 1.5])
def test_jlt_refuses_a_recovery_outside_zero_to_one(recovery):
    """A recovery of -1 once priced at 102.27 and one of 1.5 at 108.21."""
    bond, dsc = fixed_bond(), flat("DSC", 0.03)
    sc = ts.SurvivalCurve("SC", VAL, [VAL, d(2060, 1, 1)], [0.01, 0.01])
    rec = ts.DatedCurve("REC", VAL, [VAL, d(2060, 1, 1)], [recovery, recovery], "Act365Fixed", "LINEAR", "CONSTANT")
    message = r"the recovery %g of curve REC at 2024-Jan-02 00:00:00 lies outside \[0, 1\]" % recovery
    with pytest.raises(RuntimeError, match=message):
        ts.BondPricer.price(ts.PricingResults(), VAL, bond, dsc, sc, rec, ts.PricingRequest())
    data = bond_data(True)
    data.sc, data.recoveryCurve = sc, rec
    with pytest.raises(RuntimeError, match=message):
        ts.BasePricer.price(data)


def test_jlt_recoveries_at_the_ends_of_zero_to_one():
    """Full recovery on a default at the hazard rate h: the notional leg and
    the recovery leg sum to the notional discounted at the risk-free rate;
    zero recovery discounts every flow at r + h."""
    bond, dsc = fixed_bond(), flat("DSC", 0.03)
    sc = ts.SurvivalCurve("SC", VAL, [VAL, d(2060, 1, 1)], [0.01, 0.01])
    prices = {}
    for recovery in (0.0, 1.0):
        rec = ts.DatedCurve("REC", VAL, [VAL, d(2060, 1, 1)], [recovery] * 2, "Act365Fixed", "LINEAR", "CONSTANT")
        res = ts.PricingResults()
        ts.BondPricer.price(res, VAL, bond, dsc, sc, rec, ts.PricingRequest())
        prices[recovery] = res.getPrice()
    assert prices[0.0] == pytest.approx(textbook(0.05, 0.04), rel=1e-12)
    assert prices[0.0] < prices[1.0] < textbook(0.05, 0.03)


def linker(interp="CONSTANT", lag=1):
    starts = [ISSUE] + PAY[:-1]
    coupons = [ts.CouponDescription(s, e, e, "Act365Fixed", 0.01) for s, e in zip(starts, PAY)]
    return ts.InflationLinkedBondSpecification("IL", "TSY", "NONE", "EUR", ISSUE, PAY[-1], 100.0, coupons, lag,
                                               interp, "HICP", False, d(2023, 4, 1))


def index_curve(level):
    return ts.InflationIndexForwardCurve("HICP", VAL, [VAL, d(2032, 1, 31)], [level, level])


def test_inflation_linked_bond_direct_and_through_the_framework():
    res = ts.PricingResults()
    ts.InflationLinkedBondPricer.price(res, VAL, linker(), flat("DSC", 0.03), ts.PricingRequest(), index_curve(110.0),
                                       100.0, 101.0, -1000.0, -1000.0)
    assert res.getPrice() == pytest.approx(1.1 * textbook(0.01, 0.03), rel=1e-12)
    assert res.getCleanPrice() == pytest.approx(res.getPrice() - 1.1 * 1.0 * yf(ISSUE, VAL), rel=1e-12)

    data = ts.InflationLinkedBondPricingData()
    assert data.pricer == "InflationLinkedBondPricer"
    assert data.getClassName() == "InflationLinkedBondPricingData"
    data.valDate = VAL
    data.pricingRequest = ts.PricingRequest()
    data.spec = linker()
    data.discountCurve = flat("DSC", 0.03)
    data.param = ts.BondPricingParameter()
    data.inflationFwdCurve = index_curve(110.0)
    data.inflationFixingReference1 = 100.0
    data.inflationFixingReference2 = 101.0
    assert ts.BasePricer.price(data).getPrice() == pytest.approx(res.getPrice(), rel=1e-14)
    assert ts.InflationLinkedBondPricingData.create_from(data) is not None
    assert ts.BondPricingData.create_from(data).pricer == "InflationLinkedBondPricer"

    # JAPAN: a payment whose reference month is past needs the month before.
    japan = ts.PricingResults()
    with pytest.raises(RuntimeError, match="The index of the previous month is needed but not set."):
        ts.InflationLinkedBondPricer.price(japan, VAL, linker("JAPAN", 7), flat("DSC", 0.03), ts.PricingRequest(),
                                           index_curve(110.0), 100.0, 101.0, 104.0, 105.0, None, 0.0, 99.0)
    ts.InflationLinkedBondPricer.price(japan, VAL, linker("JAPAN", 7), flat("DSC", 0.03), ts.PricingRequest(),
                                       index_curve(110.0), 100.0, 101.0, 104.0, 105.0, None, 0.0, 99.0, 103.0)
    assert japan.getPrice() > 0.0


def late_linker(days_late):
    """The linker with its last coupon paid `days_late` days after the maturity."""
    starts = [ISSUE] + PAY[:-1]
    pays = PAY[:-1] + [d(2026, 7, 1 + days_late)]
    coupons = [ts.CouponDescription(s, e, p, "Act365Fixed", 0.01) for s, e, p in zip(starts, PAY, pays)]
    return ts.InflationLinkedBondSpecification("IL", "TSY", "NONE", "EUR", ISSUE, PAY[-1], 100.0, coupons, 1,
                                               "CONSTANT", "HICP", False, d(2023, 4, 1))


@pytest.mark.parametrize("val, owed", [
    # The day after the maturity the last coupon, 1 % of 100 over a year
    # at the index ratio 110 / 100, is still to be paid 8 days later.
    (d(2026, 7, 2), 1.1 * math.exp(-0.03 * 8 / 365)),
    # The day after that payment nothing is owed.
    (d(2026, 7, 11), 0.0),
])
def test_a_linker_owes_a_coupon_paid_after_its_maturity(val, owed):
    """Paid 9 days after the maturity, the last coupon was lost the day after
    the maturity: the bond priced 0 as expired."""
    data = ts.InflationLinkedBondPricingData()
    data.valDate = val
    data.pricingRequest = ts.PricingRequest()
    data.spec = late_linker(9)
    data.discountCurve = flat("DSC", 0.03, ref=val)
    data.param = ts.BondPricingParameter()
    data.inflationFwdCurve = ts.InflationIndexForwardCurve("HICP", val, [val, d(2032, 1, 31)], [110.0, 110.0])
    data.inflationFixingReference1, data.inflationFixingReference2 = 100.0, 101.0
    # The index of the coupon's month (June 2026) is a past fixing by then.
    data.inflationFixing1 = data.inflationFixing2 = 110.0
    res = ts.BasePricer.price(data)
    assert res.getPrice() == pytest.approx(owed, rel=1e-12, abs=1e-14)
    assert late_linker(9).getExpiry() == PAY[-1] and late_linker(9).getLastPaymentDate() == d(2026, 7, 10)
    assert ("Valuation Date after the instrument expiry!" in res.getMessage()) == (owed == 0.0)


@pytest.mark.parametrize("jlt", [False, True])
def test_a_floater_reads_the_fixing_of_its_valuation_day(jlt):
    """A floater whose second coupon fixes on the valuation day: the fixing of that day is used when the
    data holds it, whatever the time of the valuation that day, and the coupon is forecast from the fixing
    curve when not, from the valuation on (the past fixing belongs to coupons fixed on earlier days)."""
    end = d(2024, 7, 2)
    floater = ts.BondSpecification("F", "ISS", "SENIOR_UNSECURED", "EUR", end, ISSUE, 100.0, "Act365Fixed", [], [],
                                   "EURIBOR6M", [ISSUE, VAL, end], [0.001, 0.001])
    second = floater.getCouponSchedule()[1]
    assert second.getFixingDate() == VAL and second.getPaymentDate() == end
    tau = second.getAccrualPeriod()
    start, stop = second.getFloatingStart(), second.getFloatingEnd()
    for val in (VAL, ts.ptime(2024, 1, 2, 17, 0, 0)):
        df = math.exp(-0.03 * yf(val, end))
        # A period that started earlier on the valuation day is forecast from the valuation on.
        begin = val if yf(start, val) > 0.0 else start
        forecast = (math.exp(0.035 * yf(begin, stop)) - 1.0) / yf(begin, stop)
        data = bond_data(jlt)
        data.valDate = val
        data.spec = floater
        # Curves of the valuation day, from its start.
        data.discountCurve = flat("DSC", 0.03)
        data.fixingCurve = flat("FWD", 0.035)
        data.pastFixing = 0.01
        if jlt:
            data.sc = ts.SurvivalCurve("SC", val, [val, d(2060, 1, 1)], [0.0, 0.0])
            data.recoveryCurve = ts.DatedCurve("REC", val, [val, d(2060, 1, 1)], [0.4, 0.4], "Act365Fixed",
                                               "LINEAR", "CONSTANT")
        assert ts.BasePricer.price(data).getPrice() == pytest.approx(
            100.0 * ((forecast + 0.001) * tau + 1.0) * df, rel=1e-12)
        table = ts.FixingTable()
        table.add("EURIBOR6M", VAL, 0.05)
        data.setFixings(table)
        assert ts.BasePricer.price(data).getPrice() == pytest.approx(100.0 * ((0.05 + 0.001) * tau + 1.0) * df,
                                                                     rel=1e-12)


class _NoSpots(ts.SpotInterface):
    def getReferenceSpot(self, udlKey, timeStamp):
        return -1.0

    def getReferenceFxSpot(self, baseCurr, quoteCurr, timeStamp):
        return -1.0


def floater_road(val):
    """The full road on val: the issuer's curve flat at 3 %, EURIBOR6M projected on a flat 3.5 % curve."""
    mkt, env = ts.InMemoryInterface(False), ts.InMemoryInterface(False)
    mkt.addObject(flat("DSC", 0.03, val))
    mkt.addObject(flat("FWD", 0.035, val))
    env.addObject(ts.IssuerDiscountMapping("ISS:EUR:SENIOR_UNSECURED", "DSC", ""))
    env.addObject(ts.DefaultCurrencyMapping("DefaultDiscountMapping_DEFAULT", {"EUR": "DSC"}))
    env.addObject(ts.IrUnderlying("EURIBOR6M", "FWD", "SA", "Act360", "ModifiedFollowing"))
    return (ts.PricingRequest(), ts.MarketDataManager(mkt, env, _NoSpots(), val), ts.ParameterManager(),
            ts.CalibrationStorage())


def seasoned_floater():
    """EURIBOR6M + 0.1 % on 100, reset at the start of each period: 2023-07-01 to 2024-07-01 to 2025-07-01."""
    return ts.BondSpecification("F", "ISS", "SENIOR_UNSECURED", "EUR", PAY[1], ISSUE, 100.0, "Act365Fixed", [], [],
                                "EURIBOR6M", [ISSUE, PAY[0], PAY[1]], [0.001, 0.001])


def floater_by_hand(val, first_rate):
    """The floater's flows discounted at 3 %: the running coupon at first_rate + 0.1 %, the next one at the
    3.5 % curve's simple forward over its period, plus the redemption."""
    first, second = seasoned_floater().getCouponSchedule()[0], seasoned_floater().getCouponSchedule()[1]
    start, stop = second.getFloatingStart(), second.getFloatingEnd()
    forward = (math.exp(0.035 * yf(start, stop)) - 1.0) / yf(start, stop)
    return (100.0 * (first_rate + 0.001) * first.getAccrualPeriod() * math.exp(-0.03 * yf(val, PAY[0])) +
            100.0 * ((forward + 0.001) * second.getAccrualPeriod() + 1.0) * math.exp(-0.03 * yf(val, PAY[1])))


def test_a_seasoned_floater_on_the_full_road_names_the_fixing_it_needs(tmp_path, monkeypatch):
    """Valued inside its first period, whose rate fixed on 2023-07-01, the framework gathered no fixing and
    priced that coupon at 0 % + spread (99.212 against 103.163 with a fixing of 4 %): refused, naming the
    coupon, the fixing and how to give it. Data built by hand with the fixing, as a row or as pastFixing,
    prices the discounted flows; a floater valued on its first reset day still prices on the full road."""
    monkeypatch.chdir(tmp_path)
    text = ("BondPricer: the floating coupon of F paid on 2024-Jul-01 00:00:00 fixed on 2023-Jul-01 00:00:00, "
            "before the valuation date 2024-Jan-02 00:00:00, and the pricing framework gathers no fixings of "
            "EURIBOR6M for bonds; build the BondPricingData yourself, give that fixing with setFixings(table) "
            "(a row of EURIBOR6M on 2023-Jul-01 00:00:00) or pastFixing, then price the data")
    road = floater_road(VAL)
    with pytest.raises(RuntimeError, match=re.escape(text)):
        ts.BasePricer.getPricingData(seasoned_floater(), VAL, *road)
    res = ts.BasePricer.price(seasoned_floater(), VAL, *road)
    assert text in res.getMessage()
    with pytest.raises(RuntimeError):
        res.getPrice()

    data = bond_data()
    data.spec = seasoned_floater()
    data.fixingCurve = flat("FWD", 0.035)
    table = ts.FixingTable()
    table.add("EURIBOR6M", ISSUE, 0.04)
    data.setFixings(table)
    assert ts.BasePricer.price(data).getPrice() == pytest.approx(floater_by_hand(VAL, 0.04), rel=1e-12)
    data.setFixings(None)
    data.pastFixing = 0.04
    assert ts.BasePricer.price(data).getPrice() == pytest.approx(floater_by_hand(VAL, 0.04), rel=1e-12)
    # Without the row and without pastFixing (NaN: not given) the data is refused by name, not priced at 0 %;
    # a pastFixing of 0.0 set by hand is a fixing of 0 %.
    data.pastFixing = float("nan")
    with pytest.raises(RuntimeError, match=re.escape(
            "BondPricingData of F: the floating coupon paid on 2024-Jul-01 00:00:00 fixed on 2023-Jul-01 00:00:00, "
            "before the valuation date 2024-Jan-02 00:00:00, but no fixing of EURIBOR6M is given for it; give it "
            "with setFixings(table) (a row of EURIBOR6M on 2023-07-01) or set pastFixing, then price the data")):
        ts.BasePricer.price(data)
    data.pastFixing = 0.0
    assert ts.BasePricer.price(data).getPrice() == pytest.approx(floater_by_hand(VAL, 0.0), rel=1e-12)

    fresh = ts.BasePricer.price(seasoned_floater(), ISSUE, *floater_road(ISSUE))
    first = seasoned_floater().getCouponSchedule()[0]
    start, stop = first.getFloatingStart(), first.getFloatingEnd()
    assert first.getFixingDate() == ISSUE
    first_forward = (math.exp(0.035 * yf(start, stop)) - 1.0) / yf(start, stop)
    assert fresh.getPrice() == pytest.approx(floater_by_hand(ISSUE, first_forward), rel=1e-12)


def test_a_fixing_that_is_not_a_number_is_none_handed_over_or_saved(tmp_path, monkeypatch):
    """A row of the first coupon's fixing that is not a number is read alike from setFixings and from the
    saved data: as no row. pastFixing stands in for it; without pastFixing both refuse, naming the coupon."""
    monkeypatch.chdir(tmp_path)
    data = bond_data()
    data.spec = seasoned_floater()
    data.fixingCurve = flat("FWD", 0.035)
    table = ts.FixingTable()
    table.add("EURIBOR6M", ISSUE, float("nan"))
    data.setFixings(table)
    refusal = re.escape("BondPricingData of F: the floating coupon paid on 2024-Jul-01 00:00:00 fixed on "
                        "2023-Jul-01 00:00:00, before the valuation date 2024-Jan-02 00:00:00, but no fixing of "
                        "EURIBOR6M is given for it")
    for past, expected in ((0.04, floater_by_hand(VAL, 0.04)), (float("nan"), None)):
        data.pastFixing = past
        ts.BasePricingData.save("floater.json", data)
        for road in (data, ts.BasePricingData.load("floater.json")):
            assert math.isnan(road.getFixing("EURIBOR6M", ISSUE))
            if expected is None:
                with pytest.raises(RuntimeError, match=refusal):
                    ts.BasePricer.price(road)
            else:
                assert ts.BasePricer.price(road).getPrice() == pytest.approx(expected, rel=1e-12)
