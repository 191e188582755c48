// Put-call parity of European options: turns a call price into the put price
// of the same strike and expiry, or a put price into the call price.
#pragma once

namespace Zureduzad {
namespace Finance {
namespace PutCallParity {

// On the forward: put = call - (F - K) DF; call = put + (F - K) DF.
double putCallParity(double price, bool isCall, double forward, double strike, double discountFactor);
// On the spot with dividend discount factor Q: put = call - S Q + K DF.
double putCallParity(double price, bool isCall, double spot, double strike, double discountFactor,
                     double dividendDiscountFactor);

}  // namespace PutCallParity
}  // namespace Finance
}  // namespace Zureduzad
