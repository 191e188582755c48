"""Inputs of extreme magnitude, as a file edited by hand brings them, give no
price that is not a finite number and no impossible one: the pricing is
refused, naming the pricer and the instrument (or the model and its rates)."""
import json

import pytest

import tessrin_swig as ts

import test_callable_bond_pde as cb
import test_local_vol_pde_pricer as lv_pde


def patched(data, tmp_path, key, value):
    """The data through its file, every number member `key` set to value (each
    number of a list member)."""
    path = str(tmp_path / "patched.json")
    ts.BasePricingData.save(path, data)
    with open(path) as f:
        doc = json.load(f)
    found = []

    def walk(node):
        if isinstance(node, dict):
            for k, v in node.items():
                if k == key and isinstance(v, list):
                    node[k] = [value] * len(v)
                    found.append(k)
                elif k == key and isinstance(v, float):
                    node[k] = value
                    found.append(k)
                else:
                    walk(v)
        elif isinstance(node, list):
            for v in node:
                walk(v)

    walk(doc)
    assert found, key
    with open(path, "w") as f:
        json.dump(doc, f)
    return ts.BasePricingData.load(path)


def callable_bond(tmp_path):
    data = cb.market_data()
    data.spec = cb.bond([cb.at(2026, 1, 15)], [101.0])
    data.param.nSpotSteps, data.param.nTimeStepsPerYear = 100, 50
    return cb.with_model(data, tmp_path)


NOT_FINITE = r" gave results that are not finite numbers: PRICE____ = -?(nan|inf) \(standard error [^)]*\)" \
             r"( and \d+ more)?; an input of extreme magnitude leaves the pricing without meaning, and no such " \
             r"result is returned\.: "


def test_the_fixture_prices_as_a_straight_bond_would_bound_it(tmp_path):
    price = ts.BasePricer.price(callable_bond(tmp_path)).getPrice()
    # Callable at 101 in 2026: worth no more than the straight bond, and more
    # than nothing.
    assert 0.0 < price <= cb.straight_value() + 1e-2


@pytest.mark.parametrize("key, value, error", [
    # A mean reversion of 1e300 overflows the sweep.
    ("kappa_", 1e300, "^Exception CallableBondPdePricer: the pricing of CallableBondSpecification CB" + NOT_FINITE),
    # A long-term level or an initial rate of 1e300 gave -1.983 and -4.011.
    ("theta_", 1e300, r"^Exception CallableBondPdePricer: the short-rate model \S* ?gives short rates from 0 to "
                      r"[0-9.e+]+ \(the initial short rate 0.03\); a rate grid beyond -100 to 100 \(10,000 % a "
                      r"year\) prices nothing\.: "),
    ("r0_", 1e300, r"^Exception CallableBondPdePricer: the short-rate model \S* ?gives short rates from 0 to "
                   r"1e\+300 \(the initial short rate 1e\+300\); a rate grid beyond -100 to 100 \(10,000 % a "
                   r"year\) prices nothing\.: "),
    ("anualizedFixedCoupon_", 1e308,
     "^Exception CallableBondPdePricer: the pricing of CallableBondSpecification CB" + NOT_FINITE),
    ("amortizationFactor_", 1e308,
     "^Exception CallableBondPdePricer: the pricing of CallableBondSpecification CB" + NOT_FINITE),
])
def test_a_callable_bond_of_extreme_inputs_is_refused(tmp_path, monkeypatch, key, value, error):
    monkeypatch.chdir(tmp_path)  # the failure dump
    data = patched(callable_bond(tmp_path), tmp_path, key, value)
    with pytest.raises(RuntimeError, match=error):
        ts.BasePricer.price(data)


@pytest.mark.parametrize("value", [1e300, 1e308])
def test_an_american_payoff_of_extreme_points_is_refused(tmp_path, monkeypatch, value):
    monkeypatch.chdir(tmp_path)
    _, vol, ir = lv_pde.market()
    american = ts.AmericanVanillaSpecification("A", "ISS", "NONE", "EUR", "UDL", "PUT", lv_pde.EXPIRY, 100.0)
    data = lv_pde.pde_data(american.convertIntoBarrierSpecification(), vol, ir)
    data.param.nSpotSteps, data.param.nTimeStepsPerYear = 100, 50
    assert ts.BasePricer.price(data).getPrice() > 0.0
    with pytest.raises(RuntimeError, match="^Exception LocalVolPdePricer: the pricing of BarrierSpecification A" +
                                           NOT_FINITE):
        ts.BasePricer.price(patched(data, tmp_path, "pPoints_", value))
