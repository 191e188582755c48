// The callable-bond PDE pricer and its pricing data. The short-rate model
// crosses as a model proxy that shares the model with the data.
%{
#include "Finance/Pricing/CallableBondPdePricer.h"
#include "Finance/Pricing/CallableBondPdePricingData.h"
%}

%shared_ptr(Zureduzad::Finance::CallableBondPdePricer)

namespace Zureduzad {
namespace Finance {

class CallableBondPdePricingData : public BasePricingData {
public:
    CallableBondPdePricingData();
    std::string getClassName() const;
    std::shared_ptr<const CallableBondSpecification> spec;
    std::shared_ptr<const DiscountCurve> riskfreeCurve;
    std::shared_ptr<const BaseDatedCurve> recovery;
    std::shared_ptr<const SurvivalCurve> sc;
    std::shared_ptr<const CallableBondPdePricingParameter> param;
    std::shared_ptr<const Rating> issuerRating;
    std::shared_ptr<const RatingTransitionBase> transition;
    double pastFixing;
};

%extend CallableBondPdePricingData {
    // The model proxy holds its own share of the model, so that it stays alive
    // after the data has gone; the model is set from any model proxy that holds
    // a short-rate model. The flat functions keep the names of member
    // accessors; the proxy's property `model` calls them.
    std::shared_ptr<const Zureduzad::Finance::BaseModel> model_get() const { return $self->model; }
    void model_set(const std::shared_ptr<const Zureduzad::Finance::BaseModel>& model) {
        auto shortRate = std::dynamic_pointer_cast<const Zureduzad::Finance::ShortRateModel1D>(model);
        ZUR_REQUIRE(!model || shortRate,
                    "CallableBondPdePricingData.model: the model " + model->getObjectId() + " is not a short-rate model");
        $self->model = shortRate;
    }
    %pythoncode %{
        model = property(model_get, model_set)
    %}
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
