// Monte Carlo pricer of the products that convert into the rainbow
// description, under one stochastic-volatility model per underlying (Heston,
// say), each wrapped into a Buehler dividend model over the forward curve of
// that underlying's volatility surface. The spots and variances of all
// underlyings are driven by one constant-correlation generator. It writes the
// price only: no sensitivities, no quanto products.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>

#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/VolatilitySurface.h"
#include "Finance/Model/BaseModel.h"
#include "Finance/Pricing/BasePricer.h"
#include "Finance/Pricing/MonteCarloPricingParameter.h"
#include "Finance/Pricing/PricingRequest.h"
#include "Finance/Pricing/PricingResults.h"
#include "Finance/Specification/RainbowSpecification.h"
#include "Numerics/LinearAlgebra/Matrix.h"

namespace Zureduzad {
namespace Finance {

class StochasticVolMonteCarloPricer : public BasePricer {
public:
    typedef Numerics::LinearAlgebra::Matrix Matrix;
    typedef std::vector<std::shared_ptr<const VolatilitySurface> > Surfaces;
    typedef std::vector<std::shared_ptr<const BaseModel> > Models;

    std::string getClassName() const override { return "StochasticVolMonteCarloPricer"; }
    std::unique_ptr<BasePricer> create() const override;
    // The local-volatility Monte Carlo pricer's inputs with this pricer's own
    // parameter, and per underlying (ids ascending, as the surfaces) the
    // Heston model filed in the calibration storage, with the valuation date
    // and the request. The cross correlations are left 0 x 0, to be derived
    // from the spot correlations.
    std::shared_ptr<BasePricingData> getPricingData(CalibrationStorage& storage, const boost::posix_time::ptime& valDate,
                                                    std::shared_ptr<const BaseSpecification> spec,
                                                    const MarketDataManager& marketData,
                                                    const ParameterManager& parameters,
                                                    const std::shared_ptr<const PricingRequest>& request) const override;
    // Converts the product with the data's past fixings and prices it, each
    // surface, model and per-underlying input matched to its underlying by
    // name whatever the order of the data's lists; refuses an underlying
    // without its surface or its model, naming it.
    void priceImpl(PricingResults& results, const std::shared_ptr<const BasePricingData>& data) const override;
    // Computes the price only.
    DeclaredGreeks declaredGreeks(const BasePricingData&) const override { return DeclaredGreeks(); }

    // Simulates the product under the models. models, vols and fxVols are in
    // the order of the specification's underlying ids, ascending, as are the
    // rows and columns of the three correlation matrices (the two cross
    // matrices 0 x 0 to derive them). Writes the price (no standard error),
    // scaled by the share ratio.
    static void price(PricingResults& results, const Models& models, const boost::posix_time::ptime& valDate,
                      const std::shared_ptr<const RainbowSpecification>& spec, const Surfaces& vols,
                      const std::vector<double>& qtoCorrs, const Surfaces& fxVols,
                      const std::shared_ptr<const DiscountCurve>& dsc, const Matrix& spotCorrelation,
                      const Matrix& spotVarianceCorrelation, const Matrix& varianceVarianceCorrelation,
                      const PricingRequest& request, const MonteCarloPricingParameter& param);

    // Refuses a model the Monte Carlo pricers cannot simulate as an equity's
    // stochastic variance: an empty one, one of another type than HESTON
    // (the error names its type), and a Heston model whose values are not
    // finite, whose variances or volatility of variance are negative or whose
    // correlation lies outside [-1, 1]. who: the pricer, for the message.
    static void checkHestonModel(const std::shared_ptr<const BaseModel>& model, const std::string& who);
};

}  // namespace Finance
}  // namespace Zureduzad
