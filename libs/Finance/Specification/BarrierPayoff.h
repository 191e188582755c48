// What a barrier pays when it is hit: a payoff in the spot, settled at the
// expiry (or at the hit when unset), optionally further barriers and exercise
// windows of the product that the barrier turns into.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include <boost/date_time/posix_time/ptime.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/string.hpp>

#include "Finance/Specification/ExerciseSchedule.h"
#include "Finance/Specification/PayoffStructure.h"

namespace Zureduzad {
namespace Finance {

class BarrierSchedule;

class BarrierPayoff : public Utilities::Clonable {
public:
    BarrierPayoff() = default;
    // The payoff must not be empty; barriers and exercise schedule may be.
    BarrierPayoff(const std::string& id, const boost::posix_time::ptime& expiry,
                  const std::shared_ptr<BarrierSchedule>& barriers, const std::shared_ptr<PayoffStructure>& payoff,
                  std::shared_ptr<ExerciseSchedule> exerciseSchedule = nullptr);

    std::string getClassName() const override { return "BarrierPayoff"; }

    // The payoff's spot points, then those of the nested schedule.
    void getCriticalSpotPoints(std::set<double>& points) const;

    const std::string& getId() const { return id_; }
    const boost::posix_time::ptime& getExpiry() const { return expiry_; }
    const std::shared_ptr<PayoffStructure>& getPayoff() const { return payoff_; }
    const std::shared_ptr<BarrierSchedule>& getBarriers() const { return barriers_; }
    const std::shared_ptr<ExerciseSchedule>& getExerciseSchedule() const { return exerciseSchedule_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("Clonable", cereal::base_class<Utilities::Clonable>(this)), CEREAL_NVP(id_),
           CEREAL_NVP(expiry_), CEREAL_NVP(payoff_), CEREAL_NVP(barriers_), CEREAL_NVP(exerciseSchedule_));
        if (Archive::is_loading::value) checkLoaded();
    }

private:
    void checkPayoff() const;
    // The payoff is set and the schedule holds no loop; a refused payoff lets
    // go of its schedule, so that a loop read from a file does not keep
    // itself alive.
    void checkLoaded();

    std::string id_;
    boost::posix_time::ptime expiry_;
    std::shared_ptr<PayoffStructure> payoff_;
    std::shared_ptr<BarrierSchedule> barriers_;
    std::shared_ptr<ExerciseSchedule> exerciseSchedule_;
};

}  // namespace Finance
}  // namespace Zureduzad

#include "Finance/Specification/BarrierSchedule.h"
