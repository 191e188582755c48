import math
import os

import pytest

import tessrin_swig as ts


def at(y, m, d):
    return ts.ptime(y, m, d, 0, 0, 0)


REF = at(2024, 1, 15)
EXPIRY = at(2025, 1, 14)  # 365 days: one year under Act365Fixed


def forward(spot, ref=REF):
    # No rates: the forward is the spot less the dividends gone ex.
    div = ts.DividendTable("DIV", REF, [at(2024, 7, 15), at(2025, 7, 15)], [], [2.0, 3.0], [], [])
    return ts.EquityForwardCurve(ref, spot, None, None, div)


def flat_surface(vol=0.25, spot=100.0):
    return ts.VolatilitySurface("SX5E", REF, forward(spot), "Act365Fixed", ts.VolatilityParametrizationFlat(vol))


def ssvi_surface():
    param = ts.VolatilityParametrizationSSVI([0.5, 1.0, 2.0], [0.22, 0.2, 0.19], -0.4, 1.0, 0.4)
    return ts.VolatilitySurface("SSVI", REF, forward(100.0), "Act365Fixed", param)


def test_forward_shifted_surface_keeps_the_x_strike_volatilities():
    base = ssvi_surface()
    shifted = ts.VolatilitySurface.createVolatilitySurfaceShiftedFwd(base, forward(110.0))
    assert isinstance(shifted, ts.VolatilitySurface)
    assert shifted.getClassName() == "VolatilitySurfaceShiftedFwd"
    assert shifted.getObjectId() == "SSVI"
    assert shifted.getForwardCurve().getRefSpot() == 110.0
    assert shifted.getCalibrationDate() == REF
    # The module's stickiness is the x-strike: volatilities stay where they were.
    for x in (0.7, 1.0, 1.3):
        assert shifted.calcImpliedVol(REF, EXPIRY, x) == base.calcImpliedVol(REF, EXPIRY, x)
    # A second shift re-targets the unshifted surface.
    again = ts.VolatilitySurface.createVolatilitySurfaceShiftedFwd(shifted, forward(120.0))
    assert again.getForwardCurve().getRefSpot() == 120.0
    assert again.calcImpliedVol(REF, EXPIRY, 0.9) == base.calcImpliedVol(REF, EXPIRY, 0.9)


def test_forward_shifted_surface_errors():
    with pytest.raises(RuntimeError, match=r"^Exception unshifted vol must not be empty: "):
        ts.VolatilitySurface.createVolatilitySurfaceShiftedFwd(None, forward(110.0))
    with pytest.raises(RuntimeError, match=r"^Assertion failed ForwardCurve cannot be NULL: "):
        ts.VolatilitySurface.createVolatilitySurfaceShiftedFwd(flat_surface(), None)


def test_forward_shifted_surface_saves_and_loads(tmp_path):
    shifted = ts.VolatilitySurface.createVolatilitySurfaceShiftedFwd(ssvi_surface(), forward(110.0))
    path = str(tmp_path / "shifted.json")
    ts.VolatilitySurface.save(path, shifted)
    with open(path) as f:
        text = f.read()
    assert '"polymorphic_name": "Finance::VolatilitySurfaceShiftedFwd"' in text
    assert text.count("Finance::VolatilityParametrizationSSVI") == 1
    back = ts.VolatilitySurface.load(path)
    assert back.getClassName() == "VolatilitySurfaceShiftedFwd"
    assert back.getObjectId() == "SSVI"
    assert back.getForwardCurve().getRefSpot() == 110.0
    for x in (0.8, 1.0, 1.25):
        assert back.calcImpliedVol(REF, EXPIRY, x) == shifted.calcImpliedVol(REF, EXPIRY, x)


def test_bucket_shifted_surface_spreads_one_shift_over_the_buckets():
    base = ssvi_surface()
    strikes, maturities = [0.8, 1.0, 1.2], [0.5, 1.0, 2.0]
    surf = ts.VolatilitySurfaceBucketShifted(vol=base, strikeBuckets=strikes, maturityBuckets=maturities,
                                             shiftSize=0.01)
    assert isinstance(surf, ts.VolatilitySurface)
    assert surf.getClassName() == "VolatilitySurfaceBucketShifted"
    assert surf.getObjectId() == "SSVI_shifted"
    for kernel in (lambda: surf.setRBF(xScale=10.0, tScale=1.0),
                   lambda: surf.setSimpleExponentialLocalSupport(xScale=1.0, tScale=1.0)):
        kernel()
        for x, expiry in ((1.0, EXPIRY), (0.9, at(2024, 10, 1)), (1.1, at(2026, 3, 1)), (2.0, at(2030, 1, 1))):
            spread = 0.0
            for i in range(3):
                for j in range(3):
                    surf.setBucket(i=i, j=j)
                    spread += surf.calcImpliedVol(REF, expiry, x) - base.calcImpliedVol(REF, expiry, x)
            assert spread == pytest.approx(0.01, abs=1e-14)
    # On its own node the exponential bucket takes the whole shift.
    surf.setBucket(1, 1)
    assert surf.calcImpliedVol(REF, EXPIRY, 1.0) == pytest.approx(base.calcImpliedVol(REF, EXPIRY, 1.0) + 0.01,
                                                                  abs=1e-15)
    # A bucket-shifted surface is a surface like any other.
    on_new_forward = ts.VolatilitySurface.createVolatilitySurfaceShiftedFwd(surf, forward(105.0))
    assert on_new_forward.calcImpliedVol(REF, EXPIRY, 1.0) == surf.calcImpliedVol(REF, EXPIRY, 1.0)


def test_bucket_shifted_surface_errors():
    surf = ts.VolatilitySurfaceBucketShifted(flat_surface(), [0.8, 1.0, 1.2], [0.5, 1.0], 0.01)
    with pytest.raises(RuntimeError, match=r"^Exception Please specify a bucket first\.: "):
        surf.setBucket(0, 0)
    with pytest.raises(RuntimeError, match=r"^Exception Please specify a bucket first\.: "):
        surf.calcImpliedVol(REF, EXPIRY, 1.0)
    surf.setSimpleExponentialLocalSupport(1.0, 1.0)
    with pytest.raises(RuntimeError, match=r"^Exception Strike-index for bucket larger than strike grid\.: "):
        surf.setBucket(3, 0)
    with pytest.raises(RuntimeError, match=r"^Exception Expiry-index for bucket larger than strike grid\.: "):
        surf.setBucket(0, 2)
    with pytest.raises((OverflowError, TypeError)):
        surf.setBucket(-1, 0)
    with pytest.raises(RuntimeError, match=r"^Assertion failed xScale must be a finite number >= 0"):
        surf.setRBF(float("nan"), 1.0)
    with pytest.raises(RuntimeError, match=r"^Exception base vol must not be empty: "):
        ts.VolatilitySurfaceBucketShifted(None, [1.0], [1.0], 0.01)
    with pytest.raises(RuntimeError, match=r"^Assertion failed Empty x-buckets not allowed!: "):
        ts.VolatilitySurfaceBucketShifted(flat_surface(), [], [1.0], 0.01).setRBF(1.0, 1.0)
    # A shift that would take the volatility below zero is refused.
    down = ts.VolatilitySurfaceBucketShifted(flat_surface(0.2), [1.0], [1.0], -0.3)
    down.setRBF(1.0, 1.0)
    with pytest.raises(RuntimeError, match=r"^Exception Shifted volatility"):
        down.calcImpliedVol(REF, EXPIRY, 1.0)
    # The parallel-shifted surface has no Python class.
    assert not hasattr(ts, "VolatilitySurfaceShifted")


def test_bucket_shifted_surface_is_not_persistent(tmp_path):
    surf = ts.VolatilitySurfaceBucketShifted(flat_surface(), [1.0], [1.0], 0.01)
    surf.setRBF(1.0, 1.0)
    path = tmp_path / "bucket.json"
    with pytest.raises(RuntimeError, match="^Exception VolatilitySurfaceBucketShifted has no file of its own: it "
                                           "cannot be saved, nor what holds it: "):
        ts.VolatilitySurface.save(str(path), surf)
    assert not path.exists()
    assert os.listdir(str(tmp_path)) == []
