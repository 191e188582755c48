import copy
import json
import math
import os
import subprocess
import sys

import pytest

import tessrin_swig as ts


def at(y, m, d):
    return ts.ptime(y, m, d, 0, 0, 0)


VAL = at(2024, 1, 15)
KAPPA, THETA, SIGMA, R0 = 0.5, 0.04, 0.05, 0.03


def yf(a, b):
    return ts.DayCounter(ts.DayCounterType.Act365Fixed).yf(a, b)


def cir_zero_bond(t):
    """Closed-form CIR discount factor from the valuation date to time t."""
    h = math.sqrt(KAPPA * KAPPA + 2.0 * SIGMA * SIGMA)
    eh = math.exp(h * t) - 1.0
    d = eh * (h + KAPPA) + 2.0 * h
    a = (2.0 * h * math.exp((h + KAPPA) * t / 2.0) / d) ** (2.0 * KAPPA * THETA / (SIGMA * SIGMA))
    return a * math.exp(-2.0 * eh / d * R0)


def cir_document(tmp_path):
    """The persisted form of a CIR model, the only way such a model enters the library."""
    path = str(tmp_path / "base.json")
    ts.BaseModel.save(path, ts.BaseModel())
    with open(path) as f:
        base = json.load(f)["value0"]["ptr_wrapper"]["data"]
    base = copy.deepcopy(base)
    base["modelT_"] = "CIR"
    doc = {"value0": {"polymorphic_id": 2147483649, "polymorphic_name": "Finance::CIRModel",
                      "ptr_wrapper": {"id": 2147483649, "data": {
                          "cereal_class_version": 0,
                          "value0": {"cereal_class_version": 0, "value0": base},
                          "params_": {"ptr_wrapper": {"id": 2147483650, "data": {
                              "cereal_class_version": 0, "kappa_": KAPPA, "theta_": THETA, "sigma_": SIGMA,
                              "r0_": R0}}}}}}}
    path = str(tmp_path / "cir.json")
    with open(path, "w") as f:
        json.dump(doc, f)
    assert ts.BaseModel.load(path).getModelType() == "CIR"
    return doc


def with_model(data, tmp_path):
    """The data with the CIR model as its short-rate model, through the data's persisted form: the model
    node is written into the data's file and the file is read back."""
    path = str(tmp_path / "data.json")
    ts.BasePricingData.save(path, data)
    with open(path) as f:
        doc = json.load(f)
    model = cir_document(tmp_path)["value0"]
    # Ids of their own in this file; the object and the clonable base were met before in it.
    model["polymorphic_id"] = model["ptr_wrapper"]["id"] = 2147484647
    model["ptr_wrapper"]["data"]["params_"]["ptr_wrapper"]["id"] = 2147484648
    base = model["ptr_wrapper"]["data"]["value0"]["value0"]["value0"]
    base.pop("cereal_class_version")
    base["Clonable"].pop("cereal_class_version")
    doc["value0"]["ptr_wrapper"]["data"]["model"] = model
    with open(path, "w") as f:
        json.dump(doc, f)
    return ts.BasePricingData.load(path)


def market_data():
    """Complete survival-method data without the model: a flat 3% curve, 40% recovery, no hazard."""
    d = ts.CallableBondPdePricingData()
    end = at(2074, 1, 15)
    d.riskfreeCurve = ts.DiscountCurve("EUR-OIS", VAL, [VAL, end], [1.0, math.exp(-0.03 * yf(VAL, end))],
                                       ts.DayCounterType.Act365Fixed)
    d.recovery = ts.DatedCurve("REC", VAL, [VAL, at(2080, 1, 1)], [0.4, 0.4], "act365fixed", "linear")
    d.sc = ts.SurvivalCurve("SC", VAL, [at(2090, 1, 1)], [0.0])
    d.param = ts.CallableBondPdePricingParameter()
    d.pricingRequest = ts.PricingRequest()
    d.valDate = VAL
    d.pricer = "CallableBondPdePricer"
    return d


def bond(call_dates=(), call_prices=(), rate=0.04):
    """Four years of annual coupons (4% unless given) on 100, Act/365 Fixed."""
    dates = [at(2025, 1, 15), at(2026, 1, 15), at(2027, 1, 15), at(2028, 1, 15)]
    return ts.CallableBondSpecification("CB", "ISS", "SENIOR_UNSECURED", "EUR", dates[-1], VAL, 100.0,
                                        "act365fixed", dates, [rate] * 4, "", [], list(call_dates),
                                        list(call_prices), [], [], [])


def straight_value(rate=0.04):
    dates = [at(2025, 1, 15), at(2026, 1, 15), at(2027, 1, 15), at(2028, 1, 15)]
    value, previous = 0.0, VAL
    for d in dates:
        value += rate * yf(previous, d) * cir_zero_bond(yf(VAL, d))
        previous = d
    return 100.0 * (value + cir_zero_bond(yf(VAL, dates[-1])))


def test_pricing_data_and_pricer_from_python():
    d = ts.CallableBondPdePricingData()
    assert d.getClassName() == "CallableBondPdePricingData"
    assert d.pricer == ""
    assert math.isnan(d.pastFixing)  # not given
    assert d.spec is None and d.param is None and d.sc is None and d.issuerRating is None
    d.spec = bond()
    d.param = ts.CallableBondPdePricingParameter()
    d.pastFixing = 0.015
    assert d.spec.getObjectId() == "CB" and d.pastFixing == 0.015
    assert d.param.getObjectId() == "CallableBondPdePricingParameter_DEFAULT"
    d.pricingRequest = ts.PricingRequest()
    with pytest.raises(RuntimeError, match=r"^Assertion failed riskFreeCurve must not be null!"):
        d.validate()
    pricer = ts.CallableBondPdePricer()
    assert isinstance(pricer, ts.BasePricer)
    assert pricer.getClassName() == "CallableBondPdePricer"


def test_callable_bond_prices_through_the_framework(tmp_path):
    d = market_data()
    d.spec = bond()
    straight = with_model(d, tmp_path)
    assert isinstance(straight, ts.CallableBondPdePricingData)
    price = ts.BasePricer.price(straight).getPrice()
    # Without hazard the PDE reproduces the model's closed-form discounting.
    assert price == pytest.approx(straight_value(), rel=2e-4)
    calls = [at(2025, 1, 15), at(2026, 1, 15), at(2027, 1, 15)]
    previous = 0.0
    for call_price in (0.99, 1.0, 1.02):
        d.spec = bond(calls, [call_price] * 3)
        callable_ = ts.BasePricer.price(with_model(d, tmp_path)).getPrice()
        assert previous < callable_ <= price + 1e-9
        previous = callable_
    # The model moves to other data; without it the data is refused.
    other = market_data()
    other.spec = bond()
    with pytest.raises(RuntimeError, match=r"^Assertion failed model must not be null!"):
        ts.BasePricer.price(other)
    other.model = straight.model
    assert ts.BasePricer.price(other).getPrice() == price
    assert ts.CallableBondPdePricingData.create_from(other) is not None


def test_a_negative_coupon_is_taken_by_the_constructor_and_prices_as_its_flows(tmp_path):
    """The dates-and-rates constructor refused a coupon of -0.01 that a stored file carried and priced."""
    d = market_data()
    d.spec = bond(rate=-0.01)
    priced = with_model(d, tmp_path)
    price = ts.BasePricer.price(priced).getPrice()
    assert price == pytest.approx(straight_value(-0.01), rel=2e-4)
    # Saved and loaded (as a pricing dump), the bond keeps its coupons and its price.
    path = str(tmp_path / "negative.json")
    ts.BasePricingData.save(path, priced)
    assert ts.BasePricer.price(ts.BasePricingData.load(path)).getPrice() == price


def test_the_full_road_gathers_callable_bond_data(tmp_path, monkeypatch):
    """The full road reaches the callable-bond pricer by the default mapping; Python cannot rate an issuer
    (ratings cross as opaque handles), and an issuer without rating has no survival curve."""
    monkeypatch.chdir(tmp_path)
    mkt, env = ts.InMemoryInterface(False), ts.InMemoryInterface(False)
    d = market_data()
    mkt.addObject(d.riskfreeCurve)
    env.addObject(ts.DefaultCurrencyMapping("DefaultDiscountMapping_DEFAULT", {"EUR": "EUR-OIS"}))
    env.addObject(ts.IrUnderlying("EUR-OIS", "EUR-OIS", "A", "Act360", "ModifiedFollowing"))
    mkt.addObject(ts.Issuer("ISS", "Issuer", None, "GER", "Financial"))
    mkt.addObject(ts.IssuerToCreditMapping())
    mdm = ts.MarketDataManager(mkt, env, NoSpots(), VAL)
    store = ts.CalibrationStorage(VAL, ts.InMemoryInterface(False))
    pm = ts.ParameterManager()
    with pytest.raises(RuntimeError):
        ts.BasePricer.getPricingData(bond(), VAL, ts.PricingRequest(), mdm, pm, store)


class NoSpots(ts.SpotInterface):
    def getReferenceSpot(self, udlKey, timeStamp):
        return -1.0


def test_model_proxy_keeps_its_model_and_refuses_other_models(tmp_path):
    d = market_data()
    d.spec = bond()
    straight = with_model(d, tmp_path)
    price = ts.BasePricer.price(straight).getPrice()
    model = straight.model
    assert isinstance(model, ts.BaseModel) and model.getModelType() == "CIR"
    # The proxy holds its own share: the data going does not take the model with it.
    del straight
    other = market_data()
    other.spec = bond()
    other.model = model
    assert ts.BasePricer.price(other).getPrice() == price
    # A short-rate model read from its own file goes in directly.
    path = str(tmp_path / "cir_model.json")
    with open(path, "w") as f:
        json.dump(cir_document(tmp_path), f)
    other.model = ts.BaseModel.load(path)
    assert ts.BasePricer.price(other).getPrice() == price
    with pytest.raises(RuntimeError, match="is not a short-rate model"):
        other.model = ts.BaseModel()
    other.model = None
    assert other.model is None
    with pytest.raises(RuntimeError, match=r"^Assertion failed model must not be null!"):
        ts.BasePricer.price(other)


def test_model_of_a_temporary_prices_in_a_fresh_interpreter(tmp_path):
    """Taking the model of data that is gone at once, then pricing with it: a
    dangling model would crash the interpreter, so this runs in a child."""
    d = market_data()
    d.spec = bond()
    priced = with_model(d, tmp_path)
    path = str(tmp_path / "with_model.json")
    ts.BasePricingData.save(path, priced)
    code = (
        "import tessrin_swig as ts\n"
        f"model = ts.BasePricingData.load({path!r}).model\n"
        "import gc; gc.collect()\n"
        f"data = ts.BasePricingData.load({path!r})\n"
        "data.model = model\n"
        "print(repr(ts.BasePricer.price(data).getPrice()))\n")
    child = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=120, cwd=tmp_path,
                           env=dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path)))
    assert child.returncode == 0, child.stderr
    assert float(child.stdout.strip().splitlines()[-1]) == ts.BasePricer.price(priced).getPrice()
