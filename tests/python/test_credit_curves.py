import math

import pytest

import tessrin_swig as ts


def at(y, m, d, hh=0, mm=0, ss=0):
    return ts.ptime(y, m, d, hh, mm, ss)


REF = at(2024, 1, 2)


def years(t):
    return ts.DayCounter(ts.DayCounterType.Act365Fixed).yf(REF, t)


def test_survival_curve_values_and_accessors():
    nodes = [at(2025, 1, 1), at(2029, 1, 1)]
    c = ts.SurvivalCurve("SC", REF, nodes, [0.02, 0.04])
    assert c.getClassName() == "SurvivalCurve"
    assert c.getType() == "SURVIVAL_CURVE"
    assert c.getDayCounterType() == "Act365Fixed"
    assert list(c.getNodeValues()) == [0.02, 0.04]
    assert [str(d) for d in c.getNodeDates()] == [str(d) for d in nodes]
    assert c.getDayCounter().getType() == ts.DayCounterType.Act365Fixed
    d = at(2027, 6, 30)
    t1 = years(nodes[0])
    expected = math.exp(-(0.02 * t1 + 0.04 * (years(d) - t1)))
    assert c.value(REF, d) == pytest.approx(expected, rel=1e-14)
    out = ts.vectorDouble()
    c.value(out, REF, [nodes[0], d])
    assert list(out) == pytest.approx([math.exp(-0.02 * t1), expected], rel=1e-14)
    assert c.value(REF, nodes[0], d) == pytest.approx(expected / math.exp(-0.02 * t1), rel=1e-14)
    # Seen from a later date, survival is conditioned on reaching it.
    assert c.value(nodes[0], d) == pytest.approx(expected / math.exp(-0.02 * t1), rel=1e-14)


def test_survival_curve_from_default_probabilities_and_errors():
    c = ts.SurvivalCurve("SC", REF, [at(2025, 1, 1), at(2026, 1, 1)], [0.01, 0.03], False)
    assert c.value(REF, at(2025, 1, 1)) == pytest.approx(0.99, rel=1e-14)
    assert c.value(REF, at(2026, 1, 1)) == pytest.approx(0.97, rel=1e-14)
    with pytest.raises(RuntimeError, match="Default probability 1 "):
        ts.SurvivalCurve("SC", REF, [at(2025, 1, 1)], [1.0], False)
    with pytest.raises(RuntimeError, match="is before the calculation date"):
        c.value(at(2025, 1, 1), at(2024, 6, 1))
    with pytest.raises(RuntimeError, match="^Exception Calculation date 20240101T000000 is not equal or after"):
        c.value(at(2024, 1, 1), at(2024, 6, 1))
    with pytest.raises(RuntimeError, match="^Exception Dates must be sorted: "):
        ts.SurvivalCurve("SC", REF, [at(2026, 1, 1), at(2025, 1, 1)], [0.01, 0.02])


def test_inflation_curve_conventions():
    ref = at(2023, 1, 1)
    dates = [at(2023, 1, 15), at(2023, 2, 15), at(2023, 3, 15)]
    plain = ts.InflationIndexForwardCurve("CPI", ref, dates, [100.0, 101.0, 102.0])
    assert plain.getClassName() == "InflationIndexForwardCurve"
    assert plain.getInterpolationMethod() == "UNDEFINED"
    assert plain.value(ref, at(2023, 3, 15), "CONSTANT") == 101.0
    assert plain.value(ref, at(2023, 3, 15), "GERMAN") == pytest.approx(101.0 + 14.0 / 31.0, rel=1e-15)
    assert plain.value(ref, at(2023, 3, 5), "JAPAN") == pytest.approx(100.0 + 22.0 / 27.0, rel=1e-15)
    with pytest.raises(RuntimeError, match="^Exception No interpolation of type UNDEFINED  implemented."):
        plain.value(ref, at(2023, 3, 15))
    with pytest.raises(RuntimeError, match="^Exception Error in Fancy Enum"):
        plain.value(ref, at(2023, 3, 15), "german")
    japan = ts.InflationIndexForwardCurve("CPI", ref, dates, [100.0, 101.0, 102.0], "JAPAN")
    assert japan.value(ref, at(2023, 3, 20)) == pytest.approx(101.0 + 1.0 / 3.0, rel=1e-15)
    assert list(japan.getNodeValues()) == [100.0, 101.0, 102.0]


def test_issuer_mapping_survival_curve_from_store():
    store = ts.InMemoryInterface(False)
    curve = ts.SurvivalCurve("Financial:GER:BBB", REF, [at(2025, 1, 1)], [0.03])
    store.addObject(curve)
    mapping = ts.IssuerToCreditMapping()
    unrated = ts.Issuer("ISS", "Issuer", None, "GER", "Financial")
    with pytest.raises(RuntimeError, match="Issuer ISS has no rating"):
        mapping.getSurvivalCurve(unrated, REF, store)
    with pytest.raises(RuntimeError, match="RATING_TRANSITION"):
        mapping.getTransitionMatrix(unrated, REF, store)
    with pytest.raises(RuntimeError, match="RECOVERY_CURVE"):
        mapping.getRecovery(unrated, "EUR", "SENIOR_UNSECURED", REF, store)
