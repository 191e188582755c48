// Forward-shifted surfaces: the x-strike mapping of each stickiness, derived
// by hand from forwards and dividends that are plain sums, in single reads and
// in variance grids; the factory that never nests; the reference dates; the
// persisted form.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>

#include "Finance/MarketData/VolatilityParametrizationFlat.h"
#include "Finance/MarketData/VolatilityScenarioFixture.h"
#include "Finance/MarketData/VolatilitySurfaceShiftedFwd.h"
#include "Utilities/JsonArchive.h"
#include "support/ArchiveRoundTrip.h"
#include "support/CompactJson.h"
#include "Utilities/BaseInterfaceTestObjects.h"  // occurrences
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace VolatilitySurfaceShiftedFwdTestUnit {

using namespace VolScenarioTest;
using Zureduzad::Finance::ForwardStickyType;
using Zureduzad::Finance::VolatilitySurfaceShiftedFwd;
using Zureduzad::Numerics::Grid::Grid1D;
using Zureduzad::Numerics::LinearAlgebra::Matrix;
using Zureduzad::Utilities::JsonArchive;
typedef ForwardStickyType::Type Sticky;

namespace {

const double kA = 0.2, kB = -0.1, kC = 0.01;  // the fixture's smile
const ptime kExpiry = at(2025, 1, 15);        // between the two ex dates

std::shared_ptr<const VolatilitySurfaceShiftedFwd> shiftedFwd(const SurfacePtr& vol,
                                                              const std::shared_ptr<const ForwardCurve>& fwd) {
    return std::make_shared<const VolatilitySurfaceShiftedFwd>(vol, fwd);
}

// The x-strike under the old forward for x under the new one, written from
// what each rule holds fixed: the x-strike, the strike, or the moneyness K / F.
double mappedByHand(Sticky rule, double x, double fn, double dn, double fo, double dO) {
    const double strike = x * (fn - dn) + dn;
    switch (rule) {
        case ForwardStickyType::StickyXStrike:
            return x;
        case ForwardStickyType::StickyStrike:
            return (strike - dO) / (fo - dO);
        default:
            return (strike / fn * fo - dO) / (fo - dO);
    }
}

struct Rule {
    Sticky rule;
    const char* name;
};
const std::vector<Rule> kRules = {{ForwardStickyType::StickyXStrike, "StickyXStrike"},
                                  {ForwardStickyType::StickyStrike, "StickyStrike"},
                                  {ForwardStickyType::StickyFwdMoneyness, "StickyFwdMoneyness"}};

}  // namespace

TEST(VolatilitySurfaceShiftedFwdTest, FixtureForwardsArePlainSums) {
    // The hand derivations below rest on these figures.
    EXPECT_NEAR(forward(100.0)->value(refDate(), kExpiry), 98.0, 1e-12);
    EXPECT_NEAR(forward(100.0)->discountedFutureCashDivs(refDate(), kExpiry), 3.0, 1e-12);
    EXPECT_NEAR(forward(110.0, 2.0, 5.0)->value(refDate(), kExpiry), 108.0, 1e-12);
    EXPECT_NEAR(forward(110.0, 2.0, 5.0)->discountedFutureCashDivs(refDate(), kExpiry), 5.0, 1e-12);
    EXPECT_NEAR(forward(100.0)->value(refDate(), at(2024, 4, 15)), 100.0, 1e-12);
    EXPECT_NEAR(forward(100.0)->discountedFutureCashDivs(refDate(), at(2024, 4, 15)), 5.0, 1e-12);
    EXPECT_NEAR(forward(100.0)->value(refDate(), at(2026, 1, 14)), 95.0, 1e-12);
    EXPECT_NEAR(forward(100.0)->discountedFutureCashDivs(refDate(), at(2026, 1, 14)), 0.0, 1e-12);
}

TEST(VolatilitySurfaceShiftedFwdTest, EachStickinessReadsTheUnshiftedSurfaceAtTheMappedXStrike) {
    const auto unshifted = surface(forward(100.0));  // F = 98, D = 3 at the expiry
    struct Curve {
        std::shared_ptr<const ForwardCurve> fwd;
        double fn, dn;
    };
    const std::vector<Curve> curves = {{forward(110.0), 108.0, 3.0},            // same dividends
                                       {forward(110.0, 2.0, 5.0), 108.0, 5.0},  // another second dividend
                                       {forward(100.0), 98.0, 3.0}};            // the same forward
    const double t = act365(refDate(), kExpiry);
    for (const Rule& r : kRules) {
        StickyRule rule(r.rule);
        for (const Curve& c : curves) {
            const auto s = shiftedFwd(unshifted, c.fwd);
            for (double x : {0.8, 1.0, 1.3}) {
                SCOPED_TRACE(::testing::Message() << r.name << " Fn=" << c.fn << " Dn=" << c.dn << " x=" << x);
                const double xOld = mappedByHand(r.rule, x, c.fn, c.dn, 98.0, 3.0);
                EXPECT_NEAR(s->calcImpliedVol(refDate(), kExpiry, x), kA + kB * std::log(xOld) + kC * t, 1e-13);
                EXPECT_NEAR(s->calcImpliedVol(refDate(), kExpiry, x),
                            unshifted->calcImpliedVol(refDate(), kExpiry, xOld), 1e-13);
                if (c.fn == 98.0) {
                    EXPECT_NEAR(xOld, x, 1e-15);
                }
            }
        }
    }
    // Worked figures for x = 0.8 under the forward 108 with the dividends 3:
    // sticky strike K = 87 gives 84 / 95; sticky moneyness K' = 87 * 98 / 108.
    EXPECT_NEAR(mappedByHand(ForwardStickyType::StickyStrike, 0.8, 108.0, 3.0, 98.0, 3.0), 84.0 / 95.0, 1e-15);
    EXPECT_NEAR(mappedByHand(ForwardStickyType::StickyFwdMoneyness, 0.8, 108.0, 3.0, 98.0, 3.0),
                (87.0 * 98.0 / 108.0 - 3.0) / 95.0, 1e-15);
}

TEST(VolatilitySurfaceShiftedFwdTest, VarianceGridMapsEachRowForItsOwnExpiry) {
    const auto unshifted = surface(forward(100.0));
    const auto dc = std::make_shared<const DayCounter>(DayCounter::Act365Fixed);
    // 0.25, 1 and 2 years: before both ex dates, between them, after both.
    const Grid1D grid(std::vector<double>{0.25, 1.0, 2.0});
    const std::vector<double> fo = {100.0, 98.0, 95.0}, dO = {5.0, 3.0, 0.0};
    const std::vector<double> x = {0.7, 1.0, 1.4};
    const std::vector<double> logx = {std::log(0.7), 0.0, std::log(1.4)};
    struct Curve {
        std::shared_ptr<const ForwardCurve> fwd;
        std::vector<double> fn, dn;
    };
    const std::vector<Curve> curves = {{forward(110.0), {110.0, 108.0, 105.0}, {5.0, 3.0, 0.0}},
                                       {forward(110.0, 2.0, 5.0), {110.0, 108.0, 103.0}, {7.0, 5.0, 0.0}}};
    for (const Rule& r : kRules) {
        StickyRule rule(r.rule);
        for (const Curve& c : curves) {
            Matrix M(1, 1, 42.0);
            shiftedFwd(unshifted, c.fwd)->calcImpliedVar(M, refDate(), dc, grid, x, logx);
            ASSERT_EQ(M.size1(), 3u);
            ASSERT_EQ(M.size2(), 3u);
            for (std::size_t i = 0; i < 3; ++i)
                for (std::size_t j = 0; j < 3; ++j) {
                    SCOPED_TRACE(::testing::Message() << r.name << " t=" << grid[i] << " x=" << x[j]);
                    const double xOld = mappedByHand(r.rule, x[j], c.fn[i], c.dn[i], fo[i], dO[i]);
                    EXPECT_NEAR(M(i, j), std::pow(kA + kB * std::log(xOld) + kC * grid[i], 2), 1e-13);
                }
        }
    }
    // Empty grid: no rows, and nothing is asked of the curves.
    Matrix M(2, 2, 1.0);
    shiftedFwd(unshifted, forward(110.0))->calcImpliedVar(M, refDate(), dc, Grid1D(), x, logx);
    EXPECT_EQ(M.size1(), 0u);
    EXPECT_EQ(M.size2(), 3u);
}

TEST(VolatilitySurfaceShiftedFwdTest, ShiftedXStrikesAndTheirLogarithms) {
    const auto s = shiftedFwd(surface(forward(100.0)), forward(110.0));
    const double floorLog = -23.025850929940457;
    {
        // Same dividends: x scales by r = 105 / 95 and ln x moves by ln r, nothing floored.
        StickyRule rule(ForwardStickyType::StickyStrike);
        std::vector<double> x = {0.5, 2.0, 0.0}, logx = {std::log(0.5), std::log(2.0), -1e300};
        s->shiftedXStrikes(x, logx, 108.0, 3.0, 98.0, 3.0);
        const double r = 105.0 / 95.0;
        EXPECT_NEAR(x[0], 0.5 * r, 1e-15);
        EXPECT_NEAR(x[1], 2.0 * r, 1e-15);
        EXPECT_EQ(x[2], 0.0);
        EXPECT_NEAR(logx[0], std::log(0.5) + std::log(r), 1e-15);
        EXPECT_NEAR(logx[1], std::log(2.0) + std::log(r), 1e-15);
        EXPECT_EQ(logx[2], -1e300 + std::log(r));
        std::vector<double> none, noLogs;
        s->shiftedXStrikes(none, noLogs, 108.0, 3.0, 98.0, 3.0);
        EXPECT_TRUE(none.empty());
    }
    {
        // Other dividends: x = (103 x + 2) / 95; at or below 1e-10 the logarithm takes the floor.
        StickyRule rule(ForwardStickyType::StickyStrike);
        std::vector<double> x = {1.0, -2.0 / 103.0, -0.5, std::numeric_limits<double>::quiet_NaN()};
        std::vector<double> logx = {0.0, 0.0, 0.0, 0.0};
        s->shiftedXStrikes(x, logx, 108.0, 5.0, 98.0, 3.0);
        EXPECT_NEAR(x[0], 105.0 / 95.0, 1e-15);
        EXPECT_NEAR(logx[0], std::log(105.0 / 95.0), 1e-15);
        EXPECT_NEAR(x[1], 0.0, 1e-15);
        EXPECT_EQ(logx[1], floorLog);
        EXPECT_NEAR(x[2], (-51.5 + 2.0) / 95.0, 1e-15);  // keeps its negative value
        EXPECT_EQ(logx[2], floorLog);
        EXPECT_TRUE(std::isnan(x[3]));
        EXPECT_EQ(logx[3], floorLog);
    }
    {
        // Moneyness: x = 0 maps to (3 * 98 / 108 - 3) / 95 < 0.
        StickyRule rule(ForwardStickyType::StickyFwdMoneyness);
        std::vector<double> x = {0.0, 1.0}, logx = {7.0, 7.0};
        s->shiftedXStrikes(x, logx, 108.0, 3.0, 98.0, 3.0);
        EXPECT_NEAR(x[0], (3.0 * 98.0 / 108.0 - 3.0) / 95.0, 1e-15);
        EXPECT_EQ(logx[0], floorLog);
        EXPECT_NEAR(x[1], 1.0, 1e-15);  // at the money stays at the money
        EXPECT_NEAR(logx[1], 0.0, 1e-15);
    }
    {
        StickyRule rule(ForwardStickyType::StickyXStrike);
        std::vector<double> x = {0.3, -1.0}, logx = {5.0, 6.0};
        s->shiftedXStrikes(x, logx, 108.0, 5.0, 98.0, 3.0);
        EXPECT_EQ(x, (std::vector<double>{0.3, -1.0}));
        EXPECT_EQ(logx, (std::vector<double>{5.0, 6.0}));
    }
}

TEST(VolatilitySurfaceShiftedFwdTest, UnsupportedStickinessIsRefusedOnUseNotAtConstruction) {
    StickyRule rule(ForwardStickyType::NONE);
    const auto s = shiftedFwd(surface(forward(100.0)), forward(110.0));
    EXPECT_RAISES(s->calcImpliedVol(refDate(), kExpiry, 1.0), "Exception Error unsupported stickyness type. ");
    Matrix M;
    EXPECT_RAISES(s->calcImpliedVar(M, refDate(), std::make_shared<const DayCounter>(DayCounter::Act365Fixed),
                                    Grid1D(std::vector<double>{1.0}), {1.0}, {0.0}),
                  "Exception Error unsupported stickyness type. ");
}

TEST(VolatilitySurfaceShiftedFwdTest, SurfacePartAndReferenceDates) {
    const auto unshifted = surface(forward(100.0));
    const auto later = forward(110.0, 2.0, 3.0, at(2024, 2, 1));
    const auto s = shiftedFwd(unshifted, later);
    EXPECT_EQ(s->getObjectId(), "SX5E");
    EXPECT_EQ(s->getClassName(), "VolatilitySurfaceShiftedFwd");
    EXPECT_EQ(s->getObjectType(), Zureduzad::Utilities::ObjectType::VOLATILITY);
    EXPECT_EQ(s->getForwardCurve(), later);
    EXPECT_EQ(s->getVolParametrization(), unshifted->getVolParametrization());
    EXPECT_EQ(s->getUnshiftedVol(), unshifted);
    EXPECT_EQ(s->getDayCounterType(), "Act365Fixed");
    // Valid from the later curve, calibrated at the unshifted surface's date.
    EXPECT_EQ(s->getRefDate(), at(2024, 2, 1));
    EXPECT_EQ(s->getCalibrationDate(), refDate());
    EXPECT_FALSE(s->isValid(at(2024, 1, 20)));
    EXPECT_TRUE(s->isValid(at(2024, 2, 1)));
    // Before the new curve starts there is no forward to read, whatever the rule.
    for (const Rule& r : kRules) {
        SCOPED_TRACE(r.name);
        StickyRule rule(r.rule);
        EXPECT_RAISES_STARTING(s->calcImpliedVol(at(2024, 1, 20), kExpiry, 1.0),
                               "Assertion failed ForwardCurve::value(): calcDate (20240120T000000)");
        Matrix M;
        // The grid form reports it in the curve's grid words.
        const std::string gridError = TessrinTest::quietErrorOf([&] {
            s->calcImpliedVar(M, at(2024, 1, 20), std::make_shared<const DayCounter>(DayCounter::Act365Fixed),
                              Grid1D(std::vector<double>{1.0}), {1.0}, {0.0});
        });
        EXPECT_NE(gridError.find("ForwardCurve::value(): calcDate"), std::string::npos) << gridError;
        EXPECT_NO_THROW(s->calcImpliedVol(at(2024, 2, 1), kExpiry, 1.0));
    }
    // An earlier curve keeps the unshifted surface's date.
    EXPECT_EQ(shiftedFwd(unshifted, forward(110.0, 2.0, 3.0, at(2024, 1, 2)))->getRefDate(), refDate());
}

TEST(VolatilitySurfaceShiftedFwdTest, FactoryNeverNests) {
    StickyRule rule(ForwardStickyType::StickyStrike);
    const auto unshifted = surface(forward(100.0));
    const SurfacePtr once = VolatilitySurface::createVolatilitySurfaceShiftedFwd(unshifted, forward(110.0));
    const SurfacePtr twice = VolatilitySurface::createVolatilitySurfaceShiftedFwd(once, forward(120.0));
    ASSERT_EQ(twice->getClassName(), "VolatilitySurfaceShiftedFwd");
    const auto& back = dynamic_cast<const VolatilitySurfaceShiftedFwd&>(*twice);
    EXPECT_EQ(back.getUnshiftedVol(), unshifted);
    EXPECT_EQ(back.getForwardCurve()->getRefSpot(), 120.0);
    // Sticky strike over 118 = 120 - 2 against 98: x -> (115 x + 3 - 3) / 95.
    EXPECT_NEAR(twice->calcImpliedVol(refDate(), kExpiry, 1.0),
                unshifted->calcImpliedVol(refDate(), kExpiry, 115.0 / 95.0), 1e-13);
}

TEST(VolatilitySurfaceShiftedFwdTest, Errors) {
    const auto unshifted = surface(forward(100.0));
    EXPECT_RAISES(VolatilitySurfaceShiftedFwd(nullptr, forward(100.0)), "Exception unshifted vol must not be empty");
    EXPECT_RAISES(VolatilitySurface::createVolatilitySurfaceShiftedFwd(nullptr, forward(100.0)),
                  "Exception unshifted vol must not be empty");
    EXPECT_RAISES(VolatilitySurfaceShiftedFwd(unshifted, nullptr), "Assertion failed ForwardCurve cannot be NULL");
    const auto s = shiftedFwd(unshifted, forward(110.0));
    Matrix M;
    const auto dc = std::make_shared<const DayCounter>(DayCounter::Act365Fixed);
    EXPECT_RAISES(s->calcImpliedVar(M, refDate(), dc, Grid1D(std::vector<double>{1.0}), {1.0, 2.0}, {0.0}),
                  "Exception Error: size mismatch 2 1");
    // Errors of the unshifted surface pass unchanged.
    EXPECT_RAISES(s->calcImpliedVar(M, refDate(), std::make_shared<const DayCounter>(DayCounter::Act360),
                                    Grid1D(std::vector<double>{1.0}), {1.0}, {0.0}),
                  "Assertion failed inconsistent day counter!");
}

// ---- persisted form ----

namespace {

SurfacePtr flatSurface(const std::shared_ptr<const ForwardCurve>& fwd) {
    return surface(fwd, std::make_shared<const Zureduzad::Finance::VolatilityParametrizationFlat>(0.25), "FLAT");
}

// The text with the object after `"key":` replaced by `replacement`.
std::string replaceObject(const std::string& text, const std::string& key, const std::string& replacement) {
    const std::size_t start = text.find("\"" + key + "\":");
    std::size_t open = text.find('{', start);
    int depth = 0;
    std::size_t end = open;
    for (; end < text.size(); ++end) {
        if (text[end] == '{') ++depth;
        if (text[end] == '}' && --depth == 0) break;
    }
    return text.substr(0, open) + replacement + text.substr(end + 1);
}

}  // namespace

TEST(VolatilitySurfaceShiftedFwdTest, PersistedFormHoldsTheSurfacePartAndTheUnshiftedSurface) {
    const SurfacePtr s =
        VolatilitySurface::createVolatilitySurfaceShiftedFwd(flatSurface(forward(100.0)), forward(110.0));
    const std::string text = TessrinTest::compactJson(JsonArchive::toText(s));
    // Registered name, then the two members in order; the parametrization is
    // written once in full and referred to by its pointer id the second time.
    const std::size_t name = text.find("\"polymorphic_name\":\"Finance::VolatilitySurfaceShiftedFwd\"");
    const std::size_t base = text.find("\"VolatilitySurface\":{\"cereal_class_version\":0,\"MarketDataObject\":");
    const std::size_t unshifted = text.find("\"unshiftedVol_\":{\"polymorphic_id\":");
    ASSERT_NE(name, std::string::npos) << text;
    ASSERT_NE(base, std::string::npos) << text;
    ASSERT_NE(unshifted, std::string::npos) << text;
    EXPECT_LT(name, base);
    EXPECT_LT(base, unshifted);
    EXPECT_EQ(TessrinTest::occurrences(text, "\"vol_\":0.25"), 1u) << text;
    EXPECT_EQ(TessrinTest::occurrences(text, "Finance::VolatilityParametrizationFlat"), 1u);

    for (const SurfacePtr& back : {SurfacePtr(JsonArchive::fromText<VolatilitySurface>(JsonArchive::toText(s))),
                                   TessrinTest::binaryRoundTrip(s)}) {
        ASSERT_EQ(back->getClassName(), "VolatilitySurfaceShiftedFwd");
        const auto& loaded = dynamic_cast<const VolatilitySurfaceShiftedFwd&>(*back);
        EXPECT_EQ(loaded.getObjectId(), "FLAT");
        EXPECT_EQ(loaded.getUID(), s->getUID());
        EXPECT_EQ(loaded.getForwardCurve()->getRefSpot(), 110.0);
        EXPECT_EQ(loaded.getUnshiftedVol()->getForwardCurve()->getRefSpot(), 100.0);
        EXPECT_EQ(loaded.getVolParametrization(), loaded.getUnshiftedVol()->getVolParametrization());
        EXPECT_EQ(loaded.calcImpliedVol(refDate(), kExpiry, 1.2), 0.25);
    }
}

TEST(VolatilitySurfaceShiftedFwdTest, FileWithoutUnshiftedSurfaceIsRefused) {
    const SurfacePtr s =
        VolatilitySurface::createVolatilitySurfaceShiftedFwd(flatSurface(forward(100.0)), forward(110.0));
    const std::string text = replaceObject(JsonArchive::toText(s), "unshiftedVol_", "{\"polymorphic_id\": 0}");
    ASSERT_NE(text.find("\"unshiftedVol_\": {\"polymorphic_id\": 0}"), std::string::npos);
    EXPECT_RAISES(JsonArchive::fromText<VolatilitySurface>(text), "JSON text: Exception unshifted vol must not be empty");
}

namespace {

// A forward curve of a spot alone, in its persisted form after its pointer's
// "polymorphic_id"; `full` on its first occurrence in the archive.
std::string spotForwardJson(const ForwardCurve& fwd, const std::string& spot, bool full) {
    const std::string v0 = full ? R"("cereal_class_version":0,)" : "";
    return R"("ptr_wrapper":{"id":)" + std::string(full ? "2147483650" : "2147483653") + R"(,"data":{)" + v0 +
           R"("ForwardCurve":{)" + v0 + R"("BaseDatedCurve":{)" + v0 + R"("BaseObject":{"Clonable":{},"objId_":")" +
           fwd.getObjectId() + R"(","UID_":")" + fwd.getUID() +
           R"("},"validFrom_":{"Date":"20240115T000000"},"validTo_":{"Date":"99991231T235959.999999"}},"refSpot_":)" +
           spot +
           R"(,"ir_":{"polymorphic_id":0},"bc_":{"polymorphic_id":0},"div_":{"polymorphic_id":0},"hr_":{"polymorphic_id":0}}}})";
}

}  // namespace

TEST(VolatilitySurfaceShiftedFwdTest, JsonMatchesTheHandWrittenSample) {
    const auto oldFwd = std::make_shared<const Zureduzad::Finance::EquityForwardCurve>(refDate(), 100.0, nullptr,
                                                                                       nullptr, nullptr, nullptr, true);
    const auto newFwd = std::make_shared<const Zureduzad::Finance::EquityForwardCurve>(refDate(), 110.0, nullptr,
                                                                                       nullptr, nullptr, nullptr, true);
    const auto unshifted =
        surface(oldFwd, std::make_shared<const Zureduzad::Finance::VolatilityParametrizationFlat>(0.25), "S");
    const SurfacePtr s = VolatilitySurface::createVolatilitySurfaceShiftedFwd(unshifted, newFwd);
    const std::string market =
        R"("validFrom_":{"Date":"20240115T000000"},"validTo_":{"Date":"99991231T235959.999999"})";
    // The shifted surface is written under its name; the unshifted one, a plain
    // surface behind a VolatilitySurface pointer, under the same-type id; the
    // parametrization in full once, then by its pointer id.
    const std::string expected =
        R"({"value0":{"polymorphic_id":2147483649,"polymorphic_name":"Finance::VolatilitySurfaceShiftedFwd",)"
        R"("ptr_wrapper":{"id":2147483649,"data":{"cereal_class_version":0,)"
        R"("VolatilitySurface":{"cereal_class_version":0,"MarketDataObject":{"cereal_class_version":1,)"
        R"("BaseObject":{"cereal_class_version":0,"Clonable":{"cereal_class_version":0},"objId_":"S","UID_":")" +
        s->getUID() + R"("},)" + market +
        R"(},"fwdCurve_":{"polymorphic_id":2147483650,"polymorphic_name":"Finance::EquityForwardCurve",)" +
        spotForwardJson(*newFwd, "110.0", true) +
        R"(},"dcType_":"Act365Fixed","volParam_":{"polymorphic_id":2147483651,)"
        R"("polymorphic_name":"Finance::VolatilityParametrizationFlat","ptr_wrapper":{"id":2147483651,"data":{)"
        R"("cereal_class_version":0,"VolatilityParametrization":{"cereal_class_version":0},"vol_":0.25}}},)"
        R"("backBone_":{"polymorphic_id":0}},)"
        R"("unshiftedVol_":{"polymorphic_id":1073741824,"ptr_wrapper":{"id":2147483652,"data":{)"
        R"("MarketDataObject":{"BaseObject":{"Clonable":{},"objId_":"S","UID_":")" +
        unshifted->getUID() + R"("},)" + market + R"(},"fwdCurve_":{"polymorphic_id":2,)" +
        spotForwardJson(*oldFwd, "100.0", false) +
        R"(},"dcType_":"Act365Fixed","volParam_":{"polymorphic_id":3,"ptr_wrapper":{"id":3}},)"
        R"("backBone_":{"polymorphic_id":0}}}}}}}})";
    EXPECT_EQ(TessrinTest::compactJson(JsonArchive::toText(s)), expected);
    // The sample reads back as the same surface.
    const auto back = JsonArchive::fromText<VolatilitySurface>(expected);
    const auto& loaded = dynamic_cast<const VolatilitySurfaceShiftedFwd&>(*back);
    EXPECT_EQ(loaded.getUID(), s->getUID());
    EXPECT_EQ(loaded.getUnshiftedVol()->getUID(), unshifted->getUID());
    EXPECT_EQ(loaded.getForwardCurve()->getUID(), newFwd->getUID());
    EXPECT_EQ(TessrinTest::compactJson(JsonArchive::toText(back)), expected);
}

}  // namespace VolatilitySurfaceShiftedFwdTestUnit
}  // namespace
