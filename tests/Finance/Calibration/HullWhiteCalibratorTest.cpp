// Hull-White calibration to swaption prices that a known model generated:
// the fit recovers the model, weights decide which swaptions count, and a
// fit that does not converge says so.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Finance/Calibration/HullWhiteCalibrationData.h"
#include "Finance/Calibration/HullWhiteCalibrationRequest.h"
#include "Finance/Calibration/HullWhiteCalibrator.h"
#include "Finance/Configuration/IssuerLiborCurveMapping.h"
#include "Finance/Configuration/IssuerSwapCurveMapping.h"
#include "Finance/Interface/InMemoryInterface.h"
#include "Finance/MarketData/SwaptionQuoteTable.h"
#include "Finance/Pricing/CalibrationStorage.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Finance/Pricing/ParameterManager.h"
#include "Finance/Pricing/RateOptionMarket.h"
#include "Finance/MarketData/RatesVolatilityFixture.h"
#include "Finance/Model/HullWhiteModel.h"
#include "Finance/Model/HullWhiteParametersConstCoeff.h"
#include "Finance/Model/HullWhiteParametersPwConstCoeff.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"
#include "Utilities/DataTable.h"
#include "Utilities/TempFolder.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace HullWhiteCalibratorTestUnit {

using namespace RatesVolatilityTest;
using F::CalibrationSwaption;
using F::HullWhiteCalibrator;

const double kKappa = 0.035, kSigma = 0.0085;

double normCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }
double normPdf(double x) { return std::exp(-0.5 * x * x) / std::sqrt(2.0 * M_PI); }

// Flat 3% curve for discounting and projection; swaptions on the fixture's
// 6M swap index; quotes are the normal volatilities of the prices of the
// Hull-White model (kKappa, kSigma), inverted from the Bachelier formula here.
struct GeneratedMarket {
    std::shared_ptr<const F::DiscountCurve> curve =
        std::make_shared<const F::DiscountCurve>("FLAT", refDate(), 0.03, F::DayCounter::Act365Fixed);
    std::shared_ptr<const F::SwapCurve> swapCurve;
    HullWhiteCalibrator::Swaptions swaptions;
    std::vector<double> quotes, weights, truePrices;
    HullWhiteCalibrator::SwapCurves curves;

    // Expiry and swap length in years per swaption; by default a grid of
    // expiries 1, 2, 3, 5 and lengths 2, 5.
    explicit GeneratedMarket(const std::vector<std::pair<int, int>>& terms = {{1, 2}, {1, 5}, {2, 2}, {2, 5},
                                                                             {3, 2}, {3, 5}, {5, 2}, {5, 5}},
                             const std::shared_ptr<const F::DiscountCurve>& onCurve = nullptr) {
        if (onCurve) curve = onCurve;
        const auto libor = liborCurveOn(curve);
        swapCurve = std::make_shared<const F::SwapCurve>("SWAP6M", refDate(), libor, curve,
                                                         swapIndex(libor->getLiborIndex()));
        curves[Period(0, 6, 0)] = swapCurve;
        const F::HullWhiteModel model(
            "true", refDate(),
            F::HullWhiteParametersConstCoeff::createFromMarketData(kKappa, kSigma, curve,
                                                                   Zureduzad::Numerics::Interpolation::LINEAR, 0.0));
        const double offsets[] = {-0.005, 0.0, 0.0075};
        int k = 0;
        for (const auto& t : terms) add(model, Period(t.first, 0, 0), Period(t.second, 0, 0), offsets[k++ % 3]);
    }

    void add(const F::HullWhiteModel& model, const Period& expiry, const Period& length, double offset) {
        const auto& index = *swapCurve->getSwapIndex();
        const ptime val = refDate();
        const date exercise = CalibrationSwaption::createSwaption(val, index, true, expiry, length, 0.0)->expiry_.date();
        const auto fa = swapCurve->getSwapRateAndAnnuity(val, exercise, length);
        const double strike = fa.first + offset;
        const auto s = CalibrationSwaption::createSwaption(val, index, true, expiry, length, strike);
        const double price = model.calcEuropeanSwaption(s->expiry_, true, s->fixedCashflows_, s->floatPeriods_, curve);
        // Newton on A (F - K) N(d) + A s phi(d), s = vol sqrt(t).
        const double t = act365(val, s->expiry_);
        double vol = 0.01;
        for (int i = 0; i < 100; ++i) {
            const double sd = vol * std::sqrt(t), d = (fa.first - strike) / sd;
            const double model_ = fa.second * ((fa.first - strike) * normCdf(d) + sd * normPdf(d));
            const double step = (model_ - price) / (fa.second * std::sqrt(t) * normPdf(d));
            vol -= step;
            if (std::fabs(step) < 1e-17) break;
        }
        swaptions.push_back(s);
        quotes.push_back(vol);
        weights.push_back(1.0);
        truePrices.push_back(price);
    }
};

std::shared_ptr<const F::HullWhiteCalibrationParameter> defaultParameter() {
    return std::make_shared<const F::HullWhiteCalibrationParameter>();
}

// The constant fit recovers the generating model's mean reversion and
// volatility; market prices are the generated prices and model volatilities
// the quotes.
TEST(HullWhiteCalibrator, ConstantFitRecoversTheGeneratingModel) {
    const GeneratedMarket m;
    const HullWhiteCalibrator calibrator;
    const auto result = calibrator.calibrateImpl(HullWhiteCalibrator::ConstantParameters, refDate(), m.swaptions,
                                                 m.quotes, m.weights, m.curve, m.curves, defaultParameter());
    const auto params = std::dynamic_pointer_cast<const F::HullWhiteParametersConstCoeff>(result->getParams());
    ASSERT_TRUE(params);
    EXPECT_NEAR(params->getKappa(), kKappa, 1e-6);
    EXPECT_NEAR(params->getSigma(), kSigma, 1e-6);
    EXPECT_TRUE(result->isConverged()) << result->getSolverMessage();
    EXPECT_EQ(result->getObjectId(), "CalibResult_DEFAULT");
    ASSERT_EQ(result->getNSwaptions(), m.swaptions.size());
    double r2 = 0.0;
    for (std::size_t i = 0; i < m.swaptions.size(); ++i) {
        EXPECT_NEAR(result->getSwaptionMarketPrice(i), m.truePrices[i], 1e-12);
        EXPECT_EQ(result->getSwaptionMarketVola(i), m.quotes[i]);
        EXPECT_NEAR(result->getSwaptionCalibratedPrice(i), m.truePrices[i], 1e-8);
        EXPECT_NEAR(result->getSwaptionCalibratedVola(i), m.quotes[i], 1e-6);
        r2 += std::pow(result->getSwaptionMarketPrice(i) - result->getSwaptionCalibratedPrice(i), 2);
    }
    EXPECT_DOUBLE_EQ(result->getR2(), r2);
    EXPECT_LT(result->getR2(), 1e-14);
}

// A wrong quote with weight 0 leaves the fit exact; with weight 1 it spoils it.
TEST(HullWhiteCalibrator, WeightsDecideWhichSwaptionsCount) {
    GeneratedMarket m;
    m.swaptions.push_back(m.swaptions.front());
    m.quotes.push_back(2.0 * m.quotes.front());
    m.weights.push_back(0.0);
    const HullWhiteCalibrator calibrator;
    const auto ignored = calibrator.calibrateImpl(HullWhiteCalibrator::ConstantParameters, refDate(), m.swaptions,
                                                  m.quotes, m.weights, m.curve, m.curves, defaultParameter());
    const auto p0 = std::dynamic_pointer_cast<const F::HullWhiteParametersConstCoeff>(ignored->getParams());
    EXPECT_NEAR(p0->getKappa(), kKappa, 1e-6);
    EXPECT_NEAR(p0->getSigma(), kSigma, 1e-6);

    m.weights.back() = 1.0;
    const auto counted = calibrator.calibrateImpl(HullWhiteCalibrator::ConstantParameters, refDate(), m.swaptions,
                                                  m.quotes, m.weights, m.curve, m.curves, defaultParameter());
    const auto p1 = std::dynamic_pointer_cast<const F::HullWhiteParametersConstCoeff>(counted->getParams());
    EXPECT_GT(std::fabs(p1->getSigma() - kSigma), 1e-4);
    // The sum of squared errors is unweighted: it shows the wrong quote either way.
    EXPECT_GT(ignored->getR2(), 1e-8);
}

// Piecewise-constant parameters reproduce the prices of a constant model:
// expiries 1, 2, 3 and swap ends 4, 5, 6 years give three sigmas and three
// kappas for nine swaptions.
TEST(HullWhiteCalibrator, PiecewiseFitReproducesThePrices) {
    const GeneratedMarket m({{1, 3}, {1, 4}, {1, 5}, {2, 2}, {2, 3}, {2, 4}, {3, 1}, {3, 2}, {3, 3}});
    const HullWhiteCalibrator calibrator;
    const auto result = calibrator.calibrateImpl(HullWhiteCalibrator::PwConstantParameters, refDate(), m.swaptions,
                                                 m.quotes, m.weights, m.curve, m.curves, defaultParameter());
    const auto params = std::dynamic_pointer_cast<const F::HullWhiteParametersPwConstCoeff>(result->getParams());
    ASSERT_TRUE(params);
    EXPECT_TRUE(result->isConverged()) << result->getSolverMessage();
    // Grid: 0, 1, 2 (expiries but the last) and 4, 5 (ends but the last).
    ASSERT_EQ(params->getKappa().size(), 5u);
    ASSERT_EQ(params->getSigma().size(), 5u);
    for (std::size_t i = 0; i < m.swaptions.size(); ++i)
        EXPECT_NEAR(result->getSwaptionCalibratedPrice(i), m.truePrices[i], 1e-6 * m.truePrices[i]) << i;
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(params->getKappa()[i], kKappa, 1e-4) << i;
        EXPECT_NEAR(params->getSigma()[i], kSigma, 1e-5) << i;
    }
}

// A curve without extrapolation that ends at 12 years, beyond the last swap
// (10 years) but far short of the 50 years the fit's grid would otherwise
// reach: the fit reads it no further than its last node and recovers the
// generating model.
// Zero rates 2.5 %, 3 % and 3.5 % (Act365Fixed) at 2, 5 and `years` years,
// log-linear between, on a curve that counts `dc`.
std::shared_ptr<const F::DiscountCurve> risingCurve(
    const std::string& id, int years, F::DayCounter::Type dc,
    Zureduzad::Numerics::Extrapolation::ExtrapolationType extrapolation = Zureduzad::Numerics::Extrapolation::NONE) {
    const std::vector<ptime> dates{refDate(), refDate() + boost::gregorian::years(2),
                                   refDate() + boost::gregorian::years(5), refDate() + boost::gregorian::years(years)};
    const std::vector<double> zeros{0.0, 0.025, 0.03, 0.035};
    std::vector<double> dfs;
    for (std::size_t i = 0; i < dates.size(); ++i) dfs.push_back(std::exp(-zeros[i] * act365(refDate(), dates[i])));
    return std::make_shared<const F::DiscountCurve>(id, refDate(), dates, dfs, dc,
                                                    Zureduzad::Numerics::Interpolation::LINEARLOG, extrapolation);
}

// The constant fit of the market: converged on the generating model.
std::shared_ptr<const F::HullWhiteParameters> expectConstantFitRecovers(const GeneratedMarket& m) {
    const auto result = HullWhiteCalibrator().calibrateImpl(HullWhiteCalibrator::ConstantParameters, refDate(),
                                                            m.swaptions, m.quotes, m.weights, m.curve, m.curves,
                                                            defaultParameter());
    const auto params = std::dynamic_pointer_cast<const F::HullWhiteParametersConstCoeff>(result->getParams());
    EXPECT_TRUE(params);
    EXPECT_TRUE(result->isConverged()) << result->getSolverMessage();
    if (params) {
        EXPECT_NEAR(params->getKappa(), kKappa, 1e-6);
        EXPECT_NEAR(params->getSigma(), kSigma, 1e-6);
    }
    return result->getParams();
}

TEST(HullWhiteCalibrator, FitsOnACurveThatDoesNotExtrapolate) {
    const auto curve = risingCurve("SHORT", 12, F::DayCounter::Act365Fixed, Zureduzad::Numerics::Extrapolation::NONE);
    const std::vector<ptime> dates = curve->getNodeDates();
    const GeneratedMarket m({{1, 2}, {1, 5}, {2, 5}, {5, 5}}, curve);
    const auto fitted = expectConstantFitRecovers(m);
    const auto params = std::dynamic_pointer_cast<const F::HullWhiteParametersConstCoeff>(fitted);
    ASSERT_TRUE(params);
    // The fitted alpha ends at the curve's last node; the model's zero bonds are the curve's up to it.
    const double end = act365(refDate(), dates.back());
    EXPECT_NO_THROW(params->alpha(end));
    const F::HullWhiteModel model("m", refDate(), std::const_pointer_cast<F::HullWhiteParameters>(fitted));
    for (double t : {0.5, 3.0, 7.5, end})
        EXPECT_NEAR(model.calcZeroBond(t, 0.0, nullptr), curve->value(refDate(), curve->getDayCounter(), t), 1e-12)
            << t;
}

// On a curve that counts Act360 the model counts the curve's years: its
// swaption prices are those of the same model on the same discount factors
// in Act365Fixed years, and the fit recovers the generating model in the
// curve's time.
// Before, the prices raised "DayCounterAct360.date: Not implemented".
TEST(HullWhiteCalibrator, FitsOnAnAct360CurveInItsOwnTime) {
    const auto act360 = risingCurve("C360", 40, F::DayCounter::Act360);
    const auto twin = risingCurve("C365", 40, F::DayCounter::Act365Fixed);
    GeneratedMarket m({{1, 2}, {1, 5}, {2, 5}, {5, 5}}, act360);
    // The quotes as the calibrator reads them: normal volatilities in the curve's years.
    for (std::size_t i = 0; i < m.swaptions.size(); ++i)
        m.quotes[i] = m.swaptions[i]->calcImpliedVola(refDate(), true, m.truePrices[i], act360, m.swapCurve);
    // A rate per 360-day year is c = 365/360 times the same rate per 365-day
    // year, and its clock runs c times as fast: a' = c a, s' = c^1.5 s.
    const double c = 365.0 / 360.0;
    const F::HullWhiteModel same(
        "twin", refDate(),
        F::HullWhiteParametersConstCoeff::createFromMarketData(kKappa * c, kSigma * c * std::sqrt(c), twin,
                                                               Zureduzad::Numerics::Interpolation::LINEAR, 0.0));
    for (std::size_t i = 0; i < m.swaptions.size(); ++i) {
        const auto& s = *m.swaptions[i];
        EXPECT_NEAR(same.calcEuropeanSwaption(s.expiry_, true, s.fixedCashflows_, s.floatPeriods_, twin),
                    m.truePrices[i], 1e-10 * m.truePrices[i])
            << i;
    }
    expectConstantFitRecovers(m);
}

// A quote of zero or below prices no option: refused, naming the swaption,
// before any fit (it once "converged" to a negative mean reversion). Quotes
// so large that their squared price errors overflow left the start values
// with R² = inf as a result: no such result is returned.
TEST(HullWhiteCalibrator, RefusesVolatilitiesThatPriceNothing) {
    const GeneratedMarket m;
    for (const double bad : {0.0, -0.002, std::nan("")}) {
        std::vector<double> quotes = m.quotes;
        quotes[2] = bad;
        const std::string message = TessrinTest::messageOf([&] {
            HullWhiteCalibrator().calibrateImpl(HullWhiteCalibrator::ConstantParameters, refDate(), m.swaptions,
                                                quotes, m.weights, m.curve, m.curves, defaultParameter());
        });
        EXPECT_EQ(message.rfind("Exception HullWhiteCalibrator: the volatility quote ", 0), 0u) << message;
        EXPECT_NE(message.find(" of swaption 2 (payer, expiry "), std::string::npos) << message;
        EXPECT_NE(message.find(", 2Y swap, strike "), std::string::npos) << message;
        EXPECT_NE(message.find(") is not a positive number"), std::string::npos) << message;
    }
    TessrinTest::LogCapture log(Zureduzad::VERBOSE);
    std::vector<double> oneHuge = m.quotes;
    oneHuge[1] = 1e200;
    for (const auto& quotes : {std::vector<double>(m.quotes.size(), 1e300), oneHuge})
        for (const auto method : {HullWhiteCalibrator::ConstantParameters, HullWhiteCalibrator::PwConstantParameters}) {
            const std::string message = TessrinTest::messageOf([&] {
                HullWhiteCalibrator().calibrateImpl(method, refDate(), m.swaptions, quotes, m.weights, m.curve,
                                                    m.curves, defaultParameter());
            });
            EXPECT_EQ(message.rfind("Exception HullWhiteCalibrator: the calibration gave a result that is not a "
                                    "finite number: ",
                                    0),
                      0u)
                << message;
        }
}

TEST(HullWhiteCalibrator, NonConvergenceIsReported) {
    const GeneratedMarket m;
    auto param = std::make_shared<F::HullWhiteCalibrationParameter>();
    param->lmParams_.maxIter = 1;
    // An evaluation limit is no setting of this fit's solver: refused, not ignored.
    param->lmParams_.maxFEval = 3;
    EXPECT_RAISES(HullWhiteCalibrator().calibrateImpl(HullWhiteCalibrator::ConstantParameters, refDate(), m.swaptions,
                                                      m.quotes, m.weights, m.curve, m.curves, param),
                  "Exception HullWhiteCalibrator: maxFEval 3 of LevenbergMarquardtParameter "
                  "LevenbergMarquardtParameter_DEFAULT has no effect in this fit, whose solver reads only maxIter; "
                  "leave maxFEval at 500");
    param->lmParams_.maxFEval = 500;
    TessrinTest::LogCapture log(Zureduzad::WARNING);
    const auto result = HullWhiteCalibrator().calibrateImpl(HullWhiteCalibrator::ConstantParameters, refDate(),
                                                            m.swaptions, m.quotes, m.weights, m.curve, m.curves, param);
    EXPECT_FALSE(result->isConverged());
    EXPECT_NE(result->getSolverMessage().find("did not converge"), std::string::npos);
    EXPECT_NE(log.text().find("did not converge"), std::string::npos) << log.text();
    EXPECT_EQ(result->getNSwaptions(), m.swaptions.size());

    // Eight swaptions with four expiries and seven swap ends: eleven
    // piecewise parameters, of which the quotes determine at most eight. The
    // three latest kappas keep the constant fit's value, and the result and
    // the log say so.
    TessrinTest::LogCapture pwLog(Zureduzad::WARNING);
    const auto pw = HullWhiteCalibrator().calibrateImpl(HullWhiteCalibrator::PwConstantParameters, refDate(),
                                                        m.swaptions, m.quotes, m.weights, m.curve, m.curves,
                                                        defaultParameter());
    EXPECT_TRUE(pw->isConverged()) << pw->getSolverMessage();
    const auto held = pw->getUndeterminedParameters();
    ASSERT_EQ(held.size(), 3u);
    EXPECT_EQ(held[0].rfind("kappa from 6.0", 0), 0u) << held[0];
    EXPECT_EQ(held[2].rfind("kappa from 8.0", 0), 0u) << held[2];
    EXPECT_NE(pwLog.text().find("the quotes do not determine kappa from 6.0"), std::string::npos) << pwLog.text();
    for (std::size_t i = 0; i < m.swaptions.size(); ++i)
        EXPECT_NEAR(pw->getSwaptionCalibratedPrice(i), m.truePrices[i], 1e-8) << i;
}

TEST(HullWhiteCalibrator, Failures) {
    const GeneratedMarket m;
    const HullWhiteCalibrator c;
    const auto p = defaultParameter();
    const auto run = [&](HullWhiteCalibrator::Method method, const HullWhiteCalibrator::Swaptions& s,
                         const std::vector<double>& q, const std::vector<double>& w,
                         const HullWhiteCalibrator::SwapCurves& curves) {
        return TessrinTest::messageOf([&] { c.calibrateImpl(method, refDate(), s, q, w, m.curve, curves, p); });
    };
    const auto constant = HullWhiteCalibrator::ConstantParameters;
    std::vector<double> shortQuotes(m.quotes.begin(), m.quotes.end() - 1);
    EXPECT_EQ(run(constant, m.swaptions, shortQuotes, m.weights, m.curves),
              "Exception Sizes of swaptions, quotes, weights do not match!");
    EXPECT_EQ(run(constant, m.swaptions, m.quotes, shortQuotes, m.curves),
              "Exception Sizes of swaptions, quotes, weights do not match!");
    EXPECT_EQ(run(constant, {}, {}, {}, m.curves), "Exception No swaptions!");
    EXPECT_EQ(run(static_cast<HullWhiteCalibrator::Method>(2), m.swaptions, m.quotes, m.weights, m.curves),
              "Exception Unimplemented method");
    std::vector<double> badWeights = m.weights;
    badWeights[3] = -1.0;
    EXPECT_EQ(run(constant, m.swaptions, m.quotes, badWeights, m.curves),
              "Exception HullWhiteCalibrator: the weight -1 of swaption 3 is not a non-negative number");
    auto noIterations = std::make_shared<F::HullWhiteCalibrationParameter>();
    noIterations->lmParams_.maxIter = 0;
    EXPECT_EQ(TessrinTest::messageOf([&] {
                  c.calibrateImpl(constant, refDate(), m.swaptions, m.quotes, m.weights, m.curve, m.curves,
                                  noIterations);
              }),
              "Exception HullWhiteCalibrator: the solver's iteration limit maxIter must be at least 1, but is 0");
    // A missing tenor: a runtime error that says which one.
    const HullWhiteCalibrator::SwapCurves only3m{{Period(0, 3, 0), m.swapCurve}};
    EXPECT_EQ(run(constant, m.swaptions, m.quotes, m.weights, only3m),
              "Exception HullWhiteCalibrator: no swap curve given for the floating tenor 6M of swaption 0");
    EXPECT_THROW(c.calibrateImpl(constant, refDate(), m.swaptions, m.quotes, m.weights, m.curve, only3m, p),
                 std::runtime_error);
    EXPECT_EQ(TessrinTest::messageOf([&] { c.calcMarketPrices(refDate(), m.swaptions, m.quotes, m.curve, only3m); }),
              "Exception HullWhiteCalibrator: no swap curve given for the floating tenor 6M of swaption 0");
}

// The piecewise parameter vector: kappas first, then sigmas, indexed per interval.
TEST(HullWhiteCalibrator, FillKappaSigma) {
    std::vector<double> kappa, sigma;
    F::fillKappaSigma(kappa, sigma, {0, 0, 1}, {0, 1, 1}, {0.01, 0.02, -7.0, -0.004, 0.005, 9.0});
    EXPECT_EQ(kappa, (std::vector<double>{0.01, 0.01, 0.02}));
    EXPECT_EQ(sigma, (std::vector<double>{0.004, 0.005, 0.005}));
}

// The calibration road: a request names the quote table by number, the
// discount curve and the swap index of each tenor; the calibrator gathers
// the swaptions that have a mid quote, and data read back from a dump gives
// the same fit.
TEST(HullWhiteCalibrator, RequestOnTheCalibrationRoad) {
    const GeneratedMarket m;
    auto mkt = std::make_shared<F::InMemoryInterface>(false);
    auto env = std::make_shared<F::InMemoryInterface>(false);
    mkt->addObject(std::make_shared<F::DiscountCurve>("EUR-OIS", refDate(), 0.03, F::DayCounter::Act365Fixed));
    const auto libor = std::make_shared<F::LiborIndex>(F::MarketDataManager::getLiborIndexId("EURIBOR6M"),
                                                       Period(0, 6, 0), F::DayCounter::Act360,
                                                       F::RollConvention(F::RollConvention::ModifiedFollowing), 2,
                                                       weekends());
    const auto swap = std::make_shared<F::SwapIndex>(
        F::MarketDataManager::getSwapIndexId("EUR5Y"), libor, Period(1, 0, 0), F::DayCounter::ThirtyU360,
        F::RollConvention(F::RollConvention::ModifiedFollowing), Period(0, 6, 0), F::DayCounter::Act360,
        F::RollConvention(F::RollConvention::ModifiedFollowing), weekends());
    env->addObject(libor);
    env->addObject(swap);
    env->addObject(std::make_shared<F::IssuerLiborCurveMapping>(":EURIBOR6M:NONE", "EUR-OIS"));
    env->addObject(std::make_shared<F::IssuerSwapCurveMapping>(":EUR5Y:NONE", "EUR-OIS"));

    // The generated quotes as texts; one more swaption without an ask.
    std::vector<std::string> ids, bids, asks, freqs, expiries, lengths, spreads, weights;
    const int terms[][2] = {{1, 2}, {1, 5}, {2, 2}, {2, 5}, {3, 2}, {3, 5}, {5, 2}, {5, 5}};
    const double offsets[] = {-0.005, 0.0, 0.0075};
    for (std::size_t i = 0; i < m.swaptions.size(); ++i) {
        char quote[64];
        std::snprintf(quote, sizeof quote, "%.17g", m.quotes[i]);
        char spread[64];
        std::snprintf(spread, sizeof spread, "%.17g", offsets[i % 3]);
        ids.push_back("SW" + std::to_string(i));
        bids.push_back(quote);
        asks.push_back(quote);
        freqs.push_back("6M");
        expiries.push_back(std::to_string(terms[i][0]) + "Y");
        lengths.push_back(std::to_string(terms[i][1]) + "Y");
        spreads.push_back(spread);
        weights.push_back("1");
    }
    for (auto* column : {&ids, &bids, &asks, &freqs, &expiries, &lengths, &spreads, &weights})
        column->push_back(column == &ids ? "SW_NO_ASK" : column == &asks ? "" : column->front());
    auto quotes = std::make_shared<Zureduzad::Utilities::DataTable>("Q");
    quotes->addColumn("id", ids);
    quotes->addColumn("bid", bids);
    quotes->addColumn("ask", asks);
    auto definitions = std::make_shared<Zureduzad::Utilities::DataTable>("S");
    definitions->addColumn("id", ids);
    definitions->addColumn("float_freq", freqs);
    definitions->addColumn("option_expiry", expiries);
    definitions->addColumn("swap_length", lengths);
    definitions->addColumn("swap_rate", spreads);
    definitions->addColumn("weight", weights);
    mkt->addObject(std::make_shared<F::SwaptionQuoteTable>("17", refDate(), quotes, definitions));

    auto request = std::make_shared<F::HullWhiteCalibrationRequest>();
    request->calibrationSetId_ = 17;
    request->paramId_ = "HullWhiteCalibrationParameter_DEFAULT";
    request->discountCurveId_ = "EUR-OIS";
    request->swapCurveIds_ = {{Period(0, 6, 0), "EUR5Y"}};
    const F::MarketDataManager manager(mkt, env, std::make_shared<RateOptionTest::NoSpots>(), refDate());
    const F::ParameterManager parameters;
    F::CalibrationStorage storage;

    const auto data = std::dynamic_pointer_cast<F::HullWhiteCalibrationData>(
        F::BaseCalibrator::get(storage, refDate(), manager, parameters, request, nullptr));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->calibrator, "HullWhiteCalibrator");
    EXPECT_EQ(data->swaptions_.size(), m.swaptions.size());  // the one without an ask is skipped
    EXPECT_EQ(data->param_->getObjectId(), "HullWhiteCalibrationParameter_DEFAULT");

    const auto check = [&](const std::shared_ptr<F::CalibrationResult>& result) {
        const auto hw = std::dynamic_pointer_cast<F::HullWhiteCalibrationResult>(result);
        ASSERT_TRUE(hw);
        const auto params = std::dynamic_pointer_cast<const F::HullWhiteParametersConstCoeff>(hw->getParams());
        ASSERT_TRUE(params);
        EXPECT_NEAR(params->getKappa(), kKappa, 1e-6);
        EXPECT_NEAR(params->getSigma(), kSigma, 1e-6);
    };
    check(F::BaseCalibrator::calibrate(storage, refDate(), manager, parameters, request, nullptr));

    TessrinTest::TempDir dir;
    F::BaseCalibrationData::writeJSON(data, dir.file("hw.json"));
    check(F::BaseCalibrator::calibrate(F::BaseCalibrationData::readJSON(dir.file("hw.json"))));

    // Data of another calibrator, or without a Hull-White request, is refused.
    auto foreign = std::make_shared<F::HullWhiteCalibrationData>(*data);
    foreign->calibrationRequest = std::make_shared<F::HullWhiteCalibrationRequest>();
    EXPECT_NO_THROW(HullWhiteCalibrator().calibrateImpl(foreign));
    EXPECT_EQ(TessrinTest::messageOf([&] { HullWhiteCalibrator().calibrateImpl(nullptr); }),
              "Exception Cannot cast calibration data to Hull-White calibration data.");
}

}  // namespace HullWhiteCalibratorTestUnit
}  // namespace
