import math

import pytest

import tessrin_swig as ts


def test_black_module_functions():
    assert ts.calcEuropeanCallPrice(100, 1, 1, 100, 0.2) == pytest.approx(7.96556745541, abs=1e-10)
    assert ts.calcEuropeanPutPrice(100, 1, 0.95, 110, 0.25) == pytest.approx(5.88090509308, abs=1e-10)
    assert ts.calcEuropeanDigitalPutPrice(100, 1, 0.95, 110, 0.25, -0.001) == pytest.approx(0.342262869287, abs=1e-11)
    assert ts.calcEuropeanDigitalCallPrice(100, 1, 0.95, 110, 0.25, 0.0) == pytest.approx(0.571061639952, abs=1e-11)
    d = ts.calcEuropeanCallDelta(1.0, 1, 1, 1.0, 0.2)
    assert d == pytest.approx(0.5 * math.erfc(-0.1 / math.sqrt(2)), abs=1e-14)
    assert ts.calcEuropeanPutDelta(1.0, 1, 1, 1.0, 0.2) == pytest.approx(d - 1, abs=1e-14)
    assert ts.calcImpliedVol(7.96556745541, 100, 1, 1, 100, "put", 1e-10) == pytest.approx(0.2, abs=1e-9)


def test_black_module_errors():
    with pytest.raises(RuntimeError, match="^Exception Error: forward must be > 0, but is 0"):
        ts.calcEuropeanCallPrice(100, 1, 1, 0, 0.2)
    with pytest.raises(RuntimeError, match="^Exception Error: maturity must be a number, but is nan"):
        ts.calcEuropeanCallPrice(100, float("nan"), 1, 100, 0.2)
    with pytest.raises(RuntimeError, match=r"^Exception Implied Vol\(\) only defined for OptionType Call and PUT!"):
        ts.calcImpliedVol(1, 100, 1, 1, 100, "DIGITALCALL", 1e-10)
    with pytest.raises(TypeError):
        ts.calcEuropeanCallPrice(100, 1, 1, 100)


def test_fx_strike_conventions():
    F, T, vol = 1.2, 1.0, 0.1
    assert ts.calcATMStrike(F, T, vol, False) == pytest.approx(1.206015, abs=5e-7)
    assert ts.calcATMStrike(F, T, vol, True) == pytest.approx(1.194015, abs=5e-7)
    assert ts.calcATMDelta(0.98, T, vol, True, False) == pytest.approx(0.497506, abs=5e-7)
    assert ts.calcATMDelta(0.98, T, vol, False, True) == pytest.approx(0.49, abs=1e-15)
    assert ts.calcFxOptionCallStrike(0.25, T, 1.0, F, vol, 0.98, False, False) == pytest.approx(1.290166, abs=5e-7)
    assert ts.calcFxOptionPutStrike(-0.25, T, 1.0, F, vol, 0.98, False, False) == pytest.approx(1.127353, abs=5e-7)
    assert ts.calcFxOptionCallStrike(0.25, T, 1.0, F, vol, 0.98, False, True) == pytest.approx(1.288107, abs=5e-7)
    assert ts.calcFxOptionCallStrike(0.25, T, 1.0, F, vol, 0.98, True, False) == pytest.approx(1.284043, abs=5e-4)
    assert ts.calcFxOptionPutStrike(-0.25, T, 1.0, F, vol, 0.98, True, False) == pytest.approx(1.122138, abs=5e-4)
    # The premium-adjusted call delta at K: (K/F) N(d2).
    k = 1.25
    d2 = (math.log(F / k) - 0.005) / 0.1
    expected = k / F * 0.5 * math.erfc(-d2 / math.sqrt(2))
    assert ts.calcFxOptionCallDelta(k, T, 1.0, F, vol, 0.98, True, False) == pytest.approx(expected, abs=1e-15)
    assert ts.calcFxOptionPutDelta(k, T, 1.0, F, vol, 0.98, True, True) == pytest.approx(
        -0.98 * k / F * 0.5 * math.erfc(d2 / math.sqrt(2)), abs=1e-15)
    for pa in (False, True):
        for spot in (False, True):
            kc = ts.calcFxOptionCallStrike(0.3, 2.0, 1.0, 0.15, 0.2, 0.9, pa, spot)
            assert ts.calcFxOptionCallDelta(kc, 2.0, 1.0, 0.15, 0.2, 0.9, pa, spot) == pytest.approx(0.3, abs=1e-10)
            kp = ts.calcFxOptionPutStrike(-0.3, 2.0, 1.0, 0.15, 0.2, 0.9, pa, spot)
            assert ts.calcFxOptionPutDelta(kp, 2.0, 1.0, 0.15, 0.2, 0.9, pa, spot) == pytest.approx(-0.3, abs=1e-10)


def test_fx_strike_errors():
    with pytest.raises(RuntimeError, match=r"^Assertion failed calcFxOptionStrike\(\): Volatility must be nonnegative!"):
        ts.calcFxOptionCallStrike(0.25, 1.0, 1.0, 1.2, float("nan"), 1.0, False, False)
    with pytest.raises(RuntimeError, match=r"^Exception computeFxOptionStrike\(\): delta out of range: 1:"):
        ts.calcFxOptionCallStrike(1.0, 1.0, 1.0, 1.2, 0.1, 1.0, False, False)
    with pytest.raises(RuntimeError, match=r"^Exception computeFxOptionStrike\(\): delta out of range: -0.25:"):
        ts.calcFxOptionCallStrike(-0.25, 1.0, 1.0, 1.2, 0.1, 1.0, True, False)
    with pytest.raises(RuntimeError, match=r"^Assertion failed calcFxOptionDelta\(\): Strike must be nonnegative!"):
        ts.calcFxOptionPutDelta(0.0, 1.0, 1.0, 1.2, 0.1, 1.0, False, False)
    with pytest.raises(RuntimeError, match=r"^Exception calcATMStrike\(\): fwd, maturity and vol must be numbers"):
        ts.calcATMStrike(float("nan"), 1.0, 0.1, False)
    with pytest.raises(TypeError):
        ts.calcATMDelta(1.0, 1.0, 0.1, False)


@pytest.mark.parametrize("bad, shown", [(-1.0, "-1"), (0.0, "0"), (-math.inf, "-inf"), (math.inf, "inf")])
def test_fx_at_the_money_refuses_a_forward_or_factor_that_is_not_positive(bad, shown):
    """calcATMStrike(-1, 1, 0.2, True) gave -0.9802, a forward or factor of 0 or -inf gave 0 or -inf."""
    with pytest.raises(RuntimeError, match=r"^Assertion failed calcATMStrike\(\): fwd must be a positive finite number, "
                                           r"but is %s:" % shown):
        ts.calcATMStrike(bad, 1.0, 0.2, True)
    with pytest.raises(RuntimeError, match=r"^Assertion failed calcATMDelta\(\): forDf must be a positive finite "
                                           r"number, but is %s:" % shown):
        ts.calcATMDelta(bad, 1.0, 0.2, True, True)
    with pytest.raises(RuntimeError, match=r"^Assertion failed calcFxOptionDelta\(\): (dfBaseCurr must be a positive"
                                           r"|Base currency discount factor must be a number)"):
        ts.calcFxOptionPutDelta(1.2, 1.0, 1.0, 1.2, 0.1, bad, False, True)
    # A forward delta does not read the factor.
    assert ts.calcATMDelta(bad, 1.0, 0.2, True, False) == pytest.approx(0.5 * math.exp(-0.02), abs=1e-15)


def test_fx_at_the_money_refuses_a_negative_volatility():
    """A volatility of -1 gave the figures of +1."""
    with pytest.raises(RuntimeError, match=r"^Assertion failed calcATMStrike\(\): vol must not be negative, but is -1:"):
        ts.calcATMStrike(1.0, 1.0, -1.0, False)
    with pytest.raises(RuntimeError, match=r"^Assertion failed calcATMDelta\(\): vol must not be negative, but is -1:"):
        ts.calcATMDelta(0.98, 1.0, -1.0, True, True)
    assert ts.calcATMStrike(1.0, 1.0, 0.0, False) == 1.0
    assert ts.calcATMStrike(1.0, 1.0, 1.0, False) == pytest.approx(math.exp(0.5), abs=1e-15)


def test_buehler_strikes():
    assert ts.computeXStrike(100, 110, 10) == pytest.approx(0.9, abs=1e-15)
    assert ts.computeRealStrike(0.9, 110, 10) == pytest.approx(100, abs=1e-13)
    assert ts.computeXStrike(90, 120, 0) == pytest.approx(0.75, abs=1e-15)
    with pytest.raises(RuntimeError, match=r"^Exception computeXStrike\(\): no x-strike for strike nan"):
        ts.computeXStrike(float("nan"), 110, 10)
