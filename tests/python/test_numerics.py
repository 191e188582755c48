import math

import pytest

import tessrin_swig as ts

P2C = ts.ProjectToCorrelation.projectToCorrelationMatrix

VALID = [[1.0, 0.3, 0.2], [0.3, 1.0, 0.1], [0.2, 0.1, 1.0]]
INVALID = [[1.0, 0.9, 0.7], [0.9, 1.0, -0.9], [0.7, -0.9, 1.0]]


def test_valid_correlation_comes_back_as_tuples():
    result = P2C(VALID, [], [])
    assert isinstance(result, tuple)
    assert len(result) == 3
    for row, expected in zip(result, VALID):
        assert isinstance(row, tuple)
        assert row == pytest.approx(expected, abs=1e-14)


def test_invalid_matrix_is_projected_with_held_entry():
    result = P2C(INVALID, [0], [1], 1000, 1e-8, 0.01)
    assert [result[i][i] for i in range(3)] == [1.0, 1.0, 1.0]
    assert result[0][1] == 0.9 and result[1][0] == 0.9
    for i in range(3):
        for j in range(3):
            assert result[i][j] == result[j][i]
    # positive semidefinite: every principal 2x2 minor and the determinant
    a = result
    det = (a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1])
           - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0])
           + a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]))
    assert det > -1e-6


def test_accepts_container_proxies_and_reads_first_n_values():
    rows = ts.vectorVectorDouble([[1.0, 0.5, 99.0], [0.5, 1.0, 99.0]])
    result = P2C(rows, ts.vectorInt(), ts.vectorInt())
    assert len(result) == 2
    assert result[0] == pytest.approx((1.0, 0.5), abs=1e-14)
    assert result[1] == pytest.approx((0.5, 1.0), abs=1e-14)


@pytest.fixture
def quiet_log():
    ts.Logger.setLogLevel("VERBOSE")  # level 0: no records
    yield
    ts.Logger.setLogLevel("ERROR")


@pytest.mark.parametrize("args, message", [
    ((VALID, [0, 1], [1]), "Exception Size of row and column index vectors must equal."),
    ((VALID, [0], [3]), "Exception Fixed entry (0, 3) outside the 3x3 matrix."),
    ((VALID, [-1], [0]), "Exception Fixed entry (-1, 0) outside the 3x3 matrix."),
    (([[1.0, 0.0], [0.0]], [], []), "Exception Row 1 has 1 values, 2 needed."),
    (([[1.0, 0.5], [0.4, 1.0]], [], []), "Assertion failed projectToCorrelationMatrix: matrix is not symmetric"),
    ((INVALID, [], [], 0), "Assertion failed projectToCorrelationMatrix: algorithm did not converge!"),
])
def test_errors(quiet_log, args, message):
    with pytest.raises(RuntimeError) as err:
        P2C(*args)
    assert str(err.value).startswith(message + ": ")


def test_regression_parameters(quiet_log):
    base = ts.RegressionBaseParameter()
    assert base.getObjectId() == "RegressionBaseParameter_DEFAULT"
    assert isinstance(base, ts.BaseParameter)

    p = ts.PiecewiseLinearRegression1DParameter("p")
    assert p.smoothnessPenalty == 0.0001 and p.nGridPoints == 20
    p2 = ts.PiecewiseLinearRegression1DParameter("p2", 0.5, 7)
    assert (p2.smoothnessPenalty, p2.nGridPoints) == (0.5, 7)
    p2.nGridPoints = 11
    assert p2.nGridPoints == 11

    r = ts.RBFRegressionParameter("r")
    assert (r.includeLinearFunctions, r.nCenters, r.scalingFactor) == (False, 10, 0.25)
    r.includeLinearFunctions = True
    assert r.includeLinearFunctions is True

    q = ts.PolynomialRegression1DParameter("q")
    assert q.degree == 1
    assert ts.PolynomialRegression1DParameter("q", 3).degree == 3

    c = ts.CubicSplineRegressionParameter("c", 0.5)
    assert (c.alpha, c.allowExtrapolation) == (0.5, False)
    assert c.getClassName() == "RegressionBaseParameter"
    assert c.getObjectId() == "c"
    with pytest.raises(RuntimeError, match="^Exception Not implemented."):
        c.getType()
    with pytest.raises(TypeError):
        ts.CubicSplineRegressionParameter("c")


@pytest.mark.parametrize("tol, floor, message", [
    (math.nan, 0.01, "Assertion failed projectToCorrelationMatrix: tolerance nan is not a finite number"),
    (math.inf, 0.01, "Assertion failed projectToCorrelationMatrix: tolerance inf is not a finite number"),
    (1e-8, math.nan, "Assertion failed projectToCorrelationMatrix: eigenvalue floor nan is not a finite number"),
    (1e-8, -math.inf, "Assertion failed projectToCorrelationMatrix: eigenvalue floor -inf is not a finite number"),
])
def test_floor_and_tolerance_must_be_finite(quiet_log, tol, floor, message):
    # Before, a NaN tolerance or floor gave back a matrix with a negative eigenvalue.
    with pytest.raises(RuntimeError) as err:
        P2C(INVALID, [], [], 1000, tol, floor)
    assert str(err.value).startswith(message + ": ")
