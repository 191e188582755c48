"""Pricing data saved by every pricer family prices to the results stored beside it, bit for bit.

The folder saved_pricings holds, per family, a pricing-data file as the
library saved it and the results file of its pricing then. Each data file is
loaded and priced again; its results, saved, must equal the stored ones in
every figure: a change of a pricer, of a market object or of the file form
that moves any price, greek or message shows here.

The files are made by the builders below (from the tests of each area) with
    TESSRIN_SAVED_PRICINGS_OUT=<folder> python3 -m pytest tests/python/test_saved_pricings.py -k write
and are remade only when a change of a figure is intended."""
import json
import math
import os

import pytest

import tessrin_swig as ts

import test_asian_risk_control as risk_control
import test_black76 as black76
import test_bond_pricers as bond_pricers
import test_callable_bond_pde as callable_pde
import test_local_vol_mc_data as lv_mc
import test_local_vol_pde_data as lv_pde
import test_rate_options as rate_options
import test_stochastic_vol_mc as stochastic_vol
import test_structured_products as structured
import test_swap_pricing as swap_pricing

SAVED = os.path.join(os.path.dirname(os.path.abspath(__file__)), "saved_pricings")


def greeks(*extra):
    """A request of delta and gamma, vega and volga, vanna, rho and theta, and the flags given."""
    r = ts.PricingRequest()
    for flag in (r.setDeltaGamma, r.setVega, r.setVanna, r.setRho, r.setTheta) + extra:
        flag(True)
    return r


def black76_data(request):
    return black76.pricing_data(104.0, "C", greeks())


def combo_data(request):
    call = black76.pricing_data(104.0, "C", greeks())
    put = black76.pricing_data(96.0, "P", greeks())
    put.spec = ts.EuropeanVanillaSpecification("OPT-P", "ISS", "NONE", "EUR", "UDL", "P", black76.EXPIRY, 96.0)
    combo = ts.ComboPricingData()
    combo.spec = ts.ComboSpecification("COMBO", [call.spec, put.spec], [1.0, -0.5])
    combo.pricingData = [call, put]
    combo.valDate = black76.REF
    combo.pricingRequest = greeks()
    return combo


def local_vol_pde_data(request):
    return lv_pde.pde_data(request=greeks())


def fixed_threads(data):
    """Monte Carlo data on two threads, whatever the machine: the paths depend on the seed and the thread count."""
    data.param.mcParam.maxNumThreads = 2
    return data


def local_vol_mc_data(request):
    d = lv_mc.mc_data()
    d.spec = ts.ExpressPlusSpecification(*structured.express_args())
    return fixed_threads(d)


def stochastic_vol_data(request):
    folder = request.getfixturevalue("tmp_path")
    models = [stochastic_vol.heston(folder, "HESTON_A", 0.04, 0.06, 0.4, -0.7),
              stochastic_vol.heston(folder, "HESTON_B", 0.09, 0.05, 0.6, -0.2)]
    express = ts.ExpressPlusSpecification(*stochastic_vol.express_args(2))
    return stochastic_vol.sv_data(folder, express, models, paths=2000)


def risk_control_data(request):
    return fixed_threads(risk_control.data())


def bond_data(request):
    return bond_pricers.bond_data()


def callable_bond_data(request):
    data = callable_pde.market_data()
    data.spec = callable_pde.bond([callable_pde.at(2026, 1, 15)], [101.0])
    return callable_pde.with_model(data, request.getfixturevalue("tmp_path"))


def fixture_market(module, request):
    """The market of a test module's `market` fixture, made in this test's folder."""
    make = module.market.__pytest_wrapped__.obj
    return make(request.getfixturevalue("tmp_path"), request.getfixturevalue("monkeypatch"))


def swap_data(request):
    m = fixture_market(swap_pricing, request)
    fixed, floating = swap_pricing.legs(0.025)
    swap = ts.InterestRateSwapSpecification("SW2", "", "NONE", "EUR", swap_pricing.ENDS[-1], fixed, floating)
    return ts.BasePricer.getPricingData(swap, swap_pricing.VAL, m["pr"], m["mdm"], m["pm"], m["store"])


def rates_option_data(request, spec):
    m = fixture_market(rate_options, request)
    return ts.BasePricer.getPricingData(spec, rate_options.REF, m["pr"], m["mdm"], m["pm"], m["store"])


# (file name, builder taking the test's request): one pricing of each pricer family that has a file form.
FAMILIES = [
    ("black76", black76_data),
    ("combo", combo_data),
    ("local_vol_pde", local_vol_pde_data),
    ("local_vol_monte_carlo", local_vol_mc_data),
    ("stochastic_vol_monte_carlo", stochastic_vol_data),
    ("asian_risk_control", risk_control_data),
    ("bond", bond_data),
    ("callable_bond_pde", callable_bond_data),
    ("interest_rate_swap", swap_data),
    ("analytic_cap", lambda request: rates_option_data(request, rate_options.cap())),
    ("swaption", lambda request: rates_option_data(request, rate_options.swaption())),
]


def results_document(results, folder):
    """The results as their saved file holds them, parsed."""
    path = str(folder / "results.json")
    ts.PricingResults.save(path, results)
    with open(path) as f:
        return json.load(f)


def same(a, b):
    """Equal documents, numbers bit for bit (not-a-number equal to itself); the results' own random UID aside."""
    if isinstance(a, float) and isinstance(b, float):
        return a.hex() == b.hex() or (math.isnan(a) and math.isnan(b))
    if isinstance(a, dict) and isinstance(b, dict):
        return a.keys() == b.keys() and all(k == "UID_" or same(a[k], b[k]) for k in a)
    if isinstance(a, list) and isinstance(b, list):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    return type(a) is type(b) and a == b


@pytest.mark.parametrize("name", [f[0] for f in FAMILIES])
def test_saved_pricing_data_prices_to_its_stored_results(tmp_path, name):
    data = ts.BasePricingData.load(os.path.join(SAVED, name + ".json"))
    with open(os.path.join(SAVED, name + ".results.json")) as f:
        stored = json.load(f)
    priced = results_document(ts.BasePricer.price(data), tmp_path)
    assert same(priced, stored), json.dumps(priced)[:2000]


def test_the_stored_results_hold_prices_and_greeks():
    """The table is no test of zeros: every family stores a price, and the option families their greeks."""
    for name, _ in FAMILIES:
        with open(os.path.join(SAVED, name + ".results.json")) as f:
            text = f.read()
        assert '"key": "PRICE____"' in text, name
    for name in ("black76", "combo", "local_vol_pde"):
        with open(os.path.join(SAVED, name + ".results.json")) as f:
            text = f.read()
        for key in ("DELTA", "GAMMA", "VEGA", "VOLGA", "VANNA", "RHO", "THETA"):
            assert '"key": "%s_' % key in text, (name, key)


@pytest.mark.skipif("TESSRIN_SAVED_PRICINGS_OUT" not in os.environ, reason="writes the saved pricings on request")
@pytest.mark.parametrize("name,build", FAMILIES, ids=[f[0] for f in FAMILIES])
def test_write_saved_pricings(request, tmp_path, name, build):
    folder = os.environ["TESSRIN_SAVED_PRICINGS_OUT"]
    data = build(request)
    path = os.path.join(folder, name + ".json")
    ts.BasePricingData.save(path, data)
    # What is stored is what the saved file prices to, not what the data built in memory does.
    results = ts.BasePricer.price(ts.BasePricingData.load(path))
    assert results.getPrice() == results.getPrice() and results.getPrice() != 0.0, name
    ts.PricingResults.save(os.path.join(folder, name + ".results.json"), results)
