// A discount curve to be derived from a rates model: node offsets in days
// from the calculation date and the curve's day-counter name.
#pragma once

#include <string>
#include <vector>

#include <boost/date_time/gregorian/gregorian_types.hpp>

#include "Finance/Model/ModelToMktObjectSpecification.h"

namespace Zureduzad {
namespace Finance {

class DiscountCurveGenerationDesription : public ModelToMktObjectSpecification {
public:
    DiscountCurveGenerationDesription(const std::string& targetId,
                                      const std::vector<boost::gregorian::date_duration>& nodeOffsets,
                                      const std::string& dayCounterName);
    ~DiscountCurveGenerationDesription() override;

    const std::vector<boost::gregorian::date_duration>& getNodeOffsets() const { return nodeOffsets_; }
    const std::string& getDayCounterName() const { return dayCounterName_; }

private:
    std::vector<boost::gregorian::date_duration> nodeOffsets_;
    std::string dayCounterName_;
};

}  // namespace Finance
}  // namespace Zureduzad
