// Persistence at the Python boundary: JSON text of any object, the typed
// table DataTable, RegisterAll, and the save/load pattern of declared classes.
// In the runtime section: the helpers of Clonable below are emitted where the
// class itself is wrapped, before this fragment's own header code.
%insert("runtime") %{
#include "Finance/Serialization/RegisterAll.h"
#include "Utilities/DataTable.h"
#include "Utilities/JsonArchive.h"

// The class whose object a file holds when it names none (see
// %tessrin_save_load_advised), or "" (defined where every class is known).
std::string tessrinUnnamedRootClass(const std::string& filename);

// The object of a file, loaded as a pointer declared as T (named `declared`,
// with its namespaces); a file that names no class and holds another class's
// object is refused naming both.
template <class T>
std::shared_ptr<T> tessrinLoadDeclared(const std::string& filename, const std::string& declared) {
    try {
        return Zureduzad::Utilities::JsonArchive::loadObject<T>(filename);
    } catch (const cereal::Exception&) {
        // An error of the reader on a document that passed the file's checks
        // (its depth among them): a member missing, of another kind, ...
        const std::string held = tessrinUnnamedRootClass(filename);
        const std::string expected = declared.substr(declared.rfind("::") == std::string::npos
                                                         ? 0
                                                         : declared.rfind("::") + 2);
        if (!held.empty() && held != expected)
            Zureduzad::Utilities::JsonArchive::refuseLoadedClass(filename, held, expected);
        throw;
    }
}
%}

// Most-derived downcast of a returned shared pointer `p` (declared base class
// of the candidates): the first candidate the object converts to gives the
// proxy, sharing ownership; list derived classes before their bases. An
// empty pointer gives None.
%define %tessrin_downcast_candidate(CLASS)
    if (!done) {
        if (auto d = std::dynamic_pointer_cast<const CLASS>(p)) {
            $result = SWIG_NewPointerObj(new std::shared_ptr< CLASS >(std::const_pointer_cast< CLASS >(d)),
                                         $descriptor(std::shared_ptr< CLASS > *), SWIG_POINTER_OWN);
            done = true;
        }
    }
%enddef

// JSON text of any persistent object, written through a Clonable pointer.
namespace Zureduzad {
namespace Utilities {
%extend Clonable {
    static std::string getString(const std::shared_ptr<const Clonable>& obj) {
        return Zureduzad::Utilities::JsonArchive::getString(obj);
    }
}
}  // namespace Utilities
}  // namespace Zureduzad

// Static save(filename, data) and load(filename) of a declared class: the
// object is written as a pointer declared as CLASS, so the file names its
// most-derived class and loading recreates that class behind a CLASS proxy.
// None saves the empty pointer; a file holding the empty pointer is refused
// by load, naming the file, as nothing a caller could use comes from it. A
// save to a path that cannot be written raises an error naming the path and
// leaves an existing file as it was. An object of a class that has no file of
// its own raises "<class> has no file of its own: " and ADVICE, or "it cannot
// be saved, nor what holds it" when ADVICE is empty.
//   %tessrin_save_load(Zureduzad::Finance::BaseModel)
//   %tessrin_save_load_advised(Zureduzad::Finance::BaseSpecification, "an instrument of this class is ...")
// A file whose object was saved through a pointer declared as its own class
// names no class: loaded as another class, it would fail on the first member
// that class misses. Such a file is told by its members (those of one of the
// classes of tessrinUnnamedRootClass) and refused naming both classes.
// %tessrin_save_load_as(CLASS, ADVICE, LOADED) is the same with load
// returning LOADED made from the loaded pointer (a downcast holder).
%define %tessrin_save_load_as(CLASS, ADVICE, LOADED)
%extend CLASS {
    static void save(std::string filename, const std::shared_ptr< CLASS >& data) {
        Zureduzad::Utilities::JsonArchive::saveDeclared(filename, data, ADVICE);
    }
    static LOADED load(std::string filename) {
        return LOADED{tessrinLoadDeclared< CLASS >(filename, #CLASS)};
    }
}
%enddef
%define %tessrin_save_load_advised(CLASS, ADVICE)
%tessrin_save_load_as(CLASS, ADVICE, std::shared_ptr< CLASS >)
%enddef
%define %tessrin_save_load(CLASS)
%tessrin_save_load_advised(CLASS, "")
%enddef

// The check of a load inherited from a base class (below, where every class
// is known): the file's object must be of the loading class.
%inline %{
// The class of a file's object that names no class, told by its members;
// "" when it names one or is not told apart.
std::string _tessrin_unnamed_root_class(const std::string& filename) { return tessrinUnnamedRootClass(filename); }
void _tessrin_refuse_loaded_class(const std::string& filename, const std::string& held, const std::string& expected) {
    Zureduzad::Utilities::JsonArchive::refuseLoadedClass(filename, held, expected);
}
%}

%shared_ptr(Zureduzad::Utilities::DataTable)

namespace Zureduzad {
namespace Utilities {

class DataTable : public BaseObject {
public:
    DataTable();
    DataTable(const std::string& name);
    virtual std::string getClassName() const;
    size_t nRows() const;
    size_t nColumns() const;
    std::string getCellInformation(int row, int column) const;
    std::string getHeaderInformations() const;
    void writeCSV(const std::string& fileName) const;
};

%extend DataTable {
    void addDoubleColumn(const std::string& name, const std::vector<double>& data) { $self->addColumn(name, data); }
    void addStringColumn(const std::string& name, const std::vector<std::string>& data) {
        $self->addColumn(name, data);
    }
    void addDateColumn(const std::string& name, const std::vector<ptime>& data) { $self->addColumn(name, data); }
    std::string getColumnDataType(size_t i) const {
        return Zureduzad::Utilities::DataTable::toString($self->getColumn(i).type);
    }
}

}  // namespace Utilities
}  // namespace Zureduzad

%tessrin_save_load(Zureduzad::Utilities::DataTable)

namespace Zureduzad {
namespace Finance {

// Persistence registrations are made when the module is loaded; constructing
// RegisterAll only reports the eight registration units in DEBUG records.
class RegisterAll {
public:
    RegisterAll();
};

}  // namespace Finance
}  // namespace Zureduzad
