#include "Finance/Specification/BarrierSchedule.h"

#include <algorithm>
#include <vector>

#include "Utilities/DateTimeOrder.h"
#include "Utilities/Exception.h"
#include "Utilities/LoopFinder.h"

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

namespace {

// The first schedule found again below itself, walking from `start` through
// the payoffs of the barriers; `above` are taken to hold `start`. Empty
// pointers (of objects still being read) are passed over.
void refuseBarrierScheduleLoop(const BarrierSchedule& start, std::vector<const BarrierSchedule*> above = {}) {
    const auto nestedSchedules = [](const BarrierSchedule& schedule, const auto& visit) {
        for (const auto* list : {&schedule.getUpBarriers(), &schedule.getDownBarriers()})
            for (const auto& b : *list) {
                const auto* payoff = b ? b->getBarrierPayoff().get() : nullptr;
                if (payoff && payoff->getBarriers()) visit(*payoff->getBarriers());
            }
    };
    ZUR_REQUIRE(!Utilities::LoopFinder<BarrierSchedule>::find(start, nestedSchedules, std::move(above)),
                "BarrierSchedule: a barrier payoff must not hold a schedule that holds it!");
}

}  // namespace

void BarrierSchedule::checkNoLoop() const { refuseBarrierScheduleLoop(*this); }

void BarrierSchedule::checkNotLeadingBack(const BarrierDefinition& barrier) const {
    const auto& payoff = barrier.getBarrierPayoff();
    if (payoff && payoff->getBarriers()) refuseBarrierScheduleLoop(*payoff->getBarriers(), {this});
}

void BarrierSchedule::checkLoaded() {
    try {
        checkSet();
        checkNoLoop();
    } catch (...) {
        upBarriers_.clear();
        downBarriers_.clear();
        throw;
    }
}

std::shared_ptr<BarrierSchedule> BarrierSchedule::copySchedules() const {
    const auto copyList = [](const Barriers& list) {
        Barriers copied;
        copied.reserve(list.size());
        for (const auto& b : list) {
            const auto& payoff = b->getBarrierPayoff();
            if (!payoff->getBarriers()) {
                copied.push_back(b);
                continue;
            }
            const auto nestedPayoff =
                std::make_shared<BarrierPayoff>(payoff->getId(), payoff->getExpiry(), payoff->getBarriers()->copySchedules(),
                                                payoff->getPayoff(), payoff->getExerciseSchedule());
            copied.push_back(std::make_shared<BarrierDefinition>(b->getStartDate(), b->getEndDate(), nestedPayoff,
                                                                 b->getLevel(), b->isCallable()));
        }
        return copied;
    };
    auto copy = std::make_shared<BarrierSchedule>();
    copy->upBarriers_ = copyList(upBarriers_);
    copy->downBarriers_ = copyList(downBarriers_);
    return copy;
}

void BarrierSchedule::addUpBarrier(const std::shared_ptr<BarrierDefinition>& barrier) {
    ZUR_REQUIRE(barrier, "BarrierSchedule: barrier must not be null!");
    checkNotLeadingBack(*barrier);
    upBarriers_.push_back(barrier);
}

void BarrierSchedule::addDownBarrier(const std::shared_ptr<BarrierDefinition>& barrier) {
    ZUR_REQUIRE(barrier, "BarrierSchedule: barrier must not be null!");
    checkNotLeadingBack(*barrier);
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
