// Persistence registrations of the RawMarketData unit, made when the library is loaded.
#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/Serialization/PolymorphicBinding.h"
#include "Finance/Serialization/RegisterAll.h"
#include "Utilities/Log.h"

// -- includes of registered classes --
#include "Utilities/DataTable.h"
// -- quote tables --
#include "Finance/MarketData/EquityOptionQuoteTable.h"
#include "Finance/MarketData/FxForwardQuoteTable.h"
#include "Finance/MarketData/FxOptionQuoteTable.h"
// -- end of quote tables --

// -- registrations --
// -- quote tables --
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::FxOptionQuoteTable, "Finance::FxOptionQuoteTable")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::FxForwardQuoteTable, "Finance::FxForwardQuoteTable")
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Finance::EquityOptionQuoteTable, "Finance::EquityOptionQuoteTable")
// -- end of quote tables --
TESSRIN_REGISTER_TYPE_WITH_NAME(Zureduzad::Utilities::DataTable, "Utilities::DataTable")

namespace Zureduzad {
namespace Finance {

void RegisterAll::registerRawMarketData() const { ZUR_LOG(DEBUG) << "RawMarketData registered."; }

}  // namespace Finance
}  // namespace Zureduzad
