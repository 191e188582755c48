// Persistence registrations of the Pricing unit, made when the library is loaded.
#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/Serialization/PolymorphicBinding.h"
#include "Finance/Serialization/RegisterAll.h"
#include "Utilities/Log.h"

// -- includes of registered classes --
// -- cap --
#include "Finance/Specification/CapSpecification.h"
// -- end of cap --
// -- requests, results and parameters --
#include "Finance/PathGeneration/PathGeneratorParameter.h"
#include "Finance/Pricing/Black76PricingData.h"
#include "Finance/Pricing/BondPricingParameter.h"
#include "Finance/Pricing/CallableBondPdePricingParameter.h"
#include "Finance/Pricing/ComboPricingData.h"
#include "Finance/Pricing/InterestRateSwapPricingParameter.h"
#include "Finance/Pricing/MonteCarloPricingParameter.h"
#include "Finance/Pricing/PdePricingParameter.h"
#include "Finance/Pricing/PricingParameter.h"
#include "Finance/Pricing/PricingRequest.h"
#include "Finance/Pricing/PricingResults.h"
// -- end of requests, results and parameters --
// -- local-volatility PDE pricing data --
#include "Finance/Pricing/LocalVolPdePricingData.h"
// -- end of local-volatility PDE pricing data --
// -- analytic rate options --
#include "Finance/Pricing/AnalyticCapPricer.h"
#include "Finance/Pricing/ZureduzaDwaptionPricer.h"
// -- end of analytic rate options --
// -- swap and FRA pricing data --
#include "Finance/Pricing/ForwardRateAgreementPricingData.h"
#include "Finance/Pricing/InterestRateSwapLegPricingData.h"
#include "Finance/Pricing/InterestRateSwapPricingData.h"
// -- end of swap and FRA pricing data --
// -- bond and inflation-linked bond pricing data --
#include "Finance/Pricing/BondPricingData.h"
#include "Finance/Pricing/InflationLinkedBondPricingData.h"
// -- end of bond and inflation-linked bond pricing data --
// -- callable-bond PDE pricing data --
#include "Finance/Pricing/CallableBondPdePricingData.h"
// -- end of callable-bond PDE pricing data --
// -- local-volatility Monte Carlo pricing data --
#include "Finance/Pricing/LocalVolMonteCarloPricingData.h"
#include "Finance/Pricing/StochasticVolMonteCarloPricingData.h"
// -- end of local-volatility Monte Carlo pricing data --
// -- Asian risk-control pricing data --
#include "Finance/Pricing/AsianRiskControlPricingData.h"
// -- end of Asian risk-control pricing data --

// -- registrations --
// -- cap --
// Carried inside the cap pricer's data, behind pointers of its own type: a
// relation, no name.
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::BaseSpecification, Zureduzad::Finance::CapSpecification)
// -- end of cap --
// -- requests, results and parameters --
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::PricingRequest, "Finance::PricingRequest")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::PricingResults, "Finance::PricingResults")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::Black76PricingData, "Finance::Black76PricingData")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::ComboPricingData, "Finance::ComboPricingData")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::PricingParameter, "Finance::PricingParameter")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::PdePricingParameter, "Finance::PdePricingParameter")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::MonteCarloPricingParameter, "Finance::MonteCarloPricingParameter")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::BondPricingParameter, "Finance::BondPricingParameter")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::CallableBondPdePricingParameter,
                                "Finance::CallableBondPdePricingParameter")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::InterestRateSwapPricingParameter,
                                "Finance::InterestRateSwapPricingParameter")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::PathGeneration::PathGeneratorParameter,
                                "Finance::PathGeneration::PathGeneratorParameter")
// -- end of requests, results and parameters --
// -- local-volatility PDE pricing data --
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::LocalVolPdePricingData, "Finance::LocalVolPdePricingData")
// -- end of local-volatility PDE pricing data --
// -- analytic rate options --
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::ZureduzaDwaptionPricingData, "Finance::ZureduzaDwaptionPricingData")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::AnalyticCapPricingData, "Finance::AnalyticCapPricingData")
// -- end of analytic rate options --
// -- swap and FRA pricing data --
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::InterestRateSwapPricingData, "Finance::InterestRateSwapPricingData")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::InterestRateSwapLegPricingData,
                                "Finance::InterestRateSwapLegPricingData")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::InterestRateSwapFloatLegPricingData,
                                "Finance::InterestRateSwapFloatLegPricingData")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::ForwardRateAgreementPricingData,
                                "Finance::ForwardRateAgreementPricingData")
// -- end of swap and FRA pricing data --
// -- bond and inflation-linked bond pricing data --
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::BondPricingData, "Finance::BondPricingData")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::InflationLinkedBondPricingData,
                                "Finance::InflationLinkedBondPricingData")
// -- end of bond and inflation-linked bond pricing data --
// -- callable-bond PDE pricing data --
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::CallableBondPdePricingData, "Finance::CallableBondPdePricingData")
// -- end of callable-bond PDE pricing data --
// -- local-volatility Monte Carlo pricing data --
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::LocalVolMonteCarloPricingData,
                                "Finance::LocalVolMonteCarloPricingData")
// -- end of local-volatility Monte Carlo pricing data --
// -- stochastic-volatility Monte Carlo pricing data --
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::StochasticVolMonteCarloPricingData,
                                "Finance::StochasticVolMonteCarloPricingData")
// -- end of stochastic-volatility Monte Carlo pricing data --
// -- Asian risk-control pricing data --
// Registered so that the dump written after a failed pricing holds the data.
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::AsianRiskControlPricingData,
                                "Finance::AsianRiskControlPricingData")
// -- end of Asian risk-control pricing data --

namespace Zureduzad {
namespace Finance {

void RegisterAll::registerPricing() const { ZUR_LOG(DEBUG) << "Pricing registered."; }

}  // namespace Finance
}  // namespace Zureduzad
