#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Finance/Pricing/DeclaredGreeks.h"
#include "Finance/Pricing/PricingRequest.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace DeclaredGreeksTestUnit {

using Zureduzad::Finance::DeclaredGreeks;
using Zureduzad::Finance::PricingRequest;

// A request asking for every sensitivity and bond figure.
PricingRequest askingForAll() {
    PricingRequest r;
    r.setDeltaGamma(true);
    r.setVega(true);
    r.setVanna(true);
    r.setRho(true);
    r.setTheta(true);
    r.setMacaulayDuration(true);
    r.setYTM(true);
    r.setConvexity(true);
    return r;
}

// What a set holds and what it leaves out of a request, always in the one order.
TEST(DeclaredGreeks, NamesWhatItHoldsAndWhatARequestAsksBeyondIt) {
    const std::vector<std::string> all{"delta", "vega", "vanna", "rho", "theta", "duration", "yield", "convexity"};
    EXPECT_EQ(DeclaredGreeks(DeclaredGreeks::ALL).names(), all);
    EXPECT_TRUE(DeclaredGreeks().names().empty());
    EXPECT_EQ(DeclaredGreeks(DeclaredGreeks::SENSITIVITIES).names(),
              std::vector<std::string>(all.begin(), all.begin() + 5));
    EXPECT_EQ(DeclaredGreeks(DeclaredGreeks::BOND_FIGURES).names(),
              (std::vector<std::string>{"rho", "theta", "duration", "yield", "convexity"}));
    const DeclaredGreeks jlt(DeclaredGreeks::RHO | DeclaredGreeks::DURATION);
    EXPECT_TRUE(jlt.computes(DeclaredGreeks::RHO));
    EXPECT_FALSE(jlt.computes(DeclaredGreeks::THETA));
    EXPECT_EQ(jlt.notComputed(askingForAll()),
              (std::vector<std::string>{"delta", "vega", "vanna", "theta", "yield", "convexity"}));
    EXPECT_TRUE(jlt.notComputed(PricingRequest()).empty());
    EXPECT_TRUE(DeclaredGreeks(DeclaredGreeks::ALL).notComputed(askingForAll()).empty());
}

TEST(DeclaredGreeks, TheNoteListsEachMissingOneOnce) {
    const std::string pages = "; docs/limitations.md lists the greeks each pricer leaves out.";
    PricingRequest rho;
    rho.setRho(true);
    EXPECT_EQ(DeclaredGreeks().note(rho, "P", "ID"),
              "P computes no rho for ID, though the request asks for it" + pages);
    EXPECT_EQ(DeclaredGreeks(DeclaredGreeks::RHO).note(rho, "P", "ID"), "");
    PricingRequest two = rho;
    two.setYTM(true);
    EXPECT_EQ(DeclaredGreeks().note(two, "P", "ID"),
              "P computes no rho or yield for ID, though the request asks for them" + pages);
    EXPECT_EQ(DeclaredGreeks(DeclaredGreeks::SENSITIVITIES).note(askingForAll(), "Black76Pricer", "OPT"),
              "Black76Pricer computes no duration, yield or convexity for OPT, though the request asks for them" +
                  pages);
}

}  // namespace DeclaredGreeksTestUnit
}  // namespace
