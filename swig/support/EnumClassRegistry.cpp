#include "EnumClassRegistry.h"

namespace Zureduzad {
namespace PythonModule {

namespace {
EnumClassMap globalEnumClasses;
EnumClassMap* enumClasses = nullptr;

// The entry under key in the designated map; null (with a Python error set)
// when no map is installed or the key was never registered.
const std::pair<PyObject*, PyObject*>* lookup(const char* key) {
    if (!enumClasses) {
        PyErr_Format(PyExc_RuntimeError, "No enum class registry installed (looking up %s)", key);
        return nullptr;
    }
    auto& entry = (*enumClasses)[key];
    if (!entry.first || !entry.second) {
        PyErr_Format(PyExc_RuntimeError, "No enum class registered for %s", key);
        return nullptr;
    }
    return &entry;
}
}  // namespace

void setEnumClass(const std::string& clsName, const std::string& name, PyObject* cls, PyObject* strCr) {
    globalEnumClasses[clsName + name] = std::make_pair(cls, strCr);
}

EnumClassMap* getEnumClassContainer() { return &globalEnumClasses; }

void setEnumClassContainer(EnumClassMap* container) { enumClasses = container; }

bool enumFromPython(PyObject* obj, const char* key, int& value) {
    long v = PyLong_AsLong(obj);
    int low = static_cast<int>(static_cast<unsigned int>(static_cast<unsigned long>(v)));
    if (low != -1 && !PyErr_Occurred()) {
        value = low;
        return true;
    }
    PyErr_Clear();
    const auto* entry = lookup(key);
    if (!entry) return false;
    PyObject* converted = PyObject_CallFunctionObjArgs(entry->second, obj, nullptr);
    if (!converted) return false;  // the converter's own error stands
    v = PyLong_AsLong(converted);
    Py_DECREF(converted);
    if (v == -1 && PyErr_Occurred()) {
        PyErr_Clear();
        PyErr_Format(PyExc_TypeError, "The converter of %s did not return an integer", key);
        return false;
    }
    value = static_cast<int>(static_cast<unsigned int>(static_cast<unsigned long>(v)));
    return true;
}

PyObject* enumToPython(int value, const char* key) {
    const auto* entry = lookup(key);
    if (!entry) return nullptr;
    return PyObject_CallFunction(entry->first, "i", value);
}

}  // namespace PythonModule
}  // namespace Zureduzad
