// Volatility-targeting rule of a risk-control index: the index holds a weight
// in the underlying and the rest at the money-market rate; the weight is reset
// from the realised volatility of recent log returns so that the index aims at
// a target volatility. The caller owns the index value, the weight and the
// buffer of squared log returns (one set per path); the strategy keeps no state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/circular_buffer.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/vector.hpp>

#include "Utilities/Clonable.h"

namespace Zureduzad {
namespace Finance {

class RiskControlStrategy : public Utilities::Clonable {
public:
    using Buffer = boost::circular_buffer<double>;

    // Archive constructor: no windows, every number 0.
    RiskControlStrategy() = default;
    // Each window is a number of most recent returns; at least one window,
    // none of length 0; the numbers finite, the target volatility, the
    // factor and the cap not negative (checkTerms).
    RiskControlStrategy(double targetVol, double volFactor, const std::vector<std::uint64_t>& nVolDays,
                        double maxWeight, double updateThreshold, bool excessReturn);

    std::string getClassName() const override { return "RiskControlStrategy"; }

    // The index after one period: the previous index (less the period rate on
    // an excess-return index) grown by the weighted spot return plus the rate
    // on the rest.
    void get(double& index, double previousIndex, double spot, double previousSpot, double weight,
             double rate) const;
    // Resets the weight from the buffer of squared log returns (oldest first)
    // when the relative change exceeds the threshold; each window must fit
    // into the buffer.
    void updateWeight(double& weight, const Buffer& buffer) const;
    // One period: accrue with the weight in force, then reset the weight.
    void update(double& index, double& weight, const Buffer& buffer, double spot, double previousSpot,
                double rate) const;

    double getTargetVol() const { return targetVol_; }
    double getVolFactor() const { return volFactor_; }
    const std::vector<std::uint64_t>& getNVolDays() const { return nVolDays_; }
    const std::vector<double>& getLambda() const { return lambda_; }
    double getMaxWeight() const { return maxWeight_; }
    double getUpdateThreshold() const { return updateThreshold_; }
    bool isExcessReturn() const { return excessReturn_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("Clonable", cereal::base_class<Utilities::Clonable>(this)), CEREAL_NVP(targetVol_),
           CEREAL_NVP(volFactor_), CEREAL_NVP(nVolDays_), CEREAL_NVP(lambda_), CEREAL_NVP(maxWeight_),
           CEREAL_NVP(updateThreshold_), CEREAL_NVP(excessReturn_));
        if (Archive::is_loading::value) checkTerms();
    }

private:
    // The constructor's checks, made again on reading: a target volatility
    // of -inf made every weight -inf, a NaN one every price NaN.
    void checkTerms() const;

    double targetVol_ = 0.0;
    double volFactor_ = 0.0;
    std::vector<std::uint64_t> nVolDays_;
    std::vector<double> lambda_;
    double maxWeight_ = 0.0;
    double updateThreshold_ = 0.0;
    bool excessReturn_ = false;
};

}  // namespace Finance
}  // namespace Zureduzad
