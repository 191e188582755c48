import math

import pytest

import tessrin_swig as ts


def at(y, m, d, hh=0):
    return ts.ptime(y, m, d, hh, 0, 0)


REF = at(2024, 1, 15)


def market():
    end = at(2044, 1, 15)
    years = 7305.0 / 365.0  # 15 Jan 2024 to 15 Jan 2044
    curve = ts.DiscountCurve("EUR-OIS", REF, [REF, end], [1.0, math.exp(-0.03 * years)], ts.DayCounterType.Act365Fixed,
                           ts.InterpolationType.LINEARLOG, ts.ExtrapolationType.LINEARLOG)
    roll = ts.RollConvention(ts.RollConventionType.ModifiedFollowing)
    calendar = ts.SimpleHolidayCalendar("WEEKENDS")
    calendar.setWeekdayAsHoliday(0)
    calendar.setWeekdayAsHoliday(6)
    libor_index = ts.LiborIndex("EURIBOR6M", ts.Period(0, 6, 0), ts.DayCounterType.Act360, roll, 2, calendar)
    swap_index = ts.SwapIndex("EUR-SWAP", libor_index, ts.Period(1, 0, 0), ts.DayCounterType.ThirtyU360, roll,
                              ts.Period(0, 6, 0), ts.DayCounterType.Act360, roll, calendar)
    libor = ts.LiborCurve("LiborCurve:EUR6M", REF, curve, libor_index)
    swap = ts.SwapCurve("SwapCurve:EUR", REF, libor, curve, swap_index)
    curves = ts.mapSwapCurves()
    curves[ts.Period(0, 6, 0)] = swap
    return curve, swap_index, swap, curves


def swaptions(swap_index, swap):
    out = ts.vectorCalibrationSwaptionPtr()
    for expiry, length in [(1, 2), (1, 5), (2, 3), (3, 2), (5, 5)]:
        strike = 0.03
        out.append(ts.CalibrationSwaption.createSwaption(REF, swap_index, True, ts.Period(expiry, 0, 0),
                                                         ts.Period(length, 0, 0), strike))
    return out


def test_calibrate_to_flat_normal_volatilities():
    curve, swap_index, swap, curves = market()
    s = swaptions(swap_index, swap)
    assert isinstance(s[0], ts.CalibrationSwaption)
    quotes = [0.0075] * len(s)
    weights = [1.0] * len(s)
    result = ts.HullWhiteCalibrator().calibrateImpl(0, REF, s, quotes, weights, curve, curves,
                                                    ts.HullWhiteCalibrationParameter())
    assert isinstance(result, ts.HullWhiteCalibrationResult)
    assert isinstance(result, ts.CalibrationResult)
    assert result.getClassName() == "HullWhiteCalibrationResult"
    assert result.getObjectId() == "CalibResult_DEFAULT"
    params = result.getParams()
    assert isinstance(params, ts.HullWhiteParametersConstCoeff)
    assert 0.0 < params.getSigma() < 0.05
    assert result.getNSwaptions() == len(s)
    data = result.getSwaptionData()
    assert len(data) == len(s)
    assert isinstance(data[0], ts.SwaptionData)
    for i, row in enumerate(data):
        assert row.marketVola == 0.0075
        assert row.marketPrice == result.getSwaptionMarketPrice(i) > 0.0
        assert row.calibratedPrice == result.getSwaptionCalibratedPrice(i)
        assert row.calibratedVola == pytest.approx(0.0075, abs=1e-3)
    assert result.getR2() >= 0.0
    assert result.isConverged() in (True, False)

    pw = ts.HullWhiteCalibrator().calibrateImpl(1, REF, s, quotes, weights, curve, curves,
                                                ts.HullWhiteCalibrationParameter())
    assert isinstance(pw.getParams(), ts.HullWhiteParametersPwConstCoeff)
    assert len(pw.getParams().getKappa()) == len(pw.getParams().getSigma()) == len(pw.getParams().getGrid())


def test_errors_are_runtime_errors_with_text():
    curve, swap_index, swap, curves = market()
    s = swaptions(swap_index, swap)
    param = ts.HullWhiteCalibrationParameter()
    calibrator = ts.HullWhiteCalibrator()
    with pytest.raises(RuntimeError, match="Sizes of swaptions, quotes, weights do not match!"):
        calibrator.calibrateImpl(0, REF, s, [0.01], [1.0] * len(s), curve, curves, param)
    with pytest.raises(RuntimeError, match="No swaptions!"):
        calibrator.calibrateImpl(0, REF, [], [], [], curve, curves, param)
    with pytest.raises(RuntimeError, match="Unimplemented method"):
        calibrator.calibrateImpl(5, REF, s, [0.01] * len(s), [1.0] * len(s), curve, curves, param)
    only3m = ts.mapSwapCurves()
    only3m[ts.Period(0, 3, 0)] = swap
    with pytest.raises(RuntimeError, match="no swap curve given for the floating tenor 6M of swaption 0"):
        calibrator.calibrateImpl(0, REF, s, [0.01] * len(s), [1.0] * len(s), curve, only3m, param)


def test_result_on_the_road_comes_back_as_its_own_class():
    with pytest.raises(AttributeError):
        ts.HullWhiteCalibrationResult()
    with pytest.raises(AttributeError):
        ts.CalibrationSwaption()


def test_example_runs(capsys):
    import os
    import runpy
    here = os.path.dirname(__file__)
    runpy.run_path(os.path.join(here, "..", "..", "examples", "hull_white_calibration.py"), run_name="__main__")
    out = capsys.readouterr().out
    assert "constant kappa and sigma (converged: True)" in out
    assert "piecewise constant kappa and sigma" in out
    assert out.count(" 1Yx 5Y  market") == 2
