// What a pricing computes beyond the price: the sensitivities and their
// reporting scales, the extra figures, and whether the pricing data is dumped.
// Pricers read the members directly; the request itself computes nothing.
#pragma once

#include <string>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>
#include <cereal/types/vector.hpp>

#include "Utilities/BaseObject.h"
#include "Utilities/DateTimeSerialization.h"

namespace Zureduzad {
namespace Finance {

class PricingRequest : public Utilities::BaseObject {
public:
    PricingRequest();

    std::string getClassName() const override { return "PricingRequest"; }
    Utilities::ObjectType::Enum getObjectType() const override { return Utilities::ObjectType::PRICING_REQUEST; }

    // Delta and gamma need a forward stickiness that allows a spot shift;
    // under the setting NONE the flag stays false and the call raises.
    void setDeltaGamma(bool delta);
    // Theta needs time shifts of curves and surfaces; under either setting NONE
    // the flag stays false and the call raises.
    void setTheta(bool theta);
    void setVega(bool vega) { vega_ = vega; }
    void setVanna(bool vanna) { vanna_ = vanna; }
    void setRho(bool rho) { rho_ = rho; }
    void setCleanPrice(bool clean) { clean_ = clean; }
    void setSpline(bool spline) { spline_ = spline; }
    void setGridSizes(bool gridSizes) { gridSizes_ = gridSizes; }
    void setPricingData(bool pricingData) { pricingData_ = pricingData; }
    void setAdditionalInformation(bool additionalInformation) { additionalInformation_ = additionalInformation; }
    void setZSpread(bool zSpread) { zSpread_ = zSpread; }
    void setYTM(bool ytm) { ytm_ = ytm; }
    void setConvexity(bool convexity) { convexity_ = convexity; }
    void setMacaulayDuration(bool macaulay) { macaulayDuration_ = macaulay; }
    // The reporting scales must be finite numbers.
    void setVegaScale(double vegaScale);
    void setRhoScale(double rhoScale);
    void setThetaScale(double thetaScale);
    // Raises unless the three reporting scales are finite numbers, as their
    // setters require; reading runs it on what it read.
    void checkScales() const;
    void setCashflowTimes(const std::vector<boost::posix_time::ptime>& cashflowTimes) { cashflowTimes_ = cashflowTimes; }

    bool delta_ = false;
    bool crossGamma_ = false;
    bool clean_ = false;
    bool rho_ = false;
    double rhoScale_ = 0.0001;
    bool vega_ = false;
    double vegaScale_ = 0.01;
    bool crossVolga_ = false;
    bool vanna_ = false;
    bool theta_ = false;
    double thetaScale_ = 1.0;
    bool spline_ = false;
    bool gridSizes_ = false;
    bool impliedVol_ = false;
    // Only persisted; no pricer sets a limit of its own.
    double managementDeltaLimit_ = 0.0;
    bool pricingData_ = false;
    bool expectedCashflows_ = false;
    bool simulationData_ = false;
    bool additionalInformation_ = false;
    bool zSpread_ = false;
    bool ytm_ = false;
    bool convexity_ = false;
    boost::posix_time::ptime maxExpectedCashflowDate_;
    std::vector<boost::posix_time::ptime> cashflowTimes_;
    bool macaulayDuration_ = false;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("BaseObject", cereal::base_class<BaseObject>(this)), CEREAL_NVP(delta_),
           CEREAL_NVP(crossGamma_), CEREAL_NVP(theta_), CEREAL_NVP(vega_), CEREAL_NVP(crossVolga_), CEREAL_NVP(vanna_),
           CEREAL_NVP(rho_), CEREAL_NVP(clean_), CEREAL_NVP(gridSizes_), CEREAL_NVP(vegaScale_), CEREAL_NVP(rhoScale_),
           CEREAL_NVP(thetaScale_), CEREAL_NVP(spline_), CEREAL_NVP(impliedVol_), CEREAL_NVP(managementDeltaLimit_),
           CEREAL_NVP(pricingData_), CEREAL_NVP(additionalInformation_), CEREAL_NVP(expectedCashflows_),
           CEREAL_NVP(simulationData_), CEREAL_NVP(maxExpectedCashflowDate_), CEREAL_NVP(cashflowTimes_),
           CEREAL_NVP(macaulayDuration_), CEREAL_NVP(zSpread_), CEREAL_NVP(ytm_), CEREAL_NVP(convexity_));
        if (Archive::is_loading::value) checkScales();
    }
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::PricingRequest, 0)
