#include "Finance/Specification/RiskControlStrategy.h"

#include <cmath>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

namespace {

// Volatility estimates below this are taken as this, so the target ratio stays finite.
constexpr double kVolFloor = 1e-10;

}  // namespace

RiskControlStrategy::RiskControlStrategy(double targetVol, double volFactor, const std::vector<std::uint64_t>& nVolDays,
                                         double maxWeight, double updateThreshold, bool excessReturn)
    : targetVol_(targetVol),
      volFactor_(volFactor),
      nVolDays_(nVolDays),
      maxWeight_(maxWeight),
      updateThreshold_(updateThreshold),
      excessReturn_(excessReturn) {
    checkTerms();
}

void RiskControlStrategy::checkTerms() const {
    ZUR_ASSERT(!nVolDays_.empty(), "RiskControlStrategy: at least one volatility window is needed");
    for (const auto n : nVolDays_)
        ZUR_ASSERT(n > 0, "RiskControlStrategy: a volatility window must hold at least one return");
    for (const double v : {targetVol_, volFactor_, maxWeight_, updateThreshold_})
        ZUR_ASSERT(!std::isnan(v), "RiskControlStrategy: the target volatility, factor, cap and threshold must be "
                                   "numbers");
    const struct {
        const char* name;
        double value;
        bool signed_;
    } terms[] = {{"target volatility", targetVol_, false},
                 {"volatility factor", volFactor_, false},
                 {"weight cap", maxWeight_, false},
                 {"update threshold", updateThreshold_, true}};
    for (const auto& t : terms) {
        ZUR_ASSERT(std::isfinite(t.value), "RiskControlStrategy: the " << t.name << " " << t.value << " is not finite");
        ZUR_ASSERT(t.signed_ || t.value >= 0.0, "RiskControlStrategy: the " << t.name << " " << t.value
                                                                            << " is negative");
    }
}

void RiskControlStrategy::get(double& index, double previousIndex, double spot, double previousSpot, double weight,
                              double rate) const {
    double p = previousIndex;
    if (excessReturn_) p *= 1.0 - rate;
    index = ((spot / previousSpot - 1.0) * weight + 1.0 + (1.0 - weight) * rate) * p;
}

void RiskControlStrategy::updateWeight(double& weight, const Buffer& buffer) const {
    if (!lambda_.empty()) ZUR_THROW("Not implemented yet.");
    ZUR_REQUIRE(!nVolDays_.empty(), "RiskControlStrategy: no volatility window to estimate the weight from");
    const std::size_t size = buffer.size();
    double largest = 0.0;
    for (std::size_t w = 0; w < nVolDays_.size(); ++w) {
        const std::uint64_t n = nVolDays_[w];
        ZUR_REQUIRE(n > 0, "RiskControlStrategy: a volatility window must hold at least one return");
        ZUR_REQUIRE(n <= size, "RiskControlStrategy: volatility window of " << n << " returns is longer than the "
                                                                            << size << " returns in the buffer");
        double s = 0.0;
        for (std::size_t i = size - n; i < size; ++i) s += buffer[i];
        const double v = std::sqrt(s * volFactor_ / static_cast<double>(n));
        if (w == 0 || v > largest) largest = v;
    }
    const double vol = kVolFloor > largest ? kVolFloor : largest;
    const double candidate = targetVol_ / vol;
    if (std::fabs(1.0 - candidate / weight) > updateThreshold_) weight = maxWeight_ < candidate ? maxWeight_ : candidate;
}

void RiskControlStrategy::update(double& index, double& weight, const Buffer& buffer, double spot,
                                 double previousSpot, double rate) const {
    get(index, index, spot, previousSpot, weight, rate);
    updateWeight(weight, buffer);
}

}  // namespace Finance
}  // namespace Zureduzad
