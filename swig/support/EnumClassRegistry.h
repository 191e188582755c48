// Registry of the Python enum classes through which a few library
// enumerations cross the boundary: each key holds the class (value -> member)
// and a converter (argument -> int).
#pragma once

#include <Python.h>

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <type_traits>
#include <utility>

namespace Zureduzad {
namespace PythonModule {

typedef std::map<std::string, std::pair<PyObject*, PyObject*> > EnumClassMap;

// Adds or replaces the entry under clsName + name. The registry holds its own
// references to both objects and releases those of an entry it replaces.
void setEnumClass(const std::string& clsName, const std::string& name, PyObject* cls, PyObject* strCr);
// The module's own registry map.
EnumClassMap* getEnumClassContainer();
// Designates the map that lookups read; null disables lookups.
void setEnumClassContainer(EnumClassMap* container);

// Inclusive range of the values that an argument may take.
struct EnumRange {
    long long lowest;
    long long highest;
};

// Converts a Python argument to an enumeration value: plain integers directly,
// anything else (and -1) through the registered converter. A value outside
// range raises OverflowError with the argument error of the function.
// Returns false with a Python error set when the value cannot be had.
bool enumFromPython(PyObject* obj, const char* key, EnumRange range, const char* function, int argument,
                    const char* typeName, int& value);
// Converts a value into the registered class's member; null with a Python error set on failure.
PyObject* enumToPython(int value, const char* key);

// The values an enumeration can hold: those of its underlying type, within
// the 32 bits in which the values cross the boundary.
template <typename Enum>
constexpr EnumRange enumRange() {
    typedef typename std::underlying_type<Enum>::type Underlying;
    constexpr long long lowest = std::numeric_limits<Underlying>::min();
    constexpr long long highest = static_cast<long long>(std::numeric_limits<Underlying>::max());
    return EnumRange{lowest < std::numeric_limits<std::int32_t>::min() ? std::numeric_limits<std::int32_t>::min() : lowest,
                     highest > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max() : highest};
}

}  // namespace PythonModule
}  // namespace Zureduzad
