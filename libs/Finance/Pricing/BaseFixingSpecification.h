// How the past fixings of one fixing id are obtained. Concrete fixing
// specifications are stored in the market-data store under their fixing id
// with object type FIXING_SPECIFICATION; the market-data manager asks them
// for the fixing at a date.
#pragma once

#include <string>

#include <boost/date_time/posix_time/ptime.hpp>

#include "Utilities/BaseInterface.h"
#include "Utilities/BaseObject.h"

namespace Zureduzad {
namespace Finance {

class BaseFixingSpecification : public Utilities::BaseObject {
public:
    BaseFixingSpecification();
    explicit BaseFixingSpecification(const std::string& fixingId);
    ~BaseFixingSpecification() override;

    Utilities::ObjectType::Enum getObjectType() const override;

    // The fixing at fixingDate, given the manager's calculation date and its
    // market-data store.
    virtual double getFixing(const boost::posix_time::ptime& calcDate, const boost::posix_time::ptime& fixingDate,
                             const Utilities::BaseInterface& mkt) const = 0;
};

}  // namespace Finance
}  // namespace Zureduzad
