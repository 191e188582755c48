// Implied-volatility surface of an equity or FX underlying: a forward curve, a
// day counter for times to maturity, a parametrization in time and x-strike,
// and an optional at-the-money backbone that rescales the parametrization in
// time. The x-strike is (K - D) / (F - D) with D the discounted future cash
// dividends at expiry; callers compute it, the surface never sees strikes.
//
// createVolatilitySurfaceShiftedFwd lives in VolatilitySurfaceShiftedFwd.cpp,
// beside the class it makes; the other members in VolatilitySurface.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/Definition/DayCounter.h"
#include "Finance/MarketData/ForwardCurve.h"
#include "Finance/MarketData/MarketDataObject.h"
#include "Finance/MarketData/VolatilityParametrization.h"
#include "Finance/MarketData/VolatilityParametrizationTerm.h"
#include "Numerics/Grid/Grid1D.h"
#include "Numerics/Interpolation/Interpolation1D.h"
#include "Numerics/LinearAlgebra/Matrix.h"

namespace Zureduzad {
namespace Finance {

class VolatilitySurfaceSparse;

class VolatilitySurface : public MarketDataObject {
public:
    // Archive target: empty id, no dates, null members; runs no init.
    VolatilitySurface();
    // The general form; backBone may be null.
    VolatilitySurface(const std::string& objId, const boost::posix_time::ptime& refDate,
                      const std::shared_ptr<const ForwardCurve>& fwdCurve, DayCounter::Type dcType,
                      const std::shared_ptr<const VolatilityParametrization>& volParam,
                      const std::shared_ptr<const VolatilityParametrizationTerm>& backBone);
    // Flat surface of one positive volatility.
    VolatilitySurface(const std::string& objId, const boost::posix_time::ptime& refDate,
                      const std::shared_ptr<const ForwardCurve>& fwdCurve, DayCounter::Type dcType, double vol);
    // Term surface: ATMF volatilities at expiry dates, measured from refDate.
    VolatilitySurface(const std::string& objId, const boost::posix_time::ptime& refDate,
                      const std::shared_ptr<const ForwardCurve>& fwdCurve, DayCounter::Type dcType,
                      const std::vector<boost::posix_time::ptime>& expiries, const std::vector<double>& atmfVols);
    // SSVI surface over the same term structure with its smile parameters.
    VolatilitySurface(const std::string& objId, const boost::posix_time::ptime& refDate,
                      const std::shared_ptr<const ForwardCurve>& fwdCurve, DayCounter::Type dcType,
                      const std::vector<boost::posix_time::ptime>& expiries, const std::vector<double>& atmfVols,
                      double rho, double eta, double gamma);
    ~VolatilitySurface() override;

    std::string getClassName() const override;
    Utilities::ObjectType::Enum getObjectType() const override;  // VOLATILITY

    // The reference date.
    virtual boost::posix_time::ptime getCalibrationDate() const;

    // sigma(t, xStrike) * m(t), t the year fraction from calcDate to expiry;
    // refDate <= calcDate <= expiry.
    virtual double calcImpliedVol(const boost::posix_time::ptime& calcDate, const boost::posix_time::ptime& expiry,
                                  double xStrike) const;
    // M(i, j) = calcImpliedVol at the i-th time of timeGrid (years from
    // calcDate under dayCounter, which must be of the surface's type) and the
    // j-th x-strike, squared.
    virtual void calcImpliedVar(Numerics::LinearAlgebra::Matrix& M, const boost::posix_time::ptime& calcDate,
                                const std::shared_ptr<const DayCounter>& dayCounter,
                                const Numerics::Grid::Grid1D& timeGrid, const std::vector<double>& xStrikes,
                                const std::vector<double>& logXStrikes) const;
    // Validates the members and rebuilds the day counter (when missing) and
    // the backbone multiplier.
    virtual void init();

    const std::shared_ptr<const ForwardCurve>& getForwardCurve() const { return fwdCurve_; }
    const std::shared_ptr<const DayCounter>& getDayCounter() const { return dayCounter_; }
    const std::shared_ptr<const VolatilityParametrization>& getVolParametrization() const { return volParam_; }
    const std::shared_ptr<const VolatilityParametrizationTerm>& getBackBone() const { return backBone_; }
    std::string getDayCounterType() const;

    // The export form: the forward curve replaced by its description.
    std::shared_ptr<VolatilitySurfaceSparse> getVolatilitySurfaceSparse() const;

    // -- forward shift (defined with VolatilitySurfaceShiftedFwd) --
    // `vol` put on `fwdCurve` as a new VolatilitySurfaceShiftedFwd. A surface
    // that is forward-shifted already hands over its unshifted surface, so
    // forward shifts never nest.
    static std::shared_ptr<const VolatilitySurface> createVolatilitySurfaceShiftedFwd(
        const std::shared_ptr<const VolatilitySurface>& vol, const std::shared_ptr<const ForwardCurve>& fwdCurve);
    // -- end of forward shift --

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("MarketDataObject", cereal::base_class<MarketDataObject>(this)), CEREAL_NVP(fwdCurve_),
           CEREAL_NVP(dcType_), CEREAL_NVP(volParam_), CEREAL_NVP(backBone_));
        // Writing leaves the surface as it is, so readers on other threads are safe.
        if (Archive::is_loading::value) init();
    }

protected:
    // The backbone multiplier m(t); 1 without a backbone.
    double atmMultiplier(double t) const;

    std::shared_ptr<const ForwardCurve> fwdCurve_;
    std::shared_ptr<const DayCounter> dayCounter_;  // not persisted; built from dcType_
    std::string dcType_;
    std::shared_ptr<const VolatilityParametrization> volParam_;
    std::shared_ptr<const VolatilityParametrizationTerm> backBone_;
    std::shared_ptr<Numerics::Interpolation::Interpolation1D> atmMultiplier_;  // not persisted
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::VolatilitySurface, 0)
