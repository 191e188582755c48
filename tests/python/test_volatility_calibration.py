"""Volatility calibration from Python: an SSVI fit to an equity option quote
table read from a file, the request, data and result classes, their downcasts
and their JSON files."""
import json
import math
import os
import re
import runpy

import pytest

import tessrin_swig as ts

# The example's own helpers: flat curves, the Black formula and the writer
# of an equity option quote table file.
EXAMPLE = runpy.run_path(os.path.join(os.path.dirname(__file__), "..", "..", "examples", "ssvi_calibration.py"))
VAL = EXAMPLE["VALUATION"]
RHO, ETA, GAMMA = -0.4, 0.8, 0.45
DAYS = [91, 182, 365, 730]
ATM = [0.24, 0.22, 0.21, 0.2]


@pytest.fixture(autouse=True)
def quiet():
    ts.Logger.setLogLevel("ERROR")
    yield
    ts.Logger.setLogLevel("ERROR")


def market():
    flat = EXAMPLE["flat_curve"]
    return ts.EquityForwardCurve(VAL, 100.0, flat("IR", 0.03), flat("BC", 0.01)), flat("DSC", 0.025)


def expiries():
    out = []
    for days in DAYS:
        d = ts.ptime()
        VAL.addDays(d, days)
        out.append(d)
    return out


def quote_rows(fwd, dsc, atms=ATM):
    """Exact European prices (bid = ask) of an SSVI surface with the given at-the-money volatilities:
    (expiry, strike, is call, price) per quote."""
    act365 = ts.DayCounter(ts.DayCounterType.Act365Fixed)
    rows = []
    for e, atm in zip(expiries(), atms):
        t = act365.yf(VAL, e)
        f, df = fwd.value(VAL, e), dsc.value(VAL, e)
        theta = atm * atm * t
        phi = ETA / (theta ** GAMMA * (1.0 + theta) ** (1.0 - GAMMA))
        for j in range(9):
            k = f * (0.7 + 0.075 * j)
            x = math.log(k / f)
            w = theta / 2 * (1 + RHO * phi * x + math.sqrt((phi * x + RHO) ** 2 + 1 - RHO * RHO))
            call = k >= f
            rows.append((e, k, call, df * EXAMPLE["black"](k, t, f, math.sqrt(w / t), call)))
    return rows


def quote_file(path, fwd, dsc, atms=ATM):
    """The quotes of quote_rows as a quote table file."""
    rows = [(e.to_string(), e, k, call, price, price) for e, k, call, price in quote_rows(fwd, dsc, atms)]
    EXAMPLE["write_quote_table"](str(path), rows)
    return str(path)


def keep_all():
    param = ts.VolatilityCalibratorSSVIParameter()
    param.lmParam.maxIter = 500
    prep = param.prepParam
    prep.minExpiry, prep.maxExpiry = 0.0, 10.0
    prep.minCallMoneyness, prep.maxCallMoneyness, prep.minPutMoneyness, prep.maxPutMoneyness = 0.0, 10.0, 0.0, 10.0
    return param


def test_ssvi_fit_from_a_quote_table_file_saves_and_loads(tmp_path):
    fwd, dsc = market()
    table = ts.QuoteTable.load(quote_file(tmp_path / "quotes.json", fwd, dsc))
    assert isinstance(table, ts.EquityOptionQuoteTable)
    result = ts.VolatilityCalibrator.calibrate("UDL_VOL", VAL, table, dsc, fwd, keep_all(), None)
    assert isinstance(result, ts.VolatilityCalibrationResult)
    assert result.isConverged()
    assert result.getObjectId() == "UDL_VOL" and result.vol.getObjectId() == "UDL_VOL"
    ssvi = ts.VolatilityParametrizationSSVI.fromVolParametrization(result.vol.getVolParametrization())
    assert ssvi.getRho() == pytest.approx(RHO, abs=1e-6)
    assert ssvi.getEta() == pytest.approx(ETA, abs=1e-6)
    assert ssvi.getGamma() == pytest.approx(GAMMA, abs=1e-6)
    for e, atm in zip(expiries(), ATM):
        assert result.vol.calcImpliedVol(VAL, e, 1.0) == pytest.approx(atm, abs=1e-6)
    assert result.quoteTable.getDataTable().nRows() == 36
    # The fit's score: the objective and the RMS of the price residuals, here all but zero.
    assert isinstance(result.score, ts.MarketDataQualityScore)
    assert result.score.getNumberOfQuotes() == 36
    assert result.score.getRmsError() < 1e-6
    assert result.score.getObjectiveValue() == pytest.approx(36 * result.score.getRmsError() ** 2, rel=1e-12)

    path = str(tmp_path / "result.json")
    ts.VolatilityCalibrationResult.save(path, result)
    node = json.loads(open(path).read())["value0"]
    assert node["polymorphic_name"] == "Finance::VolatilityCalibrationResult"
    assert list(node["ptr_wrapper"]["data"]) == ["cereal_class_version", "value0", "vol", "quoteTable", "converged",
                                                 "solverMessage"]
    back = ts.VolatilityCalibrationResult.load(path)
    assert back.getObjectId() == "UDL_VOL"
    assert back.vol.calcImpliedVol(VAL, expiries()[2], 0.8) == pytest.approx(
        result.vol.calcImpliedVol(VAL, expiries()[2], 0.8), abs=1e-15)
    # The JSON text of the result is the saved document; another class is refused.
    assert json.loads(ts.Clonable.getString(result)) == json.loads(open(path).read())
    ts.VolatilitySurface.save(str(tmp_path / "vol.json"), result.vol)
    with pytest.raises(RuntimeError):
        ts.VolatilityCalibrationResult.load(str(tmp_path / "vol.json"))


def test_a_pricing_results_file_is_not_taken_for_a_calibration_result(tmp_path):
    """A pricing results file read as a VolatilityCalibrationResult was refused as one that "holds a
    CalibrationResult", which it does not, then as one saved without the name of its class, naming no class."""
    results = ts.PricingResults()
    path = str(tmp_path / "results.json")
    ts.PricingResults.save(path, results)
    with pytest.raises(RuntimeError, match="^Exception JSON file '" + re.escape(path) + "': the file holds an object "
                                           "of class PricingResults, which is neither VolatilityCalibrationResult "
                                           "nor a class derived from it; load it with PricingResults.load"):
        ts.VolatilityCalibrationResult.load(path)


def test_score_shows_a_fit_to_quotes_it_cannot_meet(tmp_path):
    """At-the-money volatilities whose total variance falls from the first expiry to the second (calendar
    arbitrage): no SSVI surface meets these prices, however the optimiser ends. The score is the RMS of the
    price residuals, recomputed here from the fitted surface with the Black formula."""
    fwd, dsc = market()
    atms = [0.4, 0.1, 0.12, 0.12]
    table = ts.QuoteTable.load(quote_file(tmp_path / "quotes.json", fwd, dsc, atms))
    result = ts.VolatilityCalibrator.calibrate("UDL_VOL", VAL, table, dsc, fwd, keep_all(), None)
    act365 = ts.DayCounter(ts.DayCounterType.Act365Fixed)
    squares = []
    for e, k, call, price in quote_rows(fwd, dsc, atms):
        t, f, df = act365.yf(VAL, e), fwd.value(VAL, e), dsc.value(VAL, e)
        model = df * EXAMPLE["black"](k, t, f, result.vol.calcImpliedVol(VAL, e, k / f), call)
        squares.append((model - price) ** 2)
    rms = math.sqrt(sum(squares) / len(squares))
    assert rms > 0.1
    assert result.score.getNumberOfQuotes() == 36
    assert result.score.getRmsError() == pytest.approx(rms, rel=1e-6)
    assert result.score.getObjectiveValue() == pytest.approx(sum(squares), rel=1e-6)


def test_optimiser_settings_the_fit_does_not_read_are_refused_and_maxiter_is_checked(tmp_path):
    """The SSVI fit's solver reads only maxIter: a tolerance or an evaluation limit of another value than the
    defaults had no effect, and an iteration limit of -1 ran the fit to "did not converge"."""
    fwd, dsc = market()
    table = ts.QuoteTable.load(quote_file(tmp_path / "quotes.json", fwd, dsc))
    param = keep_all()
    with pytest.raises(RuntimeError, match="maxIter -1 must be at least 1"):
        param.lmParam.maxIter = -1
    # Any value but the fit's own default (1e-06, 1000), those of a fresh LevenbergMarquardtParameter (1e-07,
    # 500) included, which were taken silently before.
    for field, value, shown, default in (("fTol", 0.5, "0.5", "1e-06"), ("maxFEval", 1, "1", "1000"),
                                         ("epsfcn", 0.1, "0.1", "1e-06"), ("fTol", 1e-7, "1e-07", "1e-06"),
                                         ("xTol", 1e-7, "1e-07", "1e-06"), ("gTol", 1e-7, "1e-07", "1e-06"),
                                         ("epsfcn", 1e-7, "1e-07", "1e-06"), ("maxFEval", 500, "500", "1000")):
        param = keep_all()
        setattr(param.lmParam, field, value)
        with pytest.raises(RuntimeError, match=r"VolatilityCalibratorSSVI: %s %s of LevenbergMarquardtParameter "
                                               r"\S+ has no effect in this fit, whose solver reads only maxIter; "
                                               r"leave %s at %s:" % (field, shown, field, default)):
            ts.VolatilityCalibrator.calibrate("UDL_VOL", VAL, table, dsc, fwd, param, None)
    param = keep_all()
    param.lmParam = ts.LevenbergMarquardtParameter()
    with pytest.raises(RuntimeError, match=r"VolatilityCalibratorSSVI: fTol 1e-07 of LevenbergMarquardtParameter"):
        ts.VolatilityCalibrator.calibrate("UDL_VOL", VAL, table, dsc, fwd, param, None)
    # The iteration limit is read, and taken.
    param = keep_all()
    param.lmParam.maxIter = 500
    result = ts.VolatilityCalibrator.calibrate("UDL_VOL", VAL, table, dsc, fwd, param, None)
    assert result.isConverged()
    ssvi = ts.VolatilityParametrizationSSVI.fromVolParametrization(result.vol.getVolParametrization())
    assert ssvi.getRho() == pytest.approx(RHO, abs=1e-6)


def test_verdict_is_kept_in_the_file_and_an_old_file_is_not_converged(tmp_path):
    fwd, dsc = market()
    table = ts.QuoteTable.load(quote_file(tmp_path / "quotes.json", fwd, dsc))
    result = ts.VolatilityCalibrator.calibrate("UDL_VOL", VAL, table, dsc, fwd, keep_all(), None)
    assert result.isConverged()
    path = str(tmp_path / "result.json")
    ts.VolatilityCalibrationResult.save(path, result)
    back = ts.VolatilityCalibrationResult.load(path)
    assert back.isConverged() and back.getSolverMessage() == "converged"
    assert back.score is None  # the score is not kept
    # The file as a result without the verdict was written (class version 0).
    doc = json.loads(open(path).read())
    node = doc["value0"]["ptr_wrapper"]["data"]
    assert node["cereal_class_version"] == 1
    del node["converged"], node["solverMessage"]
    node["cereal_class_version"] = 0
    with open(path, "w") as f:
        json.dump(doc, f)
    old = ts.VolatilityCalibrationResult.load(path)
    assert old.vol is not None and not old.isConverged()
    assert old.getSolverMessage().startswith("not known to have converged")


def test_unbuilt_fits_and_empty_inputs_raise(tmp_path):
    fwd, dsc = market()
    table = ts.QuoteTable.load(quote_file(tmp_path / "quotes.json", fwd, dsc))
    with pytest.raises(RuntimeError, match="the fit of VolatilityCalibratorGridParameter .* is not implemented"):
        ts.VolatilityCalibrator.calibrate("V", VAL, table, dsc, fwd, ts.VolatilityCalibratorGridParameter(), None)
    with pytest.raises(RuntimeError, match="the fit of VolatilityCalibratorBackboneParameter .* is not implemented"):
        ts.VolatilityCalibrator.calibrate("V", VAL, table, dsc, fwd, ts.VolatilityCalibratorBackboneParameter(), None)
    with pytest.raises(RuntimeError, match="quotes must not be null!"):
        ts.VolatilityCalibrator.calibrate("V", VAL, None, dsc, fwd, keep_all(), None)
    prepared = ts.VolatilityCalibrator.preprocessQuotes(VAL, table, fwd, ts.VolatilityCalibratorSSVIParameter())
    assert isinstance(prepared, ts.EquityOptionQuoteTable)
    # The default filter keeps calls from 0.95 and puts up to 1.05 of the forward.
    assert 0 < prepared.getDataTable().nRows() < table.getDataTable().nRows()


def test_request_data_and_result_classes(tmp_path):
    request = ts.VolatilityCalibrationRequest("REQ")
    request.udlId, request.quoteTableId, request.targetId, request.paramId = "UDL", "QUOTES", "UDL_VOL", "SSVI"
    assert request.getClassName() == "VolatilityCalibrationRequest"
    assert request.getCalibrationTime() == "VOLSURFACE"
    assert (request.udlId, request.quoteTableId, request.targetId, request.paramId) == ("UDL", "QUOTES", "UDL_VOL",
                                                                                       "SSVI")
    result = ts.VolatilityCalibrationResult("R")
    assert result.getClassName() == "VolatilityCalibrationResult"
    assert result.vol is None and result.quoteTable is None

    fwd, dsc = market()
    data = ts.VolatilityCalibrationData()
    assert data.getClassName() == "VolatilityCalibrationData"
    assert data.calibrator == "" and data.startVol is None
    data.calDate = VAL
    data.calibrator = "VolatilityCalibrator"
    data.calibrationRequest = request
    data.quoteTable = ts.QuoteTable.load(quote_file(tmp_path / "quotes.json", fwd, dsc))
    data.fwdCurve, data.dsc, data.param, data.targetId = fwd, dsc, keep_all(), "UDL_VOL"
    # Saved calibration data loads as its own class and calibrates from the file alone.
    path = str(tmp_path / "data.json")
    ts.BaseCalibrationData.save(path, data)
    loaded = ts.BaseCalibrationData.load(path)
    assert isinstance(loaded, ts.VolatilityCalibrationData)
    assert loaded.startVol is None and loaded.targetId == "UDL_VOL"
    calibrated = ts.BaseCalibrator.calibrate(loaded)
    assert isinstance(calibrated, ts.VolatilityCalibrationResult)
    ssvi = ts.VolatilityParametrizationSSVI.fromVolParametrization(calibrated.vol.getVolParametrization())
    assert ssvi.getRho() == pytest.approx(RHO, abs=1e-6)



def column(table, name):
    """A column's values as the table prints them (six significant digits)."""
    index = table.getHeaderInformations().split(";").index(name)
    return [float(table.getCellInformation(row, index)) for row in range(table.nRows())]


def test_quote_statics_on_the_fitted_surface(tmp_path):
    fwd, dsc = market()
    table = ts.QuoteTable.load(quote_file(tmp_path / "quotes.json", fwd, dsc))
    result = ts.VolatilityCalibrator.calibrate("UDL_VOL", VAL, table, dsc, fwd, keep_all(), None)
    pde = ts.PdePricingParameter()

    with_vols = ts.VolatilityCalibrator.computeImpliedVols(VAL, table, dsc, fwd, pde, True)
    modelled = ts.VolatilityCalibrator.postprocessQuotes(VAL, table, dsc, result.vol, pde)
    # The quotes are exact prices of the surface that was fitted back: their
    # implied volatilities are the fitted surface's, their prices its prices.
    data, model = with_vols.getDataTable(), modelled.getDataTable()
    bid_iv, model_iv = column(data, "BID_IV"), column(model, "MODEL_IV")
    bid, model_price = column(data, "BID"), column(model, "MODEL_PRICE")
    assert len(bid_iv) == len(model_iv) == 36
    for quoted, fitted in zip(bid_iv, model_iv):
        assert quoted == pytest.approx(fitted, abs=2e-6)
    for quoted, fitted in zip(bid, model_price):
        assert quoted == pytest.approx(fitted, rel=2e-5)

    report = ts.VolatilityCalibrator.generateCheckReport(result.vol, table)
    assert column(report, "N_QUOTES") == [9.0, 9.0, 9.0, 9.0]

    path = str(tmp_path / "vols.csv")
    ts.VolatilityCalibrator.writeVolFile(path, result.vol, table)
    lines = open(path).read().splitlines()
    assert lines[0] == "EXPIRY;STRIKE;IS_CALL;X_STRIKE;IMPLIED_VOL"
    assert len(lines) == 37
    assert [float(line.split(";")[4]) for line in lines[1:]] == pytest.approx(model_iv, abs=1e-6)


class FixedSpot(ts.SpotInterface):
    def getReferenceSpot(self, udlKey, timeStamp):
        return 100.0 if udlKey == "UDL" else -1.0


def test_calibration_road_with_a_volatility_request(tmp_path):
    mkt, env, params = ts.InMemoryInterface(False), ts.InMemoryInterface(False), ts.InMemoryInterface(False)
    flat = EXAMPLE["flat_curve"]
    mkt.addObject(flat("EUR_IR", 0.03))
    mkt.addObject(flat("EUR_DSC", 0.025))
    equity = ts.EquityUnderlying("UDL")
    equity.setCurrency("EUR")
    equity.irKey = "EUR_IR"
    env.addObject(equity)
    env.addObject(ts.IssuerDiscountMapping("ISSUER:EUR:SENIOR_UNSECURED", "EUR_DSC", ""))
    spots = FixedSpot()
    manager = ts.MarketDataManager(mkt, env, spots, VAL, False)
    fwd = manager.getForwardCurve("UDL")
    mkt.addObject(ts.QuoteTable.load(quote_file(tmp_path / "quotes.json", fwd, manager.getDiscountCurve("EUR_DSC"))))
    param = keep_all()
    params.addObject(param)

    request = ts.VolatilityCalibrationRequest("REQ")
    request.udlId, request.quoteTableId, request.targetId, request.paramId = "UDL", "SX5E_QUOTES", "UDL_VOL", \
        param.getObjectId()
    storage = ts.CalibrationStorage()
    data = ts.BaseCalibrator.getCalibrationData(VAL, request, manager, ts.ParameterManager(params), storage)
    assert isinstance(data, ts.VolatilityCalibrationData)
    assert data.calibrator == "VolatilityCalibrator" and data.startVol is None
    result = ts.BaseCalibrator.calibrate(VAL, request, manager, ts.ParameterManager(params), storage)
    assert isinstance(result, ts.VolatilityCalibrationResult)
    ssvi = ts.VolatilityParametrizationSSVI.fromVolParametrization(result.vol.getVolParametrization())
    assert (ssvi.getRho(), ssvi.getEta(), ssvi.getGamma()) == pytest.approx((RHO, ETA, GAMMA), abs=1e-6)

    # Gathering succeeds but the fit itself fails: the full road gives the empty
    # result (the reason is in the log and the failure dump), while a failure to
    # gather raises with its text.
    grid = ts.VolatilityCalibratorGridParameter()
    params.addObject(grid)
    request.paramId = grid.getObjectId()
    run = tmp_path / "run"
    run.mkdir()
    here = os.getcwd()
    os.chdir(run)
    try:
        failed = ts.BaseCalibrator.calibrate(VAL, request, manager, ts.ParameterManager(params), storage)
    finally:
        os.chdir(here)
    assert type(failed) is ts.CalibrationResult and failed.getObjectId() == "CalibResult_DEFAULT"
    assert len(list(run.iterdir())) == 1  # the failure dump
    request.quoteTableId = "NO_SUCH_TABLE"
    with pytest.raises(RuntimeError, match="NO_SUCH_TABLE"):
        ts.BaseCalibrator.calibrate(VAL, request, manager, ts.ParameterManager(params), storage)
