// Risk-control strategy (index step and weight rule) and the Asian option on
// a risk-control index: construction, refusals and persisted form.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Finance/Specification/AsianRiskControlSpecification.h"
#include "Finance/Specification/RiskControlStrategy.h"
#include "Finance/Specification/SpecificationTestSupport.h"
#include "support/EditedJson.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace AsianRiskControlSpecificationTestUnit {

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;
using SpecTest::at;

namespace {

using Buffer = RiskControlStrategy::Buffer;

Buffer bufferOf(const std::vector<double>& returns) {
    Buffer b(returns.size() + 2);
    for (const double r : returns) b.push_back(r);
    return b;
}

}  // namespace

TEST(RiskControlStrategy, IndexStep) {
    struct Case {
        const char* name;
        bool excess;
        double previous, spot, previousSpot, weight, rate, expected;
    };
    const std::vector<Case> cases = {
        {"weight 1, no rate: the spot ratio", false, 100.0, 105.0, 100.0, 1.0, 0.0, 105.0},
        {"weight 0: the money-market rate", false, 100.0, 80.0, 100.0, 0.0, 0.01, 101.0},
        {"mixed", false, 100.0, 110.0, 100.0, 0.5, 0.02, 100.0 * (1.0 + 0.05 + 0.01)},
        {"excess return, weight 0", true, 100.0, 80.0, 100.0, 0.0, 0.01, 100.0 * 0.99 * 1.01},
        {"excess return, weight 1", true, 100.0, 105.0, 100.0, 1.0, 0.02, 100.0 * 0.98 * 1.05},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RiskControlStrategy s(0.1, 1.0, {1}, 1.5, 0.0, c.excess);
        double index = -1.0;
        s.get(index, c.previous, c.spot, c.previousSpot, c.weight, c.rate);
        EXPECT_NEAR(index, c.expected, 1e-12);
    }
}

TEST(RiskControlStrategy, WeightRule) {
    // Squared log returns: the last two average 0.01 (vol 0.1 with factor 1),
    // all four average 0.04 (vol 0.2).
    const Buffer returns = bufferOf({0.07, 0.07, 0.01, 0.01});
    // Volatility 0.5 exactly, so that target 0.5 gives the candidate 1 exactly.
    const Buffer exact = bufferOf({0.25, 0.25});
    struct Case {
        const char* name;
        double target, factor;
        std::vector<std::uint64_t> windows;
        double cap, threshold, start, expected;
        Buffer buffer;
    };
    const std::vector<Case> cases = {
        {"the larger volatility decides", 0.1, 1.0, {2, 4}, 2.0, 0.0, 1.0, 0.5, returns},
        {"in either order", 0.1, 1.0, {4, 2}, 2.0, 0.0, 1.0, 0.5, returns},
        {"factor scales the variance", 0.1, 4.0, {2}, 2.0, 0.0, 1.0, 0.5, returns},
        {"zero returns: floored volatility, capped weight", 0.1, 1.0, {2}, 1.5, 0.0, 1.0, 1.5, bufferOf({0, 0})},
        {"candidate above the cap", 0.3, 1.0, {2}, 2.0, 0.0, 1.0, 2.0, returns},
        {"change equal to the threshold keeps the weight", 0.5, 1.0, {2}, 2.0, 0.5, 2.0, 2.0, exact},
        {"change just above the threshold resets", 0.5, 1.0, {2}, 2.0, 0.5, 2.0000001, 1.0, exact},
        {"weight 0 is always reset", 0.1, 1.0, {2}, 2.0, 10.0, 0.0, 1.0, returns},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RiskControlStrategy s(c.target, c.factor, c.windows, c.cap, c.threshold, false);
        double weight = c.start;
        s.updateWeight(weight, c.buffer);
        EXPECT_NEAR(weight, c.expected, 1e-12);
    }
}

TEST(RiskControlStrategy, UpdateAccruesWithTheOldWeightThenResets) {
    const RiskControlStrategy s(0.1, 1.0, {2}, 2.0, 0.0, false);
    double index = 100.0, weight = 0.5;
    s.update(index, weight, bufferOf({0.01, 0.01}), 110.0, 100.0, 0.0);
    EXPECT_NEAR(index, 105.0, 1e-12);
    EXPECT_NEAR(weight, 1.0, 1e-12);
}

TEST(RiskControlStrategy, Refusals) {
    const std::string a = "Assertion failed ", e = "Exception ";
    EXPECT_RAISES(RiskControlStrategy(0.1, 1.0, {}, 1.0, 0.0, false),
                  a + "RiskControlStrategy: at least one volatility window is needed");
    EXPECT_RAISES(RiskControlStrategy(0.1, 1.0, {2, 0}, 1.0, 0.0, false),
                  a + "RiskControlStrategy: a volatility window must hold at least one return");
    EXPECT_RAISES(RiskControlStrategy(std::nan(""), 1.0, {2}, 1.0, 0.0, false),
                  a + "RiskControlStrategy: the target volatility, factor, cap and threshold must be numbers");
    const RiskControlStrategy s(0.1, 1.0, {2, 5}, 1.0, 0.0, false);
    double index = 100.0, weight = 0.7;
    EXPECT_RAISES(s.update(index, weight, bufferOf({0.01, 0.01, 0.01}), 101.0, 100.0, 0.0),
                  e + "RiskControlStrategy: volatility window of 5 returns is longer than the 3 returns in the buffer");
    EXPECT_EQ(weight, 0.7);
    // A strategy read from an archive is checked as the constructor checks it;
    // one made by the default constructor is checked when it is used.
    std::string text = TessrinTest::jsonText(RiskControlStrategy(0.1, 1.0, {2}, 1.0, 0.0, false));
    const auto windows = text.find("\"nVolDays_\": [");
    text.replace(windows, text.find(']', windows) - windows + 1, "\"nVolDays_\": []");
    EXPECT_RAISES(TessrinTest::fromJsonText<RiskControlStrategy>(text),
                  a + "RiskControlStrategy: at least one volatility window is needed");
    EXPECT_RAISES(RiskControlStrategy().updateWeight(weight, bufferOf({0.01})),
                  e + "RiskControlStrategy: no volatility window to estimate the weight from");
    text = TessrinTest::jsonText(RiskControlStrategy(0.1, 1.0, {2}, 1.0, 0.0, false));
    text.replace(text.find("\"lambda_\": []"), 13, "\"lambda_\": [0.5]");
    const auto withLambda = TessrinTest::fromJsonText<RiskControlStrategy>(text);
    EXPECT_RAISES(withLambda.updateWeight(weight, bufferOf({0.01, 0.01})), e + "Not implemented yet.");
    EXPECT_EQ(weight, 0.7);
}

// A target volatility of -inf made every weight -inf. Numbers that are not
// finite, and a negative target, factor or cap, are refused when made and
// when read; a negative threshold only means "always reset" and is kept.
TEST(RiskControlStrategy, RefusesNumbersThatMakeNoWeight) {
    const std::string a = "Assertion failed RiskControlStrategy: the ";
    const double inf = HUGE_VAL;
    const struct {
        double target, factor, cap, threshold;
        const char* key;
        const char* stored;
        std::string message;
    } cases[] = {
        {-inf, 1.0, 1.0, 0.0, "targetVol_", "-Infinity", a + "target volatility -inf is not finite"},
        {-0.1, 1.0, 1.0, 0.0, "targetVol_", "-0.1", a + "target volatility -0.1 is negative"},
        {0.1, inf, 1.0, 0.0, "volFactor_", "Infinity", a + "volatility factor inf is not finite"},
        {0.1, -252.0, 1.0, 0.0, "volFactor_", "-252.0", a + "volatility factor -252 is negative"},
        {0.1, 1.0, inf, 0.0, "maxWeight_", "Infinity", a + "weight cap inf is not finite"},
        {0.1, 1.0, -1.5, 0.0, "maxWeight_", "-1.5", a + "weight cap -1.5 is negative"},
        {0.1, 1.0, 1.0, -inf, "updateThreshold_", "-Infinity", a + "update threshold -inf is not finite"},
    };
    const std::string text = TessrinTest::jsonText(RiskControlStrategy(0.1, 1.0, {2}, 1.0, 0.0, false));
    for (const auto& c : cases) {
        EXPECT_RAISES(RiskControlStrategy(c.target, c.factor, {2}, c.cap, c.threshold, false), c.message);
        EXPECT_RAISES(TessrinTest::fromJsonText<RiskControlStrategy>(TessrinTest::withNumber(text, c.key, c.stored)),
                      c.message);
    }
    EXPECT_EQ(TessrinTest::fromJsonText<RiskControlStrategy>(TessrinTest::withNumber(text, "updateThreshold_", "-0.5"))
                  .getUpdateThreshold(),
              -0.5);
    EXPECT_EQ(RiskControlStrategy(0.0, 0.0, {2}, 0.0, 0.0, false).getTargetVol(), 0.0);
}

TEST(RiskControlStrategy, PersistedLayout) {
    const char* const sample = R"({
    "v": {
        "cereal_class_version": 0,
        "Clonable": {
            "cereal_class_version": 0
        },
        "targetVol_": 0.1,
        "volFactor_": 252.0,
        "nVolDays_": [
            20,
            60
        ],
        "lambda_": [],
        "maxWeight_": 1.5,
        "updateThreshold_": 0.1,
        "excessReturn_": true
    }
})";
    const RiskControlStrategy s(0.1, 252.0, {20, 60}, 1.5, 0.1, true);
    EXPECT_EQ(s.getClassName(), "RiskControlStrategy");
    EXPECT_EQ(TessrinTest::jsonText(s), sample);
    for (const auto& back : {TessrinTest::fromJsonText<RiskControlStrategy>(sample), TessrinTest::binaryRoundTrip(s)}) {
        EXPECT_EQ(back.getTargetVol(), 0.1);
        EXPECT_EQ(back.getVolFactor(), 252.0);
        EXPECT_EQ(back.getNVolDays(), (std::vector<std::uint64_t>{20, 60}));
        EXPECT_TRUE(back.getLambda().empty());
        EXPECT_EQ(back.getMaxWeight(), 1.5);
        EXPECT_EQ(back.getUpdateThreshold(), 0.1);
        EXPECT_TRUE(back.isExcessReturn());
    }
}

namespace {

using A = AsianRiskControlSpecification;
const ptime kExpiry = at("2025-12-15");

std::shared_ptr<const A> riskControl(const std::shared_ptr<RiskControlStrategy>& strategy,
                                     const std::vector<ptime>& dates = {at("2025-06-15"), at("2025-12-15")},
                                     OptionType::Type type = OptionType::Call) {
    return std::make_shared<const A>(strategy, "ARC", "ISS", SecuritizationLevel::SENIOR_SECURED, Currency::USD,
                                     "SPX", type, kExpiry, 100.0, dates, A::AsianingType::GEOMETRIC, 2.0, "NYSE", 1,
                                     2, BaseSpecification::StringMap{{"k", "v"}});
}

}  // namespace

TEST(AsianRiskControl, TermsAndChecks) {
    const auto strategy = std::make_shared<RiskControlStrategy>(0.1, 1.0, std::vector<std::uint64_t>{20}, 1.5, 0.0,
                                                                false);
    const auto p = riskControl(strategy);
    EXPECT_EQ(p->getClassName(), "AsianRiskControlSpecification");
    EXPECT_EQ(p->getProductType(), "ASIAN_RISK_CONTROL");
    EXPECT_EQ(p->getRiskControlStrategy(), strategy);
    EXPECT_EQ(riskControl(strategy)->getRiskControlStrategy(), p->getRiskControlStrategy());
    EXPECT_EQ(p->getAsianType(), "GEOMETRIC");
    EXPECT_EQ(p->getOptionTypeText(), "Call");
    EXPECT_EQ(p->getStrike(), 100.0);
    EXPECT_EQ(p->getShareRatio(), 2.0);
    EXPECT_EQ(p->getUdlIds(), (BaseSpecification::StringMap{{"SPX", ""}}));
    EXPECT_FALSE(riskControl(nullptr)->getRiskControlStrategy());
    EXPECT_EQ(A().getProductType(), "ASIAN_RISK_CONTROL");
    // The Asian vanilla's checks.
    EXPECT_RAISES(riskControl(strategy, {at("2025-12-15 00:00:01")}),
                  "Assertion failed Asian Dates after the expiry are not allowed!");
    EXPECT_RAISES(riskControl(strategy, {}, OptionType::DigitalCall),
                  "Exception Error: currently only option type Call or Put is allowed, but is DigitalCall");
    // A rainbow description would price the plain Asian option.
    EXPECT_RAISES_STARTING(p->convertIntoRainbowSpecification(nullptr),
                           "Exception AsianRiskControlSpecification ARC: the rainbow description has no "
                           "risk-control index");
    const std::shared_ptr<const LocalVolMonteCarloSpecification> mc = p;
    EXPECT_RAISES_STARTING(mc->convertIntoRainbowSpecification(nullptr), "Exception AsianRiskControlSpecification");
}

// A NaN strike priced NaN. The Asian terms are checked when made and again
// when read, with the same words.
TEST(AsianRiskControl, StrikeAndShareRatioAreFiniteWhenMadeAndWhenRead) {
    const auto strategy = std::make_shared<RiskControlStrategy>(0.1, 1.0, std::vector<std::uint64_t>{20}, 1.5, 0.0,
                                                                false);
    const auto made = [&](double strike, double ratio) {
        return A(strategy, "ARC", "ISS", SecuritizationLevel::SENIOR_SECURED, Currency::USD, "SPX", OptionType::Put,
                 kExpiry, strike, {kExpiry}, A::AsianingType::ARITHMETIC, ratio, "", 0, 0, {});
    };
    EXPECT_RAISES(made(std::nan(""), 1.0), "Exception Asian option ARC: strike nan is not a finite number");
    EXPECT_RAISES(made(HUGE_VAL, 1.0), "Exception Asian option ARC: strike inf is not a finite number");
    EXPECT_RAISES(made(100.0, -HUGE_VAL), "Exception Asian option ARC: share ratio -inf is not a finite number");
    EXPECT_EQ(made(0.0, 1.0).getStrike(), 0.0);

    const std::string text = TessrinTest::jsonText(SpecTest::SpecPtr(riskControl(strategy)));
    ASSERT_TRUE(TessrinTest::fromJsonText<SpecTest::SpecPtr>(text));
    EXPECT_RAISES(TessrinTest::fromJsonText<SpecTest::SpecPtr>(TessrinTest::withNumber(text, "strike_", "NaN")),
                  "Exception Asian option ARC: strike nan is not a finite number");
    EXPECT_RAISES(TessrinTest::fromJsonText<SpecTest::SpecPtr>(TessrinTest::withNumber(text, "targetVol_", "-Infinity")),
                  "Assertion failed RiskControlStrategy: the target volatility -inf is not finite");
}

TEST(AsianRiskControl, PersistedLayoutAndSharedStrategy) {
    const auto strategy = std::make_shared<RiskControlStrategy>(0.1, 1.0, std::vector<std::uint64_t>{20}, 1.5, 0.0,
                                                                false);
    const auto p = riskControl(strategy);
    const std::string text = TessrinTest::jsonText(SpecTest::SpecPtr(p));
    // Base node of the Asian vanilla first, the strategy after it as a pointer of its own class.
    const auto base = text.find("\"AsianVanillaSpecification\": {");
    const auto shareRatio = text.find("\"shareRatio_\": 2.0");
    const auto strategyAt = text.find("\"riskCS_\": {");
    ASSERT_NE(base, std::string::npos);
    ASSERT_NE(strategyAt, std::string::npos);
    EXPECT_LT(base, shareRatio);
    EXPECT_LT(shareRatio, strategyAt);
    EXPECT_NE(text.find("\"polymorphic_name\": \"Finance::AsianRiskControlSpecification\""), std::string::npos);
    EXPECT_NE(text.find("\"polymorphic_id\": 1073741824", strategyAt), std::string::npos);

    for (const auto& back : {SpecTest::jsonBack(p), SpecTest::binaryBack(p)}) {
        ASSERT_TRUE(back);
        SpecTest::expectSameBase(*back, *p);
        EXPECT_EQ(back->getAsianType(), "GEOMETRIC");
        EXPECT_EQ(back->getAsianDates(), p->getAsianDates());
        EXPECT_EQ(back->getStrike(), 100.0);
        EXPECT_EQ(back->getShareRatio(), 2.0);
        ASSERT_TRUE(back->getRiskControlStrategy());
        EXPECT_EQ(TessrinTest::jsonText(*back->getRiskControlStrategy()), TessrinTest::jsonText(*strategy));
    }
    // Two products sharing one strategy share it again after reading.
    const std::vector<SpecTest::SpecPtr> pair = {p, riskControl(strategy)};
    for (const auto& back : {TessrinTest::fromJsonText<std::vector<SpecTest::SpecPtr>>(TessrinTest::jsonText(pair)),
                             TessrinTest::binaryRoundTrip(pair)}) {
        const auto first = std::dynamic_pointer_cast<const A>(back[0]);
        const auto second = std::dynamic_pointer_cast<const A>(back[1]);
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->getRiskControlStrategy(), second->getRiskControlStrategy());
    }
    // Without a strategy: an empty pointer.
    const auto none = SpecTest::jsonBack(riskControl(nullptr));
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->getRiskControlStrategy());
}

}  // namespace AsianRiskControlSpecificationTestUnit
}  // namespace
