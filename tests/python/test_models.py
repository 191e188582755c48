import json
import re

import pytest

import tessrin_swig as ts


def at(y, m, d):
    return ts.ptime(y, m, d, 0, 0, 0)


REF = at(2024, 1, 15)


def test_base_model_identity_and_defaults():
    m = ts.BaseModel()
    assert m.getModelType() == "NONE"
    assert m.getClassName() == "BaseModel"
    assert m.getObjectId() == ""
    assert m.getType() == "MODEL"
    assert m.getCategory() == "MODEL"
    values = ts.vectorDouble()
    with pytest.raises(RuntimeError, match=r"^Exception Not implemented!"):
        m.getParameters(values)
    with pytest.raises(RuntimeError, match=r"^Exception Not implemented!"):
        m.setParameters([1.0])
    with pytest.raises(RuntimeError, match=r"^Exception Not implemented!"):
        m.getParameterDescripion()


def test_base_model_saves_and_loads(tmp_path):
    path = str(tmp_path / "model.json")
    m = ts.BaseModel()
    ts.BaseModel.save(path, m)
    with open(path) as f:
        doc = json.load(f)
    node = doc["value0"]
    assert node["polymorphic_id"] == 1073741824
    data = node["ptr_wrapper"]["data"]
    assert data["modelT_"] == "NONE"
    assert data["dayCounter_"] == "Act365Fixed"
    back = ts.BaseModel.load(path)
    assert isinstance(back, ts.BaseModel)
    assert back.getModelType() == "NONE"
    # the stored type travels by name, letter case included
    for name, expected in (("HULL_WHITE", "HULL_WHITE"), ("CIR", "CIR")):
        data["modelT_"] = name
        with open(path, "w") as f:
            json.dump(doc, f)
        assert ts.BaseModel.load(path).getModelType() == expected
    data["modelT_"] = "Hull_White"
    with open(path, "w") as f:
        json.dump(doc, f)
    with pytest.raises(RuntimeError, match=r"^JSON file '" + re.escape(path) + r"': Exception Error in Fancy Enum; "
                                           r"accepted values: NONE, BLACK76, CIR, HULL_WHITE, "):
        ts.BaseModel.load(path)
    ts.BaseModel.save(path, None)
    with pytest.raises(RuntimeError, match="the file holds no object"):
        ts.BaseModel.load(path)


def test_calibration_storage_files_models_by_type_and_underlying(tmp_path):
    models = ts.InMemoryInterface(False)
    store = ts.CalibrationStorage(REF, models)
    path = str(tmp_path / "model.json")
    ts.BaseModel.save(path, ts.BaseModel())
    with open(path) as f:
        doc = json.load(f)
    doc["value0"]["ptr_wrapper"]["data"]["modelT_"] = "CIR"
    with open(path, "w") as f:
        json.dump(doc, f)
    cir = ts.BaseModel.load(path)
    store.add("EUR", cir)
    assert cir.getObjectId() == "CIR_EUR"
    got = store.get("EUR", "CIR")
    assert got.getObjectId() == "CIR_EUR"
    assert got.getModelType() == "CIR"
    with pytest.raises(RuntimeError, match=r"^Exception No object with id HULL_WHITE_EUR and object type MODEL"):
        store.get("EUR", "HULL_WHITE")
    with pytest.raises(RuntimeError, match=r"^Exception Error in Fancy Enum"):
        store.get("EUR", "cir")
    with pytest.raises(ValueError, match="invalid null reference in method 'CalibrationStorage_add', argument 3"):
        store.add("EUR", None)
    # the default storage stays usable by the pricing road and refuses models
    with pytest.raises(RuntimeError, match=r"^Exception CalibrationStorage has no data interface"):
        ts.CalibrationStorage().add("EUR", cir)


def test_hull_white_parameter_sets_are_made_by_the_library_only():
    for cls in (ts.HullWhiteParameters, ts.HullWhiteParametersConstCoeff, ts.HullWhiteParametersPwConstCoeff):
        with pytest.raises(AttributeError):
            cls()


def heston_document(tmp_path):
    """A saved Heston model, written in the file form of the model base."""
    path = str(tmp_path / "base.json")
    ts.BaseModel.save(path, ts.BaseModel())
    with open(path) as f:
        base = json.load(f)["value0"]["ptr_wrapper"]["data"]
    base["modelT_"] = "HESTON"
    base["value0"]["objId_"] = "HESTON_SX5E"
    params = {
        "cereal_class_version": 0,
        "initialSpot": 100.0,
        "shortVariance": 0.04,
        "longVariance": 0.25,
        "speedOfMeanReversion": 4.0,
        "volOfVar": 1.0,
        "correlation": -0.5,
    }
    data = {
        "cereal_class_version": 0,
        "value0": base,
        "params_": {"ptr_wrapper": {"id": 2147483650, "data": params}},
    }
    return {
        "value0": {
            "polymorphic_id": 2147483649,
            "polymorphic_name": "Finance::HestonModel",
            "ptr_wrapper": {"id": 2147483649, "data": data},
        }
    }


def test_heston_model_loads_saves_and_calibrates(tmp_path):
    doc = heston_document(tmp_path)
    path = str(tmp_path / "heston.json")
    with open(path, "w") as f:
        json.dump(doc, f)
    model = ts.BaseModel.load(path)
    assert isinstance(model, ts.BaseModel)
    assert model.getModelType() == "HESTON"
    assert model.getClassName() == "BaseModel"
    assert model.getObjectId() == "HESTON_SX5E"
    values = ts.vectorDouble()
    model.getParameters(values)
    assert list(values) == [0.04, 0.25, 4.0, 1.0, -0.5]
    assert list(model.getParameterDescripion()) == [
        "shortVariance", "longVariance", "speed of meanreversion", "vol of variance", "correlation"]
    with pytest.raises(RuntimeError, match=r"^Exception Heston parameter vector must have five elements\."):
        model.setParameters([0.1, 0.2, 0.3, 0.4])
    model.getParameters(values)
    assert list(values) == [0.04, 0.25, 4.0, 1.0, -0.5]

    # Saved again, the document is the one read; then with new parameters.
    again = str(tmp_path / "again.json")
    ts.BaseModel.save(again, model)
    with open(again) as f:
        assert json.load(f) == doc
    model.setParameters([0.09, 0.16, 2.0, 0.3, -0.2])
    ts.BaseModel.save(again, model)
    with open(again) as f:
        saved = json.load(f)["value0"]["ptr_wrapper"]["data"]["params_"]["ptr_wrapper"]["data"]
    assert [saved[k] for k in ("initialSpot", "shortVariance", "longVariance", "speedOfMeanReversion",
                               "volOfVar", "correlation")] == [100.0, 0.09, 0.16, 2.0, 0.3, -0.2]
    assert ts.BaseModel.load(again).getModelType() == "HESTON"


def test_heston_model_without_parameters_is_refused_at_use(tmp_path):
    doc = heston_document(tmp_path)
    doc["value0"]["ptr_wrapper"]["data"]["params_"] = {"ptr_wrapper": {"id": 0}}
    path = str(tmp_path / "heston.json")
    with open(path, "w") as f:
        json.dump(doc, f)
    model = ts.BaseModel.load(path)
    with pytest.raises(RuntimeError, match=r"^Exception HestonModel: the model has no parameters"):
        model.getParameters(ts.vectorDouble())
    with pytest.raises(RuntimeError, match=r"^Exception HestonModel: the model has no parameters"):
        model.setParameters([0.1, 0.2, 0.3, 0.4, 0.5])


def test_hull_white_model_file_counts_time_as_its_curve(tmp_path):
    """A Hull-White model file keeps the day counter it stores when it is its curve's, and Python reads it; a file
    that stores another is refused naming both, not read on the curve's clock without a word."""
    import os
    import runpy
    example = runpy.run_path(os.path.join(os.path.dirname(__file__), "..", "..", "examples",
                                          "callable_bond_hull_white.py"))
    valuation = example["VALUATION"]
    end = ts.ptime(2074, 1, 15, 0, 0, 0)
    for counter, stored, refused in [(ts.DayCounterType.Act365Fixed, "Act365Fixed", "Act360"),
                                     (ts.DayCounterType.Act360, "Act360", "Act365Fixed")]:
        curve = ts.DiscountCurve("EUR_OIS", valuation, [valuation, end], [1.0, 0.2], counter)
        doc = example["hull_white_document"]("HW", valuation, 0.03, 0.01, curve)
        base = doc["value0"]["ptr_wrapper"]["data"]["value0"]["value0"]
        for day_counter in (stored, refused):
            base["dayCounter_"] = day_counter
            path = str(tmp_path / ("hw-%s-%s.json" % (stored, day_counter)))
            with open(path, "w") as f:
                json.dump(doc, f)
            if day_counter == stored:
                assert ts.BaseModel.load(path).getDayCounterName() == stored
            else:
                with pytest.raises(RuntimeError, match=r"^JSON file '" + re.escape(path) + r"': Exception HullWhiteModel "
                                                       r"HW: the stored day counter "
                                                       + refused + " is not that of its curve, " + stored
                                                       + ": the model's parameters count time in the curve's years"):
                    ts.BaseModel.load(path)
