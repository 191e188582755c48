#include "Finance/Pricing/DeclaredGreeks.h"

#include "Finance/Pricing/PricingRequest.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

namespace {

// Each flag with the request's member that asks for it, in the order of the note.
struct DeclaredGreeksAsked {
    DeclaredGreeks::Greek greek;
    bool PricingRequest::*asked;
};

const DeclaredGreeksAsked kDeclaredGreeksAsked[] = {
    {DeclaredGreeks::DELTA, &PricingRequest::delta_},
    {DeclaredGreeks::VEGA, &PricingRequest::vega_},
    {DeclaredGreeks::VANNA, &PricingRequest::vanna_},
    {DeclaredGreeks::RHO, &PricingRequest::rho_},
    {DeclaredGreeks::THETA, &PricingRequest::theta_},
    {DeclaredGreeks::DURATION, &PricingRequest::macaulayDuration_},
    {DeclaredGreeks::YIELD, &PricingRequest::ytm_},
    {DeclaredGreeks::CONVEXITY, &PricingRequest::convexity_}};

}  // namespace

DeclaredGreeks::DeclaredGreeks(unsigned greeks) : greeks_(greeks) {
    ZUR_ASSERT((greeks & ~static_cast<unsigned>(ALL)) == 0, "DeclaredGreeks: unknown flags in " << greeks);
}

const char* DeclaredGreeks::name(Greek greek) {
    switch (greek) {
        case DELTA: return "delta";
        case VEGA: return "vega";
        case VANNA: return "vanna";
        case RHO: return "rho";
        case THETA: return "theta";
        case DURATION: return "duration";
        case YIELD: return "yield";
        case CONVEXITY: return "convexity";
        default: ZUR_THROW("DeclaredGreeks::name: " << static_cast<unsigned>(greek) << " is not one flag");
    }
}

std::vector<std::string> DeclaredGreeks::names() const {
    std::vector<std::string> held;
    for (const DeclaredGreeksAsked& g : kDeclaredGreeksAsked)
        if (computes(g.greek)) held.push_back(name(g.greek));
    return held;
}

std::vector<std::string> DeclaredGreeks::notComputed(const PricingRequest& request) const {
    std::vector<std::string> missing;
    for (const DeclaredGreeksAsked& g : kDeclaredGreeksAsked)
        if (request.*g.asked && !computes(g.greek)) missing.push_back(name(g.greek));
    return missing;
}

std::string DeclaredGreeks::note(const PricingRequest& request, const std::string& pricer,
                                 const std::string& insId) const {
    const std::vector<std::string> missing = notComputed(request);
    if (missing.empty()) return "";
    std::string list;
    for (std::size_t i = 0; i < missing.size(); ++i)
        list += (i == 0 ? "" : i + 1 == missing.size() ? " or " : ", ") + missing[i];
    return pricer + " computes no " + list + " for " + insId + ", though the request asks for " +
           (missing.size() == 1 ? "it" : "them") + "; docs/limitations.md lists the greeks each pricer leaves out.";
}

}  // namespace Finance
}  // namespace Zureduzad
