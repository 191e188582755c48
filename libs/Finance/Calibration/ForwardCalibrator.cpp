#include "Finance/Calibration/ForwardCalibrator.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <utility>

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Calibration/ForwardCalibrationData.h"
#include "Finance/Calibration/ForwardCalibrationIds.h"
#include "Finance/Calibration/YieldCurveBootstrapper.h"
#include "Finance/Definition/DayCounter.h"
#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/MarketData/EquityOptionQuoteTable.h"
#include "Finance/MarketData/FxForwardCurve.h"
#include "Finance/MarketData/FxForwardQuoteTable.h"
#include "Finance/MarketData/OptionQuote.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Finance/Pricing/ParameterManager.h"
#include "Numerics/Optimization/Brent.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;
using boost::posix_time::to_iso_string;

namespace {

// The ids of either form of forward calibration request.
const ForwardCalibrationIds& forwardRequestIdsOf(const std::shared_ptr<const CalibrationRequest>& request) {
    const auto* ids = dynamic_cast<const ForwardCalibrationIds*>(request.get());
    if (!ids) ZUR_THROW("Cannot cast calibration request to forward calibration request.");
    return *ids;
}

// The log borrow factor at a node is searched within this distance of its
// first guess; the model forward rises with it.
const double kForwardLogBorrowBound = 30.0;
const std::uint64_t kForwardBrentMaxIterations = 400;
const double kForwardBrentTolerance = 1e-15;

double dfOrOne(const std::shared_ptr<const DiscountCurve>& curve, const ptime& valDate, const ptime& T) {
    return curve ? curve->value(valDate, T) : 1.0;
}

// Ends lo < hi of the log borrow factor with model(lo) <= target <= model(hi),
// both evaluable; (0, 0) when there are none within kForwardLogBorrowBound of
// the guess. The model forward rises with the factor; a factor so low that
// cash dividends exceed the forward has no model forward (it raises), and
// lies below the root.
std::pair<double, double> forwardBracket(const std::function<double(double)>& model, double target, double guess) {
    if (!std::isfinite(guess)) guess = 0.0;
    const auto below = [&](double y, bool& evaluable) {
        try {
            evaluable = true;
            return model(y) <= target;
        } catch (const std::runtime_error&) {
            evaluable = false;
            return true;
        }
    };
    // The guess ignores the dividends, which only lower the forward: it is
    // the lower end unless the dividends exceed the forward there. The upper
    // end: a factor whose forward reaches the target.
    double hi = guess + 0.5, lo = guess;
    bool evaluable = true;
    while (below(hi, evaluable)) {
        if (evaluable) lo = hi;
        hi += 1.0;
        if (hi > guess + kForwardLogBorrowBound) return {0.0, 0.0};
    }
    // The lower end: an evaluable factor whose forward stays below it.
    double step = 1.0;
    for (;;) {
        if (lo >= hi) lo = hi - step;
        if (below(lo, evaluable) && evaluable) return {lo, hi};
        if (evaluable) {
            hi = lo;
            lo -= step;
            if (lo < guess - kForwardLogBorrowBound) return {0.0, 0.0};
        } else {
            // The root lies above: halve the distance to the upper end.
            lo = 0.5 * (lo + hi);
            step = hi - lo;
            if (step < 1e-12) return {0.0, 0.0};
        }
    }
}

// The strikes of one expiry quoted on both sides: strike and parity forward.
struct ParityPoint {
    double strike;
    double forward;
};

// Indices of the points within atmScoreMax of F; the nearest alone when none is.
std::vector<std::size_t> nearTheMoney(const std::vector<ParityPoint>& points, double F, double t,
                                      const ForwardCalibratorParameter& param) {
    const double scale = param.scaler * std::sqrt(t);
    std::vector<std::size_t> chosen;
    std::size_t nearest = 0;
    double nearestScore = HUGE_VAL;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double score = std::fabs(std::log(points[i].strike / F)) / scale;
        if (score <= param.atmScoreMax) chosen.push_back(i);
        if (score < nearestScore) {
            nearestScore = score;
            nearest = i;
        }
    }
    if (chosen.empty()) chosen.push_back(nearest);
    return chosen;
}

double meanForward(const std::vector<ParityPoint>& points, const std::vector<std::size_t>& chosen) {
    double sum = 0.0;
    for (std::size_t i : chosen) sum += points[i].forward;
    return sum / static_cast<double>(chosen.size());
}

std::shared_ptr<DiscountCurve> borrowCurve(const std::string& id, const ptime& valDate, std::vector<ptime> dates,
                                           std::vector<double> factors, bool extend) {
    if (extend) {
        // A flat zero rate beyond the last node, to 150 years.
        const DayCounter dc(DayCounter::Act365Fixed);
        const double rate = -std::log(factors.back()) / dc.yf(valDate, dates.back());
        const ptime far(valDate.date() + boost::gregorian::months(1800), valDate.time_of_day());
        dates.push_back(far);
        factors.push_back(std::exp(-dc.yf(valDate, far) * rate));
    }
    return std::make_shared<DiscountCurve>(id, valDate, dates, factors, DayCounter::Act365Fixed,
                                           Numerics::Interpolation::LINEARLOG, Numerics::Extrapolation::NONE);
}

std::shared_ptr<ForwardCalibrationResult> calibrateEquity(const ptime& valDate, const std::string& id,
                                                          const EquityOptionQuoteTable& quotes,
                                                          const DiscountCurve& dsc, const ForwardCurve& fwdCurve,
                                                          const ForwardCalibratorParameter& param) {
    const std::vector<ForwardCalibrator::ExpiryForward> forwards =
        ForwardCalibrator::parityForwards(valDate, quotes, dsc, fwdCurve, param);
    if (forwards.empty())
        ZUR_THROW("ForwardCalibrator: quote table " << quotes.getObjectId() << " has no expiry after "
                                                    << to_iso_string(valDate)
                                                    << " with a strike quoted for calls and puts");
    const double spot = fwdCurve.value(valDate, valDate);
    ZUR_REQUIRE(std::isfinite(spot) && spot > 0.0,
                "ForwardCalibrator: the spot of forward curve " << fwdCurve.getObjectId() << " is " << spot
                                                                << "; a borrow curve needs a positive spot");
    const std::string bcId = id + "_BC";
    std::vector<ptime> dates{valDate};
    std::vector<double> factors{1.0};
    const auto forwardWith = [&](const std::vector<double>& nodes) {
        const auto bc = borrowCurve(bcId, valDate, dates, nodes, false);
        return std::make_shared<EquityForwardCurve>(id, valDate, spot, fwdCurve.getIR(), bc, fwdCurve.getDIV(),
                                                    fwdCurve.getSC(), true);
    };
    for (const auto& f : forwards) {
        dates.push_back(f.expiry);
        factors.push_back(factors.back());
        std::vector<double> trial(factors);
        const std::function<double(double)> modelForward = [&](double logFactor) {
            trial.back() = std::exp(logFactor);
            return forwardWith(trial)->value(valDate, f.expiry);
        };
        // A first guess that ignores the dividends, then a bracket from it.
        const double guess = std::log(f.forward * dfOrOne(fwdCurve.getIR(), valDate, f.expiry) *
                                      dfOrOne(fwdCurve.getSC(), valDate, f.expiry) / spot);
        const std::pair<double, double> bracket = forwardBracket(modelForward, f.forward, guess);
        if (!(bracket.first < bracket.second))
            ZUR_THROW("ForwardCalibrator: no borrow factor reproduces the forward " << f.forward << " at expiry "
                                                                                    << to_iso_string(f.expiry));
        double root = 0.0;
        std::uint64_t nIter = 0, nEval = 0;
        if (Numerics::Optimization::Brent::solve(modelForward, kForwardBrentMaxIterations, f.forward, bracket.first,
                                                 bracket.second, kForwardBrentTolerance, root, nIter, nEval) != 0)
            ZUR_THROW("ForwardCalibrator: the borrow factor at expiry " << to_iso_string(f.expiry)
                                                                         << " did not converge");
        factors.back() = std::exp(root);
        ZUR_LOG(DEBUG) << "ForwardCalibrator: expiry " << to_iso_string(f.expiry) << " forward " << f.forward
                       << " borrow factor " << factors.back();
    }
    auto result = std::make_shared<ForwardCalibrationResult>(id);
    const auto bc = borrowCurve(bcId, valDate, dates, factors, true);
    result->bc = bc;
    result->fwd = std::make_shared<EquityForwardCurve>(id, valDate, spot, fwdCurve.getIR(), bc, fwdCurve.getDIV(),
                                                       fwdCurve.getSC(), true);
    return result;
}

std::shared_ptr<ForwardCalibrationResult> calibrateFx(const ptime& valDate, const std::string& id,
                                                      const FxForwardQuoteTable& quotes,
                                                      const std::shared_ptr<const DiscountCurve>& dsc) {
    std::vector<std::pair<double, double> > bidAsk;
    YieldCurveBootstrapper::Specifications all;
    quotes.getQuoteData(bidAsk, all);
    YieldCurveBootstrapper::Specifications specs;
    std::vector<double> mids;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i]->getExpiry() <= valDate) {
            ZUR_LOG(WARNING) << "ForwardCalibrator: forward " << all[i]->getObjectId() << " of quote table "
                             << quotes.getObjectId() << " does not expire after " << to_iso_string(valDate)
                             << " and is left out";
            continue;
        }
        specs.push_back(all[i]);
        mids.push_back(0.5 * (bidAsk[i].first + bidAsk[i].second));
    }
    if (specs.empty())
        ZUR_THROW("ForwardCalibrator: quote table " << quotes.getObjectId() << " has no forward expiring after "
                                                    << to_iso_string(valDate));
    const double spot = quotes.getRefSpot();
    ZUR_REQUIRE(std::isfinite(spot) && spot > 0.0,
                "ForwardCalibrator: the spot of quote table " << quotes.getObjectId() << " is " << spot
                                                              << "; it must be positive");
    auto result = std::make_shared<ForwardCalibrationResult>(id);
    const std::shared_ptr<const DiscountCurve> bc =
        YieldCurveBootstrapper::compute(valDate, id + "_BC", DayCounter::Act365Fixed, specs, mids, dsc, nullptr);
    result->bc = bc;
    result->fwd = std::make_shared<FxForwardCurve>(id, valDate, spot, dsc, bc, nullptr);
    return result;
}

}  // namespace

std::unique_ptr<BaseCalibrator> ForwardCalibrator::create() const { return std::make_unique<ForwardCalibrator>(); }

std::shared_ptr<BaseCalibrationData> ForwardCalibrator::getCalibrationData(
    CalibrationStorage&, const ptime& calibDate, const MarketDataManager& mktData, const ParameterManager& param,
    const std::shared_ptr<const CalibrationRequest>& calibRequest,
    const std::shared_ptr<const SpecificationManager>&) const {
    const ForwardCalibrationIds& ids = forwardRequestIdsOf(calibRequest);
    auto data = std::make_shared<ForwardCalibrationData>();
    data->calDate = calibDate;
    data->targetId = ids.targetId;
    const std::string currency = mktData.getCurrency(ids.udlId).toString();
    if (mktData.getUnderlyingType(ids.udlId) == "FX") {
        data->quoteTable = mktData.getFxForwardQuoteTable(ids.quoteTableId);
    } else {
        data->quoteTable = mktData.getEquityOptionQuoteTable(ids.quoteTableId);
        data->fwdCurve = mktData.getForwardCurve(ids.udlId);
    }
    data->dsc = mktData.getDefaultDiscountCurve(currency);
    if (ids.paramId.empty()) {
        data->param = std::make_shared<const ForwardCalibratorParameter>();
    } else {
        const auto parameters = param.getParameterInterface();
        ZUR_REQUIRE(parameters, "The parameter manager has no parameter interface");
        const ptime lastMoment(boost::gregorian::date(9999, 12, 31),
                               boost::posix_time::hours(24) - boost::posix_time::microseconds(1));
        data->param = parameters->getObject<ForwardCalibratorParameter>(
            ids.paramId, Utilities::ObjectType::CALIBRATION_PARAMETER, lastMoment, true);
    }
    return data;
}

std::shared_ptr<CalibrationResult> ForwardCalibrator::calibrateImpl(std::shared_ptr<const BaseCalibrationData> data) const {
    const auto* typed = dynamic_cast<const ForwardCalibrationData*>(data.get());
    if (!typed) ZUR_THROW("Cannot cast calibration data to forward calibration data.");
    return calibrate(typed->calDate, typed->targetId, typed->quoteTable, typed->dsc, typed->fwdCurve, typed->param);
}

std::shared_ptr<ForwardCalibrationResult> ForwardCalibrator::calibrate(
    const ptime& valDate, const std::string& id, const std::shared_ptr<const QuoteTable>& qt,
    const std::shared_ptr<const DiscountCurve>& dsc, const std::shared_ptr<const ForwardCurve>& fwdCurve,
    const std::shared_ptr<const ForwardCalibratorParameter>& param) {
    ZUR_REQUIRE(!valDate.is_special(), "ForwardCalibrator: the calibration date must be a date-time");
    ZUR_REQUIRE(qt, "ForwardCalibrator: no quote table given");
    ZUR_REQUIRE(dsc, "ForwardCalibrator: no discount curve given");
    ZUR_REQUIRE(param, "ForwardCalibrator: no ForwardCalibratorParameter given");
    param->validate();
    if (const auto* fx = dynamic_cast<const FxForwardQuoteTable*>(qt.get()))
        return calibrateFx(valDate, id, *fx, dsc);
    const auto* equity = dynamic_cast<const EquityOptionQuoteTable*>(qt.get());
    ZUR_REQUIRE(equity, "ForwardCalibrator: quote table " << qt->getObjectId() << " is a " << qt->getClassName()
                                                          << ", neither an equity option nor an FX forward quote table");
    ZUR_REQUIRE(fwdCurve, "ForwardCalibrator: no forward curve given for the equity option quote table "
                              << qt->getObjectId());
    return calibrateEquity(valDate, id, *equity, *dsc, *fwdCurve, *param);
}

std::vector<ForwardCalibrator::ExpiryForward> ForwardCalibrator::parityForwards(
    const ptime& valDate, const EquityOptionQuoteTable& quotes, const DiscountCurve& dsc, const ForwardCurve& fwdCurve,
    const ForwardCalibratorParameter& param) {
    param.validate();
    const std::string& exercise = quotes.getExerciseType();
    if (exercise == "AMERICAN")
        ZUR_THROW("ForwardCalibrator: quote table " << quotes.getObjectId()
                                                    << " holds American options, for which put-call parity does not "
                                                       "give the forward");
    if (exercise != "EUROPEAN")
        ZUR_THROW("ForwardCalibrator: quote table " << quotes.getObjectId() << " has the unknown exercise type '"
                                                    << exercise << "'");
    const DayCounter dc(DayCounter::Act365Fixed);
    const std::vector<ptime> expiries = quotes.getExpiries();
    std::vector<ExpiryForward> result;
    for (std::size_t e = 0; e < expiries.size(); ++e) {
        const ptime& expiry = expiries[e];
        const std::string expiryText = to_iso_string(expiry);
        if (expiry <= valDate) {
            ZUR_LOG(WARNING) << "ForwardCalibrator: expiry " << expiryText << " of quote table "
                             << quotes.getObjectId() << " is not after " << to_iso_string(valDate)
                             << " and is left out";
            continue;
        }
        const double D = dsc.value(valDate, expiry);
        ZUR_REQUIRE(std::isfinite(D) && D > 0.0, "ForwardCalibrator: the discount factor at expiry "
                                                     << expiryText << " is " << D << "; it must be positive");
        std::vector<ParityPoint> points;
        for (const OptionQuote& q : quotes[e]) {
            if (!(OptionQuote::isValid(q.bidCall) && OptionQuote::isValid(q.askCall) &&
                  OptionQuote::isValid(q.bidPut) && OptionQuote::isValid(q.askPut)))
                continue;
            if (!(std::isfinite(q.strike) && q.strike > 0.0)) continue;
            const double call = 0.5 * (q.bidCall + q.askCall), put = 0.5 * (q.bidPut + q.askPut);
            if (!std::isfinite(call) || !std::isfinite(put)) continue;
            points.push_back(ParityPoint{q.strike, q.strike + (call - put) / D});
        }
        if (points.empty()) {
            ZUR_LOG(WARNING) << "ForwardCalibrator: expiry " << expiryText << " of quote table "
                             << quotes.getObjectId() << " has no strike quoted for calls and puts and is left out";
            continue;
        }
        const double t = dc.yf(valDate, expiry);
        double F = fwdCurve.value(valDate, expiry);
        if (!(std::isfinite(F) && F > 0.0)) {
            // No usable start: the parity forward of the middle strike.
            F = points[points.size() / 2].forward;
        }
        if (!(F > 0.0))
            ZUR_THROW("ForwardCalibrator: put-call parity gives the forward " << F << " at expiry " << expiryText
                                                                              << "; a forward must be positive");
        std::vector<std::size_t> chosen = nearTheMoney(points, F, t, param);
        bool settled = false;
        for (std::uint64_t round = 0; round < param.maxIter && !settled; ++round) {
            F = meanForward(points, chosen);
            if (!(std::isfinite(F) && F > 0.0))
                ZUR_THROW("ForwardCalibrator: put-call parity gives the forward "
                          << F << " at expiry " << expiryText << "; a forward must be positive");
            std::vector<std::size_t> next = nearTheMoney(points, F, t, param);
            settled = next == chosen;
            chosen = std::move(next);
        }
        if (!settled)
            ZUR_THROW("ForwardCalibrator: the strikes near the money of expiry "
                      << expiryText << " still changed after maxIter = " << param.maxIter << " rounds");
        ExpiryForward f;
        f.expiry = expiry;
        f.forward = F;
        for (std::size_t i : chosen) f.strikes.push_back(points[i].strike);
        result.push_back(std::move(f));
    }
    return result;
}

}  // namespace Finance
}  // namespace Zureduzad
