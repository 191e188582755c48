import enum

import pytest

import tessrin_swig as ts


class Colour(enum.IntEnum):
    RED = 0
    GREEN = 1


def test_registry_functions_take_texts_and_objects():
    ts.setEnumClass("Test", "Colour", Colour, lambda x: Colour[x] if isinstance(x, str) else int(x))
    container = ts.getEnumClassContainer()
    ts.setEnumClassContainer(container)
    ts.setEnumClassContainer(None)
    ts.setEnumClassContainer(container)
    with pytest.raises(TypeError, match="in method 'setEnumClass', argument 1 of type 'std::string const &'"):
        ts.setEnumClass(1, "x", None, None)
    with pytest.raises(TypeError, match="in method 'setEnumClassContainer', argument 1"):
        ts.setEnumClassContainer(5)
