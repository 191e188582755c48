#include "Finance/MarketData/RatesVolatilitySurfaceParametrizationTimeSlice.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "Finance/MarketData/RatesVolatilityMembers.h"
#include "Finance/MarketData/VolSliceParametrizationSpline.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

RatesVolatilitySurfaceParametrizationTimeSlice::RatesVolatilitySurfaceParametrizationTimeSlice() = default;

RatesVolatilitySurfaceParametrizationTimeSlice::RatesVolatilitySurfaceParametrizationTimeSlice(
    VolatilityType volatilityType, const std::vector<double>& expiryTimes, const Slices& slices)
    : parametrization_(slices), expiryTimes_(expiryTimes), volatilityType_(volatilityType) {
    init();
}

RatesVolatilitySurfaceParametrizationTimeSlice::RatesVolatilitySurfaceParametrizationTimeSlice(
    VolatilityType volatilityType, const std::vector<double>& expiryTimes, const PointsByExpiry& points,
    const PointsByExpiry& vols, const std::string& splineType)
    : expiryTimes_(expiryTimes), volatilityType_(volatilityType) {
    if (vols.size() != expiryTimes_.size() || points.size() != vols.size()) ZUR_THROW("Error: wrong array dimensions");
    for (std::size_t i = 0; i < vols.size(); ++i)
        if (points[i].size() != vols[i].size()) ZUR_THROW("Error: wrong array dimensions");
    for (std::size_t i = 0; i < vols.size(); ++i)
        parametrization_.push_back(std::make_shared<VolSliceParametrizationSpline>(points[i], vols[i], splineType));
    init();
}

RatesVolatilitySurfaceParametrizationTimeSlice::~RatesVolatilitySurfaceParametrizationTimeSlice() = default;

std::string RatesVolatilitySurfaceParametrizationTimeSlice::getClassName() const {
    return "RatesVolatilitySurfaceParametrizationTimeSlice";
}

void RatesVolatilitySurfaceParametrizationTimeSlice::init() {
    ZUR_ASSERT(!parametrization_.empty(), "no slice parametrizations given!");
    ZUR_ASSERT(parametrization_.size() == expiryTimes_.size(),
               "number of expiryTimes does not match number of slice parametrizations!");
    const RatesVolatilityMembers::Moneyness moneyness = RatesVolatilityMembers::moneynessFunction(volatilityType_);
    if (!moneyness) ZUR_THROW("Unknown volatility type!");
    RatesVolatilityMembers::checkTimes("expiryTimes", expiryTimes_);
    for (std::size_t i = 0; i < parametrization_.size(); ++i)
        ZUR_ASSERT(parametrization_[i], "slice parametrization " << i << " is empty");
    moneynessFunction_ = moneyness;
}

double RatesVolatilitySurfaceParametrizationTimeSlice::calcImpliedVol(double ttm, double strike, double forward) const {
    if (!moneynessFunction_) ZUR_THROW(getClassName() << " is not initialised");
    if (std::isnan(ttm) || std::isnan(strike) || std::isnan(forward))
        ZUR_THROW(getClassName() << ": not-a-number among ttm " << ttm << ", strike " << strike << ", forward "
                                 << forward);
    const double m = moneynessFunction_(strike, forward);
    const std::size_t n = expiryTimes_.size();
    const std::size_t p = static_cast<std::size_t>(std::lower_bound(expiryTimes_.begin(), expiryTimes_.end(), ttm) -
                                                   expiryTimes_.begin());
    if (p == 0) return parametrization_.front()->calcVol(m);
    if (p == n) return parametrization_.back()->calcVol(m);
    const double volLow = parametrization_[p - 1]->calcVol(m);
    const double volHigh = parametrization_[p]->calcVol(m);
    const double varLow = expiryTimes_[p - 1] * volLow * volLow;
    const double varHigh = expiryTimes_[p] * volHigh * volHigh;
    const double variance =
        varLow + (varHigh - varLow) * (ttm - expiryTimes_[p - 1]) / (expiryTimes_[p] - expiryTimes_[p - 1]);
    return std::sqrt(variance / ttm);
}

}  // namespace Finance
}  // namespace Zureduzad
