#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Calibration/VolatilityCalibrator.h"
#include "Finance/Calibration/VolatilityCalibratorSSVI.h"
#include "Finance/Calibration/VolatilityCalibratorSSVIParameter.h"
#include "Finance/MarketData/VolatilityParametrizationSSVI.h"
#include "Finance/MarketData/VolatilityParametrizationTerm.h"
#include "Finance/Pricing/PdePricingParameter.h"
#include "Finance/Specification/AmericanVanillaSpecification.h"
#include "Finance/Specification/EuropeanVanillaSpecification.h"
#include "Finance/Calibration/SsviQuoteFixture.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace VolatilityCalibratorSSVITestUnit {

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;
using SsviQuoteFixture::calDate;
using SsviQuoteFixture::Market;
using SsviQuoteFixture::Ssvi;

namespace {

constexpr double kPi = 3.141592653589793;

double yf(const ptime& e) { return DayCounter(DayCounter::Act365Fixed).yf(calDate(), e); }

// An SSVI parameter whose optimiser runs long enough to fit exact quotes
// to rounding.
std::shared_ptr<VolatilityCalibratorSSVIParameter> tightParameter(std::int32_t maxIter = 500) {
    auto p = std::make_shared<VolatilityCalibratorSSVIParameter>("SSVI");
    p->lmParam->maxIter = maxIter;
    return p;
}

const VolatilityParametrizationSSVI& ssviOf(const VolatilitySurface& s) {
    const auto p = std::dynamic_pointer_cast<const VolatilityParametrizationSSVI>(s.getVolParametrization());
    if (!p) throw std::runtime_error("not an SSVI surface");
    return *p;
}

void expectFitsBack(const VolatilitySurface& fitted, const Ssvi& truth, double tol) {
    const auto& p = ssviOf(fitted);
    EXPECT_NEAR(p.getRho(), truth.rho, tol);
    EXPECT_NEAR(p.getEta(), truth.eta, tol);
    EXPECT_NEAR(p.getGamma(), truth.gamma, tol);
    const auto e = SsviQuoteFixture::expiries(truth);
    for (std::size_t i = 0; i < e.size(); ++i) EXPECT_NEAR(fitted.calcImpliedVol(calDate(), e[i], 1.0), truth.atmVols[i], tol);
}

}  // namespace

TEST(VolatilityCalibratorSSVI, StartPointsAreTheInverseMapOfTheirParameters) {
    struct Case {
        const char* name;
        const double* x;
        double rho, eta, gamma;
    };
    const Case cases[] = {{"default", VolatilityCalibratorSSVI::kDefaultStart, -0.5, 0.6, 0.5},
                          {"restart", VolatilityCalibratorSSVI::kRestartStart, -0.7, 0.9, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> x{9.0};
        VolatilityCalibratorSSVI::getOptimParams(x, c.rho, c.eta, c.gamma);
        ASSERT_EQ(x.size(), 3u);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(x[i], c.x[i], 1e-15);
        EXPECT_NEAR(VolatilityCalibratorSSVI::rhoOf(c.x[0]), c.rho, 1e-15);
        EXPECT_NEAR(VolatilityCalibratorSSVI::etaOf(c.x[1], c.rho), c.eta, 1e-15);
        EXPECT_NEAR(VolatilityCalibratorSSVI::gammaOf(c.x[2]), c.gamma, 1e-15);
    }
    // The maps written out: rho = 2 atan(x) / pi and so on.
    EXPECT_DOUBLE_EQ(VolatilityCalibratorSSVI::rhoOf(1.0), 0.5);
    EXPECT_DOUBLE_EQ(VolatilityCalibratorSSVI::gammaOf(0.0), 0.4995);
    EXPECT_DOUBLE_EQ(VolatilityCalibratorSSVI::etaOf(0.0, 0.0), 0.9995);
    EXPECT_DOUBLE_EQ(VolatilityCalibratorSSVI::etaOf(0.0, -0.5), 0.9995 / 1.5);
}

TEST(VolatilityCalibratorSSVI, TransformRoundTripsInsideTheNoArbitrageRegion) {
    for (double rho : {-0.99, -0.5, 0.0, 0.3, 0.95})
        for (double v : {0.01, 0.7, 1.5, 1.99})  // eta (1 + |rho|)
            for (double gamma : {0.001, 0.25, 0.5, 0.998}) {
                const double eta = v / (1.0 + std::abs(rho));
                std::vector<double> x;
                VolatilityCalibratorSSVI::getOptimParams(x, rho, eta, gamma);
                const double r = VolatilityCalibratorSSVI::rhoOf(x[0]);
                EXPECT_NEAR(r, rho, 1e-12);
                EXPECT_NEAR(VolatilityCalibratorSSVI::etaOf(x[1], r), eta, 1e-12);
                EXPECT_NEAR(VolatilityCalibratorSSVI::gammaOf(x[2]), gamma, 1e-12);
            }
    // Any finite vector maps inside the region.
    for (double x : {-1e15, -3.0, 0.0, 2.0, 1e15}) {
        const double rho = VolatilityCalibratorSSVI::rhoOf(x);
        EXPECT_LT(std::abs(rho), 1.0);
        EXPECT_LT(VolatilityCalibratorSSVI::etaOf(x, rho) * (1.0 + std::abs(rho)), 1.999 + 1e-15);
        EXPECT_GT(VolatilityCalibratorSSVI::gammaOf(x), 0.0);
        EXPECT_LT(VolatilityCalibratorSSVI::gammaOf(x), 0.999);
    }
}

TEST(VolatilityCalibratorSSVI, StartVectors) {
    const Market m = SsviQuoteFixture::market();
    const Ssvi s;
    const auto e = SsviQuoteFixture::expiries(s);
    std::vector<double> expected(VolatilityCalibratorSSVI::kDefaultStart, VolatilityCalibratorSSVI::kDefaultStart + 3);
    double previous = 0.0;
    for (const ptime& d : e) {
        expected.push_back(std::sqrt(0.0625 * yf(d) - previous));
        previous = 0.0625 * yf(d);
    }
    const auto flat = std::make_shared<VolatilitySurface>("FLAT", calDate(), m.fwd, DayCounter::Act365Fixed, 0.4);
    for (const auto& start : {std::shared_ptr<const VolatilitySurface>(), std::shared_ptr<const VolatilitySurface>(flat)}) {
        std::vector<double> x{1.0, 2.0};
        VolatilityCalibratorSSVI::getParameters(x, calDate(), e, start);
        ASSERT_EQ(x.size(), expected.size());
        for (std::size_t i = 0; i < x.size(); ++i) EXPECT_DOUBLE_EQ(x[i], expected[i]) << i;
    }

    // An SSVI start surface: rho limited to 0.9, eta to 1.9 / (1 + |0.95|),
    // the at-the-money total variances its own.
    const std::vector<double> vols{0.3, 0.28, 0.27, 0.26};
    const auto ssvi = std::make_shared<VolatilitySurface>("START", calDate(), m.fwd, DayCounter::Act365Fixed, e, vols,
                                                          0.95, 1.0, 0.4);
    std::vector<double> x;
    VolatilityCalibratorSSVI::getParameters(x, calDate(), e, ssvi);
    ASSERT_EQ(x.size(), e.size() + 3);
    EXPECT_NEAR(VolatilityCalibratorSSVI::rhoOf(x[0]), 0.9, 1e-14);
    EXPECT_NEAR(VolatilityCalibratorSSVI::etaOf(x[1], 0.9), 1.9 / 1.95, 1e-14);
    EXPECT_NEAR(VolatilityCalibratorSSVI::gammaOf(x[2]), 0.4, 1e-14);
    double theta = 0.0;
    for (std::size_t i = 0; i < e.size(); ++i) {
        theta += x[3 + i] * x[3 + i];
        EXPECT_NEAR(theta, vols[i] * vols[i] * yf(e[i]), 1e-14);
    }
}

TEST(VolatilityCalibratorSSVI, SsviSliceIsTheRawSviSlice) {
    // a = theta (1 - rho^2) / 2, b = theta phi / 2, sigma = sqrt(1 - rho^2) / phi, m = -rho / phi
    const Market mk = SsviQuoteFixture::market();
    const Ssvi s;
    const auto e = SsviQuoteFixture::expiries(s);
    std::vector<double> x;
    VolatilityCalibratorSSVI::getOptimParams(x, s.rho, s.eta, s.gamma);
    double previous = 0.0;
    for (std::size_t i = 0; i < e.size(); ++i) {
        const double theta = s.atmVols[i] * s.atmVols[i] * yf(e[i]);
        x.push_back(std::sqrt(theta - previous));
        previous = theta;
    }
    const auto surface =
        VolatilityCalibratorSSVI::createVolFromParameters(calDate(), mk.fwd, DayCounter::Act365Fixed, e, x);
    EXPECT_EQ(surface->getObjectId(), "");
    EXPECT_EQ(surface->getDayCounterType(), "Act365Fixed");
    for (std::size_t i = 0; i < e.size(); ++i) {
        const double T = yf(e[i]);
        const double theta = s.atmVols[i] * s.atmVols[i] * T;
        const double phi = s.phi(theta), rho = s.rho;
        const double a = theta * (1.0 - rho * rho) / 2.0, b = theta * phi / 2.0;
        const double sigma = std::sqrt(1.0 - rho * rho) / phi, mm = -rho / phi;
        for (double k : {-0.8, -0.3, -0.05, 0.0, 0.1, 0.4, 0.9}) {
            const double raw = a + b * (rho * (k - mm) + std::sqrt((k - mm) * (k - mm) + sigma * sigma));
            const double vol = surface->calcImpliedVol(calDate(), e[i], std::exp(k));
            EXPECT_NEAR(vol * vol * T, raw, 1e-13) << "expiry " << i << ", k " << k;
        }
    }
    // Wrong lengths and expiries not after the date.
    std::vector<double> shorter(x.begin(), x.end() - 1), longer(x);
    longer.push_back(0.1);
    for (const auto* bad : {&shorter, &longer})
        EXPECT_RAISES(VolatilityCalibratorSSVI::createVolFromParameters(calDate(), mk.fwd, DayCounter::Act365Fixed, e,
                                                                        *bad),
                      "Exception VolatilityCalibratorSSVI::createVolFromParameters: Size of x-values does not equal "
                      "size of necessary parameters");
    std::vector<ptime> early(e);
    early[0] = calDate();
    EXPECT_RAISES_STARTING(
        VolatilityCalibratorSSVI::createVolFromParameters(calDate(), mk.fwd, DayCounter::Act365Fixed, early, x),
        "Exception VolatilityCalibratorSSVI::createVolFromParameters: the expiry 20250106T000000 does not lie after "
        "the calibration date 20250106T000000");
}

TEST(VolatilityCalibratorSSVI, FitsQuotesOfAKnownSurfaceBack) {
    const Market m = SsviQuoteFixture::market();
    struct Case {
        const char* name;
        Ssvi truth;
        bool toVols;
    };
    Ssvi steep;
    steep.rho = -0.75;
    steep.eta = 1.1;
    steep.gamma = 0.3;
    steep.atmVols = {0.35, 0.3, 0.27, 0.25};
    const Case cases[] = {{"prices", Ssvi(), false}, {"steep skew", steep, false}, {"implied vols", Ssvi(), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto param = tightParameter();
        param->calibrateToVols = c.toVols;
        const auto quotes = SsviQuoteFixture::ssviRows(c.truth, m).table();
        bool converged = false;
        const auto fitted = VolatilityCalibratorSSVI::calibrate("TARGET", quotes, m.dsc, m.fwd, param, nullptr,
                                                                &converged);
        EXPECT_TRUE(converged);
        EXPECT_EQ(fitted->getObjectId(), "TARGET");
        EXPECT_EQ(fitted->getRefDate(), calDate());
        EXPECT_EQ(fitted->getDayCounterType(), "Act365Fixed");
        expectFitsBack(*fitted, c.truth, 1e-6);
    }
}

TEST(VolatilityCalibratorSSVI, QuoteCountsAndMissingInputs) {
    const Market m = SsviQuoteFixture::market();
    const Ssvi s;
    const auto param = tightParameter();
    // Four expiries need seven quotes; unmarked rows do not count.
    SsviQuoteFixture::Rows seven, six;
    const auto e = SsviQuoteFixture::expiries(s);
    for (std::size_t i = 0; i < 7; ++i) {
        const std::size_t k = i % e.size();
        const double K = 90.0 + 5.0 * static_cast<double>(i);
        seven.add(e[k], K, true, SsviQuoteFixture::ssviPrice(s, m, k, K, true), 0.0);
        six.add(e[k], K, true, SsviQuoteFixture::ssviPrice(s, m, k, K, true), 0.0, 1.0, i == 6 ? 0.0 : 1.0);
    }
    EXPECT_NO_THROW({
        TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
        VolatilityCalibratorSSVI::calibrate("T7", seven.table(), m.dsc, m.fwd, param, nullptr);
    });
    EXPECT_RAISES(VolatilityCalibratorSSVI::calibrate("T6", six.table(), m.dsc, m.fwd, param, nullptr),
                  "Exception Not enough quotes to calibrate the volatility surface with target id: T6");

    const auto quotes = seven.table();
    EXPECT_RAISES(VolatilityCalibratorSSVI::calibrate("T", nullptr, m.dsc, m.fwd, param, nullptr),
                  "Assertion failed quotes must not be null!");
    EXPECT_RAISES(VolatilityCalibratorSSVI::calibrate("T", quotes, nullptr, m.fwd, param, nullptr),
                  "Assertion failed dsc must not be null!");
    EXPECT_RAISES(VolatilityCalibratorSSVI::calibrate("T", quotes, m.dsc, nullptr, param, nullptr),
                  "Assertion failed fwd must not be null!");
    EXPECT_RAISES(VolatilityCalibratorSSVI::calibrate("T", quotes, m.dsc, m.fwd, nullptr, nullptr),
                  "Assertion failed param must not be null!");

    // An expiry at or before the calibration date has no at-the-money volatility.
    SsviQuoteFixture::Rows expired = SsviQuoteFixture::ssviRows(s, m);
    expired.add(calDate(), 100.0, true, 1.0, 0.0);
    EXPECT_RAISES(VolatilityCalibratorSSVI::calibrate("T", expired.table(), m.dsc, m.fwd, param, nullptr),
                  "Exception VolatilityCalibratorSSVI::calibrate: the expiry 20250106T000000 does not lie after the "
                  "calibration date 20250106T000000");
}

TEST(VolatilityCalibratorSSVI, FallingStartVarianceIsRefused) {
    const Market m = SsviQuoteFixture::market();
    // The surfaces refuse a falling at-the-money variance in their own
    // nodes, but a backbone interpolates its multiplier linearly: flat 20 %
    // times a multiplier from 2.5 at 0.25 years to 0.9 at 2 years gives a
    // total variance of 0.13 at one year and 0.11 at one and a half.
    const auto smile = std::make_shared<VolatilityParametrizationSSVI>(std::vector<double>{0.25, 2.0},
                                                                       std::vector<double>{0.2, 0.2}, -0.3, 0.5, 0.5);
    const auto backbone = std::make_shared<VolatilityParametrizationTerm>(std::vector<double>{0.25, 2.0},
                                                                          std::vector<double>{0.5, 0.18});
    const auto falling = std::make_shared<VolatilitySurface>("FALLING", calDate(), m.fwd, DayCounter::Act365Fixed,
                                                             smile, backbone);
    const std::vector<ptime> e{calDate() + boost::posix_time::hours(24 * 365),
                               calDate() + boost::posix_time::hours(24 * 547)};
    ASSERT_GT(std::pow(falling->calcImpliedVol(calDate(), e[0], 1.0), 2) * yf(e[0]),
              std::pow(falling->calcImpliedVol(calDate(), e[1], 1.0), 2) * yf(e[1]));
    std::vector<double> x;
    const std::string error = TessrinTest::quietErrorOf(
        [&] { VolatilityCalibratorSSVI::getParameters(x, calDate(), e, falling); });
    EXPECT_TRUE(TessrinTest::raisesStarting(error, "Exception VolatilityCalibratorSSVI::getParameters: the "
                                                   "at-the-money total variance of the start surface FALLING falls"))
        << error;
}

TEST(VolatilityCalibratorSSVI, NonConvergenceIsReportedOrRaised) {
    const Market m = SsviQuoteFixture::market();
    const Ssvi s;
    const auto quotes = SsviQuoteFixture::ssviRows(s, m).table();
    // One iteration cannot fit the quotes, and neither can the restart.
    auto param = tightParameter(1);
    {
        TessrinTest::LogCapture log(Zureduzad::INFO);
        bool converged = true;
        const auto surface = VolatilityCalibratorSSVI::calibrate("SLOW", quotes, m.dsc, m.fwd, param, nullptr,
                                                                 &converged);
        EXPECT_FALSE(converged);
        ASSERT_TRUE(surface);
        const std::string text = log.text();
        EXPECT_NE(text.find("Starting second calibration with new start parameters."), std::string::npos);
        EXPECT_NE(text.find("LevenbergMarquardt did not converge for targetId SLOW"), std::string::npos);
    }
    param->prepParam->exceptionLMNotConverged = true;
    {
        TessrinTest::LogCapture log(Zureduzad::INFO);
        EXPECT_TRUE(TessrinTest::raisesWith(
            TessrinTest::errorOf([&] { VolatilityCalibratorSSVI::calibrate("SLOW", quotes, m.dsc, m.fwd, param, nullptr); }),
            "Exception LevenbergMarquardt did not converge, calibration not successsful for targetId SLOW"));
        EXPECT_EQ(log.text().find("Starting second calibration"), std::string::npos);
    }
}

TEST(VolatilityCalibratorSSVI, ParameterFromATableCalibratesWithDefaults) {
    const Market m = SsviQuoteFixture::market();
    const Ssvi s;
    auto table = std::make_shared<Zureduzad::Utilities::DataTable>("settings");
    for (const auto& cell : std::vector<std::pair<std::string, std::string>>{{"american_as_european", "1"},
                                                                             {"n_spot_steps_implied_vol", "40"},
                                                                             {"n_time_steps_per_year_implied_vol", "20"},
                                                                             {"calibrate_to_vols", "0"},
                                                                             {"spread_dependent_weights", "0"}})
        table->addColumn(cell.first, std::vector<std::string>{cell.second});
    const auto param = std::make_shared<const VolatilityCalibratorSSVIParameter>("FROM_TABLE", table);
    ASSERT_FALSE(param->lmParam);
    ASSERT_FALSE(param->prepParam);
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    const auto fitted = VolatilityCalibratorSSVI::calibrate("T", SsviQuoteFixture::ssviRows(s, m).table(), m.dsc,
                                                            m.fwd, param, nullptr);
    expectFitsBack(*fitted, s, 1e-4);  // 200 iterations of the defaults
    // The caller's parameter is left as it was.
    EXPECT_FALSE(param->lmParam);
    EXPECT_FALSE(param->prepParam);
}

// ---- the cost function ----

TEST(VolatilityCalibratorCostFunction, ResidualsMeasureTheDistanceOutsideTheSpread) {
    const Market m = SsviQuoteFixture::market();
    const ptime expiry = calDate() + boost::posix_time::hours(24 * 365);
    const double vol = 0.2, K = 105.0;
    const auto flatFactory = [vol](const std::shared_ptr<const ForwardCurve>& f, const std::vector<double>& x,
                                   const ptime& d) {
        return std::shared_ptr<const VolatilitySurface>(
            std::make_shared<VolatilitySurface>("", d, f, DayCounter::Act365Fixed, x.empty() ? vol : x[0]));
    };
    const double T = yf(expiry), F = m.fwd->value(calDate(), expiry), DF = m.dsc->value(calDate(), expiry);
    const double price = DF * SsviQuoteFixture::black(K, T, F, vol, true);
    const auto spec = std::make_shared<EuropeanVanillaSpecification>(
        "C", "ISSUER", SecuritizationLevel::SENIOR_UNSECURED, Currency("EUR"), "UDL", OptionType::Call, expiry, K, 1.0,
        "", 0, 0, EuropeanVanillaSpecification::StringMap(), "EUROPEAN_PV");
    struct Case {
        const char* name;
        double bid, ask, residual;
    };
    const Case cases[] = {
        {"inside", price - 0.1, price + 0.1, 0.0},
        {"above the ask", price - 0.3, price - 0.2, 0.2},
        {"below the bid", price + 0.2, price + 0.5, -0.2},
        {"bid missing, below the ask", -1.0, price + 0.1, 0.0},
        {"bid missing, above the ask", 0.0, price - 0.25, 0.25},
        {"ask missing, below the bid", price + 0.4, -1.0, -0.4},
        {"no quote", -1.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VolatilityCalibrator::CostFunction cost({spec}, {{c.bid, c.ask}}, flatFactory, m.fwd, m.dsc,
                                                PdePricingParameter(), calDate(), false, false, {}, {});
        std::vector<double> r{7.0, 7.0};
        cost.eval(r, {vol});
        ASSERT_EQ(r.size(), 1u);
        EXPECT_NEAR(r[0], c.residual, 1e-12);
    }
    // With indices the variables go into the full vector first.
    VolatilityCalibrator::CostFunction partial({spec}, {{price, price}}, flatFactory, m.fwd, m.dsc,
                                               PdePricingParameter(), calDate(), false, false, {0}, {0.5, 9.0});
    std::vector<double> r;
    partial.eval(r, {vol});
    EXPECT_NEAR(r[0], 0.0, 1e-12);
    // Implied volatilities: the quote's price becomes its volatility.
    VolatilityCalibrator::CostFunction vols({spec}, {{price, price}}, flatFactory, m.fwd, m.dsc,
                                            PdePricingParameter(), calDate(), true, false, {}, {});
    vols.eval(r, {0.25});
    EXPECT_NEAR(r[0], 0.05, 1e-9);
}

TEST(VolatilityCalibratorCostFunction, SpreadDependentWeightsFavourTightQuotes) {
    const Market m = SsviQuoteFixture::market();
    const ptime expiry = calDate() + boost::posix_time::hours(24 * 365);
    const auto flatFactory = [](const std::shared_ptr<const ForwardCurve>& f, const std::vector<double>& x,
                                const ptime& d) {
        return std::shared_ptr<const VolatilitySurface>(
            std::make_shared<VolatilitySurface>("", d, f, DayCounter::Act365Fixed, x[0]));
    };
    std::vector<std::shared_ptr<const BaseSpecification>> specs;
    for (double K : {95.0, 110.0})
        specs.push_back(std::make_shared<EuropeanVanillaSpecification>(
            "C", "ISSUER", SecuritizationLevel::SENIOR_UNSECURED, Currency("EUR"), "UDL", OptionType::Call, expiry, K,
            1.0, "", 0, 0, EuropeanVanillaSpecification::StringMap(), "EUROPEAN_PV"));
    // Both asks 1.0 below the model price; spreads 0.1 and 0.3, mean 0.2.
    std::vector<double> model;
    VolatilityCalibrator::CostFunction probe(specs, {{1.0, 1.0}, {1.0, 1.0}}, flatFactory, m.fwd, m.dsc,
                                             PdePricingParameter(), calDate(), false, false, {}, {});
    const auto surface = flatFactory(m.fwd, {0.2}, calDate());
    probe.modelValues(model, *surface);
    VolatilityCalibrator::CostFunction weighted(specs, {{model[0] - 1.1, model[0] - 1.0}, {model[1] - 1.3, model[1] - 1.0}},
                                                flatFactory, m.fwd, m.dsc, PdePricingParameter(), calDate(), false,
                                                true, {}, {});
    std::vector<double> r;
    weighted.eval(r, {0.2});
    EXPECT_NEAR(r[0], 2.0, 1e-9);
    EXPECT_NEAR(r[1], 2.0 / 3.0, 1e-9);
}

TEST(VolatilityCalibratorCostFunction, AmericanQuotesLeaveTheCallersLogLevel) {
    const Market m = SsviQuoteFixture::market();
    const ptime expiry = calDate() + boost::posix_time::hours(24 * 182);
    const auto american = std::make_shared<AmericanVanillaSpecification>(
        "AP", "ISSUER", SecuritizationLevel::SENIOR_UNSECURED, Currency("EUR"), "UDL", OptionType::Put, expiry, 100.0,
        1.0, false, "", 0, 0, AmericanVanillaSpecification::StringMap());
    const auto flatFactory = [](const std::shared_ptr<const ForwardCurve>& f, const std::vector<double>& x,
                                const ptime& d) {
        if (x[0] <= 0.0) throw std::runtime_error("no surface for a volatility that is not positive");
        return std::shared_ptr<const VolatilitySurface>(
            std::make_shared<VolatilitySurface>("", d, f, DayCounter::Act365Fixed, x[0]));
    };
    PdePricingParameter pde;
    pde.nSpotSteps = 40;
    pde.nTimeStepsPerYear = 20;
    for (auto level : {Zureduzad::DEBUG, Zureduzad::INFO, Zureduzad::VERBOSE}) {
        TessrinTest::LogCapture log(level);
        VolatilityCalibrator::CostFunction cost({american}, {{1.0, 50.0}}, flatFactory, m.fwd, m.dsc, pde, calDate(),
                                                false, false, {}, {});
        std::vector<double> r;
        cost.eval(r, {0.25});
        EXPECT_EQ(r[0], 0.0);  // a put worth between 1 and 50
        EXPECT_EQ(Zureduzad::Log<Zureduzad::Output2FILE>::messageLevel_, level);
        // The PDE pricer's own records are held back while it values the quote.
        EXPECT_EQ(log.text().find("LocalVolPdePricer"), std::string::npos);
        // Also when the valuation fails.
        EXPECT_ANY_THROW(cost.eval(r, {-1.0}));
        EXPECT_EQ(Zureduzad::Log<Zureduzad::Output2FILE>::messageLevel_, level);
    }
    // The PDE price agrees with the closed-form bound: an American put is
    // worth at least its European counterpart.
    const auto european = std::make_shared<EuropeanVanillaSpecification>(
        "EP", "ISSUER", SecuritizationLevel::SENIOR_UNSECURED, Currency("EUR"), "UDL", OptionType::Put, expiry, 100.0,
        1.0, "", 0, 0, EuropeanVanillaSpecification::StringMap(), "EUROPEAN_PV");
    VolatilityCalibrator::CostFunction both({american, european}, {{1.0, 1.0}, {1.0, 1.0}}, flatFactory, m.fwd, m.dsc,
                                            pde, calDate(), false, false, {}, {});
    std::vector<double> values;
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    both.modelValues(values, *flatFactory(m.fwd, {0.25}, calDate()));
    EXPECT_GE(values[0], values[1] - 0.05);
    EXPECT_NEAR(values[0], values[1], 1.0);
}

TEST(VolatilityCalibratorCostFunction, RefusesWhatItCannotValue) {
    const Market m = SsviQuoteFixture::market();
    const auto factory = [](const std::shared_ptr<const ForwardCurve>& f, const std::vector<double>&, const ptime& d) {
        return std::shared_ptr<const VolatilitySurface>(
            std::make_shared<VolatilitySurface>("", d, f, DayCounter::Act365Fixed, 0.2));
    };
    EXPECT_RAISES(VolatilityCalibrator::CostFunction({nullptr}, {{1.0, 2.0}}, factory, m.fwd, m.dsc,
                                                     PdePricingParameter(), calDate(), false, false, {}, {}),
                  "Exception Cannot handle given specification");
    const auto spec = std::make_shared<EuropeanVanillaSpecification>(
        "C", "ISSUER", SecuritizationLevel::SENIOR_UNSECURED, Currency("EUR"), "UDL", OptionType::Call,
        calDate() + boost::posix_time::hours(24 * 30), 100.0, 1.0, "", 0, 0,
        EuropeanVanillaSpecification::StringMap(), "EUROPEAN_PV");
    EXPECT_RAISES_STARTING(VolatilityCalibrator::CostFunction({spec}, {}, factory, m.fwd, m.dsc, PdePricingParameter(),
                                                              calDate(), false, false, {}, {}),
                           "Exception VolatilityCalibrator::CostFunction: 1 specifications but 0 quotes");
    EXPECT_RAISES_STARTING(VolatilityCalibrator::CostFunction({spec}, {{1.0, 2.0}}, factory, m.fwd, m.dsc,
                                                              PdePricingParameter(), calDate(), false, false, {3},
                                                              {1.0}),
                           "Exception VolatilityCalibrator::CostFunction: the index 3 lies outside the 1 parameters");
    EXPECT_RAISES_STARTING(VolatilityCalibrator::CostFunction({spec}, {{1.0, 2.0}}, factory, m.fwd, m.dsc,
                                                              PdePricingParameter(),
                                                              calDate() + boost::posix_time::hours(24 * 30), false,
                                                              false, {}, {}),
                           "Exception VolatilityCalibrator::CostFunction: the quote C expires 20250205T000000, not "
                           "after the calibration date");
}

}  // namespace VolatilityCalibratorSSVITestUnit
}  // namespace
