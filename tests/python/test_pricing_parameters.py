import gc

import pytest

import tessrin_swig as ts


def test_request_defaults_and_setters():
    r = ts.PricingRequest()
    assert r.getObjectId() == "Default-Request"
    assert r.getClassName() == "PricingRequest"
    assert r.getType() == "PRICING_REQUEST"
    for setter in ("setGridSizes", "setDeltaGamma", "setTheta", "setVega", "setVanna", "setMacaulayDuration",
                   "setZSpread", "setYTM", "setConvexity", "setRho", "setCleanPrice", "setSpline", "setPricingData",
                   "setAdditionalInformation"):
        getattr(r, setter)(True)
    r.setVegaScale(0.5)
    r.setRhoScale(1e-4)
    r.setThetaScale(1.0 / 365)
    r.setCashflowTimes([ts.ptime(2027, 1, 4, 0, 0, 0)])
    with pytest.raises(TypeError):
        r.setVegaScale("x")


@pytest.mark.parametrize("cls", ["PricingParameter", "PdePricingParameter", "MonteCarloPricingParameter",
                                 "BondPricingParameter", "CallableBondPdePricingParameter",
                                 "InterestRateSwapPricingParameter"])
def test_parameter_ids_and_bumps(cls):
    p = getattr(ts, cls)()
    assert p.getObjectId() == cls + "_DEFAULT"
    assert p.getClassName() == cls
    assert getattr(ts, cls)("mine").getObjectId() == "mine"
    assert p.spotShift == pytest.approx(0.005)
    p.volShift = 0.02
    assert p.volShift == pytest.approx(0.02)
    assert isinstance(p, ts.BaseParameter)


def test_parameter_fields():
    pde = ts.PdePricingParameter()
    assert (pde.nTimeStepsPerYear, pde.nSpotSteps, pde.nEulerStepsAfterSingularity) == (60, 200, 3)
    pde.nSpotSteps = 400
    assert pde.nSpotSteps == 400
    with pytest.raises((OverflowError, TypeError)):
        pde.nSpotSteps = -1
    cb = ts.CallableBondPdePricingParameter()
    assert cb.model == "CIR" and cb.includeTransition is False
    assert ts.BondPricingParameter().useJLT is False
    swap = ts.InterestRateSwapPricingParameter()
    swap.fixingGracePeriod = ts.time_duration(2, 0, 0, 0)
    assert repr(swap.fixingGracePeriod) == "time_duration(02:00:00)"


def test_mc_param_is_a_view_of_the_member():
    mc = ts.MonteCarloPricingParameter()
    view = mc.mcParam
    assert view.getObjectId() == "PathGeneratorParameter_DEFAULT"
    assert view.numberOfSimulations == 10000
    view.numberOfSimulations = 77
    assert mc.mcParam.numberOfSimulations == 77
    # The view keeps the parameter alive.
    del mc
    gc.collect()
    assert view.numberOfSimulations == 77
    with pytest.raises(RuntimeError, match="^Exception Not implemented."):
        ts.MonteCarloPricingParameter().mcParam = ts.PathGeneratorParameter()
    assert ts.MonteCarloPricingParameter().model == "LV"


def test_results_accessors_and_save_load(tmp_path):
    r = ts.PricingResults()
    assert r.getClassName() == "PricingResults"
    with pytest.raises(RuntimeError, match="^Exception No result of type PRICE for ,  found."):
        r.getPrice()
    with pytest.raises(RuntimeError, match=r"^Exception No Delta found: Delta calculation not implemented"):
        r.getDelta1D()
    with pytest.raises(RuntimeError, match=r"^Exception No Vanna found"):
        r.getVanna1D()
    x = ts.vectorDouble([1.0, 2.0])
    with pytest.raises(RuntimeError, match="^Exception No spline found in results."):
        r.getSplineX(x)
    assert list(x) == [1.0, 2.0]
    assert dict(r.getDeltas()) == {}
    path = str(tmp_path / "results.json")
    ts.PricingResults.save(path, r)
    back = ts.PricingResults.load(path)
    assert back.getClassName() == "PricingResults"
    assert back.getCurrency() == "UNDEFINED"


def test_pricing_data_base_is_abstract(tmp_path):
    with pytest.raises((TypeError, AttributeError)):
        ts.BasePricingData()
    # None saves the empty pointer, which loads as None.
    path = str(tmp_path / "none.json")
    ts.BasePricingData.save(path, None)
    assert ts.BasePricingData.load(path) is None


def test_black76_pricing_data_members(tmp_path):
    d = ts.Black76PricingData()
    assert d.pricer == "Black76Pricer"
    assert d.getClassName() == "BasePricingData"
    assert d.spec is None and d.vol is None and d.dsc is None and d.param is None
    d.param = ts.PdePricingParameter("P")
    d.pricingRequest = ts.PricingRequest()
    assert d.param.getObjectId() == "P"
    path = str(tmp_path / "b76.json")
    ts.BasePricingData.save(path, d)
    back = ts.BasePricingData.load(path)
    assert back.pricer == "Black76Pricer"
    assert back.pricingRequest.getObjectId() == "Default-Request"
