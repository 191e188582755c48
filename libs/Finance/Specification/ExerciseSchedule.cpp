#include "Finance/Specification/ExerciseSchedule.h"

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

ExerciseSchedule::ExerciseSchedule(const std::vector<boost::posix_time::ptime>& startDates,
                                   const std::vector<boost::posix_time::ptime>& endDates,
                                   const std::vector<std::shared_ptr<PayoffStructure>>& payoffs)
    : startDates_(startDates), endDates_(endDates), payoffs_(payoffs) {
    checkWindows();
}

void ExerciseSchedule::checkWindows() const {
    if (endDates_.size() != startDates_.size())
        ZUR_THROW("ExerciseSchedule::ExerciseSchedule: Number of startdates does not equal number of enddates");
    if (payoffs_.size() != startDates_.size())
        ZUR_THROW("ExerciseSchedule::ExerciseSchedule: Number of payoffs (" << payoffs_.size()
                                                                           << ") does not equal number of windows ("
                                                                           << startDates_.size() << ")");
    for (std::size_t i = 0; i < startDates_.size(); ++i) {
        if (endDates_[i] < startDates_[i])
            ZUR_THROW("ExerciseSchedule::ExerciseSchedule: Startdate "
                      << boost::posix_time::to_iso_string(startDates_[i]) << " is after enddate "
                      << boost::posix_time::to_iso_string(endDates_[i]));
        if (!payoffs_[i]) ZUR_THROW("ExerciseSchedule::ExerciseSchedule: payoff of window " << i << " is null");
    }
}

}  // namespace Finance
}  // namespace Zureduzad
