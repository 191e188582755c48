// Persistence registrations of the Specifications unit, made when the library is loaded.
#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/Serialization/PolymorphicBinding.h"
#include "Finance/Serialization/RegisterAll.h"
#include "Utilities/Log.h"

// -- includes of registered classes --
#include "Finance/Specification/AmericanVanillaSpecification.h"
#include "Finance/Specification/BarrierSpecification.h"
#include "Finance/Specification/BaseSpecification.h"
#include "Finance/Specification/BondSpecification.h"
#include "Finance/Specification/ComboSpecification.h"
#include "Finance/Specification/EuropeanVanillaSpecification.h"
#include "Finance/Specification/OpenEndTurboSpecification.h"
#include "Finance/Specification/RainbowSpecification.h"
#include "Finance/Specification/TrackerSpecification.h"
#include "Finance/Specification/LifecycleBarrierHitEvent.h"
// Swap legs and notional structures.
#include "Finance/Specification/ConstNotionalStructure.h"
#include "Finance/Specification/IrFixedLegSpecification.h"
#include "Finance/Specification/IrFloatLegSpecification.h"
#include "Finance/Specification/IrOISLegSpecification.h"
#include "Finance/Specification/ResettingNotionalStructure.h"
#include "Finance/Specification/VariableNotionalStructure.h"
// Rates products.
#include "Finance/Specification/DepositSpecification.h"
#include "Finance/Specification/ForwardRateAgreementSpecification.h"
#include "Finance/Specification/InterestRateBasisSwapSpecification.h"
#include "Finance/Specification/InterestRateSwapSpecification.h"
#include "Finance/Specification/SwaptionSpecification.h"
// Bonds.
#include "Finance/Specification/CallableBondSpecification.h"

// -- registrations --
// Every product is written through a pointer to its base specification or to a BaseObject.
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Utilities::BaseObject, Zureduzad::Finance::BaseSpecification)

#define ZUR_REGISTER_SPECIFICATION(Class, Base)                                                \
    TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::Class, "Finance::" #Class)                \
    CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::Base, Zureduzad::Finance::Class)

ZUR_REGISTER_SPECIFICATION(EuropeanVanillaSpecification, BaseSpecification)
ZUR_REGISTER_SPECIFICATION(AmericanVanillaSpecification, EuropeanVanillaSpecification)
ZUR_REGISTER_SPECIFICATION(TrackerSpecification, EuropeanVanillaSpecification)
ZUR_REGISTER_SPECIFICATION(OpenEndTurboSpecification, EuropeanVanillaSpecification)
ZUR_REGISTER_SPECIFICATION(BarrierSpecification, BaseSpecification)
ZUR_REGISTER_SPECIFICATION(ComboSpecification, BaseSpecification)
ZUR_REGISTER_SPECIFICATION(BondSpecification, BaseSpecification)
ZUR_REGISTER_SPECIFICATION(RainbowSpecification, BaseSpecification)
// The Monte Carlo pricers hold a rainbow description through its interface.
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::LocalVolMonteCarloSpecification,
                                     Zureduzad::Finance::RainbowSpecification)

// Lifecycle events: a plain event is written as its own class, a barrier hit under its name.
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::LifecycleBarrierHitEvent, "Finance::LifecycleBarrierHitEvent")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::BaseLifecycleEvent,
                                     Zureduzad::Finance::LifecycleBarrierHitEvent)

// Swap legs: related to IrSwapLegSpecification through the base node each writes.
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::IrFixedLegSpecification, "Finance::IrFixedLegSpecification")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::IrFloatLegSpecification, "Finance::IrFloatLegSpecification")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::IrOISLegSpecification, "Finance::IrOISLegSpecification")
// Notional structures write no base node: their relations are declared.
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::ConstNotionalStructure, "Finance::ConstNotionalStructure")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::VariableNotionalStructure, "Finance::VariableNotionalStructure")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::ResettingNotionalStructure, "Finance::ResettingNotionalStructure")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::NotionalStructure, Zureduzad::Finance::ConstNotionalStructure)
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::NotionalStructure, Zureduzad::Finance::VariableNotionalStructure)
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::NotionalStructure, Zureduzad::Finance::ResettingNotionalStructure)
// -- end of swap legs and notional structures --

// -- rates products --
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::InterestRateSwapSpecification,
                                "Finance::InterestRateSwapSpecification")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::InterestRateBasisSwapSpecification,
                                "Finance::InterestRateBasisSwapSpecification")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::DepositSpecification, "Finance::DepositSpecification")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::ForwardRateAgreementSpecification,
                                "Finance::ForwardRateAgreementSpecification")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::SwaptionSpecification, "Finance::SwaptionSpecification")
// -- end of rates products --

// -- bonds --
// The bond itself is registered with the single-underlying products above; its
// coupon schedule is written inside it. Inflation-linked and convertible bonds
// are not persisted.
ZUR_REGISTER_SPECIFICATION(CallableBondSpecification, BondSpecification)
// -- end of bonds --

// -- structured products: express-plus and risk control --
#include "Finance/Specification/AsianRiskControlSpecification.h"
#include "Finance/Specification/ExpressPlusSpecification.h"
#include "Finance/Specification/RiskControlStrategy.h"
// The risk-control product writes its Asian vanilla base node, whose own
// BaseSpecification node relates it to BaseObject.
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::BaseSpecification,
                                     Zureduzad::Finance::AsianVanillaSpecification)
ZUR_REGISTER_SPECIFICATION(AsianRiskControlSpecification, AsianVanillaSpecification)
// The express-plus is held through its base specification and through the
// Monte Carlo interface, whose relation is declared.
ZUR_REGISTER_SPECIFICATION(ExpressPlusSpecification, BaseSpecification)
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::LocalVolMonteCarloSpecification,
                                     Zureduzad::Finance::ExpressPlusSpecification)
// The strategy is written through a pointer of its own class, which needs no
// name; it is related to its root all the same.
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Utilities::Clonable, Zureduzad::Finance::RiskControlStrategy)
// -- end of structured products: express-plus and risk control --

namespace Zureduzad {
namespace Finance {

void RegisterAll::registerSpecifications() const { ZUR_LOG(DEBUG) << "Specifications registered."; }

}  // namespace Finance
}  // namespace Zureduzad
