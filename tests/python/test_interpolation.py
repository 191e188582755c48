import math

import pytest

import tessrin_swig as ts
import _tessrin_swig as flat


def test_integer_constants():
    assert [ts._ExtrapolationType_NONE, ts._ExtrapolationType_CONSTANT, ts._ExtrapolationType_LINEAR,
            ts._ExtrapolationType_LINEARLOG, ts._ExtrapolationType_CONSTANT_DF] == [0, 1, 2, 3, 4]
    assert [ts._InterpolationType_CONSTANT, ts._InterpolationType_LINEAR, ts._InterpolationType_LINEARLOG,
            ts._InterpolationType_CONSTRAINED_SPLINE, ts._InterpolationType_HAGAN,
            ts._InterpolationType_HAGAN_DF] == [0, 1, 2, 3, 4, 5]
    assert ts.InterpolationType.HAGAN_DF == 5 and ts.ExtrapolationType.CONSTANT_DF == 4


@pytest.mark.parametrize("cls, x, y, points", [
    (ts.InterpolationLinear1D, [0, 1, 2], [0, 10, 40], {0.5: 5.0, 2: 40.0, 1.25: 17.5}),
    (ts.InterpolationMonotoneSpline1D, [0, 1, 2, 3], [0, 1, 1, 2], {0.5: 0.6875, 1.5: 1.0, 2.5: 1.3125}),
    (ts.InterpolationNaturalSpline1D, [0, 1, 2], [0, 1, 0], {0.5: 0.6875, 1.5: 0.6875, 2: 0.0}),
    (ts.InterpolationHagan1D, [0, 1, 2], [1, 2], {0.5: 1.0, 1.5: 2.0, 0: 0.5}),
])
def test_constructors_from_lists(cls, x, y, points):
    interp = cls(x, y)
    assert isinstance(interp, ts.Interpolation1D)
    assert isinstance(interp, ts.Clonable)
    for at, expected in points.items():
        assert interp.compute(at) == pytest.approx(expected, abs=1e-13)


def test_hagan_on_discount_factors():
    df = ts.InterpolationHagan1D_DF([0, 1, 2], [1, math.exp(-0.01), math.exp(-0.03)])
    assert isinstance(df, ts.InterpolationHagan1D)
    # Forward curve 0.005 + 0.01 t.
    for t in (0.0, 0.5, 1.0, 1.7, 2.0):
        assert df.compute(t) == pytest.approx(math.exp(-(0.005 * t + 0.005 * t * t)), abs=1e-11)
    assert df.interpolationType() is ts.InterpolationType.HAGAN_DF


def test_types_come_back_as_enum_members():
    lin = ts.InterpolationLinear1D([0, 1], [1, 2])
    assert lin.interpolationType() is ts.InterpolationType.LINEAR
    assert lin.extrapolationType() is ts.ExtrapolationType.NONE
    assert ts.InterpolationMonotoneSpline1D([0, 1, 2], [0, 1, 0]).interpolationType() is \
        ts.InterpolationType.CONSTRAINED_SPLINE
    assert ts.InterpolationNaturalSpline1D([0, 1, 2], [0, 1, 0]).interpolationType() is \
        ts.InterpolationType.CONSTRAINED_SPLINE
    assert ts.InterpolationHagan1D([0, 1], [1]).interpolationType() is ts.InterpolationType.HAGAN
    assert lin.getClassName() == "InterpolationLinear1D"


def test_library_errors_are_runtime_errors():
    lin = ts.InterpolationLinear1D([0, 1, 2], [0, 10, 40])
    with pytest.raises(RuntimeError, match="Error: Extrapolation::NONE: x value 3 for interpolation"):
        lin.compute(3)
    with pytest.raises(RuntimeError, match="gridpoints are not monotonically increasing: 1 1 at position 1"):
        ts.InterpolationLinear1D([1, 1, 2], [0, 1, 2])
    with pytest.raises(RuntimeError, match="does not match yValues.size"):
        ts.InterpolationLinear1D([0, 1, 2], [0, 1])
    with pytest.raises(RuntimeError, match="number of x-values must be > 2"):
        ts.InterpolationMonotoneSpline1D([0, 1], [0, 1])
    with pytest.raises(RuntimeError, match="x-value is not within interpolation domain"):
        ts.InterpolationNaturalSpline1D([0, 1, 2], [0, 1, 0]).compute(2.5)
    with pytest.raises(RuntimeError, match="x outside domain and Extrapolation::NONE"):
        ts.InterpolationHagan1D([0, 1, 2], [1, 2]).compute(-1)
    with pytest.raises(TypeError):
        ts.InterpolationLinear1D("abc", [1])


CLASSES = [
    (ts.InterpolationLinear1D, [0, 1, 2, 3], [1, 0.97, 0.93, 0.9]),
    (ts.InterpolationMonotoneSpline1D, [0, 1, 2, 3], [1, 0.97, 0.93, 0.9]),
    (ts.InterpolationNaturalSpline1D, [0, 1, 2, 3], [1, 0.97, 0.93, 0.9]),
    (ts.InterpolationHagan1D, [0, 1, 2, 3], [0.01, 0.02, 0.015]),
    (ts.InterpolationHagan1D_DF, [0, 1, 2, 3], [1, 0.97, 0.93, 0.9]),
]


@pytest.mark.parametrize("cls, x, y", CLASSES)
def test_a_nan_point_fails_alike(cls, x, y):
    with pytest.raises(RuntimeError, match="^Exception Error: interpolation at a point that is not a number: "):
        cls(x, y).compute(math.nan)


@pytest.mark.parametrize("cls, x, y", [c for c in CLASSES if c[0] is not ts.InterpolationHagan1D_DF
                                       and c[0] is not ts.InterpolationHagan1D])
@pytest.mark.parametrize("bad", [math.nan, math.inf, -math.inf])
def test_values_and_nodes_that_are_not_finite_are_refused(cls, x, y, bad):
    with pytest.raises(RuntimeError, match="^Exception Error: interpolation value 1 is not finite: "):
        cls(x, [y[0], bad] + y[2:])
    with pytest.raises(RuntimeError, match="^Exception Error: gridpoints are not monotonically increasing: 0 nan at "):
        cls([0, math.nan] + x[2:], y)


def test_object_argument_of_the_type_accessors():
    for name in ("Interpolation1D_interpolationType", "Interpolation1D_extrapolationType"):
        with pytest.raises(TypeError, match="in method '%s', argument 1 of type "
                                            "'Interpolation::Interpolation1D const \\*'" % name):
            getattr(flat, name)(None)


def test_interpolation1d_has_no_constructor():
    with pytest.raises(AttributeError):
        ts.Interpolation1D()
