// Calibrates the forward of an equity or a currency pair to market quotes.
//
// Equity: the forward of each option expiry follows from put-call parity,
// C - P = D (F - K), on the mid prices of the strikes quoted on both sides and
// near the money (ForwardCalibratorParameter says which), with D the discount
// factor of the discount curve. A borrow curve with one node per expiry is
// then bootstrapped so that the given forward curve, with that borrow curve in
// place of its own, reproduces every calibrated forward; spot, rates,
// dividends and survival curve stay those of the given forward curve.
//
// Currency pair: the forward points become FX swaps that the yield-curve
// bootstrapper (specification form) fits with the discount curve of the
// base currency against the given (quote-currency) discount curve; that
// curve is the result's borrow curve and the forward starts from the quote
// table's spot.
//
// Expiries on or before the calibration date, and option expiries without a
// strike quoted on both sides, are left out with a WARNING record.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>

#include "Finance/Calibration/BaseCalibrator.h"
#include "Finance/Calibration/ForwardCalibrationResult.h"
#include "Finance/Calibration/ForwardCalibratorParameter.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/ForwardCurve.h"
#include "Finance/MarketData/QuoteTable.h"

namespace Zureduzad {
namespace Finance {

class EquityOptionQuoteTable;
class FxForwardQuoteTable;

class ForwardCalibrator : public BaseCalibrator {
public:
    // The forward of one option expiry and the strikes that gave it.
    struct ExpiryForward {
        boost::posix_time::ptime expiry;
        double forward = 0.0;
        std::vector<double> strikes;
    };

    std::string getClassName() const override { return "ForwardCalibrator"; }
    std::unique_ptr<BaseCalibrator> create() const override;

    // The quote table of the request's underlying (the FX forward quote table
    // for an FX underlying, else the equity option quote table), the default
    // discount curve of the underlying's currency, for an equity its forward
    // curve, and the request's parameter (the defaults when it names none).
    // Storage and specifications are not used.
    std::shared_ptr<BaseCalibrationData> getCalibrationData(
        CalibrationStorage& calibStore, const boost::posix_time::ptime& calibDate, const MarketDataManager& mktData,
        const ParameterManager& param, const std::shared_ptr<const CalibrationRequest>& calibRequest,
        const std::shared_ptr<const SpecificationManager>& specs) const override;
    // The calibration of forward calibration data.
    std::shared_ptr<CalibrationResult> calibrateImpl(std::shared_ptr<const BaseCalibrationData> data) const override;

    // The forward curve id (the borrow curve gets id + "_BC") calibrated on
    // valDate to the quote table: an equity option quote table (fwdCurve
    // required) or an FX forward quote table (fwdCurve not used).
    static std::shared_ptr<ForwardCalibrationResult> calibrate(
        const boost::posix_time::ptime& valDate, const std::string& id, const std::shared_ptr<const QuoteTable>& qt,
        const std::shared_ptr<const DiscountCurve>& dsc, const std::shared_ptr<const ForwardCurve>& fwdCurve,
        const std::shared_ptr<const ForwardCalibratorParameter>& param);

    // The parity forwards of the expiries after valDate, ascending. The
    // search for each starts from fwdCurve's forward at the expiry. Raises
    // when the strikes near the money do not settle within maxIter rounds or
    // when parity gives a forward that is not positive.
    static std::vector<ExpiryForward> parityForwards(const boost::posix_time::ptime& valDate,
                                                     const EquityOptionQuoteTable& quotes,
                                                     const DiscountCurve& dsc, const ForwardCurve& fwdCurve,
                                                     const ForwardCalibratorParameter& param);
};

}  // namespace Finance
}  // namespace Zureduzad
