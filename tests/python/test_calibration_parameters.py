import json
import os

import pytest

import tessrin_swig as ts


def test_identities_and_calibration_types():
    cases = [
        (ts.VolatilityCalibratorGridParameter, "VolatilityCalibratorGridParameter", 0),
        (ts.VolatilityCalibratorSSVIParameter, "VolatilityCalibratorSSVIParameter", 1),
        (ts.VolatilityCalibratorBackboneParameter, "VolatilityCalibratorBackboneParameter", 4),
    ]
    for cls, name, calib_type in cases:
        p = cls()
        assert p.getClassName() == name
        assert p.getObjectId() == name + "_DEFAULT"
        assert p.getCalibType() == calib_type
        assert isinstance(p, ts.VolatilityCalibratorParameter)
        assert isinstance(p, ts.BaseParameter)
    assert isinstance(ts.VolatilityCalibratorBackboneParameter(), ts.VolatilityCalibratorSSVIParameter)
    with pytest.raises(AttributeError, match="No constructor defined"):
        ts.VolatilityCalibratorParameter()
    prep = ts.PreprocessingParameter()
    assert (prep.getObjectId(), prep.getClassName()) == ("PreprocessingParameter_DEFAULT", "PreprocessingParameter")
    assert ts.PreprocessingParameter("F").getObjectId() == "F"
    hw = ts.HullWhiteCalibrationParameter()
    assert (hw.getObjectId(), hw.getClassName()) == ("HullWhiteCalibrationParameter_DEFAULT",
                                                     "HullWhiteCalibrationParameter")


def test_defaults_and_attributes():
    ssvi = ts.VolatilityCalibratorSSVIParameter()
    assert ssvi.getObjectId() == "VolatilityCalibratorSSVIParameter_DEFAULT"
    assert (ssvi.nSpotStepsImpliedVol, ssvi.nTimeStepsPerYearImpliedVol) == (40, 20)
    assert ssvi.americanAsEuropean is True
    assert ssvi.calibrateToVols is False and ssvi.spreadDependentWeights is False
    lm = ssvi.lmParam
    assert isinstance(lm, ts.LevenbergMarquardtParameter)
    assert (lm.getObjectId(), lm.maxIter, lm.maxFEval) == ("VolatilityCalibratorSSVIParameter_DEFAULT", 200, 1000)
    assert lm.fTol == lm.xTol == lm.gTol == lm.epsfcn == 1e-6
    prep = ssvi.prepParam
    assert prep.getObjectId() == "VolatilityCalibratorSSVIParameter_DEFAULT_prepParam"
    assert (prep.minExpiry, prep.maxExpiry) == (0.25, 2.5)
    assert (prep.minCallMoneyness, prep.maxCallMoneyness, prep.minPutMoneyness, prep.maxPutMoneyness) == (
        0.95, 5.0, 0.0, 1.05)
    assert (prep.minNumberOfQuotesPerExpiry, prep.targetNumberOfPutQuotesPerExpiry,
            prep.targetNumberOfCallQuotesPerExpiry) == (5, 50, 50)
    assert (prep.atmfVolSpread, prep.wingVolSpread) == (0.25, 3.0)
    assert prep.exceptionLMNotConverged is False and prep.dilateSettleQuotes is False

    grid = ts.VolatilityCalibratorGridParameter()
    assert grid.getObjectId() == "VolatilityCalibratorGridParameter_DEFAULT"
    assert (grid.nSpotStepsImpliedVol, grid.nTimeStepsPerYearImpliedVol) == (120, 60)
    assert grid.prepParam.getObjectId() == "VolatilityCalibratorGridParameter_DEFAULT_prepParam"
    grid.problemType = "LP"
    grid.nStrikes = 12
    grid.closeToBid = -1
    grid.useFixedGrid = True
    assert (grid.problemType, grid.nStrikes, grid.closeToBid, grid.useFixedGrid) == ("LP", 12, -1, True)
    with pytest.raises((OverflowError, TypeError)):
        grid.nStrikes = -1
    with pytest.raises(TypeError):
        grid.minVol = "low"


def test_member_assignment_shares_the_object():
    ssvi = ts.VolatilityCalibratorSSVIParameter()
    prep = ts.PreprocessingParameter("MINE")
    ssvi.prepParam = prep
    prep.minExpiry = 0.5
    assert ssvi.prepParam.minExpiry == 0.5
    lm = ts.LevenbergMarquardtParameter("LM")
    ssvi.lmParam = lm
    lm.maxIter = 3
    assert ssvi.lmParam.maxIter == 3
    ssvi.lmParam = None
    assert ssvi.lmParam is None


def test_default_environment_hands_out_the_most_derived_proxies():
    pm = ts.ParameterManager()
    cases = [
        ("VolatilityCalibratorGridParameter_DEFAULT", ts.VolatilityCalibratorGridParameter),
        ("VolatilityCalibratorSSVIParameter_DEFAULT", ts.VolatilityCalibratorSSVIParameter),
        ("YieldCurveCalibrationParameter_DEFAULT", ts.BaseParameter),
        ("HullWhiteCalibrationParameter_DEFAULT", ts.BaseParameter),
    ]
    for obj_id, cls in cases:
        p = pm.getCalibrationParameter(obj_id)
        assert type(p) is cls, obj_id
        assert p.getObjectId() == obj_id
    assert pm.getCalibrationParameter("HullWhiteCalibrationParameter_DEFAULT").getClassName() == (
        "HullWhiteCalibrationParameter")
    ssvi = pm.getCalibrationParameter("VolatilityCalibratorSSVIParameter_DEFAULT")
    assert ssvi.lmParam.maxIter == 200
    assert ssvi.getCalibType() == 1


def test_stored_parameters_come_back_as_their_class():
    store = ts.InMemoryInterface(False)
    backbone = ts.VolatilityCalibratorBackboneParameter()
    backbone.calibrateToVols = True
    store.addObject(backbone)
    store.addObject(ts.PreprocessingParameter("FILTER"))
    pm = ts.ParameterManager(store)
    got = pm.getCalibrationParameter("VolatilityCalibratorBackboneParameter_DEFAULT")
    assert type(got) is ts.VolatilityCalibratorBackboneParameter
    assert got.calibrateToVols is True
    assert got.getCalibType() == 4
    # The filter is one of the parameters without a candidate proxy of its own.
    assert type(pm.getCalibrationParameter("FILTER")) is ts.BaseParameter


def test_json_text_names_the_class_and_keeps_the_layout():
    grid = ts.VolatilityCalibratorGridParameter()
    grid.strikeInterpolation = "CUBIC"
    doc = json.loads(ts.Clonable.getString(grid))
    node = doc["value0"]
    assert node["polymorphic_name"] == "Finance::VolatilityCalibratorGridParameter"
    data = node["ptr_wrapper"]["data"]
    assert list(data) == ["cereal_class_version", "VolatilityCalibratorParameter", "problemType", "solverEps",
                          "closeToBid", "useFixedGrid", "minVol", "maxVol", "strikeInterpolation", "minStrike",
                          "maxStrike", "nStrikes", "nSmoothingSteps", "convexityCondition",
                          "calendarSpreadCondition"]
    assert data["strikeInterpolation"] == "CUBIC"
    prep = data["VolatilityCalibratorParameter"]["prepParam"]
    assert prep["polymorphic_id"] == 1073741824 and "polymorphic_name" not in prep

    # Without a registered name the Hull-White settings have no JSON text of their own.
    with pytest.raises(RuntimeError, match="Trying to save an unregistered polymorphic type"):
        ts.Clonable.getString(ts.HullWhiteCalibrationParameter())
