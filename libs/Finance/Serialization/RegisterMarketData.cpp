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

// -- registrations --
// The dated curves write the market-data entries inside their "BaseDatedCurve"
// node, so their relation to MarketDataObject is made here, not by a base node.
CEREAL_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::DatedCurve, "Finance::DatedCurve")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::MarketDataObject, Zureduzad::Finance::DatedCurve)
CEREAL_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::DiscountCurve, "Finance::DiscountCurve")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::MarketDataObject, Zureduzad::Finance::DiscountCurve)
CEREAL_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::DividendTable, "Finance::DividendTable")

namespace Zureduzad {
namespace Finance {

void RegisterAll::registerMarketData() const { ZUR_LOG(DEBUG) << "MarketData registered."; }

}  // namespace Finance
}  // namespace Zureduzad
