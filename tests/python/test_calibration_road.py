import json
import os

import pytest

import tessrin_swig as ts


def at(y, m, d):
    return ts.ptime(y, m, d, 0, 0, 0)


CAL = at(2020, 1, 31)


class NoSpots(ts.SpotInterface):
    def getReferenceSpot(self, udlKey, timeStamp):
        return -1.0


@pytest.fixture
def road(tmp_path, monkeypatch):
    """An empty market, the default parameters and a working folder of its own."""
    monkeypatch.chdir(tmp_path)
    spots = NoSpots()
    mdm = ts.MarketDataManager(ts.InMemoryInterface(False), ts.InMemoryInterface(False), spots, CAL)
    return dict(mdm=mdm, pm=ts.ParameterManager(), store=ts.CalibrationStorage(), folder=tmp_path, spots=spots)


def test_empty_result():
    result = ts.CalibrationResult()
    assert result.getClassName() == "CalibrationResult"
    assert result.getObjectId() == "CalibResult_DEFAULT"
    assert isinstance(result, ts.BaseObject)


def test_bases_without_constructors():
    for cls in (ts.CalibrationRequest, ts.BaseCalibrationData, ts.BaseCalibrator):
        with pytest.raises(AttributeError):
            cls()


def test_full_calibrate_without_managers_gives_the_empty_result(road):
    # No managers: the empty result comes back.
    for args in ([CAL, None, None, road["pm"], road["store"]],
                 [CAL, None, road["mdm"], None, road["store"]],
                 [CAL, None, road["mdm"], road["pm"], None]):
        result = ts.BaseCalibrator.calibrate(*args)
        assert type(result) is ts.CalibrationResult
        assert result.getObjectId() == "CalibResult_DEFAULT"
    assert os.listdir(road["folder"]) == []


def test_calibrate_overloads_refuse_other_argument_lists(road):
    full = [CAL, None, road["mdm"], road["pm"], road["store"]]
    for args in ([], full[:2], full[:3], full[:4], full + [None, None], [None] + full[1:], [CAL],
                 [ts.CalibrationResult()], full + [road["pm"]]):
        with pytest.raises(TypeError, match="BaseCalibrator_calibrate"):
            ts.BaseCalibrator.calibrate(*args)


def test_calibrate_and_get_data_take_a_specification_manager(road):
    specs = ts.SpecificationManager(ts.InMemoryInterface(False))
    for manager in (None, specs):
        # No request: gathering fails, and both calls say why.
        with pytest.raises(RuntimeError, match="^Exception CalibrationRequest must not be null"):
            ts.BaseCalibrator.calibrate(CAL, None, road["mdm"], road["pm"], road["store"], manager)
        with pytest.raises(RuntimeError, match="^Exception CalibrationRequest must not be null"):
            ts.BaseCalibrator.getCalibrationData(CAL, None, road["mdm"], road["pm"], road["store"], manager)


def test_calibrate_from_data_and_get_data_raise(road):
    with pytest.raises(RuntimeError, match="^Assertion failed calibrationData must not be null!"):
        ts.BaseCalibrator.calibrate(None)
    # Gathering fails without a request: logged, then raised with its text.
    with pytest.raises(RuntimeError, match="^Exception CalibrationRequest must not be null"):
        ts.BaseCalibrator.getCalibrationData(CAL, None, road["mdm"], road["pm"], road["store"])
    with pytest.raises(RuntimeError, match="^Exception calibStore must not be None!"):
        ts.BaseCalibrator.getCalibrationData(CAL, None, road["mdm"], road["pm"], None)
    with pytest.raises(ValueError, match="invalid null reference in method 'BaseCalibrator_getCalibrationData', "
                                         "argument 1 of type 'ptime const &'"):
        ts.BaseCalibrator.getCalibrationData(None, None, road["mdm"], road["pm"], road["store"])
    with pytest.raises(TypeError):
        ts.BaseCalibrator.getCalibrationData(CAL, None, road["mdm"], road["pm"])


def test_save_and_load_of_calibration_data(tmp_path):
    path = str(tmp_path / "empty.json")
    ts.BaseCalibrationData.save(path, None)
    assert json.load(open(path)) == {"value0": {"polymorphic_id": 0}}
    with pytest.raises(RuntimeError, match="the file holds no object"):
        ts.BaseCalibrationData.load(path)
    with pytest.raises(RuntimeError, match="missing.json': the file cannot be opened for reading: it does not exist; "
                                           "check the name and the folder$"):
        ts.BaseCalibrationData.load(str(tmp_path / "missing.json"))
    # A name that no calibration-data class is registered under.
    with open(path, "w") as f:
        json.dump({"value0": {"polymorphic_id": 2147483649, "polymorphic_name": "Finance::NoSuchCalibrationData",
                              "ptr_wrapper": {"id": 2147483649, "data": {}}}}, f)
    with pytest.raises(RuntimeError, match="NoSuchCalibrationData"):
        ts.BaseCalibrationData.load(path)
    with pytest.raises(RuntimeError, match="Cannot open file"):
        ts.BaseCalibrationData.save(str(tmp_path / "no" / "such" / "folder.json"), None)
