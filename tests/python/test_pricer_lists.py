"""Every pricing-data class of the module comes back from a file as itself.

A new pricing-data class has to be registered for persistence and added to the
downcast of returned pricing data; this walks the module's classes, so a class
that misses either list fails here.
"""
import inspect

import pytest

import tessrin_swig as ts

PRICING_DATA = sorted(
    (c for _, c in inspect.getmembers(ts, inspect.isclass)
     if issubclass(c, ts.BasePricingData) and c is not ts.BasePricingData),
    key=lambda c: c.__name__)


def test_the_module_has_pricing_data_classes():
    assert {"Black76PricingData", "ComboPricingData", "LocalVolPdePricingData"} <= {c.__name__ for c in PRICING_DATA}


@pytest.mark.parametrize("cls", PRICING_DATA, ids=lambda c: c.__name__)
def test_saved_pricing_data_loads_back_as_its_own_class(tmp_path, cls):
    path = str(tmp_path / "data.json")
    ts.BasePricingData.save(path, cls())
    back = ts.BasePricingData.load(path)
    assert type(back) is cls
