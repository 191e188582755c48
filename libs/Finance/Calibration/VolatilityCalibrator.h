// Calibrates implied-volatility surfaces of equity underlyings to the bid and
// ask prices of listed options: the quotes are filtered (preprocessQuotes),
// then the fit that the parameter's class names runs on them. The SSVI fit is
// built; the backbone and grid fits are not, and raise.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>

#include "Finance/Calibration/BaseCalibrator.h"
#include "Finance/Calibration/VolatilityCalibrationResult.h"
#include "Finance/Calibration/VolatilityCalibratorParameter.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/EquityOptionQuoteTable.h"
#include "Finance/MarketData/ForwardCurve.h"
#include "Finance/MarketData/VolatilitySurface.h"
#include "Finance/Pricing/PdePricingParameter.h"

namespace Zureduzad {
namespace Finance {

class BaseSpecification;
class BarrierSpecification;

class VolatilityCalibrator : public BaseCalibrator {
public:
    // Builds a trial surface from the forward curve, an optimiser vector and
    // the calibration date.
    typedef std::function<std::shared_ptr<const VolatilitySurface>(
        const std::shared_ptr<const ForwardCurve>&, const std::vector<double>&, const boost::posix_time::ptime&)>
        SurfaceFactory;

    std::string getClassName() const override { return "VolatilityCalibrator"; }
    std::unique_ptr<BaseCalibrator> create() const override;
    // The request's quote table, the forward curve of its underlying, the
    // discount curve of the table's issuer, currency and securitisation
    // level, the surface stored under the target id as start surface (when
    // there is one) and the request's parameter.
    std::shared_ptr<BaseCalibrationData> getCalibrationData(
        CalibrationStorage& calibStore, const boost::posix_time::ptime& calibDate, const MarketDataManager& mktData,
        const ParameterManager& param, const std::shared_ptr<const CalibrationRequest>& calibRequest,
        const std::shared_ptr<const SpecificationManager>& specs) const override;
    std::shared_ptr<CalibrationResult> calibrateImpl(std::shared_ptr<const BaseCalibrationData> data) const override;

    // Preprocesses the quotes and fits the surface `id` with the fit that the
    // parameter's class names; the result holds the surface and the
    // preprocessed quotes. Empty inputs (startVol aside) raise, and so do the
    // fits that are not built (backbone, grid).
    static std::shared_ptr<VolatilityCalibrationResult> calibrate(
        const std::string& id, const boost::posix_time::ptime& calibDate,
        const std::shared_ptr<const EquityOptionQuoteTable>& quotes, const std::shared_ptr<const DiscountCurve>& dsc,
        const std::shared_ptr<const ForwardCurve>& fwd, const std::shared_ptr<const VolatilityCalibratorParameter>& param,
        const std::shared_ptr<const VolatilitySurface>& startVol);

    // A new table of the quotes the fit uses, every row marked as a
    // calibration quote (only rows marked so in the given table are
    // considered, all rows when it has no CALIB_QUOTE column):
    // - expiries at or before the calibration date, and expiries with fewer
    //   quotes than minNumberOfQuotesPerExpiry, are dropped;
    // - a call is kept when its moneyness (strike over the forward at expiry)
    //   lies in [minCallMoneyness, maxCallMoneyness], a put in
    //   [minPutMoneyness, maxPutMoneyness], and it has a positive bid or ask;
    // - inside the expiry window [minExpiry, maxExpiry] (Act/365 Fixed years)
    //   at most the target numbers of calls and puts are kept, spread evenly
    //   over the strikes; outside it at most the two calls and two puts
    //   nearest the money.
    // A parameter without quote filter uses the filter's defaults.
    static std::shared_ptr<EquityOptionQuoteTable> preprocessQuotes(
        const boost::posix_time::ptime& calibDate, const std::shared_ptr<const EquityOptionQuoteTable>& quoteTable,
        const std::shared_ptr<const ForwardCurve>& fwd, const std::shared_ptr<const VolatilityCalibratorParameter>& param);

    // Holds the process-wide log level at most at `level` while it lives and
    // restores the caller's level when it goes, whatever way the scope ends.
    class LogLevelCap {
    public:
        explicit LogLevelCap(int level);
        ~LogLevelCap();
        LogLevelCap(const LogLevelCap&) = delete;
        LogLevelCap& operator=(const LogLevelCap&) = delete;

    private:
        int saved_;
    };

    // A copy of the table whose BID_IV and ASK_IV hold the implied
    // volatilities (Black volatilities at the x-strike) of its bids and asks:
    // European quotes in closed form, American quotes on the
    // local-volatility PDE with pdeParam, or in closed form as if they were
    // European when americanAsEuropeanVols. A side that is not positive, and
    // a quote expiring at or before valDate, gets OptionQuote::UNDEFINED.
    static std::shared_ptr<EquityOptionQuoteTable> computeImpliedVols(
        const boost::posix_time::ptime& valDate, const std::shared_ptr<const EquityOptionQuoteTable>& quoteTable,
        const std::shared_ptr<const DiscountCurve>& dsc, const std::shared_ptr<const ForwardCurve>& fwd,
        const PdePricingParameter& pdeParam, bool americanAsEuropeanVols);
    // A copy of the table with two more columns: MODEL_PRICE, each quote's
    // value on the surface (as the cost function values it), and MODEL_IV,
    // the surface's volatility at the quote; OptionQuote::UNDEFINED for a
    // quote expiring at or before calibDate.
    static std::shared_ptr<EquityOptionQuoteTable> postprocessQuotes(
        const boost::posix_time::ptime& calibDate, const std::shared_ptr<const EquityOptionQuoteTable>& quoteTable,
        const std::shared_ptr<const DiscountCurve>& dsc, const std::shared_ptr<const VolatilitySurface>& vol,
        const PdePricingParameter& pdeParam);
    // How well the surface prices the quotes that have not expired at its
    // reference date, one row per expiry: EXPIRY, N_QUOTES, N_INSIDE (priced
    // within the bid-ask spread), MAX_OUTSIDE and RMS_OUTSIDE (distance in
    // price outside the spread). Prices are discounted on the forward curve's
    // interest-rate curve; American quotes use a default PDE setting.
    static std::shared_ptr<Utilities::DataTable> generateCheckReport(
        const std::shared_ptr<const VolatilitySurface>& vol,
        const std::shared_ptr<const EquityOptionQuoteTable>& quoteTable);
    // The surface's volatilities at the table's quotes that have not expired
    // at its reference date, as lines "EXPIRY;STRIKE;IS_CALL;X_STRIKE;
    // IMPLIED_VOL" after that header, written atomically to the file.
    static void writeVolFile(const std::string& file, const std::shared_ptr<const VolatilitySurface>& v,
                             const std::shared_ptr<const EquityOptionQuoteTable>& quoteTable);

    // The residuals of the volatility fits: one per quote, the amount by
    // which the quote's model value on a trial surface lies above its ask
    // (positive) or below its bid (negative), 0 inside the spread; a side
    // that is not positive is ignored. Model values are prices (European
    // quotes in closed form, American quotes on the local-volatility PDE),
    // or, with calibrateToVols, the surface's implied volatility at the
    // quote, compared with the implied volatilities of its bid and ask.
    // With spreadDependentWeights each residual is scaled by the mean spread
    // over the quote's own (two-sided quotes only), so tight quotes weigh more.
    class CostFunction {
    public:
        CostFunction(const std::vector<std::shared_ptr<const BaseSpecification> >& specs,
                     const std::vector<std::pair<double, double> >& bidAsk, const SurfaceFactory& surfaceFactory,
                     const std::shared_ptr<const ForwardCurve>& fwd, const std::shared_ptr<const DiscountCurve>& dsc,
                     const PdePricingParameter& pdeParam, const boost::posix_time::ptime& calDate,
                     bool calibrateToVols, bool spreadDependentWeights, const std::vector<std::size_t>& indices,
                     const std::vector<double>& fullParams);
        ~CostFunction();

        // With no indices x goes to the surface factory as it is; otherwise
        // x is written into the full vector at the indices first.
        void eval(std::vector<double>& residuals, const std::vector<double>& x);
        // The model value of every quote on a surface.
        void modelValues(std::vector<double>& values, const VolatilitySurface& surface) const;
        // The surface's volatility at every quote's expiry and x-strike.
        void modelVols(std::vector<double>& values, const VolatilitySurface& surface) const;
        // The (bid, ask) that the residuals compare with: prices, or implied
        // volatilities with calibrateToVols.
        std::vector<std::pair<double, double> > bidAsk() const;
        std::size_t size() const;

    private:
        struct Quote;
        std::vector<Quote> quotes_;
        SurfaceFactory surfaceFactory_;
        std::shared_ptr<const ForwardCurve> fwd_;
        std::shared_ptr<const DiscountCurve> dsc_;
        PdePricingParameter pdeParam_;
        boost::posix_time::ptime calDate_;
        bool calibrateToVols_;
        std::vector<std::size_t> indices_;
        std::vector<double> fullParams_;
        std::vector<double> values_;  // model values of the last evaluation
    };
};

}  // namespace Finance
}  // namespace Zureduzad
