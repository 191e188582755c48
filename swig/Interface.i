// Object stores: the data interface with its lookup by type name, the
// undated category store and the dated cache.
%{
#include "Utilities/BaseInterfaceBoundary.h"
#include "Finance/Interface/InMemoryCache.h"
#include "Finance/Interface/InMemoryInterface.h"
%}

%shared_ptr(Zureduzad::Utilities::BaseInterface)
%shared_ptr(Zureduzad::Finance::InMemoryInterface)
%shared_ptr(Zureduzad::Finance::InMemoryCache)

namespace Zureduzad {
namespace Utilities {

%nodefaultctor BaseInterface;
class BaseInterface {
public:
    virtual ~BaseInterface();
    virtual void clearCache() const;
    void addObject(const std::shared_ptr<const Zureduzad::Utilities::BaseObject>& obj);
};

%extend BaseInterface {
    // The store's own lookup at the date, with the type given by its name.
    std::shared_ptr<const Zureduzad::Utilities::BaseObject> getObject(const std::string& id,
                                                                      const std::string& objectType,
                                                                      const ptime& calcDate) const {
        return Zureduzad::Utilities::BaseInterfaceBoundary::getObject(*$self, id, objectType, calcDate);
    }
}

}  // namespace Utilities

namespace Finance {

class InMemoryInterface : public Zureduzad::Utilities::BaseInterface {
public:
    explicit InMemoryInterface(bool readOnly);
    void addObject(const std::shared_ptr<const Zureduzad::Utilities::BaseObject>& obj);
};

class InMemoryCache : public Zureduzad::Utilities::BaseInterface, public Zureduzad::Utilities::Clonable {
public:
    InMemoryCache();
    virtual std::string getClassName() const;
};

}  // namespace Finance
}  // namespace Zureduzad
