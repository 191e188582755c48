import json
import math
import re

import pytest

import tessrin_swig as ts


def at(y, m, d):
    return ts.ptime(y, m, d, 0, 0, 0)


REF = at(2024, 1, 2)


def yf(a, b):
    return ts.DayCounter(ts.DayCounterType.Act365Fixed).yf(a, b)


@pytest.fixture
def fwd():
    return ts.EquityForwardCurve(REF, 100.0)


@pytest.fixture
def ssvi():
    return ts.VolatilityParametrizationSSVI([0.5, 1.0, 2.0], [0.3, 0.25, 0.22], -0.5, 1.0, 0.5)


def test_parametrizations():
    flat = ts.VolatilityParametrizationFlat(0.25)
    assert flat.getClassName() == "VolatilityParametrizationFlat"
    assert flat.calcImpliedVol(3.0, 0.5) == 0.25

    term = ts.VolatilityParametrizationTerm([1.0, 2.0], [0.2, 0.3])
    assert term.getClassName() == "VolatilityParametrizationTerm"
    assert list(term.getExpiryTimes()) == [1.0, 2.0]
    assert list(term.getAtmfVols()) == [0.2, 0.3]
    assert term.calcImpliedVol(3.0, 1.0) == pytest.approx(math.sqrt(0.32 / 3.0), rel=1e-14)

    ssvi = ts.VolatilityParametrizationSSVI([1.0], [0.2], -0.5, 1.0, 0.5)
    assert ssvi.getClassName() == "VolatilityParametrizationSSVI"
    assert (ssvi.getRho(), ssvi.getEta(), ssvi.getGamma()) == (-0.5, 1.0, 0.5)
    phi = 1.0 / (0.2 * math.sqrt(1.04))
    up = math.sqrt(0.02 * (1 - 0.05 * phi + math.sqrt((0.1 * phi - 0.5) ** 2 + 0.75)))
    assert ssvi.calcImpliedVol(1.0, math.exp(0.1)) == pytest.approx(up, rel=1e-13)
    assert ssvi.calcImpliedVol(1.0, 1.0) == pytest.approx(0.2, rel=1e-14)


def test_parametrization_errors():
    with pytest.raises(RuntimeError,
                       match=r"^Assertion failed volatility must be positive! The VolatilityParametrizationFlat is "
                             r"given the volatility 0; "):
        ts.VolatilityParametrizationFlat(0.0)
    with pytest.raises(RuntimeError, match=r"^Exception violation of parameter contraints: 0 < gamma < 1.0, "):
        ts.VolatilityParametrizationSSVI([1.0], [0.2], 0.9, 1.2, 0.5)
    with pytest.raises(RuntimeError, match=r"^Exception violation of parameter contraints: abs\(rho\) <= 1, eta >= 0, "
                                           r"rho is 1.5, eta is 0.5: "):
        ts.VolatilityParametrizationSSVI([1.0], [0.2], 1.5, 0.5, 0.5)
    with pytest.raises(RuntimeError, match=r"^Exception Error: ATMF volatility -0.2 at time 1 must not be negative: "):
        ts.VolatilityParametrizationTerm([1.0], [-0.2])
    with pytest.raises(RuntimeError, match=r"^Exception Error: xStrike must be positive, xStrike is -1: "):
        ts.VolatilityParametrizationTerm([1.0], [0.2]).calcImpliedVol(1.0, -1.0)
    with pytest.raises(RuntimeError, match=r"^Exception Error: xStrike must be positive, xStrike is nan: "):
        ts.VolatilityParametrizationSSVI([1.0], [0.2], 0.0, 1.0, 0.5).calcImpliedVol(1.0, float("nan"))
    with pytest.raises(RuntimeError, match=r"^Exception Error: at least one expiry is required!: "):
        ts.VolatilityParametrizationTerm([], [])
    with pytest.raises(RuntimeError, match=r"^Exception Error: ATMF total variance must not decrease in time"):
        ts.VolatilityParametrizationTerm([1.0, 2.0], [0.2, float("nan")])
    with pytest.raises(AttributeError, match="No constructor defined"):
        ts.VolatilityParametrization()


def test_from_vol_parametrization(ssvi):
    base = ts.VolatilitySurface("VOL", REF, ts.EquityForwardCurve(REF, 100.0), "Act365Fixed",
                                ssvi).getVolParametrization()
    assert base.getClassName() == "VolatilityParametrizationSSVI"
    same = ts.VolatilityParametrizationSSVI.fromVolParametrization(base)
    assert isinstance(same, ts.VolatilityParametrizationSSVI)
    assert same.getRho() == -0.5
    for other in (ts.VolatilityParametrizationFlat(0.2), ts.VolatilityParametrizationTerm([1.0], [0.2]), None):
        with pytest.raises(RuntimeError, match=r"^Exception Given parametrization must be ssvi parametrization: "):
            ts.VolatilityParametrizationSSVI.fromVolParametrization(other)


def test_surface_over_a_forward_curve(fwd, ssvi):
    vol = ts.VolatilitySurface("VOL", REF, fwd, "ACT365FIXED", ssvi)
    assert vol.getClassName() == "VolatilitySurface"
    assert vol.getType() == "VOLATILITY"
    assert vol.getObjectId() == "VOL"
    assert vol.getCalibrationDate() == REF
    assert vol.getDayCounterType() == "Act365Fixed"
    assert vol.getDayCounter().yf(REF, at(2025, 1, 1)) == yf(REF, at(2025, 1, 1))
    assert vol.getForwardCurve().getRefSpot() == 100.0
    assert vol.getBackBone() is None
    assert vol.getVolParametrization().getClassName() == "VolatilityParametrizationSSVI"
    calc, expiry = at(2024, 6, 3), at(2025, 7, 1)
    for x in (0.8, 1.0, 1.25):
        assert vol.calcImpliedVol(calc, expiry, x) == ssvi.calcImpliedVol(yf(calc, expiry), x)


def test_surface_errors(fwd, ssvi):
    with pytest.raises(RuntimeError, match=r"^Exception Error: could not parse DayCounter::Type Act999; accepted values "
                                           r"\(in any letter case\): ActAct, Act365Fixed, Act360, 30U360, 30E360, Act252: "):
        ts.VolatilitySurface("VOL", REF, fwd, "Act999", ssvi)
    with pytest.raises(RuntimeError, match=r"^Assertion failed ForwardCurve cannot be NULL: "):
        ts.VolatilitySurface("VOL", REF, None, "Act365Fixed", ssvi)
    with pytest.raises(RuntimeError, match=r"^Assertion failed volatility parametrization must not be null!: "):
        ts.VolatilitySurface("VOL", REF, fwd, "Act365Fixed", None)
    with pytest.raises(TypeError):
        ts.VolatilitySurface("VOL", REF, fwd, "Act365Fixed")
    vol = ts.VolatilitySurface("VOL", REF, fwd, "Act365Fixed", ssvi)
    with pytest.raises(RuntimeError, match=r"calcDate<refDate not possible!"):
        vol.calcImpliedVol(at(2023, 1, 2), at(2025, 1, 2), 1.0)


def test_save_and_load(fwd, ssvi, tmp_path):
    vol = ts.VolatilitySurface("VOL", REF, fwd, "Act365Fixed", ssvi)
    path = str(tmp_path / "vol.json")
    ts.VolatilitySurface.save(path, vol)
    with open(path) as f:
        doc = json.load(f)
    node = doc["value0"]
    assert node["polymorphic_id"] == 1073741824
    data = node["ptr_wrapper"]["data"]
    assert list(data) == ["cereal_class_version", "MarketDataObject", "fwdCurve_", "dcType_", "volParam_",
                          "backBone_"]
    assert data["volParam_"]["polymorphic_name"] == "Finance::VolatilityParametrizationSSVI"
    assert data["backBone_"] == {"polymorphic_id": 0}
    back = ts.VolatilitySurface.load(path)
    assert isinstance(back, ts.VolatilitySurface)
    assert back.getDayCounterType() == "Act365Fixed"
    for x in (0.7, 1.0, 1.3):
        assert back.calcImpliedVol(REF, at(2026, 3, 2), x) == vol.calcImpliedVol(REF, at(2026, 3, 2), x)
    # Saved again, the loaded surface gives the same document, UID included.
    again = str(tmp_path / "again.json")
    ts.VolatilitySurface.save(again, back)
    with open(path) as a, open(again) as b:
        assert a.read() == b.read()
    ts.VolatilitySurface.save(path, None)
    with pytest.raises(RuntimeError, match="the file holds no object"):
        ts.VolatilitySurface.load(path)


def test_load_refuses_a_surface_without_forward_curve(fwd, tmp_path):
    path = str(tmp_path / "vol.json")
    ts.VolatilitySurface.save(path, ts.VolatilitySurface("VOL", REF, fwd, "Act365Fixed",
                                                         ts.VolatilityParametrizationFlat(0.2)))
    with open(path) as f:
        doc = json.load(f)
    doc["value0"]["ptr_wrapper"]["data"]["fwdCurve_"] = {"polymorphic_id": 0}
    with open(path, "w") as f:
        json.dump(doc, f)
    with pytest.raises(RuntimeError, match=r"^JSON file '" + re.escape(path) + r"': Assertion failed ForwardCurve "
                                           r"cannot be NULL: .*, at value0\.ptr_wrapper\.data$"):
        ts.VolatilitySurface.load(path)
