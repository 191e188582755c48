"""Hull-White calibration from Python: European payer swaptions on a 6M
swap index, quoted by normal volatility, fitted with one constant mean
reversion and volatility and with piecewise-constant ones, and the report
per swaption."""
import math

import tessrin_swig as ts


def main():
    valuation = ts.ptime(2024, 1, 15, 0, 0, 0)
    end = ts.ptime(2064, 1, 15, 0, 0, 0)
    years = ts.DayCounter(ts.DayCounterType.Act365Fixed).yf(valuation, end)
    curve = ts.DiscountCurve("EUR-OIS", valuation, [valuation, end], [1.0, math.exp(-0.03 * years)],
                             ts.DayCounterType.Act365Fixed, ts.InterpolationType.LINEARLOG,
                             ts.ExtrapolationType.LINEARLOG)

    # The swap conventions: annual 30/360 fixed against semi-annual Euribor.
    calendar = ts.SimpleHolidayCalendar("WEEKENDS")
    calendar.setWeekdayAsHoliday(0)
    calendar.setWeekdayAsHoliday(6)
    roll = ts.RollConvention(ts.RollConventionType.ModifiedFollowing)
    euribor = ts.LiborIndex("EURIBOR6M", ts.Period(0, 6, 0), ts.DayCounterType.Act360, roll, 2, calendar)
    swap_index = ts.SwapIndex("EUR-SWAP", euribor, ts.Period(1, 0, 0), ts.DayCounterType.ThirtyU360, roll,
                              ts.Period(0, 6, 0), ts.DayCounterType.Act360, roll, calendar)
    swap_curve = ts.SwapCurve("SwapCurve:EUR", valuation, ts.LiborCurve("LiborCurve:EUR6M", valuation, curve, euribor),
                              curve, swap_index)
    swap_curves = ts.mapSwapCurves()
    swap_curves[ts.Period(0, 6, 0)] = swap_curve

    # Expiry x length in years, with a normal volatility each (in rate units):
    # swaps ending after 6 and after 10 years. The piecewise fit changes sigma
    # at the expiries and kappa at the swap ends, so these eight swaptions
    # determine its three sigmas and two kappas.
    quoted = [(1, 5, 0.0080), (2, 4, 0.0078), (3, 3, 0.0076), (5, 1, 0.0074),
              (1, 9, 0.0077), (2, 8, 0.0075), (3, 7, 0.0073), (5, 5, 0.0070)]
    swaptions = ts.vectorCalibrationSwaptionPtr()
    for expiry, length, _ in quoted:
        swaptions.append(ts.CalibrationSwaption.createSwaption(valuation, swap_index, True, ts.Period(expiry, 0, 0),
                                                               ts.Period(length, 0, 0), 0.03))
    quotes = [vol for _, _, vol in quoted]
    weights = [1.0] * len(quoted)

    calibrator = ts.HullWhiteCalibrator()
    for method, name in ((0, "constant"), (1, "piecewise constant")):
        result = calibrator.calibrateImpl(method, valuation, swaptions, quotes, weights, curve, swap_curves,
                                          ts.HullWhiteCalibrationParameter())
        params = result.getParams()
        print("%s kappa and sigma (converged: %s)" % (name, result.isConverged()))
        if method == 0:
            print("  kappa %.6f  sigma %.6f" % (params.getKappa(), params.getSigma()))
        else:
            for t, k, s in zip(params.getGrid(), params.getKappa(), params.getSigma()):
                print("  from %6.3f years: kappa %.6f  sigma %.6f" % (t, k, s))
        print("  sum of squared price errors %.3e" % result.getR2())
        for (expiry, length, _), row in zip(quoted, result.getSwaptionData()):
            print("  %2dYx%2dY  market %.6f (vol %.4f%%)  model %.6f (vol %.4f%%)" % (
                expiry, length, row.marketPrice, 100 * row.marketVola, row.calibratedPrice,
                100 * row.calibratedVola))


if __name__ == "__main__":
    main()
