// The Heston model: its parameter vector, correlation matrix, closed-form
// call against published reference values, and its persisted form.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/Model/HestonModel.h"
#include "Finance/PathGeneration/DiscretizedHestonProcess.h"
#include "Numerics/Integration/GaussianQuadratures.h"
#include "support/ArchiveRoundTrip.h"
#include "support/EditedJson.h"
#include "support/ErrorText.h"

namespace {
namespace HestonModelTestUnit {

using namespace Zureduzad::Finance;
using Zureduzad::Numerics::LinearAlgebra::Matrix;
using boost::posix_time::ptime;
using boost::posix_time::time_from_string;

const ptime kRef = time_from_string("2024-01-15 00:00:00");

// Spot, v0, theta, kappa, sigma, rho.
HestonParameters lewisParameters() { return HestonParameters{100.0, 0.04, 0.25, 4.0, 1.0, -0.5}; }

TEST(HestonModel, ParameterVectorAndDescriptions) {
    HestonModel model("H", kRef, lewisParameters());
    EXPECT_EQ(model.getModelType(), ModelType::HESTON);
    EXPECT_EQ(model.getClassName(), "BaseModel");
    for (std::size_t size : {0u, 3u, 7u}) {
        std::vector<double> values(size, 9.0);
        model.getParameters(values);
        EXPECT_EQ(values, (std::vector<double>{0.04, 0.25, 4.0, 1.0, -0.5}));
    }
    EXPECT_EQ(model.getParameterDescripion(),
              (std::vector<std::string>{"shortVariance", "longVariance", "speed of meanreversion", "vol of variance",
                                        "correlation"}));
    // Four or six values are refused and change nothing; five leave the spot.
    for (std::size_t size : {4u, 6u})
        EXPECT_RAISES_STARTING(model.setParameters(std::vector<double>(size, 0.5)),
                               "Exception Heston parameter vector must have five elements.");
    std::vector<double> values;
    model.getParameters(values);
    EXPECT_EQ(values, (std::vector<double>{0.04, 0.25, 4.0, 1.0, -0.5}));
    model.setParameters({0.09, 0.16, 2.0, 0.3, 1.5});  // no range is tested
    model.getParameters(values);
    EXPECT_EQ(values, (std::vector<double>{0.09, 0.16, 2.0, 0.3, 1.5}));
    EXPECT_EQ(model.getHestonParameters()->initialSpot, 100.0);
    // The inherited refusals keep the base's words.
    EXPECT_RAISES_STARTING(model.setFromSimulatedValues({1.0}, kRef), "Exception Not implemented!");
}

TEST(HestonModel, CopiesTheRecordItIsGiven) {
    HestonParameters p = lewisParameters();
    HestonModel model("H", kRef, p);
    p.shortVariance = 0.5;
    EXPECT_EQ(model.getHestonParameters()->shortVariance, 0.04);
    // A process keeps the numbers it was made with, its constants and its
    // start alike.
    const auto process = model.getDiscretizedProcess();
    model.setParameters({0.09, 0.16, 2.0, 0.3, 0.2});
    double state[2];
    process->getInitialState(state);
    EXPECT_EQ(state[1], 0.04);
    Matrix m;
    process->getCorrelationMatrix(m);
    EXPECT_EQ(m(0, 1), -0.5);
}

TEST(HestonModel, CorrelationMatrixWhateverItsSize) {
    HestonParameters p = lewisParameters();
    p.correlation = -0.7;
    HestonModel model("H", kRef, p);
    for (std::size_t n : {0u, 1u, 3u}) {
        Matrix m(n, n, 5.0);
        model.getCorrelationMatrix(m);
        ASSERT_EQ(m.size1(), 2u);
        ASSERT_EQ(m.size2(), 2u);
        EXPECT_EQ(m(0, 0), 1.0);
        EXPECT_EQ(m(1, 1), 1.0);
        EXPECT_EQ(m(0, 1), -0.7);
        EXPECT_EQ(m(1, 0), -0.7);
    }
}

// Reference values of Lewis ("Option Valuation under Stochastic Volatility"),
// S = 100, T = 1, r = 1%, q = 2%, v0 = 0.04, kappa = 4, theta = 0.25,
// sigma = 1, rho = -0.5, given to 15 digits.
TEST(HestonModel, CallPricesMatchPublishedReferenceValues) {
    HestonModel model("H", kRef, lewisParameters());
    const double DF = std::exp(-0.01), Q = std::exp(-0.02);
    const struct {
        double strike, call;
    } cases[] = {{80.0, 26.774758743998854},
                 {90.0, 20.933349000596710},
                 {100.0, 16.070154917028834},
                 {110.0, 12.132211516709844},
                 {120.0, 9.024913483457835}};
    for (const auto& c : cases) {
        const double price = model.calcEuropeanCall(c.strike, 1.0, DF, Q, 100.0);
        EXPECT_NEAR(price, c.call, 1e-8 * c.call) << c.strike;
        // The static form takes kappa before theta.
        EXPECT_EQ(price, HestonModel::calcEuropeanCall(c.strike, 1.0, DF, Q, 100.0, 0.04, 4.0, 0.25, 1.0, -0.5));
    }
}

// The model's price agrees with the Heston integral taken by the 120-node
// Gauss-Laguerre rule of the library's quadrature, where that rule converges
// (maturities of a year and more, moderate volatility of variance).
TEST(HestonModel, AgreesWithGaussLaguerreIntegration) {
    typedef std::complex<double> Cx;
    const Zureduzad::Numerics::GaussianQuadrature rule(120, Zureduzad::Numerics::GaussLaguerrePolynomial(0.0));
    const struct {
        double T, DF, Q, S, v0, kappa, theta, sigma, rho, K;
    } cases[] = {{1.0, std::exp(-0.01), std::exp(-0.02), 100.0, 0.04, 4.0, 0.25, 1.0, -0.5, 100.0},
                 {2.0, 0.95, 0.98, 100.0, 0.04, 1.5, 0.06, 0.5, -0.7, 90.0},
                 {1.0, 0.97, 1.0, 50.0, 0.09, 3.0, 0.05, 0.4, 0.3, 55.0}};
    for (const auto& c : cases) {
        const double F = c.S * c.Q / c.DF, lnK = std::log(c.K);
        const Cx i(0.0, 1.0);
        const auto phi = [&](Cx z) {
            const Cx zeta = i * c.rho * c.sigma * z;
            const Cx D = std::sqrt((zeta - c.kappa) * (zeta - c.kappa) + c.sigma * c.sigma * (z * z + i * z));
            const Cx g = (c.kappa - zeta - D) / (c.kappa - zeta + D), e = std::exp(-D * c.T);
            const Cx B = (c.kappa - zeta - D) * (1.0 - e) / (c.sigma * c.sigma * (1.0 - g * e));
            const Cx A = c.kappa * c.theta / (c.sigma * c.sigma) *
                             ((c.kappa - zeta - D) * c.T - 2.0 * std::log((1.0 - g * e) / (1.0 - g))) +
                         i * z * std::log(c.Q / c.DF);
            return std::exp(i * z * std::log(c.S) + A + B * c.v0);
        };
        const auto f = [&](double u) {
            const Cx k = std::exp(-i * u * lnK);
            return F * std::real(k * phi(Cx(u, -1.0)) / (i * u * F)) - c.K * std::real(k * phi(Cx(u, 0.0)) / (i * u));
        };
        const double laguerre = c.DF * (0.5 * (F - c.K) + rule(f) / 3.141592653589793);
        const double price =
            HestonModel::calcEuropeanCall(c.K, c.T, c.DF, c.Q, c.S, c.v0, c.kappa, c.theta, c.sigma, c.rho);
        EXPECT_NEAR(price, laguerre, 1e-6 * price) << c.T << " " << c.K;
    }
}

TEST(HestonModel, PersistsThroughTheModelBase) {
    const std::shared_ptr<BaseModel> model = std::make_shared<HestonModel>("HESTON_SX5E", kRef, lewisParameters());
    std::ostringstream json;
    {
        cereal::JSONOutputArchive out(json);
        out(cereal::make_nvp("model", model));
    }
    const std::string text = json.str();
    EXPECT_NE(text.find("\"polymorphic_name\": \"Finance::HestonModel\""), std::string::npos);
    // The parameters in their order, after the base.
    std::size_t at = text.find("\"modelT_\": \"HESTON\"");
    ASSERT_NE(at, std::string::npos);
    for (const char* key : {"\"params_\"", "\"initialSpot\"", "\"shortVariance\"", "\"longVariance\"",
                            "\"speedOfMeanReversion\"", "\"volOfVar\"", "\"correlation\""}) {
        const std::size_t next = text.find(key, at);
        ASSERT_NE(next, std::string::npos) << key;
        at = next;
    }
    std::shared_ptr<BaseModel> back;
    {
        std::istringstream in(text);
        cereal::JSONInputArchive archive(in);
        archive(back);
    }
    ASSERT_TRUE(std::dynamic_pointer_cast<HestonModel>(back));
    EXPECT_EQ(back->getModelType(), ModelType::HESTON);
    EXPECT_EQ(back->getObjectId(), "HESTON_SX5E");
    std::ostringstream again;
    {
        cereal::JSONOutputArchive out(again);
        out(cereal::make_nvp("model", back));
    }
    // The UID is persisted too: writing the model read gives the same text.
    EXPECT_EQ(again.str(), text);

    std::stringstream binary;
    {
        cereal::BinaryOutputArchive out(binary);
        out(model);
    }
    std::shared_ptr<BaseModel> fromBinary;
    {
        cereal::BinaryInputArchive in(binary);
        in(fromBinary);
    }
    std::vector<double> values;
    fromBinary->getParameters(values);
    EXPECT_EQ(values, (std::vector<double>{0.04, 0.25, 4.0, 1.0, -0.5}));
    EXPECT_EQ(std::static_pointer_cast<HestonModel>(fromBinary)->getHestonParameters()->initialSpot, 100.0);
}

TEST(HestonModel, ModelReadWithoutParametersRefusesUse) {
    HestonModel empty;
    EXPECT_EQ(empty.getModelType(), ModelType::NONE);
    std::vector<double> values;
    EXPECT_RAISES_STARTING(empty.getParameters(values), "Exception HestonModel: the model has no parameters");
    EXPECT_RAISES_STARTING(empty.calcEuropeanCall(100.0, 1.0, 1.0, 1.0, 100.0),
                           "Exception HestonModel: the model has no parameters");
    EXPECT_RAISES_STARTING(empty.getDiscretizedProcess(), "Exception Heston parameters are not set!");
}

// NaN, infinite, +-1e300 or negative-variance parameters made the
// stochastic-volatility Monte Carlo price exactly 0.0 with error 0.0. They are
// refused when a model is made, when one is read, and when a process is made
// from a record that setParameters (which takes anything) has spoilt.
TEST(HestonModel, RefusesParametersThatCannotBeSimulated) {
    const std::string H = "Exception HestonModel H: ";
    const struct {
        double HestonParameters::*field;
        double value;
        std::string message;
    } cases[] = {
        {&HestonParameters::initialSpot, 0.0, H + "initialSpot 0 cannot be simulated: the spot's logarithm is simulated"},
        {&HestonParameters::shortVariance, -0.01, H + "shortVariance -0.01 cannot be simulated: a variance is at least 0 and at most 100"},
        {&HestonParameters::longVariance, 1e300, H + "longVariance 1e+300 cannot be simulated: a variance is at least 0 and at most 100"},
        {&HestonParameters::longVariance, std::nan(""), H + "longVariance nan is not a finite number"},
        {&HestonParameters::speedOfMeanReversion, 0.0, H + "speedOfMeanReversion 0 cannot be simulated: the variance reverts at a positive speed of at most 1000"},
        {&HestonParameters::speedOfMeanReversion, -1e300, H + "speedOfMeanReversion -1e+300 cannot be simulated: the variance reverts at a positive speed of at most 1000"},
        {&HestonParameters::volOfVar, HUGE_VAL, H + "volOfVar inf is not a finite number"},
        {&HestonParameters::volOfVar, 0.0, H + "volOfVar 0 cannot be simulated: the variance has a positive volatility of at most 1000"},
        {&HestonParameters::correlation, -1.0000001, H + "correlation -1 cannot be simulated: a correlation lies in [-1, 1]"},
        {&HestonParameters::correlation, 5.0, H + "correlation 5 cannot be simulated: a correlation lies in [-1, 1]"},
    };
    for (const auto& c : cases) {
        HestonParameters p = lewisParameters();
        p.*c.field = c.value;
        EXPECT_RAISES(HestonModel("H", kRef, p), c.message);
    }
    // The bounds themselves are parameters.
    EXPECT_NO_THROW(HestonModel("H", kRef, HestonParameters{1.0, 0.0, HestonModel::kMaxVariance, HestonModel::kMaxRate,
                                                            HestonModel::kMaxRate, -1.0}));

    // A saved model edited by hand.
    const std::shared_ptr<BaseModel> model = std::make_shared<HestonModel>("H", kRef, lewisParameters());
    const std::string text = TessrinTest::jsonText(model);
    ASSERT_TRUE(TessrinTest::fromJsonText<std::shared_ptr<BaseModel>>(text));
    const struct {
        const char* key;
        const char* stored;
        std::string message;
    } edits[] = {
        {"shortVariance", "-0.04", H + "shortVariance -0.04 cannot be simulated: a variance is at least 0 and at most 100"},
        {"volOfVar", "NaN", H + "volOfVar nan is not a finite number"},
        {"longVariance", "1e300", H + "longVariance 1e+300 cannot be simulated: a variance is at least 0 and at most 100"},
        {"correlation", "-Infinity", H + "correlation -inf is not a finite number"},
    };
    for (const auto& e : edits)
        EXPECT_RAISES(TessrinTest::fromJsonText<std::shared_ptr<BaseModel>>(TessrinTest::withNumber(text, e.key, e.stored)),
                      e.message);

    // setParameters takes trial values; the process refuses them.
    HestonModel spoilt("H", kRef, lewisParameters());
    spoilt.setParameters({-0.04, 0.25, 4.0, 1.0, -0.5});
    EXPECT_RAISES(spoilt.getDiscretizedProcess(),
                  H + "shortVariance -0.04 cannot be simulated: a variance is at least 0 and at most 100");
}

}  // namespace HestonModelTestUnit
}  // namespace
