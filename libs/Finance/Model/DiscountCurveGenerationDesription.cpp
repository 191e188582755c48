#include "Finance/Model/DiscountCurveGenerationDesription.h"

namespace Zureduzad {
namespace Finance {

DiscountCurveGenerationDesription::DiscountCurveGenerationDesription(
    const std::string& targetId, const std::vector<boost::gregorian::date_duration>& nodeOffsets,
    const std::string& dayCounterName)
    : ModelToMktObjectSpecification(targetId), nodeOffsets_(nodeOffsets), dayCounterName_(dayCounterName) {}

DiscountCurveGenerationDesription::~DiscountCurveGenerationDesription() = default;

}  // namespace Finance
}  // namespace Zureduzad
