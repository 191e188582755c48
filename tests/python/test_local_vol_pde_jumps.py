"""Payoffs with jumps on the local-volatility PDE at its default grid (60
time steps a year, 200 spot steps): final payoffs with a jump or a steep
ramp against their closed forms on several days and spots, the memory
express's barrier road against the Monte Carlo and a fine grid, and a
barrier observed on an ex-date, whose error falls as the square of the
grid's step."""
import datetime
import math
import os
import sys

import pytest

import tessrin_swig as ts

sys.path.insert(0, os.path.dirname(__file__))
import test_memory_express_roads as roads  # noqa: E402

ACT365 = ts.DayCounter(ts.DayCounterType.Act365Fixed)
START = datetime.date(2025, 1, 6)
RATE, SIGMA = 0.03, 0.25


def day(n):
    d = START + datetime.timedelta(days=n)
    return ts.ptime(d.year, d.month, d.day, 0, 0, 0)


EXPIRY = day(365)


def norm_cdf(x):
    return 0.5 * math.erfc(-x / math.sqrt(2.0))


def market(val, spot, dividends=None):
    end = ts.ptime(2060, 1, 1, 0, 0, 0)
    dsc = ts.DiscountCurve("IR", val, [val, end], [1.0, math.exp(-RATE * ACT365.yf(val, end))],
                           ts.DayCounterType.Act365Fixed)
    fwd = ts.EquityForwardCurve(val, spot, dsc, None, dividends) if dividends else ts.EquityForwardCurve(val, spot, dsc)
    return dsc, fwd, ts.VolatilitySurface("V", val, fwd, "Act365Fixed", ts.VolatilityParametrizationFlat(SIGMA))


def pde_price(spec, val, dsc, vol, scale=1):
    data = ts.LocalVolPdePricingData()
    data.valDate, data.pricingRequest, data.spec, data.vol, data.dsc = val, ts.PricingRequest(), spec, vol, dsc
    param = ts.PdePricingParameter("PDE")
    param.nSpotSteps, param.nTimeStepsPerYear = 200 * scale, 60 * scale
    data.param = param
    return ts.BasePricer.price(data).getPrice()


def final_payoff_price(payoff, val, spot):
    dsc, _, vol = market(val, spot)
    spec = ts.BarrierSpecification("P", "ISS", "NONE", "EUR", "UDL", EXPIRY, ts.BarrierSchedule([], []), payoff)
    return pde_price(spec, val, dsc, vol)


# ---- closed forms (Black-Scholes, flat 25 %, 3 %) ----

def call(s, k, t):
    if k <= 0.0:
        return s
    sd = SIGMA * math.sqrt(t)
    d1 = (math.log(s / k) + (RATE + 0.5 * SIGMA * SIGMA) * t) / sd
    return s * norm_cdf(d1) - k * math.exp(-RATE * t) * norm_cdf(d1 - sd)


def digital(s, k, t):
    """Pays 1 at or above k."""
    sd = SIGMA * math.sqrt(t)
    return math.exp(-RATE * t) * norm_cdf((math.log(s / k) + (RATE - 0.5 * SIGMA * SIGMA) * t) / sd)


def ramp(s, k, w, t):
    """0 below k, 1 from k + w on, linear between: a call spread over w."""
    return digital(s, k, t) if w == 0.0 else (call(s, k, t) - call(s, k + w, t)) / w


def below(s, k, t):
    """Pays the level below k."""
    return call(s, 0.0, t) - call(s, k, t) - k * digital(s, k, t)


def digital_ramp(w):
    if w == 0.0:
        return ts.PayoffStructure([0.0, 95.0, 95.0, 1e11], [0.0, 0.0, 1.0, 1.0])
    return ts.PayoffStructure([0.0, 95.0, 95.0 + w, 1e11], [0.0, 0.0, 1.0, 1.0])


JUMPS = [("cash digital at 95, width %g" % w, digital_ramp(w), lambda s, t, w=w: ramp(s, 95.0, w, t))
         for w in (0.0, 1e-9, 1e-6, 1e-4, 1e-2)] + [
    # The memory express's final payoff: the level below 65, 100 from 65 on,
    # as a jump and as the ramp a user writes for it.
    ("express final, jump", ts.PayoffStructure([0.0, 65.0, 65.0, 1e11], [0.0, 65.0, 100.0, 100.0]),
     lambda s, t: 100.0 * digital(s, 65.0, t) + below(s, 65.0, t)),
    ("express final, ramp", ts.PayoffStructure([0.0, 65.0, 65.00001, 1e11], [0.0, 65.0, 100.0, 100.0]),
     lambda s, t: below(s, 65.0, t) + 65.0 * digital(s, 65.0, t) + 35.0 * ramp(s, 65.0, 1e-5, t)),
    # A redemption of 100 from the level 100 on.
    ("redemption at 100", ts.PayoffStructure([0.0, 100.0, 100.0, 1e11], [0.0, 0.0, 100.0, 100.0]),
     lambda s, t: 100.0 * digital(s, 100.0, t)),
]


@pytest.mark.parametrize("name, payoff, exact", JUMPS, ids=[j[0] for j in JUMPS])
def test_a_payoff_with_a_jump_prices_as_its_closed_form_on_every_day(name, payoff, exact):
    """Wherever the jump falls between the nodes (the grid follows the spot
    and the days), and however steep the ramp, never below 0."""
    for spot in (90.0, 100.0, 110.0):
        for n in (0, 3, 10, 17, 30):
            val = day(n)
            value = final_payoff_price(payoff, val, spot)
            assert value >= 0.0
            assert value == pytest.approx(exact(spot, ACT365.yf(val, EXPIRY)), abs=2e-3), (spot, n)


# ---- the memory express's barrier road ----

OBS = [60, 150, 240, 330]


def express():
    """Coupon 3.5 with memory at 75, redemption at 100/95/90/85, the final
    payoff of the table above (as a ramp, which the Monte Carlo road takes),
    paid three days after each observation."""
    return ts.MemoryExpressSpecification(
        "ME", "ISS", "SENIOR_UNSECURED", "EUR", "SX5E", day(OBS[-1]),
        ts.PayoffStructure([0.0, 65.0, 65.00001, 1e11], [0.0, 65.0, 100.0, 100.0]), 100.0,
        [100.0, 95.0, 90.0, 85.0], True, 3.5, [75.0] * 4, True, [day(n) for n in OBS], [day(n + 3) for n in OBS])


@pytest.fixture
def express_market(monkeypatch):
    monkeypatch.setattr(roads, "START", START)
    monkeypatch.setattr(roads, "SIGMA", SIGMA)
    monkeypatch.setattr(roads, "RATE", RATE)

    def at(spot):
        monkeypatch.setattr(roads, "SPOT", spot)
    return at


def barrier_road(val, scale=1, cert=None):
    combo = (cert or express()).convertIntoComboSpecification(roads.table(()), val)
    dsc, vol = roads.market(val)
    members = []
    for _ in combo.getMemberSpecs():
        data = ts.LocalVolPdePricingData()
        data.valDate, data.pricingRequest, data.vol, data.dsc = val, ts.PricingRequest(), vol, dsc
        param = ts.PdePricingParameter("PDE")
        param.nSpotSteps, param.nTimeStepsPerYear = 200 * scale, 60 * scale
        data.param = param
        members.append(data)
    return ts.BasePricer.price(ts.ComboPricingData(combo, members)).getPrice()


def test_the_memory_express_barrier_road_agrees_with_the_monte_carlo_and_a_fine_grid(express_market):
    """Ten days and three spots: within 3 standard errors and 0.05 of the
    Monte Carlo road, and each five-day change within 0.1 of a grid four
    times as fine (the default grid's noise once moved it by 1.05)."""
    for spot in (90.0, 100.0, 110.0):
        express_market(spot)
        days = (5, 10, 15, 20, 25, 30, 35, 40, 45, 50)
        coarse = [barrier_road(day(n)) for n in days]
        fine = [barrier_road(day(n), scale=4) for n in days]
        for n, value in zip(days, coarse):
            mc, se = roads.mc_road(day(n), cert=express())
            assert abs(value - mc) < 3.0 * se + 0.05, (spot, n, value, mc, se)
        for k in range(1, len(days)):
            assert (coarse[k] - coarse[k - 1]) == pytest.approx(fine[k] - fine[k - 1], abs=0.1), (spot, days[k])


@pytest.mark.parametrize("lag", [3, 0])
def test_the_memory_express_final_payoff_as_a_jump_prices_as_its_ramp_on_both_roads(express_market, lag):
    """The final payoff written with 65 twice (a jump) prices as the ramp
    over 1e-5 a user writes for it, on the barrier road and on the Monte
    Carlo road, paid three days after the observations or on them. Paid on
    them, the barrier road read the payoff's points one by one and took 100
    below 65 from the left (0.85 too high), and the Monte Carlo road refused
    the jump ("gridpoints are not monotonically increasing")."""
    express_market(100.0)

    def certificate(second_point):
        return ts.MemoryExpressSpecification(
            "ME", "ISS", "SENIOR_UNSECURED", "EUR", "SX5E", day(OBS[-1]),
            ts.PayoffStructure([0.0, 65.0, second_point, 1e11], [0.0, 65.0, 100.0, 100.0]), 100.0,
            [100.0, 95.0, 90.0, 85.0], True, 3.5, [75.0] * 4, True, [day(n) for n in OBS],
            [day(n + lag) for n in OBS])

    val = day(5)
    (ramp_barrier, ramp_mc), (jump_barrier, jump_mc) = [
        (barrier_road(val, cert=certificate(second_point)), roads.mc_road(val, cert=certificate(second_point))[0])
        for second_point in (65.00001, 65.0)]
    assert jump_barrier == pytest.approx(ramp_barrier, abs=1e-4)
    assert jump_mc == pytest.approx(ramp_mc, abs=1e-6)


# ---- an observation on an ex-date ----

def observed_digital_errors(ex_day, obs_day=180, level=100.0, cash=4.0):
    """Errors at 1, 2, 4 and 8 times the default grid of a rebate of 1 paid
    when the spot is at or above the level on one date, with a cash dividend
    going ex on ex_day: against N(d2) of the forward on that date (the
    surface is flat in the x-strike: the spot after the last dividend is the
    forward times a lognormal)."""
    val = day(0)
    dividends = ts.DividendTable("DIVS", val, [day(ex_day)], [0.0], [cash], [], [])
    dsc, fwd, vol = market(val, 100.0, dividends)
    hit = ts.BarrierPayoff("HIT", ts.ptime(), ts.PayoffStructure(1.0))
    up = ts.BarrierDefinition(day(obs_day), day(obs_day), hit, level, True)
    spec = ts.BarrierSpecification("D", "ISS", "NONE", "EUR", "UDL", EXPIRY, ts.BarrierSchedule([up], []),
                                   ts.PayoffStructure(0.0))
    t = ACT365.yf(val, day(obs_day))
    f = fwd.value(val, day(obs_day))
    exact = math.exp(-RATE * t) * norm_cdf((math.log(f / level) - 0.5 * SIGMA * SIGMA * t) / (SIGMA * math.sqrt(t)))
    return [pde_price(spec, val, dsc, vol, scale) - exact for scale in (1, 2, 4, 8)]


@pytest.mark.parametrize("ex_day", [180, 179])
def test_an_observation_on_an_ex_date_keeps_second_order(ex_day):
    """On the ex-date itself the errors once fell as 2.7e-4, 2.4e-4, 1.2e-4;
    now fourfold per doubling, as with the ex-date a day earlier."""
    errors = observed_digital_errors(ex_day)
    assert abs(errors[0]) < 1e-4
    for coarse, fine in zip(errors, errors[1:]):
        assert abs(coarse) > 3.0 * abs(fine), errors
