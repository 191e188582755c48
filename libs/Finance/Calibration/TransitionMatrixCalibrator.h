// Fits a rating transition to bond prices: the bonds of rated issuers are
// priced with survival curves of the transition, and a common scale factor of
// each time slice is chosen so that the prices fall into the quoted ranges.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>

#include "Finance/Calibration/BaseCalibrator.h"
#include "Finance/Calibration/TransitionMatrixCalibrationData.h"
#include "Finance/MarketData/Rating.h"
#include "Finance/MarketData/RatingTransitionBase.h"
#include "Finance/MarketData/TimeDependentRatingTransition.h"
#include "Finance/MarketData/TimeScaledRatingTransition.h"
#include "Finance/Pricing/BondPricingData.h"

namespace Zureduzad {
namespace Finance {

class TransitionMatrixCalibrator : public BaseCalibrator {
public:
    std::string getClassName() const override { return "TransitionMatrixCalibrator"; }
    std::unique_ptr<BaseCalibrator> create() const override;
    // Per quoted bond its pricing data, quote and issuer rating; the
    // parameter and the reference transition. The storage is not used.
    std::shared_ptr<BaseCalibrationData> getCalibrationData(
        CalibrationStorage& calibStore, const boost::posix_time::ptime& calibDate, const MarketDataManager& mktData,
        const ParameterManager& param, const std::shared_ptr<const CalibrationRequest>& calibRequest,
        const std::shared_ptr<const SpecificationManager>& specs) const override;
    // Fits the slices [0, g0], [g0, g1], ... of the parameter's time grid in
    // turn and returns the time-dependent transition made of them, with the
    // verdict: converged when every slice's fit converged.
    std::shared_ptr<CalibrationResult> calibrateImpl(std::shared_ptr<const BaseCalibrationData> data) const override;
};

// The pricing data of the bond with this ISIN, valued at date.
std::shared_ptr<BondPricingData> getBondPricingData(std::string isin, const boost::posix_time::ptime& date,
                                                    const MarketDataManager& mktData, const ParameterManager& param,
                                                    const std::shared_ptr<const SpecificationManager>& specs);

// Objective of a slice fit: sets every factor of scaled to x[0], prices each
// bond with the survival curve of its issuer's rating under transition and
// writes the weighted relative distance of the price to [bid, ask].
void computeError(std::vector<double>& errors, const std::vector<double>& x,
                  const std::vector<std::pair<double, double>>& quotes, const std::vector<double>& weights,
                  const std::shared_ptr<TimeScaledRatingTransition>& scaled,
                  const std::vector<std::shared_ptr<BondPricingData>>& bonds,
                  const std::shared_ptr<const RatingTransitionBase>& transition,
                  const std::map<std::string, std::shared_ptr<const Rating>>& ratings);

// Fits a time-scaled copy of the reference transition to the bonds maturing
// between t0 and t1 years and appends it to transition as its slice up to t1. The fit works
// on copies: transition gains the slice only once the fit has ended, and the
// pricing data held by data are left as they were. True when the solver
// converged to a finite error.
bool calibrateTimeSlice(const std::shared_ptr<TimeDependentRatingTransition>& transition, double t0, double t1,
                        const std::shared_ptr<const TransitionMatrixCalibrationData>& data);

}  // namespace Finance
}  // namespace Zureduzad
