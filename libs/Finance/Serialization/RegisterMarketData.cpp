// Persistence registrations of the MarketData unit, made when the library is loaded.
#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/Serialization/RegisterAll.h"
#include "Utilities/Log.h"

// -- includes of registered classes --
#include "Finance/MarketData/DatedCurve.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/DividendTable.h"
// Shifted, Libor and swap curves.
#include "Finance/MarketData/DiscountCurveShifted.h"
#include "Finance/MarketData/LiborCurve.h"
#include "Finance/MarketData/SwapCurve.h"
// -- end of shifted, Libor and swap curves --
// forward curves and their descriptions
#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/MarketData/EquityForwardCurveDescription.h"
#include "Finance/MarketData/FxForwardCurve.h"
#include "Finance/MarketData/FxForwardCurveDescription.h"
// credit curves
#include "Finance/MarketData/InflationIndexForwardCurve.h"
#include "Finance/MarketData/Rating.h"
#include "Finance/MarketData/RatingTransition.h"
#include "Finance/MarketData/SurvivalCurve.h"
#include "Finance/MarketData/TimeDependentRatingTransition.h"
#include "Finance/MarketData/TimeScaledRatingTransition.h"
// -- smile slices and the time-slice parametrization --
#include "Finance/MarketData/VolSliceParametrizationSSVI.h"
#include "Finance/MarketData/VolSliceParametrizationSpline.h"
#include "Finance/MarketData/VolatilityParametrizationTimeSlice.h"
// -- end of smile slices --
// -- volatility surfaces and parametrizations --
#include "Finance/MarketData/VolatilityParametrizationFlat.h"
#include "Finance/MarketData/VolatilityParametrizationSSVI.h"
#include "Finance/MarketData/VolatilityParametrizationTerm.h"
#include "Finance/MarketData/VolatilitySurface.h"
#include "Finance/MarketData/VolatilitySurfaceSparse.h"
// -- end of volatility surfaces and parametrizations --

// -- registrations --
// The dated curves write the market-data entries inside their "BaseDatedCurve"
// node, so their relation to MarketDataObject is made here, not by a base node.
CEREAL_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::DatedCurve, "Finance::DatedCurve")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::MarketDataObject, Zureduzad::Finance::DatedCurve)
CEREAL_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::DiscountCurve, "Finance::DiscountCurve")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::MarketDataObject, Zureduzad::Finance::DiscountCurve)
CEREAL_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::DividendTable, "Finance::DividendTable")
// Shifted, Libor and swap curves. The shifted curve and the Libor curve are
// related to their bases by the base nodes they write. The swap curve has no
// name: it is written only behind a pointer of its own class. The indices that
// the Libor and swap curves persist write a BaseUnderlying node.
CEREAL_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::DiscountCurveShifted, "Finance::DiscountCurveShifted")
CEREAL_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::LiborCurve, "Finance::LiborCurve")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::MarketDataObject, Zureduzad::Finance::SwapCurve)
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Utilities::BaseObject, Zureduzad::Finance::BaseUnderlying)
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::BaseUnderlying, Zureduzad::Finance::LiborIndex)
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::BaseUnderlying, Zureduzad::Finance::SwapIndex)
// -- end of shifted, Libor and swap curves --

// -- forward curves and their descriptions --
// ForwardCurve writes its market-data entries inside its "BaseDatedCurve" node,
// so its relation to MarketDataObject is made here; the other relations follow
// from the base-class nodes.
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::MarketDataObject, Zureduzad::Finance::ForwardCurve)
CEREAL_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::EquityForwardCurve, "Finance::EquityForwardCurve")
CEREAL_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::FxForwardCurve, "Finance::FxForwardCurve")
CEREAL_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::EquityForwardCurveDescription,
                               "Finance::EquityForwardCurveDescription")
CEREAL_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::FxForwardCurveDescription, "Finance::FxForwardCurveDescription")
// -- end of forward curves --

// -- credit curves --
CEREAL_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::SurvivalCurve, "Finance::SurvivalCurve")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::MarketDataObject, Zureduzad::Finance::SurvivalCurve)
CEREAL_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::Rating, "Finance::Rating")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::MarketDataObject, Zureduzad::Finance::RatingTransitionBase)
CEREAL_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::RatingTransition, "Finance::RatingTransition")
CEREAL_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::TimeDependentRatingTransition,
                               "Finance::TimeDependentRatingTransition")
// Calibrated time-dependent transitions hold time-scaled slices.
CEREAL_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::TimeScaledRatingTransition, "Finance::TimeScaledRatingTransition")
CEREAL_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::InflationIndexForwardCurve, "Finance::InflationIndexForwardCurve")
// -- credit curves end --

// -- smile slices and the time-slice parametrization --
// The slices relate to their base through the base node they write; no
// relation leads from Clonable to the slice base.
CEREAL_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::VolSliceParametrizationSSVI, "Finance::VolSliceParametrizationSSVI")
CEREAL_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::VolSliceParametrizationSpline,
                               "Finance::VolSliceParametrizationSpline")
CEREAL_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::VolatilityParametrizationTimeSlice,
                               "Finance::VolatilityParametrizationTimeSlice")
// -- end of smile slices --
// -- volatility surfaces and parametrizations --
// The surfaces relate to MarketDataObject and the parametrizations to their
// bases through the base-class nodes they write. The parametrizations have no
// relation up to Clonable: they are written behind parametrization pointers.
CEREAL_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::VolatilitySurface, "Finance::VolatilitySurface")
CEREAL_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::VolatilitySurfaceSparse, "Finance::VolatilitySurfaceSparse")
CEREAL_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::VolatilityParametrizationFlat,
                               "Finance::VolatilityParametrizationFlat")
CEREAL_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::VolatilityParametrizationTerm,
                               "Finance::VolatilityParametrizationTerm")
CEREAL_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::VolatilityParametrizationSSVI,
                               "Finance::VolatilityParametrizationSSVI")
// -- end of volatility surfaces and parametrizations --

namespace Zureduzad {
namespace Finance {

void RegisterAll::registerMarketData() const { ZUR_LOG(DEBUG) << "MarketData registered."; }

}  // namespace Finance
}  // namespace Zureduzad
