import json
import math

import pytest

import tessrin_swig as ts
from test_models import heston_document
from test_structured_products import express_args


def at(y, m, d):
    return ts.ptime(y, m, d, 0, 0, 0)


VAL = at(2024, 12, 2)
EXPIRY = at(2026, 1, 15)
RATE = 0.02


def surface(obj_id, spot):
    return ts.VolatilitySurface(obj_id, VAL, ts.EquityForwardCurve(VAL, spot), "Act365Fixed",
                                ts.VolatilityParametrizationFlat(0.2))


def heston(tmp_path, name, v0, theta, vol_of_var, rho):
    doc = heston_document(tmp_path)
    data = doc["value0"]["ptr_wrapper"]["data"]
    data["value0"]["value0"]["objId_"] = name
    data["params_"]["ptr_wrapper"]["data"].update(
        {"initialSpot": 1.0, "shortVariance": v0, "longVariance": theta, "speedOfMeanReversion": 1.5,
         "volOfVar": vol_of_var, "correlation": rho})
    path = str(tmp_path / (name + ".json"))
    with open(path, "w") as f:
        json.dump(doc, f)
    return ts.BaseModel.load(path)


def sv_data(tmp_path, spec, models, paths=40000):
    d = ts.StochasticVolMonteCarloPricingData()
    d.valDate = VAL
    d.pricingRequest = ts.PricingRequest()
    d.spec = spec
    d.vols = [surface("A", 100.0), surface("B", 80.0)][:len(models)]
    d.qtoCorrs = [0.0] * len(models)
    d.fxVols = [None] * len(models)
    d.dsc = ts.DiscountCurve("EUR-OIS", VAL, [VAL, at(2034, 3, 15)], [1.0, math.exp(-RATE * 3653 / 365.0)],
                             ts.DayCounterType.Act365Fixed)
    param = ts.MonteCarloPricingParameter("MC")
    param.mcParam.numberOfSimulations = paths
    param.mcParam.maxNumThreads = 2
    param.mcParam.numberOfTimeStepsPerYear = 50
    d.param = param
    d.models = models
    n = len(models)
    d.setCorrelations([[1.0 if i == j else 0.5 for j in range(n)] for i in range(n)])
    return d


def test_members_and_setters(tmp_path):
    d = ts.StochasticVolMonteCarloPricingData()
    assert isinstance(d, ts.LocalVolMonteCarloPricingData)
    assert d.getClassName() == "LocalVolMonteCarloPricingData"
    assert d.pricer == "StochasticVolMonteCarloPricer"
    assert d.models == ()
    model = heston(tmp_path, "HESTON_A", 0.04, 0.04, 0.3, -0.7)
    d.models = [model, None]
    assert d.models[0].getObjectId() == "HESTON_A" and d.models[1] is None
    with pytest.raises(RuntimeError, match="^Exception models: entry 0 is no BaseModel"):
        d.models = [surface("A", 100.0)]
    assert len(d.models) == 2
    d.setSpotVarianceCorrelations([[1.0, -0.2], [-0.3, 1.0]])
    d.setVarianceVarianceCorrelations(ts.vectorVectorDouble([[1.0, 0.6], [0.6, 1.0]]))
    for setter in (d.setSpotVarianceCorrelations, d.setVarianceVarianceCorrelations):
        with pytest.raises(RuntimeError, match=r"^Exception Correlation matrix must be squared but has a "
                                               r"different vector length in 1-th row\."):
            setter([[1.0, 0.5], [0.5]])
        with pytest.raises(RuntimeError, match=r"^Exception Correlation \(0, 1\) is not a finite number"):
            setter([[1.0, float("inf")], [0.5, 1.0]])
    # Refused matrices left the stored ones as they were.
    path = str(tmp_path / "sv.json")
    d.pricingRequest = ts.PricingRequest()
    d.spec = ts.RainbowSpecification("R1", "", "NONE", "EUR", EXPIRY, [], [])
    d.dsc = ts.DiscountCurve("EUR-OIS", VAL, [VAL, at(2034, 3, 15)], [1.0, 0.8], ts.DayCounterType.Act365Fixed)
    d.param = ts.MonteCarloPricingParameter("MC")
    d.setCorrelations([[1.0, 0.5], [0.5, 1.0]])
    d.models = [model, model]
    ts.BasePricingData.save(path, d)
    node = json.load(open(path))["value0"]
    assert node["polymorphic_name"] == "Finance::StochasticVolMonteCarloPricingData"
    data = node["ptr_wrapper"]["data"]
    assert list(data) == ["cereal_class_version", "value0", "models", "sVCorrelationsV", "vVCorrelationsV"]
    assert data["sVCorrelationsV"] == [[1.0, -0.2], [-0.3, 1.0]]
    assert data["vVCorrelationsV"] == [[1.0, 0.6], [0.6, 1.0]]
    assert data["models"][0]["polymorphic_name"] == "Finance::HestonModel"
    d.setSpotVarianceCorrelations([])
    ts.BasePricingData.save(path, d)
    assert json.load(open(path))["value0"]["ptr_wrapper"]["data"]["sVCorrelationsV"] == []


def test_express_prices_reproducibly_and_survives_a_dump(tmp_path):
    model_a = heston(tmp_path, "HESTON_A", 0.04, 0.06, 0.4, -0.7)
    model_b = heston(tmp_path, "HESTON_B", 0.09, 0.05, 0.6, -0.2)
    express = ts.ExpressPlusSpecification(*express_args(2))
    d = sv_data(tmp_path, express, [model_a, model_b], paths=4000)
    results = ts.BasePricer.price(d)
    first = results.getPrice()
    assert math.isfinite(first) and first > 0.0
    assert 0.0 < results.getPriceStdError() < 0.05 * first
    assert ts.BasePricer.price(d).getPrice() == first
    path = str(tmp_path / "dump.json")
    ts.BasePricingData.save(path, d)
    back = ts.BasePricingData.load(path)
    # The data comes back as itself, models included.
    assert type(back) is ts.StochasticVolMonteCarloPricingData
    assert [m.getObjectId() for m in back.models] == ["HESTON_A", "HESTON_B"]
    assert back.pricer == "StochasticVolMonteCarloPricer"
    assert ts.BasePricer.price(back).getPrice() == first

    # Errors of the pricer reach Python with their text.
    d.fxVols = [None, surface("FX", 1.1)]
    with pytest.raises(RuntimeError, match=r"^Exception Quanto feature not yet implemented for Heston model\."):
        ts.BasePricer.price(d)
    d.fxVols = [None, None]
    request = ts.PricingRequest()
    request.setDeltaGamma(True)
    d.pricingRequest = request
    with pytest.raises(RuntimeError, match=r"^Exception Greeks not yet implemented for HESTON model\."):
        ts.BasePricer.price(d)
    d.pricingRequest = ts.PricingRequest()
    d.models = [model_a]
    with pytest.raises(RuntimeError, match="^Exception StochasticVolMonteCarloPricer: no stochastic-volatility model "
                                           "for underlying B of "):
        ts.BasePricer.price(d)


def test_one_path_is_refused_for_it_has_no_standard_error(tmp_path, monkeypatch):
    """One path gave the price with a standard error of 0.0."""
    monkeypatch.chdir(tmp_path)  # the failure dump
    models = [heston(tmp_path, "HESTON_A", 0.04, 0.06, 0.4, -0.7),
              heston(tmp_path, "HESTON_B", 0.09, 0.05, 0.6, -0.2)]
    d = sv_data(tmp_path, ts.ExpressPlusSpecification(*express_args(2)), models, paths=1)
    with pytest.raises(RuntimeError, match=r"^Exception numberOfSimulations is 1: one path has no standard error; "
                                           r"at least 2 paths are needed\.: "):
        ts.BasePricer.price(d)
