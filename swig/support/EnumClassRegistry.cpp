#include "EnumClassRegistry.h"

namespace Zureduzad {
namespace PythonModule {

namespace {
// The entries hold strong references. The map is never destroyed: at process
// exit the interpreter is gone and its objects must not be touched.
EnumClassMap& globalEnumClasses() {
    static EnumClassMap* classes = new EnumClassMap;
    return *classes;
}
EnumClassMap* enumClasses = nullptr;

// The entry under key in the designated map, with new references to both
// objects, so that a converter which replaces its own entry while it runs
// stays alive. False (with a Python error set) when no map is installed or
// the key was never registered.
bool lookup(const char* key, PyObject*& cls, PyObject*& strCr) {
    if (!enumClasses) {
        PyErr_Format(PyExc_RuntimeError, "No enum class registry installed (looking up %s)", key);
        return false;
    }
    const auto& entry = (*enumClasses)[key];
    if (!entry.first || !entry.second) {
        PyErr_Format(PyExc_RuntimeError, "No enum class registered for %s", key);
        return false;
    }
    cls = entry.first;
    strCr = entry.second;
    Py_INCREF(cls);
    Py_INCREF(strCr);
    return true;
}

// The integer value of obj within range. Returns 1 on success, 0 when obj is
// no integer (with its TypeError set), -1 when it is an integer out of range
// (with the OverflowError set).
int integerInRange(PyObject* obj, EnumRange range, const char* function, int argument, const char* typeName,
                   long long& value) {
    int overflow = 0;
    value = PyLong_AsLongLongAndOverflow(obj, &overflow);
    if (value == -1 && PyErr_Occurred()) return 0;
    if (overflow != 0 || value < range.lowest || value > range.highest) {
        PyErr_Format(PyExc_OverflowError, "in method '%s', argument %d of type '%s'", function, argument, typeName);
        return -1;
    }
    return 1;
}
}  // namespace

void setEnumClass(const std::string& clsName, const std::string& name, PyObject* cls, PyObject* strCr) {
    Py_XINCREF(cls);
    Py_XINCREF(strCr);
    auto& entry = globalEnumClasses()[clsName + name];
    const std::pair<PyObject*, PyObject*> previous = entry;
    entry = std::make_pair(cls, strCr);
    // Released last: freeing an old object may run Python code.
    Py_XDECREF(previous.first);
    Py_XDECREF(previous.second);
}

EnumClassMap* getEnumClassContainer() { return &globalEnumClasses(); }

void setEnumClassContainer(EnumClassMap* container) { enumClasses = container; }

bool enumFromPython(PyObject* obj, const char* key, EnumRange range, const char* function, int argument,
                    const char* typeName, int& value) {
    long long v = 0;
    const int direct = integerInRange(obj, range, function, argument, typeName, v);
    if (direct < 0) return false;
    if (direct > 0 && v != -1) {
        value = static_cast<int>(v);
        return true;
    }
    // Not an integer, or -1: the registered converter decides.
    PyErr_Clear();
    PyObject* cls = nullptr;
    PyObject* strCr = nullptr;
    if (!lookup(key, cls, strCr)) return false;
    PyObject* converted = PyObject_CallOneArg(strCr, obj);
    Py_DECREF(cls);
    Py_DECREF(strCr);
    if (!converted) return false;  // the converter's own error stands
    const int status = integerInRange(converted, range, function, argument, typeName, v);
    Py_DECREF(converted);
    if (status == 0) {
        PyErr_Clear();
        PyErr_Format(PyExc_TypeError, "The converter of %s did not return an integer", key);
    }
    if (status <= 0) return false;
    value = static_cast<int>(v);
    return true;
}

PyObject* enumToPython(int value, const char* key) {
    PyObject* cls = nullptr;
    PyObject* strCr = nullptr;
    if (!lookup(key, cls, strCr)) return nullptr;
    PyObject* result = PyObject_CallFunction(cls, "i", value);
    Py_DECREF(cls);
    Py_DECREF(strCr);
    return result;
}

}  // namespace PythonModule
}  // namespace Zureduzad
