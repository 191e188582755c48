import enum
import gc
import os
import subprocess
import sys
import textwrap
import weakref

import pytest

import tessrin_swig as ts


class Colour(enum.IntEnum):
    RED = 0
    GREEN = 1


class Converter:
    """A converter that can be watched through a weak reference."""

    def __init__(self, value):
        self.value = value
        self.calls = []

    def __call__(self, obj):
        self.calls.append(obj)
        return self.value


@pytest.fixture
def registry():
    container = ts.getEnumClassContainer()
    yield container
    # The module registers its classes at import; put them back for later tests.
    ts.setEnumClass("DayCounter", "Type", ts.DayCounterType, ts._dayCounterTypeFromPython)
    ts.setEnumClassContainer(container)


def test_registry_functions_take_texts_and_objects(registry):
    ts.setEnumClass("Test", "Colour", Colour, lambda x: Colour[x] if isinstance(x, str) else int(x))
    ts.setEnumClassContainer(registry)
    ts.setEnumClassContainer(None)
    with pytest.raises(TypeError, match="in method 'setEnumClass', argument 1 of type 'std::string const &'"):
        ts.setEnumClass(1, "x", None, None)
    with pytest.raises(TypeError, match="in method 'setEnumClassContainer', argument 1"):
        ts.setEnumClassContainer(5)


def test_converters_that_only_the_registry_holds_stay_alive():
    # In a child interpreter: a dangling converter would kill the process.
    script = textwrap.dedent("""
        import gc, enum
        import tessrin_swig as ts
        def register():
            cls = enum.IntEnum("Fresh", {"A": 1, "B": 2})
            ts.setEnumClass("DayCounter", "Type", cls, lambda obj: 2)
        register()
        gc.collect()
        for _ in range(3):
            print(ts.DayCounter("any text").getType().name)
    """)
    env = dict(os.environ, PYTHONPATH=os.path.dirname(ts.__file__))
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=60, env=env)
    assert run.returncode == 0, run.stderr
    assert run.stdout.split() == ["B", "B", "B"]


def test_the_registry_releases_what_it_replaces(registry):
    first, second = Converter(2), Converter(3)
    watch_first, watch_second = weakref.ref(first), weakref.ref(second)
    ts.setEnumClass("DayCounter", "Type", ts.DayCounterType, first)
    del first
    gc.collect()
    assert watch_first() is not None  # held by the registry alone
    assert ts.DayCounter("x").getType() is ts.DayCounterType.Act365Fixed
    ts.setEnumClass("DayCounter", "Type", ts.DayCounterType, second)
    gc.collect()
    assert watch_first() is None
    assert ts.DayCounter("x").getType() is ts.DayCounterType.Act360
    assert watch_second().calls == ["x"]
    del second


def test_a_converter_may_replace_its_own_entry(registry):
    def replace_me(obj):
        ts.setEnumClass("DayCounter", "Type", ts.DayCounterType, lambda o: 6)
        gc.collect()
        return 3

    ts.setEnumClass("DayCounter", "Type", ts.DayCounterType, replace_me)
    del replace_me
    assert ts.DayCounter("x").getType() is ts.DayCounterType.Act360
    assert ts.DayCounter("x").getType() is ts.DayCounterType.Act252


@pytest.mark.parametrize("value", [2**32 + 2, 2**31, -2**31 - 1, 2**64 + 2, -2**63 - 5])
@pytest.mark.parametrize("make, name", [(ts.DayCounter, "new_DayCounter"), (ts.RollConvention, "new_RollConvention")])
def test_integers_outside_the_enumeration_type_raise(value, make, name):
    with pytest.raises(OverflowError, match=r"in method '%s', argument 1 of type '.*Type'" % name):
        make(value)


def test_integers_inside_the_type_reach_the_library():
    with pytest.raises(RuntimeError, match="Unknown daycounter type"):
        ts.DayCounter(2**31 - 1)
    with pytest.raises(RuntimeError, match="Unknown daycounter type"):
        ts.DayCounter(-2**31)
    assert ts.DayCounter(True).getType() is ts.DayCounterType.ActAct


@pytest.mark.parametrize("result", [2**32 + 2, 2**31])
def test_converter_results_outside_the_type_raise(registry, result):
    ts.setEnumClass("DayCounter", "Type", ts.DayCounterType, Converter(result))
    with pytest.raises(OverflowError, match="in method 'new_DayCounter', argument 1"):
        ts.DayCounter("x")


def test_converter_results_that_are_no_integers_raise(registry):
    ts.setEnumClass("DayCounter", "Type", ts.DayCounterType, Converter("two"))
    with pytest.raises(TypeError, match="The converter of DayCounterType did not return an integer"):
        ts.DayCounter("x")
