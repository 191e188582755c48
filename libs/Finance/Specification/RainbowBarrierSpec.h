// One barrier (event) of a rainbow description: a window or observation
// dates on one total underlying, a level band, what a hit and a no-hit pay and
// which barriers of the product a hit switches on or off.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/utility.hpp>
#include <cereal/types/vector.hpp>

#include "Numerics/Functions/GridFunction1D.h"
#include "Utilities/DateTimeSerialization.h"
#include "Utilities/matrixBool.h"

namespace Zureduzad {
namespace Finance {

class RainbowBarrierSpec {
public:
    using Payoff = std::shared_ptr<Numerics::Functions::GridFunction1D>;
    using Activations = std::vector<std::pair<std::uint64_t, bool>>;

    // One cash flow of one path: the grid index when it arose, the grid index
    // when it is paid (the largest value for never), the undiscounted amount.
    // Full indices and a double amount, so that no grid is too long and no
    // amount is rounded.
    struct CashFlow {
        std::int64_t timeIndex;
        std::uint64_t payIndex;
        double amount;
    };

    RainbowBarrierSpec() = default;
    RainbowBarrierSpec(const boost::posix_time::ptime& startDate, const boost::posix_time::ptime& endDate,
                       const std::vector<boost::posix_time::ptime>& observationDates, double lowerLevel,
                       double upperLevel, std::uint64_t tUdlId, const Activations& barrierActivations, bool isActive,
                       const Payoff& hitPayoff, const Payoff& noHitPayoff, const boost::posix_time::ptime& payDate,
                       const boost::posix_time::ptime& wasHitAt, double pastCashFlow);

    // The window is watched at every time from start to end, not on dates.
    bool watchedContinuously() const { return observationDates_.empty() && startDate_ != endDate_; }

    // Records the hit payoff of x (when not 0) and applies the activation links to the path's row.
    void hitAction(Utilities::matrixBool& switchedOn, std::vector<CashFlow>& cashFlows, unsigned long path, double x,
                   unsigned long timeIndex, unsigned long payIndex) const;
    // Records the no-hit payoff of x (when not 0).
    void noHitAction(std::vector<CashFlow>& cashFlows, double x, unsigned long timeIndex,
                     unsigned long payIndex) const;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(CEREAL_NVP(startDate_), CEREAL_NVP(endDate_), CEREAL_NVP(observationDates_), CEREAL_NVP(payDate_),
           CEREAL_NVP(lowerLevel_), CEREAL_NVP(upperLevel_), CEREAL_NVP(tUdlId_), CEREAL_NVP(barrierActivations_),
           CEREAL_NVP(isActive_), CEREAL_NVP(hitPayoff_), CEREAL_NVP(noHitPayoff_), CEREAL_NVP(wasHitAt_),
           CEREAL_NVP(pastCashFlow_));
        if (Archive::is_loading::value) check();
    }

    boost::posix_time::ptime startDate_;
    boost::posix_time::ptime endDate_;
    std::vector<boost::posix_time::ptime> observationDates_;
    boost::posix_time::ptime payDate_;
    double lowerLevel_ = 0.0;
    double upperLevel_ = 0.0;
    std::uint64_t tUdlId_ = 0;
    Activations barrierActivations_;
    bool isActive_ = false;
    Payoff hitPayoff_;
    Payoff noHitPayoff_;
    boost::posix_time::ptime wasHitAt_;
    double pastCashFlow_ = 0.0;

private:
    // The constructor's checks, run again on what is read: start and end date
    // set, observation dates set, in order and inside [start, end], levels
    // that are numbers and a finite past cash flow.
    void check() const;
    static void record(std::vector<CashFlow>& cashFlows, double amount, unsigned long timeIndex,
                       unsigned long payIndex);
};

}  // namespace Finance
}  // namespace Zureduzad
