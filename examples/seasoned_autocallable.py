"""A worst-of autocallable valued after its first observation: the fixings
of its members get into the pricing through the fixing table handed to the
conversion, `convertIntoRainbowSpecification(fixingTable)`.

The certificate on SX5E and DAX observes the worst performance every quarter
from 2026-03-16: at or above 100 % it is redeemed at 100 plus the coupon of 2
two days later, at or above 80 % the coupon is paid with the ones missed
before (memory); at expiry it repays 100 unless the worst ends below 60 %.

Conventions in force (see "Fixings and the valuation date" in the README):

- a fixing dated before the valuation day decides its observation, as one
  dated on the valuation day (at any time of it) decides the observations of
  that day: the product pays what the level makes it pay, whatever the spot;
- fixings dated after the valuation day are not used at all;
- an observation before the valuation date without its fixing is refused.
"""
import math
import os
import tempfile

import tessrin_swig as ts

START = ts.ptime(2025, 12, 15, 0, 0, 0)
SPOTS = {"SX5E": 4900.0, "DAX": 19800.0}
ACT365 = ts.DayCounter(ts.DayCounterType.Act365Fixed)


def days(n, start=START):
    out = ts.ptime()
    start.addDays(out, n)
    return out


def autocallable():
    """Observed 91, 182, 273 and 364 days after START, paid two days later;
    each weight is one over the member's start level."""
    dates = [days(91 * q) for q in range(1, 5)]
    pays = [days(91 * q + 2) for q in range(1, 5)]
    final = ts.PayoffStructure([0.0, 0.6, 0.6000001, 1e6], [0.0, 60.0, 100.0, 100.0])
    names = list(SPOTS)
    return ts.MultiMemoryExpressSpecification(
        "WORST_OF_AC", "ISS", "SENIOR_UNSECURED", "EUR", names, [1.0 / SPOTS[n] for n in names], "WorstOf",
        dates[-1], final, 100.0, [1.0] * 4, True, 2.0, [0.8] * 4, True, dates, pays)


def flat_curve(obj_id, valuation, rate):
    end = ts.ptime(2060, 1, 1, 0, 0, 0)
    return ts.DiscountCurve(obj_id, valuation, [valuation, end], [1.0, math.exp(-rate * ACT365.yf(valuation, end))],
                            ts.DayCounterType.Act365Fixed)


def fixing_table(levels):
    """The fixings of the first observation day, as fractions of the start levels."""
    table = ts.FixingTable()
    for name, level in levels.items():
        table.add(name, days(91), level * SPOTS[name])
    return table


def pricing_data(valuation, table, paths=20000):
    """Local-volatility Monte Carlo data on flat 20 % surfaces and a flat 2 %
    curve seen from the valuation date, with the rainbow description that
    holds the fixings."""
    curve = flat_curve("EUR-OIS", valuation, 0.02)
    data = ts.LocalVolMonteCarloPricingData()
    data.valDate = valuation
    data.pricingRequest = ts.PricingRequest()
    data.spec = autocallable().convertIntoRainbowSpecification(table)
    data.vols = [ts.VolatilitySurface(name, valuation, ts.EquityForwardCurve(valuation, SPOTS[name], curve),
                                      "Act365Fixed", ts.VolatilityParametrizationFlat(0.2)) for name in SPOTS]
    data.qtoCorrs = [0.0] * len(SPOTS)
    data.fxVols = [None] * len(SPOTS)
    data.dsc = curve
    data.setCorrelations([[1.0, 0.7], [0.7, 1.0]])
    param = ts.MonteCarloPricingParameter("MC")
    param.mcParam.numberOfSimulations = paths
    param.mcParam.maxNumThreads = 2
    param.mcParam.rngSeed = 7
    data.param = param
    return data


def main(paths=20000):
    # The day after the first observation, both members fixed above their
    # start: the certificate was redeemed, and 100 plus the coupon of 2 is
    # due tomorrow on every path.
    valuation = days(92)
    redeemed = ts.BasePricer.price(pricing_data(valuation, fixing_table({"SX5E": 1.05, "DAX": 1.01}), paths))
    due = 102.0 * math.exp(-0.02 * ACT365.yf(valuation, days(93)))
    print("redeemed         : %.6f (standard error %.1g), 102 discounted one day %.6f"
          % (redeemed.getPrice(), redeemed.getPriceStdError(), due))

    # The worst at 90 %: the coupon was paid and the certificate runs on.
    running = ts.BasePricer.price(pricing_data(valuation, fixing_table({"SX5E": 1.05, "DAX": 0.90}), paths))
    print("coupon paid      : %.4f (standard error %.4f)" % (running.getPrice(), running.getPriceStdError()))

    # Without the fixings of that past observation the pricing is refused.
    # Every error is also logged at ERROR to standard error, caught or not;
    # the lowest level, VERBOSE, lets no ERROR record through. The failed
    # pricing writes its inputs into the working folder: here a temporary one.
    ts.Logger.setLogLevel("VERBOSE")
    here = os.getcwd()
    try:
        with tempfile.TemporaryDirectory() as folder:
            os.chdir(folder)
            ts.BasePricer.price(pricing_data(valuation, ts.FixingTable(), paths))
    except RuntimeError as err:
        print("no fixings       : %s" % str(err).split(";")[0])
    finally:
        os.chdir(here)
        ts.Logger.setLogLevel("ERROR")


if __name__ == "__main__":
    main()
