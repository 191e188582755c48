import json
import math
import re

import pytest

import tessrin_swig as ts


def at(y, m, d):
    return ts.ptime(y, m, d, 0, 0, 0)


VAL = at(2024, 3, 15)
EXPIRY = at(2025, 6, 30)


def surface(obj_id, sigma):
    return ts.VolatilitySurface(obj_id, VAL, ts.EquityForwardCurve(VAL, 100.0), "Act365Fixed",
                                ts.VolatilityParametrizationFlat(sigma))


def mc_data():
    d = ts.LocalVolMonteCarloPricingData()
    d.valDate = VAL
    d.pricingRequest = ts.PricingRequest()
    d.spec = ts.RainbowSpecification("R1", "", "NONE", "EUR", EXPIRY, [], [])
    d.vols = [surface("A", 0.2), surface("B", 0.3)]
    d.qtoCorrs = [0.0, -0.3]
    d.fxVols = [None, surface("FX", 0.1)]
    d.dsc = ts.DiscountCurve("EUR-OIS", VAL, [VAL, at(2034, 3, 15)], [1.0, math.exp(-0.3)],
                             ts.DayCounterType.Act365Fixed)
    param = ts.MonteCarloPricingParameter("MC")
    param.mcParam.numberOfSimulations = 4321
    d.param = param
    d.setCorrelations([[1.0, 0.4], [0.4, 1.0]])
    return d


def correlations_of(d):
    rows = ts.vectorVectorDouble()
    d.getCorrelations(rows)
    return [list(r) for r in rows]


def test_members_and_correlations():
    d = ts.LocalVolMonteCarloPricingData()
    assert d.getClassName() == "LocalVolMonteCarloPricingData"
    assert d.pricer == "LocalVolMonteCarloPricer"
    assert (d.spec, d.dsc, d.param) == (None, None, None)
    assert len(d.vols) == 0 and len(d.qtoCorrs) == 0 and len(d.fxVols) == 0
    assert correlations_of(d) == []
    d = mc_data()
    assert isinstance(d, ts.BasePricingData)
    assert [v.getObjectId() for v in d.vols] == ["A", "B"]
    assert d.fxVols[0] is None and d.fxVols[1].getObjectId() == "FX"
    assert list(d.qtoCorrs) == [0.0, -0.3]
    assert d.param.mcParam.numberOfSimulations == 4321
    assert correlations_of(d) == [[1.0, 0.4], [0.4, 1.0]]
    # A list with something else than surfaces and None is refused whole.
    with pytest.raises(RuntimeError, match="^Exception vols: entry 1 is no VolatilitySurface"):
        d.vols = [surface("C", 0.1), 3.0]
    with pytest.raises(RuntimeError, match="^Exception fxVols must be a sequence"):
        d.fxVols = "AB"
    assert [v.getObjectId() for v in d.vols] == ["A", "B"]
    # The model is an opaque handle; none is set here.
    assert d.correlationModel is None or not hasattr(d.correlationModel, "getClassName")


@pytest.mark.parametrize("rows,message", [
    ([[1.0, 0.4], [0.4]], "Correlation matrix must be squared but has a different vector length in 1-th row."),
    ([[1.0, 0.4, 0.0], [0.4, 1.0]], "Correlation matrix must be squared but has a different vector length in 0-th row."),
    ([[1.0, float("nan")], [0.4, 1.0]], "Correlation (0, 1) is not a finite number: nan"),
    ([[1.0, 0.9], [-0.9, 1.0]], "Correlation matrix must be symmetric, but (1, 0) is -0.9 and (0, 1) is 0.9"),
    ([[1.0, 1.5], [1.5, 1.0]], "Correlation (0, 1) must be a finite number in [-1, 1], is 1.5"),
])
def test_refused_correlations_leave_the_matrix(rows, message):
    d = mc_data()
    with pytest.raises(RuntimeError, match="^Exception " + re.escape(message)):
        d.setCorrelations(rows)
    assert correlations_of(d) == [[1.0, 0.4], [0.4, 1.0]]
    d.setCorrelations(ts.vectorVectorDouble([[1.0]]))
    assert correlations_of(d) == [[1.0]]
    d.setCorrelations([])
    assert correlations_of(d) == []


def test_stochastic_vol_data_refuses_an_asymmetric_matrix_too():
    d = ts.StochasticVolMonteCarloPricingData()
    with pytest.raises(RuntimeError, match=r"^Exception Correlation matrix must be symmetric"):
        d.setCorrelations([[1.0, 0.9], [-0.9, 1.0]])


@pytest.mark.parametrize("missing,message", [
    ("spec", "Assertion failed spec must not be null!"),
    ("dsc", "Assertion failed dsc must not be null!"),
    ("param", "Assertion failed param must not be null!"),
])
def test_validation_names_the_missing_member(missing, message):
    d = mc_data()
    setattr(d, missing, None)
    with pytest.raises(RuntimeError, match="^" + message + ": .*LocalVolMonteCarloPricingData"):
        ts.BasePricer.price(d)
    d = mc_data()
    d.vols = [surface("A", 0.2), None]
    with pytest.raises(RuntimeError, match="^Exception Volatility must not be empty."):
        ts.BasePricer.price(d)


def test_save_and_load(tmp_path):
    path = str(tmp_path / "mc.json")
    ts.BasePricingData.save(path, mc_data())
    node = json.load(open(path))["value0"]
    assert node["polymorphic_name"] == "Finance::LocalVolMonteCarloPricingData"
    data = node["ptr_wrapper"]["data"]
    assert list(data) == ["cereal_class_version", "value0", "spec", "vols", "qtoCorrs", "fxVols", "dsc", "corr",
                          "param", "correlationModel", "underlyings"]
    assert data["corr"] == [[1.0, 0.4], [0.4, 1.0]]
    back = ts.BasePricingData.load(path)
    assert isinstance(back, ts.LocalVolMonteCarloPricingData)
    assert back.spec is not None
    assert [v.getObjectId() for v in back.vols] == ["A", "B"]
    assert back.vols[1].calcImpliedVol(VAL, EXPIRY, 1.0) == pytest.approx(0.3, abs=1e-15)
    assert back.fxVols[0] is None
    assert list(back.qtoCorrs) == [0.0, -0.3]
    assert back.param.mcParam.numberOfSimulations == 4321
    assert correlations_of(back) == [[1.0, 0.4], [0.4, 1.0]]
