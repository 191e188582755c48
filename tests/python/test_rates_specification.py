import pytest

import tessrin_swig as ts


def d(y, m, day):
    return ts.ptime(y, m, day, 0, 0, 0)


STARTS = [d(2024, 1, 15), d(2024, 7, 15)]
ENDS = [d(2024, 7, 15), d(2025, 1, 15)]
RESETS = [d(2024, 1, 11), d(2024, 7, 11)]


def float_leg(notionals=(1.0,), **kw):
    return ts.IrFloatLegSpecification(list(notionals), RESETS, STARTS, ENDS, ENDS, "eur", "EURIBOR6M", "act360", **kw)


def fixed_leg(rate=0.03):
    return ts.IrFixedLegSpecification(rate, [1.0], STARTS, ENDS, ENDS, "EUR", "30U360")


def test_legs():
    assert float_leg().getType() == "FLOAT"
    assert float_leg([1.0, 2.0]).getType() == "FLOAT"
    assert float_leg(spread=0.001).getType() == "FLOAT"
    assert fixed_leg().getType() == "FIXED"
    with pytest.raises(RuntimeError, match="^Exception Unknown currency XYZ"):
        ts.IrFloatLegSpecification([1.0], RESETS, STARTS, ENDS, ENDS, "xyz", "I", "nodc")
    with pytest.raises(RuntimeError, match="^Exception Error: could not parse DayCounter::Type nodc"):
        ts.IrFloatLegSpecification([1.0], RESETS, STARTS, ENDS, ENDS, "EUR", "I", "nodc")
    with pytest.raises(RuntimeError, match="notionals must hold one amount"):
        float_leg([])
    # One amount short of the periods.
    with pytest.raises(RuntimeError, match="notionalStructure must give a notional"):
        ts.IrFixedLegSpecification(0.01, [1.0, 2.0], STARTS + [d(2025, 1, 15)], ENDS + [d(2025, 7, 15)],
                                   ENDS + [d(2025, 7, 15)], "EUR", "30U360")
    with pytest.raises(RuntimeError, match="startDates and endDates must be vectors of same length"):
        ts.IrFixedLegSpecification(0.01, [1.0], STARTS, ENDS[:1], ENDS, "EUR", "30U360")


def test_swap():
    fixed, floating = fixed_leg(), float_leg()
    swap = ts.InterestRateSwapSpecification("SW", "", "none", "eur", d(2025, 1, 15), fixed, floating)
    assert swap.getClassName() == "InterestRateSwapSpecification"
    assert swap.getProductType() == "INTEREST_RATE_SWAP"
    assert swap.getCurrency() == "EUR"
    assert swap.getSecuritizationLevel() == "NONE"
    assert swap.getObjectId() == "SW"
    assert swap.getPayLeg().getType() == "FIXED"
    assert swap.getReceiveLeg().getType() == "FLOAT"
    assert swap.getExpiry().to_string() == "20250115T000000"
    with pytest.raises(RuntimeError, match="^Exception Payleg of interest rate swap sepc must not be null"):
        ts.InterestRateSwapSpecification("SW", "", "NONE", "EUR", d(2025, 1, 15), None, floating)
    with pytest.raises(RuntimeError, match="^Exception Error: could not parse SecuritizationLevel bad"):
        ts.InterestRateSwapSpecification("SW", "", "bad", "xyz", d(2025, 1, 15), fixed, floating)


def test_basis_swap():
    spread = fixed_leg(0.0025)
    basis = ts.InterestRateBasisSwapSpecification("B", "", "NONE", "EUR", d(2025, 1, 15), float_leg(), float_leg(),
                                                  spread, "", 0, 0)
    assert basis.getClassName() == "InterestRateBasisSwapSpecification"
    assert basis.getProductType() == "INTEREST_RATE_SWAP"
    with pytest.raises(RuntimeError, match="must not be null"):
        ts.InterestRateBasisSwapSpecification("B", "", "NONE", "EUR", d(2025, 1, 15), float_leg(), None, spread)


def test_deposit_and_future():
    dep = ts.DepositSpecification("D", "", "none", "eur", d(2023, 6, 29), d(2023, 7, 3), d(2023, 8, 3), 1.0, 0.035,
                                  "act360")
    assert dep.getClassName() == "DepositSpecification"
    assert dep.getProductType() == "DEPOSIT"
    assert dep.getCurrency() == "EUR"
    with pytest.raises(RuntimeError, match="^Exception Unknown currency ABC"):
        ts.DepositSpecification("D", "", "none", "abc", d(2023, 6, 29), d(2023, 7, 3), d(2023, 8, 3), 1.0, 0.0, "x")
    # The future takes the level as its text and the currency as an object.
    future = ts.InterestRateFutureSpecification("F", "", "SENIOR_SECURED", ts.Currency("USD"), "SOFR",
                                                d(2024, 3, 18), 1.0, d(2024, 3, 20), d(2024, 6, 19), "Act360")
    assert future.getClassName() == "InterestRateFutureSpecification"
    assert future.getSecuritizationLevel() == "SENIOR_SECURED"
    assert future.getCurrency() == "USD"
    assert future.getProductType() == "OTHER"
    with pytest.raises(RuntimeError, match="SUPER"):
        ts.InterestRateFutureSpecification("F", "", "SUPER", ts.Currency("USD"), "SOFR", d(2024, 3, 18), 1.0,
                                           d(2024, 3, 20), d(2024, 6, 19), "Act360")
    with pytest.raises(TypeError):
        ts.InterestRateFutureSpecification("F", "", "NONE", "USD", "SOFR", d(2024, 3, 18), 1.0,
                                           d(2024, 3, 20), d(2024, 6, 19), "Act360")


def test_save_and_load(tmp_path):
    fixed, floating = fixed_leg(), float_leg([1.0, 2.0])
    products = [
        ts.InterestRateSwapSpecification("SW", "", "NONE", "EUR", d(2025, 1, 15), floating, fixed, "TARGET", 1, 2),
        ts.InterestRateBasisSwapSpecification("B", "", "NONE", "EUR", d(2025, 1, 15), float_leg(), float_leg(), fixed),
        ts.DepositSpecification("D", "", "NONE", "USD", d(2023, 6, 29), d(2023, 7, 3), d(2023, 8, 3), 1.0, 0.035,
                                "Act360"),
    ]
    for product in products:
        path = str(tmp_path / (product.getObjectId() + ".json"))
        ts.BaseSpecification.save(path, product)
        back = ts.BaseSpecification.load(path)
        assert back.getObjectId() == product.getObjectId()
        assert back.getClassName() == product.getClassName()
        assert back.getProductType() == product.getProductType()
        assert back.getCurrency() == product.getCurrency()
        assert back.getExpiry().to_string() == product.getExpiry().to_string()
    with open(str(tmp_path / "SW.json")) as f:
        assert '"polymorphic_name": "Finance::InterestRateSwapSpecification"' in f.read()
