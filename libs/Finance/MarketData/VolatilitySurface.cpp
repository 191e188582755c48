#include "Finance/MarketData/VolatilitySurface.h"

#include <cmath>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/MarketData/ForwardCurveDescription.h"
#include "Finance/MarketData/VolatilityParametrizationFlat.h"
#include "Finance/MarketData/VolatilityParametrizationSSVI.h"
#include "Finance/MarketData/VolatilitySurfaceSparse.h"
#include "Numerics/Interpolation/Interpolation1D_Factory.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;
using Numerics::Grid::Grid1D;
namespace Interpolation = Numerics::Interpolation;
namespace Extrapolation = Numerics::Extrapolation;

namespace {

// Year fractions from refDate to each expiry under a day counter of type dcType.
std::vector<double> expiryTimes(const ptime& refDate, DayCounter::Type dcType, const std::vector<ptime>& expiries) {
    const DayCounter dc(dcType);
    std::vector<double> times;
    times.reserve(expiries.size());
    for (const ptime& expiry : expiries) {
        ZUR_ASSERT(!expiry.is_special(), "Expiry " << expiry << " of a volatility surface is not a date-time");
        times.push_back(dc.yf(refDate, expiry));
    }
    return times;
}

// What the errors of a calculation date before the surface's own date add:
// the surface, both dates and what to do.
std::string beforeRefDateAdvice(const std::string& objId, const ptime& calcDate, const ptime& refDate) {
    return " VolatilitySurface '" + objId + "' is dated " + isoMessageText(refDate) + ", after the calculation date " +
           isoMessageText(calcDate) + ": use it on or after " + isoMessageText(refDate) +
           ", or use a surface dated on or before the calculation date";
}

// The flat parametrization of surface objId, its volatility checked first so
// that the error names the surface.
std::shared_ptr<const VolatilityParametrization> flatParametrization(const std::string& objId, double vol) {
    VolatilityParametrizationFlat::requirePositive(vol, "surface '" + objId + "'");
    return std::make_shared<VolatilityParametrizationFlat>(vol);
}

}  // namespace

VolatilitySurface::VolatilitySurface() = default;

VolatilitySurface::VolatilitySurface(const std::string& objId, const ptime& refDate,
                                     const std::shared_ptr<const ForwardCurve>& fwdCurve, DayCounter::Type dcType,
                                     const std::shared_ptr<const VolatilityParametrization>& volParam,
                                     const std::shared_ptr<const VolatilityParametrizationTerm>& backBone)
    : MarketDataObject(objId, refDate),
      fwdCurve_(fwdCurve),
      dcType_(DayCounter::toString(dcType)),
      volParam_(volParam),
      backBone_(backBone) {
    init();
}

VolatilitySurface::VolatilitySurface(const std::string& objId, const ptime& refDate,
                                     const std::shared_ptr<const ForwardCurve>& fwdCurve, DayCounter::Type dcType,
                                     double vol)
    : VolatilitySurface(objId, refDate, fwdCurve, dcType, flatParametrization(objId, vol), nullptr) {}

VolatilitySurface::VolatilitySurface(const std::string& objId, const ptime& refDate,
                                     const std::shared_ptr<const ForwardCurve>& fwdCurve, DayCounter::Type dcType,
                                     const std::vector<ptime>& expiries, const std::vector<double>& atmfVols)
    : VolatilitySurface(
          objId, refDate, fwdCurve, dcType,
          std::make_shared<VolatilityParametrizationTerm>(expiryTimes(refDate, dcType, expiries), atmfVols), nullptr) {}

VolatilitySurface::VolatilitySurface(const std::string& objId, const ptime& refDate,
                                     const std::shared_ptr<const ForwardCurve>& fwdCurve, DayCounter::Type dcType,
                                     const std::vector<ptime>& expiries, const std::vector<double>& atmfVols,
                                     double rho, double eta, double gamma)
    : VolatilitySurface(objId, refDate, fwdCurve, dcType,
                        std::make_shared<VolatilityParametrizationSSVI>(expiryTimes(refDate, dcType, expiries),
                                                                        atmfVols, rho, eta, gamma),
                        nullptr) {}

VolatilitySurface::~VolatilitySurface() = default;

std::string VolatilitySurface::getClassName() const { return "VolatilitySurface"; }

Utilities::ObjectType::Enum VolatilitySurface::getObjectType() const { return Utilities::ObjectType::VOLATILITY; }

ptime VolatilitySurface::getCalibrationDate() const { return validFrom_; }

std::string VolatilitySurface::getDayCounterType() const {
    ZUR_REQUIRE(dayCounter_, "Error: VolatilitySurface " << objId_ << " is not initialised!");
    return DayCounter::toString(dayCounter_->getType());
}

void VolatilitySurface::init() {
    ZUR_ASSERT(fwdCurve_, "ForwardCurve cannot be NULL");
    ZUR_ASSERT(!validFrom_.is_special(),
               "Reference date " << validFrom_ << " of VolatilitySurface " << objId_ << " is not a date-time");
    ZUR_ASSERT(!(validFrom_ < fwdCurve_->getRefDate()),
               "VolatilitySurface(): refDate >= refDate of fwdCurve required!");
    ZUR_ASSERT(volParam_, "volatility parametrization must not be null!");

    std::shared_ptr<Interpolation::Interpolation1D> multiplier;
    if (backBone_) {
        // m_i = backbone ATMF vol / parametrization ATMF vol at the backbone
        // times, linear in between and flat outside, so that m stays positive.
        const std::vector<double>& t = backBone_->expiryTimes();
        const std::vector<double>& v = backBone_->atmfVols();
        ZUR_ASSERT(!t.empty() && t.size() == v.size(), "Error: the backbone has no expiry times!");
        std::vector<double> m(t.size());
        for (std::size_t i = 0; i < t.size(); ++i) {
            m[i] = v[i] / volParam_->calcImpliedVol(t[i], 1.0);
            ZUR_ASSERT(m[i] > 0.0 && std::isfinite(m[i]),
                       "Error: backbone multiplier at time " << t[i] << " must be positive and finite, is " << m[i]);
        }
        multiplier = Interpolation::Interpolation1D_Factory::create(t.size() > 1 ? Interpolation::LINEAR
                                                                                   : Interpolation::CONSTANT,
                                                                    Grid1D(t), m, Extrapolation::CONSTANT);
    } else {
        multiplier = Interpolation::Interpolation1D_Factory::create(Interpolation::CONSTANT, Grid1D({0.0}), {1.0},
                                                                    Extrapolation::CONSTANT);
    }
    if (!dayCounter_) dayCounter_ = std::make_shared<const DayCounter>(dcType_);
    atmMultiplier_ = multiplier;
}

double VolatilitySurface::atmMultiplier(double t) const { return backBone_ ? atmMultiplier_->compute(t) : 1.0; }

double VolatilitySurface::calcImpliedVol(const ptime& calcDate, const ptime& expiry, double xStrike) const {
    ZUR_ASSERT(!calcDate.is_special() && !expiry.is_special(),
               "VolatilitySurface::calcImpliedVol(): calcDate " << calcDate << " and expiry " << expiry
                                                                << " must be date-times");
    ZUR_ASSERT(!(calcDate < validFrom_), "VolatilitySurface::calcImpliedVol(): calcDate<refDate not possible!"
                                             << beforeRefDateAdvice(objId_, calcDate, validFrom_));
    ZUR_ASSERT(!(expiry < calcDate), "VolatilitySurface::calcImpliedVol(): calcDate>expiry not possible!");
    const double t = dayCounter_->yf(calcDate, expiry);
    return volParam_->calcImpliedVol(t, xStrike) * atmMultiplier(t);
}

void VolatilitySurface::calcImpliedVar(Numerics::LinearAlgebra::Matrix& M, const ptime& calcDate,
                                       const std::shared_ptr<const DayCounter>& dayCounter, const Grid1D& timeGrid,
                                       const std::vector<double>& xStrikes,
                                       const std::vector<double>& logXStrikes) const {
    ZUR_ASSERT(!calcDate.is_special(), "calcDate " << calcDate << " must be a date-time");
    ZUR_ASSERT(!(calcDate < validFrom_),
               "calcDate<refDate not possible!" << beforeRefDateAdvice(objId_, calcDate, validFrom_));
    ZUR_ASSERT(dayCounter, "day counter must not be null!");
    ZUR_ASSERT(dayCounter->getType() == dayCounter_->getType(), "inconsistent day counter!");
    volParam_->calcImpliedVar(M, timeGrid, xStrikes, logXStrikes);
    if (!backBone_) return;
    const std::size_t nx = M.size2();
    for (std::size_t i = 0; i < M.size1(); ++i) {
        const double m = atmMultiplier_->compute(timeGrid[i]);
        const double m2 = m * m;
        for (std::size_t j = 0; j < nx; ++j) M(i, j) *= m2;
    }
}

std::shared_ptr<VolatilitySurfaceSparse> VolatilitySurface::getVolatilitySurfaceSparse() const {
    std::shared_ptr<const ForwardCurveDescription> description(fwdCurve_->getForwardCurveDescription());
    const std::string dcName = DayCounter::toString(DayCounter::fromString(dcType_));
    return std::make_shared<VolatilitySurfaceSparse>(objId_, validFrom_, description, dcName, volParam_, backBone_);
}

}  // namespace Finance
}  // namespace Zureduzad
