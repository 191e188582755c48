// Rating migration composed of slices, slice i valid from times_[i-1] (0 for
// the first) to times_[i]: P(t) = P_0(T_0) P_1(T_1 - T_0) ... P_k(t - T_{k-1}).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <cereal/types/memory.hpp>
#include <cereal/types/vector.hpp>

#include "Finance/MarketData/RatingTransitionBase.h"

namespace Zureduzad {
namespace Finance {

class TimeDependentRatingTransition : public RatingTransitionBase {
public:
    // Archive target.
    TimeDependentRatingTransition();
    TimeDependentRatingTransition(const std::string& id, const boost::posix_time::ptime& refDate);
    ~TimeDependentRatingTransition() override;

    std::string getClassName() const override;

    // Time beyond the last slice adds nothing; no slices give the identity.
    void computeTransition(Numerics::LinearAlgebra::Matrix& M, double t) const override;
    // Raises "Not yet implemented.".
    void computeTransition(Numerics::LinearAlgebra::Matrix& M, double t, double dt) const override;

    // Appends a slice ending at time, which must follow the last end held.
    void addTransition(double time, const std::shared_ptr<RatingTransitionBase>& transition);

    const std::vector<std::shared_ptr<RatingTransitionBase>>& getTransitions() const { return transitions_; }
    const std::vector<double>& getTimes() const { return times_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::base_class<RatingTransitionBase>(this), CEREAL_NVP(transitions_), CEREAL_NVP(times_));
        if (Archive::is_loading::value) checkLoaded();
    }

protected:
    // One non-empty slice per strictly increasing time.
    void checkLoaded() const;

    std::vector<std::shared_ptr<RatingTransitionBase>> transitions_;
    std::vector<double> times_;
};

}  // namespace Finance
}  // namespace Zureduzad
