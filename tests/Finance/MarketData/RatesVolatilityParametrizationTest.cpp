// Rates volatility parametrizations: the flat ones, and the time slices that
// interpolate smiles in moneyness over expiry and swap maturity, with their
// checks and persisted forms.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <cereal/types/memory.hpp>

#include "Finance/MarketData/RatesVolatilityCubeParametrizationFlat.h"
#include "Finance/MarketData/RatesVolatilityCubeParametrizationTimeSlice.h"
#include "Finance/MarketData/RatesVolatilitySurfaceParametrizationFlat.h"
#include "Finance/MarketData/RatesVolatilitySurfaceParametrizationTimeSlice.h"
#include "Finance/MarketData/RatesVolatilityFixture.h"
#include "Finance/MarketData/VolSliceParametrizationSpline.h"
#include "support/ArchiveRoundTrip.h"
#include "support/CompactJson.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace RatesVolatilityParametrizationTestUnit {

using namespace RatesVolatilityTest;
using namespace Zureduzad::Finance;
using TessrinTest::compactJson;

namespace {

typedef std::shared_ptr<const RatesVolatilityCubeParametrization> CubeParamPtr;
typedef std::shared_ptr<const RatesVolatilitySurfaceParametrization> SurfaceParamPtr;
typedef RatesVolatilityCubeParametrizationTimeSlice CubeSlices;
typedef RatesVolatilitySurfaceParametrizationTimeSlice SurfaceSlices;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Expiries 1 and 2 with flat smiles of 20% and 30%; one swap maturity of 5 years.
std::shared_ptr<const CubeSlices> twoExpiryCube(VolatilityType type = VolatilityType::LOGNORMAL) {
    return std::make_shared<CubeSlices>(type, std::vector<double>{1.0, 2.0}, std::vector<double>{5.0},
                                        CubeSlices::Slices{{smile(0.2)}, {smile(0.3)}});
}
std::shared_ptr<const SurfaceSlices> twoExpirySurface(VolatilityType type = VolatilityType::LOGNORMAL) {
    return std::make_shared<SurfaceSlices>(type, std::vector<double>{1.0, 2.0},
                                           SurfaceSlices::Slices{smile(0.2), smile(0.3)});
}

// The JSON of a flat parametrization of the given kind ("Cube" or "Surface")
// held through a pointer to its interface, vol_ written as given.
std::string flatSample(const std::string& kind, const std::string& vol) {
    return R"({"v":{"polymorphic_id":2147483649,"polymorphic_name":"Finance::RatesVolatility)" + kind +
           R"(ParametrizationFlat","ptr_wrapper":{"id":2147483649,"data":{"cereal_class_version":0,"RatesVolatility)" +
           kind + R"(Parametrization":{"cereal_class_version":0},"vol_":)" + vol + "}}}}";
}

}  // namespace

TEST(RatesVolatilityFlatTest, AnswersTheirVolatilityWhateverTheArguments) {
    const RatesVolatilityCubeParametrizationFlat cube(0.25);
    const RatesVolatilitySurfaceParametrizationFlat surface(0.0075);
    const double args[][4] = {
        {1.0, 5.0, 0.03, 0.02}, {0.0, 0.0, 0.0, 0.0}, {-1.0, -2.0, -0.01, -0.02}, {kNaN, kNaN, kNaN, kNaN}};
    for (const auto& a : args) {
        EXPECT_EQ(cube.calcImpliedVol(a[0], a[1], a[2], a[3]), 0.25);
        EXPECT_EQ(surface.calcImpliedVol(a[0], a[2], a[3]), 0.0075);
    }
    EXPECT_EQ(cube.getClassName(), "RatesVolatilityCubeParametrizationFlat");
    EXPECT_EQ(surface.getClassName(), "RatesFlatVolatilitySurfaceParametrization");
    EXPECT_EQ(cube.getVolatilityType().getType(), VolatilityType::UNDEFINED);
    EXPECT_EQ(RatesVolatilityCubeParametrizationFlat().getVol(), 0.0);

    TessrinTest::LogCapture log(Zureduzad::WARNING);
    surface.validate();
    EXPECT_NE(log.text().find("Validate() method not implemented for object of type "
                              "RatesFlatVolatilitySurfaceParametrization"),
              std::string::npos);
}

TEST(RatesVolatilityFlatTest, PersistedFormMatchesTheSample) {
    const CubeParamPtr cube = std::make_shared<RatesVolatilityCubeParametrizationFlat>(0.25);
    const SurfaceParamPtr surface = std::make_shared<RatesVolatilitySurfaceParametrizationFlat>(0.5);
    const std::string cubeSample = flatSample("Cube", "0.25");
    const std::string surfaceSample = flatSample("Surface", "0.5");
    EXPECT_EQ(compactJson(TessrinTest::jsonText(cube)), cubeSample);
    EXPECT_EQ(compactJson(TessrinTest::jsonText(surface)), surfaceSample);

    EXPECT_EQ(TessrinTest::fromJsonText<CubeParamPtr>(cubeSample)->calcImpliedVol(1, 2, 3, 4), 0.25);
    EXPECT_EQ(TessrinTest::fromJsonText<SurfaceParamPtr>(surfaceSample)->calcImpliedVol(1, 2, 3), 0.5);
    EXPECT_EQ(TessrinTest::binaryRoundTrip(cube)->calcImpliedVol(1, 2, 3, 4), 0.25);
    EXPECT_EQ(TessrinTest::binaryRoundTrip(surface)->calcImpliedVol(1, 2, 3), 0.5);
}

TEST(RatesVolatilityFlatTest, RefuseVolatilitiesThatAreNegativeOrNotFinite) {
    for (double vol : {-0.01, kNaN, HUGE_VAL}) {
        SCOPED_TRACE(vol);
        std::ostringstream text;
        text << vol;
        EXPECT_RAISES(RatesVolatilityCubeParametrizationFlat{vol},
                      "Exception RatesVolatilityCubeParametrizationFlat: the volatility must be finite and not "
                      "negative, it is " + text.str());
        EXPECT_RAISES(RatesVolatilitySurfaceParametrizationFlat{vol},
                      "Exception RatesFlatVolatilitySurfaceParametrization: the volatility must be finite and not "
                      "negative, it is " + text.str());
    }
    // A volatility of 0 is accepted.
    EXPECT_EQ(RatesVolatilityCubeParametrizationFlat(0.0).calcImpliedVol(1, 2, 3, 4), 0.0);
    // A stored negative volatility does not load either.
    EXPECT_RAISES(TessrinTest::fromJsonText<CubeParamPtr>(flatSample("Cube", "-0.25")),
                  "Exception RatesVolatilityCubeParametrizationFlat: the volatility must be finite and not negative, "
                  "it is -0.25");
    EXPECT_RAISES(TessrinTest::fromJsonText<SurfaceParamPtr>(flatSample("Surface", "-0.25")),
                  "Exception RatesFlatVolatilitySurfaceParametrization: the volatility must be finite and not "
                  "negative, it is -0.25");
}

// Total variance linear in time between expiries, the end slices outside.
TEST(RatesVolatilityTimeSliceTest, InterpolatesTotalVarianceInTime) {
    const auto cube = twoExpiryCube();
    const auto surface = twoExpirySurface();
    const struct {
        double ttm, vol;
    } cases[] = {
        {1.5, std::sqrt((0.5 * 1.0 * 0.04 + 0.5 * 2.0 * 0.09) / 1.5)},
        {1.25, std::sqrt((0.04 + 0.25 * (0.18 - 0.04)) / 1.25)},
        {1.0, 0.2},  // on the first expiry
        {2.0, 0.3},  // on the last
        {0.5, 0.2},
        {1e-9, 0.2},
        {0.0, 0.2},  // before the first: its volatility, also at expiry 0
        {-0.5, 0.2},
        {3.0, 0.3},
        {100.0, 0.3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ttm);
        EXPECT_NEAR(cube->calcImpliedVol(c.ttm, 5.0, 0.03, 0.02), c.vol, 1e-15);
        EXPECT_NEAR(surface->calcImpliedVol(c.ttm, 0.03, 0.02), c.vol, 1e-15);
    }
    // Three expiries: on an inner expiry the result is that expiry's smile.
    const CubeSlices three(VolatilityType::NORMAL, {1.0, 2.0, 4.0}, {5.0},
                           {{smile(0.01)}, {smile(0.02)}, {smile(0.015)}});
    EXPECT_NEAR(three.calcImpliedVol(2.0, 5.0, 0.0, 0.0), 0.02, 1e-16);
    EXPECT_NEAR(three.calcImpliedVol(3.0, 5.0, 0.0, 0.0),
                std::sqrt((2 * 0.0004 + 0.5 * (4 * 0.000225 - 2 * 0.0004)) / 3), 1e-16);
}

// Variance linear in the swap maturity between maturities, the end columns outside.
TEST(RatesVolatilityTimeSliceTest, InterpolatesVarianceInSwapMaturity) {
    const CubeSlices cube(VolatilityType::LOGNORMAL, {1.0, 2.0}, {2.0, 5.0},
                          {{smile(0.2), smile(0.3)}, {smile(0.25), smile(0.4)}});
    // Variance at expiry i and tenor t, linear between 2 and 5 years.
    auto var = [](double at2, double at5, double t) {
        const double s = std::min(std::max(t, 2.0), 5.0);
        return at2 * at2 + (at5 * at5 - at2 * at2) * (s - 2.0) / 3.0;
    };
    for (double tenor : {0.5, 2.0, 3.0, 4.5, 5.0, 30.0}) {
        for (double ttm : {0.5, 1.0, 1.4, 2.0, 2.5}) {
            SCOPED_TRACE(std::to_string(tenor) + " " + std::to_string(ttm));
            const double tv1 = 1.0 * var(0.2, 0.3, tenor), tv2 = 2.0 * var(0.25, 0.4, tenor);
            const double t = std::min(std::max(ttm, 1.0), 2.0);
            const double total = tv1 + (tv2 - tv1) * (t - 1.0);
            const double expected = ttm <= 1.0   ? std::sqrt(tv1)
                                    : ttm >= 2.0 ? std::sqrt(tv2 / 2.0)
                                                 : std::sqrt(total / ttm);
            EXPECT_NEAR(cube.calcImpliedVol(ttm, tenor, 1.0, 1.0), expected, 1e-15);
        }
    }
    EXPECT_NEAR(cube.calcImpliedVol(0.0, 3.0, 1.0, 1.0), std::sqrt(var(0.2, 0.3, 3.0)), 1e-15);
}

// Smiles read at strike / forward (LOGNORMAL) or strike - forward (NORMAL).
TEST(RatesVolatilityTimeSliceTest, ReadsSmilesInTheMoneynessOfItsType) {
    const auto identity = smile(0.0, 1.0);  // volatility = moneyness
    const struct {
        VolatilityType::Type type;
        double strike, forward, moneyness;
    } cases[] = {{VolatilityType::NORMAL, 0.03, 0.02, 0.01},
                 {VolatilityType::LOGNORMAL, 0.03, 0.02, 1.5},
                 {VolatilityType::NORMAL, 0.01, 0.025, -0.015},
                 {VolatilityType::LOGNORMAL, 0.01, 0.04, 0.25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moneyness);
        const CubeSlices cube(c.type, {1.0}, {5.0}, {{identity}});
        const SurfaceSlices surface(c.type, {1.0}, {identity});
        EXPECT_NEAR(cube.calcImpliedVol(2.0, 5.0, c.strike, c.forward), std::fabs(c.moneyness), 1e-15);
        EXPECT_NEAR(surface.calcImpliedVol(2.0, c.strike, c.forward), c.moneyness, 1e-15);
        EXPECT_EQ(cube.getVolatilityType().getType(), c.type);
        EXPECT_EQ(surface.getVolatilityType().getType(), c.type);
    }
}

TEST(RatesVolatilityTimeSliceTest, LognormalSmilesNeedAPositiveForward) {
    // strike / forward has no reading at a forward at or below 0: it would be
    // infinite, NaN or of the wrong sign.
    const auto cube = twoExpiryCube(VolatilityType::LOGNORMAL);
    const auto surface = twoExpirySurface(VolatilityType::LOGNORMAL);
    for (double forward : {0.0, -0.01, -1e-300}) {
        SCOPED_TRACE(forward);
        std::ostringstream text;
        text << "Exception Error: a LOGNORMAL volatility needs a positive forward, the forward is " << forward;
        EXPECT_RAISES(cube->calcImpliedVol(1.5, 5.0, 0.02, forward), text.str());
        EXPECT_RAISES(surface->calcImpliedVol(1.5, 0.02, forward), text.str());
    }
    // Normal volatilities read strike - forward, defined at any forward.
    EXPECT_NEAR(twoExpirySurface(VolatilityType::NORMAL)->calcImpliedVol(1.0, 0.02, -0.01), 0.2, 1e-15);
    EXPECT_NEAR(twoExpiryCube(VolatilityType::NORMAL)->calcImpliedVol(1.0, 5.0, 0.02, 0.0), 0.2, 1e-15);
}

TEST(RatesVolatilityTimeSliceTest, BuildsSplineSlicesFromPoints) {
    const std::vector<double> k{-0.01, 0.0, 0.01}, v{0.012, 0.010, 0.011};
    const CubeSlices cube(VolatilityType::NORMAL, {1.0, 2.0}, {2.0, 5.0}, {{k, k}, {k, k}},
                          {{v, {0.02, 0.02, 0.02}}, {v, v}}, "LINEAR");
    ASSERT_EQ(cube.getParametrization().size(), 2u);
    EXPECT_EQ(cube.getParametrization()[0][1]->getClassName(), "VolSliceParametrizationSpline");
    // Half way between the points at -0.01 and 0 of a linear smile, first expiry and maturity.
    EXPECT_NEAR(cube.calcImpliedVol(1.0, 2.0, 0.015, 0.02), 0.011, 1e-15);
    EXPECT_NEAR(cube.calcImpliedVol(1.0, 5.0, 0.015, 0.02), 0.02, 1e-15);

    const SurfaceSlices surface(VolatilityType::LOGNORMAL, {0.5, 1.0}, {{0.5, 1.0, 1.5}, {0.5, 1.0, 1.5}},
                                {{0.3, 0.2, 0.25}, {0.3, 0.2, 0.25}}, "LINEAR");
    EXPECT_NEAR(surface.calcImpliedVol(0.75, 0.0375, 0.03), 0.225, 1e-15);  // moneyness 1.25
}

TEST(RatesVolatilityTimeSliceTest, RefusesInconsistentSlices) {
    const auto s = smile(0.2);
    const VolatilityType LN(VolatilityType::LOGNORMAL);
    const std::string A = "Assertion failed ", E = "Exception ";
    EXPECT_RAISES(CubeSlices(LN, {}, {5.0}, {}), A + "no slice parametrizations given!");
    EXPECT_RAISES(CubeSlices(LN, {1.0, 2.0}, {5.0}, {{s}}),
                  A + "number of expiryTimes does not match number of slice parametrizations!");
    EXPECT_RAISES(CubeSlices(LN, {1.0, 2.0}, {2.0, 5.0}, {{s, s}, {s}}),
                  A + "number of swapMaturities does not match number of slice parametrizations!");
    EXPECT_RAISES(CubeSlices(VolatilityType(), {1.0}, {5.0}, {{s}}), E + "Unknown volatility type!");
    EXPECT_RAISES(CubeSlices(LN, {1.0}, {}, {{}}), A + "no swapMaturities given!");
    EXPECT_RAISES(CubeSlices(LN, {2.0, 1.0}, {5.0}, {{s}, {s}}),
                  A + "expiryTimes must be finite, not negative and strictly increasing: 1 at position 1");
    EXPECT_RAISES(CubeSlices(LN, {1.0}, {5.0, 5.0}, {{s, s}}),
                  A + "swapMaturities must be finite, not negative and strictly increasing: 5 at position 1");
    EXPECT_RAISES(CubeSlices(LN, {-1.0}, {5.0}, {{s}}),
                  A + "expiryTimes must be finite, not negative and strictly increasing: -1 at position 0");
    EXPECT_RAISES(CubeSlices(LN, {1.0}, {5.0, 10.0}, {{s, nullptr}}), A + "slice parametrization (0, 1) is empty");

    EXPECT_RAISES(SurfaceSlices(LN, {}, {}), A + "no slice parametrizations given!");
    EXPECT_RAISES(SurfaceSlices(LN, {1.0}, {s, s}),
                  A + "number of expiryTimes does not match number of slice parametrizations!");
    EXPECT_RAISES(SurfaceSlices(VolatilityType(), {1.0}, {s}), E + "Unknown volatility type!");
    EXPECT_RAISES(SurfaceSlices(LN, {1.0, 1.0}, {s, s}),
                  A + "expiryTimes must be finite, not negative and strictly increasing: 1 at position 1");
    EXPECT_RAISES(SurfaceSlices(LN, {1.0, 2.0}, {s, nullptr}), A + "slice parametrization 1 is empty");

    // Not-a-number arguments are refused rather than answered with not-a-number.
    EXPECT_RAISES(CubeSlices(LN, {1.0}, {5.0}, {{s}}).calcImpliedVol(1.0, kNaN, 0.03, 0.02),
                  E + "RatesVolatilityCubeParametrizationTimeSlice: not-a-number among ttm 1, tenor nan, strike 0.03, "
                      "forward 0.02");
    EXPECT_RAISES(SurfaceSlices(LN, {1.0}, {s}).calcImpliedVol(kNaN, 0.03, 0.02),
                  E + "RatesVolatilitySurfaceParametrizationTimeSlice: not-a-number among ttm nan, strike 0.03, "
                      "forward 0.02");

    // A parametrization that never ran init answers with an error, not a crash.
    EXPECT_RAISES(CubeSlices().calcImpliedVol(1.0, 1.0, 1.0, 1.0),
                  E + "RatesVolatilityCubeParametrizationTimeSlice is not initialised");
    EXPECT_RAISES(SurfaceSlices().calcImpliedVol(1.0, 1.0, 1.0),
                  E + "RatesVolatilitySurfaceParametrizationTimeSlice is not initialised");
}

TEST(RatesVolatilityTimeSliceTest, RefusesPointsOfWrongDimensions) {
    typedef CubeSlices::PointsByExpiryAndMaturity P3;
    const std::vector<double> k{0.5, 1.0}, v{0.2, 0.2};
    const VolatilityType LN(VolatilityType::LOGNORMAL);
    const std::string wrong = "Exception Error: wrong array dimensions";
    const struct {
        const char* what;
        std::vector<double> expiries, maturities;
        P3 points, vols;
    } cases[] = {
        {"fewer volatility rows than expiries", {1.0, 2.0}, {5.0}, {{k}}, {{v}}},
        {"fewer point rows than volatility rows", {1.0, 2.0}, {5.0}, {{k}}, {{v}, {v}}},
        {"a volatility row without an entry per maturity", {1.0}, {5.0, 10.0}, {{k, k}}, {{v}}},
        {"a point row without an entry per maturity", {1.0}, {5.0, 10.0}, {{k}}, {{v, v}}},
        {"points and volatilities of unequal length at the last slice",
         {1.0, 2.0},
         {5.0, 10.0},
         {{k, k}, {k, k}},
         {{v, v}, {v, {0.2}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_RAISES(CubeSlices(LN, c.expiries, c.maturities, c.points, c.vols, "LINEAR"), wrong);
    }
    EXPECT_RAISES(CubeSlices(LN, {}, {5.0}, P3{}, P3{}, "LINEAR"), "Assertion failed no slice parametrizations given!");

    EXPECT_RAISES(SurfaceSlices(LN, {1.0, 2.0}, {k}, {v}, "LINEAR"), wrong);
    EXPECT_RAISES(SurfaceSlices(LN, {1.0}, {k, k}, {v}, "LINEAR"), wrong);
    EXPECT_RAISES(SurfaceSlices(LN, {1.0, 2.0}, {k, k}, {v, {0.2}}, "LINEAR"), wrong);
    EXPECT_RAISES(SurfaceSlices(LN, {}, {}, {}, "LINEAR"), "Assertion failed no slice parametrizations given!");
    // The slice's own errors pass through.
    EXPECT_RAISES_STARTING(SurfaceSlices(LN, {1.0}, {k}, {v}, "CUBIC"),
                           "Exception Error initializing VolSliceParametrizationSpline from given data: ");
}

TEST(RatesVolatilityTimeSliceTest, PersistedFormMatchesTheSample) {
    const SurfaceParamPtr surface =
        std::make_shared<SurfaceSlices>(VolatilityType::NORMAL, std::vector<double>{0.5, 1.0},
                                        SurfaceSlices::PointsByExpiry{{-0.01, 0.01}, {-0.01, 0.01}},
                                        SurfaceSlices::PointsByExpiry{{0.012, 0.01}, {0.011, 0.009}}, "LINEAR");
    const std::string slice =
        R"("ptr_wrapper":{"id":2147483650,"data":{"cereal_class_version":0,)"
        R"("VolSliceParametrization":{"cereal_class_version":0},"strikes_":[-0.01,0.01],"vols_":[0.012,0.01],)"
        R"("splineType_":"LINEAR"}}})";
    const std::string sample =
        R"({"v":{"polymorphic_id":2147483649,)"
        R"("polymorphic_name":"Finance::RatesVolatilitySurfaceParametrizationTimeSlice",)"
        R"("ptr_wrapper":{"id":2147483649,"data":{"cereal_class_version":0,)"
        R"("RatesVolatilitySurfaceParametrization":{"cereal_class_version":0},"parametrization_":[)"
        R"({"polymorphic_id":2147483650,"polymorphic_name":"Finance::VolSliceParametrizationSpline",)" +
        slice +
        R"(,{"polymorphic_id":2,"ptr_wrapper":{"id":2147483651,"data":{)"
        R"("VolSliceParametrization":{},"strikes_":[-0.01,0.01],"vols_":[0.011,0.009],"splineType_":"LINEAR"}}}],)"
        R"("expiryTimes_":[0.5,1.0],"volatilityType":"NORMAL"}}}})";
    EXPECT_EQ(compactJson(TessrinTest::jsonText(surface)), sample);

    // A hand-written type in lower case loads and is written back in capitals.
    std::string lower = sample;
    lower.replace(lower.find("\"NORMAL\""), 8, "\"normal\"");
    const auto back = TessrinTest::fromJsonText<SurfaceParamPtr>(lower);
    EXPECT_EQ(back->getVolatilityType().getType(), VolatilityType::NORMAL);
    EXPECT_EQ(compactJson(TessrinTest::jsonText(back)), sample);
    EXPECT_NEAR(back->calcImpliedVol(0.5, 0.02, 0.02), 0.011, 1e-15);

    // Loading checks like building: a type init refuses, a type the parser refuses.
    std::string undefined = sample;
    undefined.replace(undefined.find("\"NORMAL\""), 8, "\"UNDEFINED\"");
    EXPECT_RAISES(TessrinTest::fromJsonText<SurfaceParamPtr>(undefined), "Exception Unknown volatility type!");
    std::string unknown = sample;
    unknown.replace(unknown.find("\"NORMAL\""), 8, "\"BLACK\"");
    EXPECT_RAISES(TessrinTest::fromJsonText<SurfaceParamPtr>(unknown),
                  "Exception Error: could not parse VolatilityType BLACK; accepted values (in any letter case): NORMAL, LOGNORMAL, UNDEFINED");
    std::string noTimes = sample;
    noTimes.replace(noTimes.find("[0.5,1.0]"), 9, "[0.5]");
    EXPECT_RAISES(TessrinTest::fromJsonText<SurfaceParamPtr>(noTimes),
                  "Assertion failed number of expiryTimes does not match number of slice parametrizations!");
}

TEST(RatesVolatilityTimeSliceTest, CubeRoundTripsShareRepeatedSlices) {
    const auto shared = std::make_shared<const VolSliceParametrizationSpline>(std::vector<double>{0.5, 1.5},
                                                                              std::vector<double>{0.3, 0.2}, "LINEAR");
    const auto other = std::make_shared<const VolSliceParametrizationSpline>(std::vector<double>{0.5, 1.5},
                                                                             std::vector<double>{0.4, 0.3}, "LINEAR");
    const CubeParamPtr cube = std::make_shared<CubeSlices>(VolatilityType::LOGNORMAL, std::vector<double>{1.0, 2.0},
                                                           std::vector<double>{2.0, 10.0},
                                                           CubeSlices::Slices{{shared, other}, {shared, shared}});
    const std::string text = TessrinTest::jsonText(cube);
    const std::string compact = compactJson(text);
    // Keys in order, the type last; the repeated slice is written once.
    const std::size_t base = compact.find("\"RatesVolatilityCubeParametrization\""),
                      slices = compact.find("\"parametrization_\""), times = compact.find("\"expiryTimes_\""),
                      maturities = compact.find("\"swapMaturities_\""), type = compact.find("\"volatilityType\"");
    EXPECT_TRUE(base < slices && slices < times && times < maturities && maturities < type &&
                type != std::string::npos);
    EXPECT_NE(compact.find(R"("expiryTimes_":[1.0,2.0],"swapMaturities_":[2.0,10.0],"volatilityType":"LOGNORMAL"})"),
              std::string::npos);
    std::size_t written = 0;
    for (std::size_t at = compact.find("\"strikes_\""); at != std::string::npos;
         at = compact.find("\"strikes_\"", at + 1))
        ++written;
    EXPECT_EQ(written, 2u);

    for (const auto& back : {TessrinTest::fromJsonText<CubeParamPtr>(text), TessrinTest::binaryRoundTrip(cube)}) {
        const auto slicesBack = std::dynamic_pointer_cast<const CubeSlices>(back);
        ASSERT_TRUE(slicesBack);
        EXPECT_EQ(slicesBack->getParametrization()[0][0], slicesBack->getParametrization()[1][1]);
        for (double ttm : {0.0, 0.5, 1.5, 3.0})
            for (double tenor : {1.0, 5.0, 12.0})
                EXPECT_EQ(back->calcImpliedVol(ttm, tenor, 0.03, 0.025), cube->calcImpliedVol(ttm, tenor, 0.03, 0.025));
    }
}

}  // namespace RatesVolatilityParametrizationTestUnit
}  // namespace
