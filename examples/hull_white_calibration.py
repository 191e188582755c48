"""Hull-White calibration from Python through the calibration road.

European payer swaptions on a 6M swap index are quoted by normal volatility
in a swaption quote table: one table of quotes ("id", "bid", "ask") and one of
the quoted swaptions ("id", "float_freq", "option_expiry", "swap_length",
"swap_rate" as the spread of the strike over the forward swap rate, "weight").
The table sits in the market data next to the discount curve; the swap index,
its Libor index and the curve mappings sit in the environment. A Hull-White
calibration request names them, and the road fits one constant mean reversion
and volatility, or piecewise-constant ones, and reports per swaption.
"""
import math

import tessrin_swig as ts

CURVE_ID = "EUR-OIS"
SWAP_UDL = "EUR6M"  # the swap index "SwapIndex:EUR6M"
QUOTE_TABLE = 3  # the swaption quote table "3"

# id, expiry and swap length in years, strike spread over the forward swap
# rate: swaps ending after 6 and after 10 years, so that the piecewise fit
# (sigma changing at the expiries, kappa at the swap ends) is determined.
SWAPTIONS = [("S01x05", 1, 5, 0.0), ("S02x04", 2, 4, 0.0025), ("S03x03", 3, 3, -0.0025), ("S05x01", 5, 1, 0.0),
             ("S01x09", 1, 9, 0.0050), ("S02x08", 2, 8, 0.0), ("S03x07", 3, 7, 0.0), ("S05x05", 5, 5, -0.0050)]
# Quoted normal volatilities (in rate units), as a desk might see them.
QUOTED_VOLS = {"S01x05": 0.0080, "S02x04": 0.0078, "S03x03": 0.0076, "S05x01": 0.0074,
               "S01x09": 0.0077, "S02x08": 0.0075, "S03x07": 0.0073, "S05x05": 0.0070}


def text_table(name, columns, rows):
    """A table of text columns from a list of rows (dicts of column -> text)."""
    table = ts.DataTable(name)
    for column in columns:
        table.addStringColumn(column, [row[column] for row in rows])
    return table


def discount_curve(valuation):
    """A flat 3% curve whose last node lies well past the longest swap."""
    end = ts.ptime(2074, 1, 15, 0, 0, 0)
    years = ts.DayCounter(ts.DayCounterType.Act365Fixed).yf(valuation, end)
    return ts.DiscountCurve(CURVE_ID, valuation, [valuation, end], [1.0, math.exp(-0.03 * years)],
                            ts.DayCounterType.Act365Fixed, ts.InterpolationType.LINEARLOG,
                            ts.ExtrapolationType.LINEARLOG)


def swap_index():
    """Annual 30/360 fixed against semi-annual Euribor, on weekdays: the
    Libor index and the swap index."""
    calendar = ts.SimpleHolidayCalendar("WEEKENDS")
    calendar.setWeekdayAsHoliday(0)
    calendar.setWeekdayAsHoliday(6)
    roll = ts.RollConvention(ts.RollConventionType.ModifiedFollowing)
    euribor = ts.LiborIndex("LiborIndex:EURIBOR6M", ts.Period(0, 6, 0), ts.DayCounterType.Act360, roll, 2, calendar)
    return euribor, ts.SwapIndex("SwapIndex:" + SWAP_UDL, euribor, ts.Period(1, 0, 0), ts.DayCounterType.ThirtyU360,
                                 roll, ts.Period(0, 6, 0), ts.DayCounterType.Act360, roll, calendar)


def swap_curves(valuation, curve, euribor, index):
    """The swap curve of the 6M floating tenor, as the road builds it."""
    libor = ts.LiborCurve("LiborCurve:EUR6M", valuation, curve, euribor)
    curves = ts.mapSwapCurves()
    curves[ts.Period(0, 6, 0)] = ts.SwapCurve("SwapCurve:EUR6M", valuation, libor, curve, index)
    return curves


def quote_table(valuation, vols):
    """The swaption quote table of the swaptions above with these mid volatilities."""
    quotes = [dict(id=name, bid=repr(vols[name]), ask=repr(vols[name])) for name, _, _, _ in SWAPTIONS]
    swaptions = [dict(id=name, float_freq="6M", option_expiry="%dY" % expiry, swap_length="%dY" % length,
                      swap_rate=repr(spread), weight="1") for name, expiry, length, spread in SWAPTIONS]
    return ts.SwaptionQuoteTable(str(QUOTE_TABLE), valuation, text_table("quotes", ["id", "bid", "ask"], quotes),
                                 text_table("swaptions", ["id", "float_freq", "option_expiry", "swap_length",
                                                          "swap_rate", "weight"], swaptions))


class NoSpots(ts.SpotInterface):
    def getReferenceSpot(self, udlKey, timeStamp):
        return -1.0


def build_market(valuation, vols):
    """The market-data manager with the curve, the quote table and the
    environment the road reads; the spot interface is returned with it so
    that it outlives the manager."""
    mkt, env = ts.InMemoryInterface(False), ts.InMemoryInterface(False)
    curve = discount_curve(valuation)
    euribor, index = swap_index()
    mkt.addObject(curve)
    mkt.addObject(quote_table(valuation, vols))
    env.addObject(euribor)
    env.addObject(index)
    # Issuer "" and securitization level "NONE": both curves on EUR-OIS.
    env.addObject(ts.IssuerLiborCurveMapping(":EURIBOR6M:NONE", CURVE_ID))
    env.addObject(ts.IssuerSwapCurveMapping(":%s:NONE" % SWAP_UDL, CURVE_ID))
    spots = NoSpots()
    return ts.MarketDataManager(mkt, env, spots, valuation), spots


def request_for(method):
    request = ts.HullWhiteCalibrationRequest()
    request.calibrationSetId_ = QUOTE_TABLE
    request.paramId_ = ts.HullWhiteCalibrationParameter().getObjectId()
    request.discountCurveId_ = CURVE_ID
    request.setSwapCurveId(ts.Period(0, 6, 0), SWAP_UDL)
    request.method_ = method
    return request


def calibrate(valuation, vols, method):
    """Runs the road for the method (0 constant, 1 piecewise constant); a
    failure gives an empty CalibrationResult and the reason in the log."""
    market, _spots = build_market(valuation, vols)
    parameters = ts.InMemoryInterface(False)
    parameters.addObject(ts.HullWhiteCalibrationParameter())
    return ts.BaseCalibrator.calibrate(valuation, request_for(method), market, ts.ParameterManager(parameters),
                                       ts.CalibrationStorage())


def main():
    valuation = ts.ptime(2024, 1, 15, 0, 0, 0)
    for method, name in ((0, "constant"), (1, "piecewise constant")):
        result = calibrate(valuation, QUOTED_VOLS, method)
        if not isinstance(result, ts.HullWhiteCalibrationResult):  # an empty result on failure
            print("%s calibration failed: see the log" % name)
            continue
        params = result.getParams()
        print("%s kappa and sigma (converged: %s)" % (name, result.isConverged()))
        if method == 0:
            print("  kappa %.6f  sigma %.6f" % (params.getKappa(), params.getSigma()))
        else:
            for t, k, s in zip(params.getGrid(), params.getKappa(), params.getSigma()):
                print("  from %6.3f years: kappa %.6f  sigma %.6f" % (t, k, s))
        # Parameters the quotes do not determine keep their start values.
        for held in result.getUndeterminedParameters():
            print("  not determined by the quotes, held at its start value: %s" % held)
        print("  sum of squared price errors %.3e" % result.getR2())
        # The report follows the swaption ids in ascending order.
        for (swaption, expiry, length, _), row in zip(sorted(SWAPTIONS), result.getSwaptionData()):
            print("  %s %2dYx%2dY  market %.6f (vol %.4f%%)  model %.6f (vol %.4f%%)" % (
                swaption, expiry, length, row.marketPrice, 100 * row.marketVola, row.calibratedPrice,
                100 * row.calibratedVola))


if __name__ == "__main__":
    main()
