#include <gtest/gtest.h>

#include <cmath>

#include <functional>
#include <limits>
#include <memory>

#include <cereal/types/memory.hpp>

#include "Finance/Specification/PayoffStructure.h"
#include "support/ArchiveRoundTrip.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace PayoffStructureTestUnit {

using namespace Zureduzad::Finance;
using Zureduzad::Numerics::Grid::Grid1D;

namespace {

constexpr double F = 1e11;

struct PointCase {
    const char* name;
    std::function<PayoffStructure()> make;
    std::string type;
    std::vector<double> spots;
    std::vector<double> values;
};

}  // namespace

TEST(PayoffStructure, PointSetsOfTheOptionTypes) {
    const double b = 80, lo = 0.9999 * 80, hi = 1.0001 * 80;
    const std::vector<PointCase> cases = {
        {"call", [] { return PayoffStructure(OptionType::Call, 100); }, "Call", {0, 100, F}, {0, 0, F - 100}},
        {"call at 0", [] { return PayoffStructure(OptionType::Call, 0); }, "Call", {0, F}, {0, F}},
        {"put", [] { return PayoffStructure(OptionType::Put, 100); }, "Put", {0, 100, F}, {100, 0, 0}},
        {"put below 0", [] { return PayoffStructure(OptionType::Put, -5); }, "Put", {0, F}, {0, 0}},
        {"rebate", [] { return PayoffStructure(2.5); }, "Rebate", {0}, {2.5}},
        {"short rebate", [] { return PayoffStructure(OptionType::ShortRebate, 3); }, "ShortRebate", {0}, {3}},
        {"digital call", [] { return PayoffStructure(OptionType::DigitalCall, 100); }, "DigitalCall",
         {0, 99.95, 100.05, F}, {0, 0, 1, 1}},
        {"digital put", [] { return PayoffStructure(OptionType::DigitalPut, 100); }, "DigitalPut",
         {0, 99.95, 100.05, F}, {1, 1, 0, 0}},
        {"short stock", [] { return PayoffStructure(OptionType::ShortStock, 1); }, "ShortStock", {0, F}, {0, F}},
        {"put spread", [] { return PayoffStructure(OptionType::PutSpread, 90, 110); }, "PutSpread",
         {0, 90, 110, F}, {20, 20, 0, 0}},
        {"put spread from 0", [] { return PayoffStructure(OptionType::PutSpread, 0, 10); }, "PutSpread", {0, 10, F},
         {10, 0, 0}},
        {"call spread", [] { return PayoffStructure(OptionType::CallSpread, 90, 110); }, "CallSpread",
         {0, 90, 110, F}, {0, 0, 20, 20}},
        {"call spread from 0", [] { return PayoffStructure(OptionType::CallSpread, -1, 10); }, "CallSpread",
         {0, 10, F}, {0, 10, 10}},
        {"bonus", [&] { return PayoffStructure(OptionType::Bonus, 0, b, 120); }, "Bonus", {0, lo, hi, 120, 121},
         {0, lo, 120, 120, 121}},
        {"reverse bonus", [&] { return PayoffStructure(OptionType::ReverseBonus, 200, b, 50); }, "ReverseBonus",
         {0, 50, lo, hi, 200, 201}, {200, 150, 150, 200 - hi, 0, 0}},
        {"reverse bonus at its barrier", [] { return PayoffStructure(OptionType::ReverseBonus, 200, 200, 50); },
         "ReverseBonus", {0, 50, 200}, {200, 150, 150}},
        {"capped bonus", [&] { return PayoffStructure(OptionType::Bonus, 0, b, 120, 150); }, "Bonus",
         {0, lo, hi, 120, 150, 151}, {0, lo, 120, 120, 150, 150}},
        {"capped bonus at its level", [&] { return PayoffStructure(OptionType::Bonus, 0, b, 120, 120); }, "Bonus",
         {0, lo, hi, 120}, {0, lo, 120, 120}},
        {"capped reverse bonus", [&] { return PayoffStructure(OptionType::ReverseBonus, 200, b, 50, 30); },
         "ReverseBonus", {0, 30, 50, lo, hi, 200, 201}, {170, 170, 150, 150, 200 - hi, 0, 0}},
        {"reverse bonus cap at level", [&] { return PayoffStructure(OptionType::ReverseBonus, 200, b, 50, 50); },
         "ReverseBonus", {0, lo, hi, 200, 201}, {150, 150, 200 - hi, 0, 0}},
        {"reverse bonus all equal", [] { return PayoffStructure(OptionType::ReverseBonus, 200, 200, 50, 50); },
         "ReverseBonus", {0}, {150}},
        {"explicit points", [] { return PayoffStructure(std::vector<double>{1, 2}, std::vector<double>{3, 5}); },
         "Complex", {1, 2}, {3, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PayoffStructure p = c.make();
        EXPECT_EQ(p.getOptionType(), c.type);
        ASSERT_EQ(p.getPayoffSpots().size(), c.spots.size());
        for (std::size_t i = 0; i < c.spots.size(); ++i) {
            EXPECT_DOUBLE_EQ(p.getPayoffSpots()[i], c.spots[i]);
            EXPECT_DOUBLE_EQ(p.getPayoffValues()[i], c.values[i]);
            EXPECT_NEAR(p.value(c.spots[i]), c.values[i], 1e-9 * (1 + std::fabs(c.values[i])));
        }
    }
}

TEST(PayoffStructure, ValuesBetweenAndBeyondThePoints) {
    const PayoffStructure call(OptionType::Call, 100), put(OptionType::Put, 100);
    for (const double s : {0.0, 20.0, 99.5, 100.0, 100.5, 250.0, 1e6}) {
        EXPECT_NEAR(call.value(s), std::max(s - 100, 0.0), 1e-6);
        EXPECT_NEAR(put.value(s), std::max(100 - s, 0.0), 1e-6);
    }
    EXPECT_NEAR(call.value(2e11), 2e11 - 100, 1e-3);
    EXPECT_DOUBLE_EQ(PayoffStructure(OptionType::Call, -3).value(42), 42);
    const PayoffStructure digital(OptionType::DigitalCall, 100);
    EXPECT_NEAR(digital.value(99.95), 0.0, 1e-12);
    EXPECT_NEAR(digital.value(100), 0.5, 1e-9);
    EXPECT_NEAR(digital.value(100.05), 1.0, 1e-12);
    const PayoffStructure rebate(2.5);
    for (const double s : {-10.0, 0.0, 1e9}) EXPECT_DOUBLE_EQ(rebate.value(s), 2.5);
    // The flat last segment continues above a reverse bonus at its barrier.
    EXPECT_DOUBLE_EQ(PayoffStructure(OptionType::ReverseBonus, 200, 200, 50).value(300), 150);

    std::vector<double> out(10, -1.0);
    call.value(out, Grid1D(std::vector<double>{50, 150}));
    EXPECT_EQ(out, (std::vector<double>{0.0, 50.0}));
    const PayoffStructure fromGrid(Grid1D(std::vector<double>{1, 4}), {2, 8});
    EXPECT_EQ(fromGrid.getOptionType(), "Complex");
    EXPECT_DOUBLE_EQ(fromGrid.value(2), 4);
}

TEST(PayoffStructure, RefusedConstructions) {
    const std::string notImpl = "Exception PayoffStructure(): constructor for option type ";
    EXPECT_RAISES(PayoffStructure(OptionType::Call, 100, 120), notImpl + "Call is not yet implemented!");
    EXPECT_RAISES(PayoffStructure(OptionType::Complex, 1), notImpl + "Complex is not yet implemented!");
    EXPECT_RAISES(PayoffStructure(OptionType::Complex, 1, 2), notImpl + "Complex is not yet implemented!");
    EXPECT_RAISES(PayoffStructure(OptionType::Complex, 1, 2, 3), notImpl + "Complex is not yet implemented!");
    EXPECT_RAISES(PayoffStructure(OptionType::Complex, 1, 2, 3, 4), notImpl + "Complex is not yet implemented!");
    EXPECT_RAISES(PayoffStructure(OptionType::UndiscountedCall, 1), notImpl + "UndiscountedCall is not yet implemented!");
    EXPECT_RAISES(PayoffStructure(static_cast<OptionType::Type>(9), 1), "Exception Error: unknown option type 9");
    EXPECT_RAISES_STARTING(PayoffStructure(OptionType::DigitalCall, 0),
                           "Exception Error: gridpoints are not monotonically increasing: ");
    EXPECT_RAISES_STARTING(PayoffStructure(OptionType::CallSpread, 110, 90),
                           "Exception Error: gridpoints are not monotonically increasing: ");
    EXPECT_RAISES_STARTING(PayoffStructure(std::vector<double>{2, 1}, std::vector<double>{0, 0}),
                           "Exception Error: gridpoints are not monotonically increasing: ");
    EXPECT_RAISES_STARTING(PayoffStructure(std::vector<double>{1, 2}, std::vector<double>{0}),
                           "Assertion failed  Error xValues.size() 2 does not match yValues.size() 1");
}

// A spot point given twice is a jump: the second payoff from the point on,
// linear elsewhere, the end segments continued (flat when they have no width).
TEST(PayoffStructure, ASpotPointGivenTwiceIsAJump) {
    // The memory express's final payoff: the level below 65, 100 from 65 on.
    const PayoffStructure express(std::vector<double>{0.0, 65.0, 65.0, F}, std::vector<double>{0.0, 65.0, 100.0, 100.0});
    // Jumps at both ends: 1 below 10, 2 from 10 to 20, 3 from 20 on.
    const PayoffStructure ends(std::vector<double>{10.0, 10.0, 20.0, 20.0}, std::vector<double>{1.0, 2.0, 2.0, 3.0});
    const struct {
        const PayoffStructure& payoff;
        double spot, value;
    } cases[] = {
        {express, 30.0, 30.0}, {express, 64.999, 64.999}, {express, 65.0, 100.0}, {express, 80.0, 100.0},
        {express, 1e12, 100.0}, {express, -1.0, -1.0},  {ends, 5.0, 1.0},       {ends, 10.0, 2.0},
        {ends, 15.0, 2.0},      {ends, 19.999, 2.0},     {ends, 20.0, 3.0},      {ends, 1e6, 3.0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(c.payoff.value(c.spot), c.value) << c.spot;
    EXPECT_EQ(express.getOptionType(), "Complex");
    EXPECT_EQ(express.getPayoffSpots(), (std::vector<double>{0.0, 65.0, 65.0, F}));
    const auto shared = std::make_shared<PayoffStructure>(express);
    for (const auto& back : {TessrinTest::fromJsonText<std::shared_ptr<PayoffStructure>>(TessrinTest::jsonText(shared)),
                             TessrinTest::binaryRoundTrip(shared)})
        for (const double s : {30.0, 65.0, 80.0}) EXPECT_DOUBLE_EQ(back->value(s), express.value(s));
    // What is no payoff still is refused, naming it.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_RAISES(PayoffStructure(std::vector<double>{1, 2, 2, 2}, std::vector<double>{0, 0, 1, 2}),
                  "Exception PayoffStructure(): option type Complex takes a spot point at most twice (a jump), got 2 "
                  "three times from position 1");
    EXPECT_RAISES_STARTING(PayoffStructure(std::vector<double>{3, 3, 1}, std::vector<double>{0, 1, 1}),
                           "Exception Error: gridpoints are not monotonically increasing: 3 1 at position 1");
    EXPECT_RAISES(PayoffStructure(std::vector<double>{1, 1}, std::vector<double>{0}),
                  "Exception PayoffStructure(): option type Complex needs one payoff per spot point, got 2 spot points "
                  "and 1 payoffs");
    EXPECT_RAISES(PayoffStructure(std::vector<double>{1, 2}, std::vector<double>{0, nan}),
                  "Exception PayoffStructure(): option type Complex needs finite payoffs, got nan at position 1");
    // Equal strikes of a spread stay refused: only a payoff of its own points jumps.
    EXPECT_RAISES_STARTING(PayoffStructure(OptionType::CallSpread, 90, 90),
                           "Exception Error: gridpoints are not monotonically increasing: ");
}

TEST(PayoffStructure, RefusesNumbersThatAreNotFinite) {
    // A NaN strike used to fail the "strike above 0" test: the put paid
    // nothing and the call paid the spot.
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const struct {
        std::function<PayoffStructure()> make;
        std::string message;
    } cases[] = {
        {[&] { return PayoffStructure(OptionType::Call, nan); }, "option type Call needs finite numbers, got nan"},
        {[&] { return PayoffStructure(OptionType::Put, nan); }, "option type Put needs finite numbers, got nan"},
        {[&] { return PayoffStructure(OptionType::Put, -inf); }, "option type Put needs finite numbers, got -inf"},
        {[&] { return PayoffStructure(OptionType::Call, inf); }, "option type Call needs finite numbers, got inf"},
        {[&] { return PayoffStructure(nan); }, "option type Rebate needs finite numbers, got nan"},
        {[&] { return PayoffStructure(OptionType::LongStock, nan); }, "option type LongStock needs finite numbers, got nan"},
        {[&] { return PayoffStructure(OptionType::DigitalPut, nan); }, "option type DigitalPut needs finite numbers, got nan"},
        {[&] { return PayoffStructure(OptionType::PutSpread, nan, 10); },
         "option type PutSpread needs finite numbers, got nan, 10"},
        {[&] { return PayoffStructure(OptionType::CallSpread, 10, nan); },
         "option type CallSpread needs finite numbers, got 10, nan"},
        {[&] { return PayoffStructure(OptionType::Bonus, 0, 80, nan); },
         "option type Bonus needs finite numbers, got 0, 80, nan"},
        {[&] { return PayoffStructure(OptionType::ReverseBonus, 120, 80, 60, nan); },
         "option type ReverseBonus needs finite numbers, got 120, 80, 60, nan"},
    };
    for (const auto& c : cases) {
        EXPECT_RAISES(c.make(), "Exception PayoffStructure(): " + c.message);
    }
}

TEST(PayoffStructure, RoundTripsEvaluateAlike) {
    const auto p = std::make_shared<PayoffStructure>(OptionType::Bonus, 0, 80, 120, 150);
    const auto json = TessrinTest::jsonText(p);
    EXPECT_NE(json.find("\"polymorphic_id\": 1073741824"), std::string::npos);
    EXPECT_EQ(json.find("polymorphic_name"), std::string::npos);
    for (const auto& back : {TessrinTest::fromJsonText<std::shared_ptr<PayoffStructure>>(json),
                             TessrinTest::binaryRoundTrip(p)}) {
        EXPECT_EQ(back->getOptionType(), "Bonus");
        EXPECT_EQ(back->getPayoffSpots(), p->getPayoffSpots());
        for (const double s : {-5.0, 50.0, 79.99, 80.0, 130.0, 500.0}) EXPECT_DOUBLE_EQ(back->value(s), p->value(s));
    }
    // A stored type that names none is refused on reading, not when priced.
    std::string misspelt = json;
    misspelt.replace(misspelt.find("\"Bonus\""), 7, "\"Bonnus\"");
    EXPECT_RAISES(TessrinTest::fromJsonText<std::shared_ptr<PayoffStructure>>(misspelt),
                  "Exception PayoffStructure: member 'optionType_' holds \"Bonnus\", which names no option type" +
                      TessrinTest::optionTypesAccepted());
}

}  // namespace PayoffStructureTestUnit
}  // namespace
