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
