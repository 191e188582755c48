#include "Finance/Specification/BarrierPayoff.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

BarrierPayoff::BarrierPayoff(const std::string& id, const boost::posix_time::ptime& expiry,
                             const std::shared_ptr<BarrierSchedule>& barriers,
                             const std::shared_ptr<PayoffStructure>& payoff,
                             std::shared_ptr<ExerciseSchedule> exerciseSchedule)
    : id_(id), expiry_(expiry), payoff_(payoff), barriers_(barriers), exerciseSchedule_(std::move(exerciseSchedule)) {
    checkPayoff();
}

void BarrierPayoff::checkPayoff() const { ZUR_REQUIRE(payoff_, "payoff must not be null!"); }

void BarrierPayoff::checkLoaded() {
    try {
        checkPayoff();
        if (barriers_) barriers_->checkNoLoop();
    } catch (...) {
        barriers_.reset();
        throw;
    }
}

void BarrierPayoff::getCriticalSpotPoints(std::set<double>& points) const {
    for (const double s : payoff_->getPayoffSpots()) points.insert(s);
    if (barriers_) barriers_->getCriticalSpotPoints(points);
}

}  // namespace Finance
}  // namespace Zureduzad
