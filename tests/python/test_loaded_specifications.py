"""A specification loaded from its own file is taken wherever its class is, and prices as the one saved.

Each case starts from a saved pricing of tests/python/saved_pricings: its
specification is saved alone, loaded again by the load of its class (and of
its bases), put back into the pricing data, and priced: the results must be
those stored for the saved pricing, bit for bit."""
import json
import os

import pytest

import tessrin_swig as ts

import test_structured_products as structured
from test_saved_pricings import SAVED, results_document, same

# (saved pricing, the class of its specification, the classes whose loads take that class's files): every saved
# family whose pricing data takes its specification from Python (the rates data gather theirs on the road).
CASES = [
    ("black76", "EuropeanVanillaSpecification", ["BaseSpecification"]),
    ("combo", "ComboSpecification", ["BaseSpecification"]),
    ("local_vol_pde", "BarrierSpecification", ["BaseSpecification"]),
    ("bond", "BondSpecification", ["BaseSpecification"]),
    ("callable_bond_pde", "CallableBondSpecification", ["BondSpecification", "BaseSpecification"]),
    ("local_vol_monte_carlo", "ExpressPlusSpecification", ["BaseSpecification"]),
]


def stored_results(name):
    with open(os.path.join(SAVED, name + ".results.json")) as f:
        return json.load(f)


def saved_data(name):
    return ts.BasePricingData.load(os.path.join(SAVED, name + ".json"))


@pytest.mark.parametrize("name,own,bases", CASES, ids=[c[0] for c in CASES])
def test_a_loaded_specification_prices_as_the_one_saved(tmp_path, name, own, bases):
    # The Monte Carlo data hands its product out as the simulation's view of it: the express is made again as the
    # saved pricing made it.
    spec = ts.ExpressPlusSpecification(*structured.express_args()) if own == "ExpressPlusSpecification" \
        else saved_data(name).spec
    assert spec.getClassName() == own
    path = str(tmp_path / "spec.json")
    getattr(ts, own).save(path, spec)
    for loader in [own] + bases:
        loaded = getattr(ts, loader).load(path)
        # The proxy of the class the file holds, whichever class loaded it.
        assert type(loaded) is getattr(ts, own), loader
        data = saved_data(name)
        data.spec = loaded
        assert isinstance(data.spec, ts.LocalVolMonteCarloSpecification) or \
            data.spec.getObjectId() == spec.getObjectId()
        assert same(results_document(ts.BasePricer.price(data), tmp_path), stored_results(name)), loader


def test_a_stored_or_member_specification_is_taken_as_its_own_class(tmp_path):
    """A combination's members come back as base proxies; set on pricing data they are their own class again, and a
    specification of another class is refused naming both."""
    combo = saved_data("combo")
    call, put = combo.spec.getMemberSpecs()
    assert type(call) is ts.BaseSpecification
    black76 = saved_data("black76")
    black76.spec = put
    assert type(black76.spec) is ts.EuropeanVanillaSpecification
    assert black76.spec.getObjectId() == "OPT-P"
    bond = saved_data("bond")
    with pytest.raises(TypeError, match="^BondPricingData.spec takes a BondSpecification, got "
                                        "EuropeanVanillaSpecification OPT-P"):
        bond.spec = put
    # The combination's own data takes its specification read back through the base class.
    path = str(tmp_path / "combo.json")
    ts.BaseSpecification.save(path, combo.spec)
    combo_data = ts.ComboPricingData()
    combo_data.spec = ts.BaseSpecification.load(path)
    assert type(combo_data.spec) is ts.ComboSpecification


def test_a_load_of_a_derived_class_refuses_a_file_of_its_base(tmp_path):
    path = str(tmp_path / "bond.json")
    ts.BaseSpecification.save(path, saved_data("bond").spec)
    with pytest.raises(RuntimeError, match="holds an object of class BondSpecification, which is neither "
                                           "CallableBondSpecification nor a class derived from it"):
        ts.CallableBondSpecification.load(path)
