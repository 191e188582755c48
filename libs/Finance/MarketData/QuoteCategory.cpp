#include "Finance/MarketData/QuoteCategory.h"

#include "Utilities/Exception.h"
#include "Utilities/TextCase.h"

namespace Zureduzad {
namespace Finance {

namespace {
const char* const kQuoteCategoryNames[] = {"SETTLE", "LIVE"};
}  // namespace

std::string QuoteCategory::toString(Enum e) {
    if (e < SETTLE || e > LIVE) ZUR_THROW("Error in Fancy Enum");
    return kQuoteCategoryNames[e];
}

QuoteCategory::Enum QuoteCategory::fromString(const std::string& text) {
    for (std::int32_t i = SETTLE; i <= LIVE; ++i)
        if (text == kQuoteCategoryNames[i]) return static_cast<Enum>(i);
    ZUR_THROW("Error in Fancy Enum" << Utilities::acceptedValues(kQuoteCategoryNames));
}

}  // namespace Finance
}  // namespace Zureduzad
