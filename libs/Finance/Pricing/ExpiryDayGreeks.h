// The sensitivities of a single-underlying product on its expiry day, where
// its value is what it pays on the spot: it moves with the spot alone.
#pragma once

#include <memory>
#include <string>

namespace Zureduzad {
namespace Finance {

class DiscountCurve;
class PricingRequest;
class PricingResults;
class VolatilitySurface;

class ExpiryDayGreeks {
public:
    // Sets what the request asks for under the keys of a pricing before the
    // expiry day: delta and gamma as given (the payoff's slope and
    // curvature at the spot), and 0 for vega and volga, vanna, rho (one entry
    // for each of the forward's funding and borrow curves and the discount
    // curve that exists) and theta (a day later the value is the same payoff).
    static void set(PricingResults& results, const PricingRequest& request, const std::string& udl, double delta,
                    double gamma, const VolatilitySurface& vol, const std::shared_ptr<const DiscountCurve>& dsc);
};

}  // namespace Finance
}  // namespace Zureduzad
