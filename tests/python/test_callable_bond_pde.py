import copy
import json
import math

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


def cir_model(tmp_path):
    """A CIR model read from its persisted form, the only way it enters the library."""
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
    model = ts.BaseModel.load(path)
    assert model.getModelType() == "CIR"
    return model


class NoSpots(ts.SpotInterface):
    def getReferenceSpot(self, udlKey, timeStamp):
        return -1.0


@pytest.fixture
def road(tmp_path, monkeypatch):
    """A EUR market with the issuer's credit data, the default parameters and the CIR model."""
    monkeypatch.chdir(tmp_path)
    mkt = ts.InMemoryInterface(False)
    env = ts.InMemoryInterface(False)
    end = at(2074, 1, 15)
    mkt.addObject(ts.DiscountCurve("EUR-OIS", VAL, [VAL, end], [1.0, math.exp(-0.03 * yf(VAL, end))],
                                   ts.DayCounterType.Act365Fixed))
    env.addObject(ts.DefaultCurrencyMapping("DefaultDiscountMapping_DEFAULT", {"EUR": "EUR-OIS"}))
    env.addObject(ts.IrUnderlying("EUR-OIS", "EUR-OIS", "A", "Act360", "ModifiedFollowing"))
    mkt.addObject(ts.Issuer("ISS", "Issuer", None, "GER", "Financial"))
    mkt.addObject(ts.IssuerToCreditMapping())
    mkt.addObject(ts.SurvivalCurve("Financial:GER:BBB", VAL, [at(2090, 1, 1)], [0.0]))
    mkt.addObject(ts.DatedCurve("EUR:SENIOR_UNSECURED:Financial", VAL, [VAL, at(2080, 1, 1)], [0.4, 0.4],
                                "act365fixed", "linear"))
    spots = NoSpots()
    mdm = ts.MarketDataManager(mkt, env, spots, VAL)
    store = ts.CalibrationStorage(VAL, ts.InMemoryInterface(False))
    store.add("EUR-OIS", cir_model(tmp_path))
    return dict(mdm=mdm, pm=ts.ParameterManager(), store=store, pr=ts.PricingRequest(), spots=spots)


def bond(call_dates=(), call_prices=()):
    """Four years of 4% annual coupons on 100, Act/365 Fixed."""
    dates = [at(2025, 1, 15), at(2026, 1, 15), at(2027, 1, 15), at(2028, 1, 15)]
    return ts.CallableBondSpecification("CB", "ISS", "SENIOR_UNSECURED", "EUR", dates[-1], VAL, 100.0,
                                        "act365fixed", dates, [0.04] * 4, "", [], list(call_dates),
                                        list(call_prices), [], [], [])


def straight_value():
    dates = [at(2025, 1, 15), at(2026, 1, 15), at(2027, 1, 15), at(2028, 1, 15)]
    value, previous = 0.0, VAL
    for d in dates:
        value += 0.04 * yf(previous, d) * cir_zero_bond(yf(VAL, d))
        previous = d
    return 100.0 * (value + cir_zero_bond(yf(VAL, dates[-1])))


def test_pricing_data_and_pricer_from_python():
    d = ts.CallableBondPdePricingData()
    assert d.getClassName() == "CallableBondPdePricingData"
    assert d.pricer == ""
    assert d.pastFixing == 0.0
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


def test_callable_bond_prices_through_the_framework(road):
    straight = ts.BasePricer.price(bond(), VAL, road["pr"], road["mdm"], road["pm"], road["store"])
    # Without hazard the PDE reproduces the model's closed-form discounting.
    assert straight.getPrice() == pytest.approx(straight_value(), rel=2e-4)
    calls = [at(2025, 1, 15), at(2026, 1, 15), at(2027, 1, 15)]
    previous = 0.0
    for price in (0.99, 1.0, 1.02):
        callable_ = ts.BasePricer.price(bond(calls, [price] * 3), VAL, road["pr"], road["mdm"], road["pm"],
                                        road["store"])
        assert previous < callable_.getPrice() <= straight.getPrice() + 1e-9
        previous = callable_.getPrice()


def test_gathered_data_comes_back_as_itself_and_prices_again(road):
    data = ts.BasePricer.getPricingData(bond(), VAL, road["pr"], road["mdm"], road["pm"], road["store"])
    assert isinstance(data, ts.CallableBondPdePricingData)
    assert data.pricer == "CallableBondPdePricer"
    assert data.param.getObjectId() == "CallableBondPdePricingParameter_DEFAULT"
    assert data.riskfreeCurve.getObjectId() == "EUR-OIS"
    assert data.sc is not None and data.transition is None
    priced = ts.BasePricer.price(data)
    assert priced.getPrice() == pytest.approx(straight_value(), rel=2e-4)
    # Data built by hand: without the model it is refused; the model's opaque
    # handle, read from the gathered data, completes it.
    other = ts.CallableBondPdePricingData()
    for name in ("spec", "riskfreeCurve", "recovery", "sc", "param", "pricingRequest", "valDate", "pricer"):
        setattr(other, name, getattr(data, name))
    with pytest.raises(RuntimeError, match=r"^Assertion failed model must not be null!"):
        ts.BasePricer.price(other)
    other.model = data.model
    assert ts.BasePricer.price(other).getPrice() == priced.getPrice()
    assert ts.CallableBondPdePricingData.create_from(other) is not None
