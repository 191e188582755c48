#include "Finance/Model/CIRModel.h"

#include <algorithm>
#include <cmath>

#include "Finance/PathGeneration/DiscretizedCIRProcess.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

CIRModel::CIRModel() : ShortRateModel1D("", boost::posix_time::ptime(), ModelType::CIR) {}

CIRModel::CIRModel(const std::string& objId, const boost::posix_time::ptime& referenceDate,
                   const std::shared_ptr<CIRParameters>& params)
    : ShortRateModel1D(objId, referenceDate, ModelType::CIR), params_(params) {
    ZUR_REQUIRE(params_, "CIRModel: parameters must not be nullptr");
    checkParameters(*params_, objId_);
}

void CIRModel::checkParameters(const CIRParameters& p, const std::string& id) {
    const struct {
        const char* name;
        double value;
    } positive[] = {{"kappa", p.kappa_}, {"theta", p.theta_}, {"sigma", p.sigma_}};
    for (const auto& q : positive)
        ZUR_REQUIRE(std::isfinite(q.value) && q.value > 0.0,
                    "CIRModel " << id << ": " << q.name << " " << q.value << " must be a positive finite number");
    ZUR_REQUIRE(std::isfinite(p.r0_) && p.r0_ >= 0.0,
                "CIRModel " << id << ": r0 " << p.r0_ << " must be a finite number of at least 0");
}

CIRModel::~CIRModel() = default;

const CIRParameters& CIRModel::params() const {
    ZUR_REQUIRE(params_, "CIRModel: the model has no parameters");
    return *params_;
}

std::shared_ptr<PathGeneration::DiscretizedProcess> CIRModel::getDiscretizedProcess() const {
    const CIRParameters& p = params();
    checkParameters(p, objId_);
    return std::make_shared<PathGeneration::DiscretizedCIRProcess>(p.r0_, p.theta_, p.kappa_, p.sigma_);
}

void CIRModel::setFromSimulatedValues(const std::vector<double>& values, const boost::posix_time::ptime&) {
    ZUR_REQUIRE(!values.empty(), "CIRModel: no simulated value given");
    params();
    params_->r0_ = values[0];
}

double CIRModel::calcZeroBond(double T, double t, const double* state) const {
    const CIRParameters& p = params();
    const double tau = T - t;
    const double r = state ? state[0] : p.r0_;
    const double h = std::sqrt(p.kappa_ * p.kappa_ + 2.0 * p.sigma_ * p.sigma_);
    const double eh = std::exp(h * tau) - 1.0;
    const double D = eh * (h + p.kappa_) + 2.0 * h;
    const double A = std::pow(2.0 * h * std::exp((h + p.kappa_) * tau / 2.0) / D,
                              2.0 * p.kappa_ * p.theta_ / (p.sigma_ * p.sigma_));
    const double B = 2.0 * eh / D;
    return A * std::exp(-B * r);
}

double CIRModel::calcExpectedShortRate(double t) const {
    const CIRParameters& p = params();
    const double e = std::exp(-p.kappa_ * t);
    return p.theta_ * (1.0 - e) + p.r0_ * e;
}

double CIRModel::calcVarianceShortRate(double t) const {
    const CIRParameters& p = params();
    const double e = std::exp(-p.kappa_ * t);
    const double s2 = p.sigma_ * p.sigma_;
    return s2 * p.r0_ * (e - e * e) / p.kappa_ + (1.0 - e) * (1.0 - e) * s2 * p.theta_ / (2.0 * p.kappa_);
}

std::pair<double, double> CIRModel::getPdeStateRange(const std::shared_ptr<const DiscountCurve>&,
                                                    const boost::posix_time::ptime&, double horizon,
                                                    double deviations) const {
    const CIRParameters& p = params();
    checkParameters(p, objId_);
    ZUR_REQUIRE(std::isfinite(horizon) && horizon > 0.0 && std::isfinite(deviations) && deviations > 0.0,
                "CIRModel " << objId_ << ": the state range needs a positive horizon and number of deviations, not "
                            << horizon << " and " << deviations);
    // The square-root diffusion's distribution has a long right tail, and the
    // upper boundary holds the value flat where a bond's value still falls
    // with the rate: the upper end lies four times as many deviations above
    // the mean (a 10-year bond at 5 deviations stayed 5e-3 per 100 off
    // however fine the grid; a 30-year zero bond at kappa 1.5, theta 2 %,
    // sigma 25 % kept 1.1e-3 at 10, and leaves 1e-5 at 20).
    constexpr int kSamples = 32;
    double highest = p.r0_;
    for (int i = 1; i <= kSamples; ++i) {
        const double t = horizon * static_cast<double>(i) / kSamples;
        highest = std::max(highest, calcExpectedShortRate(t) + 4.0 * deviations * std::sqrt(calcVarianceShortRate(t)));
    }
    return {0.0, highest};
}

// Where the diffusion vanishes at zero (beyond the Feller bound the rate
// reaches it) the bond's value bends most for the mass there, and the span
// reaches far into the long right tail. The nodes lie at c sinh(s) for
// equally spaced s from the lower end to the upper, c half the larger of the
// long-term level and r0: spaced by about asinh(upper / c) / (n - 1) times c
// near zero, and widening smoothly (so the three-point differences keep
// second order) to about upper times that at the top.
void CIRModel::getPdeStateGrid(const std::shared_ptr<const DiscountCurve>& curve,
                               const boost::posix_time::ptime& valDate, double horizon, double deviations,
                               std::size_t count, std::vector<double>& nodes) const {
    ZUR_REQUIRE(count >= 3, "CIRModel " << objId_ << ": a state grid needs at least 3 nodes, not " << count);
    const std::pair<double, double> span = getPdeStateRange(curve, valDate, horizon, deviations);
    const double lower = span.first, upper = span.second;
    const CIRParameters& p = params();
    const double c = std::max(0.5 * std::max(p.theta_, p.r0_), (upper - lower) / 200.0);
    const double first = std::asinh(lower / c), last = std::asinh(upper / c);
    nodes.resize(count);
    for (std::size_t j = 0; j < count; ++j)
        nodes[j] = c * std::sinh(first + (last - first) * static_cast<double>(j) / static_cast<double>(count - 1));
    nodes.front() = lower;
    nodes.back() = upper;
}

double CIRModel::getInitialValue(const std::shared_ptr<const DiscountCurve>&, const boost::posix_time::ptime&) const {
    return params().r0_;
}

void CIRModel::getPdeCoefficients(const std::shared_ptr<const DiscountCurve>&,
                                  Numerics::LinearAlgebra::Matrix& reaction,
                                  Numerics::LinearAlgebra::Matrix& convection,
                                  Numerics::LinearAlgebra::Matrix& diffusion, const boost::posix_time::ptime&,
                                  const Numerics::Grid::Grid1D& stateGrid,
                                  const Numerics::Grid::Grid1D& timeGrid) const {
    const CIRParameters& p = params();
    checkParameters(p, objId_);
    const std::size_t nt = timeGrid.size(), nx = stateGrid.size();
    reaction.resize(nt, nx, false);
    convection.resize(nt, nx, false);
    diffusion.resize(nt, nx, false);
    for (std::size_t i = 0; i < nt; ++i)
        for (std::size_t j = 0; j < nx; ++j) {
            const double x = stateGrid[j];
            reaction(i, j) = -x;
            convection(i, j) = p.kappa_ * (p.theta_ - x);
            diffusion(i, j) = 0.5 * p.sigma_ * p.sigma_ * x;
        }
}

void CIRModel::getPdeBoundaryConditions(const std::shared_ptr<const DiscountCurve>&,
                                        Numerics::FiniteDifference::BoundaryConditionType::Type& lowerType,
                                        std::vector<double>& lowerValues,
                                        Numerics::FiniteDifference::BoundaryConditionType::Type& upperType,
                                        std::vector<double>& upperValues, const boost::posix_time::ptime&,
                                        const Numerics::Grid::Grid1D&, const Numerics::Grid::Grid1D& timeGrid) const {
    const CIRParameters& p = params();
    // At zero the diffusion vanishes and the drift kappa theta points
    // inwards: the equation itself holds there, taken at second order.
    lowerType = Numerics::FiniteDifference::BoundaryConditionType::DegenerateEquation;
    upperType = Numerics::FiniteDifference::BoundaryConditionType::Neumann;
    lowerValues.resize(timeGrid.size(), p.kappa_ * p.theta_);
    upperValues.resize(timeGrid.size(), 0.0);
}

}  // namespace Finance
}  // namespace Zureduzad
