"""A cap valued after its first fixing, beside Black's formula caplet by caplet.

A cap on EURIBOR6M with four six-month caplets from 2024-07-15 to 2026-07-15,
strike 3 %, notional 1,000,000, valued on 2024-10-15, after the first caplet
fixed at 3.71 % on 2024-07-15. The market: a flat 3 % curve (continuous,
Act/365) that discounts and forecasts, EURIBOR6M mapped to it, and a
lognormal caplet surface of 25 %.

The full pricing road builds the pricing data from the stores
(`BasePricer.getPricingData`); the fixings of past resets go into the data
with `setFixings(table)`, keyed by the leg's underlying, and
`BasePricer.price(data)` prices it. Without the fixing the pricing is refused,
naming the caplet and its date.
"""
import math
import os
import tempfile

import tessrin_swig as ts


def at(y, m, d):
    return ts.ptime(y, m, d, 0, 0, 0)


REF = at(2024, 1, 15)  # the market's date
VALUATION = at(2024, 10, 15)
RATE, VOL, STRIKE, NOTIONAL, FIXING = 0.03, 0.25, 0.03, 1e6, 0.0371
RESETS = [at(2024, 7, 15), at(2025, 1, 15), at(2025, 7, 15), at(2026, 1, 15), at(2026, 7, 15)]
ACT365, ACT360 = ts.DayCounter(ts.DayCounterType.Act365Fixed), ts.DayCounter(ts.DayCounterType.Act360)


class NoSpots(ts.SpotInterface):
    """A rates market reads no spot."""

    def getReferenceSpot(self, udlKey, timeStamp):
        return -1.0


def flat_curve():
    end = at(2040, 1, 15)
    return ts.DiscountCurve("EUR-OIS", REF, [REF, end], [1.0, math.exp(-RATE * ACT365.yf(REF, end))],
                            ts.DayCounterType.Act365Fixed)


def market():
    """The market-data store (curve, caplet surface) and the environment store
    (the default discount mapping, the index and the index-to-curve mapping),
    with the curve and the index stored in them."""
    mkt, env = ts.InMemoryInterface(False), ts.InMemoryInterface(False)
    curve = flat_curve()
    mkt.addObject(curve)
    env.addObject(ts.DefaultCurrencyMapping("DefaultDiscountMapping_DEFAULT", {"EUR": "EUR-OIS"}))
    roll = ts.RollConvention(ts.RollConventionType.ModifiedFollowing)
    index = ts.LiborIndex("LiborIndex:EURIBOR6M", ts.Period(0, 6, 0), ts.DayCounterType.Act360, roll, 0, None)
    env.addObject(index)
    env.addObject(ts.IssuerLiborCurveMapping(":EURIBOR6M:", "EUR-OIS"))  # issuer "", index, level ""
    libor = ts.LiborCurve("EURIBOR6M-CURVE", REF, curve, index)
    mkt.addObject(ts.CapletVolatilitySurface("EURIBOR6M", REF, "LOGNORMAL", ACT365, libor,
                                             ts.RatesVolatilitySurfaceParametrizationFlat(VOL)))
    return mkt, env, curve, index


def cap():
    starts, ends = RESETS[:-1], RESETS[1:]
    leg = ts.IrFloatLegSpecification([NOTIONAL], starts, starts, ends, ends, "EUR", "EURIBOR6M", "Act360")
    return ts.CapSpecification("CAP4", "", "NONE", leg, "Call", STRIKE, "", 0, 0, True)


def discount(date):
    return math.exp(-RATE * ACT365.yf(VALUATION, date))


def norm_cdf(x):
    return 0.5 * math.erfc(-x / math.sqrt(2.0))


def by_hand():
    """The fixed caplet pays max(fixing - strike, 0); the others are Black's calls on the forward."""
    total = 0.0
    for start, end in zip(RESETS[:-1], RESETS[1:]):
        tau = ACT360.yf(start, end)
        if ACT365.yf(VALUATION, start) < 0.0:  # fixed before the valuation date
            payoff = max(FIXING - STRIKE, 0.0)
        else:
            forward = (discount(start) / discount(end) - 1.0) / tau
            s = VOL * math.sqrt(ACT365.yf(VALUATION, start))
            d1 = math.log(forward / STRIKE) / s + 0.5 * s
            payoff = forward * norm_cdf(d1) - STRIKE * norm_cdf(d1 - s)
        total += NOTIONAL * tau * discount(end) * payoff
    return total


def refusal(data):
    """The error of pricing the data as it stands. A failed pricing writes its
    inputs into the working folder: this one works in a temporary folder that
    it removes, and lets no ERROR record through."""
    here = os.getcwd()
    ts.Logger.setLogLevel("VERBOSE")
    with tempfile.TemporaryDirectory() as folder:
        os.chdir(folder)
        try:
            ts.BasePricer.price(data)
        except RuntimeError as err:
            return str(err)
        finally:
            os.chdir(here)
            ts.Logger.setLogLevel("ERROR")
    return "priced"


def main():
    mkt, env, _, _ = market()
    spots = NoSpots()
    manager = ts.MarketDataManager(mkt, env, spots, VALUATION)
    request = ts.PricingRequest()
    data = ts.BasePricer.getPricingData(cap(), VALUATION, request, manager, ts.ParameterManager(),
                                        ts.CalibrationStorage())
    print("pricer           :", data.pricer)
    print("without fixings  :", refusal(data))
    fixings = ts.FixingTable()
    fixings.add("EURIBOR6M", RESETS[0], FIXING)
    data.setFixings(fixings)
    print("cap after fixing : %.6f" % ts.BasePricer.price(data).getPrice())
    print("Black by hand    : %.6f" % by_hand())


if __name__ == "__main__":
    main()
