import math
import os
import re
import runpy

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

    pw = ts.HullWhiteCalibrator().calibrateImpl(ts.HullWhiteCalibratorMethod.PwConstantParameters, REF, s, quotes, weights, curve, curves,
                                                ts.HullWhiteCalibrationParameter())
    assert isinstance(pw.getParams(), ts.HullWhiteParametersPwConstCoeff)
    assert len(pw.getParams().getKappa()) == len(pw.getParams().getSigma()) == len(pw.getParams().getGrid())


def test_solver_settings_are_read_and_set_from_python():
    """The fit's solver settings were out of Python's reach; lmParams_ is a view
    of the parameter's own settings that keeps the parameter alive."""
    param = ts.HullWhiteCalibrationParameter()
    settings = param.lmParams_
    assert isinstance(settings, ts.LevenbergMarquardtParameter)
    assert (settings.maxIter, settings.fTol, settings.xTol, settings.gTol, settings.epsfcn, settings.maxFEval) == (
        100, 1e-7, 1e-7, 1e-7, 1e-7, 500)
    param.lmParams_.maxIter = 1
    assert param.lmParams_.maxIter == 1
    del param
    assert settings.maxIter == 1  # the view outlives the name of its parameter

    curve, swap_index, swap, curves = market()
    s = swaptions(swap_index, swap)
    quotes, weights = [0.0075] * len(s), [1.0] * len(s)
    one_step = ts.HullWhiteCalibrationParameter()
    one_step.lmParams_.maxIter = 1
    result = ts.HullWhiteCalibrator().calibrateImpl(0, REF, s, quotes, weights, curve, curves, one_step)
    assert not result.isConverged()
    assert "did not converge" in result.getSolverMessage()

    # An iteration limit of 0 is refused where it is set.
    fresh = ts.LevenbergMarquardtParameter()
    with pytest.raises(RuntimeError, match="LevenbergMarquardtParameter_DEFAULT: maxIter 0 must be at least 1:"):
        fresh.maxIter = 0
    assert fresh.maxIter == 100


@pytest.mark.parametrize("field, value, default", [
    ("fTol", 0.5, "1e-07"), ("xTol", 0.5, "1e-07"), ("gTol", 0.5, "1e-07"), ("maxFEval", 1, "500"),
    ("epsfcn", 0.1, "1e-07"),
])
def test_solver_settings_the_fit_does_not_read_are_refused_there(field, value, default):
    """The fit's solver reads only maxIter: these settings gave results identical to the defaults, and nothing
    said so. Both methods refuse them, naming the setting; the class's defaults fit."""
    curve, swap_index, swap, curves = market()
    s = swaptions(swap_index, swap)
    quotes, weights = [0.0075] * len(s), [1.0] * len(s)
    param = ts.HullWhiteCalibrationParameter()
    setattr(param.lmParams_, field, value)
    for method in (0, 1):
        with pytest.raises(RuntimeError, match=r"^Exception HullWhiteCalibrator: %s %s of LevenbergMarquardtParameter "
                                               r"LevenbergMarquardtParameter_DEFAULT has no effect in this fit, whose "
                                               r"solver reads only maxIter; leave %s at %s: " % (
                                                   field, re.escape(str(value)), field, re.escape(default))):
            ts.HullWhiteCalibrator().calibrateImpl(method, REF, s, quotes, weights, curve, curves, param)


def test_parameters_the_quotes_do_not_determine_are_reported():
    """Five swaptions cannot determine eight piecewise parameters: the four
    sigmas (one per expiry) and the first kappa are fitted, the kappas from
    the swap ends at 3, 5 and 6 years on keep their start value (the constant
    fit's), and the result says so."""
    curve, swap_index, swap, curves = market()
    s = swaptions(swap_index, swap)
    quotes, weights = [0.0075] * len(s), [1.0] * len(s)
    pw = ts.HullWhiteCalibrator().calibrateImpl(ts.HullWhiteCalibratorMethod.PwConstantParameters, REF, s, quotes,
                                                weights, curve, curves, ts.HullWhiteCalibrationParameter())
    assert pw.isConverged(), pw.getSolverMessage()
    assert pw.getR2() < 1e-17
    fits = pw.getParameterFits()
    assert isinstance(fits[0], ts.ParameterFit)
    assert [(f.parameter, f.fitted) for f in fits] == [("kappa", True)] + [("kappa", False)] * 3 + [("sigma", True)] * 4
    assert [f.reachedBy for f in fits] == [5, 4, 2, 1, 5, 3, 2, 1]
    assert [f.start for f in fits[1:4]] == pytest.approx([3.0, 5.0, 6.0], abs=0.01)
    undetermined = list(pw.getUndeterminedParameters())
    assert [text[:13] for text in undetermined] == ["kappa from 3.", "kappa from 5.", "kappa from 6."]
    assert undetermined[2].endswith(" years on") and not undetermined[1].endswith(" on")
    assert "not determined by the quotes" in pw.getSolverMessage()
    constant = ts.HullWhiteCalibrator().calibrateImpl(0, REF, s, quotes, weights, curve, curves,
                                                      ts.HullWhiteCalibrationParameter())
    assert [f.value for f in fits[1:4]] == [constant.getParams().getKappa()] * 3
    assert list(constant.getUndeterminedParameters()) == []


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
    with pytest.raises(ValueError, match="'Smooth' is not a HullWhiteCalibratorMethod"):
        calibrator.calibrateImpl("Smooth", REF, s, [0.01] * len(s), [1.0] * len(s), curve, curves, param)
    only3m = ts.mapSwapCurves()
    only3m[ts.Period(0, 3, 0)] = swap
    with pytest.raises(RuntimeError, match="no swap curve given for the floating tenor 6M of swaption 0"):
        calibrator.calibrateImpl(0, REF, s, [0.01] * len(s), [1.0] * len(s), curve, only3m, param)


@pytest.mark.parametrize("price, shown, end", [(-1.0, "-1", 0.0), (1e300, r"1e\+300", 1.0), ("below", None, 0.0),
                                               ("above", None, 1.0)])
def test_implied_volatility_outside_the_bracket_raises_and_the_flag_says_so(price, shown, end):
    """A price of -1 gave the volatility 0.0 and 1e300 gave 1.0, the ends of the search bracket, with only a
    WARNING record: a volatility of 0 claims that the price is the intrinsic value, which it is not."""
    curve, swap_index, swap, _ = market()
    s = swaptions(swap_index, swap)[1]
    low, high = s.calcPrice(REF, True, 0.0, curve, swap), s.calcPrice(REF, True, 1.0, curve, swap)
    assert 0.0 <= low < 0.01 < 0.5 < high
    if price == "below":
        price, shown = low - 1e-4, None
    elif price == "above":
        price, shown = high * 1.001, None
    message = r"^Exception CalibrationSwaption.calcImpliedVola: no normal volatility from 0 to 1 gives the price "
    message += (shown if shown else "") + r".*; their prices run from "
    with pytest.raises(RuntimeError, match=message):
        s.calcImpliedVola(REF, True, price, curve, swap)
    assert s.calcImpliedVolaWithFlag(REF, True, price, curve, swap) == (end, True)


def test_implied_volatility_inside_the_bracket_is_found_and_flagged_inside():
    curve, swap_index, swap, _ = market()
    s = swaptions(swap_index, swap)[1]
    for vola in (0.0, 0.0075, 0.3, 1.0):
        price = s.calcPrice(REF, True, vola, curve, swap)
        assert s.calcImpliedVola(REF, True, price, curve, swap) == pytest.approx(vola, abs=1e-8)
        found, outside = s.calcImpliedVolaWithFlag(REF, True, price, curve, swap)
        assert found == pytest.approx(vola, abs=1e-8) and outside is False
    with pytest.raises(RuntimeError, match="^Exception CalibrationSwaption::calcImpliedVola\\(\\): the price nan is not a "
                                           "finite number"):
        s.calcImpliedVolaWithFlag(REF, True, float("nan"), curve, swap)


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


# ---- the road from a swaption quote table ----

EXAMPLE_PATH = os.path.join(os.path.dirname(__file__), "..", "..", "examples", "hull_white_calibration.py")
VAL = at(2024, 1, 15)
KAPPA, SIGMA = 0.04, 0.0085


@pytest.fixture(scope="module")
def example():
    return runpy.run_path(EXAMPLE_PATH, run_name="example")


def generated_vols(example, kappa, sigma):
    """Normal volatilities of the example's swaptions under the Hull-White model
    (kappa, sigma): the model price of each swaption, turned into the
    volatility whose calibration-swaption price matches it by secant steps."""
    curve = example["discount_curve"](VAL)
    euribor, index = example["swap_index"]()
    curves = example["swap_curves"](VAL, curve, euribor, index)
    swap_curve = curves[ts.Period(0, 6, 0)]
    table = example["quote_table"](VAL, example["QUOTED_VOLS"])
    ids = table.getSwaptionIds(VAL, curves)
    assert list(ids) == sorted(name for name, _, _, _ in example["SWAPTIONS"])
    with pytest.raises(RuntimeError, match="no swaption Z"):
        table.getSwaption(VAL, curves, "Z")
    vols = {}
    for name in ids:
        swaption = table.getSwaption(VAL, curves, name)
        target = swaption.calcHullWhitePrice(VAL, kappa, sigma, curve, swap_curve)
        assert target > 0.0
        a, b = 0.005, 0.01
        fa = swaption.calcPrice(VAL, True, a, curve, swap_curve) - target
        for _ in range(50):
            fb = swaption.calcPrice(VAL, True, b, curve, swap_curve) - target
            if fb == fa or abs(fb) < 1e-16:
                break
            a, b, fa = b, b - fb * (b - a) / (fb - fa), fb
        vols[name] = b
        # The library's own inversion agrees.
        assert swaption.calcImpliedVola(VAL, True, target, curve, swap_curve) == pytest.approx(b, abs=1e-7)
    return vols


def test_road_recovers_the_model_that_generated_the_quotes(example):
    vols = generated_vols(example, KAPPA, SIGMA)
    result = example["calibrate"](VAL, vols, 0)
    assert isinstance(result, ts.HullWhiteCalibrationResult)
    assert result.isConverged(), result.getSolverMessage()
    params = result.getParams()
    assert isinstance(params, ts.HullWhiteParametersConstCoeff)
    assert params.getKappa() == pytest.approx(KAPPA, abs=1e-6)
    assert params.getSigma() == pytest.approx(SIGMA, abs=1e-6)
    rows = result.getSwaptionData()
    assert [row.marketVola for row in rows] == pytest.approx([vols[k] for k in sorted(vols)], abs=1e-15)
    for row in rows:
        assert row.calibratedVola == pytest.approx(row.marketVola, abs=1e-6)
        assert row.calibratedPrice == pytest.approx(row.marketPrice, rel=1e-6)

    # The piecewise fit of a constant model finds the constant on every interval.
    pw = example["calibrate"](VAL, vols, 1)
    assert isinstance(pw, ts.HullWhiteCalibrationResult)
    p = pw.getParams()
    assert isinstance(p, ts.HullWhiteParametersPwConstCoeff)
    assert list(p.getKappa()) == pytest.approx([KAPPA] * len(p.getKappa()), abs=1e-5)
    assert list(p.getSigma()) == pytest.approx([SIGMA] * len(p.getSigma()), abs=1e-6)


def test_road_reports_missing_inputs(example, capfd):
    market, spots = example["build_market"](VAL, example["QUOTED_VOLS"])
    parameters = ts.InMemoryInterface(False)
    parameters.addObject(ts.HullWhiteCalibrationParameter())
    pm = ts.ParameterManager(parameters)
    request = example["request_for"](0)
    assert request.getClassName() == "HullWhiteCalibrationRequest"
    assert dict(request.getSwapCurveIds()) == {"6M": "EUR6M"}
    # No swap curve for the 6M tenor: the road raises, and its log names the
    # tenor and the swaption of the quote table.
    no_tenor = ts.HullWhiteCalibrationRequest()
    no_tenor.calibrationSetId_, no_tenor.paramId_, no_tenor.discountCurveId_ = 3, request.paramId_, "EUR-OIS"
    capfd.readouterr()
    with pytest.raises(RuntimeError):
        ts.BaseCalibrator.getCalibrationData(VAL, no_tenor, market, pm, ts.CalibrationStorage())
    assert "no swap curve given for the floating tenor 6M of swaption S01x05" in capfd.readouterr().err
    # No quote table of that number: gathering fails with the reason.
    request.calibrationSetId_ = 4
    with pytest.raises(RuntimeError, match="No object with id 4 and object type SWAPTION_QUOTE_TABLE"):
        ts.BaseCalibrator.calibrate(VAL, request, market, pm, ts.CalibrationStorage())
    with pytest.raises(RuntimeError, match="must not be empty"):
        request.setSwapCurveId(ts.Period(0, 6, 0), "")


def table(name, columns):
    t = ts.DataTable(name)
    for column, cells in columns.items():
        t.addStringColumn(column, cells)
    return t


QUOTES = {"id": ["A", "B"], "bid": ["0.0070", ""], "ask": ["0.0072", "0.0071"]}
SWAPTION_ROWS = {"id": ["A", "B"], "float_freq": ["6M", "6M"], "option_expiry": ["1Y", "2Y"],
                 "swap_length": ["5Y", "3Y"], "swap_rate": ["0", "0.001"], "weight": ["1", "0.5"]}


def with_cells(columns, column, cells):
    changed = dict(columns)
    if cells is None:
        del changed[column]
    else:
        changed[column] = cells
    return changed


def test_quote_table_from_python():
    t = ts.SwaptionQuoteTable("3", VAL, table("q", QUOTES), table("s", SWAPTION_ROWS))
    assert isinstance(t, ts.MarketDataObject)
    assert t.getClassName() == "SwaptionQuoteTable"
    assert t.hasMidQuote("A") and t.getMidQuote("A") == pytest.approx(0.0071)
    assert not t.hasMidQuote("B") and not t.hasMidQuote("Z")
    with pytest.raises(RuntimeError, match="No quote found for B"):
        t.getMidQuote("B")


@pytest.mark.parametrize("quotes, swaptions, message", [
    (None, SWAPTION_ROWS, "the quote table must not be None"),
    (QUOTES, None, "the swaption table must not be None"),
    (QUOTES, {k: [] for k in SWAPTION_ROWS}, "the swaption table has no rows"),
    # A ragged table is refused as it is built.
    (with_cells(QUOTES, "bid", ["0.007"]), SWAPTION_ROWS, "Number of rows does not equal"),
    (QUOTES, with_cells(SWAPTION_ROWS, "weight", ["1"]), "Number of rows does not equal"),
    (with_cells(QUOTES, "ask", None), SWAPTION_ROWS, "the quote table has no column ask"),
    (QUOTES, with_cells(SWAPTION_ROWS, "swap_length", None), "the swaption table has no column swap_length"),
    (with_cells(QUOTES, "bid", ["nan", ""]), SWAPTION_ROWS, "bid 'nan' in row 0 of the quote table is not a finite"),
    (with_cells(QUOTES, "ask", ["0.007", "7%"]), SWAPTION_ROWS, "ask '7%' in row 1 of the quote table"),
    (QUOTES, with_cells(SWAPTION_ROWS, "swap_rate", ["0", "inf"]), "swap_rate 'inf' in row 1"),
    (QUOTES, with_cells(SWAPTION_ROWS, "weight", ["", "1"]), "weight '' in row 0"),
    (QUOTES, with_cells(SWAPTION_ROWS, "option_expiry", ["1Y", "soon"]), "option_expiry 'soon' in row 1"),
    (QUOTES, with_cells(SWAPTION_ROWS, "float_freq", ["", "6M"]), "float_freq '' in row 0"),
])
def test_quote_table_refuses_bad_tables(quotes, swaptions, message):
    with pytest.raises(RuntimeError, match=message):
        q = None if quotes is None else table("q", quotes)
        s = None if swaptions is None else table("s", swaptions)
        ts.SwaptionQuoteTable("3", VAL, q, s)


def test_quote_table_refuses_columns_of_numbers():
    s = table("s", with_cells(SWAPTION_ROWS, "weight", None))
    s.addDoubleColumn("weight", [1.0, 1.0])
    with pytest.raises(RuntimeError, match="column weight of the swaption table must hold texts"):
        ts.SwaptionQuoteTable("3", VAL, table("q", QUOTES), s)
