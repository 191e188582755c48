"""A European call and an American put on the local-volatility PDE, each beside
a value derived without the library: Black-Scholes for the European, a
Cox-Ross-Rubinstein tree for the American (and for the European, the tree's
own check).

The PDE pricer prices barrier descriptions: a European or an American option
is converted with `convertIntoBarrierSpecification()` and handed to
`LocalVolPdePricingData` with its volatility surface (which carries the
equity forward curve) and the discount curve. Market: spot 100, funding and
discount rate 3 %, borrow 1 %, a flat volatility of 22 %, one year.
"""
import math

import tessrin_swig as ts

VALUATION = ts.ptime(2026, 12, 14, 0, 0, 0)
EXPIRY = ts.ptime(2027, 12, 14, 0, 0, 0)  # 365 days
SPOT, RATE, BORROW, VOL = 100.0, 0.03, 0.01, 0.22
ACT365 = ts.DayCounter(ts.DayCounterType.Act365Fixed)


def flat_curve(obj_id, rate):
    end = ts.ptime(2060, 1, 1, 0, 0, 0)
    return ts.DiscountCurve(obj_id, VALUATION, [VALUATION, end], [1.0, math.exp(-rate * ACT365.yf(VALUATION, end))],
                            ts.DayCounterType.Act365Fixed)


def pde_data(option):
    """Local-volatility PDE pricing data of a European or American option."""
    forward = ts.EquityForwardCurve(VALUATION, SPOT, flat_curve("EUR_IR", RATE), flat_curve("SX5E_BORROW", BORROW))
    data = ts.LocalVolPdePricingData()
    data.valDate = VALUATION
    data.spec = option.convertIntoBarrierSpecification()
    data.vol = ts.VolatilitySurface("SX5E_VOL", VALUATION, forward, "Act365Fixed",
                                    ts.VolatilityParametrizationFlat(VOL))
    data.dsc = flat_curve("EUR_IR", RATE)
    data.param = ts.PdePricingParameter("PdePricingParameter_DEFAULT")  # 200 spot steps, 60 time steps a year
    request = ts.PricingRequest()
    request.setDeltaGamma(True)
    data.pricingRequest = request
    return data


def norm_cdf(x):
    return 0.5 * math.erfc(-x / math.sqrt(2.0))


def black_scholes(strike, t, call):
    """Black-Scholes price and delta with a continuous borrow (dividend) rate."""
    s = VOL * math.sqrt(t)
    d1 = (math.log(SPOT / strike) + (RATE - BORROW) * t) / s + 0.5 * s
    growth, discount = math.exp(-BORROW * t), math.exp(-RATE * t)
    if call:
        return SPOT * growth * norm_cdf(d1) - strike * discount * norm_cdf(d1 - s), growth * norm_cdf(d1)
    return strike * discount * norm_cdf(s - d1) - SPOT * growth * norm_cdf(-d1), -growth * norm_cdf(-d1)


def tree(strike, t, american, steps):
    """A put on a Cox-Ross-Rubinstein tree of `steps` steps."""
    dt = t / steps
    up = math.exp(VOL * math.sqrt(dt))
    p = (math.exp((RATE - BORROW) * dt) - 1.0 / up) / (up - 1.0 / up)
    disc = math.exp(-RATE * dt)
    values = [max(strike - SPOT * up ** (2 * i - steps), 0.0) for i in range(steps + 1)]
    for n in range(steps - 1, -1, -1):
        for i in range(n + 1):
            held = disc * (p * values[i + 1] + (1.0 - p) * values[i])
            values[i] = max(held, strike - SPOT * up ** (2 * i - n)) if american else held
    return values[0]


def tree_put(strike, t, american, steps=600):
    """The mean of two neighbouring trees, which takes out most of the tree's odd-even wobble."""
    return 0.5 * (tree(strike, t, american, steps) + tree(strike, t, american, steps + 1))


def main(steps=600):
    t = ACT365.yf(VALUATION, EXPIRY)
    call = ts.EuropeanVanillaSpecification("SX5E_C105", "ISS", "NONE", "EUR", "SX5E", "CALL", EXPIRY, 105.0)
    results = ts.BasePricer.price(pde_data(call))
    price, delta = black_scholes(105.0, t, call=True)
    print("european call 105 : PDE %.6f, Black-Scholes %.6f" % (results.getPrice(), price))
    print("  delta           : PDE %.6f, Black-Scholes %.6f" % (results.getDelta1D(), delta))

    put = ts.AmericanVanillaSpecification("SX5E_P100", "ISS", "NONE", "EUR", "SX5E", "PUT", EXPIRY, 100.0)
    results = ts.BasePricer.price(pde_data(put))
    european_put, _ = black_scholes(100.0, t, call=False)
    print("american put 100  : PDE %.6f, binomial tree %.6f" % (results.getPrice(), tree_put(100.0, t, True, steps)))
    print("  european put    : Black-Scholes %.6f, binomial tree %.6f (the tree's own check)"
          % (european_put, tree_put(100.0, t, False, steps)))


if __name__ == "__main__":
    main()
