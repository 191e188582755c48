import math

import pytest

import tessrin_swig as ts


def at(y, m, d):
    return ts.ptime(y, m, d, 0, 0, 0)


VAL = at(2024, 1, 2)
EXPIRY = at(2025, 1, 1)  # 365 days


def flat_curve(obj_id, rate):
    end = at(2060, 1, 1)
    t = ts.DayCounter(ts.DayCounterType.Act365Fixed).yf(VAL, end)
    return ts.DiscountCurve(obj_id, VAL, [VAL, end], [1.0, math.exp(-rate * t)], ts.DayCounterType.Act365Fixed)


def market(spot=100.0, rate=0.05, sigma=0.3):
    ir = flat_curve("IR", rate)
    fwd = ts.EquityForwardCurve(VAL, spot, ir)
    vol = ts.VolatilitySurface("VOL", VAL, fwd, "Act365Fixed", ts.VolatilityParametrizationFlat(sigma))
    return fwd, vol, ir


def norm_cdf(x):
    return 0.5 * math.erfc(-x / math.sqrt(2.0))


def all_sensitivities():
    request = ts.PricingRequest()
    for flag in (request.setDeltaGamma, request.setVega, request.setVanna, request.setRho, request.setTheta,
                 request.setSpline):
        flag(True)
    return request


def pde_data(spec, vol, dsc, val=VAL, request=None):
    d = ts.LocalVolPdePricingData()
    d.valDate = val
    d.pricingRequest = request if request is not None else all_sensitivities()
    d.spec = spec
    d.vol = vol
    d.dsc = dsc
    param = ts.PdePricingParameter("PDE")
    param.nTimeStepsPerYear = 200
    param.nSpotSteps = 400
    d.param = param
    return d


# The pricer's bumps (PricingParameter's defaults) and the request's scales:
# vega and vanna per volatility point, volga per point squared, rho per basis
# point, theta per day.
SPOT_SHIFT, VOL_SHIFT, RATE_SHIFT = 0.005, 0.001, 0.0001
VEGA_SCALE, RHO_SCALE = 0.01, 1e-4


def bumped_greeks(value, spot, sigma, rate):
    """The greeks as the pricer's bumps make them, from value(spot, sigma, rate,
    days_later), a pricing made independently of the pricer's own bumps."""
    h, k, m = SPOT_SHIFT * spot, VOL_SHIFT, RATE_SHIFT
    p = value(spot, sigma, rate, 0)
    up, down = value(spot + h, sigma, rate, 0), value(spot - h, sigma, rate, 0)
    vol_up, vol_down = value(spot, sigma + k, rate, 0), value(spot, sigma - k, rate, 0)
    return {
        "delta": (up - down) / (2 * h),
        "gamma": (up - 2 * p + down) / (h * h),
        "vega": VEGA_SCALE * (vol_up - vol_down) / (2 * k),
        "volga": VEGA_SCALE ** 2 * (vol_up - 2 * p + vol_down) / (k * k),
        # Both bumps raised and both lowered, central on the diagonal.
        "vanna": VEGA_SCALE * (value(spot + h, sigma + k, rate, 0) - up - vol_up + 2 * p - down - vol_down
                               + value(spot - h, sigma - k, rate, 0)) / (2 * h * k),
        "rho": RHO_SCALE * (value(spot, sigma, rate + m, 0) - p) / m,
        # One day on, the spot at its forward.
        "theta": value(spot * math.exp(rate / 365.0), sigma, rate, 1) - p,
    }


def greeks_of(results):
    return {"delta": results.getDelta1D(), "gamma": results.getGamma1D(), "vega": results.getVega1D(),
            "volga": results.getVolga1D(), "vanna": results.getVanna1D(), "rho": results.getRho("IR"),
            "theta": results.getTheta()}


def check_sensitivities(results, reference, tolerances):
    """Each greek against its reference, within a tolerance relative to it."""
    greeks = greeks_of(results)
    for name, tolerance in tolerances.items():
        assert greeks[name] == pytest.approx(reference[name], rel=tolerance), name
    x, y = ts.vectorDouble(), ts.vectorDouble()
    results.getSplineX(x)
    results.getSplineY(y)
    assert len(x) == len(y) == 20


def black_scholes_call(spot, sigma, rate, days_later, strike=100.0, days=365):
    t = (days - days_later) / 365.0
    sd = sigma * math.sqrt(t)
    d1 = (math.log(spot / strike) + (rate + 0.5 * sigma * sigma) * t) / sd
    return spot * norm_cdf(d1) - strike * math.exp(-rate * t) * norm_cdf(d1 - sd)


def test_european_call_sensitivities_agree_with_black_scholes():
    # The closed form's own derivatives, and the same bumps of the closed form
    # where the pricer's bumps are one-sided (rho, theta).
    S, sigma, r, T = 100.0, 0.3, 0.05, 1.0
    fwd, vol, ir = market(spot=S, rate=r, sigma=sigma)
    call = ts.PayoffStructure([0.0, 100.0, 200.0], [0.0, 0.0, 100.0])
    spec = ts.BarrierSpecification("EC", "ISS", "NONE", "EUR", "UDL", EXPIRY, ts.BarrierSchedule([], []), call)
    results = ts.BasePricer.price(pde_data(spec, vol, ir))
    sd = sigma * math.sqrt(T)
    d1 = (math.log(S / 100.0) + (r + 0.5 * sigma * sigma) * T) / sd
    density = math.exp(-0.5 * d1 * d1) / math.sqrt(2.0 * math.pi)
    reference = bumped_greeks(black_scholes_call, S, sigma, r)
    assert reference["delta"] == pytest.approx(norm_cdf(d1), rel=1e-4)
    assert reference["gamma"] == pytest.approx(density / (S * sd), rel=1e-4)
    assert reference["vega"] == pytest.approx(VEGA_SCALE * S * density * math.sqrt(T), rel=1e-4)
    assert results.getPrice() == pytest.approx(black_scholes_call(S, sigma, r, 0), rel=1e-4)
    check_sensitivities(results, reference, {"delta": 5e-5, "gamma": 1e-4, "vega": 5e-5, "volga": 3e-2,
                                             "vanna": 5e-3, "rho": 5e-4, "theta": 1e-4})


def test_american_put_prices_through_the_framework_with_every_sensitivity():
    # Published binomial value of this put: 4.4867. The greeks against the
    # same bumps of puts priced on their own markets.
    fwd, vol, ir = market(spot=36.0, rate=0.06, sigma=0.2)
    american = ts.AmericanVanillaSpecification("AP", "ISS", "NONE", "EUR", "UDL", "PUT", EXPIRY, 40.0)
    spec = american.convertIntoBarrierSpecification()
    results = ts.BasePricer.price(pde_data(spec, vol, ir))
    assert results.getPrice() == pytest.approx(4.4867, rel=1e-3)

    def put(spot, sigma, rate, days_later):
        # The curves start today: the spot days later is the forward to then.
        _, v, c = market(spot=spot * math.exp(-rate * days_later / 365.0), rate=rate, sigma=sigma)
        val = at(2024, 1, 2 + days_later)
        return ts.BasePricer.price(pde_data(spec, v, c, val, ts.PricingRequest())).getPrice()

    reference = bumped_greeks(put, 36.0, 0.2, 0.06)
    assert -1.0 < reference["delta"] < -0.5
    check_sensitivities(results, reference, {"delta": 3e-4, "gamma": 5e-3, "vega": 1e-6, "volga": 1e-5,
                                             "vanna": 2e-2, "rho": 1e-3, "theta": 1e-3})


def down_and_out_call(spot, sigma, rate, days_later, strike=100.0, barrier=90.0):
    # Merton, Reiner-Rubinstein: vanilla minus down-and-in.
    t = (365 - days_later) / 365.0
    sd = sigma * math.sqrt(t)
    lam = (rate + 0.5 * sigma * sigma) / (sigma * sigma)
    y = math.log(barrier * barrier / (spot * strike)) / sd + lam * sd
    vanilla = black_scholes_call(spot, sigma, rate, days_later, strike)
    down_in = (spot * (barrier / spot) ** (2 * lam) * norm_cdf(y)
               - strike * math.exp(-rate * t) * (barrier / spot) ** (2 * lam - 2) * norm_cdf(y - sd))
    return vanilla - down_in


def test_down_and_out_call_prices_through_the_framework_with_every_sensitivity():
    fwd, vol, ir = market()
    ko = ts.BarrierPayoff("KO", ts.ptime(), ts.PayoffStructure(0.0))
    down = ts.BarrierDefinition(VAL, EXPIRY, ko, 90.0, True)
    call = ts.PayoffStructure([0.0, 100.0, 200.0], [0.0, 0.0, 100.0])
    spec = ts.BarrierSpecification("DOC", "ISS", "NONE", "EUR", "UDL", EXPIRY, ts.BarrierSchedule([], [down]), call)
    results = ts.BasePricer.price(pde_data(spec, vol, ir))
    assert results.getPrice() == pytest.approx(down_and_out_call(100.0, 0.3, 0.05, 0), rel=2e-3)
    check_sensitivities(results, bumped_greeks(down_and_out_call, 100.0, 0.3, 0.05),
                        {"delta": 1e-5, "gamma": 5e-4, "vega": 1e-3, "volga": 1e-3, "vanna": 5e-4, "rho": 1e-3,
                         "theta": 5e-4})


def test_implied_volatility_from_python():
    fwd, vol, ir = market(sigma=0.2)
    spec = ts.EuropeanVanillaSpecification("E", "ISS", "NONE", "EUR", "UDL", "CALL", EXPIRY, 100.0)
    barrier = ts.AmericanVanillaSpecification("A", "ISS", "NONE", "EUR", "UDL", "CALL", EXPIRY, 100.0)
    target = ts.BasePricer.price(pde_data(barrier.convertIntoBarrierSpecification(), vol, ir)).getPrice()
    param = ts.PdePricingParameter("PDE")
    param.nTimeStepsPerYear = 200
    param.nSpotSteps = 400
    implied = ts.LocalVolPdePricer.calcImpliedVol(target, VAL, barrier.convertIntoBarrierSpecification(), fwd, ir,
                                                  param)
    assert implied == pytest.approx(0.2, abs=1e-6)
    # Failures give -1.0 instead of an error.
    assert ts.LocalVolPdePricer.calcImpliedVol(target, VAL, None, fwd, ir) == -1.0
    assert ts.LocalVolPdePricer.calcImpliedVol(target, VAL, barrier.convertIntoBarrierSpecification(), None, ir) == -1.0
    assert spec.getClassName() == "EuropeanVanillaSpecification"
    assert ts.LocalVolPdePricer().getClassName() == "LocalVolPdePricer"


def test_delta_on_a_skewed_surface_moves_the_smile_with_the_spot():
    """Delta is sticky in moneyness: the bumped spot reads its volatility at the same strike over forward.
    Checked against the closed form at the surface's implied volatility, bumped both ways."""
    S, r, K = 100.0, 0.05, 90.0
    ir = flat_curve("IR", r)
    fwd = ts.EquityForwardCurve(VAL, S, ir)
    vol = ts.VolatilitySurface("VOL", VAL, fwd, "Act365Fixed",
                               ts.VolatilityParametrizationSSVI([1.0], [0.2], -0.5, 1.0, 0.5))
    put = ts.PayoffStructure([0.0, K, 200.0], [K, 0.0, 0.0])
    spec = ts.BarrierSpecification("EP", "ISS", "NONE", "EUR", "UDL", EXPIRY, ts.BarrierSchedule([], []), put)
    request = ts.PricingRequest()
    request.setDeltaGamma(True)
    results = ts.BasePricer.price(pde_data(spec, vol, ir, request=request))
    T = ts.DayCounter(ts.DayCounterType.Act365Fixed).yf(VAL, EXPIRY)

    def put_value(spot, sigma):
        forward, sd = spot * math.exp(r * T), sigma * math.sqrt(T)
        d1 = math.log(forward / K) / sd + 0.5 * sd
        return math.exp(-r * T) * (K * norm_cdf(sd - d1) - forward * norm_cdf(-d1))

    def smile(spot):  # the surface's volatility at the strike over the forward from this spot
        return vol.calcImpliedVol(VAL, EXPIRY, K / (spot * math.exp(r * T)))

    h = 0.5
    moving = (put_value(S + h, smile(S + h)) - put_value(S - h, smile(S - h))) / (2 * h)
    fixed = (put_value(S + h, smile(S)) - put_value(S - h, smile(S))) / (2 * h)
    assert results.getPrice() == pytest.approx(put_value(S, smile(S)), rel=1e-3)
    assert results.getDelta1D() == pytest.approx(moving, abs=1e-3)
    assert abs(moving - fixed) > 0.05  # the two rules lie far apart on this skew


def default_grid_european(days, strike, call, sigma, rate, borrow, request=None):
    """A European on the default grid (200 spot steps, 60 time steps a year),
    spot 100, flat curves (funding and discount at rate, borrow)."""
    expiry = ts.ptime()
    VAL.addDays(expiry, days)
    fwd = ts.EquityForwardCurve(VAL, 100.0, flat_curve("IR", rate), flat_curve("BC", borrow))
    option = ts.EuropeanVanillaSpecification("E", "ISS", "NONE", "EUR", "UDL", "CALL" if call else "PUT", expiry,
                                             strike)
    d = ts.LocalVolPdePricingData()
    d.valDate = VAL
    d.spec = option.convertIntoBarrierSpecification()
    d.vol = ts.VolatilitySurface("VOL", VAL, fwd, "Act365Fixed", ts.VolatilityParametrizationFlat(sigma))
    d.dsc = flat_curve("IR", rate)
    d.param = ts.PdePricingParameter("PdePricingParameter_DEFAULT")
    d.pricingRequest = request if request is not None else ts.PricingRequest()
    return ts.BasePricer.price(d)


def black_scholes(spot, strike, t, sigma, rate, borrow, call):
    """Black-Scholes price and vanna (per volatility point) with a borrow rate."""
    sd = sigma * math.sqrt(t)
    d1 = (math.log(spot / strike) + (rate - borrow) * t) / sd + 0.5 * sd
    d2 = d1 - sd
    growth, discount = math.exp(-borrow * t), math.exp(-rate * t)
    price = (spot * growth * norm_cdf(d1) - strike * discount * norm_cdf(d2) if call
             else strike * discount * norm_cdf(-d2) - spot * growth * norm_cdf(-d1))
    vanna = -growth * math.exp(-0.5 * d1 * d1) / math.sqrt(2.0 * math.pi) * d2 / sigma * VEGA_SCALE
    return price, vanna


# (days, strike, call, sigma, rate, borrow): 3 months to 5 years, strikes 80 to
# 120, calls and puts, with rates and a borrow.
DEFAULT_GRID_EUROPEANS = [
    (91, 80.0, False, 0.20, 0.03, 0.0), (91, 110.0, True, 0.30, 0.02, 0.005), (182, 120.0, True, 0.40, 0.05, 0.01),
    (365, 100.0, True, 0.20, 0.03, 0.0), (365, 105.0, True, 0.22, 0.03, 0.01), (365, 100.0, False, 0.20, 0.03, 0.0),
    (730, 90.0, False, 0.30, 0.02, 0.005), (730, 100.0, True, 0.20, 0.03, 0.0), (1095, 120.0, True, 0.20, 0.03, 0.0),
    (1826, 100.0, True, 0.30, 0.02, 0.005), (1826, 80.0, False, 0.40, 0.05, 0.01), (1826, 120.0, False, 0.20, 0.03, 0.0),
]


def test_europeans_at_the_default_grid_are_within_the_stated_accuracy_across_strikes_and_maturities():
    # README and docs/numerics.md: within 4e-4 of the Black-Scholes price plus
    # 2e-6 * S. An absolute 1.1e-3 held for the one-year call at 105 only (a
    # five-year call at the money is 3.1e-3 low, a relative 1.1e-4).
    for days, strike, call, sigma, rate, borrow in DEFAULT_GRID_EUROPEANS:
        exact, _ = black_scholes(100.0, strike, days / 365.0, sigma, rate, borrow, call)
        price = default_grid_european(days, strike, call, sigma, rate, borrow).getPrice()
        assert abs(price - exact) <= 4e-4 * exact + 2e-6 * 100.0, (days, strike, call, price, exact)


def test_vanna_at_the_default_grid_and_bumps_is_the_closed_forms_within_half_a_percent():
    # The central cross difference of spotShift 0.005 and volShift 0.001 (a
    # one-sided one was 1 to 17 % off on these). Vanna's zero (d2 = 0) is left
    # out: there the bound is absolute (docs/conventions.md).
    request = ts.PricingRequest()
    for flag in (request.setDeltaGamma, request.setVega, request.setVanna):
        flag(True)
    for days, strike, call, sigma, rate, borrow in [(91, 90.0, True, 0.30, 0.02, 0.005), (91, 110.0, False, 0.20, 0.03, 0.0),
                                                    (365, 105.0, True, 0.22, 0.03, 0.01), (365, 80.0, False, 0.20, 0.03, 0.0),
                                                    (730, 120.0, False, 0.40, 0.05, 0.01), (1826, 120.0, True, 0.30, 0.02, 0.005)]:
        _, exact = black_scholes(100.0, strike, days / 365.0, sigma, rate, borrow, call)
        vanna = default_grid_european(days, strike, call, sigma, rate, borrow, request).getVanna1D()
        assert vanna == pytest.approx(exact, rel=5e-3), (days, strike, call)
