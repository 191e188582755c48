#include "Finance/Specification/BarrierSchedule.h"

#include <algorithm>

#include "Utilities/DateTimeOrder.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

bool compareBarriersByEndDate(const std::shared_ptr<BarrierDefinition>& a,
                              const std::shared_ptr<BarrierDefinition>& b) {
    return Utilities::earlierByCount(b->getEndDate(), a->getEndDate());
}

void BarrierSchedule::sortBarriersByEndDate(Barriers& barriers) {
    std::sort(barriers.begin(), barriers.end(), compareBarriersByEndDate);
}

BarrierSchedule::BarrierSchedule(const Barriers& up, const Barriers& down) : upBarriers_(up), downBarriers_(down) {
    checkSet();
    sortBarriersByEndDate(upBarriers_);
    sortBarriersByEndDate(downBarriers_);
    // Sorted by end date, two windows of a list overlap exactly when some
    // neighbouring pair does.
    for (std::size_t i = 1; i < downBarriers_.size(); ++i)
        if (downBarriers_[i - 1]->overlapsEitherWay(*downBarriers_[i])) ZUR_THROW("Two Down Barriers overlap!");
    for (std::size_t i = 1; i < upBarriers_.size(); ++i)
        if (upBarriers_[i - 1]->overlapsEitherWay(*upBarriers_[i])) ZUR_THROW("Two Up Barriers overlap!");
    for (const auto& d : downBarriers_)
        for (const auto& u : upBarriers_)
            if (d->overlapsEitherWay(*u) && d->getLevel() > u->getLevel())
                ZUR_THROW("Down barrier is above Up Barrier!");
}

void BarrierSchedule::checkSet() const {
    for (const auto* list : {&upBarriers_, &downBarriers_})
        for (const auto& b : *list) ZUR_REQUIRE(b, "BarrierSchedule: barrier must not be null!");
}

void BarrierSchedule::addUpBarrier(const std::shared_ptr<BarrierDefinition>& barrier) {
    ZUR_REQUIRE(barrier, "BarrierSchedule: barrier must not be null!");
    upBarriers_.push_back(barrier);
}

void BarrierSchedule::addDownBarrier(const std::shared_ptr<BarrierDefinition>& barrier) {
    ZUR_REQUIRE(barrier, "BarrierSchedule: barrier must not be null!");
    downBarriers_.push_back(barrier);
}

void BarrierSchedule::getCriticalSpotPoints(std::set<double>& points) const {
    for (const auto& b : upBarriers_) b->getCriticalSpotPoints(points);
    for (const auto& b : downBarriers_) b->getCriticalSpotPoints(points);
}

void BarrierSchedule::getDates(std::set<boost::posix_time::ptime>& startDates,
                               std::set<boost::posix_time::ptime>& endDates) const {
    for (const auto* list : {&upBarriers_, &downBarriers_})
        for (const auto& b : *list) {
            startDates.insert(b->getStartDate());
            endDates.insert(b->getEndDate());
            const auto& payoff = b->getBarrierPayoff();
            if (payoff && payoff->getBarriers()) payoff->getBarriers()->getDates(startDates, endDates);
        }
}

}  // namespace Finance
}  // namespace Zureduzad
