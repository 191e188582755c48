// The callable-bond PDE pricer and its pricing data. The short-rate model
// has no proxy class and crosses as an opaque handle.
%{
#include "Finance/Pricing/CallableBondPdePricer.h"
#include "Finance/Pricing/CallableBondPdePricingData.h"
%}

%shared_ptr(Zureduzad::Finance::CallableBondPdePricer)
// Read as a copy of the pointer, so that the handle keeps the model alive.
%naturalvar Zureduzad::Finance::CallableBondPdePricingData::model;

namespace Zureduzad {
namespace Finance {

class ShortRateModel1D;

class CallableBondPdePricingData : public BasePricingData {
public:
    CallableBondPdePricingData();
    std::string getClassName() const;
    std::shared_ptr<const CallableBondSpecification> spec;
    std::shared_ptr<const DiscountCurve> riskfreeCurve;
    std::shared_ptr<const ShortRateModel1D> model;
    std::shared_ptr<const BaseDatedCurve> recovery;
    std::shared_ptr<const SurvivalCurve> sc;
    std::shared_ptr<const CallableBondPdePricingParameter> param;
    std::shared_ptr<const Rating> issuerRating;
    std::shared_ptr<const RatingTransitionBase> transition;
    double pastFixing;
};

%extend CallableBondPdePricingData {
    // The same object seen as callable-bond PDE data; None for other data.
    static std::shared_ptr<Zureduzad::Finance::CallableBondPdePricingData> create_from(
        std::shared_ptr<Zureduzad::Finance::BasePricingData> p) {
        return std::dynamic_pointer_cast<Zureduzad::Finance::CallableBondPdePricingData>(p);
    }
}

class CallableBondPdePricer : public BasePricer {
public:
    CallableBondPdePricer();
    std::string getClassName() const;
};

}  // namespace Finance
}  // namespace Zureduzad
