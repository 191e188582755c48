// Flat, term and SSVI volatility parametrizations: values against closed
// forms, their checks, set, and their persisted forms.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/MarketData/VolatilityParametrizationFlat.h"
#include "Finance/MarketData/VolatilityParametrizationSSVI.h"
#include "Finance/MarketData/VolatilityParametrizationTerm.h"
#include "support/ArchiveRoundTrip.h"
#include "support/CompactJson.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace VolatilityParametrizationTestUnit {

using namespace Zureduzad::Finance;
using Zureduzad::Numerics::Grid::Grid1D;
using Zureduzad::Numerics::LinearAlgebra::Matrix;

namespace {

Grid1D grid(const std::vector<double>& times) { return Grid1D(times); }

typedef std::shared_ptr<VolatilityParametrization> ParamPtr;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Black total variance t * vol^2 interpolated linearly in t through (0, 0),
// continued along the last segment: written out independently of the library.
double blackVolFromNodes(const std::vector<double>& t, const std::vector<double>& vol, double ttm) {
    std::vector<double> T{0.0}, W{0.0};
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] == 0.0) continue;
        T.push_back(t[i]);
        W.push_back(t[i] * vol[i] * vol[i]);
    }
    const double s = std::max(ttm, 1e-5);
    std::size_t i = 1;
    while (i + 1 < T.size() && s > T[i]) ++i;
    const double w = W[i - 1] + (W[i] - W[i - 1]) * (s - T[i - 1]) / (T[i] - T[i - 1]);
    return std::sqrt(w / s);
}

// The SSVI total variance from its definition.
double ssviTotalVariance(double theta, double k, double rho, double eta, double gamma) {
    const double phi = eta / (std::pow(theta, gamma) * std::pow(1.0 + theta, 1.0 - gamma));
    return 0.5 * theta * (1.0 + rho * phi * k + std::sqrt((phi * k + rho) * (phi * k + rho) + 1.0 - rho * rho));
}

// The pointer written to a JSON archive and read back.
ParamPtr jsonRoundTrip(const ParamPtr& p) {
    return TessrinTest::fromJsonText<ParamPtr>(TessrinTest::jsonText(p));
}

}  // namespace

// ---------------------------------------------------------------- flat

TEST(VolatilityParametrizationFlat, AnswersItsVolatilityEverywhere) {
    const VolatilityParametrizationFlat flat(0.25);
    EXPECT_EQ("VolatilityParametrizationFlat", flat.getClassName());
    for (double t : {-1.0, 0.0, 0.5, 30.0})
        for (double x : {-1.0, 0.0, 1.0, 7.0}) EXPECT_EQ(0.25, flat.calcImpliedVol(t, x));

}

TEST(VolatilityParametrizationFlat, VarianceGridHasTheShapeOfItsInputs) {
    const VolatilityParametrizationFlat flat(0.3);
    Matrix M(7, 7, -1.0);
    // Log-strikes of another length are not read.
    flat.calcImpliedVar(M, grid({0.1, 0.5, 1.0}), {0.8, 0.9, 1.0, 1.1}, {0.0});
    ASSERT_EQ(3u, M.size1());
    ASSERT_EQ(4u, M.size2());
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 4; ++j) EXPECT_DOUBLE_EQ(0.09, M(i, j));
    flat.calcImpliedVar(M, grid({}), {1.0}, {0.0});
    EXPECT_EQ(0u, M.size1());
    flat.calcImpliedVar(M, grid({1.0}), {}, {});
    EXPECT_EQ(1u, M.size1());
    EXPECT_EQ(0u, M.size2());
}

TEST(VolatilityParametrizationFlat, RefusesAVolatilityThatIsNotPositive) {
    // A volatility whose square is no normal number is no usable variance:
    // subnormal, squared below the normal range, or infinite.
    // The error names the volatility given and how to give one.
    for (double vol : {0.0, -0.1, kNaN, 4.9e-324, 1e-160, HUGE_VAL}) {
        std::ostringstream given;
        given << vol;
        EXPECT_RAISES(VolatilityParametrizationFlat{vol},
                      "Assertion failed volatility must be positive! The VolatilityParametrizationFlat is given the volatility " +
                          given.str() +
                          "; give a volatility above 0 as a decimal (0.2 for 20 %)")
            << vol;
    }
    EXPECT_NO_THROW(VolatilityParametrizationFlat(1e-12));
}

TEST(VolatilityParametrizationFlat, PersistedForm) {
    const ParamPtr flat = std::make_shared<VolatilityParametrizationFlat>(0.25);
    EXPECT_EQ(
        R"({"v":{"polymorphic_id":2147483649,"polymorphic_name":"Finance::VolatilityParametrizationFlat",)"
        R"("ptr_wrapper":{"id":2147483649,"data":{"cereal_class_version":0,)"
        R"("VolatilityParametrization":{"cereal_class_version":0},"vol_":0.25}}}})",
        TessrinTest::compactJson(TessrinTest::jsonText(flat)));
    EXPECT_EQ(0.25, jsonRoundTrip(flat)->calcImpliedVol(1.0, 1.0));
    EXPECT_EQ(0.25, TessrinTest::binaryRoundTrip(flat)->calcImpliedVol(1.0, 1.0));
    // A stored volatility of 0 does not load.
    const std::string zero =
        R"({"v":{"polymorphic_id":2147483649,"polymorphic_name":"Finance::VolatilityParametrizationFlat",)"
        R"("ptr_wrapper":{"id":2147483649,"data":{"cereal_class_version":0,)"
        R"("VolatilityParametrization":{"cereal_class_version":0},"vol_":0.0}}}})";
    EXPECT_RAISES_STARTING(TessrinTest::fromJsonText<ParamPtr>(zero),
                           "Assertion failed volatility must be positive! The VolatilityParametrizationFlat is given the "
                           "volatility 0; ");
}

// ---------------------------------------------------------------- term

TEST(VolatilityParametrizationTerm, WorkedExamples) {
    const VolatilityParametrizationTerm term({1.0, 2.0}, {0.2, 0.3});
    EXPECT_EQ("VolatilityParametrizationTerm", term.getClassName());
    struct Case {
        double ttm, expected;
    };
    const Case cases[] = {
        {1.0, 0.2},                       // at an expiry: its volatility
        {2.0, 0.3},
        {0.5, 0.2},                       // before the first expiry: flat
        {1.5, std::sqrt(0.11 / 1.5)},     // w = 0.04 + 0.14 * 0.5
        {3.0, std::sqrt(0.32 / 3.0)},     // along the last segment
        {0.0, 0.2},                       // 0, negative and NaN read at 1e-5
        {-2.0, 0.2},
        {kNaN, 0.2},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.expected, term.calcImpliedVol(c.ttm, 1.0), 1e-14) << c.ttm;
    // The x-strike does not matter as long as it is positive.
    EXPECT_EQ(term.calcImpliedVol(1.5, 1.0), term.calcImpliedVol(1.5, 1e-9));
    EXPECT_EQ(term.calcImpliedVol(1.5, 1.0), term.calcImpliedVol(1.5, 50.0));
    // A single expiry gives its volatility at every maturity.
    const VolatilityParametrizationTerm single({0.75}, {0.18});
    for (double t : {0.01, 0.75, 10.0}) EXPECT_NEAR(0.18, single.calcImpliedVol(t, 1.0), 1e-15);
    // An expiry at exactly 0 adds no point: its volatility plays no part.
    const VolatilityParametrizationTerm withZero({0.0, 1.0}, {5.0, 0.2});
    EXPECT_NEAR(0.2, withZero.calcImpliedVol(0.5, 1.0), 1e-15);
    EXPECT_EQ(0.0, VolatilityParametrizationTerm({0.0}, {0.3}).calcImpliedVol(2.0, 1.0));
}

TEST(VolatilityParametrizationTerm, AgreesWithAnIndependentBlackVarianceCurve) {
    const std::vector<double> t{0.1, 0.25, 0.5, 1.0, 2.0, 5.0};
    const std::vector<double> v{0.35, 0.3, 0.27, 0.25, 0.24, 0.22};
    const VolatilityParametrizationTerm term(t, v);
    for (double ttm = 0.0; ttm <= 7.0; ttm += 0.01)
        EXPECT_NEAR(blackVolFromNodes(t, v, ttm), term.calcImpliedVol(ttm, 1.0), 1e-13) << ttm;
}

TEST(VolatilityParametrizationTerm, VarianceGridRepeatsOneValuePerRow) {
    const VolatilityParametrizationTerm term({1.0, 2.0}, {0.2, 0.3});
    Matrix M;
    term.calcImpliedVar(M, grid({0.0, 0.5, 1.0, 3.0}), {0.5, 1.0, 2.0}, {std::log(0.5), 0.0, std::log(2.0)});
    ASSERT_EQ(4u, M.size1());
    ASSERT_EQ(3u, M.size2());
    const double rows[] = {0.0, 0.5, 1.0, 3.0};
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            EXPECT_NEAR(std::pow(term.calcImpliedVol(rows[i], 1.0), 2), M(i, j), 1e-15) << i << " " << j;
}

TEST(VolatilityParametrizationTerm, Errors) {
    const VolatilityParametrizationTerm term({1.0, 2.0}, {0.2, 0.3});
    Matrix M;
    EXPECT_RAISES(VolatilityParametrizationTerm({1.0, 2.0}, {0.2}),
                  "Assertion failed number of expiries must equal number of atmf variances!");
    EXPECT_RAISES(VolatilityParametrizationTerm({}, {}), "Exception Error: at least one expiry is required!");
    EXPECT_RAISES_STARTING(VolatilityParametrizationTerm({1.0, 1.0}, {0.2, 0.2}),
                           "Exception Error: gridpoints are not monotonically increasing: 1 1");
    EXPECT_RAISES_STARTING(VolatilityParametrizationTerm({-0.5}, {0.2}),
                           "Exception Error: gridpoints are not monotonically increasing: 0 -0.5");
    // Total variance falling from 0.09 to 0.08: refused instead of NaN later.
    EXPECT_RAISES_STARTING(VolatilityParametrizationTerm({1.0, 2.0}, {0.3, 0.2}),
                           "Exception Error: ATMF total variance must not decrease in time: 0.09 at time 1, 0.08");
    EXPECT_RAISES_STARTING(VolatilityParametrizationTerm({1.0}, {kNaN}),
                           "Exception Error: ATMF total variance must not decrease in time");
    // Only the square enters the total variance: a negative volatility would
    // come back as its absolute value.
    EXPECT_RAISES(VolatilityParametrizationTerm({1.0, 2.0}, {0.2, -0.3}),
                  "Exception Error: ATMF volatility -0.3 at time 2 must not be negative");
    EXPECT_RAISES(VolatilityParametrizationTerm({0.5}, {-0.2}),
                  "Exception Error: ATMF volatility -0.2 at time 0.5 must not be negative");
    EXPECT_RAISES(VolatilityParametrizationSSVI({1.0}, {-0.2}, 0.0, 1.0, 0.5),
                  "Exception Error: ATMF volatility -0.2 at time 1 must not be negative");
    // A total variance that stays level is no arbitrage.
    EXPECT_NO_THROW(VolatilityParametrizationTerm({1.0, 2.0}, {0.2, std::sqrt(0.02)}));
    EXPECT_RAISES(term.calcImpliedVol(1.0, 1e-10), "Exception Error: xStrike must be positive, xStrike is 1e-10");
    EXPECT_RAISES(term.calcImpliedVol(1.0, -2.0), "Exception Error: xStrike must be positive, xStrike is -2");
    EXPECT_RAISES(term.calcImpliedVol(1.0, kNaN), "Exception Error: xStrike must be positive, xStrike is nan");
    EXPECT_RAISES(term.calcImpliedVar(M, grid({-0.1, 1.0}), {1.0}, {0.0}), "Exception Expiry is in the past!");
    EXPECT_RAISES(term.calcImpliedVar(M, grid({1.0}), {0.9, 1.0, 1.1}, {0.0, 0.1}),
                  "Exception xStrikes.size() != logXStrikes.size() 3  2");
    EXPECT_RAISES(term.calcImpliedVar(M, grid({}), {1.0}, {0.0}), "Exception Error: the time grid must not be empty!");
}

TEST(VolatilityParametrizationTerm, FailedSetLeavesTheObjectUnchanged) {
    VolatilityParametrizationTerm term({1.0, 2.0}, {0.2, 0.3});
    const double before = term.calcImpliedVol(1.5, 1.0);
    EXPECT_RAISES(term.set({1.0, 2.0}, {0.2, 0.3, 0.4}),
                  "Exception The size of new atm forward vols must equal csize of expiries.");
    EXPECT_RAISES_STARTING(term.set({2.0, 1.0}, {0.2, 0.3}), "Exception Error: gridpoints are not monotonically");
    EXPECT_RAISES_STARTING(term.set({1.0, 2.0}, {0.3, 0.1}), "Exception Error: ATMF total variance must not decrease");
    EXPECT_EQ((std::vector<double>{1.0, 2.0}), term.getExpiryTimes());
    EXPECT_EQ((std::vector<double>{0.2, 0.3}), term.getAtmfVols());
    EXPECT_EQ(before, term.calcImpliedVol(1.5, 1.0));
    // The object's own vectors given back to it.
    term.set(term.expiryTimes(), term.atmfVols());
    EXPECT_EQ(before, term.calcImpliedVol(1.5, 1.0));
    term.set({1.0}, {0.4});
    EXPECT_NEAR(0.4, term.calcImpliedVol(1.5, 1.0), 1e-15);
}

TEST(VolatilityParametrizationTerm, PersistedForm) {
    const ParamPtr term = std::make_shared<VolatilityParametrizationTerm>(std::vector<double>{1.0, 2.0},
                                                                          std::vector<double>{0.2, 0.3});
    const std::string json =
        R"({"v":{"polymorphic_id":2147483649,"polymorphic_name":"Finance::VolatilityParametrizationTerm",)"
        R"("ptr_wrapper":{"id":2147483649,"data":{"cereal_class_version":0,)"
        R"("VolatilityParametrization":{"cereal_class_version":0},"expiryTimes_":[1.0,2.0],"atmfVols_":[0.2,0.3]}}}})";
    EXPECT_EQ(json, TessrinTest::compactJson(TessrinTest::jsonText(term)));
    for (const ParamPtr& back : {TessrinTest::fromJsonText<ParamPtr>(json), TessrinTest::binaryRoundTrip(term)}) {
        ASSERT_TRUE(std::dynamic_pointer_cast<VolatilityParametrizationTerm>(back));
        EXPECT_EQ(term->calcImpliedVol(3.0, 1.0), back->calcImpliedVol(3.0, 1.0));
    }
    // A file without expiries is refused when it is read, not when it is used.
    const std::string empty =
        R"({"v":{"polymorphic_id":2147483649,"polymorphic_name":"Finance::VolatilityParametrizationTerm",)"
        R"("ptr_wrapper":{"id":2147483649,"data":{"cereal_class_version":0,)"
        R"("VolatilityParametrization":{"cereal_class_version":0},"expiryTimes_":[],"atmfVols_":[]}}}})";
    EXPECT_RAISES(TessrinTest::fromJsonText<ParamPtr>(empty), "Exception Error: at least one expiry is required!");
}

// ---------------------------------------------------------------- SSVI

TEST(VolatilityParametrizationSSVI, WorkedExample) {
    const VolatilityParametrizationSSVI ssvi({1.0}, {0.2}, -0.5, 1.0, 0.5);
    EXPECT_EQ("VolatilityParametrizationSSVI", ssvi.getClassName());
    const double phi = 1.0 / (0.2 * std::sqrt(1.04));
    EXPECT_NEAR(phi, ssvi.phi(0.04), 1e-14);
    EXPECT_NEAR(0.2, ssvi.calcImpliedVol(1.0, 1.0), 1e-15);
    const double up = std::sqrt(0.02 * (1.0 - 0.05 * phi + std::sqrt(std::pow(0.1 * phi - 0.5, 2) + 0.75)));
    const double down = std::sqrt(0.02 * (1.0 + 0.05 * phi + std::sqrt(std::pow(0.1 * phi + 0.5, 2) + 0.75)));
    EXPECT_NEAR(up, ssvi.calcImpliedVol(1.0, std::exp(0.1)), 1e-14);
    EXPECT_NEAR(down, ssvi.calcImpliedVol(1.0, std::exp(-0.1)), 1e-14);
    EXPECT_NEAR(0.18, up, 0.005);
    EXPECT_NEAR(0.23, down, 0.005);
    EXPECT_EQ(-0.5, ssvi.getRho());
    EXPECT_EQ(1.0, ssvi.getEta());
    EXPECT_EQ(0.5, ssvi.getGamma());
}

TEST(VolatilityParametrizationSSVI, AtTheMoneyIsTheTermStructure) {
    const std::vector<double> t{0.25, 1.0, 3.0}, v{0.3, 0.25, 0.22};
    const VolatilityParametrizationSSVI ssvi(t, v, -0.7, 0.8, 0.4);
    const VolatilityParametrizationTerm term(t, v);
    for (double ttm : {0.0, 0.1, 0.25, 0.6, 1.0, 2.0, 3.0, 4.0})
        EXPECT_NEAR(term.calcImpliedVol(ttm, 1.0), ssvi.calcImpliedVol(ttm, 1.0), 1e-15) << ttm;
    for (std::size_t i = 0; i < t.size(); ++i) EXPECT_NEAR(v[i], ssvi.calcImpliedVol(t[i], 1.0), 1e-15);
}

TEST(VolatilityParametrizationSSVI, MatchesTheDefinitionAndIsSymmetricWithoutSkew) {
    const std::vector<double> t{0.5, 2.0}, v{0.25, 0.2};
    const VolatilityParametrizationSSVI skewed(t, v, -0.4, 1.1, 0.3);
    const VolatilityParametrizationSSVI symmetric(t, v, 0.0, 1.1, 0.3);
    const VolatilityParametrizationTerm term(t, v);
    for (double ttm : {0.2, 0.5, 1.3, 2.0, 2.5})
        for (double x : {0.5, 0.8, 1.0, 1.25, 2.0}) {
            const double theta = ttm * std::pow(term.calcImpliedVol(ttm, 1.0), 2);
            const double w = ssviTotalVariance(theta, std::log(x), -0.4, 1.1, 0.3);
            EXPECT_NEAR(std::sqrt(w / ttm), skewed.calcImpliedVol(ttm, x), 1e-14) << ttm << " " << x;
            EXPECT_NEAR(symmetric.calcImpliedVol(ttm, 1.0 / x), symmetric.calcImpliedVol(ttm, x), 1e-14);
        }
}

TEST(VolatilityParametrizationSSVI, VarianceGridReadsTheLogStrikesAlone) {
    const VolatilityParametrizationSSVI ssvi({0.5, 2.0}, {0.25, 0.2}, -0.4, 1.1, 0.3);
    const std::vector<double> times{0.0, 0.3, 1.0, 2.0, 4.0};
    const std::vector<double> x{0.7, 1.0, 1.3};
    std::vector<double> logX;
    for (double xi : x) logX.push_back(std::log(xi));
    Matrix M;
    ssvi.calcImpliedVar(M, Grid1D(times), x, logX);
    ASSERT_EQ(times.size(), M.size1());
    ASSERT_EQ(x.size(), M.size2());
    for (std::size_t i = 0; i < times.size(); ++i)
        for (std::size_t j = 0; j < x.size(); ++j)
            EXPECT_NEAR(std::pow(ssvi.calcImpliedVol(times[i], x[j]), 2), M(i, j), 1e-14) << i << " " << j;
    // The x-strikes only count the columns.
    ssvi.calcImpliedVar(M, grid({1.0}), {-5.0, -5.0}, {0.0, 0.1});
    EXPECT_NEAR(std::pow(ssvi.calcImpliedVol(1.0, 1.0), 2), M(0, 0), 1e-15);
    EXPECT_NEAR(std::pow(ssvi.calcImpliedVol(1.0, std::exp(0.1)), 2), M(0, 1), 1e-15);
    EXPECT_RAISES(ssvi.calcImpliedVar(M, grid({-0.1}), {1.0}, {0.0}), "Exception Expiry is in the past!");
    EXPECT_RAISES(ssvi.calcImpliedVar(M, grid({1.0}), {1.0, 1.1, 1.2}, {0.0, 0.1}),
                  "Exception xStrikes.size() != logXStrikes.size() 3  2");
    EXPECT_RAISES(ssvi.calcImpliedVar(M, grid({}), {1.0}, {0.0}), "Exception Error: the time grid must not be empty!");
    EXPECT_RAISES(ssvi.calcImpliedVol(1.0, 0.0), "Exception Error: xStrike must be positive, xStrike is 0");
    // A NaN x-strike would give a NaN volatility: refused like a negative one.
    EXPECT_RAISES(ssvi.calcImpliedVol(1.0, kNaN), "Exception Error: xStrike must be positive, xStrike is nan");
}

TEST(VolatilityParametrizationSSVI, ParameterBounds) {
    struct Case {
        double rho, eta, gamma;
        bool accepted;
    };
    const Case cases[] = {
        {-0.5, 1.0, 0.5, true},  {-0.5, 1.0, 0.0, false}, {-0.5, 1.0, 1.0, false}, {0.9, 1.0, 0.5, true},
        {0.9, 1.2, 0.5, false},  {-1.0, 1.0, 0.5, true},  {kNaN, 1.0, 0.5, false}, {0.0, kNaN, 0.5, false},
        {0.0, 1.0, kNaN, false},
    };
    for (const Case& c : cases) {
        const std::string what = TessrinTest::quietErrorOf(
            [&] { VolatilityParametrizationSSVI({1.0}, {0.2}, c.rho, c.eta, c.gamma); });
        if (c.accepted) {
            EXPECT_EQ("", what) << c.rho << " " << c.eta << " " << c.gamma;
        } else {
            EXPECT_TRUE(TessrinTest::raisesWith(
                what, "Exception violation of parameter contraints: 0 < gamma < 1.0, eta(1+abs(rho)) <= 2"))
                << c.rho << " " << c.eta << " " << c.gamma;
        }
    }
}

TEST(VolatilityParametrizationSSVI, RhoOutsideMinusOneToOneAndNegativeEtaAreRefused) {
    // Each passes eta (1 + |rho|) <= 2.
    const struct {
        double rho, eta;
        const char* expected;
    } cases[] = {
        {1.5, 0.5, "Exception violation of parameter contraints: abs(rho) <= 1, eta >= 0, rho is 1.5, eta is 0.5"},
        {-1.01, 0.9, "Exception violation of parameter contraints: abs(rho) <= 1, eta >= 0, rho is -1.01, eta is 0.9"},
        {0.0, -1.0, "Exception violation of parameter contraints: abs(rho) <= 1, eta >= 0, rho is 0, eta is -1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "rho " << c.rho << " eta " << c.eta);
        EXPECT_RAISES(VolatilityParametrizationSSVI({1.0}, {0.2}, c.rho, c.eta, 0.5), c.expected);
        // set refuses them too and keeps the previous parameters.
        VolatilityParametrizationSSVI p({1.0}, {0.2}, -0.5, 1.0, 0.5);
        EXPECT_RAISES(p.set(c.rho, c.eta, 0.5, {1.0}, {0.2}), c.expected);
        EXPECT_EQ(p.getRho(), -0.5);
        EXPECT_EQ(p.getEta(), 1.0);
    }
}

TEST(VolatilityParametrizationSSVI, ButterflyArbitrageAtAnExpiryIsAcceptedWithAWarning) {
    // At expiry t with ATMF volatility s, theta = s^2 t and
    // theta phi^2 (1 + |rho|) = eta^2 theta^(1 - 2 gamma) / (1 + theta)^(2 - 2 gamma) (1 + |rho|):
    // with eta 1, rho 0 and gamma 0.9 it is 13.0 at theta 0.04, 1.7 at theta 0.5.
    const struct {
        std::vector<double> times, vols;
        double gamma;
        const char* theta;  // named in the warning, "" for none
    } cases[] = {
        {{1.0}, {0.2}, 0.5, ""},
        {{1.0}, {0.2}, 0.9, "at theta 0.04 (expiry 1, "},
        {{2.0}, {0.5}, 0.9, ""},
        {{0.25, 2.0}, {0.4, 0.5}, 0.9, "at theta 0.04 (expiry 0.25, "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.theta);
        TessrinTest::LogCapture log(Zureduzad::WARNING);
        const VolatilityParametrizationSSVI p(c.times, c.vols, 0.0, 1.0, c.gamma);
        EXPECT_NEAR(p.calcImpliedVol(c.times[0], 1.0), c.vols[0], 1e-15);
        const std::string text = log.text();
        const std::string expected = std::string("VolatilityParametrizationSSVI: rho 0, eta 1 and gamma ") +
                                     (c.gamma == 0.5 ? "0.5" : "0.9") +
                                     " break the butterfly condition theta phi^2 (1 + |rho|) <= 4 " + c.theta;
        if (*c.theta) {
            EXPECT_NE(text.find(expected), std::string::npos) << text;
        } else {
            EXPECT_EQ(text.find("butterfly"), std::string::npos) << text;
        }
    }
}

TEST(VolatilityParametrizationSSVI, TotalVarianceDoesNotDecreaseInTimeWithinTheBounds) {
    std::mt19937 rng(20261214);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int trial = 0; trial < 200; ++trial) {
        const double rho = -0.99 + 1.98 * u(rng);
        const double eta = 2.0 / (1.0 + std::fabs(rho)) * u(rng);
        const double gamma = 0.01 + 0.98 * u(rng);
        // Random ATMF volatilities with a non-decreasing total variance.
        std::vector<double> t, v;
        double time = 0.0, w = 0.0;
        for (int i = 0; i < 5; ++i) {
            time += 0.05 + 2.0 * u(rng);
            w += 0.1 * u(rng) * u(rng);
            t.push_back(time);
            v.push_back(std::sqrt(w / time));
        }
        const VolatilityParametrizationSSVI ssvi(t, v, rho, eta, gamma);
        for (double k = -1.5; k <= 1.5; k += 0.25) {
            double previous = 0.0;
            for (double ttm = 0.01; ttm <= 15.0; ttm += 0.07) {
                const double total = ttm * std::pow(ssvi.calcImpliedVol(ttm, std::exp(k)), 2);
                ASSERT_GE(total, previous * (1.0 - 1e-12)) << rho << " " << eta << " " << gamma << " k=" << k
                                                            << " t=" << ttm;
                previous = total;
            }
        }
    }
}

TEST(VolatilityParametrizationSSVI, FailedSetLeavesTheObjectUnchanged) {
    VolatilityParametrizationSSVI ssvi({1.0}, {0.2}, -0.5, 1.0, 0.5);
    const double before = ssvi.calcImpliedVol(1.0, 1.2);
    EXPECT_RAISES(ssvi.set(0.1, 1.0, 0.5, {1.0, 2.0}, {0.2}),
                  "Exception The size of new atm forward vols must equal csize of expiries.");
    EXPECT_RAISES(ssvi.set(0.1, 1.0, 1.0, {1.0, 2.0}, {0.2, 0.3}),
                  "Exception violation of parameter contraints: 0 < gamma < 1.0, eta(1+abs(rho)) <= 2");
    EXPECT_RAISES_STARTING(ssvi.set(0.1, 1.0, 0.5, {1.0, 2.0}, {0.3, 0.1}),
                           "Exception Error: ATMF total variance must not decrease");
    EXPECT_EQ(-0.5, ssvi.getRho());
    EXPECT_EQ(0.5, ssvi.getGamma());
    EXPECT_EQ(std::vector<double>{1.0}, ssvi.getExpiryTimes());
    EXPECT_EQ(before, ssvi.calcImpliedVol(1.0, 1.2));
    // A valid set takes all five inputs, also when they are the object's own.
    ssvi.set(ssvi.getRho(), ssvi.getEta(), 0.3, {1.0, 2.0}, {0.2, 0.3});
    const VolatilityParametrizationSSVI fresh({1.0, 2.0}, {0.2, 0.3}, -0.5, 1.0, 0.3);
    for (double x : {0.8, 1.0, 1.2}) EXPECT_EQ(fresh.calcImpliedVol(1.5, x), ssvi.calcImpliedVol(1.5, x));
}

TEST(VolatilityParametrizationSSVI, PersistedForm) {
    const ParamPtr ssvi = std::make_shared<VolatilityParametrizationSSVI>(
        std::vector<double>{1.0, 2.0}, std::vector<double>{0.2, 0.3}, -0.5, 1.0, 0.5);
    const std::string json =
        R"({"v":{"polymorphic_id":2147483649,"polymorphic_name":"Finance::VolatilityParametrizationSSVI",)"
        R"("ptr_wrapper":{"id":2147483649,"data":{"cereal_class_version":0,)"
        R"("VolatilityParametrizationTerm":{"cereal_class_version":0,)"
        R"("VolatilityParametrization":{"cereal_class_version":0},"expiryTimes_":[1.0,2.0],"atmfVols_":[0.2,0.3]},)"
        R"("rho_":-0.5,"eta_":1.0,"gamma_":0.5}}}})";
    EXPECT_EQ(json, TessrinTest::compactJson(TessrinTest::jsonText(ssvi)));
    for (const ParamPtr& back : {TessrinTest::fromJsonText<ParamPtr>(json), TessrinTest::binaryRoundTrip(ssvi)}) {
        ASSERT_TRUE(std::dynamic_pointer_cast<VolatilityParametrizationSSVI>(back));
        for (double x : {0.7, 1.0, 1.4}) EXPECT_EQ(ssvi->calcImpliedVol(1.5, x), back->calcImpliedVol(1.5, x));
    }
    // Stored parameters outside the bounds are refused at load.
    std::string bad = json;
    bad.replace(bad.find("\"gamma_\":0.5"), 12, "\"gamma_\":1.5");
    EXPECT_RAISES(TessrinTest::fromJsonText<ParamPtr>(bad),
                  "Exception violation of parameter contraints: 0 < gamma < 1.0, eta(1+abs(rho)) <= 2");
}

}  // namespace VolatilityParametrizationTestUnit
}  // namespace
