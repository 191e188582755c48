#include "Finance/MarketData/VolSliceParametrizationSpline.h"

#include <cmath>
#include <stdexcept>

#include "Numerics/Interpolation/InterpolationLinear1D.h"
#include "Numerics/Interpolation/InterpolationMonotoneSpline1D.h"
#include "Numerics/Interpolation/InterpolationNaturalSpline1D.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

using Numerics::Grid::Grid1D;
using Numerics::Interpolation::Interpolation1D;

namespace {

// Step of the one-sided differences that give the end slopes.
constexpr double kSlopeStep = 1e-4;

std::shared_ptr<const Interpolation1D> makeInterpolation(const std::vector<double>& strikes,
                                                         const std::vector<double>& vols,
                                                         const std::string& splineType) {
    namespace Interp = Numerics::Interpolation;
    const auto none = Numerics::Extrapolation::NONE;
    if (splineType == "STANDARD")
        return std::make_shared<Interp::InterpolationNaturalSpline1D>(Grid1D(strikes), vols, 1e100, 1e100, none);
    if (splineType == "LINEAR") return std::make_shared<Interp::InterpolationLinear1D>(Grid1D(strikes), vols, none);
    if (splineType == "MONOTONE" || splineType.empty())
        return std::make_shared<Interp::InterpolationMonotoneSpline1D>(Grid1D(strikes), vols, none);
    ZUR_THROW("Unknown spline type: " << splineType << ", allowed values: STANDARD, LINEAR, MONOTONE");
}

}  // namespace

VolSliceParametrizationSpline::VolSliceParametrizationSpline() = default;

VolSliceParametrizationSpline::VolSliceParametrizationSpline(const std::vector<double>& strikes,
                                                             const std::vector<double>& vols,
                                                             const std::string& splineType)
    : strikes_(strikes), vols_(vols), splineType_(splineType) {
    init();
}

VolSliceParametrizationSpline::~VolSliceParametrizationSpline() = default;

std::string VolSliceParametrizationSpline::getClassName() const { return "VolSliceParametrizationSpline"; }

void VolSliceParametrizationSpline::init() {
    std::shared_ptr<const Interpolation1D> interpolation;
    double xL = 0.0, sL = 0.0, vL = 0.0, xR = 0.0, sR = 0.0, vR = 0.0;
    try {
        interpolation = makeInterpolation(strikes_, vols_, splineType_);
        ZUR_REQUIRE(!strikes_.empty(), "Error: no strikes given");
        const Interpolation1D& I = *interpolation;
        xL = strikes_.front();
        xR = strikes_.back();
        for (std::size_t i = 1; i + 1 < vols_.size(); ++i)
            ZUR_REQUIRE(vols_[i] >= 0.0, "Error: the volatility at strike "
                                             << strikes_[i] << " must not be negative, it is " << vols_[i]);
        const double volL = I.compute(xL);
        const double volR = I.compute(xR);
        // A wing is a multiple of the end variance: it needs a positive one,
        // and one that is a normal number, since the wings divide by it.
        ZUR_REQUIRE(volL > 0.0 && volR > 0.0 && std::isnormal(volL * volL) && std::isnormal(volR * volR),
                    "Error: the volatilities at the first and the last strike must be positive, they are "
                        << volL << " and " << volR);
        sL = (I.compute(xL + kSlopeStep) - volL) / kSlopeStep * 2.0 * volL;
        sR = (volR - I.compute(xR - kSlopeStep)) / kSlopeStep * 2.0 * volR;
        vL = volL * volL;
        vR = volR * volR;
    } catch (const std::runtime_error& e) {
        ZUR_THROW("Error initializing VolSliceParametrizationSpline from given data: " << e.what());
    }
    interpolation_ = std::move(interpolation);
    leftStrike_ = xL;
    leftVar_ = vL;
    leftSlope_ = sL;
    leftFactor_ = 1.0 + std::fabs(sL) * xL / vL;
    rightStrike_ = xR;
    rightVar_ = vR;
    rightSlope_ = sR;
    rightFactor_ = 1.0 + std::fabs(sR) * xR / vR;
}

double VolSliceParametrizationSpline::calcVol(double x) const {
    ZUR_REQUIRE(interpolation_, "Error: " << getClassName() << " is not initialised!");
    double vol;
    if (x < leftStrike_) {
        // 1 + |s_L| (x_L - x) / V_L, which is a_L - x (a_L - 1) / x_L also at x_L = 0.
        const double h = 1.0 + std::fabs(leftSlope_) * (leftStrike_ - x) / leftVar_;
        vol = std::sqrt(leftSlope_ > 0.0 ? leftVar_ / h : leftVar_ * h);
    } else if (x > rightStrike_) {
        const double h = rightFactor_ - (rightFactor_ - 1.0) * rightStrike_ / x;
        vol = std::sqrt(rightSlope_ > 0.0 ? rightVar_ * h : rightVar_ / h);
    } else {
        vol = interpolation_->compute(x);
    }
    // A spline may undershoot below 0 between positive nodes, and a wing
    // beyond a negative last abscissa may leave the reals.
    if (!(vol >= 0.0))
        ZUR_THROW("Error: the volatility of the slice at " << x << " is " << vol << ": it must not be negative or NaN");
    return vol;
}

double VolSliceParametrizationSpline::calcVar(double x) const {
    const double vol = calcVol(x);
    return vol * vol;
}

}  // namespace Finance
}  // namespace Zureduzad
