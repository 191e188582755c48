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


PDE_FIELDS = ("nSpotSteps", "nTimeStepsPerYear", "nStdDev", "nStdDevLimit", "nEulerStepsAfterSingularity",
              "minEulerDomainAfterSingularity", "splineLambda", "spotShift", "volShift", "rateShift")


@pytest.mark.parametrize("preset,grid", [("PdePricingParameter_DEFAULT", (200, 60, 4.0)),
                                         ("PdePricingParameter_American", (200, 60, 4.0)),
                                         ("PdePricingParameter_ImpliedVol", (60, 20, 3.0))])
def test_a_preset_id_gives_the_stored_preset(preset, grid):
    """The parameter of a preset's id is the one the default store holds under it, field by field, and a copy of
    its own."""
    p = ts.PdePricingParameter(preset)
    assert p.getObjectId() == preset
    assert (p.nSpotSteps, p.nTimeStepsPerYear, p.nStdDev) == grid
    stored = ts.ParameterManager().getPricingParameter(preset)
    assert [getattr(p, f) for f in PDE_FIELDS] == [getattr(stored, f) for f in PDE_FIELDS]
    p.nSpotSteps = 321
    assert ts.PdePricingParameter(preset).nSpotSteps == grid[0]


def test_a_misspelt_preset_is_refused_and_an_id_of_ones_own_gets_the_defaults():
    presets = "PdePricingParameter_DEFAULT, PdePricingParameter_American, PdePricingParameter_ImpliedVol"
    for misspelt in ("PdePricingParameter_Americn", "PdePricingParameter_impliedvol", "PdePricingParameter_"):
        refused = ("^Exception PdePricingParameter: '%s' names no preset; the presets are %s\\. A parameter of your "
                   'own takes an id that does not begin with "PdePricingParameter_"' % (misspelt, presets))
        with pytest.raises(RuntimeError, match=refused):
            ts.PdePricingParameter(misspelt)
    own = ts.PdePricingParameter("PDE-fast")
    default = ts.PdePricingParameter()
    assert own.getObjectId() == "PDE-fast"
    assert [getattr(own, f) for f in PDE_FIELDS] == [getattr(default, f) for f in PDE_FIELDS]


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
    with pytest.raises(RuntimeError, match="^Exception No result of type PRICE found\\."):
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
    # None saves the empty pointer, which load refuses: it holds nothing to use.
    path = str(tmp_path / "none.json")
    ts.BasePricingData.save(path, None)
    with pytest.raises(RuntimeError, match="the file holds no object"):
        ts.BasePricingData.load(path)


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


def test_grids_and_paths_beyond_the_memory_are_refused_naming_their_sizes(tmp_path, monkeypatch):
    """Sizes of 10^9 ended after up to 16 s in a bare std::bad_alloc. Each size alone is now capped, and a grid
    or a set of paths whose sizes pass one by one but together exceed the machine's memory is refused before it
    is allocated, with the sizes that make it and both figures."""
    import pathlib
    import test_asian_risk_control as asian
    import test_callable_bond_pde as callable_pde
    import test_local_vol_pde_pricer as lv_pde
    monkeypatch.chdir(tmp_path)  # the failure dumps
    # What else the pricing holds at once is named when there is any.
    beyond = (r" needs [0-9.e+]+ GiB for [0-9.e+]+ values( \([0-9.e+]+ GiB with the margin [^)]*\))?, more than the "
              r"[0-9.e+]+ GiB this process may use \(.*\)"
              r"( beside the [0-9.e+]+ GiB its other needs take)?:")

    _, vol, ir = lv_pde.market()
    american = ts.AmericanVanillaSpecification("A", "ISS", "NONE", "EUR", "UDL", "CALL", lv_pde.EXPIRY, 100.0)
    pde = lv_pde.pde_data(american.convertIntoBarrierSpecification(), vol, ir)
    pde.param.nSpotSteps, pde.param.nTimeStepsPerYear = 1000000, 20000
    bond = callable_pde.market_data()
    bond.spec = callable_pde.bond([callable_pde.at(2026, 1, 15)], [101.0])
    bond = callable_pde.with_model(bond, pathlib.Path(tmp_path))
    bond.param.nSpotSteps, bond.param.nTimeStepsPerYear = 1000000, 20000
    paths = asian.data()
    # Few enough paths that their averages (0.1 GiB) fit on any machine that
    # runs the tests, so the path state is what is refused.
    paths.param.mcParam.numberOfSimulations = 1000000
    paths.param.mcParam.numberOfCheckpoints = 1000000
    for data, sizes in [
        (pde, r"LocalVolPdePricer: A: the grid of \d+ time points \(nTimeStepsPerYear 20000\) by \d+ spot points "
              r"\(nSpotSteps 1000000\)( and its bumped solves)?"),
        (bond, r"CallableBondPdePricer: CB: the grid of \d+ time points \(nTimeStepsPerYear 20000\) by 1000000 rate "
               r"points \(nSpotSteps 1000000\)"),
        (paths, r"PathGenerator: the state of 1000000 paths \(numberOfSimulations\) with 1000000 checkpoints "
                r"\(numberOfCheckpoints\)"),
    ]:
        with pytest.raises(RuntimeError, match="^Exception " + sizes + beyond):
            ts.BasePricer.price(data)
    # One size above its cap is refused where it is set, by the parameter itself.
    with pytest.raises(RuntimeError, match=r"^Assertion failed PathGeneratorParameter PathGeneratorParameter_DEFAULT: "
                                           r"numberOfSimulations 1000000000 must be from 1 to 100000000:"):
        paths.param.mcParam.numberOfSimulations = 1000000000
    assert paths.param.mcParam.numberOfSimulations == 1000000
