"""Swaptions and caps priced from Python through the pricing framework."""
import datetime
import math

import pytest

import tessrin_swig as ts


def at(y, m, d):
    return ts.ptime(y, m, d, 0, 0, 0)


REF_DAY = (2024, 1, 15)
REF = at(*REF_DAY)
NODE_DAYS = [(2025, 1, 15), (2026, 1, 15), (2029, 1, 15), (2034, 1, 15)]
RATE = 0.03


def years(a, b):
    return (datetime.date(*b) - datetime.date(*a)).days


def df(day):
    return math.exp(-RATE * years(REF_DAY, day) / 365.0)


def ncdf(x):
    return 0.5 * math.erfc(-x / math.sqrt(2.0))


def black_call(f, k, vol, t):
    s = vol * math.sqrt(t)
    d1 = math.log(f / k) / s + 0.5 * s
    return f * ncdf(d1) - k * ncdf(d1 - s)


class NoSpots(ts.SpotInterface):
    def getReferenceSpot(self, udlKey, timeStamp):
        return -1.0


def rates_market(ref, curve, caplet_vol, swaption_vol):
    """`curve` as "EUR-OIS", EURIBOR6M and EUR5Y mapped to it, lognormal caplet and swaption volatilities, and the
    default parameters, valued on `ref`."""
    mkt, env = ts.InMemoryInterface(False), ts.InMemoryInterface(False)
    mkt.addObject(curve)
    env.addObject(ts.DefaultCurrencyMapping("DefaultDiscountMapping_DEFAULT", {"EUR": "EUR-OIS"}))
    env.addObject(ts.IrUnderlying("EUR-OIS", "EUR-OIS", "A", "Act360", "ModifiedFollowing"))
    roll = ts.RollConvention(ts.RollConventionType.ModifiedFollowing)
    index = ts.LiborIndex("LiborIndex:EURIBOR6M", ts.Period(0, 6, 0), ts.DayCounterType.Act360, roll, 2, None)
    swap_index = ts.SwapIndex("SwapIndex:EUR5Y", index, ts.Period(1, 0, 0), ts.DayCounterType.ThirtyU360, roll,
                              ts.Period(0, 6, 0), ts.DayCounterType.Act360, roll, None)
    env.addObject(index)
    env.addObject(swap_index)
    env.addObject(ts.IssuerLiborCurveMapping(":EURIBOR6M:", "EUR-OIS"))
    env.addObject(ts.IssuerSwapCurveMapping(":EUR5Y:", "EUR-OIS"))
    libor = ts.LiborCurve("STORED-LIBOR", ref, curve, index)
    act365 = ts.DayCounter(ts.DayCounterType.Act365Fixed)
    mkt.addObject(ts.CapletVolatilitySurface("EURIBOR6M", ref, "LOGNORMAL", act365, libor,
                                             ts.RatesVolatilitySurfaceParametrizationFlat(caplet_vol)))
    mkt.addObject(ts.SwaptionVolatilityCube("EUR5Y", ref, "LOGNORMAL", act365,
                                            ts.SwapCurve("STORED-SWAP", ref, libor, curve, swap_index),
                                            ts.RatesVolatilityCubeParametrizationFlat(swaption_vol)))
    spots = NoSpots()
    pr = ts.PricingRequest()
    pr.setPricingData(False)
    return dict(mdm=ts.MarketDataManager(mkt, env, spots, ref), pm=ts.ParameterManager(), store=ts.CalibrationStorage(),
                pr=pr, spots=spots)


@pytest.fixture
def market(tmp_path, monkeypatch):
    """A flat 3% curve, EURIBOR6M and EUR5Y mapped to it, a lognormal caplet
    surface of 25% and a swaption cube of 20%, and the default parameters."""
    monkeypatch.chdir(tmp_path)
    curve = ts.DiscountCurve("EUR-OIS", REF, [at(*d) for d in NODE_DAYS], [df(d) for d in NODE_DAYS],
                             ts.DayCounterType.Act365Fixed)
    return rates_market(REF, curve, 0.25, 0.2)


def view(columns):
    table = ts.DataTable("T")
    for name, cells in columns:
        table.addStringColumn(name, list(cells))
    return ts.DataTableView(table)


def swaption_on(exercise, fixed_periods, float_periods, long="1", ul="EUR5Y", method="PHYSICAL", fixed_dc="Act365Fixed",
                strike="0.03", notional="1000000", pay_fixed=True, swaption_id="SWO"):
    """A European swaption into a swap of a fixed leg (id 10) against EURIBOR6M (id 11), each over its periods
    (start, end) given as texts, exercised at `exercise` into the swap from the first start."""
    legs = [("id", ["10", "11"]), ("curr", ["EUR", "EUR"]), ("dc", [fixed_dc, "Act360"]),
            ("notional_id", ["1", "1"]), ("leg_type", ["FIXED", "FLOAT"]),
            ("pay", ["1", "0"] if pay_fixed else ["0", "1"])]
    fixed = [("leg_id", ["10"]), ("rate", [strike])]
    floats = [("leg_id", ["11"]), ("spread", ["0"]), ("udl", ["EURIBOR6M"]), ("rate_dc", ["Act360"]),
              ("rate_frequency", ["6M"]), ("rate_fixing_lag", ["0"]), ("rate_roll_conv", ["Following"])]
    periods = [("leg_id", ["10"] * len(fixed_periods) + ["11"] * len(float_periods)),
               ("accr_start_date", [p[0] for p in fixed_periods + float_periods]),
               ("accr_end_date", [p[1] for p in fixed_periods + float_periods])]
    notionals = [("id", ["1"]), ("type", ["CONST"]), ("amount", [notional]), ("ref_curr", [""])]
    start = fixed_periods[0][0]
    return ts.SwaptionSpecification(
        view([("id_internal", [swaption_id]), ("currency", ["EUR"])]),
        view([("settlement_method", [method]), ("long", [long]), ("ul", [ul]), ("fixing_spec_id", [""])]),
        None,
        view([("exercise_id", ["1", "1"]), ("exercise_date", [exercise] * 2),
              ("swap_start_date", [start] * 2), ("swap_leg_id", ["10", "11"])]),
        view(legs), view(fixed), view(floats), view(periods), None, view(notionals), None)


def swaption(long="1", ul="EUR5Y"):
    """A one-year payer swaption into a one-year swap: 3% annual fixed against EURIBOR6M."""
    return swaption_on("2025-01-15 00:00:00", [("2025-01-15 00:00:00", "2026-01-15 00:00:00")],
                       [("2025-01-15 00:00:00", "2025-07-15 00:00:00"), ("2025-07-15 00:00:00", "2026-01-15 00:00:00")],
                       long=long, ul=ul)


def cap(strike=0.03, option="Call", long=True):
    starts = [at(2024, 7, 15), at(2025, 1, 15)]
    ends = [at(2025, 1, 15), at(2025, 7, 15)]
    leg = ts.IrFloatLegSpecification([1e6], starts, starts, ends, ends, "EUR", "EURIBOR6M", "Act360")
    return ts.CapSpecification("CAP", "", "NONE", leg, option, strike, "", 0, 0, long)


def test_swaption_prices_through_the_framework_and_from_its_data(market):
    m = market
    results = ts.BasePricer.price(swaption(), REF, m["pr"], m["mdm"], m["pm"], m["store"])
    # One fixed period: annuity and forward swap rate from the curve's discount factors.
    annuity = years((2025, 1, 15), (2026, 1, 15)) / 365.0 * df((2026, 1, 15))
    rate = (df((2025, 1, 15)) - df((2026, 1, 15))) / annuity
    expected = 1e6 * annuity * black_call(rate, 0.03, 0.2, years(REF_DAY, (2025, 1, 15)) / 365.0)
    assert results.getPrice() == pytest.approx(expected, rel=1e-12)
    assert results.getCleanPrice() == results.getPrice()

    data = ts.BasePricer.getPricingData(swaption(), REF, m["pr"], m["mdm"], m["pm"], m["store"])
    assert type(data) is ts.BasePricingData
    assert data.pricer == "ZureduzaDwaptionPricer"
    assert ts.BasePricer.price(data).getPrice() == results.getPrice()
    # A short swaption is priced short.
    short = ts.BasePricer.price(swaption(long="0"), REF, m["pr"], m["mdm"], m["pm"], m["store"])
    assert short.getPrice() == pytest.approx(-results.getPrice(), rel=1e-15)


EUR_VAL = (2025, 3, 17)
EUR_EXERCISE = (2026, 3, 17)
# The swap's dates, every six months from 2026-03-19 to 2031-03-19, unadjusted.
EUR_DATES = [(2026 + k // 2, 3 if k % 2 == 0 else 9, 19) for k in range(11)]


def eur_df(day):
    """A rising curve: the continuous zero rate 1.9 % plus 0.22 % a year, Act/365."""
    t = years(EUR_VAL, day) / 365.0
    return math.exp(-(0.019 + 0.0022 * t) * t)


@pytest.fixture
def eur_market(tmp_path, monkeypatch):
    """The rising curve with nodes on the valuation day and every date of the swap, and a cube of 30 %."""
    monkeypatch.chdir(tmp_path)
    days = [EUR_VAL] + EUR_DATES
    curve = ts.DiscountCurve("EUR-OIS", at(*EUR_VAL), [at(*d) for d in days], [1.0] + [eur_df(d) for d in EUR_DATES],
                             ts.DayCounterType.Act365Fixed)
    return rates_market(at(*EUR_VAL), curve, 0.25, 0.3)


def day_text(day):
    return "%04d-%02d-%02d 00:00:00" % day


def swaption_1y5y(method, long="1", pay_fixed=True):
    """A 1Y x 5Y swaption: exercised 2026-03-17 into a swap from 2026-03-19 of 2.95 % annually on 30/360 against
    EURIBOR6M, notional 10,000,000."""
    fixed = [(day_text(EUR_DATES[2 * k]), day_text(EUR_DATES[2 * k + 2])) for k in range(5)]
    floating = [(day_text(EUR_DATES[k]), day_text(EUR_DATES[k + 1])) for k in range(10)]
    return swaption_on(day_text(EUR_EXERCISE), fixed, floating, long=long, method=method, fixed_dc="30U360",
                       strike="0.0295", notional="10000000", pay_fixed=pay_fixed, swaption_id="SWO-1Y5Y")


def test_a_cash_settled_swaption_pays_against_the_annuity_of_its_settlement_rate(eur_market):
    m = eur_market

    def price(method, long="1", pay_fixed=True):
        return ts.BasePricer.price(swaption_1y5y(method, long, pay_fixed), at(*EUR_VAL), m["pr"], m["mdm"], m["pm"],
                                   m["store"]).getPrice()

    # By hand: the fixed periods are whole years on 30/360, the floating leg is worth DF(start) - DF(end).
    physical = sum(eur_df(EUR_DATES[2 * k]) for k in range(1, 6))
    rate = (eur_df(EUR_DATES[0]) - eur_df(EUR_DATES[-1])) / physical
    # Each year discounted at the settlement rate from the swap's start, the start discounted on the curve: one
    # formula for CASH and both par yields here, as every period is one year long.
    cash = eur_df(EUR_DATES[0]) * sum((1.0 + rate) ** -k for k in range(1, 6))
    call = black_call(rate, 0.0295, 0.3, years(EUR_VAL, EUR_EXERCISE) / 365.0)
    put = call - (rate - 0.0295)
    # QuantLib 1.29 (Python): VanillaSwap(Payer or Receiver, 1e7, annual and 6-month unadjusted schedules on
    # NullCalendar, 0.0295, Thirty360(BondBasis), IborIndex of 6 months, 0 fixing days, Actual360), Swaption with
    # EuropeanExercise(2026-03-17) and BlackSwaptionEngine(curve, 0.3, Actual365Fixed) on DiscountCurve of the same
    # nodes: Settlement.Physical, and Settlement.Cash with Settlement.ParYieldCurve.
    quantlib = {("PHYSICAL", True): 311988.346276, ("CASH", True): 309482.524726,
                ("PHYSICAL", False): 78476.892126, ("CASH", False): 77846.583046}
    for method in ("PHYSICAL", "CASH", "PAR_YIELD_ADJUSTED", "PAR_YIELD_UNADJUSTED", "cash"):
        for pay_fixed in (True, False):
            annuity = physical if method == "PHYSICAL" else cash
            got = price(method, pay_fixed=pay_fixed)
            assert got == pytest.approx(1e7 * annuity * (call if pay_fixed else put), rel=1e-12), (method, pay_fixed)
            figure = quantlib.get(("PHYSICAL" if method == "PHYSICAL" else "CASH", pay_fixed))
            assert got == pytest.approx(figure, abs=1e-5), (method, pay_fixed)
            # Sold, minus the bought one.
            assert price(method, long="0", pay_fixed=pay_fixed) == -got
    assert price("CASH") / price("PHYSICAL") - 1.0 == pytest.approx(309482.524726 / 311988.346276 - 1.0, abs=1e-10)

    # Cash methods settled on dealers' quotes are refused by name.
    for method in ("CASH_ALTERNATE", "ZERO_YIELD_ADJUSTED"):
        data = ts.BasePricer.getPricingData(swaption_1y5y(method), at(*EUR_VAL), m["pr"], m["mdm"], m["pm"],
                                            m["store"])
        with pytest.raises(RuntimeError, match=r"^Exception Swaption SWO-1Y5Y: the settlement method %s is not "
                                               r"priced: .* the pricer prices PHYSICAL, CASH, PAR_YIELD_ADJUSTED and "
                                               r"PAR_YIELD_UNADJUSTED" % method):
            ts.BasePricer.price(data)


def test_cap_prices_through_the_framework_and_from_its_data(market):
    m = market
    results = ts.BasePricer.price(cap(), REF, m["pr"], m["mdm"], m["pm"], m["store"])
    expected = 0.0
    for start, end in [((2024, 7, 15), (2025, 1, 15)), ((2025, 1, 15), (2025, 7, 15))]:
        a = years(start, end) / 360.0
        forward = (df(start) / df(end) - 1.0) / a
        expected += 1e6 * a * df(end) * black_call(forward, 0.03, 0.25, years(REF_DAY, start) / 365.0)
    assert results.getPrice() == pytest.approx(expected, rel=1e-12)

    data = ts.BasePricer.getPricingData(cap(), REF, m["pr"], m["mdm"], m["pm"], m["store"])
    assert type(data) is ts.BasePricingData
    assert data.pricer == "AnalyticCapPricer"
    assert ts.BasePricer.price(data).getPrice() == results.getPrice()
    path = "cap.json"
    ts.BasePricingData.save(path, data)
    assert ts.BasePricer.price(ts.BasePricingData.load(path)).getPrice() == results.getPrice()

    floor = ts.BasePricer.price(cap(option="Put", long=False), REF, m["pr"], m["mdm"], m["pm"], m["store"])
    assert floor.getPrice() < 0.0


def cap4(strike=0.03):
    """Four 6-month caplets on EURIBOR6M from 15 July 2024 to 15 July 2026, paid at their ends."""
    starts = [at(2024, 7, 15), at(2025, 1, 15), at(2025, 7, 15), at(2026, 1, 15)]
    ends = starts[1:] + [at(2026, 7, 15)]
    leg = ts.IrFloatLegSpecification([1e6], starts, starts, ends, ends, "EUR", "EURIBOR6M", "Act360")
    return ts.CapSpecification("CAP4", "", "NONE", leg, "Call", strike, "", 0, 0, True)


def test_cap_after_its_first_fixing_takes_the_fixing_from_python(market):
    """Valued on 15 October 2024, after its first caplet fixed at 3.71 %."""
    m = market
    data = ts.BasePricer.getPricingData(cap4(), REF, m["pr"], m["mdm"], m["pm"], m["store"])
    data.valDate = at(2024, 10, 15)
    # The refusal says where the fixing goes.
    with pytest.raises(RuntimeError, match=r"Exception Cap CAP4: caplet 0 was fixed on 2024-Jul-15 00:00:00 but no "
                                           r"fixing of EURIBOR6M is given for that date; give it on the pricing data "
                                           r"with setFixings\(table\), the table holding the row \(\"EURIBOR6M\", "
                                           r"that date, the rate\)"):
        ts.BasePricer.price(data)
    fixings = ts.FixingTable()
    fixings.add("EURIBOR6M", at(2024, 7, 15), 0.0371)
    fixings.add("OTHER", at(2024, 7, 15), 0.05)
    data.setFixings(fixings)
    assert data.getFixing("EURIBOR6M", at(2024, 7, 15)) == 0.0371
    assert math.isnan(data.getFixing("EURIBOR6M", at(2024, 7, 16)))
    # QuantLib 1.29 (Python): Cap(IborLeg, [0.03]) with BlackCapFloorEngine on
    # FlatForward(2024-10-15, 0.03, Actual365Fixed(), Continuous) and
    # ConstantOptionletVolatility 0.25 (Actual365Fixed), an IborIndex of 0 fixing
    # days, Actual360, NullCalendar, unadjusted 6-month schedule, the fixing of
    # 2024-07-15 added: 7055.851366.
    assert ts.BasePricer.price(data).getPrice() == pytest.approx(7055.851366, abs=1e-5)
    # The fixings travel with the data.
    ts.BasePricingData.save("cap4.json", data)
    assert ts.BasePricer.price(ts.BasePricingData.load("cap4.json")).getPrice() == pytest.approx(7055.851366, abs=1e-5)
    # An infinite fixing, or two values for one day, are refused; None empties them. A row that is not a
    # number is none, handed over or read from a saved file alike: the caplet asks for its fixing.
    bad = ts.FixingTable()
    bad.add("EURIBOR6M", at(2024, 7, 15), float("inf"))
    with pytest.raises(RuntimeError, match="^Exception FixingTable: the fixing of EURIBOR6M on 2024-Jul-15 00:00:00 "
                                           "is not a finite number: inf"):
        data.setFixings(bad)
    no_number = ts.FixingTable()
    no_number.add("EURIBOR6M", at(2024, 7, 15), float("nan"))
    data.setFixings(no_number)
    ts.BasePricingData.save("cap_nan.json", data)
    for road in (data, ts.BasePricingData.load("cap_nan.json")):
        assert math.isnan(road.getFixing("EURIBOR6M", at(2024, 7, 15)))
        with pytest.raises(RuntimeError, match="caplet 0 was fixed on 2024-Jul-15"):
            ts.BasePricer.price(road)
    # Beside the day's number it is no second value of that day.
    no_number.add("EURIBOR6M", at(2024, 7, 15), 0.0371)
    data.setFixings(no_number)
    assert ts.BasePricer.price(data).getPrice() == pytest.approx(7055.851366, abs=1e-5)
    twice = ts.FixingTable()
    twice.add("EURIBOR6M", at(2024, 7, 15), 0.0371)
    twice.add("EURIBOR6M", at(2024, 7, 15), 0.0372)
    with pytest.raises(RuntimeError, match="^Exception FixingTable: EURIBOR6M is fixed twice on 2024-Jul-15 00:00:00"):
        data.setFixings(twice)
    data.setFixings(None)
    with pytest.raises(RuntimeError, match="caplet 0 was fixed on 2024-Jul-15"):
        ts.BasePricer.price(data)


def test_failures_reach_python(market):
    m = market
    # The full form swallows errors: a swaption on an underlying without a cube gives empty results.
    empty = ts.BasePricer.price(swaption(ul="NOCUBE"), REF, m["pr"], m["mdm"], m["pm"], m["store"])
    with pytest.raises(RuntimeError, match="^Exception Pricing of .* failed: .*So there is no result of type PRICE"):
        empty.getPrice()
    with pytest.raises(RuntimeError, match="No object with id :NOCUBE: and object type SWAP_CURVE_MAPPING"):
        ts.BasePricer.getPricingData(swaption(ul="NOCUBE"), REF, m["pr"], m["mdm"], m["pm"], m["store"])
    data = ts.BasePricer.getPricingData(cap(), REF, m["pr"], m["mdm"], m["pm"], m["store"])
    data.valDate = at(2024, 9, 1)
    # Valued after its first caplet fixed, the cap needs that fixing.
    with pytest.raises(RuntimeError, match="Exception Cap CAP: caplet 0 was fixed on 2024-Jul-15 00:00:00"):
        ts.BasePricer.price(data)
