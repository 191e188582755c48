// Enumerations that cross as Python enum classes, through a registry filled
// from Python with setEnumClass and installed with setEnumClassContainer.
%{
#include "EnumClassRegistry.h"
typedef Zureduzad::PythonModule::EnumClassMap EnumClassMap;
%}

%inline %{
void setEnumClass(const std::string& clsName, const std::string& name, PyObject* cls, PyObject* strCr) {
    Zureduzad::PythonModule::setEnumClass(clsName, name, cls, strCr);
}
std::map<std::string, std::pair<PyObject*, PyObject*> >* getEnumClassContainer() {
    return Zureduzad::PythonModule::getEnumClassContainer();
}
void setEnumClassContainer(std::map<std::string, std::pair<PyObject*, PyObject*> >* ec) {
    Zureduzad::PythonModule::setEnumClassContainer(ec);
}
%}

// Applies the registry conversions to one enumeration type:
//   %tessrin_enum_class(DayCounter::Type, "DayCounterType")
// Integers outside the values of the enumeration's type raise OverflowError
// with the argument error, as other integer arguments do.
%define %tessrin_enum_class(TYPE, KEY)
%typemap(in) TYPE (int enumValue) {
    if (!Zureduzad::PythonModule::enumFromPython($input, KEY, Zureduzad::PythonModule::enumRange<TYPE>(), "$symname",
                                                 $argnum, "$1_type", enumValue))
        SWIG_fail;
    $1 = static_cast<TYPE>(enumValue);
}
%typemap(in) const TYPE& (int enumValue, TYPE temp) {
    if (!Zureduzad::PythonModule::enumFromPython($input, KEY, Zureduzad::PythonModule::enumRange<TYPE>(), "$symname",
                                                 $argnum, "$1_type", enumValue))
        SWIG_fail;
    temp = static_cast<TYPE>(enumValue);
    $1 = &temp;
}
%typemap(typecheck, precedence=SWIG_TYPECHECK_INTEGER) TYPE, const TYPE& "$1 = 1;"
%typemap(out) TYPE {
    $result = Zureduzad::PythonModule::enumToPython(static_cast<int>($1), KEY);
    if (!$result) SWIG_fail;
}
%enddef
