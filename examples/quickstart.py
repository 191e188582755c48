"""A first look at Tessrin from Python: dates, reference data, an interpolated
discount curve, object stores and how a library error comes back as a Python
exception."""
import math

import tessrin_swig as ts

# The market of the two options: a spot, a flat volatility and three flat
# curves of continuously compounded rates (Act/365).
SPOT, VOLATILITY = 100.0, 0.22
FUNDING, BORROW, DISCOUNTING = 0.025, 0.005, 0.02
CALL_STRIKE, PUT_STRIKE = 105.0, 95.0


def main():
    # Dates cross the boundary as ptime values.
    valuation = ts.ptime(2026, 12, 14, 0, 0, 0)
    maturity = ts.ptime(2031, 12, 15, 0, 0, 0)
    settlement = ts.ptime()
    valuation.addDays(settlement, 2)
    print("valuation date   :", valuation.to_string())
    print("settlement date  :", settlement.to_string())

    # Day counters measure time between dates.
    for convention in (ts.DayCounterType.ActAct, ts.DayCounterType.Act365Fixed, ts.DayCounterType.Act360,
                       ts.DayCounterType.ThirtyE360):
        yf = ts.DayCounter(convention).yf(valuation, maturity)
        print("year fraction    : %-12s %.6f" % (convention.name, yf))

    # A discount curve: Hagan's monotone-convex interpolation of discount factors.
    times = [0.0, 1.0, 2.0, 5.0, 10.0]
    rates = [0.020, 0.020, 0.022, 0.025, 0.028]
    curve = ts.InterpolationHagan1D_DF(times, [math.exp(-r * t) for r, t in zip(rates, times)])
    t = ts.DayCounter(ts.DayCounterType.Act365Fixed).yf(valuation, maturity)
    df = curve.compute(t)
    print("zero rates       : %s at %s years" % (", ".join("%.1f %%" % (100 * r) for r in rates),
                                                 ", ".join("%g" % x for x in times)))
    print("discount factor  : %.6f at %.4f years (zero rate %.4f%%)" % (df, t, -100.0 * math.log(df) / t))

    # Reference data goes into stores and comes back by id and type.
    store = ts.InMemoryInterface(False)
    store.addObject(ts.EquityUnderlying("SX5E"))
    found = store.getObject("SX5E", "UNDERLYING", valuation)
    print("found in a store : %s, looked up by its id and its object type %s (kept under the category %s)"
          % (found.getObjectId(), found.getType(), found.getCategory()))

    # A European call on an equity forward curve with a volatility surface,
    # priced with its sensitivities by the Black-76 pricer.
    price_european_option(valuation)

    # An American put on the local-volatility finite-difference pricer, with
    # its sensitivities from bump and reprice on the same grids.
    price_american_put(valuation)

    # Log records go to standard error unless a log file is set; at VERBOSE
    # the library writes none.
    ts.Logger.setLogLevel("VERBOSE")

    # A library error arrives as RuntimeError with the library's own text:
    # here one made on purpose, a log level the library does not know.
    try:
        ts.Logger.setLogLevel("LOUD")
    except RuntimeError as err:
        print("an error on purpose: setLogLevel(\"LOUD\") is refused, as it should be, with the text")
        print("                   ", err)


def flat_curve(obj_id, ref, rate):
    end = ts.ptime(ref.year() + 50, 1, 1, 0, 0, 0)
    t = ts.DayCounter(ts.DayCounterType.Act365Fixed).yf(ref, end)
    return ts.DiscountCurve(obj_id, ref, [ref, end], [1.0, math.exp(-rate * t)], ts.DayCounterType.Act365Fixed)


def flat_surface(valuation):
    forward = ts.EquityForwardCurve(valuation, SPOT, flat_curve("EUR_IR", valuation, FUNDING),
                                    flat_curve("SX5E_BORROW", valuation, BORROW))
    return ts.VolatilitySurface("SX5E_VOL", valuation, forward, "Act365Fixed",
                                ts.VolatilityParametrizationFlat(VOLATILITY))


def print_inputs(what, strike, valuation, expiry):
    print("%-17s: SX5E, strike %g, expiry %s (valued %s)" % (what, strike, expiry.to_string()[:8],
                                                            valuation.to_string()[:8]))
    print("  its market     : spot %g, volatility %g %% flat; funding %g %%, borrow %g %%, discounting %g %%"
          % (SPOT, 100 * VOLATILITY, 100 * FUNDING, 100 * BORROW, 100 * DISCOUNTING))


def european_option_data(valuation):
    """Black-76 pricing data of a European call on an equity forward curve with
    a volatility surface, asking for all sensitivities."""
    expiry = ts.ptime(valuation.year() + 1, 12, 14, 0, 0, 0)
    data = ts.Black76PricingData()
    data.valDate = valuation
    data.spec = ts.EuropeanVanillaSpecification("SX5E_C105", "ISS", "NONE", "EUR", "SX5E", "C", expiry, CALL_STRIKE)
    data.vol = flat_surface(valuation)
    data.dsc = flat_curve("EUR_OIS", valuation, DISCOUNTING)
    data.param = ts.PricingParameter()
    request = ts.PricingRequest()
    for flag in (request.setDeltaGamma, request.setVega, request.setVanna, request.setRho, request.setTheta):
        flag(True)
    data.pricingRequest = request
    return data


def price_european_option(valuation):
    data = european_option_data(valuation)
    print_inputs("European call", CALL_STRIKE, valuation, data.spec.getExpiry())
    results = ts.BasePricer.price(data)
    print("call price       : %.6f (forward %.4f)" % (results.getPrice(), results.getForward("SX5E")))
    print("delta, gamma     : %.6f, %.6f" % (results.getDelta1D(), results.getGamma1D()))
    print("vega, volga      : %.6f, %.6f (per vol point)" % (results.getVega1D(), results.getVolga1D()))
    print("vanna            : %.6f" % results.getVanna1D())
    for curve in ("EUR_IR", "SX5E_BORROW", "EUR_OIS"):
        print("rho %-12s : %.6f (per basis point)" % (curve, results.getRho(curve)))
    print("theta            : %.6f (per day)" % results.getTheta())


def price_american_put(valuation):
    expiry = ts.ptime(valuation.year() + 1, 12, 14, 0, 0, 0)
    american = ts.AmericanVanillaSpecification("SX5E_P95", "ISS", "NONE", "EUR", "SX5E", "PUT", expiry, PUT_STRIKE)
    print_inputs("American put", PUT_STRIKE, valuation, expiry)
    data = ts.LocalVolPdePricingData()
    data.valDate = valuation
    data.spec = american.convertIntoBarrierSpecification()
    data.vol = flat_surface(valuation)
    data.dsc = flat_curve("EUR_OIS", valuation, DISCOUNTING)
    data.param = ts.PdePricingParameter("PdePricingParameter_American")  # the stored preset of that id
    request = ts.PricingRequest()
    for flag in (request.setDeltaGamma, request.setVega, request.setTheta):
        flag(True)
    data.pricingRequest = request
    results = ts.BasePricer.price(data)
    print("american put     : %.6f (local-volatility PDE)" % results.getPrice())
    print("delta, gamma     : %.6f, %.6f" % (results.getDelta1D(), results.getGamma1D()))
    print("vega, theta      : %.6f, %.6f" % (results.getVega1D(), results.getTheta()))


if __name__ == "__main__":
    main()
