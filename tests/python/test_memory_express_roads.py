"""A single-name memory express valued on every day of its life on its two
roads, the barrier products on the local-volatility PDE (the combination)
and the Monte Carlo on its rainbow description, against exact values where
the fixings decide and against a simulation of our own (Black-Scholes paths
on the observation dates, the certificate's rules written out here)."""
import datetime
import math
import random

import pytest

import tessrin_swig as ts

START = datetime.date(2025, 1, 2)
SPOT, SIGMA, RATE = 100.0, 0.25, 0.02
OBS = [60, 150, 240, 330]       # observation days after START; the last is the expiry
COUPON, COUPON_LEVEL = 2.5, 80.0
PRICE, REDEMPTION_LEVEL = 100.0, 100.0
ACT365 = ts.DayCounter(ts.DayCounterType.Act365Fixed)


def day(n, hour=0):
    d = START + datetime.timedelta(days=n)
    return ts.ptime(d.year, d.month, d.day, hour, 0, 0)


def final_payoff():
    """100 from 60 on, falling linearly to 0 below."""
    return ts.PayoffStructure([0.0, 60.0, 1e11], [0.0, 100.0, 100.0])


def final_value(s):
    return 100.0 if s >= 60.0 else s * 100.0 / 60.0


def certificate(lag=2):
    """Paid `lag` days after each observation."""
    return ts.MemoryExpressSpecification(
        "ME", "ISS", "SENIOR_UNSECURED", "EUR", "SX5E", day(OBS[-1]), final_payoff(), PRICE,
        [REDEMPTION_LEVEL] * 4, True, COUPON, [COUPON_LEVEL] * 4, True, [day(n) for n in OBS],
        [day(n + lag) for n in OBS])


def table(fixings):
    """Rows (day or date, level) of SX5E, or (underlying, day, level)."""
    t = ts.FixingTable()
    for row in fixings:
        udl, n, level = row if len(row) == 3 else ("SX5E",) + tuple(row)
        t.add(udl, n if isinstance(n, ts.ptime) else day(n), level)
    return t


def market(val):
    end = ts.ptime(2075, 1, 1, 0, 0, 0)
    dsc = ts.DiscountCurve("EUR-OIS", val, [val, end], [1.0, math.exp(-RATE * ACT365.yf(val, end))],
                           ts.DayCounterType.Act365Fixed)
    vol = ts.VolatilitySurface("SX5E", val, ts.EquityForwardCurve(val, SPOT, dsc), "Act365Fixed",
                               ts.VolatilityParametrizationFlat(SIGMA))
    return dsc, vol


def pde_road(val, fixings=(), lag=2, steps=1, cert=None):
    """The combination of the barrier products, each on the PDE at the
    default grid with `steps` times its time steps."""
    combo = (cert or certificate(lag)).convertIntoComboSpecification(table(fixings), val)
    dsc, vol = market(val)
    members = []
    for _ in combo.getMemberSpecs():
        d = ts.LocalVolPdePricingData()   # its product is the member's, set by the combination's data
        d.valDate = val
        d.pricingRequest = ts.PricingRequest()
        d.vol, d.dsc = vol, dsc
        p = ts.PdePricingParameter("PDE")
        p.nSpotSteps, p.nTimeStepsPerYear = 200, 60 * steps
        d.param = p
        members.append(d)
    return ts.BasePricer.price(ts.ComboPricingData(combo, members)).getPrice()


def mc_road(val, fixings=(), lag=2, paths=20000, seed=3, cert=None):
    res = ts.BasePricer.price(mc_data(val, fixings, lag, paths, seed, cert))
    return res.getPrice(), res.getPriceStdError()


def mc_data(val, fixings=(), lag=2, paths=20000, seed=3, cert=None):
    """The Monte Carlo road's pricing data: the rainbow description on the
    local-volatility paths."""
    data = ts.LocalVolMonteCarloPricingData()
    data.valDate = val
    data.pricingRequest = ts.PricingRequest()
    data.spec = (cert or certificate(lag)).convertIntoRainbowSpecification(table(fixings))
    p = ts.MonteCarloPricingParameter("MC")
    p.mcParam.numberOfSimulations = paths
    p.mcParam.maxNumThreads = 2
    p.mcParam.rngSeed = seed
    data.param = p
    data.dsc, vol = market(val)
    data.vols = [vol]
    data.qtoCorrs = [0.0]
    data.fxVols = [None]
    data.setCorrelations([[1.0]])
    return data


def discount(val, pay):
    return math.exp(-RATE * ACT365.yf(val, pay))


def own_simulation(val, fixed, lag=2, paths=20000, seed=7):
    """Mean and standard error of the certificate's value on `val` with the
    levels `fixed` (day -> level) of the observations up to it: the paths
    start from SPOT on `val` and follow Black-Scholes to the later dates."""
    rng = random.Random(seed)
    total = total2 = 0.0
    for _ in range(paths):
        t_prev, s, value, missed = val, SPOT, 0.0, 0
        for n in OBS:
            when = day(n)
            if n in fixed:
                level = fixed[n]
            else:
                dt = ACT365.yf(t_prev, when)
                s *= math.exp((RATE - 0.5 * SIGMA ** 2) * dt + SIGMA * math.sqrt(dt) * rng.gauss(0.0, 1.0))
                t_prev, level = when, s
            pay = day(n + lag)
            owed = not (ACT365.yf(val, pay) < 0.0)
            if level >= COUPON_LEVEL:
                value += (missed + 1) * COUPON * discount(val, pay) * owed
                missed = 0
            else:
                missed += 1
            if level >= REDEMPTION_LEVEL:
                value += PRICE * discount(val, pay) * owed
                break
        else:
            if not (ACT365.yf(val, day(OBS[-1])) < 0.0):
                value += final_value(level) * discount(val, day(OBS[-1]))
        total += value
        total2 += value * value
    mean = total / paths
    return mean, math.sqrt(max(total2 / paths - mean * mean, 0.0) / paths)


# ---- exact values where the fixings decide ----

@pytest.mark.parametrize("val, fixings, lag, expected", [
    # Redeemed on day 150 after a missed coupon: 100 and two coupons, paid
    # two days later; valued the day after, on the observation day with its
    # fixing (the spot of 100 would have redeemed too, so a fixing of 120
    # cannot be told from it: the fixing of 60 below can), on the payment day.
    (day(151), [(60, 70.0), (150, 120.0)], 2, lambda v: 105.0 * discount(v, day(152))),
    (day(150), [(60, 70.0), (150, 120.0)], 2, lambda v: 105.0 * discount(v, day(152))),
    (day(152), [(60, 70.0), (150, 120.0)], 2, lambda v: 105.0),
    # Paid 60 days after the observation: still owed.
    (day(200), [(60, 70.0), (150, 120.0)], 60, lambda v: 105.0 * discount(v, day(210))),
    # The valuation day's fixing of 50 decides the last date whatever the
    # spot: no coupon, the final payoff of 50 on the expiry.
    (day(330), [(60, 70.0), (150, 70.0), (240, 70.0), (330, 50.0)], 2, lambda v: 50.0 * 100.0 / 60.0),
    # After the last observation, its coupons (all four) and the redemption still to be paid.
    (day(331), [(60, 70.0), (150, 70.0), (240, 70.0), (330, 101.0)], 2,
     lambda v: (4 * COUPON + PRICE) * discount(v, day(332))),
    # Everything paid: worth 0.
    (day(153), [(60, 70.0), (150, 120.0)], 2, lambda v: 0.0),
])
def test_fixings_decide_exactly_on_both_roads(val, fixings, lag, expected):
    assert pde_road(val, fixings, lag) == pytest.approx(expected(val), rel=1e-6, abs=1e-9)
    mc, se = mc_road(val, fixings, lag, paths=200)
    assert mc == pytest.approx(expected(val), rel=1e-12, abs=1e-12)
    assert se == 0.0


def test_the_valuation_days_fixing_decides_on_the_barrier_road():
    """On day 150 with its fixing of 60: no redemption and the coupon
    missed, where the spot of 100 redeems at 100 and two coupons (the barrier
    road once read the spot: 105 discounted)."""
    fixings = [(60, 70.0), (150, 60.0)]
    coarse, fine = pde_road(day(150), fixings), pde_road(day(150), fixings, steps=4)
    mc, se = mc_road(day(150), fixings)
    assert abs(fine - mc) < 3.0 * se + abs(fine - coarse)
    assert abs(fine - 105.0 * discount(day(150), day(152))) > 1.0


def test_an_observation_without_its_fixing_is_refused_on_both_roads():
    error = ("ME: the observation on 2025-03-03 lies before the valuation date 2025-03-03, but no fixing of SX5E on "
             "that date is given; give the fixing")
    with pytest.raises(RuntimeError, match=error):
        pde_road(day(60, hour=10))
    with pytest.raises(RuntimeError, match=error):
        mc_road(day(60, hour=10))


@pytest.mark.parametrize("level", [0.0, -0.5])
def test_a_level_at_or_below_zero_is_refused_on_both_roads(level):
    error = "the fixing of SX5E on 2025-Mar-03 00:00:00 is %s: a level of an equity or index must be above 0" % (
        "0" if level == 0.0 else "-0.5")
    with pytest.raises(RuntimeError, match=error):
        pde_road(day(100), [(60, level)])
    with pytest.raises(RuntimeError, match=error):
        mc_road(day(100), [(60, level)])
    # After the valuation day the row is not read.
    assert pde_road(day(30), [(60, level)]) > 90.0


def test_an_infinite_level_is_refused_on_both_roads(tmp_path, monkeypatch):
    """+inf was once read three ways (105.899 on the barrier road, 100.994 on
    the Monte Carlo road); it is no level, as NaN is none."""
    monkeypatch.chdir(tmp_path)
    with pytest.raises(RuntimeError, match="the fixing of SX5E on 2025-Mar-03 00:00:00 is inf: a level of an "
                                           "equity or index must be a finite number"):
        pde_road(day(100), [(60, math.inf)])
    with pytest.raises(RuntimeError, match="the fixing of SX5E on 2025-Mar-03 00:00:00 is inf: a level of an "
                                           "equity or index must be a finite number"):
        mc_road(day(100), [(60, math.inf)])


def test_a_negative_rate_fixing_in_the_same_table_blocks_neither_road():
    """A rate may be below 0: the level check is the equity's alone. Both
    roads price as without the row, bit for bit."""
    alone = [(60, 70.0)]
    with_rate = alone + [("EURIBOR6M", 59, -0.004), ("EURIBOR6M", 60, -0.004)]
    assert pde_road(day(100), with_rate) == pde_road(day(100), alone)
    assert mc_road(day(100), with_rate, paths=2000) == mc_road(day(100), alone, paths=2000)


def full_road(val, fixings=None):
    """The certificate priced by BasePricer.price on the default
    configuration, its market set up by hand."""
    mkt, env = ts.InMemoryInterface(False), ts.InMemoryInterface(False)
    dsc, vol = market(val)
    mkt.addObject(dsc)
    mkt.addObject(ts.VolatilitySurface("SX5E-VOL", val, ts.EquityForwardCurve(val, 1.0), "Act365Fixed",
                                       ts.VolatilityParametrizationFlat(SIGMA)))
    eq = ts.EquityUnderlying("SX5E")
    eq.setCurrency("EUR")
    eq.irKey = "EUR-OIS"
    eq.volKey = "SX5E-VOL"
    env.addObject(eq)
    env.addObject(ts.IssuerDiscountMapping("ISS:EUR:SENIOR_UNSECURED", "EUR-OIS", ""))
    env.addObject(ts.DefaultCurrencyMapping("DefaultDiscountMapping_DEFAULT", {"EUR": "EUR-OIS"}))

    class Spots(ts.SpotInterface):
        def getReferenceSpot(self, udlKey, timeStamp):
            return SPOT if udlKey == "SX5E" else -1.0

    spots = Spots()
    mdm = ts.MarketDataManager(mkt, env, spots, val)
    return ts.BasePricer.price(certificate(), val, ts.PricingRequest(), mdm, ts.ParameterManager(),
                               ts.CalibrationStorage())


def test_the_full_road_refuses_a_seasoned_memory_express_naming_the_roads_that_take_fixings(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    res = full_road(day(100))
    with pytest.raises(RuntimeError, match=r"ME: the observation on 2025-03-03 lies before the valuation date "
                                           r"2025-04-12, but no fixing of SX5E on that date is given; give the "
                                           r"fixing in a fixing table: convertIntoComboSpecification\(fixingTable, "
                                           r"valuationDate\) reads one, as does the Monte Carlo road \(setFixings "
                                           r"on its data, or convertIntoRainbowSpecification\(fixingTable\)\)"):
        res.getPrice()


# ---- the roads agree on every day of the life ----

# The observations are jumps at nodes of their own, so the PDE's time error
# is small at the default grid (its spot grid is converged there): the error
# of the price at four times the default time steps is below the change from
# the default to it.
@pytest.mark.parametrize("val, fixings, lag", [
    (day(0), [], 2),                                   # at the start
    (day(0), [], 60),                                  # paid 60 days after each observation
    (day(100), [(60, 70.0)], 2),                       # between observations, a coupon remembered
    (day(100), [(60, 70.0), (150, 120.0)], 2),         # ... with a later row, which is not read
    (day(150), [(60, 70.0), (150, 90.0)], 2),          # on an observation day with its fixing
    (day(150), [(60, 70.0)], 2),                       # on it without: the spot decides
    (day(151), [(60, 90.0), (150, 75.0)], 60),         # coupon of day 60 owed, paid later
    (day(245), [(60, 90.0), (150, 75.0), (240, 70.0)], 60),  # after the third observation, two coupons owed
])
def test_the_roads_agree_on_every_day(val, fixings, lag):
    coarse, pde = pde_road(val, fixings, lag), pde_road(val, fixings, lag, steps=4)
    grid = abs(pde - coarse)
    mc, se = mc_road(val, fixings, lag, paths=20000)
    fixed = {n: level for n, level in fixings if ACT365.yf(day(n), val) >= 0.0}
    own, own_se = own_simulation(val, fixed, lag, paths=20000)
    assert 0.0 < se < 0.15 and 0.0 < own_se < 0.15
    assert grid < 0.1
    assert abs(pde - mc) < 3.0 * se + grid
    assert abs(pde - own) < 3.0 * own_se + grid


def test_later_rows_leave_both_roads_bit_identical():
    early = [(60, 70.0)]
    later = early + [(150, 120.0), (240, 50.0)]
    assert pde_road(day(100), later) == pde_road(day(100), early)
    assert mc_road(day(100), later, paths=2000) == mc_road(day(100), early, paths=2000)


def test_the_full_road_prices_a_memory_express_with_the_default_configuration(tmp_path, monkeypatch):
    """It once failed for want of a parameter of the PDE for MEMORY_EXPRESS."""
    monkeypatch.chdir(tmp_path)
    assert full_road(day(0)).getPrice() == pytest.approx(pde_road(day(0)), abs=1e-9)


# ---- a coupon level above the redemption level ----

QUARTERS = [91 * (k + 1) for k in range(8)]   # two years, quarterly; the last is the expiry
STEPPING = [100.0, 98.0, 96.0, 94.0, 92.0, 90.0, 88.0, 86.0]


def stepping_certificate(coupon_level):
    """Redemption stepping down from 100 to 86, a coupon of 2.5 at
    `coupon_level`, paid on the observation day."""
    return ts.MemoryExpressSpecification(
        "ME", "ISS", "SENIOR_UNSECURED", "EUR", "SX5E", day(QUARTERS[-1]), final_payoff(), PRICE, STEPPING, True,
        COUPON, [coupon_level] * 8, True, [day(n) for n in QUARTERS], [day(n) for n in QUARTERS])


@pytest.mark.parametrize("coupon_level", [104.0, 80.0])
@pytest.mark.parametrize("val, fixings", [
    (day(0), []),                                                   # at the start
    (day(200), [(91, 80.0), (182, 85.0)]),                          # between observations
    (day(455), [(91, 80.0), (182, 85.0), (273, 70.0), (364, 75.0)]),  # the fifth day, without its fixing
])
def test_a_redemption_ends_the_coupons_whatever_the_order_of_the_levels(coupon_level, val, fixings):
    """No coupon is paid after the certificate redeems: with the coupon level
    above the redemption level a spot between them redeems it without one."""
    cert = stepping_certificate(coupon_level)
    pde = pde_road(val, fixings, cert=cert)
    mc, se = mc_road(val, fixings, cert=cert)
    assert abs(pde - mc) < 3.0 * se + 0.05, (pde, mc, se)
    if val == day(455):
        # The spot of 100 lies above the fifth redemption level (92): 100,
        # with this coupon and the two missed ones (70, 75 below 80) only
        # when it meets the coupon level.
        expected = 100.0 + (3 * COUPON if 100.0 >= coupon_level else 0.0)
        assert pde == pytest.approx(expected, abs=1e-9)


# ---- the expiry's observation, its redemption paid later ----

ISSUE_OBS = [60, 120, 180, 240, 300, 365]      # each paid 3 days later; the last is the expiry
ISSUE_FIXINGS = [(60, 88.0), (120, 72.0), (180, 70.0), (240, 74.0), (300, 85.0)]
ISSUE_RATE, ISSUE_LAG = 0.03, 3


def issue_certificate():
    """Coupon 2 with memory at 75, redemption 100 at 100/98/96/94/92/90, the
    final payoff the level below 60, 95 from 60 and 100 from 80."""
    final = ts.PayoffStructure([0.0, 60.0, 60.0, 80.0, 80.0, 1e11], [0.0, 60.0, 95.0, 95.0, 100.0, 100.0])
    return ts.MemoryExpressSpecification(
        "ME", "ISS", "SENIOR_UNSECURED", "EUR", "SX5E", day(365), final, 100.0,
        [100.0, 98.0, 96.0, 94.0, 92.0, 90.0], True, 2.0, [75.0] * 6, True, [day(n) for n in ISSUE_OBS],
        [day(n + ISSUE_LAG) for n in ISSUE_OBS])


def combination_pde_road(spec, fixings, val, spot):
    """The certificate's combination on the PDE at the default grid, flat
    25 %, 3 %."""
    combo = spec.convertIntoComboSpecification(table(fixings), val)
    end = ts.ptime(2075, 1, 1, 0, 0, 0)
    dsc = ts.DiscountCurve("EUR-OIS", val, [val, end], [1.0, math.exp(-ISSUE_RATE * ACT365.yf(val, end))],
                           ts.DayCounterType.Act365Fixed)
    vol = ts.VolatilitySurface("SX5E", val, ts.EquityForwardCurve(val, spot, dsc), "Act365Fixed",
                               ts.VolatilityParametrizationFlat(0.25))
    members = []
    for _ in combo.getMemberSpecs():
        d = ts.LocalVolPdePricingData()
        d.valDate, d.pricingRequest, d.vol, d.dsc = val, ts.PricingRequest(), vol, dsc
        d.param = ts.PdePricingParameter("PDE")
        members.append(d)
    return ts.BasePricer.price(ts.ComboPricingData(combo, members)).getPrice()


def issue_pde_road(val, spot):
    return combination_pde_road(issue_certificate(), ISSUE_FIXINGS, val, spot)


def issue_exact(val, spot):
    """After day 300 only the expiry's observation is ahead (the last coupon
    paid on day 300, no memory left): under Black-Scholes, with P the
    probability of ending at or above a level and A the forward share of
    the paths ending below one, discounted to the expiry (the final payoff)
    or to 3 days after it (the redemption from 90, the coupon from 75)."""
    tau = ACT365.yf(val, day(365))
    df = math.exp(-ISSUE_RATE * tau)
    df_paid = math.exp(-ISSUE_RATE * ACT365.yf(val, day(365 + ISSUE_LAG)))
    if tau == 0.0:
        final = spot if spot < 60.0 else 95.0 if spot < 80.0 else 100.0 if spot < 90.0 else 0.0
        return final * df + (100.0 * (spot >= 90.0) + 2.0 * (spot >= 75.0)) * df_paid
    sd = 0.25 * math.sqrt(tau)
    n = lambda x: 0.5 * math.erfc(-x / math.sqrt(2.0))

    def above(k):   # P(S_T >= k)
        return n((math.log(spot / k) + (ISSUE_RATE - 0.03125) * tau) / sd)

    def share_below(k):   # E[S_T 1(S_T < k)] / forward
        return n(-(math.log(spot / k) + (ISSUE_RATE + 0.03125) * tau) / sd)

    forward = spot / df
    final = (forward * share_below(60.0) + 95.0 * (above(60.0) - above(80.0)) + 100.0 * (above(80.0) - above(90.0)))
    return final * df + (100.0 * above(90.0) + 2.0 * above(75.0)) * df_paid


@pytest.mark.parametrize("spot, exact", [(59.9, 59.9), (60.0, 95.0), (60.1, 95.0), (80.0, 100.0)])
def test_the_expiry_observation_is_read_at_the_expiry_on_its_day(spot, exact):
    """Valued on the expiry day without its fixing the spot decides, exactly:
    the redemption's barrier replaces the final payoff at the expiry, the
    coupon of 2 from 75 is paid 3 days later. The final payoff was read an
    hour after the expiry: 69.15, 77.44, 85.68 and 99.50."""
    coupon = 2.0 * math.exp(-ISSUE_RATE * 3.0 / 365.0) if spot >= 75.0 else 0.0
    assert issue_pde_road(day(365), spot) == pytest.approx(exact + coupon, abs=1e-3)
    assert issue_exact(day(365), spot) == pytest.approx(exact + coupon, abs=1e-12)


@pytest.mark.parametrize("days_left", range(1, 11))
def test_the_last_days_before_the_expiry_agree_with_black_scholes(days_left):
    """Days 355 to 364 at spots on the final payoff's jumps, the coupon's and
    the redemption's levels: within the default grid's accuracy of the
    closed form. With the final payoff read an hour after the expiry the
    day before it was 0.16 off, two days before 0.05."""
    val = day(365 - days_left)
    for spot in (60.0, 75.0, 80.0, 90.0, 100.0):
        assert issue_pde_road(val, spot) == pytest.approx(issue_exact(val, spot), abs=3e-3), spot


DOWN_FIXINGS = [(60, 88.0), (120, 72.0), (180, 70.0), (240, 74.0), (300, 70.0)]


def down_pde_road(val, spot):
    """A certificate redeemed at 100 at or below 60, with a coupon of 2 at or
    below 75 (memory; the last paid on day 300), each paid 3 days after its
    observation, and 80 at the expiry otherwise."""
    final = ts.PayoffStructure([0.0, 1e11], [80.0, 80.0])
    spec = ts.MemoryExpressSpecification(
        "MED", "ISS", "SENIOR_UNSECURED", "EUR", "SX5E", day(365), final, 100.0, [60.0] * 6, False, 2.0,
        [75.0] * 6, False, [day(n) for n in ISSUE_OBS], [day(n + ISSUE_LAG) for n in ISSUE_OBS])
    return combination_pde_road(spec, DOWN_FIXINGS, val, spot)


def down_exact(val, spot):
    """Under Black-Scholes: 80 at the expiry above 60, the redemption at or
    below 60 and the coupon at or below 75 paid 3 days later."""
    tau = ACT365.yf(val, day(365))
    df = math.exp(-ISSUE_RATE * tau)
    df_paid = math.exp(-ISSUE_RATE * ACT365.yf(val, day(365 + ISSUE_LAG)))
    if tau == 0.0:
        return 80.0 * df * (spot > 60.0) + (100.0 * (spot <= 60.0) + 2.0 * (spot <= 75.0)) * df_paid
    sd = 0.25 * math.sqrt(tau)

    def below(k):   # P(S_T <= k)
        return 0.5 * math.erfc((math.log(spot / k) + (ISSUE_RATE - 0.03125) * tau) / sd / math.sqrt(2.0))

    return 80.0 * df * (1.0 - below(60.0)) + (100.0 * below(60.0) + 2.0 * below(75.0)) * df_paid


@pytest.mark.parametrize("days_left", [0, 1, 3, 10])
def test_a_redemption_at_or_below_its_level_is_read_at_the_expiry_too(days_left):
    """The same rule for a redemption downwards: on the expiry day the spot
    decides exactly at 59.9, 60 and 60.1, and on the days before it the
    price is within the default grid's accuracy of the closed form. Its
    final step had ramped over the 0.01 % above the level, half a ramp's
    width from where the redemption's barrier stands."""
    val = day(365 - days_left)
    for spot in (59.9, 60.0, 60.1, 75.0, 90.0):
        assert down_pde_road(val, spot) == pytest.approx(down_exact(val, spot), abs=3e-3), spot
