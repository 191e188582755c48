#include "Finance/MarketData/PlainVanillaMarketQuote.h"

namespace Zureduzad {
namespace Finance {

PlainVanillaMarketQuote::PlainVanillaMarketQuote()
    : isCall(true), isEuropean(true), strike(-1.0), bid(-1.0), ask(-1.0), bidIV(-1.0), askIV(-1.0) {}

}  // namespace Finance
}  // namespace Zureduzad
