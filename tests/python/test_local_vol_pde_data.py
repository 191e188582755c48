import json
import math

import pytest

import tessrin_swig as ts


def at(y, m, d):
    return ts.ptime(y, m, d, 0, 0, 0)


VAL = at(2024, 3, 15)
EXPIRY = at(2025, 6, 30)


def surface(obj_id, sigma):
    return ts.VolatilitySurface(obj_id, VAL, ts.EquityForwardCurve(VAL, 100.0), "Act365Fixed",
                                ts.VolatilityParametrizationFlat(sigma))


def discount_curve():
    return ts.DiscountCurve("EUR-OIS", VAL, [VAL, at(2034, 3, 15)], [1.0, math.exp(-0.3)],
                            ts.DayCounterType.Act365Fixed)


def barrier(obj_id="B1", level=80.0):
    rebate = ts.BarrierPayoff("R", EXPIRY, ts.PayoffStructure(5.0))
    down = ts.BarrierDefinition(at(2024, 6, 1), EXPIRY, rebate, level, True)
    call = ts.PayoffStructure([0.0, 100.0, 200.0], [0.0, 0.0, 100.0])
    return ts.BarrierSpecification(obj_id, "ISS", "none", "eur", "SX5E", EXPIRY, ts.BarrierSchedule([], [down]), call)


def european():
    return ts.EuropeanVanillaSpecification("E1", "ISS", "NONE", "EUR", "SX5E", "CALL", EXPIRY, 100.0)


def pde_data(quanto=True, request=None):
    d = ts.LocalVolPdePricingData()
    d.valDate = VAL
    d.pricingRequest = request or ts.PricingRequest()
    d.spec = barrier()
    d.vol = surface("VOL", 0.25)
    d.dsc = discount_curve()
    param = ts.PdePricingParameter("PDE")
    param.nSpotSteps = 321
    d.param = param
    if quanto:
        d.fxVol = surface("FXVOL", 0.1)
        d.qtoCorr = -0.3
    return d


def black76_data():
    d = ts.Black76PricingData()
    d.valDate = VAL
    d.pricingRequest = ts.PricingRequest()
    d.spec = european()
    return d


def test_built_member_by_member():
    d = ts.LocalVolPdePricingData()
    assert d.getClassName() == "LocalVolPdePricingData"
    assert d.pricer == "LocalVolPdePricer"
    assert (d.spec, d.vol, d.dsc, d.param, d.fxVol, d.qtoCorr) == (None, None, None, None, None, 0.0)
    d = pde_data()
    assert isinstance(d, ts.BasePricingData)
    assert isinstance(d.spec, ts.BarrierSpecification) and d.spec.getObjectId() == "B1"
    assert isinstance(d.param, ts.PdePricingParameter) and d.param.nSpotSteps == 321
    assert d.vol.getObjectId() == "VOL"
    assert d.fxVol.getObjectId() == "FXVOL"
    assert d.dsc.getObjectId() == "EUR-OIS"
    assert d.qtoCorr == -0.3
    d.fxVol = None
    assert d.fxVol is None
    # Members take only their own classes.
    with pytest.raises(TypeError):
        d.spec = european()
    with pytest.raises(TypeError):
        d.param = ts.PricingParameter()


@pytest.mark.parametrize("missing,message", [
    ("spec", "spec must not be null!"),
    ("vol", "vol must not be null!"),
    ("dsc", "dsc must not be null!"),
    ("param", "param must not be null!"),
])
def test_validation_names_the_missing_member(missing, message):
    d = pde_data(quanto=False)
    setattr(d, missing, None)
    with pytest.raises(RuntimeError, match="^Assertion failed " + message + ": .*LocalVolPdePricingData"):
        ts.BasePricer.price(d)


@pytest.mark.parametrize("correlation", [float("nan"), 1.5, -1e300])
def test_validation_refuses_a_correlation_that_is_no_correlation(correlation):
    d = pde_data()
    d.qtoCorr = correlation
    with pytest.raises(RuntimeError, match=r"^Assertion failed qtoCorr must be a finite number in \[-1, 1\]!"):
        ts.BasePricer.price(d)


@pytest.mark.parametrize("quanto", [True, False])
def test_save_and_load(tmp_path, quanto):
    path = str(tmp_path / "data.json")
    d = pde_data(quanto)
    ts.BasePricingData.save(path, d)
    node = json.load(open(path))["value0"]
    assert node["polymorphic_name"] == "Finance::LocalVolPdePricingData"
    assert list(node["ptr_wrapper"]["data"]) == ["cereal_class_version", "value0", "spec", "vol", "dsc", "param",
                                                 "fxVol", "qtoCorr"]
    back = ts.BasePricingData.load(path)
    assert isinstance(back, ts.LocalVolPdePricingData)
    assert back.pricer == "LocalVolPdePricer"
    assert back.valDate.to_string() == VAL.to_string()
    assert back.spec.getObjectId() == "B1"
    assert back.param.nSpotSteps == 321
    assert back.vol.calcImpliedVol(VAL, EXPIRY, 1.0) == pytest.approx(0.25, abs=1e-15)
    assert back.dsc.value(VAL, EXPIRY) == d.dsc.value(VAL, EXPIRY)
    if quanto:
        assert back.fxVol.calcImpliedVol(VAL, EXPIRY, 1.0) == pytest.approx(0.1, abs=1e-15)
        assert back.qtoCorr == -0.3
    else:
        assert back.fxVol is None and back.qtoCorr == 0.0


def test_create_from():
    d = pde_data()
    combo = ts.ComboPricingData()
    combo.addPricingData(d)
    # Seen as base data, the same object comes back as local-volatility PDE data.
    same = ts.LocalVolPdePricingData.create_from(d)
    assert isinstance(same, ts.LocalVolPdePricingData)
    same.qtoCorr = 0.5
    assert d.qtoCorr == 0.5
    assert ts.LocalVolPdePricingData.create_from(black76_data()) is None
    assert ts.LocalVolPdePricingData.create_from(None) is None
    assert ts.LocalVolPdePricingData.create_from(combo) is None
    with pytest.raises(TypeError, match="LocalVolPdePricingData_create_from', argument 1"):
        ts.LocalVolPdePricingData.create_from(european())
    assert ts.ComboPricingData.create_from(combo).pricer == "ComboPricer"
    with pytest.raises(RuntimeError, match="^Exception Could not cast to ComboPricingData."):
        ts.ComboPricingData.create_from(black76_data())


def test_combo_of_local_vol_pde_data():
    request = ts.PricingRequest()
    spec = ts.ComboSpecification("C1", [barrier("B1"), barrier("B2", 70.0)], [1.0, -0.5])
    d1, d2 = pde_data(request=request), pde_data(quanto=False)
    d1.spec = None
    combo = ts.ComboPricingData(spec, [d1, d2])
    assert combo.pricer == "ComboPricer"
    assert combo.spec.getObjectId() == "C1"
    assert combo.valDate.to_string() == VAL.to_string()
    # The request of the first element (its JSON text carries its unique id).
    assert ts.Clonable.getString(combo.pricingRequest) == ts.Clonable.getString(request)
    assert ts.Clonable.getString(combo.pricingRequest) != ts.Clonable.getString(d2.pricingRequest)
    assert len(combo.pricingData) == 2
    # The caller's data are shared and carry their members now.
    assert d1.spec.getObjectId() == "B1"
    assert d2.spec.getObjectId() == "B2"

    members = combo.getLocalVolPdePricingData()
    assert isinstance(members, tuple) and len(members) == 2
    assert all(isinstance(m, ts.LocalVolPdePricingData) for m in members)
    assert [m.spec.getObjectId() for m in members] == ["B1", "B2"]
    members[1].qtoCorr = 0.25
    assert d2.qtoCorr == 0.25
    assert ts.ComboPricingData().getLocalVolPdePricingData() == ()

    # A container proxy works as well; a European member leaves no product.
    mixed = ts.ComboPricingData(ts.ComboSpecification("C2", [barrier(), european()], [1.0, 1.0]),
                                ts.vectorLocalVolPdePricingData([d1, d2]))
    assert d1.spec.getObjectId() == "B1"
    assert d2.spec is None
    assert mixed.getLocalVolPdePricingData()[1].spec is None


def test_combo_errors(tmp_path):
    spec = ts.ComboSpecification("C1", [barrier()], [1.0])
    with pytest.raises(RuntimeError, match="^Assertion failed _spec must not be null: "):
        ts.ComboPricingData(None, [])
    with pytest.raises(RuntimeError, match="^Assertion failed _spec must not be null: "):
        ts.ComboPricingData(None, [pde_data()])
    with pytest.raises(RuntimeError, match="^Assertion failed _pricingData must not be empty: "):
        ts.ComboPricingData(spec, [])
    with pytest.raises(RuntimeError, match=r"_pricingData has more elements \(2\) than _spec has constituents \(1\)"):
        ts.ComboPricingData(spec, [pde_data(), pde_data()])
    with pytest.raises(TypeError, match="new_ComboPricingData"):
        ts.ComboPricingData(spec, [None])
    holes = ts.vectorLocalVolPdePricingData()
    holes.append(None)
    with pytest.raises(RuntimeError, match=r"^Assertion failed _pricingData\[0\] must not be null: "):
        ts.ComboPricingData(spec, holes)
    with pytest.raises(TypeError, match="new_ComboPricingData"):
        ts.ComboPricingData(spec, [black76_data()])

    mixed = ts.ComboPricingData()
    mixed.addPricingData(pde_data())
    mixed.addPricingData(black76_data())
    with pytest.raises(RuntimeError, match="^Exception Combo contains at least one element of other type then "
                                           "LocalVolPdePricingData."):
        mixed.getLocalVolPdePricingData()


def test_saved_combo_loads_back_as_itself(tmp_path):
    path = str(tmp_path / "combo.json")
    spec = ts.ComboSpecification("C1", [barrier("B1"), barrier("B2", 70.0)], [1.0, -0.5])
    ts.BasePricingData.save(path, ts.ComboPricingData(spec, [pde_data(), pde_data(quanto=False)]))
    back = ts.BasePricingData.load(path)
    assert isinstance(back, ts.ComboPricingData)
    members = back.getLocalVolPdePricingData()
    assert [m.spec.getObjectId() for m in members] == ["B1", "B2"]
    assert [m.qtoCorr for m in members] == [-0.3, 0.0]
