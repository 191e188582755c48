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


def pde_data(spec, vol, dsc):
    d = ts.LocalVolPdePricingData()
    d.valDate = VAL
    d.pricingRequest = all_sensitivities()
    d.spec = spec
    d.vol = vol
    d.dsc = dsc
    param = ts.PdePricingParameter("PDE")
    param.nTimeStepsPerYear = 200
    param.nSpotSteps = 400
    d.param = param
    return d


def check_sensitivities(results):
    for value in (results.getDelta1D(), results.getGamma1D(), results.getVega1D(), results.getVanna1D(),
                  results.getVolga1D(), results.getRho("IR"), results.getTheta()):
        assert math.isfinite(value)
    x, y = ts.vectorDouble(), ts.vectorDouble()
    results.getSplineX(x)
    results.getSplineY(y)
    assert len(x) == len(y) == 20


def test_american_put_prices_through_the_framework_with_every_sensitivity():
    # Published binomial value of this put: 4.4867.
    fwd, vol, ir = market(spot=36.0, rate=0.06, sigma=0.2)
    american = ts.AmericanVanillaSpecification("AP", "ISS", "NONE", "EUR", "UDL", "PUT", EXPIRY, 40.0)
    results = ts.BasePricer.price(pde_data(american.convertIntoBarrierSpecification(), vol, ir))
    assert results.getPrice() == pytest.approx(4.4867, rel=1e-3)
    check_sensitivities(results)
    assert -1.0 < results.getDelta1D() < -0.5
    assert results.getGamma1D() > 0.0


def test_down_and_out_call_prices_through_the_framework_with_every_sensitivity():
    fwd, vol, ir = market()
    ko = ts.BarrierPayoff("KO", ts.ptime(), ts.PayoffStructure(0.0))
    down = ts.BarrierDefinition(VAL, EXPIRY, ko, 90.0, True)
    call = ts.PayoffStructure([0.0, 100.0, 200.0], [0.0, 0.0, 100.0])
    spec = ts.BarrierSpecification("DOC", "ISS", "NONE", "EUR", "UDL", EXPIRY, ts.BarrierSchedule([], [down]), call)
    results = ts.BasePricer.price(pde_data(spec, vol, ir))
    # Merton, Reiner-Rubinstein: vanilla minus down-and-in.
    S, K, H, T, r, s = 100.0, 100.0, 90.0, 1.0, 0.05, 0.3
    sd = s * math.sqrt(T)
    lam = (r + 0.5 * s * s) / (s * s)
    y = math.log(H * H / (S * K)) / sd + lam * sd
    d1 = (math.log(S / K) + (r + 0.5 * s * s) * T) / sd
    vanilla = S * norm_cdf(d1) - K * math.exp(-r * T) * norm_cdf(d1 - sd)
    down_in = S * (H / S) ** (2 * lam) * norm_cdf(y) - K * math.exp(-r * T) * (H / S) ** (2 * lam - 2) * norm_cdf(y - sd)
    assert results.getPrice() == pytest.approx(vanilla - down_in, rel=2e-3)
    check_sensitivities(results)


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
