// Lookups of objects a pricing cannot do without: the typed lookup of a
// store, whose error for an object the store does not hold ends with the
// next step, what to add to which store.
#pragma once

#include <memory>
#include <string>

#include <boost/date_time/posix_time/ptime.hpp>

#include "Utilities/BaseInterface.h"
#include "Utilities/ObjectType.h"

namespace Zureduzad {
namespace Finance {

class StoreLookup {
public:
    // The object of class T stored under id and type, valid at calcDate. An
    // object the store does not hold raises "No object with id <id> and
    // object type <type> could be found. " followed by nextStep; an empty
    // id, an object not valid at calcDate or of another class raise the
    // store's own errors.
    template <class T>
    static std::shared_ptr<const T> require(const Utilities::BaseInterface& store, const std::string& id,
                                            Utilities::ObjectType::Enum type, const boost::posix_time::ptime& calcDate,
                                            const std::string& nextStep) {
        if (const auto found = store.getObject<T>(id, type, calcDate, false)) return found;
        if (id.empty() || store.getObject_(id, type, calcDate)) return store.getObject<T>(id, type, calcDate, true);
        raiseMissing(id, type, nextStep);
    }

private:
    [[noreturn]] static void raiseMissing(const std::string& id, Utilities::ObjectType::Enum type,
                                          const std::string& nextStep);
};

}  // namespace Finance
}  // namespace Zureduzad
