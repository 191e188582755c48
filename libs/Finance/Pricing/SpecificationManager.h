// Access to instrument specifications for calibrators and Python: one data
// interface, every lookup with the object type SPECIFICATION.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>

#include "Utilities/BaseInterface.h"

namespace Zureduzad {
namespace Finance {

class BaseSpecification;

class SpecificationManager {
public:
    // The interface must not be empty.
    explicit SpecificationManager(const std::shared_ptr<Utilities::BaseInterface>& specInterface);

    // The specification valid at the date; a missing, invalid or wrongly
    // typed object raises the interface's lookup error.
    std::shared_ptr<const BaseSpecification> getSpecification(const std::string& id,
                                                              const boost::posix_time::ptime& date) const;
    void addSpecification(const std::shared_ptr<const BaseSpecification>& spec);

    void prepareObjects(const std::vector<std::string>& ids, const boost::posix_time::ptime& date) const;
    void prepareAllObjects(const std::vector<std::string>& ids, const boost::posix_time::ptime& from,
                           const boost::posix_time::ptime& to) const;

    // A search by regular expressions; not available, always raises.
    void getSpecifications(std::vector<std::shared_ptr<const BaseSpecification>>& specs, const std::string& wknRegEx,
                           const std::string& udlRegEx, const std::string& typeRegEx,
                           const std::string& issuerRegEx) const;

private:
    std::shared_ptr<Utilities::BaseInterface> specInterface_;
};

}  // namespace Finance
}  // namespace Zureduzad
