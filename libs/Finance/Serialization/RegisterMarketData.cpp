// Persistence registrations of the MarketData unit, made when the library is loaded.
#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/Serialization/PolymorphicBinding.h"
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
// -- volatility scenario surfaces --
#include "Finance/MarketData/VolatilitySurfaceShiftedFwd.h"
// -- end of volatility scenario surfaces --

// rates volatility
#include "Finance/MarketData/CapletVolatilitySurface.h"
#include "Finance/MarketData/CapletVolatilitySurfaceShiftedCurve.h"
#include "Finance/MarketData/RatesVolatilityCubeParametrizationFlat.h"
#include "Finance/MarketData/RatesVolatilityCubeParametrizationTimeSlice.h"
#include "Finance/MarketData/RatesVolatilitySurfaceParametrizationFlat.h"
#include "Finance/MarketData/RatesVolatilitySurfaceParametrizationTimeSlice.h"
#include "Finance/MarketData/SwaptionVolatilityCube.h"
#include "Finance/MarketData/SwaptionVolatilityCubeShiftedCurve.h"
// -- end of rates volatility --

// -- registrations --
// The dated curves write the market-data entries inside their "BaseDatedCurve"
// node, so their relation to MarketDataObject is made here, not by a base node.
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::DatedCurve, "Finance::DatedCurve")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::MarketDataObject, Zureduzad::Finance::DatedCurve)
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::DiscountCurve, "Finance::DiscountCurve")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::MarketDataObject, Zureduzad::Finance::DiscountCurve)
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::DividendTable, "Finance::DividendTable")
// Shifted, Libor and swap curves. The shifted curve and the Libor curve are
// related to their bases by the base nodes they write. The swap curve has no
// name: it is written only behind a pointer of its own class. The indices that
// the Libor and swap curves persist write a BaseUnderlying node.
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::DiscountCurveShifted, "Finance::DiscountCurveShifted")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::LiborCurve, "Finance::LiborCurve")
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
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::EquityForwardCurve, "Finance::EquityForwardCurve")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::FxForwardCurve, "Finance::FxForwardCurve")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::EquityForwardCurveDescription,
                                "Finance::EquityForwardCurveDescription")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::FxForwardCurveDescription, "Finance::FxForwardCurveDescription")
// -- end of forward curves --

// -- credit curves --
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::SurvivalCurve, "Finance::SurvivalCurve")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::MarketDataObject, Zureduzad::Finance::SurvivalCurve)
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::Rating, "Finance::Rating")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::MarketDataObject, Zureduzad::Finance::RatingTransitionBase)
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::RatingTransition, "Finance::RatingTransition")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::TimeDependentRatingTransition,
                                "Finance::TimeDependentRatingTransition")
// Calibrated time-dependent transitions hold time-scaled slices.
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::TimeScaledRatingTransition, "Finance::TimeScaledRatingTransition")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::InflationIndexForwardCurve, "Finance::InflationIndexForwardCurve")
// -- credit curves end --

// -- smile slices and the time-slice parametrization --
// The slices relate to their base through the base node they write; no
// relation leads from Clonable to the slice base.
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::VolSliceParametrizationSSVI, "Finance::VolSliceParametrizationSSVI")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::VolSliceParametrizationSpline,
                                "Finance::VolSliceParametrizationSpline")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::VolatilityParametrizationTimeSlice,
                                "Finance::VolatilityParametrizationTimeSlice")
// -- end of smile slices --
// -- volatility surfaces and parametrizations --
// The surfaces relate to MarketDataObject and the parametrizations to their
// bases through the base-class nodes they write. The parametrizations have no
// relation up to Clonable: they are written behind parametrization pointers.
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::VolatilitySurface, "Finance::VolatilitySurface")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::VolatilitySurfaceSparse, "Finance::VolatilitySurfaceSparse")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::VolatilityParametrizationFlat,
                                "Finance::VolatilityParametrizationFlat")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::VolatilityParametrizationTerm,
                                "Finance::VolatilityParametrizationTerm")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::VolatilityParametrizationSSVI,
                                "Finance::VolatilityParametrizationSSVI")
// -- end of volatility surfaces and parametrizations --
// -- volatility scenario surfaces --
// The forward-shifted surface is related to VolatilitySurface by its base node.
// The parallel- and bucket-shifted surfaces are transient and never persisted.
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::VolatilitySurfaceShiftedFwd, "Finance::VolatilitySurfaceShiftedFwd")
// -- end of volatility scenario surfaces --

// -- rates volatility --
// Cubes and caplet surfaces relate to their interfaces through their base
// nodes; the parametrizations only to their own interfaces, never to Clonable.
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::MarketDataObject,
                                     Zureduzad::Finance::AbstractCapletVolatilitySurface)
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::MarketDataObject,
                                     Zureduzad::Finance::AbstractSwaptionVolatilityCube)
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::CapletVolatilitySurface, "Finance::CapletVolatilitySurface")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::CapletVolatilitySurfaceShiftedCurve,
                                "Finance::CapletVolatilitySurfaceShiftedCurve")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::SwaptionVolatilityCube, "Finance::SwaptionVolatilityCube")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::SwaptionVolatilityCubeShiftedCurve,
                                "Finance::SwaptionVolatilityCubeShiftedCurve")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::RatesVolatilityCubeParametrizationFlat,
                                "Finance::RatesVolatilityCubeParametrizationFlat")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::RatesVolatilitySurfaceParametrizationFlat,
                                "Finance::RatesVolatilitySurfaceParametrizationFlat")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::RatesVolatilityCubeParametrizationTimeSlice,
                                "Finance::RatesVolatilityCubeParametrizationTimeSlice")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::RatesVolatilitySurfaceParametrizationTimeSlice,
                                "Finance::RatesVolatilitySurfaceParametrizationTimeSlice")
// -- rates volatility end --

namespace Zureduzad {
namespace Finance {

void RegisterAll::registerMarketData() const { ZUR_LOG(DEBUG) << "MarketData registered."; }

}  // namespace Finance
}  // namespace Zureduzad
