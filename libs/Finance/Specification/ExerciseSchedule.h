// Early-exercise windows of a barrier product, each with what exercise pays.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/vector.hpp>

#include "Finance/Specification/PayoffStructure.h"
#include "Utilities/DateTimeSerialization.h"

namespace Zureduzad {
namespace Finance {

class ExerciseSchedule : public Utilities::Clonable {
public:
    ExerciseSchedule() = default;
    // Window i runs from startDates[i] to endDates[i] and pays payoffs[i]: one
    // end and one payoff per start, no start after its end, no empty payoff.
    ExerciseSchedule(const std::vector<boost::posix_time::ptime>& startDates,
                     const std::vector<boost::posix_time::ptime>& endDates,
                     const std::vector<std::shared_ptr<PayoffStructure>>& payoffs);

    std::string getClassName() const override { return "ExerciseSchedule"; }

    const std::vector<boost::posix_time::ptime>& getStartDates() const { return startDates_; }
    const std::vector<boost::posix_time::ptime>& getEndDates() const { return endDates_; }
    const std::vector<std::shared_ptr<PayoffStructure>>& getPayoffs() const { return payoffs_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("Clonable", cereal::base_class<Utilities::Clonable>(this)), CEREAL_NVP(startDates_),
           CEREAL_NVP(endDates_), CEREAL_NVP(payoffs_));
        if (Archive::is_loading::value) checkWindows();
    }

private:
    void checkWindows() const;

    std::vector<boost::posix_time::ptime> startDates_;
    std::vector<boost::posix_time::ptime> endDates_;
    std::vector<std::shared_ptr<PayoffStructure>> payoffs_;
};

}  // namespace Finance
}  // namespace Zureduzad
