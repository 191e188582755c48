#include "Finance/Calibration/TransitionMatrixCalibrator.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

#include <boost/bind/bind.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Calibration/TransitionMatrixCalibrationRequest.h"
#include "Finance/Calibration/TransitionMatrixCalibrationResult.h"
#include "Finance/Definition/Currency.h"
#include "Finance/Definition/IrUnderlying.h"
#include "Finance/Definition/Issuer.h"
#include "Finance/MarketData/BondQuoteTable.h"
#include "Finance/Pricing/BasePricer.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Finance/Pricing/ParameterManager.h"
#include "Finance/Pricing/PricingRequest.h"
#include "Finance/Pricing/PricingResults.h"
#include "Finance/Pricing/SpecificationManager.h"
#include "Numerics/LinearAlgebra/Matrix.h"
#include "Numerics/Optimization/LevenbergMarquardt/LevenbergMarquardt.h"
#include "Utilities/DataTable.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

namespace {

// Act/365 Fixed year fraction from a to b.
double transitionCalibYears(const boost::posix_time::ptime& a, const boost::posix_time::ptime& b) {
    return static_cast<double>((b - a).total_microseconds()) / (86400.0e6 * 365.0);
}

const BondPricingData& transitionCalibBond(const std::shared_ptr<BasePricingData>& data, const std::string& isin) {
    const auto* bond = dynamic_cast<const BondPricingData*>(data.get());
    if (!bond || !bond->spec)
        ZUR_THROW("TransitionMatrixCalibrator: the pricing data of " << isin << " is no bond pricing data with a bond.");
    return *bond;
}

}  // namespace

std::unique_ptr<BaseCalibrator> TransitionMatrixCalibrator::create() const {
    return std::make_unique<TransitionMatrixCalibrator>();
}

std::shared_ptr<BondPricingData> getBondPricingData(std::string isin, const boost::posix_time::ptime& date,
                                                    const MarketDataManager& mktData, const ParameterManager& param,
                                                    const std::shared_ptr<const SpecificationManager>& specs) {
    ZUR_LOG(DEBUG) << "Get bond pricing data.";
    if (!specs) ZUR_THROW("Please specify a SpecificationManager.");
    auto data = std::make_shared<BondPricingData>();
    const auto spec = std::dynamic_pointer_cast<const BondSpecification>(specs->getSpecification(isin, date));
    if (!spec) ZUR_THROW("Cannot cast the specification to BondSpecification.");
    data->spec = spec;
    data->pricingRequest = std::make_shared<PricingRequest>();
    data->recoveryCurve = mktData.getRecovery(spec->getIssuer(), Currency(spec->getCurrencyText()),
                                              SecuritizationLevel::fromString(spec->getSecuritizationLevel()));
    data->param = std::dynamic_pointer_cast<const BondPricingParameter>(
        param.getPricingParameter("BondPricer", spec->getProductType()));
    if (spec->hasFloat()) {
        const auto udl = mktData.getIrUnderlying(spec->getFloatingRateUnderlying());
        data->fixingCurve = mktData.getDiscountCurve(udl->discountCurve_);
        data->pastFixing = 0.0;
    }
    data->valDate = date;
    data->pricer = "BondPricer";
    data->discountCurve = mktData.getDefaultDiscountCurve(Currency(spec->getCurrencyText()).toString());
    ZUR_LOG(DEBUG) << "Finished getting bond pricing data.";
    return data;
}

std::shared_ptr<BaseCalibrationData> TransitionMatrixCalibrator::getCalibrationData(
    CalibrationStorage&, const boost::posix_time::ptime& calibDate, const MarketDataManager& mktData,
    const ParameterManager& param, const std::shared_ptr<const CalibrationRequest>& calibRequest,
    const std::shared_ptr<const SpecificationManager>& specs) const {
    ZUR_LOG(INFO) << "Get calibration data.";
    if (!specs) ZUR_THROW("Please specify a SpecificationManager.");
    const auto request = std::dynamic_pointer_cast<const TransitionMatrixCalibrationRequest>(calibRequest);
    if (!request) ZUR_THROW("Cannot cast calibration request to transitionmatrix calibration request.");
    ZUR_LOG(INFO) << "CalibrationSetId: " << request->calibrationSetId_;

    auto data = std::make_shared<TransitionMatrixCalibrationData>();
    const auto mkt = mktData.getMarketDataInterface();
    if (!mkt) ZUR_THROW("TransitionMatrixCalibrator: the market-data manager has no market-data interface.");
    const auto quotes = mkt->getObject<BondQuoteTable>(request->calibrationSetId_,
                                                       Utilities::ObjectType::BOND_QUOTE_TABLE, calibDate, true);
    const auto paramInterface = param.getParameterInterface();
    if (!paramInterface) ZUR_THROW("TransitionMatrixCalibrator: the parameter manager has no parameter interface.");
    data->calibrationParameter = paramInterface->getObject<TransitionMatrixCalibrationParameter>(
        request->paramId_, Utilities::ObjectType::CALIBRATION_PARAMETER, boost::posix_time::ptime(boost::posix_time::max_date_time),
        true);

    const auto table = quotes->getDataTable();
    if (!table) ZUR_THROW("TransitionMatrixCalibrator: bond quote table " << request->calibrationSetId_ << " has no data.");
    const auto& isins = (*table)["ISIN"].sV;
    const auto& times = (*table)["TIME"].dateV;
    const auto& bid = (*table)["BID"].dV;
    const auto& ask = (*table)["ASK"].dV;
    if (isins.size() != bid.size() || times.size() != bid.size() || ask.size() != bid.size())
        ZUR_THROW("TransitionMatrixCalibrator: the columns of bond quote table " << request->calibrationSetId_
                                                                                << " differ in length.");
    for (std::size_t k = 0; k < bid.size(); ++k) {
        if (!std::isfinite(bid[k]) || !std::isfinite(ask[k]) || !(bid[k] + ask[k] > 0.0))
            ZUR_THROW("TransitionMatrixCalibrator: the quote of " << isins[k] << " is not a finite positive price.");
        data->bondQuotes[isins[k]] = std::make_pair(bid[k], ask[k]);
        const auto bond = getBondPricingData(isins[k], times[k], mktData, param, specs);
        data->bondPricingData[isins[k]] = bond;
        const std::string& issuerId = bond->spec->getIssuer();
        const auto issuer = mktData.getIssuer(issuerId);
        if (!issuer || !issuer->getRating()) ZUR_THROW("TransitionMatrixCalibrator: issuer " << issuerId << " has no rating.");
        data->issuerRatings[issuerId] = issuer->getRating();
    }
    data->transitionMatrixId = request->transitionMatrixId_;
    data->refTransition = mkt->getObject<RatingTransitionBase>(request->transitionMatrixId_,
                                                               Utilities::ObjectType::RATING_TRANSITION, calibDate, true);
    data->calDate = calibDate;
    ZUR_LOG(INFO) << "Finished getting calibration data, number of quotes used for calibration: "
                  << data->bondQuotes.size();
    return data;
}

void computeError(std::vector<double>& errors, const std::vector<double>& x,
                  const std::vector<std::pair<double, double>>& quotes, const std::vector<double>& weights,
                  const std::shared_ptr<TimeScaledRatingTransition>& scaled,
                  const std::vector<std::shared_ptr<BondPricingData>>& bonds,
                  const std::shared_ptr<const RatingTransitionBase>& transition,
                  const std::map<std::string, std::shared_ptr<const Rating>>& ratings) {
    if (x.size() != 1)
        ZUR_THROW("Up to now only implemented for optimization of only one factor equal for all rating classes.");
    if (quotes.size() != weights.size() || quotes.size() != bonds.size())
        ZUR_THROW("computeError: " << quotes.size() << " quotes, " << weights.size() << " weights and "
                                   << bonds.size() << " bonds.");
    scaled->setScaleFactor(x[0]);
    errors.resize(quotes.size());
    PricingResults results;
    for (std::size_t i = 0; i < quotes.size(); ++i) {
        BondPricingData& bond = *bonds[i];
        const auto& rating = ratings.at(bond.spec->getIssuer());
        bond.sc = transition->computeSurvivalCurve(bond.valDate, *rating, "", {});
        BasePricer::price(results, bonds[i]);
        const double price = results.getPrice();
        const double bid = quotes[i].first;
        const double ask = quotes[i].second;
        errors[i] = 2.0 * weights[i] * (std::max(0.0, bid - price) + std::max(0.0, price - ask)) / (bid + ask);
    }
}

bool calibrateTimeSlice(const std::shared_ptr<TimeDependentRatingTransition>& transition, double t0, double t1,
                        const std::shared_ptr<const TransitionMatrixCalibrationData>& data) {
    ZUR_LOG(INFO) << "Start calibrating time slice [" << t0 << ", " << t1 << "]";
    if (!transition) ZUR_THROW("calibrateTimeSlice: no rating transition to extend.");
    if (!data || !data->calibrationParameter || !data->calibrationParameter->lmParam || !data->refTransition)
        ZUR_THROW("calibrateTimeSlice: the calibration data lack the parameter or the reference transition.");
    Numerics::Optimization::LevenbergMarquardt::checkSettingsOfSolve(
        *data->calibrationParameter->lmParam, "TransitionMatrixCalibrator",
        Numerics::Optimization::LevenbergMarquardtParameter());

    // The fit prices copies of the pricing data: the data keep their own.
    std::vector<std::shared_ptr<BondPricingData>> bonds;
    std::vector<std::pair<double, double>> quotes;
    std::vector<double> weights;
    std::set<std::string> issuers;
    for (const auto& entry : data->bondPricingData) {
        const BondPricingData& bond = transitionCalibBond(entry.second, entry.first);
        const double T = transitionCalibYears(bond.valDate, bond.spec->getExpiry());
        if (!(t0 <= T && T <= t1)) continue;
        const auto& quote = data->bondQuotes.at(entry.first);
        bonds.push_back(std::make_shared<BondPricingData>(bond));
        quotes.push_back(quote);
        const double y = transitionCalibYears(bond.valDate, data->calDate);
        weights.push_back(std::exp(-y) / (0.5 * (quote.first + quote.second)));
        issuers.insert(bond.spec->getIssuer());
    }
    if (bonds.empty())
        ZUR_THROW("Cannot calibrate: No quotes given for time slice [" << t0 << ", " << t1
                                                                       << "], please adjust timegrid in"
                                                                       << data->calibrationParameter->getObjectId());
    ZUR_LOG(DEBUG) << "Calibration of time slice using " << bonds.size() << " bonds with " << issuers.size()
                   << " different issuers.";

    ZUR_LOG(INFO) << "Get reference transition matrix";
    Numerics::LinearAlgebra::Matrix reference;
    data->refTransition->computeTransition(reference, t0, 1.0);
    const std::size_t n = RatingTransitionBase::numberOfRatings();
    auto slice = std::make_shared<TimeScaledRatingTransition>(
        "", data->calDate, Numerics::LinearAlgebra::Matrix(boost::numeric::ublas::identity_matrix<double>(n)));
    for (std::size_t r = 0; r < reference.size1(); ++r)
        for (std::size_t c = 0; c < reference.size2(); ++c) slice->setTransitionProbability(r, c, reference(r, c));

    // The fit runs on a copy of the transition extended by the slice; the
    // caller's transition gains the slice only when the fit has ended.
    // The slice is appended at its end t1: a slice of a time-dependent
    // transition runs from the previous time to its own.
    auto trial = std::make_shared<TimeDependentRatingTransition>(*transition);
    trial->addTransition(t1, slice);

    const std::map<std::string, std::shared_ptr<const Rating>> ratings = data->issuerRatings;
    const std::shared_ptr<const RatingTransitionBase> priced = trial;
    const Numerics::Optimization::LevenbergMarquardt::Function objective =
        [&](std::vector<double>& errors, const std::vector<double>& x) {
            // Factors are non-negative: the solver's steps below 0 are reflected.
            computeError(errors, {std::fabs(x.at(0))}, quotes, weights, slice, bonds, priced, ratings);
        };
    std::vector<double> x(1, 1.0);
    ZUR_LOG(INFO) << "Start LevenbergMarquardt.";
    Numerics::Optimization::LevenbergMarquardt solver;
    const bool converged = solver.solve(x, objective, quotes.size(), *data->calibrationParameter->lmParam, {}, {}) == 0;
    if (!converged) {
        ZUR_LOG(WARNING) << "LevenbergMarquardt did not converge.";
    }
    x[0] = std::fabs(x[0]);
    std::vector<double> errors;
    objective(errors, x);
    double sum = 0.0;
    for (const double e : errors) sum += e * e;
    const double mse = sum / static_cast<double>(errors.size());

    transition->addTransition(t1, slice);
    ZUR_LOG(INFO) << "Finished calibrating time slice " << t0 << " " << t1 << ", mean squared error: " << mse;
    return converged && std::isfinite(mse);
}

std::shared_ptr<CalibrationResult> TransitionMatrixCalibrator::calibrateImpl(
    std::shared_ptr<const BaseCalibrationData> data) const {
    const auto tmData = std::dynamic_pointer_cast<const TransitionMatrixCalibrationData>(data);
    if (!tmData) ZUR_THROW("Cannot cast calibration data to transition matrix calibration data.");
    if (!tmData->calibrationParameter) ZUR_THROW("TransitionMatrixCalibrator: no calibration parameter.");
    tmData->calibrationParameter->validate();
    const auto& grid = tmData->calibrationParameter->timeGrid;
    if (grid.empty()) ZUR_THROW("TransitionMatrixCalibrator: the time grid of "
                                << tmData->calibrationParameter->getObjectId() << " is empty.");
    auto transition = std::make_shared<TimeDependentRatingTransition>(tmData->transitionMatrixId, tmData->calDate);
    double start = 0.0;
    std::ostringstream failed;
    for (const double end : grid) {
        if (!std::isfinite(end) || !(end > start))
            ZUR_THROW("TransitionMatrixCalibrator: the time grid of " << tmData->calibrationParameter->getObjectId()
                                                                       << " must increase from above 0.");
        if (!calibrateTimeSlice(transition, start, end, tmData))
            failed << (failed.tellp() > 0 ? ", " : "") << "[" << start << ", " << end << "]";
        start = end;
    }
    auto result = std::make_shared<TransitionMatrixCalibrationResult>();
    result->transitionMatrix = transition;
    if (failed.tellp() == 0) {
        result->setSolverOutcome(true, "converged");
    } else {
        const std::string message = "the least-squares fit of the time slices " + failed.str() +
                                    " did not converge (iteration limit, singular system, no further reduction or "
                                    "invalid residuals)";
        result->setSolverOutcome(false, message);
        ZUR_LOG(WARNING) << "TransitionMatrixCalibrator: " << message;
    }
    return result;
}

}  // namespace Finance
}  // namespace Zureduzad
