import re

import pytest

import tessrin_swig as ts

DATE = ts.ptime(2021, 6, 1, 0, 0, 0)


@pytest.fixture(autouse=True)
def quiet_log():
    # Expected errors write ERROR records; keep them out of the test output.
    ts.Logger.setLogLevel("VERBOSE")
    yield
    ts.Logger.setLogLevel("ERROR")


def library_error(text):
    """Pattern of a library error message with the given text."""
    return r"^Exception " + re.escape(text) + r": [^:,]+, \(\d+\)$"


def test_class_shapes():
    cache = ts.InMemoryCache()
    assert cache.getClassName() == "InMemoryCache"
    assert isinstance(cache, ts.BaseInterface) and isinstance(cache, ts.Clonable)
    store = ts.InMemoryInterface(False)
    assert isinstance(store, ts.BaseInterface) and not isinstance(store, ts.Clonable)
    with pytest.raises((AttributeError, TypeError)):
        ts.BaseInterface()
    for args in [(), (True, False)]:
        with pytest.raises(TypeError):
            ts.InMemoryInterface(*args)
    with pytest.raises(TypeError):
        ts.InMemoryCache(True)


@pytest.mark.parametrize(
    "make, text",
    [
        (lambda: ts.InMemoryInterface(True), "The interface is read only - objects cannot be added!"),
        (lambda: ts.InMemoryInterface(False), "Object must not be nullptr"),
        (ts.InMemoryCache, "Object must not be nullptr"),
    ],
)
def test_add_empty_object(make, text):
    store = make()
    with pytest.raises(RuntimeError, match=library_error(text)):
        store.addObject(None)
    # Through the base-class method as well.
    with pytest.raises(RuntimeError, match=library_error(text)):
        ts.BaseInterface.addObject(store, None)


# The object types by number, as a name that is none of them is told.
OBJECT_TYPES = [
    "BLACK76_REQUEST", "BLACK76_RESULT_TABLE", "CALENDAR", "DISCOUNT_CURVE", "FORWARD_CURVE", "LIBOR_CURVE",
    "SWAP_CURVE", "VOLATILITY", "CAPLET_VOLATILITY", "SWAPTION_VOLATILITY", "QUOTE", "EQ_OPTION_QUOTE_TABLE",
    "FX_OPTION_QUOTE_TABLE", "FX_FORWARD_QUOTE_TABLE", "IR_QUOTE_TABLE", "SWAPTION_QUOTE_TABLE",
    "DIVIDEND_TABLE", "RAW_DIVIDEND_TABLE", "RAW_DISCOUNT_CURVE", "CORRELATION", "FLAT_VOL_OBJECT",
    "SPECIFICATION", "FIXING_SPECIFICATION", "FIXING_TABLE", "UNDERLYING", "QUOTE_RULE", "LIBOR_INDEX",
    "DEFAULT_DSC_MAPPING", "CURRENCY_FXUDL_MAPPING", "ISSUER_DSC_MAPPING", "DISCOUNT_CURVE_MAPPING",
    "LIBOR_CURVE_MAPPING", "SWAP_CURVE_MAPPING", "PRODUCT_PRICER_MAPPING", "PRICING_CONFIGURATION",
    "FWD_CALIB_REQUEST", "DIV_CALIB_REQUEST", "VOL_CALIB_REQUEST", "YC_CALIB_REQUEST", "YC_CAL_REQUEST",
    "HULLWHITE_CALIB_REQUEST", "PRICING_REQUEST", "CALC_REQUEST", "TICKET", "PRICING_RESULT",
    "PRICING_RESULT_TABLE", "PRICING_PARAMETER", "NUMERICAL_PARAMETER", "CALIBRATION_PARAMETER", "RATING",
    "RATING_TRANSITION", "SURVIVAL_CURVE", "ISSUER", "RECOVERY_CURVE", "CREDIT_ISSUER_MAPPING", "MODEL",
    "SCENARIO", "DIVIDEND_SCENARIO", "BOND_QUOTE_TABLE", "TR_CALIB_REQUEST",
]
UNKNOWN_TYPE = "Error in Fancy Enum; accepted values: " + ", ".join(OBJECT_TYPES)


@pytest.mark.parametrize("make", [lambda: ts.InMemoryInterface(False), lambda: ts.InMemoryInterface(True), ts.InMemoryCache])
@pytest.mark.parametrize(
    "obj_id, type_name, text",
    [
        ("EUR", "DISCOUNT_CURVE", "No object could be retrieved for id EUR and objectType DISCOUNT_CURVE"),
        ("", "DISCOUNT_CURVE", "No object could be retrieved for id  and objectType DISCOUNT_CURVE"),
        ("EUR", "discount_curve", UNKNOWN_TYPE),
        ("EUR", "", UNKNOWN_TYPE),
    ],
)
def test_lookup_by_type_name_errors(make, obj_id, type_name, text):
    with pytest.raises(RuntimeError, match=library_error(text)):
        make().getObject(obj_id, type_name, DATE)


def test_lookup_of_a_type_without_category():
    with pytest.raises(RuntimeError, match=library_error("Unknown objectType: SCENARIO")):
        ts.InMemoryInterface(False).getObject("x", "SCENARIO", DATE)
    # The cache has a cache for every type: a plain miss.
    with pytest.raises(RuntimeError, match=library_error("No object could be retrieved for id x and objectType SCENARIO")):
        ts.InMemoryCache().getObject("x", "SCENARIO", DATE)


# Stored objects need a class the host can construct; the underlyings are the
# simplest ones.
def _underlying(obj_id):
    return ts.EquityUnderlying(obj_id)


def test_clear_cache_changes_nothing():
    for store in (ts.InMemoryInterface(False), ts.InMemoryCache()):
        store.addObject(_underlying("SX5E"))
        store.clearCache()
        assert store.getObject("SX5E", "UNDERLYING", DATE).getObjectId() == "SX5E"
        with pytest.raises(RuntimeError, match="No object could be retrieved"):
            store.getObject("x", "MODEL", DATE)


def test_stored_object_comes_back_as_base_object_sharing_the_store():
    for store in (ts.InMemoryInterface(False), ts.InMemoryCache()):
        udl = _underlying("SX5E")
        store.addObject(udl)
        found = store.getObject("SX5E", "UNDERLYING", DATE)
        assert isinstance(found, ts.BaseObject)
        assert found.getObjectId() == "SX5E"
        del udl
        assert store.getObject("SX5E", "UNDERLYING", ts.ptime(1990, 1, 1, 0, 0, 0)).getObjectId() == "SX5E"


def test_category_store_answers_any_type_of_the_category_the_cache_only_its_own():
    store = ts.InMemoryInterface(False)
    store.addObject(_underlying("SX5E"))
    assert store.getObject("SX5E", "ISSUER", DATE).getObjectId() == "SX5E"
    cache = ts.InMemoryCache()
    cache.addObject(_underlying("SX5E"))
    with pytest.raises(RuntimeError, match=library_error("No object could be retrieved for id SX5E and objectType ISSUER")):
        cache.getObject("SX5E", "ISSUER", DATE)


def test_read_only_interface_refuses_objects():
    store = ts.InMemoryInterface(True)
    with pytest.raises(RuntimeError, match=library_error("The interface is read only - objects cannot be added!")):
        store.addObject(_underlying("SX5E"))
    with pytest.raises(RuntimeError, match="No object could be retrieved"):
        store.getObject("SX5E", "UNDERLYING", DATE)
