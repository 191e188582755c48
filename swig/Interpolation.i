// One-dimensional interpolations, and the interpolation and extrapolation
// types, which cross as Python enum classes.
%{
#include "Numerics/Interpolation/InterpolationHagan1D_DF.h"
#include "Numerics/Interpolation/InterpolationLinear1D.h"
#include "Numerics/Interpolation/InterpolationMonotoneSpline1D.h"
#include "Numerics/Interpolation/InterpolationNaturalSpline1D.h"
%}

%tessrin_enum_class(Zureduzad::Numerics::Interpolation::InterpolationType, "InterpolationType")
%tessrin_enum_class(Zureduzad::Numerics::Extrapolation::ExtrapolationType, "ExtrapolationType")

%constant int _ExtrapolationType_NONE = 0;
%constant int _ExtrapolationType_CONSTANT = 1;
%constant int _ExtrapolationType_LINEAR = 2;
%constant int _ExtrapolationType_LINEARLOG = 3;
%constant int _ExtrapolationType_CONSTANT_DF = 4;
%constant int _InterpolationType_CONSTANT = 0;
%constant int _InterpolationType_LINEAR = 1;
%constant int _InterpolationType_LINEARLOG = 2;
%constant int _InterpolationType_CONSTRAINED_SPLINE = 3;
%constant int _InterpolationType_HAGAN = 4;
%constant int _InterpolationType_HAGAN_DF = 5;

%shared_ptr(Zureduzad::Numerics::Interpolation::Interpolation1D)
// The object of a method is named as the library names the class.
%typemap(check) Zureduzad::Numerics::Interpolation::Interpolation1D const *self %{
    if (!$1) {
        SWIG_exception_fail(SWIG_TypeError, "in method '" "$symname" "', argument " "$argnum" " of type 'Interpolation::Interpolation1D const *'");
    }
%}
%shared_ptr(Zureduzad::Numerics::Interpolation::InterpolationLinear1D)
%shared_ptr(Zureduzad::Numerics::Interpolation::InterpolationMonotoneSpline1D)
%shared_ptr(Zureduzad::Numerics::Interpolation::InterpolationNaturalSpline1D)
%shared_ptr(Zureduzad::Numerics::Interpolation::InterpolationHagan1D)
%shared_ptr(Zureduzad::Numerics::Interpolation::InterpolationHagan1D_DF)

namespace Zureduzad {
namespace Numerics {
namespace Extrapolation {
enum ExtrapolationType;
}
namespace Interpolation {
enum InterpolationType;

%nodefaultctor Interpolation1D;
class Interpolation1D : public Zureduzad::Utilities::Clonable {
public:
    virtual std::string getClassName() const;
    virtual double compute(double x) const;
    virtual Zureduzad::Numerics::Interpolation::InterpolationType interpolationType() const;
    Zureduzad::Numerics::Extrapolation::ExtrapolationType extrapolationType() const;
};

class InterpolationLinear1D : public Interpolation1D {
public:
    InterpolationLinear1D(const std::vector<double>& xValues, const std::vector<double>& yValues);
    virtual double compute(double x) const;
};

class InterpolationMonotoneSpline1D : public Interpolation1D {
public:
    InterpolationMonotoneSpline1D(const std::vector<double>& xValues, const std::vector<double>& yValues);
    virtual double compute(double x) const;
};

class InterpolationNaturalSpline1D : public Interpolation1D {
public:
    InterpolationNaturalSpline1D(const std::vector<double>& xValues, const std::vector<double>& yValues);
    virtual double compute(double x) const;
};

class InterpolationHagan1D : public Interpolation1D {
public:
    InterpolationHagan1D(const std::vector<double>& xValues, const std::vector<double>& yValues);
    virtual double compute(double x) const;
};

class InterpolationHagan1D_DF : public InterpolationHagan1D {
public:
    InterpolationHagan1D_DF(const std::vector<double>& xValues, const std::vector<double>& yValues);
    virtual double compute(double x) const;
};

}  // namespace Interpolation
}  // namespace Numerics
}  // namespace Zureduzad

%pythoncode %{
import enum as _enum


class InterpolationType(_enum.IntEnum):
    """Kinds of one-dimensional interpolation."""
    CONSTANT = _InterpolationType_CONSTANT
    LINEAR = _InterpolationType_LINEAR
    LINEARLOG = _InterpolationType_LINEARLOG
    CONSTRAINED_SPLINE = _InterpolationType_CONSTRAINED_SPLINE
    HAGAN = _InterpolationType_HAGAN
    HAGAN_DF = _InterpolationType_HAGAN_DF


class ExtrapolationType(_enum.IntEnum):
    """Rules for the values of an interpolation outside its nodes."""
    NONE = _ExtrapolationType_NONE
    CONSTANT = _ExtrapolationType_CONSTANT
    LINEAR = _ExtrapolationType_LINEAR
    LINEARLOG = _ExtrapolationType_LINEARLOG
    CONSTANT_DF = _ExtrapolationType_CONSTANT_DF


def _enum_value_converter(cls):
    """Converter of an argument into a value of cls: a member, a value, or a
    name in any case."""
    def convert(obj):
        if isinstance(obj, str):
            try:
                return int(cls[obj.upper()])
            except KeyError:
                raise ValueError("Error: could not parse %s %s; accepted values (in any letter case): %s"
                                 % (cls.__name__, obj, ", ".join(cls.__members__))) from None
        return int(cls(obj))
    return convert


# The registry borrows the converters: the module keeps them alive.
_interpolationTypeFromPython = _enum_value_converter(InterpolationType)
_extrapolationTypeFromPython = _enum_value_converter(ExtrapolationType)
setEnumClass("", "InterpolationType", InterpolationType, _interpolationTypeFromPython)
setEnumClass("", "ExtrapolationType", ExtrapolationType, _extrapolationTypeFromPython)
setEnumClassContainer(getEnumClassContainer())
%}
