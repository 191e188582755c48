// One barrier window of a barrier product: the window, the level, what a hit
// pays and whether a hit ends the product.
#pragma once

#include <cstdint>
#include <memory>
#include <set>

#include <boost/date_time/posix_time/ptime.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/memory.hpp>

#include "Utilities/Clonable.h"
#include "Utilities/DateTimeSerialization.h"

namespace Zureduzad {
namespace Finance {

class BarrierPayoff;

class BarrierDefinition : public Utilities::Clonable {
public:
    BarrierDefinition() = default;
    // The barrier payoff must not be empty.
    BarrierDefinition(const boost::posix_time::ptime& startDate, const boost::posix_time::ptime& endDate,
                      const std::shared_ptr<BarrierPayoff>& barrierPayoff, double level, bool callable);

    std::string getClassName() const override { return "BarrierDefinition"; }

    // True when this window's start or end lies in the other's window (ends included).
    bool overlap(const BarrierDefinition& other) const;
    // True when the two windows share an instant.
    bool overlapsEitherWay(const BarrierDefinition& other) const { return overlap(other) || other.overlap(*this); }

    // The level, then the points of the barrier payoff.
    void getCriticalSpotPoints(std::set<double>& points) const;

    const boost::posix_time::ptime& getStartDate() const { return startDate_; }
    const boost::posix_time::ptime& getEndDate() const { return endDate_; }
    const std::shared_ptr<BarrierPayoff>& getBarrierPayoff() const { return barrierPayoff_; }
    double getLevel() const { return level_; }
    bool isCallable() const { return callable_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("Clonable", cereal::base_class<Utilities::Clonable>(this)), CEREAL_NVP(startDate_),
           CEREAL_NVP(endDate_), CEREAL_NVP(barrierPayoff_), CEREAL_NVP(level_), CEREAL_NVP(callable_));
        if (Archive::is_loading::value) checkLoaded();
    }

private:
    // The payoff is set and the level is a number; made and read.
    void checkPayoff() const;
    // The payoff is set and its schedule holds no loop; a refused barrier
    // lets go of its payoff, so that a loop read from a file does not keep
    // itself alive.
    void checkLoaded();

    boost::posix_time::ptime startDate_;
    boost::posix_time::ptime endDate_;
    std::shared_ptr<BarrierPayoff> barrierPayoff_;
    double level_ = 0.0;
    bool callable_ = false;
};

}  // namespace Finance
}  // namespace Zureduzad

#include "Finance/Specification/BarrierPayoff.h"
