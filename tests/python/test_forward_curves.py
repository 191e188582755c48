import math

import pytest

import tessrin_swig as ts


def at(y, m, d):
    return ts.ptime(y, m, d, 0, 0, 0)


REF = at(2024, 1, 2)


def yf(a, b):
    return ts.DayCounter(ts.DayCounterType.Act365Fixed).yf(a, b)


def flat(obj_id, rate, ref=REF):
    # Nodes at the reference date and 50 years on: exp(-rate * t) in between.
    end = at(2074, 1, 2)
    return ts.DiscountCurve(obj_id, ref, [ref, end], [1.0, math.exp(-rate * yf(ref, end))],
                            ts.DayCounterType.Act365Fixed)


def test_equity_forward_with_only_spot_is_flat():
    fwd = ts.EquityForwardCurve(REF, 100.0)
    assert fwd.getClassName() == "EquityForwardCurve"
    assert fwd.getObjectId() == "FwdCurveDummyId_20240102T000000"
    assert fwd.getType() == "FORWARD_CURVE"
    assert fwd.getRefSpot() == 100.0
    assert fwd.getIR() is None and fwd.getBC() is None and fwd.getSC() is None and fwd.getDIV() is None
    assert fwd.value(REF, at(2030, 5, 5)) == 100.0
    assert fwd.SV(REF, at(2030, 5, 5)) == 1.0
    out = ts.vectorDouble()
    fwd.value(out, REF, [at(2024, 6, 1), at(2025, 6, 1)])
    assert list(out) == [100.0, 100.0]


def test_equity_forward_with_cash_and_proportional_dividends_by_hand():
    r, b, s = 0.03, 0.01, 100.0
    e1, e2, d = at(2024, 3, 15), at(2024, 6, 14), at(2025, 1, 2)
    div = ts.DividendTable("DIVS", REF, [e1, e2], [0.0, 0.02], [3.0, 0.0], [], [])
    fwd = ts.EquityForwardCurve(REF, s, flat("IR", r), flat("BC", b), div)
    g = lambda a, z: math.exp((r - b) * (yf(REF, z) - yf(REF, a)))
    hand = ((s * g(REF, e1) - 3.0) * g(e1, e2) * 0.98) * g(e2, d)
    assert fwd.value(REF, d) == pytest.approx(hand, rel=1e-13)
    assert fwd.proportionalGrowthFactor(REF, d) == pytest.approx(g(REF, d) * 0.98, rel=1e-14)
    before = at(2024, 2, 1)
    assert fwd.discountedFutureCashDivs(REF, before) == pytest.approx(3.0 / g(before, e1), rel=1e-13)
    assert fwd.discountedFutureCashDivs(REF, e1) == 0.0
    dates = [before, e1, e2, d]
    f, p, c = ts.vectorDouble(), ts.vectorDouble(), ts.vectorDouble()
    fwd.value(f, REF, dates)
    fwd.proportionalGrowthFactor(p, REF, dates)
    fwd.discountedFutureCashDivs(c, REF, dates)
    for j, t in enumerate(dates):
        assert f[j] == pytest.approx(fwd.value(REF, t), rel=1e-13)
        assert p[j] == pytest.approx(fwd.proportionalGrowthFactor(REF, t), rel=1e-14)
        assert c[j] == pytest.approx(fwd.discountedFutureCashDivs(REF, t), abs=1e-13)
    partial = ts.vectorDouble([-1.0, -1.0, -1.0, -1.0])
    fwd.proportionalGrowthFactor(partial, REF, dates, 2)
    assert list(partial)[:2] == [-1.0, -1.0] and partial[3] == pytest.approx(p[3], rel=1e-15)
    assert list(fwd.getDIV().getCashDivs()) == [3.0, 0.0]


def test_future_dividend_check_is_skipped_by_default():
    div = ts.DividendTable("DIVS", REF, [at(2024, 6, 3)], [], [30.5], [], [])
    ts.EquityForwardCurve(REF, 100.0, None, None, div)
    with pytest.raises(RuntimeError, match=r"^Assertion failed sum of future cash dividends D=30\.5, ist greater than "
                                           r"30%\*spot \(30\)!"):
        ts.EquityForwardCurve(REF, 100.0, None, None, div, None, False)


def test_fx_forward_satisfies_covered_interest_parity():
    quote, base = flat("USD", 0.05), flat("EUR", 0.03)
    fx = ts.FxForwardCurve(REF, 1.1, quote, base)
    assert fx.getClassName() == "FxForwardCurve"
    assert fx.getDIV() is None
    for d in (REF, at(2024, 7, 1), at(2029, 12, 31)):
        t = yf(REF, d)
        assert fx.value(REF, d) == pytest.approx(1.1 * math.exp(-0.03 * t) / math.exp(-0.05 * t), rel=1e-14)
    assert ts.FxForwardCurve(REF, 1.1).value(REF, at(2025, 1, 1)) == 1.1


def test_forward_curve_base_is_not_constructible_and_errors_arrive():
    with pytest.raises((TypeError, AttributeError)):
        ts.ForwardCurve()
    fwd = ts.EquityForwardCurve(REF, 100.0)
    with pytest.raises(RuntimeError, match=r"calcDate \(20240102T000000\) must be less or equal to d "
                                           r"\(20240101T000000\)"):
        fwd.value(REF, at(2024, 1, 1))
    with pytest.raises(TypeError):
        ts.EquityForwardCurve(REF, 100.0, "not a curve")
    with pytest.raises(RuntimeError, match="Spot nan of a forward curve is not a finite number"):
        ts.EquityForwardCurve(REF, float("nan"))
