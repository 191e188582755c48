#include "Finance/Model/HullWhiteModel.h"

#include <algorithm>
#include <cmath>

#include <boost/function.hpp>

#include "Finance/Model/HullWhiteParametersConstCoeff.h"
#include "Finance/PathGeneration/DiscretizedHullWhiteProcess.h"
#include "Numerics/Optimization/Brent.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"

namespace Zureduzad {
namespace Finance {

namespace {
double hullWhiteNormalCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }
}  // namespace

HullWhiteModel::HullWhiteModel() : ShortRateModel1D("", boost::posix_time::ptime(), ModelType::HULL_WHITE) {}

HullWhiteModel::HullWhiteModel(const std::string& objId, const boost::posix_time::ptime& referenceDate,
                               const std::shared_ptr<HullWhiteParameters>& params)
    : ShortRateModel1D(objId, referenceDate, ModelType::HULL_WHITE), params_(params) {
    ZUR_REQUIRE(params_, "HullWhiteModel: parameters must not be nullptr");
    adoptCurveDayCounter();
}

void HullWhiteModel::adoptCurveDayCounter() {
    if (params_ && params_->dsc_) setDayCounter(DayCounter::fromString(params_->dsc_->getDayCounterType()));
}

void HullWhiteModel::requireCurveDayCounter() const {
    if (!params_ || !params_->dsc_) return;
    const DayCounter::Type own = DayCounter::fromString(getDayCounterName());
    const DayCounter::Type curve = DayCounter::fromString(params_->dsc_->getDayCounterType());
    if (own != curve)
        ZUR_THROW("HullWhiteModel " << objId_ << ": the stored day counter " << DayCounter::toString(own)
                                    << " is not that of its curve, " << DayCounter::toString(curve)
                                    << ": the model's parameters count time in the curve's years");
}

HullWhiteModel::HullWhiteModel(const std::string& objId, const boost::posix_time::ptime& referenceDate,
                               double meanReversion, double volatility,
                               const std::shared_ptr<const DiscountCurve>& curve,
                               Numerics::Interpolation::InterpolationType interpolationType)
    : ShortRateModel1D(objId, referenceDate, ModelType::HULL_WHITE),
      params_(HullWhiteParametersConstCoeff::createFromMarketData(meanReversion, volatility, curve,
                                                                  interpolationType, 0.0)) {
    adoptCurveDayCounter();
}

HullWhiteModel::~HullWhiteModel() = default;

const HullWhiteParameters& HullWhiteModel::params() const {
    ZUR_REQUIRE(params_, "HullWhiteModel: the model has no parameters");
    return *params_;
}

std::shared_ptr<PathGeneration::DiscretizedProcess> HullWhiteModel::getDiscretizedProcess() const {
    params();
    return std::make_shared<PathGeneration::DiscretizedHullWhiteProcess>(params_);
}

void HullWhiteModel::setFromSimulatedValues(const std::vector<double>& values, const boost::posix_time::ptime&) {
    ZUR_REQUIRE(!values.empty(), "HullWhiteModel: no simulated value given");
    params();
    params_->r0_ = values[0];
}

double HullWhiteModel::calcZeroBond(double T, double t, const double* state) const {
    const HullWhiteParameters& p = params();
    if (!state && t == 0.0 && p.dsc_) {
        // At the start with the initial short rate, A(0, T) exp(-B r0) is the
        // curve's P(0, T) / P(0, 0): the exponent V(0, T) / 2 - mu(0, T) is 0
        // for every parameter set (m(0, u) = C(0, u) = dV(0, u)/du / 2), and the
        // forward A reads at 0 is r0 itself. Read so, the zero bonds are the
        // curve's to the last bit and cost two curve lookups.
        const DiscountCurve& M = *p.dsc_;
        const std::shared_ptr<const DayCounter>& dc = M.getDayCounter();
        return M.value(M.getRefDate(), dc, T) / M.value(M.getRefDate(), dc, 0.0);
    }
    const double r = state ? state[0] : p.r0_;
    return p.A(t, T) * std::exp(-p.B(t, T) * r);
}

double HullWhiteModel::calcZeroBond(const boost::posix_time::ptime& T, const boost::posix_time::ptime& t,
                                    const double* state) const {
    return calcZeroBond(timeOf(T), timeOf(t), state);
}

double HullWhiteModel::calcZeroBondOption(double T, double S, double K, bool isCall, double t,
                                          const double* state) const {
    if (!state && t > 0.0) ZUR_THROW("No valid state vector given for t > 0 " << t);
    const HullWhiteParameters& p = params();
    const double phi = isCall ? 1.0 : -1.0;
    const double sigmaP = std::sqrt(p.v(t, T)) * p.B(T, S);
    const double PT = calcZeroBond(T, t, state);
    const double PS = calcZeroBond(S, t, state);
    if (sigmaP > 0.0) {
        const double h = std::log(PS / (K * PT)) / sigmaP + sigmaP / 2.0;
        return phi * (PS * hullWhiteNormalCdf(phi * h) - K * PT * hullWhiteNormalCdf(phi * (h - sigmaP)));
    }
    const bool inTheMoney = PS >= K * PT;
    return (isCall ? inTheMoney : !inTheMoney) ? phi * (PS - K * PT) : 0.0;
}

double HullWhiteModel::computeError(double r, const std::vector<double>& A, const std::vector<double>& B,
                                    const std::vector<double>& times, const std::vector<double>& amounts) {
    double sum = 0.0;
    for (std::size_t i = 0; i < times.size(); ++i) sum += amounts[i] * A[i] * std::exp(-B[i] * r);
    return sum;
}

double HullWhiteModel::calcCashflowOption(double T, const std::vector<double>& times,
                                          const std::vector<double>& amounts, bool isCall, double t,
                                          const double* state) const {
    ZUR_REQUIRE(!times.empty() && times.size() == amounts.size(),
                "HullWhiteModel::calcCashflowOption: cash-flow times and amounts must be non-empty and of equal "
                "length");
    const std::size_t n = times.size();
    ZUR_LOG(DEBUG) << "Compute option on cashflow stream" << "  option expiry: " << T
                   << "  isCall: " << (isCall ? 1 : 0) << "  nCoupons: " << n;
    const HullWhiteParameters& p = params();
    std::vector<double> A(n), B(n);
    for (std::size_t i = 0; i < n; ++i) {
        A[i] = p.A(T, times[i]);
        B[i] = p.B(T, times[i]);
    }
    const std::size_t imin = static_cast<std::size_t>(std::min_element(B.begin(), B.end()) - B.begin());
    const std::size_t imax = static_cast<std::size_t>(std::max_element(B.begin(), B.end()) - B.begin());
    if (amounts[imax] * amounts[imin] > 0.0) ZUR_THROW("Cannot determine short rate in HullWhiteModel::calcCashflowOption");
    const double s = amounts[imin] > 0.0 ? 1.0 : -1.0;
    auto f = [&](double r) { return computeError(r, A, B, times, amounts); };

    double lower = -0.1;
    for (int k = 0; k < 8; ++k) {
        if (f(lower) * s <= 0.0 || k == 7) break;
        lower *= 2.0;
    }
    double upper = 0.1;
    while (f(upper) * s < 0.0 && upper < 10.0) upper *= 2.0;

    double root = 0.0;
    std::uint64_t iterations = 0, evaluations = 0;
    const boost::function<double(double)> fn = f;
    if (Numerics::Optimization::Brent::solve(fn, 100, 0.0, lower, upper, 1e-10, root, iterations, evaluations) != 0)
        ZUR_THROW("HullWhitecalcCouponBondOption: Cannot determine short rate so that bond price equals strike, "
                  "Brent did not converge");
    ZUR_LOG(DEBUG) << "Short rate determination successful, rS= " << root << "  iterations needed: " << iterations;

    double price = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double Ki = A[i] * std::exp(-B[i] * root);
        price += amounts[i] * calcZeroBondOption(T, times[i], Ki, isCall, t, state);
    }
    ZUR_LOG(DEBUG) << "Finished computing option on cashflow stream, price: " << price;
    return price;
}

double HullWhiteModel::calcCouponBondOption(double T, double TBond, double K, const std::vector<double>& couponTimes,
                                            const std::vector<double>& couponAmounts, bool isCall, double t,
                                            const double* state) const {
    ZUR_LOG(DEBUG) << "Compute option on coupon bond, bond expiry:" << TBond << "  option expiry: " << T
                   << "  strike: " << K << "  isCall: " << (isCall ? 1 : 0) << "  nCoupons: " << couponTimes.size();
    ZUR_REQUIRE(couponTimes.size() == couponAmounts.size(),
                "HullWhiteModel::calcCouponBondOption: coupon times and amounts must be of equal length");
    std::vector<double> times, amounts;
    times.reserve(couponTimes.size() + 2);
    amounts.reserve(couponTimes.size() + 2);
    times.push_back(T);
    amounts.push_back(-K);
    times.insert(times.end(), couponTimes.begin(), couponTimes.end());
    amounts.insert(amounts.end(), couponAmounts.begin(), couponAmounts.end());
    times.push_back(TBond);
    amounts.push_back(1.0);
    return calcCashflowOption(T, times, amounts, isCall, t, state);
}

double HullWhiteModel::calcEuropeanSwaption(
    const boost::posix_time::ptime& expiry, bool isPayer,
    const std::map<boost::posix_time::ptime, double>& fixedCashflows,
    const std::map<boost::posix_time::ptime, boost::posix_time::ptime>& floatingPeriods,
    const std::shared_ptr<const DiscountCurve>& forwardCurve) const {
    ZUR_REQUIRE(forwardCurve, "HullWhiteModel::calcEuropeanSwaption: forward curve must not be nullptr");
    const HullWhiteParameters& p = params();
    ZUR_REQUIRE(p.dsc_, "HullWhiteModel::calcEuropeanSwaption: the parameters have no discount curve");
    const DiscountCurve& M = *p.dsc_;
    const DiscountCurve& C = *forwardCurve;
    const boost::posix_time::ptime& d0 = M.getRefDate();
    const DayCounter& dc = *M.getDayCounter();
    std::map<boost::posix_time::ptime, double> flows = fixedCashflows;
    for (const auto& period : floatingPeriods) {
        const auto& s = period.first;
        const auto& e = period.second;
        const double v = C.value(d0, s) * M.value(d0, e) / (M.value(d0, s) * C.value(d0, e));
        flows[s] -= v;
        flows[e] += 1.0;
    }
    std::vector<double> times, amounts;
    for (const auto& flow : flows) {
        times.push_back(dc.yf(d0, flow.first));
        amounts.push_back(flow.second);
    }
    return calcCashflowOption(dc.yf(d0, expiry), times, amounts, !isPayer, 0.0, nullptr);
}

void HullWhiteModel::getPdeCoefficients(const std::shared_ptr<const DiscountCurve>& curve,
                                        Numerics::LinearAlgebra::Matrix& reaction,
                                        Numerics::LinearAlgebra::Matrix& convection,
                                        Numerics::LinearAlgebra::Matrix& diffusion,
                                        const boost::posix_time::ptime& valDate,
                                        const Numerics::Grid::Grid1D& stateGrid,
                                        const Numerics::Grid::Grid1D& timeGrid) const {
    ZUR_REQUIRE(curve, "HullWhiteModel: discount curve must not be nullptr");
    params().getShiftedStatePdeCoefficients(getInitialValue(curve, valDate), reaction, convection, diffusion, valDate,
                                            stateGrid, timeGrid);
}

void HullWhiteModel::getPdeDiscountFactors(const std::shared_ptr<const DiscountCurve>& curve,
                                           const boost::posix_time::ptime& valDate,
                                           const Numerics::Grid::Grid1D& timeGrid, std::vector<double>& factors) const {
    ZUR_REQUIRE(curve, "HullWhiteModel: discount curve must not be nullptr");
    params().getPdeDiscountFactors(*curve, valDate, timeGrid, factors);
}

std::pair<double, double> HullWhiteModel::getPdeStateRange(const std::shared_ptr<const DiscountCurve>& curve,
                                                          const boost::posix_time::ptime& valDate, double horizon,
                                                          double deviations) const {
    ZUR_REQUIRE(curve, "HullWhiteModel: discount curve must not be nullptr");
    const double y0 = getInitialValue(curve, valDate);
    const std::pair<double, double> x = params().forwardStateRange(valDate, horizon, deviations);
    return {y0 + x.first, y0 + x.second};
}

void HullWhiteModel::getPdeStateGrid(const std::shared_ptr<const DiscountCurve>& curve,
                                     const boost::posix_time::ptime& valDate, double horizon, double deviations,
                                     std::size_t count, std::vector<double>& nodes) const {
    ZUR_REQUIRE(curve, "HullWhiteModel: discount curve must not be nullptr");
    const double y0 = getInitialValue(curve, valDate);
    params().forwardStateGrid(valDate, horizon, deviations, count, nodes);
    for (double& y : nodes) y += y0;
}

void HullWhiteModel::getPdeZeroBondExponentSteps(const boost::posix_time::ptime& valDate,
                                                 const Numerics::Grid::Grid1D& timeGrid, std::vector<double>& steps,
                                                 std::vector<double>& factors) const {
    params().pdeZeroBondExponentSteps(valDate, timeGrid, steps, factors);
}

void HullWhiteModel::getPdeZeroBonds(const std::shared_ptr<const DiscountCurve>& curve,
                                     const boost::posix_time::ptime& valDate, const Numerics::Grid::Grid1D& timeGrid,
                                     std::vector<double>& zeroBonds) const {
    ZUR_REQUIRE(curve, "HullWhiteModel: discount curve must not be nullptr");
    zeroBonds.resize(timeGrid.size());
    for (std::size_t i = 0; i < timeGrid.size(); ++i)
        zeroBonds[i] = curve->value(valDate, DayCounter::fromYf_Act365Fixed(valDate, timeGrid[i]));
}

void HullWhiteModel::getPdeBoundaryConditions(const std::shared_ptr<const DiscountCurve>& curve,
                                              Numerics::FiniteDifference::BoundaryConditionType::Type& lowerType,
                                              std::vector<double>& lowerValues,
                                              Numerics::FiniteDifference::BoundaryConditionType::Type& upperType,
                                              std::vector<double>& upperValues,
                                              const boost::posix_time::ptime& valDate,
                                              const Numerics::Grid::Grid1D& stateGrid,
                                              const Numerics::Grid::Grid1D& timeGrid) const {
    params().getPdeBoundaryConditions(curve, lowerType, lowerValues, upperType, upperValues, valDate, stateGrid,
                                      timeGrid);
}

}  // namespace Finance
}  // namespace Zureduzad
