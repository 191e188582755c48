"""The local-volatility PDE measures time in its surface's day counter, under
every convention: a European on curves and a surface that share one is
Black-76 at that counter's year fraction within the stated accuracy, and an
American put depends on the counter only through the year fraction, pricing as
an Act365Fixed put whose expiry has the same fraction."""
import math

import pytest

import tessrin_swig as ts

VAL = ts.ptime(2024, 1, 15, 0, 0, 0)
EXPIRY = ts.ptime(2025, 1, 15, 0, 0, 0)
COUNTERS = ["ActAct", "Act365Fixed", "Act360", "30U360", "30E360", "Act252"]
SPOT, STRIKE, SIGMA, RATE = 100.0, 100.0, 0.25, 0.03


def counter(name):
    return ts.DayCounter(getattr(ts.DayCounterType, {"30U360": "ThirtyU360", "30E360": "ThirtyE360"}.get(name, name)))


def market(name, spot=SPOT):
    """A flat rate of 3 % and a flat 25 % in the counter's own time."""
    dc = counter(name)
    end = ts.ptime(2060, 1, 1, 0, 0, 0)
    ir = ts.DiscountCurve("IR", VAL, [VAL, end], [1.0, math.exp(-RATE * dc.yf(VAL, end))], dc.getType())
    fwd = ts.EquityForwardCurve(VAL, spot, ir)
    vol = ts.VolatilitySurface("VOL", VAL, fwd, name, ts.VolatilityParametrizationFlat(SIGMA))
    return vol, ir


def priced(spec, name, spot=SPOT):
    vol, ir = market(name, spot)
    d = ts.LocalVolPdePricingData()
    d.valDate = VAL
    d.spec = spec
    d.vol = vol
    d.dsc = ir
    d.param = ts.PdePricingParameter("PdePricingParameter_DEFAULT")
    d.pricingRequest = ts.PricingRequest()
    return ts.BasePricer.price(d).getPrice()


def norm_cdf(x):
    return 0.5 * math.erfc(-x / math.sqrt(2.0))


def black76_call(t):
    forward, discount = SPOT * math.exp(RATE * t), math.exp(-RATE * t)
    sd = SIGMA * math.sqrt(t)
    d1 = math.log(forward / STRIKE) / sd + 0.5 * sd
    return discount * (forward * norm_cdf(d1) - STRIKE * norm_cdf(d1 - sd))


def test_the_counters_year_fractions_of_the_year():
    # 2024-01-15 to 2025-01-15: 352 days of 2024 over 366 and 14 of 2025 over
    # 365; 366 days; 30/360 a whole year; 262 weekdays (52 weeks and Tuesday,
    # Wednesday).
    expected = {"ActAct": 352 / 366 + 14 / 365, "Act365Fixed": 366 / 365, "Act360": 366 / 360, "30U360": 1.0,
                "30E360": 1.0, "Act252": 262 / 252}
    for name, t in expected.items():
        assert counter(name).yf(VAL, EXPIRY) == pytest.approx(t, abs=1e-14), name


@pytest.mark.parametrize("name", COUNTERS)
def test_european_is_black76_at_the_counters_year_fraction(name):
    # docs/numerics.md: within 4e-4 of the closed form plus 2e-6 * S at the
    # default grid. Under ActAct that is 11.3491 (T = 1.000105).
    t = counter(name).yf(VAL, EXPIRY)
    exact = black76_call(t)
    option = ts.EuropeanVanillaSpecification("E", "ISS", "NONE", "EUR", "UDL", "CALL", EXPIRY, STRIKE)
    price = priced(option.convertIntoBarrierSpecification(), name)
    assert abs(price - exact) <= 4e-4 * exact + 2e-6 * SPOT, (name, t, price, exact)


@pytest.mark.parametrize("name", ["ActAct", "Act360", "30U360", "30E360", "Act252"])
def test_american_put_depends_on_the_counter_only_through_the_year_fraction(name):
    # The put under Act365Fixed expiring at the instant whose Act365Fixed
    # fraction is the counter's (to the second Act365Fixed counts in): the
    # same problem in years, so the same price up to that second.
    t = counter(name).yf(VAL, EXPIRY)
    same = ts.DayCounter.fromYf_Act365Fixed(VAL, t)
    assert ts.DayCounter.yf_Act365Fixed(VAL, same) == pytest.approx(t, abs=1.0 / (365 * 86400))
    for spot in (90.0, 100.0, 110.0):
        put = ts.AmericanVanillaSpecification("AP", "ISS", "NONE", "EUR", "UDL", "PUT", EXPIRY, STRIKE)
        reference = ts.AmericanVanillaSpecification("AP", "ISS", "NONE", "EUR", "UDL", "PUT", same, STRIKE)
        price = priced(put.convertIntoBarrierSpecification(), name, spot)
        expected = priced(reference.convertIntoBarrierSpecification(), "Act365Fixed", spot)
        # Within 1e-5 of the Act365Fixed one.
        assert price == pytest.approx(expected, abs=1e-5), (name, spot, price, expected)


def test_date_inverts_the_year_fraction_from_python():
    for name in COUNTERS:
        dc = counter(name)
        t = dc.yf(VAL, EXPIRY)
        assert dc.yf(VAL, dc.date(VAL, t)) == t, name
    # 31 January from a 15th under 30/360 US: the first date of the fraction
    # that 1 February also has.
    dc = counter("30U360")
    assert dc.date(VAL, dc.yf(VAL, ts.ptime(2024, 2, 1, 0, 0, 0))) == ts.ptime(2024, 1, 31, 0, 0, 0)
