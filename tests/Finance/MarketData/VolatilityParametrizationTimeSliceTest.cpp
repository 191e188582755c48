// The time-slice parametrization: interpolation in total variance between
// the slices, the flat ends, the variance grid, the table constructor and the
// persisted form.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>
#include <cereal/types/memory.hpp>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/MarketData/VolSliceParametrizationSSVI.h"
#include "Finance/MarketData/VolSliceParametrizationSpline.h"
#include "Finance/MarketData/VolatilityParametrizationTimeSlice.h"
#include "Finance/MarketData/VolatilitySurface.h"
#include "support/ArchiveRoundTrip.h"
#include "support/CompactJson.h"
#include "support/ErrorText.h"
#include "Finance/MarketData/VolSliceTestSupport.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace VolatilityParametrizationTimeSliceTestUnit {

using namespace Zureduzad::Finance;
using Zureduzad::Numerics::Grid::Grid1D;
using Zureduzad::Numerics::LinearAlgebra::Matrix;

namespace {

typedef std::shared_ptr<const VolSliceParametrization> SlicePtr;
typedef std::shared_ptr<const VolatilityParametrization> ParamPtr;

// A slice of one volatility at every x-strike.
SlicePtr flatSlice(double vol) {
    return std::make_shared<VolSliceParametrizationSpline>(std::vector<double>{0.5, 1.0, 1.5},
                                                           std::vector<double>{vol, vol, vol}, "LINEAR");
}

// Three expiries with skewed smiles of different types.
VolatilityParametrizationTimeSlice skewedSurface() {
    return VolatilityParametrizationTimeSlice(
        {0.25, 1.0, 2.0},
        {std::make_shared<VolSliceParametrizationSpline>(std::vector<double>{0.7, 0.9, 1.0, 1.2, 1.4},
                                                         std::vector<double>{0.34, 0.27, 0.24, 0.23, 0.25}, "STANDARD"),
         std::make_shared<VolSliceParametrizationSSVI>(1.0, 0.05, -0.6, 1.1, 0.4),
         std::make_shared<VolSliceParametrizationSpline>(std::vector<double>{0.5, 0.8, 1.0, 1.3, 1.8},
                                                         std::vector<double>{0.3, 0.25, 0.22, 0.21, 0.22}, "MONOTONE")});
}

}  // namespace

TEST(VolatilityParametrizationTimeSlice, InterpolatesTotalVarianceBetweenExpiries) {
    const VolatilityParametrizationTimeSlice p({1.0, 2.0}, {flatSlice(0.2), flatSlice(0.3)});
    struct Case {
        double ttm, expected;
    };
    const Case cases[] = {
        // Halfway: sqrt((0.04 + (0.18 - 0.04) * 0.5) / 1.5).
        {1.5, std::sqrt(0.11 / 1.5)},
        // A quarter: w = 0.04 + 0.14 * 0.25 = 0.075 over 1.25.
        {1.25, std::sqrt(0.075 / 1.25)},
        // At an expiry and beyond the ends: the slice's own volatility.
        {1.0, 0.2}, {2.0, 0.3}, {0.5, 0.2}, {0.0, 0.2}, {-1.0, 0.2}, {7.0, 0.3},
        // A time that is not a number gets the last slice.
        {NAN, 0.3},
    };
    for (const Case& c : cases) {
        for (double x : {0.3, 1.0, 2.5}) EXPECT_NEAR(p.calcImpliedVol(c.ttm, x), c.expected, 1e-15) << c.ttm << " " << x;
    }
}

TEST(VolatilityParametrizationTimeSlice, ReadsTheNeighbouringSlicesAtTheSameXStrike) {
    const VolatilityParametrizationTimeSlice p = skewedSurface();
    const VolSliceParametrizationSSVI ssvi(1.0, 0.05, -0.6, 1.1, 0.4);
    const VolSliceParametrizationSpline last({0.5, 0.8, 1.0, 1.3, 1.8}, {0.3, 0.25, 0.22, 0.21, 0.22}, "MONOTONE");
    for (double x : {0.4, 0.85, 1.0, 1.25, 2.2}) {
        // At 1.0 the SSVI slice gives its total variance theta at the money.
        EXPECT_NEAR(p.calcImpliedVol(1.0, x), ssvi.calcVol(x), 1e-15);
        const double w1 = ssvi.calcVar(x) * 1.0, w2 = last.calcVar(x) * 2.0;
        const double w = w1 + (w2 - w1) * 0.4;  // ttm 1.4
        EXPECT_NEAR(p.calcImpliedVol(1.4, x), std::sqrt(w / 1.4), 1e-14) << x;
    }
    EXPECT_NEAR(p.calcImpliedVol(1.0, 1.0), std::sqrt(0.05), 1e-15);
}

TEST(VolatilityParametrizationTimeSlice, SingleSliceIsTimeIndependent) {
    const SlicePtr s = std::make_shared<VolSliceParametrizationSpline>(std::vector<double>{0.8, 1.0, 1.2},
                                                                       std::vector<double>{0.3, 0.2, 0.25}, "LINEAR");
    const VolatilityParametrizationTimeSlice p({0.5}, {s});
    for (double t : {0.0, 0.1, 0.5, 3.0})
        for (double x : {0.5, 0.9, 1.1, 2.0}) EXPECT_EQ(p.calcImpliedVol(t, x), s->calcVol(x));
}

TEST(VolatilityParametrizationTimeSlice, NonPositiveXStrikesAreRefused) {
    const VolatilityParametrizationTimeSlice p({1.0, 2.0}, {flatSlice(0.2), flatSlice(0.3)});
    EXPECT_RAISES(p.calcImpliedVol(1.5, 0.0), "Exception Error: xStrike must be positive, xStrike is 0");
    EXPECT_RAISES(p.calcImpliedVol(1.5, 1e-10), "Exception Error: xStrike must be positive, xStrike is 1e-10");
    EXPECT_RAISES(p.calcImpliedVol(0.5, -1.0), "Exception Error: xStrike must be positive, xStrike is -1");
    EXPECT_NEAR(p.calcImpliedVol(1.5, 2e-10), std::sqrt(0.11 / 1.5), 1e-15);
}

TEST(VolatilityParametrizationTimeSlice, VarianceGridAgreesWithTheVolatilities) {
    const VolatilityParametrizationTimeSlice p = skewedSurface();
    const std::vector<double> xs{0.45, 0.8, 1.0, 1.15, 1.6, 2.4};
    std::vector<double> logXs;
    for (double x : xs) logXs.push_back(std::log(x));
    // Before, at, between and beyond the expiries.
    const Grid1D times(std::vector<double>{0.0, 0.1, 0.25, 0.5, 1.0, 1.3, 1.99, 2.0, 3.5});
    Matrix M(1, 1);
    p.calcImpliedVar(M, times, xs, {});  // the logarithms are not read
    ASSERT_EQ(M.size1(), times.size());
    ASSERT_EQ(M.size2(), xs.size());
    for (std::size_t r = 0; r < times.size(); ++r)
        for (std::size_t c = 0; c < xs.size(); ++c) {
            const double vol = p.calcImpliedVol(times[r], xs[c]);
            EXPECT_NEAR(M(r, c), vol * vol, 1e-14) << "t " << times[r] << " x " << xs[c];
        }
    // Row 0 at time 0 holds the first slice's variances.
    const VolSliceParametrizationSpline first({0.7, 0.9, 1.0, 1.2, 1.4}, {0.34, 0.27, 0.24, 0.23, 0.25}, "STANDARD");
    for (std::size_t c = 0; c < xs.size(); ++c) EXPECT_DOUBLE_EQ(M(0, c), first.calcVar(xs[c]));
    // No x-strikes: one empty row per time.
    p.calcImpliedVar(M, times, {}, {});
    EXPECT_EQ(M.size1(), times.size());
    EXPECT_EQ(M.size2(), 0u);
}

TEST(VolatilityParametrizationTimeSlice, VarianceGridRefusesPastAndEmptyGrids) {
    const VolatilityParametrizationTimeSlice p({1.0, 2.0}, {flatSlice(0.2), flatSlice(0.3)});
    Matrix M;
    EXPECT_RAISES(p.calcImpliedVar(M, Grid1D(std::vector<double>{-0.01, 1.0}), {1.0}, {0.0}),
                  "Exception Expiry is in the past!");
    EXPECT_RAISES(p.calcImpliedVar(M, Grid1D(), {1.0}, {0.0}), "Exception Error: the time grid must not be empty!");
}

TEST(VolatilityParametrizationTimeSlice, TableConstructorBuildsOneSplineSlicePerRow) {
    const std::vector<std::vector<double>> strikes{{0.8, 1.0, 1.2}, {0.7, 1.0, 1.3, 1.6}};
    const std::vector<std::vector<double>> volas{{0.3, 0.2, 0.25}, {0.28, 0.21, 0.22, 0.24}};
    const VolatilityParametrizationTimeSlice p({0.5, 1.5}, strikes, volas, "LINEAR");
    ASSERT_EQ(p.getSlices().size(), 2u);
    const VolSliceParametrizationSpline s0(strikes[0], volas[0], "LINEAR"), s1(strikes[1], volas[1], "LINEAR");
    for (double x : {0.5, 0.9, 1.0, 1.4, 2.0}) {
        EXPECT_EQ(p.calcImpliedVol(0.5, x), s0.calcVol(x));
        EXPECT_EQ(p.calcImpliedVol(1.5, x), s1.calcVol(x));
    }
    // The spline type defaults to the natural cubic spline.
    const VolatilityParametrizationTimeSlice standard({0.5, 1.5}, strikes, volas);
    const VolSliceParametrizationSpline natural(strikes[1], volas[1], "STANDARD");
    EXPECT_EQ(standard.calcImpliedVol(1.5, 1.1), natural.calcVol(1.1));
}

TEST(VolatilityParametrizationTimeSlice, InvalidInputIsRefused) {
    typedef std::vector<std::vector<double>> Table;
    const Table row{{0.8, 1.0, 1.2}};
    const Table vols{{0.3, 0.2, 0.25}};
    const std::string dims = "Exception Error: wrong array dimensions";
    EXPECT_RAISES(VolatilityParametrizationTimeSlice({1.0, 2.0}, row, vols), dims);
    EXPECT_RAISES(VolatilityParametrizationTimeSlice({1.0}, Table{{0.8, 1.0, 1.2}, {0.8, 1.0, 1.2}}, vols), dims);
    EXPECT_RAISES(VolatilityParametrizationTimeSlice({1.0}, row, Table{{0.3, 0.2}}), dims);
    EXPECT_RAISES(VolatilityParametrizationTimeSlice({}, Table{}, Table{}),
                  "Assertion failed no slice parametrizations given!");
    EXPECT_RAISES_STARTING(VolatilityParametrizationTimeSlice({1.0}, row, vols, "CUBIC"),
                           "Exception Error initializing VolSliceParametrizationSpline from given data: ");
    EXPECT_RAISES(VolatilityParametrizationTimeSlice({}, std::vector<SlicePtr>{}),
                  "Assertion failed no slice parametrizations given!");
    EXPECT_RAISES(VolatilityParametrizationTimeSlice({1.0, 2.0}, {flatSlice(0.2)}),
                  "Assertion failed number of expiryTimes does not match number of slice parametrizations!");
    EXPECT_RAISES(VolatilityParametrizationTimeSlice({1.0, 2.0}, {flatSlice(0.2), nullptr}),
                  "Exception Error: slice parametrization 1 is empty!");
    // Times must ascend strictly from 0 or later and be numbers.
    EXPECT_RAISES_STARTING(VolatilityParametrizationTimeSlice({2.0, 1.0}, {flatSlice(0.2), flatSlice(0.3)}),
                           "Exception Error: expiryTimes must be strictly ascending: 2 >= 1 at position 1");
    EXPECT_RAISES_STARTING(VolatilityParametrizationTimeSlice({1.0, 1.0}, {flatSlice(0.2), flatSlice(0.3)}),
                           "Exception Error: expiryTimes must be strictly ascending");
    EXPECT_RAISES_STARTING(VolatilityParametrizationTimeSlice({1.0, NAN}, {flatSlice(0.2), flatSlice(0.3)}),
                           "Exception Error: expiryTimes must be finite and not negative");
    EXPECT_RAISES_STARTING(VolatilityParametrizationTimeSlice({-0.5, 1.0}, {flatSlice(0.2), flatSlice(0.3)}),
                           "Exception Error: expiryTimes must be finite and not negative");
    // An expiry at 0 is accepted.
    const VolatilityParametrizationTimeSlice fromZero({0.0, 1.0}, {flatSlice(0.2), flatSlice(0.3)});
    EXPECT_NEAR(fromZero.calcImpliedVol(0.5, 1.0), 0.3, 1e-15);
}

TEST(VolatilityParametrizationTimeSlice, JsonLayoutMatchesTheSample) {
    const ParamPtr p = std::make_shared<VolatilityParametrizationTimeSlice>(
        std::vector<double>{0.5, 1.0},
        std::vector<SlicePtr>{std::make_shared<VolSliceParametrizationSpline>(std::vector<double>{0.9, 1.0, 1.1},
                                                                              std::vector<double>{0.25, 0.2, 0.22},
                                                                              "LINEAR"),
                              std::make_shared<VolSliceParametrizationSSVI>(1.0, 0.04, -0.5, 1.0, 0.5)});
    const std::string expected = R"({"v":{"polymorphic_id":2147483649,
        "polymorphic_name":"Finance::VolatilityParametrizationTimeSlice",
        "ptr_wrapper":{"id":2147483649,"data":{"cereal_class_version":0,
            "VolatilityParametrization":{"cereal_class_version":0},
            "parametrization_":[
                {"polymorphic_id":2147483650,"polymorphic_name":"Finance::VolSliceParametrizationSpline",
                 "ptr_wrapper":{"id":2147483650,"data":{"cereal_class_version":0,
                     "VolSliceParametrization":{"cereal_class_version":0},
                     "strikes_":[0.9,1.0,1.1],"vols_":[0.25,0.2,0.22],"splineType_":"LINEAR"}}},
                {"polymorphic_id":2147483651,"polymorphic_name":"Finance::VolSliceParametrizationSSVI",
                 "ptr_wrapper":{"id":2147483651,"data":{"cereal_class_version":0,
                     "VolSliceParametrization":{},
                     "ttm_":1.0,"theta_":0.04,"rho_":-0.5,"eta_":1.0,"gamma_":0.5}}}],
            "expiryTimes_":[0.5,1.0]}}}})";
    EXPECT_EQ(TessrinTest::compactJson(TessrinTest::jsonText(p)), TessrinTest::compactJson(expected));
    const ParamPtr back = TessrinTest::fromJsonText<ParamPtr>(expected);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getClassName(), "VolatilityParametrizationTimeSlice");
    for (double t : {0.2, 0.5, 0.75, 1.0, 2.0})
        for (double x : {0.5, 0.95, 1.0, 1.3}) EXPECT_EQ(back->calcImpliedVol(t, x), p->calcImpliedVol(t, x));
}

TEST(VolatilityParametrizationTimeSlice, RoundTripsGiveIdenticalVolatilities) {
    const ParamPtr p = std::make_shared<VolatilityParametrizationTimeSlice>(skewedSurface());
    const ParamPtr json = TessrinTest::fromJsonText<ParamPtr>(TessrinTest::jsonText(p));
    const ParamPtr binary = TessrinTest::binaryRoundTrip(p);
    for (const ParamPtr& copy : {json, binary}) {
        ASSERT_TRUE(copy);
        for (double t : {0.0, 0.25, 0.6, 1.0, 1.7, 2.0, 4.0})
            for (double x : {0.3, 0.8, 1.0, 1.2, 2.5}) EXPECT_EQ(copy->calcImpliedVol(t, x), p->calcImpliedVol(t, x));
    }
}

TEST(VolatilityParametrizationTimeSlice, FilesThatLeaveMembersEmptyAreRefused) {
    const auto sample = [](const std::string& fields) {
        return TessrinTest::pointerSample("VolatilityParametrizationTimeSlice", "VolatilityParametrization", fields);
    };
    const std::string noSlices = sample(R"("parametrization_":[],"expiryTimes_":[])");
    EXPECT_RAISES(TessrinTest::fromJsonText<ParamPtr>(noSlices), "Assertion failed no slice parametrizations given!");
    const std::string nullSlice = sample(R"("parametrization_":[{"polymorphic_id":0}],"expiryTimes_":[1.0])");
    EXPECT_RAISES(TessrinTest::fromJsonText<ParamPtr>(nullSlice), "Exception Error: slice parametrization 0 is empty!");
    const std::string noTimes = sample(R"("parametrization_":[{"polymorphic_id":2147483650,
        "polymorphic_name":"Finance::VolSliceParametrizationSSVI","ptr_wrapper":{"id":2147483650,"data":{
        "cereal_class_version":0,"VolSliceParametrization":{"cereal_class_version":0},
        "ttm_":1.0,"theta_":0.04,"rho_":-0.5,"eta_":1.0,"gamma_":0.5}}}],"expiryTimes_":[])");
    EXPECT_RAISES(TessrinTest::fromJsonText<ParamPtr>(noTimes),
                  "Assertion failed number of expiryTimes does not match number of slice parametrizations!");
}

TEST(VolatilityParametrizationTimeSlice, SurfaceOverTimeSlicesReadsThemByYearFraction) {
    using boost::posix_time::ptime;
    const ptime ref(boost::gregorian::date(2024, 1, 2));
    const auto fwd = std::make_shared<const EquityForwardCurve>(ref, 100.0, nullptr, nullptr, nullptr, nullptr, true);
    const auto param = std::make_shared<const VolatilityParametrizationTimeSlice>(skewedSurface());
    const std::shared_ptr<const VolatilitySurface> surface =
        std::make_shared<VolatilitySurface>("VOL", ref, fwd, DayCounter::Act365Fixed, param, nullptr);
    const auto back = TessrinTest::fromJsonText<std::shared_ptr<const VolatilitySurface>>(TessrinTest::jsonText(surface));
    ASSERT_TRUE(back);
    for (int days : {30, 91, 365, 500, 730, 1500}) {
        const ptime expiry = ref + boost::gregorian::days(days);
        for (double x : {0.6, 1.0, 1.3}) {
            const double expected = param->calcImpliedVol(days / 365.0, x);
            EXPECT_NEAR(surface->calcImpliedVol(ref, expiry, x), expected, 1e-14) << days << " " << x;
            EXPECT_EQ(back->calcImpliedVol(ref, expiry, x), surface->calcImpliedVol(ref, expiry, x));
        }
    }
}

TEST(VolatilityParametrizationTimeSlice, UnbuiltObjectsRaiseInsteadOfReadingNothing) {
    const VolatilityParametrizationTimeSlice empty;
    EXPECT_RAISES(empty.calcImpliedVol(1.0, 1.0), "Exception Error: VolatilityParametrizationTimeSlice is not initialised!");
    Matrix M;
    EXPECT_RAISES(empty.calcImpliedVar(M, Grid1D(std::vector<double>{1.0}), {1.0}, {0.0}),
                  "Exception Error: VolatilityParametrizationTimeSlice is not initialised!");
    const VolSliceParametrizationSpline slice;
    EXPECT_RAISES(slice.calcVol(1.0), "Exception Error: VolSliceParametrizationSpline is not initialised!");
    EXPECT_RAISES(slice.calcVar(0.0), "Exception Error: VolSliceParametrizationSpline is not initialised!");
}

}  // namespace VolatilityParametrizationTimeSliceTestUnit
}  // namespace
