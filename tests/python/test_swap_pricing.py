"""Swaps priced through the framework from Python, checked against discount factors by hand."""
import math
import os

import pytest

import tessrin_swig as ts


def at(y, m, d):
    return ts.ptime(y, m, d, 0, 0, 0)


VAL = at(2024, 1, 15)
N = 1e6
STARTS = [at(2024, 1, 15), at(2024, 7, 15), at(2025, 1, 15), at(2025, 7, 15)]
ENDS = STARTS[1:] + [at(2026, 1, 15)]
FIXED_STARTS, FIXED_ENDS = [at(2024, 1, 15), at(2025, 1, 15)], [at(2025, 1, 15), at(2026, 1, 15)]


class NoSpots(ts.SpotInterface):
    def getReferenceSpot(self, udlKey, timeStamp):
        return -1.0


def curve(cid, dfs):
    return ts.DiscountCurve(cid, VAL, [VAL, at(2025, 1, 15), at(2026, 1, 15), at(2030, 1, 15)], dfs,
                            ts.DayCounterType.Act365Fixed)


@pytest.fixture
def market(tmp_path, monkeypatch):
    """EUR discounting and a 6-month index curve, mapped for the issuer "" of the swaps."""
    monkeypatch.chdir(tmp_path)
    mkt, env = ts.InMemoryInterface(False), ts.InMemoryInterface(False)
    dsc = curve("EUR-OIS", [1.0, 0.97, 0.935, 0.82])
    fwd = curve("EUR-6M", [1.0, 0.965, 0.928, 0.80])
    fwd3 = curve("EUR-3M", [1.0, 0.968, 0.932, 0.81])
    mkt.addObject(dsc)
    mkt.addObject(fwd)
    mkt.addObject(fwd3)
    env.addObject(ts.DefaultCurrencyMapping("DefaultDiscountMapping_DEFAULT", {"EUR": "EUR-OIS"}))
    env.addObject(ts.IrUnderlying("EUR-OIS", "EUR-OIS", "A", "Act360", "ModifiedFollowing"))
    env.addObject(ts.LiborIndex("LiborIndex:EUR6M", ts.Period(0, 6, 0), ts.DayCounterType.Act360,
                                ts.RollConvention(ts.RollConventionType.ModifiedFollowing), 2, None))
    env.addObject(ts.IssuerLiborCurveMapping(":EUR6M:", "EUR-6M"))
    env.addObject(ts.LiborIndex("LiborIndex:EUR3M", ts.Period(0, 3, 0), ts.DayCounterType.Act360,
                                ts.RollConvention(ts.RollConventionType.ModifiedFollowing), 2, None))
    env.addObject(ts.IssuerLiborCurveMapping(":EUR3M:", "EUR-3M"))
    spots = NoSpots()
    mdm = ts.MarketDataManager(mkt, env, spots, VAL)
    return dict(mdm=mdm, pm=ts.ParameterManager(), store=ts.CalibrationStorage(), pr=ts.PricingRequest(),
                dsc=dsc, fwd=fwd, fwd3=fwd3, spots=spots, folder=tmp_path)


def legs(rate, spread=0.0):
    fixed = ts.IrFixedLegSpecification(rate, [N], FIXED_STARTS, FIXED_ENDS, FIXED_ENDS, "EUR", "Act365Fixed")
    floating = ts.IrFloatLegSpecification([N], STARTS, STARTS, ENDS, ENDS, "EUR", "EUR6M", "Act360", spread)
    return fixed, floating


def act360(a, b):
    return ts.DayCounter.yf_Act365Fixed(a, b) * 365.0 / 360.0


def floating_by_hand(m, fwd, starts, ends, spread=0.0, first_fixing=None):
    """A floating leg on 1e6 paid at its period ends: the forwards of `fwd` (the first period's rate
    replaced by `first_fixing` when given) plus the spread, discounted on EUR-OIS."""
    df = lambda c, d: c.value(VAL, d)
    rates = [(df(fwd, s) / df(fwd, e) - 1.0) / act360(s, e) for s, e in zip(starts, ends)]
    if first_fixing is not None:
        rates[0] = first_fixing
    return sum(N * (r + spread) * act360(s, e) * df(m["dsc"], e) for r, s, e in zip(rates, starts, ends))


def by_hand(m, rate, spread=0.0, first_fixing=None):
    """Receive float, pay fixed, from the curves' discount factors."""
    act365 = ts.DayCounter.yf_Act365Fixed
    fixed = sum(N * rate * act365(s, e) * m["dsc"].value(VAL, e) for s, e in zip(FIXED_STARTS, FIXED_ENDS))
    return floating_by_hand(m, m["fwd"], STARTS, ENDS, spread, first_fixing) - fixed


def test_a_swap_prices_through_the_framework_as_by_hand(market):
    m = market
    fixed, floating = legs(0.03, 0.001)
    swap = ts.InterestRateSwapSpecification("SW1", "", "NONE", "EUR", ENDS[-1], fixed, floating)
    results = ts.BasePricer.price(swap, VAL, m["pr"], m["mdm"], m["pm"], m["store"])
    assert results.getInsId() == "SW1"
    assert results.getPrice() == pytest.approx(by_hand(m, 0.03, 0.001), abs=1e-12 * N)
    assert results.getCleanPrice() == results.getPrice()


def test_greeks_the_swap_pricer_does_not_compute_are_named_in_the_message(market):
    m = market
    swap = ts.InterestRateSwapSpecification("SW1", "", "NONE", "EUR", ENDS[-1], *legs(0.03, 0.001))
    request = ts.PricingRequest()
    for flag in (request.setRho, request.setTheta, request.setVega, request.setDeltaGamma):
        flag(True)
    results = ts.BasePricer.price(swap, VAL, request, m["mdm"], m["pm"], m["store"])
    assert results.getPrice() == pytest.approx(by_hand(m, 0.03, 0.001), abs=1e-12 * N)  # the price is all there is
    note = ("InterestRateSwapPricer computes no delta, vega, rho or theta for SW1, though the request asks for them; "
            "docs/limitations.md lists the greeks each pricer leaves out.")
    assert results.getMessage() == note
    with pytest.raises(RuntimeError) as err:
        results.getRho("EUR-OIS")
    assert str(err.value).startswith("Exception SW1: " + note + " So there is no result of type RHO for EUR-OIS.: ")
    # Asked for nothing it lacks, the results carry no message.
    assert ts.BasePricer.price(swap, VAL, m["pr"], m["mdm"], m["pm"], m["store"]).getMessage() == ""


def test_pricing_data_from_the_framework_prices_again_from_its_dump(market):
    m = market
    fixed, floating = legs(0.025)
    swap = ts.InterestRateSwapSpecification("SW2", "", "NONE", "EUR", ENDS[-1], fixed, floating)
    data = ts.BasePricer.getPricingData(swap, VAL, m["pr"], m["mdm"], m["pm"], m["store"])
    assert isinstance(data, ts.InterestRateSwapPricingData)
    assert data.pricer == "InterestRateSwapPricer"
    assert data.getClassName() == "BasePricingData"
    assert data.swapCurr.toString() == "EUR"
    assert [leg.weight for leg in data.legPricingData] == [-1.0, 1.0]
    assert [leg.fxRate for leg in data.legPricingData] == [1.0, 1.0]
    assert data.legPricingData[0].spec.getType() == "FIXED"
    assert data.legPricingData[0].fxForwardCurve is None
    assert data.param.getObjectId() == "InterestRateSwapPricingParameter_DEFAULT"
    price = ts.BasePricer.price(data).getPrice()
    assert price == pytest.approx(by_hand(m, 0.025), abs=1e-12 * N)

    path = str(m["folder"] / "swap.json")
    ts.BasePricingData.save(path, data)
    back = ts.BasePricingData.load(path)
    assert isinstance(back, ts.InterestRateSwapPricingData)
    assert ts.BasePricer.price(back).getPrice() == pytest.approx(price, abs=1e-9)


def test_pricing_data_built_by_hand(market):
    m = market
    fixed, floating = legs(0.03)
    data = ts.InterestRateSwapPricingData()
    pay = ts.InterestRateSwapLegPricingData()
    pay.spec, pay.discountCurve, pay.fxRate, pay.weight = fixed, m["dsc"], 1.0, -1.0
    receive = ts.InterestRateSwapFloatLegPricingData()
    receive.spec, receive.discountCurve, receive.fxRate, receive.weight = floating, m["dsc"], 1.0, 1.0
    receive.fixingCurve = m["fwd"]
    data.addLegData(pay)
    data.addLegData(receive)
    data.setCurr("EUR")
    data.param = ts.InterestRateSwapPricingParameter()
    data.valDate = VAL
    data.pricingRequest = ts.PricingRequest()
    data.pricer = "InterestRateSwapPricer"
    assert len(data.legPricingData) == 2
    assert ts.BasePricer.price(data).getPrice() == pytest.approx(by_hand(m, 0.03), abs=1e-12 * N)

    # The float leg without its fixing curve, and the data without parameter, are named.
    receive.fixingCurve = None
    with pytest.raises(RuntimeError, match="^Exception fwdCurve needed for populating a floating leg cashflow table"):
        ts.BasePricer.price(data)
    receive.fixingCurve = m["fwd"]
    data.param = None
    with pytest.raises(RuntimeError, match="^Exception InterestRateSwapPricingParameter must not be null"):
        ts.BasePricer.price(data)
    with pytest.raises(RuntimeError, match="^Exception Unknown currency XYZ"):
        data.setCurr("XYZ")


def test_a_seasoned_swap_without_its_fixing_gives_no_price(market):
    m = market
    starts = [at(2023, 10, 16), at(2024, 4, 15)]
    ends = [at(2024, 4, 15), at(2024, 10, 15)]
    floating = ts.IrFloatLegSpecification([N, N], starts, starts, ends, ends, "EUR", "EUR6M", "Act360")
    fixed = ts.IrFixedLegSpecification(0.03, [N], [starts[0]], [ends[1]], [ends[1]], "EUR", "Act365Fixed")
    swap = ts.InterestRateSwapSpecification("SW3", "", "NONE", "EUR", ends[-1], fixed, floating)
    # No fixing id on the leg: the past fixing cannot be found, and pricing the data says which is missing
    # and what to do, on the data road and on the full road alike.
    expected = ('Exception Fixing for udl EUR6M, date 20231016T000000 not provided; give it on the pricing data with '
                'setFixings(table), the table holding the row ("EUR6M", 2023-10-16, the rate), and price the data '
                'with price(data): fixings go to the pricing data, so on the full road take the data from '
                'getPricingData first: ')
    data = ts.BasePricer.getPricingData(swap, VAL, m["pr"], m["mdm"], m["pm"], m["store"])
    with pytest.raises(RuntimeError) as error:
        ts.BasePricer.price(data)
    assert str(error.value).startswith(expected)
    # The full price returns empty results rather than a price, with the same advice.
    full = ts.BasePricer.price(swap, VAL, m["pr"], m["mdm"], m["pm"], m["store"])
    assert full.getInsId() == ""
    assert "Pricing of SW3 failed: " + expected in full.getMessage()
    # Done as the message says, with the row at any time of its day, the data prices alike.
    prices = []
    for hour in (0, 17):
        table = ts.FixingTable()
        table.add("EUR6M", ts.ptime(2023, 10, 16, hour, 0, 0), 0.04)
        data.setFixings(table)
        prices.append(ts.BasePricer.price(data).getPrice())
    assert math.isfinite(prices[0]) and prices[1] == prices[0]


def test_pricing_data_of_a_swap_keeps_its_id(market):
    """Priced from its pricing data, as a seasoned swap must be, the swap is named by its id: in the note of the
    greeks it does not compute, in refusals, in the expiry note and in the dump's name."""
    m = market
    swap = ts.InterestRateSwapSpecification("SW5", "", "NONE", "EUR", ENDS[-1], *legs(0.03, 0.001))
    request = ts.PricingRequest()
    request.setRho(True)
    request.setPricingData(True)
    data = ts.BasePricer.getPricingData(swap, VAL, request, m["mdm"], m["pm"], m["store"])
    assert data.spec.getObjectId() == "SW5"
    results = ts.BasePricer.price(data)
    assert results.getPrice() == pytest.approx(by_hand(m, 0.03, 0.001), abs=1e-12 * N)
    assert results.getMessage().startswith("InterestRateSwapPricer computes no rho for SW5, though the request asks")
    assert "InterestRateSwapPricer_SW5_20240115T000000.json" in os.listdir(str(m["folder"]))
    # Saved and read back, the data keeps its swap.
    path = str(m["folder"] / "sw5.json")
    ts.BasePricingData.save(path, data)
    back = ts.InterestRateSwapPricingData.create_from(ts.BasePricingData.load(path))
    assert back.spec.getObjectId() == "SW5"
    assert ts.BasePricer.price(back).getPrice() == results.getPrice()
    # Data without its pricer is refused naming the swap.
    data.pricer = ""
    with pytest.raises(RuntimeError, match="^Exception BasePricingData of InterestRateSwapSpecification "
                                           "SW5: pricer is empty; set it to the pricer that prices the data "
                                           r"\(InterestRateSwapPricer for the product type INTEREST_RATE_SWAP\)"):
        ts.BasePricer.price(data)
    # Valued after its last payment, the expiry note names it.
    data.pricer = "InterestRateSwapPricer"
    data.valDate = at(2031, 1, 15)
    assert ts.BasePricer.price(data).getMessage().startswith("Valuation Date after the instrument expiry! SW5 ")


def fnv1a(text):
    """The 64-bit FNV-1a hash of the text's UTF-8 bytes, as 16 hex digits."""
    value = 0xcbf29ce484222325
    for byte in text.encode():
        value = ((value ^ byte) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return "%016x" % value


def test_failing_pricings_of_different_swaps_leave_a_dump_each(market):
    """Seasoned swaps without their past fixing fail on price(data); swaps without an id are named in the dump by
    the digest of the swap's JSON text, which differs from swap to swap."""
    m = market
    starts = [at(2023, 10, 16), at(2024, 4, 15)]
    ends = [at(2024, 4, 15), at(2024, 10, 15)]
    swaps = []
    for rate in (0.03, 0.035):
        floating = ts.IrFloatLegSpecification([N, N], starts, starts, ends, ends, "EUR", "EUR6M", "Act360")
        fixed = ts.IrFixedLegSpecification(rate, [N], [starts[0]], [ends[1]], [ends[1]], "EUR", "Act365Fixed")
        swaps.append(ts.InterestRateSwapSpecification("", "", "NONE", "EUR", ends[-1], fixed, floating))
    names = []
    for swap in swaps + swaps[:1]:
        data = ts.BasePricer.getPricingData(swap, VAL, m["pr"], m["mdm"], m["pm"], m["store"])
        with pytest.raises(RuntimeError, match="EUR6M"):
            ts.BasePricer.price(data)
        names.append("InterestRateSwapPricer_noid-%s_20240115T000000.json" % fnv1a(ts.Clonable.getString(swap)))
    # The first swap priced again: its dump replaces its own.
    assert names[0] != names[1] and names[2] == names[0]
    assert sorted(os.listdir(str(m["folder"]))) == sorted(names[:2])
    for name, rate in zip(names, (0.03, 0.035)):
        back = ts.InterestRateSwapPricingData.create_from(ts.BasePricingData.load(str(m["folder"] / name)))
        assert back.legPricingData[0].spec.getType() == "FIXED"
        with open(str(m["folder"] / name)) as f:
            assert '"fixedRate_": %r' % rate in f.read()
    # On the full road the swap's id names the dump.
    floating = ts.IrFloatLegSpecification([N, N], starts, starts, ends, ends, "EUR", "EUR6M", "Act360")
    fixed = ts.IrFixedLegSpecification(0.03, [N], [starts[0]], [ends[1]], [ends[1]], "EUR", "Act365Fixed")
    swap = ts.InterestRateSwapSpecification("SW/4", "", "NONE", "EUR", ends[-1], fixed, floating)
    ts.BasePricer.price(swap, VAL, m["pr"], m["mdm"], m["pm"], m["store"])
    assert "InterestRateSwapPricer_SW%2F4_20240115T000000.json" in os.listdir(str(m["folder"]))


def test_a_fixing_of_the_valuation_day_is_used_and_forecast_when_none_is_given(market):
    """The floating leg resets on the valuation date: its stored fixing counts, as a cap's does."""
    m = market
    fixed, floating = legs(0.03, 0.001)
    swap = ts.InterestRateSwapSpecification("SW4", "", "NONE", "EUR", ENDS[-1], fixed, floating)
    data = ts.BasePricer.getPricingData(swap, VAL, m["pr"], m["mdm"], m["pm"], m["store"])
    assert ts.BasePricer.price(data).getPrice() == pytest.approx(by_hand(m, 0.03, 0.001), abs=1e-12 * N)
    table = ts.FixingTable()
    table.add("EUR6M", VAL, 0.05)
    data.setFixings(table)
    assert ts.BasePricer.price(data).getPrice() == pytest.approx(by_hand(m, 0.03, 0.001, first_fixing=0.05),
                                                                 abs=1e-12 * N)
    # A fixing dated later in the valuation day is the day's fixing too.
    later = ts.ptime(2024, 1, 15, 11, 0, 0)
    resets = [later] + STARTS[1:]
    floating = ts.IrFloatLegSpecification([N], resets, STARTS, ENDS, ENDS, "EUR", "EUR6M", "Act360", 0.001)
    swap = ts.InterestRateSwapSpecification("SW5", "", "NONE", "EUR", ENDS[-1], fixed, floating)
    data = ts.BasePricer.getPricingData(swap, VAL, m["pr"], m["mdm"], m["pm"], m["store"])
    table = ts.FixingTable()
    table.add("EUR6M", later, 0.05)
    data.setFixings(table)
    assert ts.BasePricer.price(data).getPrice() == pytest.approx(by_hand(m, 0.03, 0.001, first_fixing=0.05),
                                                                 abs=1e-12 * N)


def test_a_basis_swap_pays_its_pay_leg_and_receives_its_receive_leg(market):
    """Paying 3M + 0.2 % and receiving 6M on two index curves: the value is the 6M leg less the 3M leg
    less the spread leg, whichever way the legs are passed."""
    m = market
    quarters = [at(2024, 1, 15), at(2024, 4, 15), at(2024, 7, 15), at(2024, 10, 15), at(2025, 1, 15)]
    q_starts, q_ends = quarters[:-1], quarters[1:]
    three = ts.IrFloatLegSpecification([N], q_starts, q_starts, q_ends, q_ends, "EUR", "EUR3M", "Act360")
    six = ts.IrFloatLegSpecification([N], STARTS[:2], STARTS[:2], ENDS[:2], ENDS[:2], "EUR", "EUR6M", "Act360")
    spread = ts.IrFixedLegSpecification(0.002, [N], q_starts, q_ends, q_ends, "EUR", "Act360")
    annuity = sum(N * 0.002 * act360(s, e) * m["dsc"].value(VAL, e) for s, e in zip(q_starts, q_ends))
    expected = (floating_by_hand(m, m["fwd"], STARTS[:2], ENDS[:2])
                - floating_by_hand(m, m["fwd3"], q_starts, q_ends) - annuity)
    # The two index curves differ enough that swapped legs would show.
    assert abs(expected + annuity) > 100.0
    by_name = ts.InterestRateBasisSwapSpecification("BS1", "", "NONE", "EUR", ENDS[1], payLeg=three,
                                                    receiveLeg=six, spreadLeg=spread)
    in_order = ts.InterestRateBasisSwapSpecification("BS2", "", "NONE", "EUR", ENDS[1], six, three, spread)
    for basis in (by_name, in_order):
        assert basis.getPayLeg().getUdlId() == "EUR3M"
        assert basis.getReceiveLeg().getUdlId() == "EUR6M"
        assert basis.getSpreadLeg().getType() == "FIXED"
        results = ts.BasePricer.price(basis, VAL, m["pr"], m["mdm"], m["pm"], m["store"])
        assert results.getPrice() == pytest.approx(expected, abs=1e-12 * N)
    # Saved and read back, the legs keep their sides.
    path = str(m["folder"] / "basis.json")
    ts.BaseSpecification.save(path, by_name)
    back = ts.BaseSpecification.load(path)
    assert back.getClassName() == "InterestRateBasisSwapSpecification"
    results = ts.BasePricer.price(back, VAL, m["pr"], m["mdm"], m["pm"], m["store"])
    assert results.getPrice() == pytest.approx(expected, abs=1e-12 * N)


def table_view(columns):
    table = ts.DataTable("T")
    for name, cells in columns:
        table.addStringColumn(name, list(cells))
    return ts.DataTableView(table)


def test_a_resetting_notional_from_tables_reads_its_fx_rows_under_the_pair(market):
    """A floating EUR leg on USD 1000 a period, its notional the tables' "RESETTING" row, valued after its first
    reset: the FX row is found under the pair "USDEUR" (EUR per USD) at any time of the reset's day; without it,
    or with a row that cannot be a rate, the pricing names the id, the day and what to do."""
    m = market
    starts, ends = ["2023-10-16 00:00:00", "2024-04-15 00:00:00"], ["2024-04-15 00:00:00", "2024-10-15 00:00:00"]
    swap = ts.InterestRateSwapSpecification(
        table_view([("id_internal", ["XCCY"]), ("currency", ["EUR"])]),
        table_view([("id", ["10", "11"]), ("curr", ["EUR", "EUR"]), ("dc", ["Act360", "Act360"]),
                    ("notional_id", ["1", "2"]), ("leg_type", ["FIXED", "FLOAT"]), ("pay", ["1", "0"])]),
        table_view([("leg_id", ["10"]), ("rate", ["0.03"])]),
        table_view([("leg_id", ["11"]), ("spread", ["0"]), ("udl", ["EUR6M"]), ("rate_dc", ["Act360"]),
                    ("rate_frequency", ["6M"]), ("rate_fixing_lag", ["-2"]), ("rate_roll_conv", ["Following"])]),
        table_view([("leg_id", ["10", "11", "11"]), ("accr_start_date", starts[:1] + starts),
                    ("accr_end_date", ends[1:] + ends)]),
        None,
        table_view([("id", ["1", "2"]), ("type", ["CONST", "RESETTING"]), ("amount", ["1000", ""]),
                    ("ref_curr", ["", "USD"])]),
        table_view([("notional_id", ["2", "2"]), ("amount", ["1000", "1000"]), ("pay_date_start", ["", ""]),
                    ("pay_date_end", ["", ""]),
                    ("ref_fixing_date", ["2023-10-14 00:00:00", "2024-04-13 00:00:00"])]))
    fx = ts.FxForwardCurve(VAL, 0.9, m["dsc"], curve("USD-OIS", [1.0, 0.96, 0.92, 0.80]), None)
    leg = ts.InterestRateSwapFloatLegPricingData()
    leg.spec, leg.discountCurve, leg.fixingCurve, leg.fxForwardCurve = swap.getReceiveLeg(), m["dsc"], m["fwd"], fx
    leg.fxRate, leg.weight = 1.0, 1.0
    data = ts.InterestRateSwapPricingData()
    data.addLegData(leg)
    data.setCurr("EUR")
    data.param = ts.InterestRateSwapPricingParameter()
    data.valDate, data.pricingRequest, data.pricer = VAL, ts.PricingRequest(), "InterestRateSwapPricer"

    def priced(*fx_rows):
        table = ts.FixingTable()
        table.add("EUR6M", at(2023, 10, 14), 0.04)
        for key, when, value in fx_rows:
            table.add(key, when, value)
        data.setFixings(table)
        return ts.BasePricer.price(data).getPrice()

    s0, e0, e1 = at(2023, 10, 16), at(2024, 4, 15), at(2024, 10, 15)
    df = lambda c, d: c.value(VAL, d)
    forward = (df(m["fwd"], e0) / df(m["fwd"], e1) - 1.0) / act360(e0, e1)
    expected = (1000 * 0.931 * 0.04 * act360(s0, e0) * df(m["dsc"], e0)
                + 1000 * fx.value(VAL, at(2024, 4, 13)) * forward * act360(e0, e1) * df(m["dsc"], e1))
    for hour in (0, 9, 23):
        assert priced(("USDEUR", ts.ptime(2023, 10, 14, hour, 0, 0), 0.931)) == pytest.approx(expected, abs=1e-9)

    missing = (r'^Exception FX fixing for USDEUR, date 20231014T000000 not provided: the resetting notional converts '
               r'its USD amount of period 0 into EUR at it; give it on the pricing data with setFixings\(table\), the '
               r'table holding the row \("USDEUR", 2023-10-14, EUR per USD\), and price the data with price\(data\)')
    for rows in ([], [("", at(2023, 10, 14), 0.931)], [("EURUSD", at(2023, 10, 14), 1.0 / 0.931)]):
        with pytest.raises(RuntimeError, match=missing):
            priced(*rows)
    # A row that is not a number, handed over with setFixings, is refused as the saved data's row is.
    for value, text in ((0.0, "0"), (-0.93, "-0.93"), (float("nan"), "nan")):
        with pytest.raises(RuntimeError, match=r'^Exception The FX fixing USDEUR of 2023-10-14 is %s: an FX rate is '
                                               r'a finite number above 0; correct the row \("USDEUR", 2023-10-14, '
                                               r'the rate\) given with setFixings\(table\)' % text):
            priced(("USDEUR", at(2023, 10, 14), value))
