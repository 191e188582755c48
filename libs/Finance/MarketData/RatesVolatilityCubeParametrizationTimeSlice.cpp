#include "Finance/MarketData/RatesVolatilityCubeParametrizationTimeSlice.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "Finance/MarketData/RatesVolatilityMembers.h"
#include "Finance/MarketData/VolSliceParametrizationSpline.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

RatesVolatilityCubeParametrizationTimeSlice::RatesVolatilityCubeParametrizationTimeSlice() = default;

RatesVolatilityCubeParametrizationTimeSlice::RatesVolatilityCubeParametrizationTimeSlice(
    VolatilityType volatilityType, const std::vector<double>& expiryTimes, const std::vector<double>& swapMaturities,
    const Slices& slices)
    : parametrization_(slices),
      expiryTimes_(expiryTimes),
      swapMaturities_(swapMaturities),
      volatilityType_(volatilityType) {
    init();
}

RatesVolatilityCubeParametrizationTimeSlice::RatesVolatilityCubeParametrizationTimeSlice(
    VolatilityType volatilityType, const std::vector<double>& expiryTimes, const std::vector<double>& swapMaturities,
    const PointsByExpiryAndMaturity& points, const PointsByExpiryAndMaturity& vols, const std::string& splineType)
    : expiryTimes_(expiryTimes), swapMaturities_(swapMaturities), volatilityType_(volatilityType) {
    if (vols.size() != expiryTimes_.size() || points.size() != vols.size()) ZUR_THROW("Error: wrong array dimensions");
    for (std::size_t i = 0; i < vols.size(); ++i) {
        if (vols[i].size() != swapMaturities_.size() || points[i].size() != swapMaturities_.size())
            ZUR_THROW("Error: wrong array dimensions");
        for (std::size_t j = 0; j < vols[i].size(); ++j)
            if (points[i][j].size() != vols[i][j].size()) ZUR_THROW("Error: wrong array dimensions");
    }
    parametrization_.resize(vols.size());
    for (std::size_t i = 0; i < vols.size(); ++i)
        for (std::size_t j = 0; j < vols[i].size(); ++j)
            parametrization_[i].push_back(
                std::make_shared<VolSliceParametrizationSpline>(points[i][j], vols[i][j], splineType));
    init();
}

RatesVolatilityCubeParametrizationTimeSlice::~RatesVolatilityCubeParametrizationTimeSlice() = default;

std::string RatesVolatilityCubeParametrizationTimeSlice::getClassName() const {
    return "RatesVolatilityCubeParametrizationTimeSlice";
}

void RatesVolatilityCubeParametrizationTimeSlice::init() {
    ZUR_ASSERT(!parametrization_.empty(), "no slice parametrizations given!");
    ZUR_ASSERT(parametrization_.size() == expiryTimes_.size(),
               "number of expiryTimes does not match number of slice parametrizations!");
    for (const auto& row : parametrization_)
        ZUR_ASSERT(row.size() == swapMaturities_.size(),
                   "number of swapMaturities does not match number of slice parametrizations!");
    const RatesVolatilityMembers::Moneyness moneyness = RatesVolatilityMembers::moneynessFunction(volatilityType_);
    if (!moneyness) ZUR_THROW("Unknown volatility type!");
    // Every query reads a first column and looks the times up by bisection.
    ZUR_ASSERT(!swapMaturities_.empty(), "no swapMaturities given!");
    RatesVolatilityMembers::checkTimes("expiryTimes", expiryTimes_);
    RatesVolatilityMembers::checkTimes("swapMaturities", swapMaturities_);
    for (std::size_t i = 0; i < parametrization_.size(); ++i)
        for (std::size_t j = 0; j < parametrization_[i].size(); ++j)
            ZUR_ASSERT(parametrization_[i][j], "slice parametrization (" << i << ", " << j << ") is empty");
    moneynessFunction_ = moneyness;
}

double RatesVolatilityCubeParametrizationTimeSlice::calcImpliedVol(double ttm, double tenor, double strike,
                                                                   double forward) const {
    if (!moneynessFunction_) ZUR_THROW(getClassName() << " is not initialised");
    if (std::isnan(ttm) || std::isnan(tenor) || std::isnan(strike) || std::isnan(forward))
        ZUR_THROW(getClassName() << ": not-a-number among ttm " << ttm << ", tenor " << tenor << ", strike " << strike
                                 << ", forward " << forward);
    const double m = moneynessFunction_(strike, forward);

    const std::size_t n = expiryTimes_.size();
    const std::size_t p = static_cast<std::size_t>(std::lower_bound(expiryTimes_.begin(), expiryTimes_.end(), ttm) -
                                                   expiryTimes_.begin());
    std::size_t lowRow, highRow;
    double aLow, aHigh;
    if (p == 0) {
        lowRow = highRow = 0;
        aLow = 0.0;
        aHigh = ttm;
    } else if (p == n) {
        lowRow = highRow = n - 1;
        aLow = ttm;
        aHigh = 0.0;
    } else {
        lowRow = p - 1;
        highRow = p;
        const double w = (expiryTimes_[p] - ttm) / (expiryTimes_[p] - expiryTimes_[p - 1]);
        aLow = w * expiryTimes_[p - 1];
        aHigh = (1.0 - w) * expiryTimes_[p];
    }

    const std::size_t k = swapMaturities_.size();
    const std::size_t q = static_cast<std::size_t>(
        std::lower_bound(swapMaturities_.begin(), swapMaturities_.end(), tenor) - swapMaturities_.begin());
    std::size_t lowCol, highCol;
    double u;
    if (q == 0) {
        lowCol = highCol = 0;
        u = 0.0;
    } else if (q == k) {
        lowCol = highCol = k - 1;
        u = 1.0;
    } else {
        lowCol = q - 1;
        highCol = q;
        u = (swapMaturities_[q] - tenor) / (swapMaturities_[q] - swapMaturities_[q - 1]);
    }

    const double vLowLow = parametrization_[lowRow][lowCol]->calcVar(m);
    const double vLowHigh = parametrization_[lowRow][highCol]->calcVar(m);
    const double vHighLow = parametrization_[highRow][lowCol]->calcVar(m);
    const double vHighHigh = parametrization_[highRow][highCol]->calcVar(m);
    // At expiry 0 (below the first expiry time) the total variance vanishes
    // with ttm; the volatility is its limit, that of the first row.
    if (ttm == 0.0) return std::sqrt(u * vHighLow + (1.0 - u) * vHighHigh);
    const double variance =
        aLow * (u * vLowLow + (1.0 - u) * vLowHigh) + aHigh * (u * vHighLow + (1.0 - u) * vHighHigh);
    return std::sqrt(variance / ttm);
}

}  // namespace Finance
}  // namespace Zureduzad
