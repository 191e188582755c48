import math

import pytest

import tessrin_swig as ts


def at(y, m, d):
    return ts.ptime(y, m, d, 0, 0, 0)


REF = at(2024, 1, 2)
EXPIRY = at(2025, 7, 2)


def yf(a, b):
    return ts.DayCounter(ts.DayCounterType.Act365Fixed).yf(a, b)


def flat(obj_id, rate):
    end = at(2074, 1, 2)
    return ts.DiscountCurve(obj_id, REF, [REF, end], [1.0, math.exp(-rate * yf(REF, end))],
                            ts.DayCounterType.Act365Fixed)


def ncdf(x):
    return 0.5 * math.erfc(-x / math.sqrt(2.0))


def black(k, t, f, sigma, call):
    sd = sigma * math.sqrt(t)
    d1 = math.log(f / k) / sd + 0.5 * sd
    d2 = d1 - sd
    return f * ncdf(d1) - k * ncdf(d2) if call else k * ncdf(-d2) - f * ncdf(-d1)


def market(spot=100.0, sigma=0.25):
    fwd = ts.EquityForwardCurve(REF, spot, flat("IR", 0.03), flat("BC", 0.01))
    vol = ts.VolatilitySurface("VOL", REF, fwd, "Act365Fixed", ts.VolatilityParametrizationFlat(sigma))
    return fwd, vol


def reference(spot, strike, call, sigma=0.25, val=REF):
    fwd, _ = market(spot, sigma)
    return black(strike, yf(val, EXPIRY), fwd.value(val, EXPIRY), sigma, call) * flat("DSC", 0.02).value(val, EXPIRY)


def pricing_data(strike, option_type, request):
    data = ts.Black76PricingData()
    data.valDate = REF
    data.pricingRequest = request
    data.spec = ts.EuropeanVanillaSpecification("OPT", "ISS", "NONE", "EUR", "UDL", option_type, EXPIRY, strike)
    data.vol = market()[1]
    data.dsc = flat("DSC", 0.02)
    data.param = ts.PricingParameter()
    return data


def full_request():
    r = ts.PricingRequest()
    for flag in (r.setDeltaGamma, r.setVega, r.setVanna, r.setRho, r.setTheta):
        flag(True)
    return r


@pytest.mark.parametrize("option_type,call", [("C", True), ("P", False)])
def test_european_option_with_all_sensitivities(option_type, call):
    strike = 104.0
    res = ts.BasePricer.price(pricing_data(strike, option_type, full_request()))
    p0 = reference(100.0, strike, call)
    assert res.getPrice() == pytest.approx(p0, rel=1e-12)

    param = ts.PricingParameter()
    h = 100.0 * param.spotShift
    up, down = reference(100.0 + h, strike, call), reference(100.0 - h, strike, call)
    assert res.getDelta1D() == pytest.approx((up - down) / (2 * h), rel=1e-8)
    assert res.getGamma1D() == pytest.approx((up + down - 2 * p0) / h ** 2, rel=1e-5)
    hv = param.volShift
    vu, vd = reference(100.0, strike, call, 0.25 + hv), reference(100.0, strike, call, 0.25 - hv)
    assert res.getVega1D() == pytest.approx(0.01 * (vu - vd) / (2 * hv), rel=1e-8)
    assert res.getVegas()["VOL"] == pytest.approx(res.getVega1D())
    assert res.getVolga1D() == pytest.approx((vu + vd - 2 * p0) / hv ** 2 * 1e-4, rel=1e-5)
    uu, dd = reference(100.0 + h, strike, call, 0.25 + hv), reference(100.0 - h, strike, call, 0.25 - hv)
    assert res.getVanna1D() == pytest.approx((uu - up - vu + 2 * p0 - down - vd + dd) / (2 * h * hv) * 0.01, rel=1e-4)
    # Discounting alone: rho of the discount curve is -T times the price per basis point.
    t = yf(REF, EXPIRY)
    assert res.getRho("DSC") == pytest.approx((p0 * math.exp(-t * 1e-4) - p0) / 1e-4 * 1e-4, rel=1e-10)
    assert res.getRho("IR") * res.getRho("BC") < 0.0
    later = ts.ptime()
    REF.addDays(later, 1)
    assert res.getTheta() == pytest.approx(reference(100.0, strike, call, val=later) - p0, rel=1e-8)


def test_implied_vol_and_errors():
    data = pricing_data(100.0, "C", ts.PricingRequest())
    data.param = None
    with pytest.raises(RuntimeError, match="param must not be null!"):
        ts.BasePricer.price(data)
    assert ts.Black76PricingData().pricer == "Black76Pricer"


@pytest.mark.parametrize("field,value,text", [
    ("spotShift", 0.0, r"spotShift 0 must be a finite number in \[1e-06, 1\)"),
    ("volShift", 0.0, r"volShift 0 must be a finite number in \[1e-06, 1\]"),
    ("volShift", float("nan"), r"volShift nan must be a finite number in \[1e-06, 1\]"),
    ("numDaysTimeShift", 0, "numDaysTimeShift 0 must be from 1 to 36500"),
    ("numDaysTimeShift", 10 ** 9, "numDaysTimeShift 1000000000 must be from 1 to 36500"),
    ("rateShift", float("inf"), r"rateShift inf must be a finite number in \[1e-08, 1\]"),
    ("spotShift", 5e-324, r"spotShift 4.94066e-324 must be a finite number in \[1e-06, 1\)"),
    ("nSplinePoints", 1, "nSplinePoints 1 must be from 2 to 1000000"),
])
def test_bump_sizes_are_refused_where_they_are_set(field, value, text):
    # A zero bump would divide by zero in the finite differences, and a shift
    # of 10^9 days leaves the calendar. The parameter keeps its value and
    # still prices.
    param = ts.PricingParameter()
    before = getattr(param, field)
    with pytest.raises(RuntimeError, match="^Assertion failed PricingParameter PricingParameter_DEFAULT: " + text):
        setattr(param, field, value)
    assert getattr(param, field) == before
    data = pricing_data(100.0, "C", full_request())
    data.param = param
    assert math.isfinite(ts.BasePricer.price(data).getPrice())


def test_combo_pricing_data():
    combo = ts.ComboPricingData()
    assert combo.pricer == "ComboPricer"
    assert len(combo.pricingData) == 0
    combo.addPricingData(pricing_data(100.0, "C", ts.PricingRequest()))
    assert len(combo.pricingData) == 1
    # The list's elements are the members' data themselves, not copies.
    member = ts.Black76PricingData.create_from(combo.pricingData[0])
    member.pricer = "Renamed"
    assert combo.pricingData[0].pricer == "Renamed"
    combo.pricingData = [pricing_data(90.0, "P", ts.PricingRequest()), pricing_data(110.0, "C", ts.PricingRequest())]
    assert len(combo.pricingData) == 2
    assert isinstance(combo.pricingData, tuple)
    combo.pricingRequest = ts.PricingRequest()
    with pytest.raises(RuntimeError, match="spec must not be null!"):
        ts.BasePricer.price(combo)
