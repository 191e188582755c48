"""A first look at Tessrin from Python: dates, reference data, an interpolated
discount curve, object stores and how a library error comes back as a Python
exception."""
import math

import tessrin_swig as ts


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
    print("discount factor  : %.6f at %.4f years (zero rate %.4f%%)" % (df, t, -100.0 * math.log(df) / t))

    # Reference data goes into stores and comes back by id and type.
    store = ts.InMemoryInterface(False)
    store.addObject(ts.EquityUnderlying("SX5E"))
    found = store.getObject("SX5E", "UNDERLYING", valuation)
    print("stored object    :", found.getObjectId(), found.getType(), found.getCategory())

    # Log records go to standard error unless a log file is set; at VERBOSE
    # the library writes none.
    ts.Logger.setLogLevel("VERBOSE")

    # A library error arrives as RuntimeError with the library's own text.
    try:
        ts.Logger.setLogLevel("LOUD")
    except RuntimeError as err:
        print("library error    :", err)


if __name__ == "__main__":
    main()
