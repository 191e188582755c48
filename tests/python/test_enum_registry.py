import enum

import pytest

import tessrin_swig as ts


class Colour(enum.IntEnum):
    RED = 0
    GREEN = 1


@pytest.fixture
def registry():
    container = ts.getEnumClassContainer()
    yield container
    # The module installs its registry at import; leave it installed for later tests.
    ts.setEnumClassContainer(container)


def test_registry_functions_take_texts_and_objects(registry):
    ts.setEnumClass("Test", "Colour", Colour, lambda x: Colour[x] if isinstance(x, str) else int(x))
    ts.setEnumClassContainer(registry)
    ts.setEnumClassContainer(None)
    with pytest.raises(TypeError, match="in method 'setEnumClass', argument 1 of type 'std::string const &'"):
        ts.setEnumClass(1, "x", None, None)
    with pytest.raises(TypeError, match="in method 'setEnumClassContainer', argument 1"):
        ts.setEnumClassContainer(5)
