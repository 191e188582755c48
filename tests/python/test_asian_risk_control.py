"""The Asian risk-control pricing data from Python: attributes, persistence and pricing."""
import math
import os

import pytest

import tessrin_swig as ts


def at(y, m, d, h=0):
    return ts.ptime(y, m, d, h, 0, 0)


VAL = at(2024, 1, 15, 10)
EXPIRY = at(2024, 4, 15, 17)
DATES = [at(2024, 2, 15, 17), at(2024, 3, 15, 17), EXPIRY]
CURVE_END = at(2034, 1, 15, 10)


def years(d):
    return ts.DayCounter("Act365Fixed").yf(VAL, d)


# The curve's log-linear nodes: a flat continuously compounded rate.
RATE = 0.3 / years(CURVE_END)


def product(max_weight=1.5, type_str="call", strike=100.0, dates=DATES):
    rule = ts.RiskControlStrategy(0.1, 252.0, [5], max_weight, 0.0, False)
    return ts.AsianRiskControlSpecification(rule, "ARC", "ISS", "none", "eur", "SPX", type_str, EXPIRY, strike,
                                            dates)


def data(spec=None):
    d = ts.AsianRiskControlPricingData()
    d.valDate = VAL
    d.pricingRequest = ts.PricingRequest()
    d.spec = spec or product()
    d.vol = ts.VolatilitySurface("SPX-VOL", VAL, ts.EquityForwardCurve(VAL, 100.0), "Act365Fixed",
                                 ts.VolatilityParametrizationFlat(0.2))
    d.dsc = ts.DiscountCurve("EUR-OIS", VAL, [VAL, CURVE_END], [1.0, math.exp(-0.3)],
                             ts.DayCounterType.Act365Fixed)
    param = ts.MonteCarloPricingParameter("MC")
    param.mcParam.numberOfSimulations = 2000
    d.param = param
    d.spotFixings = [100.0] * 6
    d.lastWeight = 1.0
    d.currentRCI = 100.0
    return d


def test_defaults_and_attributes():
    d = ts.AsianRiskControlPricingData()
    assert isinstance(d, ts.BasePricingData)
    assert d.getClassName() == "BasePricingData"
    assert d.pricer == "AsianRiskControlMonteCarloPricer"
    assert (d.spec, d.vol, d.dsc, d.param, d.fxVol, d.model) == (None,) * 6
    assert list(d.spotFixings) == [] and list(d.indexFixings) == []
    assert (d.qtoCorr, d.lastWeight, d.currentRCI) == (0.0, 0.0, 0.0)
    d = data()
    d.fxVol = d.vol
    d.qtoCorr = -0.4
    d.indexFixings = (101.0, 102.5)
    assert d.spec.getObjectId() == "ARC"
    assert d.vol.getObjectId() == "SPX-VOL" and d.fxVol.getObjectId() == "SPX-VOL"
    assert d.dsc.getObjectId() == "EUR-OIS"
    assert d.param.mcParam.numberOfSimulations == 2000
    assert list(d.spotFixings) == [100.0] * 6 and list(d.indexFixings) == [101.0, 102.5]
    assert (d.qtoCorr, d.lastWeight, d.currentRCI) == (-0.4, 1.0, 100.0)
    d.model = ts.BaseModel()
    assert d.model.getClassName() == "BaseModel"
    d.model = None
    assert d.model is None
    with pytest.raises(RuntimeError, match="^Exception model must be a BaseModel or None"):
        d.model = d.vol


def test_saved_data_loads_back_whole(tmp_path):
    d = data()
    d.indexFixings = [99.0]
    path = str(tmp_path / "arc.json")
    ts.BasePricingData.save(path, d)
    back = ts.BasePricingData.load(path)
    assert type(back) is ts.AsianRiskControlPricingData
    assert back.spec.getObjectId() == "ARC"
    assert list(back.spotFixings) == [100.0] * 6 and list(back.indexFixings) == [99.0]
    assert (back.lastWeight, back.currentRCI) == (1.0, 100.0)


@pytest.mark.parametrize("type_str,strike", [("call", 95.0), ("put", 103.0)])
def test_all_cash_index_prices_at_its_closed_form(type_str, strike):
    # A weight capped at 0 keeps the index in cash: it grows as 1 / DF, so the
    # average is known and the price is exact, with no Monte Carlo error.
    d = data(product(max_weight=0.0, type_str=type_str, strike=strike))
    d.lastWeight = 0.0
    average = sum(100.0 * math.exp(RATE * years(t)) for t in DATES) / len(DATES)
    phi = 1.0 if type_str == "call" else -1.0
    expected = math.exp(-RATE * years(EXPIRY)) * max(phi * (average - strike), 0.0)
    results = ts.BasePricer.price(d)
    assert results.getPrice() == pytest.approx(expected, rel=1e-9)
    assert results.getPriceStdError() == pytest.approx(0.0, abs=1e-9)


@pytest.mark.parametrize("type_str,strike,expected", [("call", 95.0, 101.5 - 95.0), ("put", 103.0, 103.0 - 101.5)])
def test_valued_at_its_expiry_the_option_on_the_known_average_is_owed(type_str, strike, expected, tmp_path,
                                                                     monkeypatch):
    """At its expiry time the payoff is still owed, as on every road: every
    averaging date has its index fixing, nothing is left to simulate or to
    discount. An hour later nothing is owed: 0, as on every road."""
    monkeypatch.chdir(tmp_path)
    d = data(product(type_str=type_str, strike=strike))
    d.valDate = EXPIRY
    d.indexFixings = [98.0, 102.0, 104.5]
    results = ts.BasePricer.price(d)
    assert results.getPrice() == pytest.approx(expected, rel=1e-14)
    assert results.getPriceStdError() == 0.0
    d.valDate = at(2024, 4, 15, 18)
    assert ts.BasePricer.price(d).getPrice() == 0.0


def test_price_is_reproducible_and_refusals_reach_python(tmp_path):
    first = ts.BasePricer.price(data()).getPrice()
    assert first > 0.0
    assert ts.BasePricer.price(data()).getPrice() == first
    incomplete = data()
    incomplete.dsc = None
    with pytest.raises(RuntimeError, match="^Assertion failed dsc must not be null!"):
        ts.BasePricer.price(incomplete)
    unset = data()
    unset.currentRCI = 0.0
    cwd = os.getcwd()
    os.chdir(tmp_path)
    try:
        with pytest.raises(RuntimeError, match="^Exception currentRCI must be the index's positive current level"):
            ts.BasePricer.price(unset)
        # The failure dump holds the data and loads back as it.
        dumps = os.listdir(tmp_path)
        assert len(dumps) == 1
        assert type(ts.BasePricingData.load(str(tmp_path / dumps[0]))) is ts.AsianRiskControlPricingData
    finally:
        os.chdir(cwd)
