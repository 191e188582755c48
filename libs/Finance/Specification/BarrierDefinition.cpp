#include "Finance/Specification/BarrierDefinition.h"

#include <cmath>

#include "Utilities/DateTimeOrder.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

BarrierDefinition::BarrierDefinition(const boost::posix_time::ptime& startDate,
                                     const boost::posix_time::ptime& endDate,
                                     const std::shared_ptr<BarrierPayoff>& barrierPayoff, double level, bool callable)
    : startDate_(startDate), endDate_(endDate), barrierPayoff_(barrierPayoff), level_(level), callable_(callable) {
    checkPayoff();
}

void BarrierDefinition::checkPayoff() const {
    ZUR_REQUIRE(barrierPayoff_, "BarrierDefinition: barrier payoff must not be null!");
    // A level that is not a number is never hit and never missed.
    ZUR_REQUIRE(!std::isnan(level_), "BarrierDefinition: barrier level must be a number, not NaN!");
}

void BarrierDefinition::checkLoaded() {
    try {
        checkPayoff();
        if (barrierPayoff_->getBarriers()) barrierPayoff_->getBarriers()->checkNoLoop();
    } catch (...) {
        barrierPayoff_.reset();
        throw;
    }
}

bool BarrierDefinition::overlap(const BarrierDefinition& other) const {
    const auto inOther = [&other](const boost::posix_time::ptime& t) {
        return !Utilities::earlierByCount(t, other.startDate_) && !Utilities::earlierByCount(other.endDate_, t);
    };
    return inOther(startDate_) || inOther(endDate_);
}

void BarrierDefinition::getCriticalSpotPoints(std::set<double>& points) const {
    checkPayoff();
    points.insert(level_);
    barrierPayoff_->getCriticalSpotPoints(points);
}

}  // namespace Finance
}  // namespace Zureduzad
