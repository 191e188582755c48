// Registry of the Python enum classes through which a few library
// enumerations cross the boundary: each key holds the class (value -> member)
// and a converter (argument -> int).
#pragma once

#include <Python.h>

#include <map>
#include <string>
#include <utility>

namespace Zureduzad {
namespace PythonModule {

typedef std::map<std::string, std::pair<PyObject*, PyObject*> > EnumClassMap;

// Adds or replaces the entry under clsName + name (borrowed references).
void setEnumClass(const std::string& clsName, const std::string& name, PyObject* cls, PyObject* strCr);
// The module's own registry map.
EnumClassMap* getEnumClassContainer();
// Designates the map that lookups read; null disables lookups.
void setEnumClassContainer(EnumClassMap* container);

// Converts a Python argument to an enumeration value: plain integers directly,
// anything else (and -1) through the registered converter. Returns false with
// a Python error set when the value cannot be had.
bool enumFromPython(PyObject* obj, const char* key, int& value);
// Converts a value into the registered class's member; null with a Python error set on failure.
PyObject* enumToPython(int value, const char* key);

}  // namespace PythonModule
}  // namespace Zureduzad
