// What a pricer computes beyond the price, as the pricer declares it: the
// sensitivities (delta with gamma, vega with volga, vanna, rho, theta) and
// the bond figures (duration, yield, convexity). A request's flag for any
// other is named in the results' message, whatever the results hold.
#pragma once

#include <string>
#include <vector>

namespace Zureduzad {
namespace Finance {

class PricingRequest;

class DeclaredGreeks {
public:
    enum Greek : unsigned {
        NONE = 0,
        DELTA = 1u << 0,
        VEGA = 1u << 1,
        VANNA = 1u << 2,
        RHO = 1u << 3,
        THETA = 1u << 4,
        DURATION = 1u << 5,
        YIELD = 1u << 6,
        CONVEXITY = 1u << 7,
        // Delta, vega, vanna, rho and theta.
        SENSITIVITIES = DELTA | VEGA | VANNA | RHO | THETA,
        // Rho, theta, duration, yield and convexity: the bond rules.
        BOND_FIGURES = RHO | THETA | DURATION | YIELD | CONVEXITY,
        ALL = (1u << 8) - 1
    };

    // A set of Greek flags, e.g. DeclaredGreeks(DELTA | VEGA | RHO).
    explicit DeclaredGreeks(unsigned greeks = NONE);

    bool computes(Greek greek) const { return (greeks_ & greek) != 0; }
    unsigned flags() const { return greeks_; }

    // The names of the flags the set holds, in the order below.
    std::vector<std::string> names() const;

    // The names ("delta", "vega", "vanna", "rho", "theta", "duration",
    // "yield", "convexity", in this order) of what the request asks for and
    // the set does not hold.
    std::vector<std::string> notComputed(const PricingRequest& request) const;

    // "<pricer> computes no <a, b or c> for <insId>, though the request asks
    // for them; docs/limitations.md lists the greeks each pricer leaves
    // out.", or "" when the set holds all the request asks for.
    std::string note(const PricingRequest& request, const std::string& pricer, const std::string& insId) const;

    // The name of one flag ("delta", ...).
    static const char* name(Greek greek);

private:
    unsigned greeks_;
};

}  // namespace Finance
}  // namespace Zureduzad
