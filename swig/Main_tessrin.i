// Master interface of the Python module. Each area of the library has its
// own fragment; fragments are included in dependency order.
// Directors are enabled for the classes that Python implements (the spot source).
%module(directors="1") tessrin_swig

// Every function and method documents its Python-level signature, one line
// per form: parameter types and names, defaults and the result type.
%feature("autodoc", "1");

%{
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "Utilities/ArchiveClassMismatch.h"

namespace {
// A Python interrupt (KeyboardInterrupt, SystemExit: anything that is not an
// Exception) raised by a Python implementation that the library called. The
// library sees an ordinary runtime error and unwinds; the boundary raises the
// interrupt itself once the call is back, whatever the library made of it.
struct TessrinPythonInterrupt {
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;
};
TessrinPythonInterrupt tessrinPendingInterrupt;

// Takes the pending Python error and returns its text ("KeyError: 'SX5E'");
// no Python error is pending afterwards. An interrupt is kept for the boundary.
std::string tessrinTakePythonError() {
    PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    std::string text = "unknown Python error";
    if (value) {
        PyObject* str = PyObject_Str(value);
        if (str) {
            const char* utf8 = PyUnicode_AsUTF8(str);
            if (utf8) text = utf8;
            Py_DECREF(str);
        }
    }
    PyErr_Clear();  // from the text conversion, if it failed
    const std::string name = type ? reinterpret_cast<PyTypeObject*>(type)->tp_name : "Error";
    if (type && !PyErr_GivenExceptionMatches(type, PyExc_Exception)) {
        Py_XDECREF(tessrinPendingInterrupt.type);
        Py_XDECREF(tessrinPendingInterrupt.value);
        Py_XDECREF(tessrinPendingInterrupt.traceback);
        tessrinPendingInterrupt = TessrinPythonInterrupt{type, value, traceback};
    } else {
        Py_XDECREF(type);
        Py_XDECREF(value);
        Py_XDECREF(traceback);
    }
    return name + ": " + text;
}

// Raises the kept interrupt as the pending Python error; false when there is none.
bool tessrinRaisePendingInterrupt() {
    if (!tessrinPendingInterrupt.type) return false;
    PyErr_Restore(tessrinPendingInterrupt.type, tessrinPendingInterrupt.value, tessrinPendingInterrupt.traceback);
    tessrinPendingInterrupt = TessrinPythonInterrupt{};
    return true;
}

// Sets the Python error of a failed call: the kept interrupt if there is one,
// else RuntimeError with the text. A text that is not UTF-8 (a message that
// quotes a byte read from a file) keeps every readable part and shows the
// other bytes as \xNN escapes, where a strict decoding would leave no text.
void tessrinSetCallError(const char* text) {
    if (tessrinRaisePendingInterrupt()) return;
    PyObject* message = PyUnicode_DecodeUTF8(text, static_cast<Py_ssize_t>(std::strlen(text)), "backslashreplace");
    if (!message) {
        PyErr_Clear();
        PyErr_SetString(PyExc_RuntimeError, "unknown exception");
        return;
    }
    PyErr_SetObject(PyExc_RuntimeError, message);
    Py_DECREF(message);
}

// An allocation that failed although the sizes passed their checks (the
// memory was taken by others meanwhile, or a size no check covers).
const char* const tessrinOutOfMemoryText =
    "Out of memory: an allocation failed (std::bad_alloc); the computation needs more memory than this process "
    "may use (its address-space limit, its control group's limit or the memory available on the machine)";

// The text of a standard exception; a bare std::exception carries none, and
// a failed allocation says what it means.
const char* tessrinTextOf(const std::exception& e) {
    if (dynamic_cast<const std::bad_alloc*>(&e)) return tessrinOutOfMemoryText;
    return typeid(e) == typeid(std::exception) ? "unknown exception" : e.what();
}

// The reader's refusal of an object of a class not derived from the class
// read: RuntimeError with its text, carrying the two classes (without their
// namespaces) as its attributes held_class and expected_class, which the
// loads' own checks read instead of the text.
void tessrinSetClassMismatchError(const Zureduzad::Utilities::ArchiveClassMismatch& e) {
    tessrinSetCallError(e.what());
    PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    if (value && type == PyExc_RuntimeError) {
        const std::pair<const char*, const std::string*> attributes[] = {{"held_class", &e.held()},
                                                                         {"expected_class", &e.expected()}};
        for (const auto& attribute : attributes) {
            const std::string& name = *attribute.second;
            const std::string bare = name.substr(name.rfind("::") == std::string::npos ? 0 : name.rfind("::") + 2);
            PyObject* text =
                PyUnicode_DecodeUTF8(bare.c_str(), static_cast<Py_ssize_t>(bare.size()), "backslashreplace");
            if (text) PyObject_SetAttrString(value, attribute.first, text);
            Py_XDECREF(text);
        }
    }
    PyErr_Restore(type, value, traceback);
}

// Thrown by a catch-all that must not swallow a kept interrupt.
struct TessrinInterruptPending {};

// For a catch-all that turns any failure into an empty answer: the Python
// error that the failure may have left (a Python implementation returning a
// value of the wrong kind sets one) is cleared, an interrupt is passed on.
void tessrinSwallowFailure() {
    if (tessrinPendingInterrupt.type) throw TessrinInterruptPending();
    PyErr_Clear();
}
}  // namespace
%}

%include <stdint.i>
%include <std_string.i>
%include <std_shared_ptr.i>
%include <std_vector.i>
%include <std_map.i>
%include <std_set.i>
%include <std_pair.i>
%include <exception.i>

// Error translation of every call. Library errors, and the standard errors
// that carry a text (a date out of the calendar, a malformed number), arrive
// as RuntimeError with their text; a failed allocation as RuntimeError
// saying so; a bare std::exception, and anything that is
// no standard exception, as RuntimeError("unknown exception"). A Python
// interrupt raised inside the call reaches the caller as itself. OTHER_TEXT is
// the message of a standard exception outside the runtime-error family.
%define %tessrin_translate_errors(OTHER_TEXT)
%exception {
    try {
        $action
    } catch (const TessrinInterruptPending&) {
        tessrinRaisePendingInterrupt();
        SWIG_fail;
    } catch (const Zureduzad::Utilities::ArchiveClassMismatch& e) {
        tessrinSetClassMismatchError(e);
        SWIG_fail;
    } catch (const std::runtime_error& e) {
        tessrinSetCallError(e.what());
        SWIG_fail;
    } catch (const std::exception& e) {
        tessrinSetCallError(OTHER_TEXT);
        SWIG_fail;
    } catch (...) {
        tessrinSetCallError("unknown exception");
        SWIG_fail;
    }
    if (tessrinRaisePendingInterrupt()) SWIG_fail;
}
%enddef

// The object of a method must be a live object: None, or an empty shared
// pointer, is an argument error instead of a call on nothing.
%typemap(check) SWIGTYPE *self, SWIGTYPE const *self %{
    if (!$1) {
        SWIG_exception_fail(SWIG_TypeError, "in method '" "$symname" "', argument " "$argnum" " of type '" "$1_type" "'");
    }
%}

// The setter of a member held by value receives a pointer to the new value,
// which None makes empty: refused as None is for a reference argument, for
// every such member at once.
%typemap(memberin) SWIGTYPE %{
    if (!$input) {
        SWIG_exception_fail(SWIG_ValueError, "invalid null reference in method '" "$symname" "', argument 2 of type '" "$1_type" "'");
    }
    $1 = *$input;
%}
// Scalars, enumerations and pointers arrive as values: copied as they are.
%typemap(memberin) bool, char, signed char, unsigned char, short, unsigned short, int, unsigned int, long,
                   unsigned long, long long, unsigned long long, float, double, size_t, std::size_t,
                   enum SWIGTYPE, SWIGTYPE *,
                   SWIGTYPE & %{
    $1 = $input;
%}

%tessrin_translate_errors(tessrinTextOf(e))
%include "Dates.i"

// The first and last element of a container: an empty one raises IndexError
// instead of reading before its storage.
%exception front {
    if (arg1->empty()) SWIG_exception_fail(SWIG_IndexError, "front of an empty container");
    $action
}
%exception back {
    if (arg1->empty()) SWIG_exception_fail(SWIG_IndexError, "back of an empty container");
    $action
}
%include "Containers.i"
%include "EnumClasses.i"
%include "Core.i"

// Wraps a function as an instance method, for binding methods on the Python side.
%{
static PyObject* tessrinInstanceMethodNew(PyObject*, PyObject* args) {
    PyObject* function = nullptr;
    if (!PyArg_UnpackTuple(args, "SWIG_PyInstanceMethod_New", 1, 1, &function)) return nullptr;
    return PyInstanceMethod_New(function);
}
%}
%native(SWIG_PyInstanceMethod_New) PyObject* tessrinInstanceMethodNew(PyObject* self, PyObject* args);

// Areas of the library, in dependency order (one line each).
// -- areas begin --
%include "Persistence.i"
%include "Interface.i"
%include "Definition.i"
%include "Numerics.i"
%include "Interpolation.i"
%include "Optimization.i"
%include "MarketData.i"
%include "ForwardCurves.i"
%include "RatesCurves.i"
%include "CreditCurves.i"
%include "Volatility.i"
%include "VolatilitySlices.i"
%include "VolatilityScenarios.i"
%include "Specification.i"
%include "StructuredProducts.i"
%include "MemoryExpress.i"
%include "RatesSpecification.i"
%include "Bonds.i"
%include "RatesVolatility.i"
%include "Pricing.i"
%include "MonteCarloPricing.i"
%include "QuoteTables.i"
%include "Managers.i"
%include "Models.i"
%include "Calibration.i"
%include "CalibrationRoad.i"
%include "YieldCurves.i"
%include "HullWhiteCalibration.i"
%include "ForwardCalibration.i"
%include "VolatilityCalibration.i"
%include "PricingPricers.i"
%include "SwapPricing.i"
%include "BondPricing.i"
%include "CallableBond.i"
%include "ClosedForms.i"
// -- areas end --

// The classes whose files may name no class (saved through a pointer declared
// as their own class), each told by the members of its object: those that a
// default object of the class writes.
%{
#include <fstream>
#include <iterator>
#include <set>

#include <sys/stat.h>

namespace {

// The member names of value0.ptr_wrapper.data of a document whose root names
// no class, or an empty set (not such a document, or not JSON).
std::set<std::string> tessrinUnnamedRootMembers(const std::string& text) {
    std::set<std::string> names;
    rapidjson::Document doc;
    // Iteratively: a file refused for its depth is read here too, and must
    // not take the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("value0")) return names;
    const rapidjson::Value& root = doc["value0"];
    // cereal marks an object of the pointer's own class by this bit of its id.
    const unsigned kOwnClass = 0x40000000u;
    if (!root.IsObject() || !root.HasMember("polymorphic_id") || !root["polymorphic_id"].IsUint() ||
        !(root["polymorphic_id"].GetUint() & kOwnClass) || !root.HasMember("ptr_wrapper"))
        return names;
    const rapidjson::Value& wrapper = root["ptr_wrapper"];
    if (!wrapper.IsObject() || !wrapper.HasMember("data") || !wrapper["data"].IsObject()) return names;
    for (auto m = wrapper["data"].MemberBegin(); m != wrapper["data"].MemberEnd(); ++m)
        if (std::string(m->name.GetString()) != "cereal_class_version") names.insert(m->name.GetString());
    return names;
}

// Adds the class name and members of T's default object; a class whose
// default object cannot be written is left out.
template <class T>
void tessrinAddUnnamedRoot(std::vector<std::pair<std::string, std::set<std::string>>>& classes) {
    try {
        const auto obj = std::make_shared<T>();
        classes.emplace_back(obj->getClassName(),
                             tessrinUnnamedRootMembers(Zureduzad::Utilities::JsonArchive::toText(obj)));
    } catch (const std::exception&) {
    }
}

const std::vector<std::pair<std::string, std::set<std::string>>>& tessrinUnnamedRoots() {
    static const std::vector<std::pair<std::string, std::set<std::string>>> classes = [] {
        std::vector<std::pair<std::string, std::set<std::string>>> all;
        tessrinAddUnnamedRoot<Zureduzad::Utilities::DataTable>(all);
        tessrinAddUnnamedRoot<Zureduzad::Finance::PricingResults>(all);
        tessrinAddUnnamedRoot<Zureduzad::Finance::VolatilitySurface>(all);
        tessrinAddUnnamedRoot<Zureduzad::Finance::BaseModel>(all);
        tessrinAddUnnamedRoot<Zureduzad::Finance::IssuerToCreditMapping>(all);
        tessrinAddUnnamedRoot<Zureduzad::Finance::CalibrationResult>(all);
        return all;
    }();
    return classes;
}

}  // namespace

std::string tessrinUnnamedRootClass(const std::string& filename) {
    // Only a regular file is read again (a pipe or /dev/zero might not end).
    struct stat st;
    if (filename.find('\0') != std::string::npos || ::stat(filename.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return "";
    try {
        std::ifstream in(filename, std::ios::binary);
        const std::set<std::string> held =
            tessrinUnnamedRootMembers(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        if (held.empty()) return "";
        for (const auto& c : tessrinUnnamedRoots())
            if (c.second == held) return c.first;
    } catch (const std::exception&) {
        // Not told apart: the load's own error stands.
    }
    return "";
}
%}

// A field of a parameter is checked where it is set: the parameter's own
// check runs after each assignment, and a value it refuses is taken back
// before the error is raised, so the object keeps the values it had.
%pythoncode %{
def _tessrin_checked_setter(fget, fset):
    def set_checked(self, value):
        before = fget(self)
        fset(self, value)
        try:
            self.validate()
        except Exception:
            fset(self, before)
            raise
    return set_checked


def _tessrin_check_fields_where_set(*classes):
    for cls in classes:
        for name, attr in list(vars(cls).items()):
            if isinstance(attr, property) and attr.fset is not None and not name.startswith("_") \
                    and name != "thisown":
                setattr(cls, name, property(attr.fget, _tessrin_checked_setter(attr.fget, attr.fset), attr.fdel,
                                            attr.__doc__))


_tessrin_check_fields_where_set(PricingParameter, PdePricingParameter, MonteCarloPricingParameter,
                                BondPricingParameter, CallableBondPdePricingParameter,
                                InterestRateSwapPricingParameter, ForwardCalibratorParameter, PreprocessingParameter,
                                VolatilityCalibratorParameter, VolatilityCalibratorSSVIParameter,
                                VolatilityCalibratorGridParameter, PathGeneratorParameter, LevenbergMarquardtParameter,
                                CubicSplineRegressionParameter, PiecewiseLinearRegression1DParameter,
                                RBFRegressionParameter)
%}

// A class's load reads the file as its base class's load does (a pricing
// data class inherits BasePricingData.load), so that any class derived from
// that base would come back: the class's own load takes only an object of
// that class or of one derived from it, and refuses another, naming both.
// A load that fails on a file of another class names both classes too, the
// one the caller loads with, not the base whose reader failed: the class of
// a file that names none is told by its members, the class a file names is
// read from its root.
%pythoncode %{
import json as _json
import os as _os


def _tessrin_named_root_class(filename):
    """The class (without its namespaces) that a regular file's root names; "" when it names none or cannot be read
    again."""
    try:
        if not _os.path.isfile(filename):
            return ""
        with open(filename, encoding="utf-8") as f:
            name = _json.load(f)["value0"].get("polymorphic_name", "")
        return name.rsplit("::", 1)[-1] if isinstance(name, str) else ""
    except (OSError, ValueError, KeyError, TypeError, AttributeError):
        return ""


def _tessrin_refuse_file_of_another_class(cls, filename, refused):
    """Refuses, naming both classes, a file whose object is of a class that is not cls nor derived from it: one that
    names no class, told by its members, and one that names its class where the reader refused (the error
    `refused`) a class that stands where a base of cls, and not cls, is expected (the classes the refusal carries,
    never its text)."""
    if not isinstance(filename, str) or "\0" in filename:
        return
    held = _tessrin_unnamed_root_class(filename)
    expected = getattr(refused, "expected_class", None)
    if not held and expected and expected != cls.__name__:
        held = _tessrin_named_root_class(filename)
    held_class = globals().get(held)
    if held and isinstance(held_class, type) and not issubclass(held_class, cls):
        _tessrin_refuse_loaded_class(filename, held, cls.__name__)


def _tessrin_load_checked(cls, load, own):
    def load_checked(filename):
        try:
            obj = load(filename)
        except RuntimeError as error:
            _tessrin_refuse_file_of_another_class(cls, filename, error)
            raise
        if own or obj is None or isinstance(obj, cls):
            return obj
        # A loader may hand out the proxy of its base class: the object's own
        # class name tells what it is (or the proxy's, where it is the more
        # derived of the two).
        held_class = globals().get(obj.getClassName()) if hasattr(obj, "getClassName") else None
        if not isinstance(held_class, type) or issubclass(type(obj), held_class):
            held_class = type(obj)
        if not issubclass(held_class, cls):
            _tessrin_refuse_loaded_class(filename, held_class.__name__, cls.__name__)
        return obj
    load_checked.__doc__ = load.__doc__
    load_checked.__wrapped__ = load
    return staticmethod(load_checked)


def _tessrin_check_inherited_loads():
    for cls in [c for c in list(globals().values()) if isinstance(c, type)]:
        if isinstance(vars(cls).get("load"), staticmethod):
            cls.load = _tessrin_load_checked(cls, vars(cls)["load"].__func__, True)
            continue
        if "load" in vars(cls):
            continue
        owner = next((base for base in cls.__mro__[1:] if isinstance(vars(base).get("load"), staticmethod)
                      and "save" in vars(base)), None)
        if owner is not None:
            load = vars(owner)["load"].__func__
            cls.load = _tessrin_load_checked(cls, getattr(load, "__wrapped__", load), False)


_tessrin_check_inherited_loads()
%}

// Inputs of the wrong kind told in the words of the library: a product that
// pricing data cannot hold says how to convert it, and the
// Hull-White fit takes plain lists and dicts where it needs its containers.
%pythoncode %{
_TESSRIN_CONVERSION_ARGS = {
    "convertIntoBarrierSpecification": "()",
    "convertIntoComboSpecification": "(fixingTable, valuationDate)",
    "convertIntoRainbowSpecification": "(fixingTable)",
}


def _tessrin_conversion_hint(value, expected):
    """How value becomes an `expected`: its conversion named after it (a
    rainbow description for the Monte Carlo data), else a combination for
    the data of a combination; else the conversions it has; empty without."""
    wanted = "convertIntoRainbowSpecification" if expected == "LocalVolMonteCarloSpecification" \
        else "convertInto" + expected
    if hasattr(value, wanted):
        return "; convert it with its %s%s first" % (wanted, _TESSRIN_CONVERSION_ARGS.get(wanted, "()"))
    if hasattr(value, "convertIntoComboSpecification"):
        return ("; convert it with its convertIntoComboSpecification(fixingTable, valuationDate) and price the "
                "combination with ComboPricingData")
    others = sorted(name for name in dir(value) if name.startswith("convertInto"))
    return "; its conversions: " + ", ".join(others) if others else ""


def _tessrin_wrong_spec(owner, expected, value):
    what = value.getClassName() + " " + value.getObjectId() if isinstance(value, BaseSpecification) \
        else type(value).__name__
    return TypeError("%s takes a %s, got %s%s" % (owner, expected, what, _tessrin_conversion_hint(value, expected)))


def _tessrin_expected_spec(error):
    """The class a SWIG setter or constructor refused a value for, read from its message."""
    import re
    found = re.search(r"Zureduzad::Finance::(\w+) const", str(error))
    return found.group(1) if found else None


def _tessrin_spec_setter(cls):
    """The spec of pricing data: a product of another class says how to convert it."""
    prop = cls.spec

    def set_spec(self, value):
        # A proxy of a base class (a combination's member) is taken as its own class.
        if isinstance(value, BaseSpecification):
            value = _tessrin_specification_of_its_class(value)
        try:
            prop.fset(self, value)
        except TypeError as error:
            expected = _tessrin_expected_spec(error)
            if value is None or expected is None:
                raise
            raise _tessrin_wrong_spec(type(self).__name__ + ".spec", expected, value) from None
    return property(prop.fget, set_spec, prop.fdel, prop.__doc__)


for _tessrin_data_class in [c for c in list(globals().values()) if isinstance(c, type)
                            and issubclass(c, BasePricingData) and "spec" in vars(c)
                            and isinstance(vars(c)["spec"], property)]:
    _tessrin_data_class.spec = _tessrin_spec_setter(_tessrin_data_class)
del _tessrin_data_class


def _tessrin_combo_data_init(init):
    def checked(self, *args):
        if args and isinstance(args[0], BaseSpecification):
            args = (_tessrin_specification_of_its_class(args[0]),) + args[1:]
        if args and args[0] is not None and not isinstance(args[0], ComboSpecification):
            raise _tessrin_wrong_spec("ComboPricingData", "ComboSpecification", args[0])
        init(self, *args)
    return checked


ComboPricingData.__init__ = _tessrin_combo_data_init(ComboPricingData.__init__)


def _tessrin_container_of(container, values, element, name):
    if isinstance(values, container):
        return values
    if isinstance(values, (str, bytes)) or not hasattr(values, "__iter__"):
        raise TypeError("%s must be a list of %s, got %s" % (name, element.__name__, type(values).__name__))
    out = container()
    for i, value in enumerate(values):
        if not isinstance(value, element):
            raise TypeError("%s: entry %d is a %s, not a %s" % (name, i, type(value).__name__, element.__name__))
        out.append(value)
    return out


def _tessrin_swap_curves_of(curves):
    if isinstance(curves, mapSwapCurves):
        return curves
    if not isinstance(curves, dict):
        raise TypeError("swapCurves must be a mapSwapCurves or a dict of Period to SwapCurve, got "
                        + type(curves).__name__)
    out = mapSwapCurves()
    for tenor, curve in curves.items():
        if not isinstance(tenor, Period) or not isinstance(curve, SwapCurve):
            raise TypeError("swapCurves: each entry must map a Period to a SwapCurve, got %s to %s"
                            % (type(tenor).__name__, type(curve).__name__))
        out[tenor] = curve
    return out


# The container's own iterator gives its elements as objects of no known
# type (which leak); indexing gives each as the proxy of its class.
vectorCalibrationSwaptionPtr.__iter__ = lambda self: (self[i] for i in range(len(self)))

_tessrin_hull_white_fit = HullWhiteCalibrator.calibrateImpl


def _tessrin_hull_white_fit_of_lists(self, method, calDate, swaptions, quotes, weights, discountCurve, swapCurves,
                                     param):
    return _tessrin_hull_white_fit(self, method, calDate,
                                   _tessrin_container_of(vectorCalibrationSwaptionPtr, swaptions, CalibrationSwaption,
                                                         "swaptions"),
                                   quotes, weights, discountCurve, _tessrin_swap_curves_of(swapCurves), param)


HullWhiteCalibrator.calibrateImpl = _tessrin_hull_white_fit_of_lists
%}
