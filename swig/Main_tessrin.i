// Master interface of the Python module. Each area of the library has its
// own fragment; fragments are included in dependency order.
// Directors are enabled for the classes that Python implements (the spot source).
%module(directors="1") tessrin_swig

// Every function and method documents its Python-level signature, one line
// per form: parameter types and names, defaults and the result type.
%feature("autodoc", "1");

%{
#include <stdexcept>
#include <string>
%}

%include <stdint.i>
%include <std_string.i>
%include <std_shared_ptr.i>
%include <std_vector.i>
%include <std_map.i>
%include <std_set.i>
%include <std_pair.i>
%include <exception.i>

// Library errors arrive as RuntimeError with their text; anything else as
// RuntimeError("unknown exception").
%exception {
    try {
        $action
    } catch (const std::runtime_error& e) {
        PyErr_SetString(PyExc_RuntimeError, e.what());
        SWIG_fail;
    } catch (const Swig::DirectorException& e) {
        // A Python implementation returned a value of the wrong kind.
        PyErr_SetString(PyExc_RuntimeError, e.what());
        SWIG_fail;
    } catch (...) {
        PyErr_SetString(PyExc_RuntimeError, "unknown exception");
        SWIG_fail;
    }
}

// The object of a method must be a live object: None, or an empty shared
// pointer, is an argument error instead of a call on nothing.
%typemap(check) SWIGTYPE *self, SWIGTYPE const *self %{
    if (!$1) {
        SWIG_exception_fail(SWIG_TypeError, "in method '" "$symname" "', argument " "$argnum" " of type '" "$1_type" "'");
    }
%}

%include "Dates.i"
%include "Containers.i"
%include "EnumClasses.i"
%include "Core.i"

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
%include "QuoteTables.i"
%include "Managers.i"
%include "Models.i"
%include "Calibration.i"
%include "PricingPricers.i"
%include "ClosedForms.i"
// -- areas end --
