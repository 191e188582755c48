import json
import math

import pytest

import tessrin_swig as ts

STRIKES = [0.5, 1.0, 1.5]


def flat_rows(*vols):
    return [STRIKES] * len(vols), [[v] * len(STRIKES) for v in vols]


def test_time_slice_interpolates_total_variance():
    strikes, volas = flat_rows(0.2, 0.3)
    p = ts.VolatilityParametrizationTimeSlice([1.0, 2.0], strikes, volas, "LINEAR")
    assert p.getClassName() == "VolatilityParametrizationTimeSlice"
    # Halfway in time: (0.04 + (0.18 - 0.04) / 2) / 1.5.
    assert p.calcImpliedVol(1.5, 1.0) == pytest.approx(math.sqrt(0.11 / 1.5), rel=1e-15)
    assert p.calcImpliedVol(1.0, 0.7) == pytest.approx(0.2, rel=1e-15)
    assert p.calcImpliedVol(0.0, 1.2) == pytest.approx(0.2, rel=1e-15)
    assert p.calcImpliedVol(9.0, 1.2) == pytest.approx(0.3, rel=1e-15)


def test_time_slice_default_spline_and_wings():
    # A natural cubic spline through (0.8, 0.3), (1.0, 0.2), (1.2, 0.25): at 0.9 it lies
    # 0.01 * 1.5 * 5.625 / 6 below the chord; the same rows in linear give the chord itself.
    strikes, volas = [[0.8, 1.0, 1.2]], [[0.3, 0.2, 0.25]]
    natural = ts.VolatilityParametrizationTimeSlice([1.0], strikes, volas)
    linear = ts.VolatilityParametrizationTimeSlice([1.0], strikes, volas, "LINEAR")
    assert natural.calcImpliedVol(1.0, 0.9) == pytest.approx(0.25 - 0.01 * 1.5 * 5.625 / 6.0, rel=1e-13)
    assert linear.calcImpliedVol(1.0, 0.9) == pytest.approx(0.25, rel=1e-14)
    # Left of the first strike the linear slice continues the variance line 0.09 - 0.3 (x - 0.8).
    assert linear.calcImpliedVol(1.0, 0.5) ** 2 == pytest.approx(0.18, rel=1e-12)


@pytest.mark.parametrize(
    "times, strikes, volas, message",
    [
        ([1.0, 2.0], [STRIKES], [[0.2, 0.2, 0.2]], "Exception Error: wrong array dimensions"),
        ([1.0], [STRIKES], [[0.2, 0.2]], "Exception Error: wrong array dimensions"),
        ([], [], [], "Assertion failed no slice parametrizations given!"),
        ([1.0], [STRIKES], [[0.2, 0.2, 0.2]], None),
    ],
)
def test_time_slice_refuses_bad_tables(times, strikes, volas, message):
    if message is None:
        assert ts.VolatilityParametrizationTimeSlice(times, strikes, volas).calcImpliedVol(1.0, 1.0) == 0.2
        return
    with pytest.raises(RuntimeError) as err:
        ts.VolatilityParametrizationTimeSlice(times, strikes, volas)
    assert str(err.value).startswith(message + ": ")


def test_time_slice_errors_reach_python():
    strikes, volas = flat_rows(0.2)
    with pytest.raises(RuntimeError, match="^Exception Error initializing VolSliceParametrizationSpline from given data: "
                       "Exception Unknown spline type: cubic"):
        ts.VolatilityParametrizationTimeSlice([1.0], strikes, volas, "cubic")
    p = ts.VolatilityParametrizationTimeSlice([1.0], strikes, volas, "LINEAR")
    with pytest.raises(RuntimeError, match="^Exception Error: xStrike must be positive, xStrike is 0: "):
        p.calcImpliedVol(1.0, 0.0)
    with pytest.raises(TypeError):
        ts.VolatilityParametrizationTimeSlice([1.0], [[0.5, "a", 1.5]], volas)


def test_surface_over_time_slices_reads_saves_and_loads(tmp_path):
    ref = ts.ptime(2024, 1, 2, 0, 0, 0)
    expiry = ts.ptime(2025, 7, 2, 0, 0, 0)
    dc = ts.DayCounter(ts.DayCounterType.Act365Fixed)
    strikes, volas = [[0.8, 1.0, 1.2], [0.7, 1.0, 1.4]], [[0.3, 0.2, 0.25], [0.28, 0.22, 0.24]]
    param = ts.VolatilityParametrizationTimeSlice([1.0, 2.0], strikes, volas, "LINEAR")
    vol = ts.VolatilitySurface("VOL", ref, ts.EquityForwardCurve(ref, 100.0), "Act365Fixed", param)
    assert vol.getVolParametrization().getClassName() == "VolatilityParametrizationTimeSlice"
    t = dc.yf(ref, expiry)
    # At the money: the slices give 0.2 at T = 1 and 0.22 at T = 2.
    w = 0.04 + (0.22 ** 2 * 2.0 - 0.04) * (t - 1.0)
    assert vol.calcImpliedVol(ref, expiry, 1.0) == pytest.approx(math.sqrt(w / t), rel=1e-14)
    path = str(tmp_path / "timeslice.json")
    ts.VolatilitySurface.save(path, vol)
    with open(path) as f:
        doc = json.load(f)
    data = doc["value0"]["ptr_wrapper"]["data"]["volParam_"]["ptr_wrapper"]["data"]
    assert list(data) == ["cereal_class_version", "VolatilityParametrization", "parametrization_", "expiryTimes_"]
    assert [s["ptr_wrapper"]["data"]["strikes_"] for s in data["parametrization_"]] == strikes
    back = ts.VolatilitySurface.load(path)
    for x in (0.5, 0.9, 1.0, 1.3, 2.0):
        assert back.calcImpliedVol(ref, expiry, x) == vol.calcImpliedVol(ref, expiry, x)
