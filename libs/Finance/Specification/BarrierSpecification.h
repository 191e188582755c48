// Single-underlying barrier product: a final payoff at expiry, up and down
// barriers, optional early-exercise windows and a share ratio.
#pragma once

#include <cstdint>
#include <memory>
#include <set>

#include <cereal/types/base_class.hpp>
#include <cereal/types/memory.hpp>

#include "Finance/Specification/BarrierPayoff.h"
#include "Finance/Specification/BarrierSchedule.h"
#include "Finance/Specification/BaseSpecification.h"
#include "Finance/Specification/ExerciseSchedule.h"
#include "Finance/Specification/PayoffStructure.h"

namespace Zureduzad {
namespace Finance {

class BarrierSpecification : public BaseSpecification {
public:
    BarrierSpecification() = default;
    // The payoff must be set; the barriers must lie within the product's life.
    // The product keeps its own copy of the schedule, the one it checked: a
    // barrier added to the schedule passed in afterwards does not reach it.
    BarrierSpecification(const std::string& id, const std::string& issuer, const SecuritizationLevel& secLvl,
                         const Currency& curr, const std::string& udlId, const boost::posix_time::ptime& expiry,
                         const std::shared_ptr<const BarrierSchedule>& barriers,
                         const std::shared_ptr<const PayoffStructure>& payoff, double shareRatio,
                         const std::shared_ptr<const ExerciseSchedule>& exerciseSchedule, const std::string& holidays,
                         std::int32_t exSettle, std::int32_t tradeSettle, const StringMap& descriptionFields,
                         const std::string& productType);

    std::string getClassName() const override { return "BarrierSpecification"; }

    // The product that remains after a barrier hit (empty when none remains).
    std::shared_ptr<const BaseSpecification> apply(const std::shared_ptr<const BaseLifecycleEvent>& event,
                                                   bool flag) const override;
    using BaseSpecification::getFixingDates;
    // The expiry and every barrier date, nested schedules included.
    void getFixingDates(std::set<boost::posix_time::ptime>& dates, const boost::posix_time::ptime& date) const override;
    // The payoff's spot points and the barriers' critical points.
    void getCriticalSpotPoints(std::set<double>& points) const;

    void checkConsistency() const;

    // The one underlying id.
    const std::string& getUdlId() const;
    const std::shared_ptr<const BarrierSchedule>& getBarriers() const { return barriers_; }
    const std::shared_ptr<const ExerciseSchedule>& getExerciseSchedule() const { return exerciseSchedule_; }
    const std::shared_ptr<const PayoffStructure>& getPayoff() const { return payoff_; }
    double getShareRatio() const { return shareRatio_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("BaseSpecification", cereal::base_class<BaseSpecification>(this)), CEREAL_NVP(barriers_),
           CEREAL_NVP(exerciseSchedule_), CEREAL_NVP(payoff_), CEREAL_NVP(shareRatio_));
        if (Archive::is_loading::value) {
            checkPayoff();
            checkShareRatio(shareRatio_);
        }
    }

private:
    void checkPayoff() const;

    std::shared_ptr<const BarrierSchedule> barriers_;
    std::shared_ptr<const ExerciseSchedule> exerciseSchedule_;
    std::shared_ptr<const PayoffStructure> payoff_;
    double shareRatio_ = 1.0;
};

}  // namespace Finance
}  // namespace Zureduzad
