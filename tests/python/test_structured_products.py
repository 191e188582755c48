import json

import pytest

import tessrin_swig as ts


def at(y, m, d):
    return ts.ptime(y, m, d, 0, 0, 0)


def data_of(obj):
    """The fields of an object in its JSON text."""
    return next(iter(json.loads(ts.Clonable.getString(obj)).values()))["ptr_wrapper"]["data"]


def express_args(n=2, plus=True):
    """The 40 required arguments of an express-plus certificate with n periods."""
    months = range(1, n + 1)
    return [
        "XP", "ISS", "senior_unsecured", "eur", ["A", "B"], [0.5, 0.5], at(2026, 1, 15), True, at(2025, 1, 1),
        [[0.0, 1.0]] * n, [[1.0, 2.0]] * n, [0.5] * n, [1.1] * n,
        [at(2025, m, 1) for m in months], [at(2025, m, 20) for m in months], [at(2025, m, 25) for m in months],
        [[at(2025, m, 10), at(2025, m, 20)] for m in months], [False] * n,
        [[0.0, 1.0]] * n, [[0.0, 100.0]] * n, [0.4] * n, [1.0] * n,
        [at(2025, m, 1) for m in months], [at(2025, m, 20) for m in months], [at(2025, m, 28) for m in months],
        [[at(2025, m, 20)] for m in months], [False] * n,
        plus, [0.5, 1.5], [0.0, 10.0], 0.6, 1.2, at(2025, 12, 1), at(2025, 12, 10), at(2025, 12, 15),
        ts.vectorPTime([at(2025, 12, 5)]), False, True, False, "WorstOf",
    ]


def test_express_plus_in_all_its_forms():
    trailing = ["TARGET", 1, 2, ts.mapStringString({"desc": "x"})]
    for extra in range(5):
        x = ts.ExpressPlusSpecification(*express_args(), *trailing[:extra])
        assert x.getClassName() == "ExpressPlusSpecification"
        assert x.getProductType() == "MULTI_MEMORY_EXPRESS"
        assert x.getSecuritizationLevel() == "SENIOR_UNSECURED"
        assert x.getCurrency() == "EUR"
        assert isinstance(x, ts.LocalVolMonteCarloSpecification)
        base = data_of(x)["BaseSpecification"]
        assert base["holidays_"] == ("TARGET" if extra >= 1 else "")
        assert base["exSettle_"] == (1 if extra >= 2 else 0)
        assert base["tradeSettle_"] == (2 if extra >= 3 else 0)
        assert len(base["descriptionFields_"]) == (1 if extra >= 4 else 0)


def test_express_plus_converts_into_the_rainbow_description():
    x = ts.ExpressPlusSpecification(*express_args(2, plus=True))
    for r in (x.convertIntoRainbowSpecification(), x.convertIntoRainbowSpecification(None),
              x.convertIntoRainbowSpecification(ts.FixingTable())):
        assert r.getClassName() == "RainbowSpecification"
        assert r.getProductType() == "OTHER"
        assert r.getObjectId() == "XP"
        data = data_of(r)
        assert len(data["barriers_"]) == 22
        assert len(data["udls_"]) == 5
    without_plus = ts.ExpressPlusSpecification(*express_args(2, plus=False)).convertIntoRainbowSpecification()
    assert len(data_of(without_plus)["barriers_"]) == 19


def test_express_plus_errors():
    args = express_args()
    short = list(args)
    short[17] = [False]  # couponIn one flag short
    with pytest.raises(RuntimeError, match="Invalid initialization of ExpressPlus"):
        ts.ExpressPlusSpecification(*short)
    bad = list(args)
    bad[2], bad[3] = "junior", "xyz"
    with pytest.raises(RuntimeError, match="could not parse SecuritizationLevel junior"):
        ts.ExpressPlusSpecification(*bad)
    nan = list(args)
    nan[5] = [float("nan"), 0.5]
    with pytest.raises(RuntimeError, match="underlyingWeights holds a NaN"):
        ts.ExpressPlusSpecification(*nan)
    with pytest.raises(TypeError, match="Wrong number or type of arguments"):
        ts.ExpressPlusSpecification(*args[:39])
    listed = list(args)
    listed[35] = [at(2025, 12, 5)]  # plusObsDates must be a vectorPTime
    with pytest.raises(TypeError):
        ts.ExpressPlusSpecification(*listed)
    worst_of = list(args)
    worst_of[39] = "Worst Of"
    x = ts.ExpressPlusSpecification(*worst_of)
    with pytest.raises(RuntimeError, match=r"Could not parse underlying type Worst Of; accepted values \(in any letter "
                                           r"case\): PerformanceOfBasket, BasketOfPerformances, WorstOf, BestOf: "):
        x.convertIntoRainbowSpecification()
    none = express_args(0, plus=True)
    with pytest.raises(RuntimeError, match="has no periods"):
        ts.ExpressPlusSpecification(*none).convertIntoRainbowSpecification()


def test_express_plus_saves_and_loads(tmp_path):
    path = str(tmp_path / "xp.json")
    x = ts.ExpressPlusSpecification(*express_args())
    ts.BaseSpecification.save(path, x)
    back = ts.BaseSpecification.load(path)
    assert back.getClassName() == "ExpressPlusSpecification"
    assert back.getSecuritizationLevel() == "SENIOR_UNSECURED"
    assert ts.Clonable.getString(back) == ts.Clonable.getString(x)


def strategy():
    return ts.RiskControlStrategy(0.1, 252.0, [20, 60], 1.5, 0.05, True)


def risk_control(*extra, s=None):
    return ts.AsianRiskControlSpecification(s or strategy(), "ARC", "ISS", "none", "usd", "SPX", "call",
                                            at(2025, 12, 15), 100.0, [at(2025, 6, 15), at(2025, 12, 15)], *extra)


def test_risk_control_strategy():
    assert ts.RiskControlStrategy().getClassName() == "RiskControlStrategy"
    s = strategy()
    assert s.getClassName() == "RiskControlStrategy"
    data = data_of(risk_control(s=s))["riskCS_"]["ptr_wrapper"]["data"]
    assert data["targetVol_"] == 0.1
    assert data["nVolDays_"] == [20, 60]
    assert data["maxWeight_"] == 1.5
    assert data["excessReturn_"] is True
    for windows in ([], [20, 0], [-5]):
        with pytest.raises(RuntimeError, match="RiskControlStrategy: "):
            ts.RiskControlStrategy(0.1, 252.0, windows, 1.5, 0.05, True)


def test_asian_risk_control_in_its_forms():
    def asian_data(spec):
        return data_of(spec)["AsianVanillaSpecification"]

    ten = risk_control()
    assert ten.getClassName() == "AsianRiskControlSpecification"
    assert ten.getProductType() == "ASIAN_RISK_CONTROL"
    assert isinstance(ten, ts.AsianVanillaSpecification)
    data = asian_data(ten)
    assert data["asianType_"] == "ARITHMETIC"
    assert data["shareRatio_"] == 1.0
    assert data["BaseSpecification"]["holidays_"] == ""
    full = risk_control("Geometric", 2.0, "NYSE", 1, 2)
    data = asian_data(full)
    assert data["asianType_"] == "GEOMETRIC"
    assert data["shareRatio_"] == 2.0
    assert data["BaseSpecification"]["exSettle_"] == 1
    assert data["BaseSpecification"]["tradeSettle_"] == 2
    with pytest.raises(RuntimeError, match="Error: unknown asianing type GEO"):
        risk_control("GEO")
    with pytest.raises(RuntimeError, match="Asian Dates after the expiry are not allowed!"):
        ts.AsianRiskControlSpecification(strategy(), "ARC", "", "NONE", "USD", "SPX", "put", at(2025, 12, 15), 1.0,
                                         [at(2025, 12, 16)])


def test_asian_risk_control_saves_and_loads_its_strategy(tmp_path):
    path = str(tmp_path / "arc.json")
    spec = risk_control("geometric")
    ts.BaseSpecification.save(path, spec)
    back = ts.BaseSpecification.load(path)
    assert back.getClassName() == "AsianRiskControlSpecification"
    assert back.getProductType() == "ASIAN_RISK_CONTROL"
    assert ts.Clonable.getString(back) == ts.Clonable.getString(spec)


# ---- the express-plus on its fixings, on the Monte Carlo road ----

import datetime  # noqa: E402
import re  # noqa: E402
import math  # noqa: E402

XP_START = datetime.date(2025, 3, 3)


def xp_day(n, hour=0):
    d = XP_START + datetime.timedelta(days=n)
    return ts.ptime(d.year, d.month, d.day, hour, 0, 0)


def simple_express(memory=False):
    """On A alone (weight 1/100, so the level is the spot over 100): on day
    30 and day 120 (at midnight) a coupon of 5 at or above 100, paid two days
    later, and a redemption of 100 at or above 100 (the last one always),
    paid three days later."""
    obs = [30, 120]
    return ts.ExpressPlusSpecification(
        "XP1", "ISS", "senior_unsecured", "eur", ["A"], [0.01], xp_day(125), False, xp_day(0),
        [[0.0, 1.0]] * 2, [[5.0, 5.0]] * 2, [-1.0] * 2, [1.0] * 2,
        [xp_day(n) for n in obs], [xp_day(n) for n in obs], [xp_day(n + 2) for n in obs],
        [[xp_day(n)] for n in obs], [False] * 2,
        [[0.0, 1.0]] * 2, [[100.0, 100.0]] * 2, [-1.0] * 2, [1.0] * 2,
        [xp_day(n) for n in obs], [xp_day(n) for n in obs], [xp_day(n + 3) for n in obs],
        [[xp_day(n)] for n in obs], [False] * 2,
        False, [0.0, 1.0], [0.0, 0.0], 0.0, 0.0, xp_day(0), xp_day(0), xp_day(0),
        ts.vectorPTime([]), False, memory, False, "WorstOf")


def xp_table(fixings):
    """Rows (day, level) of A, (day, level, hour) of A, or (underlying, day, level)."""
    table = ts.FixingTable()
    for row in fixings:
        if isinstance(row[0], str):
            table.add(row[0], xp_day(row[1]), row[2])
        else:
            table.add("A", xp_day(row[0], hour=row[2] if len(row) > 2 else 0), row[1])
    return table


def xp_data(val, spec, paths):
    """Monte Carlo data of spec valued at `val` on a flat 25 % surface, spot 100, 2 %."""
    end = ts.ptime(2075, 1, 1, 0, 0, 0)
    act = ts.DayCounter(ts.DayCounterType.Act365Fixed)
    dsc = ts.DiscountCurve("EUR-OIS", val, [val, end], [1.0, math.exp(-0.02 * act.yf(val, end))],
                           ts.DayCounterType.Act365Fixed)
    data = ts.LocalVolMonteCarloPricingData()
    data.valDate = val
    data.pricingRequest = ts.PricingRequest()
    data.spec = spec
    p = ts.MonteCarloPricingParameter("MC")
    p.mcParam.numberOfSimulations = paths
    p.mcParam.maxNumThreads = 2
    p.mcParam.rngSeed = 5
    data.param = p
    data.dsc = dsc
    data.vols = [ts.VolatilitySurface("A", val, ts.EquityForwardCurve(val, 100.0, dsc), "Act365Fixed",
                                      ts.VolatilityParametrizationFlat(0.25))]
    data.qtoCorrs = [0.0]
    data.fxVols = [None]
    data.setCorrelations([[1.0]])
    return data


def xp_valued(val, fixings, paths=20000, spec=None):
    """The express (or spec) converted with the rows `fixings` and valued at `val`."""
    data = xp_data(val, (spec or simple_express()).convertIntoRainbowSpecification(xp_table(fixings)), paths)
    res = ts.BasePricer.price(data)
    act = ts.DayCounter(ts.DayCounterType.Act365Fixed)
    return res.getPrice(), res.getPriceStdError(), lambda d: math.exp(-0.02 * act.yf(val, d))


@pytest.mark.parametrize("val, fixings, coupon_owed", [
    (xp_day(30, hour=10), [(30, 110.0)], True),
    (xp_day(31), [(30, 110.0)], True),
    # Its payment day observed too (at midnight): the coupon is paid by noon.
    (xp_day(32, hour=12), [(30, 110.0), (32, 105.0)], False),
])
def test_express_plus_valued_after_an_observation_that_redeemed_it(val, fixings, coupon_owed):
    """Valued at 10:00 of the first observation day (observed at midnight),
    the day after and on the coupon's payment day at noon: it once raised
    "give the fixing", with the fixing given, for want of a way to read it.
    At 110 the coupon (day 32) and the redemption (day 33) are owed, exactly."""
    price, se, df = xp_valued(val, fixings, paths=500)
    assert price == pytest.approx(5.0 * df(xp_day(32)) * coupon_owed + 100.0 * df(xp_day(33)), rel=1e-12)
    assert se == 0.0


@pytest.mark.parametrize("val, fixings", [
    (xp_day(30, hour=10), [(30, 90.0)]),
    # Past the first period's payment days, their fixings given as well.
    (xp_day(60), [(30, 90.0), (32, 95.0), (33, 97.0)]),
])
def test_express_plus_valued_after_an_observation_that_missed(val, fixings):
    """At 90 nothing was paid: what is left is the last period, a coupon of
    5 when A ends at or above 100 and the redemption of 100, against Black."""
    price, se, df = xp_valued(val, fixings)
    act = ts.DayCounter(ts.DayCounterType.Act365Fixed)
    t = act.yf(val, xp_day(120))
    d2 = (0.02 - 0.5 * 0.25 ** 2) * t / (0.25 * math.sqrt(t))
    exact = 5.0 * df(xp_day(122)) * 0.5 * math.erfc(-d2 / math.sqrt(2.0)) + 100.0 * df(xp_day(123))
    assert 0.0 < se < 0.05
    assert abs(price - exact) < 3.0 * se


def test_express_plus_needs_the_fixing_of_a_passed_observation():
    with pytest.raises(RuntimeError, match="XP1: the observation on 2025-04-02 lies before the valuation date "
                                           "2025-04-02, but no fixing of A on that date is given; give the fixing"):
        xp_valued(xp_day(30, hour=10), [])


def test_express_plus_reads_closing_fixings_by_their_day():
    """Rows recorded at 17:00, the publication time of a closing fixing, are
    the fixings of their day: the past coupon and redemption fixing dates
    (days 32 and 33, at midnight) once raised "the reference date could not
    be found". Same paths, same price as with the rows at midnight."""
    rows = [(30, 90.0), (32, 95.0), (33, 97.0)]
    midnight = xp_valued(xp_day(60), rows, paths=2000)[:2]
    closing = xp_valued(xp_day(60), [(n, level, 17) for n, level in rows], paths=2000)[:2]
    assert closing == midnight


def test_express_plus_reads_the_rows_of_its_members_seen_on_the_valuation_day(tmp_path, monkeypatch):
    """A rate fixing below 0 in the same table, and rows of A after the
    valuation day (one of them below 0), are not read: bit for bit the price
    without them. Infinity is refused as NaN is."""
    monkeypatch.chdir(tmp_path)
    rows = [(30, 90.0), (32, 95.0), (33, 97.0)]
    alone = xp_valued(xp_day(60), rows, paths=2000)[:2]
    others = rows + [("EURIBOR6M", 30, -0.004), ("EURIBOR6M", 60, -0.004)]
    assert xp_valued(xp_day(60), others, paths=2000)[:2] == alone
    assert xp_valued(xp_day(60), rows + [(90, -5.0), (120, 0.0)], paths=2000)[:2] == alone
    for bad, text in [(math.inf, "fixing of A on 2025-Apr-04 00:00:00 is inf: a level of an equity or index must "
                                 "be a finite number"),
                      (math.nan, "fixing of A on 20250404T000000 is not a number")]:
        with pytest.raises(RuntimeError, match=text):
            xp_valued(xp_day(60), rows + [(32, bad)], paths=2000)
    # Handed over with setFixings, the level that is not a number is refused where it is read, as above.
    with pytest.raises(RuntimeError, match="fixing of A on 20250404T000000 is not a number"):
        xp_on_product_road(xp_day(60), rows + [(32, math.nan)], paths=2000)


def window_express():
    """On A alone (level = spot / 100): a coupon of 5 armed when the level
    reaches 1.10 at any time from day 0 to day 60 (watched continuously),
    paid on day 90, and the redemption of 100 on day 123."""
    return ts.ExpressPlusSpecification(
        "XPW", "ISS", "senior_unsecured", "eur", ["A"], [0.01], xp_day(125), False, xp_day(0),
        [[0.0, 1.0]], [[5.0, 5.0]], [-1.0], [1.10],
        [xp_day(0)], [xp_day(60)], [xp_day(90)], [[]], [False],
        [[0.0, 1.0]], [[100.0, 100.0]], [-1.0], [1.0],
        [xp_day(120)], [xp_day(120)], [xp_day(123)], [[xp_day(120)]], [False],
        False, [0.0, 1.0], [0.0, 0.0], 0.0, 0.0, xp_day(0), xp_day(0), xp_day(0),
        ts.vectorPTime([]), False, False, False, "WorstOf")


@pytest.mark.parametrize("val, hit_row", [
    (30, (10, 115.0)),             # inside the window, hit on day 10
    (30, (10, 115.0, 17)),         # ... by a closing fixing
    (70, (10, 115.0)),             # after the window closed
    (70, (55, 110.0)),             # at the level, late in the window
])
def test_express_plus_window_hit_in_its_past_arms_the_coupon(val, hit_row):
    """A row in the band during the window's past is a hit: the coupon and
    the redemption are owed for sure (5 on day 90, 100 on day 123). The
    window's past was once ignored (100.551 and 99.874 in place of these)."""
    rows = [(5, 104.0), hit_row]
    price, se, df = xp_valued(xp_day(val), rows, paths=500, spec=window_express())
    assert price == pytest.approx(5.0 * df(xp_day(90)) + 100.0 * df(xp_day(123)), rel=1e-12)
    assert se == 0.0


def window_hit_probability(val):
    """The probability that A, at 100 on val, reaches 110 by day 60: the running maximum of a geometric
    Brownian motion at 25 % and 2 %."""
    t = ts.DayCounter(ts.DayCounterType.Act365Fixed).yf(val, xp_day(60))
    sigma, nu, b = 0.25, 0.02 - 0.5 * 0.25 ** 2, math.log(1.10)
    phi = lambda x: 0.5 * math.erfc(-x / math.sqrt(2.0))
    return phi((-b + nu * t) / (sigma * math.sqrt(t))) + \
        math.exp(2.0 * nu * b / sigma ** 2) * phi((-b - nu * t) / (sigma * math.sqrt(t)))


def test_express_plus_window_missed_in_its_past():
    """Rows below the band: closed on day 60, the coupon is lost (100 on day
    123 alone); valued on day 30, the rest of the window is watched from the
    spot of 100, which reaches 110 by day 60 with the probability of the
    running maximum of a geometric Brownian motion."""
    rows = [(5, 104.0), (20, 108.0)]
    price, se, df = xp_valued(xp_day(70), rows + [(50, 109.0)], paths=500, spec=window_express())
    assert price == pytest.approx(100.0 * df(xp_day(123)), rel=1e-12)
    assert se == 0.0
    price, se, df = xp_valued(xp_day(30), rows, paths=20000, spec=window_express())
    exact = 5.0 * df(xp_day(90)) * window_hit_probability(xp_day(30)) + 100.0 * df(xp_day(123))
    assert 0.0 < se < 0.05
    assert abs(price - exact) < 3.5 * se


def xp_on_product_road(val, rows, paths, spec=None):
    """The product itself on the Monte Carlo data, its rows set with setFixings."""
    data = xp_data(val, spec or window_express(), paths)
    data.setFixings(xp_table(rows))
    res = ts.BasePricer.price(data)
    return res.getPrice(), res.getPriceStdError()


XPW_UNSEEN = ("ExpressPlusSpecification XPW: the coupon trigger of period 0 is watched continuously from 2025-03-03 "
              "to 2025-05-02 and began before the valuation date {val}, but no fixing of A lies on a day from "
              "2025-03-03 to {last}; give the fixings of those days, which decide the window's past")


@pytest.mark.parametrize("val, rows, last", [
    (30, [], "2025-04-01"),                           # inside the window, no rows at all
    (70, [], "2025-05-02"),                           # after it closed
    (30, [(30, 104.0), (40, 120.0)], "2025-04-01"),   # rows of the valuation day and of later days only
    (30, [("B", 10, 115.0)], "2025-04-01"),           # rows of another underlying only
])
def test_express_plus_window_begun_without_rows_is_refused(tmp_path, monkeypatch, val, rows, last):
    """A window watched continuously that began before the valuation day and
    has no row on a day of its past was priced as if the past had not
    happened (100.551 on day 30, 99.874 on day 70 with a standard error of
    0): refused on the Monte Carlo road of the product and by the
    conversion for a valuation date, naming the window, the member and the
    days; the conversion without a date cannot tell, and the pricing of
    what it gives refuses it."""
    monkeypatch.chdir(tmp_path)
    text = re.escape(XPW_UNSEEN.format(val=str(XP_START + datetime.timedelta(days=val)), last=last))
    with pytest.raises(RuntimeError, match=text):
        xp_on_product_road(xp_day(val), rows, 200)
    with pytest.raises(RuntimeError, match=text):
        window_express().convertIntoRainbowSpecification(xp_table(rows), xp_day(val))
    undated = window_express().convertIntoRainbowSpecification(xp_table(rows))
    assert undated.getObjectId() == "XPW"
    # Priced, the undated description is refused by the pricing itself.
    priced = re.escape(XPW_UNSEEN.format(val=str(XP_START + datetime.timedelta(days=val)), last=last)).replace(
        re.escape("ExpressPlusSpecification XPW: the coupon trigger of period 0"), r"XPW: barrier \d+")
    with pytest.raises(RuntimeError, match=priced):
        ts.BasePricer.price(xp_data(xp_day(val), undated, 200))


def test_express_plus_conversion_for_an_unset_valuation_date_is_refused():
    """The conversion for a valuation date given an unset date saw every row
    and checked no window, as the call without a date does, silently."""
    with pytest.raises(RuntimeError, match=re.escape("ExpressPlusSpecification XPW: the valuation date not-a-date-time"
                                                     " is not a date; give the date of the valuation that reads "
                                                     "the conversion")):
        window_express().convertIntoRainbowSpecification(xp_table([(5, 104.0)]), ts.ptime())


def test_express_plus_window_past_decided_by_its_rows_is_priced(tmp_path, monkeypatch):
    """Rows on some days of the window's past decide it on those days (the
    days between rows are not seen): priced, bit for bit as the conversion
    with the rows. A hit on the valuation day decides the window whatever
    came before: coupon and redemption owed for sure. A window that begins
    on the valuation day has no past: watched from the spot of 100, it
    reaches 110 with the probability of the running maximum."""
    monkeypatch.chdir(tmp_path)
    rows = [(5, 104.0), (20, 108.0)]
    assert xp_on_product_road(xp_day(30), rows, 2000) == xp_valued(xp_day(30), rows, paths=2000,
                                                                   spec=window_express())[:2]
    price, se = xp_on_product_road(xp_day(30, hour=12), [(30, 112.0)], 200)
    act = ts.DayCounter(ts.DayCounterType.Act365Fixed)
    df = lambda d: math.exp(-0.02 * act.yf(xp_day(30, hour=12), d))
    assert price == pytest.approx(5.0 * df(xp_day(90)) + 100.0 * df(xp_day(123)), rel=1e-12)
    assert se == 0.0
    price, se = xp_on_product_road(xp_day(0), [], 20000)
    df0 = lambda d: math.exp(-0.02 * act.yf(xp_day(0), d))
    exact = 5.0 * df0(xp_day(90)) * window_hit_probability(xp_day(0)) + 100.0 * df0(xp_day(123))
    assert 0.0 < se < 0.05
    assert abs(price - exact) < 3.5 * se


def test_fixings_set_on_monte_carlo_data_are_read_with_the_product_and_refused_beside_its_rainbow(tmp_path,
                                                                                                 monkeypatch):
    """setFixings is read when spec is the product: the same price as the
    conversion with the rows. Beside a rainbow description, which holds what
    its conversion read, it was accepted and not read (then "give the
    fixing"): refused, naming the road that reads it."""
    monkeypatch.chdir(tmp_path)
    rows = [(30, 90.0), (32, 95.0), (33, 97.0)]
    data = xp_data(xp_day(60), simple_express(), 2000)
    data.setFixings(xp_table(rows))
    res = ts.BasePricer.price(data)
    assert (res.getPrice(), res.getPriceStdError()) == xp_valued(xp_day(60), rows, paths=2000)[:2]
    data = xp_data(xp_day(60), simple_express().convertIntoRainbowSpecification(), 2000)
    data.setFixings(xp_table(rows))
    with pytest.raises(RuntimeError, match=r"LocalVolMonteCarloPricer: XP1 is given as a rainbow description, which "
                                           r"holds the fixings its conversion read; fixings set on the pricing data "
                                           r"\(setFixings\) are read when spec is the product itself: set spec to "
                                           r"the product, or convert it with "
                                           r"convertIntoRainbowSpecification\(fixingTable, valuationDate\)"):
        ts.BasePricer.price(data)


def test_quanto_inputs_left_out_say_one_entry_per_surface(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    data = xp_data(xp_day(0), simple_express(), 200)
    data.qtoCorrs = []
    with pytest.raises(RuntimeError, match=r"Number of quanto correlations \(0\) must equal the number of fx vols "
                                           r"\(1\): give qtoCorrs and fxVols one entry per volatility surface each "
                                           r"\(1\), in the order of vols \(0.0 and None for an underlying in the "
                                           r"product's currency\), or leave both empty"):
        ts.BasePricer.price(data)
