// The SSVI smile slice: the worked figures, the equivalence with the raw SVI
// form, the parameter bounds, the x-strike check and the persisted form.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>
#include <cereal/types/memory.hpp>

#include "Finance/MarketData/VolSliceParametrizationSSVI.h"
#include "support/ArchiveRoundTrip.h"
#include "support/CompactJson.h"
#include "support/ErrorText.h"
#include "Finance/MarketData/VolSliceTestSupport.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace VolSliceParametrizationSSVITestUnit {

using namespace Zureduzad::Finance;

namespace {

typedef std::shared_ptr<const VolSliceParametrization> SlicePtr;

const std::string kBounds = "Exception violation of parameter contraints: 0 < gamma < 1.0, eta(1+abs(rho)) <= 2";

struct Params {
    double ttm, theta, rho, eta, gamma;
};

std::string ssviSample(const std::string& fields) {
    return TessrinTest::pointerSample("VolSliceParametrizationSSVI", "VolSliceParametrization", fields);
}

// Raw SVI total variance w(k) = a + b (rho (k - m) + sqrt((k - m)^2 + sigma^2)).
double rawSvi(double a, double b, double rho, double m, double sigma, double k) {
    return a + b * (rho * (k - m) + std::sqrt((k - m) * (k - m) + sigma * sigma));
}

}  // namespace

TEST(VolSliceParametrizationSSVI, WorkedFigures) {
    // theta 0.04, rho -0.5, eta 1, gamma 0.5, one year: phi = 1 / (0.2 sqrt(1.04)).
    const VolSliceParametrizationSSVI s(1.0, 0.04, -0.5, 1.0, 0.5);
    const double phi = 1.0 / (0.2 * std::sqrt(1.04));
    EXPECT_NEAR(s.phi(0.04), phi, 1e-14);
    EXPECT_NEAR(s.calcVol(1.0), 0.2, 1e-15);
    const double wUp = 0.02 * (1.0 - 0.05 * phi + std::sqrt((0.1 * phi - 0.5) * (0.1 * phi - 0.5) + 0.75));
    const double wDown = 0.02 * (1.0 + 0.05 * phi + std::sqrt((0.1 * phi + 0.5) * (0.1 * phi + 0.5) + 0.75));
    EXPECT_NEAR(s.calcVar(std::exp(0.1)), wUp, 1e-15);
    EXPECT_NEAR(s.calcVar(std::exp(-0.1)), wDown, 1e-15);
    EXPECT_NEAR(s.calcVol(std::exp(0.1)), 0.18, 0.005);
    EXPECT_NEAR(s.calcVol(std::exp(-0.1)), 0.23, 0.005);
}

TEST(VolSliceParametrizationSSVI, EqualsTheRawSviSlice) {
    const Params cases[] = {
        {1.0, 0.04, -0.5, 1.0, 0.5}, {0.25, 0.01, -0.8, 0.9, 0.3}, {2.0, 0.18, 0.3, 1.4, 0.7},
        {0.5, 0.02, 0.0, 0.6, 0.45}, {5.0, 0.5, -0.95, 1.0, 0.2},
    };
    for (const Params& p : cases) {
        const VolSliceParametrizationSSVI s(p.ttm, p.theta, p.rho, p.eta, p.gamma);
        const double phi = p.eta / (std::pow(p.theta, p.gamma) * std::pow(1.0 + p.theta, 1.0 - p.gamma));
        const double a = p.theta * (1.0 - p.rho * p.rho) / 2.0;
        const double b = p.theta * phi / 2.0;
        const double sigma = std::sqrt(1.0 - p.rho * p.rho) / phi;
        const double m = -p.rho / phi;
        for (double k = -1.5; k <= 1.5; k += 0.125) {
            const double w = rawSvi(a, b, p.rho, m, sigma, k);
            EXPECT_NEAR(s.calcVar(std::exp(k)) * p.ttm, w, 1e-13 * std::max(1.0, w)) << "theta " << p.theta << " k " << k;
            EXPECT_NEAR(s.calcVol(std::exp(k)), std::sqrt(w / p.ttm), 1e-12) << "theta " << p.theta << " k " << k;
        }
    }
}

TEST(VolSliceParametrizationSSVI, ShapeProperties) {
    // No skew: symmetric in log-moneyness.
    const VolSliceParametrizationSSVI flatSkew(0.7, 0.03, 0.0, 1.1, 0.4);
    for (double x : {0.3, 0.7, 0.95, 1.4, 3.0}) EXPECT_NEAR(flatSkew.calcVol(x), flatSkew.calcVol(1.0 / x), 1e-15);
    // calcVar is calcVol squared.
    const VolSliceParametrizationSSVI s(1.3, 0.06, -0.6, 1.2, 0.35);
    for (double x = 0.2; x < 3.0; x += 0.1) EXPECT_NEAR(s.calcVar(x), s.calcVol(x) * s.calcVol(x), 1e-15);
    // A time to maturity of zero (or below the floor) is evaluated with t = 1e-5.
    for (double ttm : {0.0, -1.0, 1e-6}) {
        const VolSliceParametrizationSSVI shortSlice(ttm, 0.0004, -0.3, 1.0, 0.5);
        EXPECT_NEAR(shortSlice.calcVar(1.0), 0.0004 / 1e-5, 1e-9) << ttm;
    }
}

TEST(VolSliceParametrizationSSVI, ParameterBounds) {
    struct Case {
        double rho, eta, gamma;
        bool accepted;
    };
    const Case cases[] = {
        {-0.5, 1.0, 0.0, false}, {-0.5, 1.0, 1.0, false}, {-0.5, 1.0, 0.5, true},
        {0.9, 1.0, 0.5, true},   {0.9, 1.2, 0.5, false},  {-1.0, 1.0, 0.5, true},
        {NAN, 1.0, 0.5, false},  {0.1, NAN, 0.5, false},  {0.1, 1.0, NAN, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rho " << c.rho << " eta " << c.eta << " gamma " << c.gamma);
        const std::string what =
            TessrinTest::quietErrorOf([&] { VolSliceParametrizationSSVI(1.0, 0.04, c.rho, c.eta, c.gamma); });
        if (c.accepted) {
            EXPECT_EQ(what, "");
        } else {
            EXPECT_TRUE(TessrinTest::raisesWith(what, kBounds));
        }
    }
}

TEST(VolSliceParametrizationSSVI, RhoOutsideMinusOneToOneAndNegativeEtaAreRefused) {
    // Each passes eta (1 + |rho|) <= 2; |rho| > 1 makes 1 - rho^2 negative and
    // the smile complex, a negative eta turns the smile upside down.
    const struct {
        double rho, eta;
        const char* expected;
    } cases[] = {
        {1.5, 0.5, "Exception violation of parameter contraints: abs(rho) <= 1, eta >= 0, rho is 1.5, eta is 0.5"},
        {-1.2, 0.1, "Exception violation of parameter contraints: abs(rho) <= 1, eta >= 0, rho is -1.2, eta is 0.1"},
        {0.3, -0.5, "Exception violation of parameter contraints: abs(rho) <= 1, eta >= 0, rho is 0.3, eta is -0.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "rho " << c.rho << " eta " << c.eta);
        EXPECT_RAISES(VolSliceParametrizationSSVI(1.0, 0.04, c.rho, c.eta, 0.5), c.expected);
    }
    // The borders: |rho| = 1, eta = 0 (a flat smile at the ATMF volatility).
    EXPECT_NO_THROW(VolSliceParametrizationSSVI(1.0, 0.04, 1.0, 1.0, 0.5));
    EXPECT_NEAR(VolSliceParametrizationSSVI(1.0, 0.04, 0.3, 0.0, 0.5).calcVol(1.5), 0.2, 1e-15);
}

TEST(VolSliceParametrizationSSVI, ButterflyArbitrageIsAcceptedWithAWarning) {
    // theta phi^2 (1 + |rho|) = eta^2 theta^(1 - 2 gamma) / (1 + theta)^(2 - 2 gamma) (1 + |rho|).
    const struct {
        double gamma;
        bool warned;
    } cases[] = {{0.5, false}, {0.9, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gamma);
        const double measure = std::pow(0.04, 1.0 - 2.0 * c.gamma) / std::pow(1.04, 2.0 - 2.0 * c.gamma);
        EXPECT_EQ(measure > 4.0, c.warned) << measure;
        TessrinTest::LogCapture log(Zureduzad::WARNING);
        const VolSliceParametrizationSSVI slice(1.0, 0.04, 0.0, 1.0, c.gamma);
        EXPECT_NEAR(slice.calcVol(1.0), 0.2, 1e-15);
        const std::string text = log.text();
        EXPECT_EQ(text.find("break the butterfly condition theta phi^2 (1 + |rho|) <= 4") != std::string::npos,
                  c.warned)
            << text;
    }
}

TEST(VolSliceParametrizationSSVI, NonPositiveXStrikesAreRefused) {
    const VolSliceParametrizationSSVI s(1.0, 0.04, -0.5, 1.0, 0.5);
    EXPECT_RAISES(s.calcVol(0.0), "Exception Error: xStrike must be positive, xStrike is 0");
    EXPECT_RAISES(s.calcVar(0.0), "Exception Error: xStrike must be positive, xStrike is 0");
    EXPECT_RAISES(s.calcVol(1e-10), "Exception Error: xStrike must be positive, xStrike is 1e-10");
    EXPECT_RAISES(s.calcVar(-2.0), "Exception Error: xStrike must be positive, xStrike is -2");
    EXPECT_TRUE(std::isfinite(s.calcVol(2e-10)));
}

TEST(VolSliceParametrizationSSVI, JsonLayoutAndRoundTrips) {
    const SlicePtr s = std::make_shared<VolSliceParametrizationSSVI>(0.5, 0.04, -0.5, 1.0, 0.25);
    const std::string expected = ssviSample(R"("ttm_":0.5,"theta_":0.04,"rho_":-0.5,"eta_":1.0,"gamma_":0.25)");
    EXPECT_EQ(TessrinTest::compactJson(TessrinTest::jsonText(s)), TessrinTest::compactJson(expected));
    const SlicePtr fromSample = TessrinTest::fromJsonText<SlicePtr>(expected);
    const SlicePtr binary = TessrinTest::binaryRoundTrip(s);
    for (const SlicePtr& copy : {fromSample, binary}) {
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->getClassName(), "VolSliceParametrizationSSVI");
        for (double x = 0.2; x < 3.0; x += 0.05) EXPECT_EQ(copy->calcVol(x), s->calcVol(x)) << x;
    }
}

TEST(VolSliceParametrizationSSVI, ReadingParametersOutsideTheBoundsFails) {
    const std::string sample = ssviSample(R"("ttm_":1.0,"theta_":0.04,"rho_":-0.5,"eta_":1.0,"gamma_":1.5)");
    EXPECT_RAISES(TessrinTest::fromJsonText<SlicePtr>(sample), kBounds);
}

}  // namespace VolSliceParametrizationSSVITestUnit
}  // namespace
