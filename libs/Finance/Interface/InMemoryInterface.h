// The undated object store: one store per object category, objects keyed by
// id within their category, found by id whatever the date.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "Utilities/BaseInterface.h"
#include "Utilities/Clonable.h"
#include "Utilities/ObjectStore.h"

namespace Zureduzad {
namespace Finance {

class InMemoryInterface : public Utilities::BaseInterface, public Utilities::Clonable {
public:
    // Creates the nine empty category stores; a read-only interface refuses every addition.
    explicit InMemoryInterface(bool readOnly);
    ~InMemoryInterface() override;

    // The object stored under the id in the category of the type, whatever
    // its own type; the date is not used.
    ObjectPtr getObject_(const std::string& id, Utilities::ObjectType::Enum objectType,
                         const boost::posix_time::ptime& calcDate) const override;

    // Files the object in the store of its category, replacing an object of
    // the same id there; a replaced object of another type is reported as a WARNING.
    void addObject_(const ObjectPtr& obj) override;

    std::string getClassName() const override;

private:
    std::map<std::string, std::shared_ptr<Utilities::ObjectStore>> objectStores_;
};

}  // namespace Finance
}  // namespace Zureduzad
