#include "Finance/Calibration/VolatilityCalibrator.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <sstream>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Calibration/VolatilityCalibrationData.h"
#include "Finance/Calibration/VolatilityCalibrationRequest.h"
#include "Finance/Calibration/VolatilityCalibratorSSVI.h"
#include "Finance/Calibration/VolatilityCalibratorSSVIParameter.h"
#include "Finance/MarketData/OptionQuote.h"
#include "Finance/Pricing/LocalVolPdePricer.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Finance/Pricing/ParameterManager.h"
#include "Finance/Pricing/PricingRequest.h"
#include "Finance/Pricing/PricingResults.h"
#include "Finance/Specification/AmericanVanillaSpecification.h"
#include "Finance/Specification/BarrierSpecification.h"
#include "Finance/Specification/EuropeanVanillaSpecification.h"
#include "Finance/Utils/BlackScholesEuropean.h"
#include "Finance/Utils/BuehlerUtils.h"
#include "Utilities/AtomicFileWriter.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;
using Utilities::DataTable;
using Utilities::ObjectType;

// One quote with what its valuation needs that does not depend on the surface.
struct VolatilityCalibrator::CostFunction::Quote {
    double bid = 0.0;
    double ask = 0.0;
    double weight = 1.0;
    ptime expiry;
    OptionType::Type type = OptionType::Call;
    double strike = 0.0;
    // European quotes: forward F, discounted future cash dividends D, survival
    // factor SV, discount factor DF and the x-strike (K - D) / (F - D).
    double F = 0.0, D = 0.0, SV = 1.0, DF = 1.0, x = 0.0;
    // American quotes: the barrier form the PDE pricer values.
    std::shared_ptr<const BarrierSpecification> american;
};

namespace {

// Closed-form price of a European quote at the volatility sigma: (F - D)
// Black options on the pure process at the x-strike, a put paying its strike
// on default.
double volCalibEuropeanPrice(const VolatilityCalibrator::CostFunction* /*tag*/, double F, double D, double SV,
                             double DF, double K, double x, double T, double sigma, OptionType::Type type) {
    const double p = x > 0.0 ? BlackScholes::calcEuropeanPrice(x, T, 1.0, 1.0, sigma, type)
                             : (type == OptionType::Call ? 1.0 - x : 0.0);
    const double recovery = type == OptionType::Put ? K : 0.0;
    return ((F - D) * p * SV + recovery * (1.0 - SV)) * DF;
}

// Implied volatility of a European quote's price, in x-strike terms; a side
// that is not positive stays as it is (ignored by the residuals).
double volCalibEuropeanImpliedVol(double price, double F, double D, double SV, double DF, double K, double x,
                                  double T, OptionType::Type type) {
    if (!OptionQuote::isValid(price)) return price;
    const double recovery = type == OptionType::Put ? K : 0.0;
    const double normalized = (price / DF - recovery * (1.0 - SV)) / ((F - D) * SV);
    return BlackScholes::calcImpliedVol(normalized, x, T, 1.0, 1.0, type, 1e-12);
}

}  // namespace

VolatilityCalibrator::LogLevelCap::LogLevelCap(int level)
    : saved_(static_cast<int>(Log<Output2FILE>::messageLevel_)) {
    if (level < saved_) Log<Output2FILE>::messageLevel_ = static_cast<TLogLevel>(level);
}

VolatilityCalibrator::LogLevelCap::~LogLevelCap() { Log<Output2FILE>::messageLevel_ = static_cast<TLogLevel>(saved_); }

VolatilityCalibrator::CostFunction::CostFunction(const std::vector<std::shared_ptr<const BaseSpecification> >& specs,
                                                 const std::vector<std::pair<double, double> >& bidAsk,
                                                 const SurfaceFactory& surfaceFactory,
                                                 const std::shared_ptr<const ForwardCurve>& fwd,
                                                 const std::shared_ptr<const DiscountCurve>& dsc,
                                                 const PdePricingParameter& pdeParam, const ptime& calDate,
                                                 bool calibrateToVols, bool spreadDependentWeights,
                                                 const std::vector<std::size_t>& indices,
                                                 const std::vector<double>& fullParams)
    : surfaceFactory_(surfaceFactory),
      fwd_(fwd),
      dsc_(dsc),
      pdeParam_(pdeParam),
      calDate_(calDate),
      calibrateToVols_(calibrateToVols),
      indices_(indices),
      fullParams_(fullParams) {
    ZUR_REQUIRE(specs.size() == bidAsk.size(), "VolatilityCalibrator::CostFunction: " << specs.size()
                                                   << " specifications but " << bidAsk.size() << " quotes");
    ZUR_REQUIRE(fwd_, "VolatilityCalibrator::CostFunction: fwd must not be null!");
    ZUR_REQUIRE(surfaceFactory_, "VolatilityCalibrator::CostFunction: no surface factory given");
    for (std::size_t i : indices_)
        ZUR_REQUIRE(i < fullParams_.size(), "VolatilityCalibrator::CostFunction: the index "
                                                << i << " lies outside the " << fullParams_.size() << " parameters");
    const DayCounter act365(DayCounter::Act365Fixed);
    quotes_.resize(specs.size());
    for (std::size_t i = 0; i < specs.size(); ++i) {
        Quote& q = quotes_[i];
        q.bid = bidAsk[i].first;
        q.ask = bidAsk[i].second;
        const auto american = std::dynamic_pointer_cast<const AmericanVanillaSpecification>(specs[i]);
        const auto european = std::dynamic_pointer_cast<const EuropeanVanillaSpecification>(specs[i]);
        if (!european) ZUR_THROW("Cannot handle given specification");
        q.expiry = european->getExpiry();
        q.type = european->getOptionType();
        q.strike = european->getStrike();
        ZUR_REQUIRE(q.expiry > calDate_, "VolatilityCalibrator::CostFunction: the quote "
                                             << european->getObjectId() << " expires "
                                             << boost::posix_time::to_iso_string(q.expiry)
                                             << ", not after the calibration date");
        q.F = fwd_->value(calDate_, q.expiry);
        q.D = fwd_->discountedFutureCashDivs(calDate_, q.expiry);
        q.SV = fwd_->SV(calDate_, q.expiry);
        q.DF = dsc_ ? dsc_->value(calDate_, q.expiry) : 1.0;
        ZUR_REQUIRE(std::isfinite(q.F) && std::isfinite(q.D) && q.F - q.D > 0.0,
                    "VolatilityCalibrator::CostFunction: the forward " << q.F << " at the expiry of "
                                                                       << european->getObjectId()
                                                                       << " does not exceed its dividends " << q.D);
        q.x = Buehler::computeXStrike(q.strike, q.F, q.D);
        if (american) {
            q.american = american->convertIntoBarrierSpecification(fwd_->getDIV());
            if (!q.american) ZUR_THROW("Cannot handle given specification");
        }
        if (calibrateToVols_) {
            const double T = act365.yf(calDate_, q.expiry);
            if (american) {
                const LogLevelCap quiet(ERROR);
                for (double* side : {&q.bid, &q.ask})
                    if (OptionQuote::isValid(*side))
                        *side = LocalVolPdePricer::calcImpliedVol(*side, calDate_, q.american, fwd_, dsc_, pdeParam_,
                                                                  DayCounter::Act365Fixed, 0.25);
            } else {
                q.bid = volCalibEuropeanImpliedVol(q.bid, q.F, q.D, q.SV, q.DF, q.strike, q.x, T, q.type);
                q.ask = volCalibEuropeanImpliedVol(q.ask, q.F, q.D, q.SV, q.DF, q.strike, q.x, T, q.type);
            }
        }
    }
    if (spreadDependentWeights) {
        double sum = 0.0;
        std::size_t n = 0;
        for (const Quote& q : quotes_)
            if (OptionQuote::isValid(q.bid) && OptionQuote::isValid(q.ask) && q.ask > q.bid) {
                sum += q.ask - q.bid;
                ++n;
            }
        if (n > 0)
            for (Quote& q : quotes_)
                if (OptionQuote::isValid(q.bid) && OptionQuote::isValid(q.ask) && q.ask > q.bid)
                    q.weight = (sum / static_cast<double>(n)) / (q.ask - q.bid);
    }
}

VolatilityCalibrator::CostFunction::~CostFunction() = default;

std::size_t VolatilityCalibrator::CostFunction::size() const { return quotes_.size(); }

void VolatilityCalibrator::CostFunction::modelValues(std::vector<double>& values,
                                                     const VolatilitySurface& surface) const {
    values.resize(quotes_.size());
    const auto& dayCounter = surface.getDayCounter();
    ZUR_REQUIRE(dayCounter, "VolatilityCalibrator::CostFunction: the trial surface has no day counter");
    std::shared_ptr<const VolatilitySurface> shared;  // the PDE pricer takes the surface shared
    for (std::size_t i = 0; i < quotes_.size(); ++i) {
        const Quote& q = quotes_[i];
        const double sigma = q.x > 0.0 ? surface.calcImpliedVol(calDate_, q.expiry, q.x) : 0.0;
        if (calibrateToVols_) {
            values[i] = sigma;
        } else if (!q.american) {
            values[i] = volCalibEuropeanPrice(this, q.F, q.D, q.SV, q.DF, q.strike, q.x,
                                              dayCounter->yf(calDate_, q.expiry), sigma, q.type);
        } else {
            if (!shared) shared = std::make_shared<VolatilitySurface>(surface);
            PricingResults results;
            const PricingRequest request;
            const LogLevelCap quiet(ERROR);
            LocalVolPdePricer::price(results, calDate_, q.american, shared, dsc_, request, pdeParam_, nullptr, 0.0);
            values[i] = results.getPrice();
        }
    }
}

void VolatilityCalibrator::CostFunction::modelVols(std::vector<double>& values,
                                                   const VolatilitySurface& surface) const {
    values.resize(quotes_.size());
    for (std::size_t i = 0; i < quotes_.size(); ++i)
        values[i] = quotes_[i].x > 0.0 ? surface.calcImpliedVol(calDate_, quotes_[i].expiry, quotes_[i].x) : 0.0;
}

std::vector<std::pair<double, double> > VolatilityCalibrator::CostFunction::bidAsk() const {
    std::vector<std::pair<double, double> > quotes;
    quotes.reserve(quotes_.size());
    for (const Quote& q : quotes_) quotes.emplace_back(q.bid, q.ask);
    return quotes;
}

void VolatilityCalibrator::CostFunction::eval(std::vector<double>& residuals, const std::vector<double>& x) {
    std::shared_ptr<const VolatilitySurface> surface;
    if (indices_.empty()) {
        surface = surfaceFactory_(fwd_, x, calDate_);
    } else {
        ZUR_REQUIRE(x.size() == indices_.size(), "VolatilityCalibrator::CostFunction: " << x.size()
                                                     << " values for " << indices_.size() << " indices");
        for (std::size_t k = 0; k < indices_.size(); ++k) fullParams_[indices_[k]] = x[k];
        surface = surfaceFactory_(fwd_, fullParams_, calDate_);
    }
    ZUR_REQUIRE(surface, "VolatilityCalibrator::CostFunction: the surface factory gave no surface");
    modelValues(values_, *surface);
    residuals.resize(quotes_.size());
    for (std::size_t i = 0; i < quotes_.size(); ++i) {
        const Quote& q = quotes_[i];
        const double m = values_[i];
        double r = 0.0;
        if (OptionQuote::isValid(q.ask) && m > q.ask)
            r = m - q.ask;
        else if (OptionQuote::isValid(q.bid) && m < q.bid)
            r = m - q.bid;
        residuals[i] = q.weight * r;
    }
}

std::unique_ptr<BaseCalibrator> VolatilityCalibrator::create() const {
    return std::make_unique<VolatilityCalibrator>();
}

std::shared_ptr<BaseCalibrationData> VolatilityCalibrator::getCalibrationData(
    CalibrationStorage&, const ptime& calibDate, const MarketDataManager& mktData, const ParameterManager& param,
    const std::shared_ptr<const CalibrationRequest>& calibRequest,
    const std::shared_ptr<const SpecificationManager>&) const {
    const auto request = std::dynamic_pointer_cast<const VolatilityCalibrationRequest>(calibRequest);
    if (!request) ZUR_THROW("Cannot cast calibration request to volatility calibration request.");
    auto data = std::make_shared<VolatilityCalibrationData>();
    data->calDate = calibDate;
    data->targetId = request->targetId;
    data->quoteTable = mktData.getEquityOptionQuoteTable(request->quoteTableId);
    ZUR_REQUIRE(data->quoteTable, "VolatilityCalibrator: no option quote table " << request->quoteTableId);
    data->fwdCurve = mktData.getForwardCurve(request->udlId);
    data->dsc = mktData.getDiscountCurve(data->quoteTable->getIssuer(), data->quoteTable->getCurrency(),
                                         data->quoteTable->getSecLevel());
    const auto market = mktData.getMarketDataInterface();
    if (market && !request->targetId.empty())
        data->startVol = market->getObject<VolatilitySurface>(request->targetId, ObjectType::VOLATILITY, calibDate,
                                                              false);
    const auto stored = param.getCalibrationParameter(request->paramId);
    data->param = std::dynamic_pointer_cast<const VolatilityCalibratorParameter>(stored);
    if (!data->param)
        ZUR_THROW("VolatilityCalibrator: the calibration parameter "
                  << request->paramId << " is no volatility calibrator parameter"
                  << (stored ? " (it is a " + stored->getClassName() + ")" : std::string()));
    return data;
}

std::shared_ptr<CalibrationResult> VolatilityCalibrator::calibrateImpl(
    std::shared_ptr<const BaseCalibrationData> data) const {
    const auto vol = std::dynamic_pointer_cast<const VolatilityCalibrationData>(data);
    if (!vol) ZUR_THROW("Cannot cast calibration data to volatility calibration data.");
    return calibrate(vol->targetId, vol->calDate, vol->quoteTable, vol->dsc, vol->fwdCurve, vol->param, vol->startVol);
}

std::shared_ptr<VolatilityCalibrationResult> VolatilityCalibrator::calibrate(
    const std::string& id, const ptime& calibDate, const std::shared_ptr<const EquityOptionQuoteTable>& quotes,
    const std::shared_ptr<const DiscountCurve>& dsc, const std::shared_ptr<const ForwardCurve>& fwd,
    const std::shared_ptr<const VolatilityCalibratorParameter>& param,
    const std::shared_ptr<const VolatilitySurface>& startVol) {
    ZUR_ASSERT(quotes, "quotes must not be null!");
    ZUR_ASSERT(dsc, "dsc must not be null!");
    ZUR_ASSERT(fwd, "fwd must not be null!");
    ZUR_ASSERT(param, "param must not be null!");
    const std::string className = param->getClassName();
    if (className != "VolatilityCalibratorSSVIParameter")
        ZUR_THROW("VolatilityCalibrator: the fit of " << className << " (" << param->getObjectId()
                                                      << ") is not implemented");
    const auto ssvi = std::dynamic_pointer_cast<const VolatilityCalibratorSSVIParameter>(param);
    if (!ssvi) ZUR_THROW("VolatilityCalibrator: " << param->getObjectId() << " is no SSVI parameter");

    const std::shared_ptr<const EquityOptionQuoteTable> prepared = preprocessQuotes(calibDate, quotes, fwd, param);
    bool converged = true;
    auto result = std::make_shared<VolatilityCalibrationResult>(id);
    result->vol = VolatilityCalibratorSSVI::calibrate(id, prepared, dsc, fwd, ssvi, startVol, &converged);
    result->quoteTable = prepared;
    result->score = result->vol->getScore();
    result->setSolverOutcome(converged, converged ? "converged"
                                                  : "the least-squares fit did not converge, also after its restart");
    return result;
}

namespace {

// The columns of an option quote table that the preprocessing reads, checked to hold numbers of one length.
struct QuoteTableColumns {
    const std::vector<ptime>& expiry;
    const std::vector<double>& strike;
    const std::vector<double>& isCall;
    const std::vector<double>& isEuropean;
    const std::vector<double>& bid;
    const std::vector<double>& ask;
    const std::vector<double>* calib;  // the optional CALIB_QUOTE column
};

QuoteTableColumns quoteTableColumns(const DataTable& table, const std::string& tableId) {
    const std::size_t nRows = table.nRows();
    const auto column = [&table](const char* name) -> const std::vector<double>& {
        const DataTable::Column& c = table[name];
        ZUR_REQUIRE(c.type == DataTable::DOUBLE,
                    "VolatilityCalibrator::preprocessQuotes: column " << name << " holds no numbers");
        return c.dV;
    };
    const auto& expiry = table["EXPIRY"].dateV;
    const auto& strike = column("STRIKE");
    const auto& isCall = column("IS_CALL");
    const auto& isEuropean = column("IS_EUROPEAN");
    const auto& bid = column("BID");
    const auto& ask = column("ASK");
    bool hasCalibColumn = false;
    for (std::size_t c = 0; c < table.nColumns(); ++c)
        if (table.getColumn(c).name == "CALIB_QUOTE") hasCalibColumn = true;
    const std::vector<double>* calib = hasCalibColumn ? &column("CALIB_QUOTE") : nullptr;
    for (const auto* values : {&strike, &isCall, &isEuropean, &bid, &ask})
        ZUR_REQUIRE(values->size() == nRows && expiry.size() == nRows && (!calib || calib->size() == nRows),
                    "VolatilityCalibrator::preprocessQuotes: the columns of " << tableId << " differ in length");
    return QuoteTableColumns{expiry, strike, isCall, isEuropean, bid, ask, calib};
}

// The rows of the quotes to calibrate, grouped by expiry in table order.
void quoteRowsByExpiry(const QuoteTableColumns& q, std::size_t nRows, std::vector<ptime>& expiries,
                       std::vector<std::vector<std::size_t> >& rowsOf) {
    for (std::size_t r = 0; r < nRows; ++r) {
        if (q.calib && (*q.calib)[r] == 0.0) continue;
        const auto found = std::find(expiries.begin(), expiries.end(), q.expiry[r]);
        if (found == expiries.end()) {
            expiries.push_back(q.expiry[r]);
            rowsOf.emplace_back(1, r);
        } else {
            rowsOf[static_cast<std::size_t>(found - expiries.begin())].push_back(r);
        }
    }
}

// The calls or the puts of one expiry kept: those in the moneyness range
// with a quote, thinned to the target number (outside the expiry window,
// the two nearest the money).
void keepQuotesOfSide(std::vector<std::size_t>& kept, const std::vector<std::size_t>& rows, const QuoteTableColumns& q,
                      const PreprocessingParameter& filter, double forward, bool inWindow, bool calls) {
    const std::vector<double>& strike = q.strike;
    const double lo = calls ? filter.minCallMoneyness : filter.minPutMoneyness;
    const double hi = calls ? filter.maxCallMoneyness : filter.maxPutMoneyness;
    std::vector<std::size_t> chosen;
    for (std::size_t r : rows) {
        if ((q.isCall[r] != 0.0) != calls) continue;
        const double m = strike[r] / forward;
        if (!(m >= lo && m <= hi)) continue;
        if (!OptionQuote::isValid(q.bid[r]) && !OptionQuote::isValid(q.ask[r])) continue;
        chosen.push_back(r);
    }
    std::sort(chosen.begin(), chosen.end(), [&strike](std::size_t a, std::size_t b) { return strike[a] < strike[b]; });
    const std::size_t target =
        inWindow ? (calls ? filter.targetNumberOfCallQuotesPerExpiry : filter.targetNumberOfPutQuotesPerExpiry)
                 : std::min<std::size_t>(2, chosen.size());
    if (chosen.size() <= target) {
        kept.insert(kept.end(), chosen.begin(), chosen.end());
    } else if (!inWindow) {
        // The two nearest the money.
        std::stable_sort(chosen.begin(), chosen.end(), [&](std::size_t a, std::size_t b) {
            return std::abs(strike[a] / forward - 1.0) < std::abs(strike[b] / forward - 1.0);
        });
        kept.insert(kept.end(), chosen.begin(), chosen.begin() + static_cast<std::ptrdiff_t>(target));
    } else if (target == 1) {
        kept.push_back(chosen[chosen.size() / 2]);
    } else if (target > 1) {
        // Evenly over the strikes, both ends included.
        const double step = static_cast<double>(chosen.size() - 1) / static_cast<double>(target - 1);
        for (std::size_t k = 0; k < target; ++k)
            kept.push_back(chosen[static_cast<std::size_t>(std::lround(step * static_cast<double>(k)))]);
    }
}

// The rows kept of every expiry after the calibration date that has enough quotes, in table order.
std::vector<std::size_t> keptQuoteRows(const QuoteTableColumns& q, std::size_t nRows, const ptime& calibDate,
                                       const ForwardCurve& fwd, const PreprocessingParameter& filter) {
    std::vector<ptime> expiries;
    std::vector<std::vector<std::size_t> > rowsOf;
    quoteRowsByExpiry(q, nRows, expiries, rowsOf);
    const DayCounter act365(DayCounter::Act365Fixed);
    std::vector<std::size_t> kept;
    for (std::size_t e = 0; e < expiries.size(); ++e) {
        const ptime& T = expiries[e];
        const std::vector<std::size_t>& rows = rowsOf[e];
        if (T <= calibDate) {
            ZUR_LOG(INFO) << "VolatilityCalibrator::preprocessQuotes: expiry " << boost::posix_time::to_iso_string(T)
                          << " is not after the calibration date; its quotes are dropped";
            continue;
        }
        if (rows.size() < filter.minNumberOfQuotesPerExpiry) {
            ZUR_LOG(INFO) << "VolatilityCalibrator::preprocessQuotes: expiry " << boost::posix_time::to_iso_string(T)
                          << " has " << rows.size() << " quotes, fewer than " << filter.minNumberOfQuotesPerExpiry
                          << "; dropped";
            continue;
        }
        const double forward = fwd.value(calibDate, T);
        ZUR_REQUIRE(std::isfinite(forward) && forward > 0.0, "VolatilityCalibrator::preprocessQuotes: the forward "
                                                                 << forward << " at expiry "
                                                                 << boost::posix_time::to_iso_string(T)
                                                                 << " is not a positive number");
        const double tau = act365.yf(calibDate, T);
        const bool inWindow = tau >= filter.minExpiry && tau <= filter.maxExpiry;
        for (int side = 0; side < 2; ++side) keepQuotesOfSide(kept, rows, q, filter, forward, inWindow, side == 0);
    }
    std::sort(kept.begin(), kept.end());
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    return kept;
}

// The table of the kept rows, each marked for calibration.
std::shared_ptr<DataTable> keptQuoteTable(const std::string& tableId, const QuoteTableColumns& q,
                                          const std::vector<std::size_t>& kept) {
    std::vector<ptime> outExpiry;
    std::vector<double> outStrike, outCall, outEuropean, outBid, outAsk, outCalib;
    for (std::size_t r : kept) {
        outExpiry.push_back(q.expiry[r]);
        outStrike.push_back(q.strike[r]);
        outCall.push_back(q.isCall[r]);
        outEuropean.push_back(q.isEuropean[r]);
        outBid.push_back(q.bid[r]);
        outAsk.push_back(q.ask[r]);
        outCalib.push_back(1.0);
    }
    auto out = std::make_shared<DataTable>(tableId);
    out->addColumn("EXPIRY", outExpiry);
    out->addColumn("STRIKE", outStrike);
    out->addColumn("IS_CALL", outCall);
    out->addColumn("IS_EUROPEAN", outEuropean);
    out->addColumn("BID", outBid);
    out->addColumn("ASK", outAsk);
    out->addColumn("CALIB_QUOTE", outCalib);
    return out;
}

}  // namespace

std::shared_ptr<EquityOptionQuoteTable> VolatilityCalibrator::preprocessQuotes(
    const ptime& calibDate, const std::shared_ptr<const EquityOptionQuoteTable>& quoteTable,
    const std::shared_ptr<const ForwardCurve>& fwd, const std::shared_ptr<const VolatilityCalibratorParameter>& param) {
    ZUR_ASSERT(quoteTable, "quoteTable must not be null!");
    ZUR_ASSERT(fwd, "fwd must not be null!");
    ZUR_ASSERT(param, "param must not be null!");
    ZUR_REQUIRE(!calibDate.is_special(), "VolatilityCalibrator::preprocessQuotes: the calibration date must be set");
    const PreprocessingParameter filter =
        param->prepParam ? *param->prepParam : PreprocessingParameter(param->getObjectId() + "_prepParam");

    const auto table = quoteTable->getDataTable();
    ZUR_REQUIRE(table, "VolatilityCalibrator::preprocessQuotes: the quote table " << quoteTable->getObjectId()
                                                                                  << " has no rows");
    const std::size_t nRows = table->nRows();
    const QuoteTableColumns columns = quoteTableColumns(*table, quoteTable->getObjectId());
    const std::vector<std::size_t> kept = keptQuoteRows(columns, nRows, calibDate, *fwd, filter);
    if (filter.dilateSettleQuotes) {
        for (std::size_t k = 0; k < kept.size(); ++k) {
            ZUR_LOG(WARNING) << " dilateSettleQuotes is no longer supported!";
        }
    }
    const std::shared_ptr<DataTable> out = keptQuoteTable(table->getObjectId(), columns, kept);
    ZUR_LOG(DEBUG) << "VolatilityCalibrator::preprocessQuotes: " << kept.size() << " of " << nRows << " quotes of "
                   << quoteTable->getObjectId() << " kept";
    return std::make_shared<EquityOptionQuoteTable>(
        quoteTable->getObjectId(), quoteTable->getRefDate(), quoteTable->getRefSpot(), quoteTable->getUdlId(),
        quoteTable->getIssuer(), quoteTable->getSecLevel(), quoteTable->getCurrency(),
        QuoteCategory::fromString(quoteTable->getQuoteCategoryText()), out);
}

namespace {

// The rows of a quote table as the cost function takes them, with the
// indices of the rows that expire after the date (the others are left out).
struct VolCalibRows {
    std::vector<std::size_t> index;
    std::vector<std::shared_ptr<const BaseSpecification> > specs;
    std::vector<std::pair<double, double> > bidAsk;
    std::size_t nRows = 0;
};

VolCalibRows volCalibLiveRows(const EquityOptionQuoteTable& table, const ptime& date, bool americanAsEuropean) {
    VolCalibRows rows;
    std::vector<std::shared_ptr<const BaseSpecification> > specs;
    std::vector<std::pair<double, double> > bidAsk;
    table.getQuoteData(bidAsk, specs, false);
    rows.nRows = specs.size();
    for (std::size_t i = 0; i < specs.size(); ++i) {
        if (!(specs[i]->getExpiry() > date)) continue;
        std::shared_ptr<const BaseSpecification> spec = specs[i];
        const auto american = std::dynamic_pointer_cast<const AmericanVanillaSpecification>(spec);
        if (american && americanAsEuropean)
            spec = std::make_shared<EuropeanVanillaSpecification>(
                american->getObjectId(), american->getIssuer(),
                SecuritizationLevel(SecuritizationLevel::fromString(american->getSecuritizationLevel())),
                Currency(american->getCurrencyText()), american->getUdlId(), american->getOptionType(),
                american->getExpiry(), american->getStrike(), american->getShareRatio(), "", 0, 0,
                EuropeanVanillaSpecification::StringMap(), "EUROPEAN_PV");
        rows.index.push_back(i);
        rows.specs.push_back(spec);
        rows.bidAsk.push_back(bidAsk[i]);
    }
    return rows;
}

// A factory that hands out the given surface whatever the variables.
VolatilityCalibrator::SurfaceFactory volCalibFixedSurface(const std::shared_ptr<const VolatilitySurface>& vol) {
    return [vol](const std::shared_ptr<const ForwardCurve>&, const std::vector<double>&, const ptime&) { return vol; };
}

// A copy of the table's columns, those named in `replaced` left out.
std::shared_ptr<DataTable> volCalibCopyColumns(const DataTable& table, const std::vector<std::string>& replaced) {
    auto out = std::make_shared<DataTable>(table.getObjectId());
    for (std::size_t c = 0; c < table.nColumns(); ++c) {
        const DataTable::Column& column = table.getColumn(c);
        if (std::find(replaced.begin(), replaced.end(), column.name) != replaced.end()) continue;
        if (column.type == DataTable::DOUBLE)
            out->addColumn(column.name, column.dV);
        else if (column.type == DataTable::DATE)
            out->addColumn(column.name, column.dateV);
        else
            out->addColumn(column.name, column.sV);
    }
    return out;
}

std::shared_ptr<EquityOptionQuoteTable> volCalibTableLike(const EquityOptionQuoteTable& like,
                                                          const std::shared_ptr<const DataTable>& data) {
    return std::make_shared<EquityOptionQuoteTable>(like.getObjectId(), like.getRefDate(), like.getRefSpot(),
                                                    like.getUdlId(), like.getIssuer(), like.getSecLevel(),
                                                    like.getCurrency(),
                                                    QuoteCategory::fromString(like.getQuoteCategoryText()), data);
}

}  // namespace

std::shared_ptr<EquityOptionQuoteTable> VolatilityCalibrator::computeImpliedVols(
    const ptime& valDate, const std::shared_ptr<const EquityOptionQuoteTable>& quoteTable,
    const std::shared_ptr<const DiscountCurve>& dsc, const std::shared_ptr<const ForwardCurve>& fwd,
    const PdePricingParameter& pdeParam, bool americanAsEuropeanVols) {
    ZUR_ASSERT(quoteTable && quoteTable->getDataTable(), "quoteTable must not be null!");
    ZUR_ASSERT(fwd, "fwd must not be null!");
    const VolCalibRows rows = volCalibLiveRows(*quoteTable, valDate, americanAsEuropeanVols);
    std::vector<double> bidIv(rows.nRows, OptionQuote::UNDEFINED), askIv(rows.nRows, OptionQuote::UNDEFINED);
    if (!rows.specs.empty()) {
        const CostFunction vols(rows.specs, rows.bidAsk, volCalibFixedSurface(nullptr), fwd, dsc, pdeParam, valDate,
                                true, false, {}, {});
        const auto converted = vols.bidAsk();
        for (std::size_t k = 0; k < rows.index.size(); ++k) {
            if (OptionQuote::isValid(rows.bidAsk[k].first)) bidIv[rows.index[k]] = converted[k].first;
            if (OptionQuote::isValid(rows.bidAsk[k].second)) askIv[rows.index[k]] = converted[k].second;
        }
    }
    auto data = volCalibCopyColumns(*quoteTable->getDataTable(), {"BID_IV", "ASK_IV"});
    data->addColumn("BID_IV", bidIv);
    data->addColumn("ASK_IV", askIv);
    return volCalibTableLike(*quoteTable, data);
}

std::shared_ptr<EquityOptionQuoteTable> VolatilityCalibrator::postprocessQuotes(
    const ptime& calibDate, const std::shared_ptr<const EquityOptionQuoteTable>& quoteTable,
    const std::shared_ptr<const DiscountCurve>& dsc, const std::shared_ptr<const VolatilitySurface>& vol,
    const PdePricingParameter& pdeParam) {
    ZUR_ASSERT(quoteTable && quoteTable->getDataTable(), "quoteTable must not be null!");
    ZUR_ASSERT(vol && vol->getForwardCurve(), "vol must not be null and must have a forward curve!");
    const VolCalibRows rows = volCalibLiveRows(*quoteTable, calibDate, false);
    std::vector<double> prices(rows.nRows, OptionQuote::UNDEFINED), vols(rows.nRows, OptionQuote::UNDEFINED);
    if (!rows.specs.empty()) {
        const CostFunction model(rows.specs, rows.bidAsk, volCalibFixedSurface(vol), vol->getForwardCurve(), dsc,
                                 pdeParam, calibDate, false, false, {}, {});
        std::vector<double> p, v;
        model.modelValues(p, *vol);
        model.modelVols(v, *vol);
        for (std::size_t k = 0; k < rows.index.size(); ++k) {
            prices[rows.index[k]] = p[k];
            vols[rows.index[k]] = v[k];
        }
    }
    auto data = volCalibCopyColumns(*quoteTable->getDataTable(), {"MODEL_PRICE", "MODEL_IV"});
    data->addColumn("MODEL_PRICE", prices);
    data->addColumn("MODEL_IV", vols);
    return volCalibTableLike(*quoteTable, data);
}

std::shared_ptr<DataTable> VolatilityCalibrator::generateCheckReport(
    const std::shared_ptr<const VolatilitySurface>& vol, const std::shared_ptr<const EquityOptionQuoteTable>& quoteTable) {
    ZUR_ASSERT(quoteTable && quoteTable->getDataTable(), "quoteTable must not be null!");
    ZUR_ASSERT(vol && vol->getForwardCurve(), "vol must not be null and must have a forward curve!");
    const ptime date = vol->getRefDate();
    const VolCalibRows rows = volCalibLiveRows(*quoteTable, date, false);
    std::vector<double> residuals;
    if (!rows.specs.empty()) {
        CostFunction model(rows.specs, rows.bidAsk, volCalibFixedSurface(vol), vol->getForwardCurve(),
                           vol->getForwardCurve()->getIR(), PdePricingParameter(), date, false, false, {}, {});
        model.eval(residuals, {});
    }
    std::vector<ptime> expiries;
    std::vector<double> count, inside, maxOutside, sumSquares;
    for (std::size_t k = 0; k < rows.specs.size(); ++k) {
        const ptime& e = rows.specs[k]->getExpiry();
        auto at = std::find(expiries.begin(), expiries.end(), e);
        if (at == expiries.end()) {
            expiries.push_back(e);
            count.push_back(0.0);
            inside.push_back(0.0);
            maxOutside.push_back(0.0);
            sumSquares.push_back(0.0);
            at = expiries.end() - 1;
        }
        const std::size_t j = static_cast<std::size_t>(at - expiries.begin());
        const double r = std::abs(residuals[k]);
        count[j] += 1.0;
        if (r == 0.0) inside[j] += 1.0;
        maxOutside[j] = std::max(maxOutside[j], r);
        sumSquares[j] += r * r;
    }
    std::vector<std::size_t> order(expiries.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&expiries](std::size_t a, std::size_t b) { return expiries[a] < expiries[b]; });
    std::vector<ptime> e;
    std::vector<double> n, in, mx, rms;
    for (std::size_t j : order) {
        e.push_back(expiries[j]);
        n.push_back(count[j]);
        in.push_back(inside[j]);
        mx.push_back(maxOutside[j]);
        rms.push_back(std::sqrt(sumSquares[j] / count[j]));
    }
    auto report = std::make_shared<DataTable>(vol->getObjectId() + "_CheckReport");
    report->addColumn("EXPIRY", e);
    report->addColumn("N_QUOTES", n);
    report->addColumn("N_INSIDE", in);
    report->addColumn("MAX_OUTSIDE", mx);
    report->addColumn("RMS_OUTSIDE", rms);
    return report;
}

void VolatilityCalibrator::writeVolFile(const std::string& file, const std::shared_ptr<const VolatilitySurface>& v,
                                        const std::shared_ptr<const EquityOptionQuoteTable>& quoteTable) {
    ZUR_ASSERT(quoteTable && quoteTable->getDataTable(), "quoteTable must not be null!");
    ZUR_ASSERT(v && v->getForwardCurve(), "v must not be null and must have a forward curve!");
    ZUR_REQUIRE(!file.empty(), "VolatilityCalibrator::writeVolFile: no file name given");
    const ptime date = v->getRefDate();
    const VolCalibRows rows = volCalibLiveRows(*quoteTable, date, false);
    const auto& fwd = v->getForwardCurve();
    std::ostringstream text;
    text.precision(17);
    text << "EXPIRY;STRIKE;IS_CALL;X_STRIKE;IMPLIED_VOL\n";
    for (const auto& spec : rows.specs) {
        const auto vanilla = std::dynamic_pointer_cast<const EuropeanVanillaSpecification>(spec);
        ZUR_REQUIRE(vanilla, "VolatilityCalibrator::writeVolFile: " << spec->getObjectId() << " is no vanilla option");
        const ptime& e = vanilla->getExpiry();
        const double x =
            Buehler::computeXStrike(vanilla->getStrike(), fwd->value(date, e), fwd->discountedFutureCashDivs(date, e));
        text << boost::posix_time::to_iso_string(e) << ';' << vanilla->getStrike() << ';'
             << (vanilla->getOptionType() == OptionType::Call ? 1 : 0) << ';' << x << ';'
             << (x > 0.0 ? v->calcImpliedVol(date, e, x) : OptionQuote::UNDEFINED) << '\n';
    }
    const std::string content = text.str();
    Utilities::AtomicFileWriter::write(file, [&content](std::ostream& out) { out << content; });
}

}  // namespace Finance
}  // namespace Zureduzad
