// Hull-White fits of exact quotes from known parameters. The quotes come
// from swaption prices computed here by Jamshidian's decomposition, written
// out on its own (not the model's pricer): under the expiry's forward
// measure every zero bond P(T, u) = F_u exp(-s_u^2 / 2 - s_u Z) with one
// standard normal Z, F_u = P(0, u) / P(0, T) and s_u = B(T, u) sqrt(Var x(T)),
// so a payer swaption, the positive part of sum_k w_k P(T, u_k) with one
// positive weight at the earliest date, is worth sum_k w_k P(0, u_k)
// N(-(z* + s_k)) where z* makes the sum zero.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Finance/Calibration/HullWhiteCalibrator.h"
#include "Finance/MarketData/RatesVolatilityFixture.h"
#include "Finance/Model/HullWhiteModel.h"
#include "Finance/Model/HullWhiteParametersConstCoeff.h"
#include "Finance/Model/HullWhiteParametersPwConstCoeff.h"
#include "support/LogCapture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace HullWhiteExactQuotesTestUnit {

using namespace RatesVolatilityTest;
using F::CalibrationSwaption;
using F::HullWhiteCalibrator;

double normCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// Constant mean reversion a; the volatility sigma[j] holds from sigmaFrom[j]
// (the first from 0) to the next.
struct TrueModel {
    double a;
    std::vector<double> sigmaFrom, sigma;
};

// B(T, T + tau) = (1 - exp(-a tau)) / a.
double bFactor(double a, double tau) { return -std::expm1(-a * tau) / a; }

// Var x(T) = int_0^T sigma(s)^2 exp(-2a (T - s)) ds, piece by piece.
double stateVariance(const TrueModel& m, double t) {
    double v = 0.0;
    for (std::size_t j = 0; j < m.sigma.size() && m.sigmaFrom[j] < t; ++j) {
        const double lo = m.sigmaFrom[j];
        const double hi = j + 1 < m.sigma.size() ? std::min(m.sigmaFrom[j + 1], t) : t;
        v += m.sigma[j] * m.sigma[j] * std::exp(-2.0 * m.a * (t - hi)) * -std::expm1(-2.0 * m.a * (hi - lo)) /
             (2.0 * m.a);
    }
    return v;
}

// The payer swaption under the model, on one curve for discounting and projection.
double jamshidianPayer(const CalibrationSwaption& s, const F::DiscountCurve& curve, const TrueModel& m) {
    // The swap seen from the expiry: +1 at each floating start, -1 at each
    // floating end, minus each fixed amount.
    std::map<ptime, double> weights;
    for (const auto& period : s.floatPeriods_) {
        weights[period.first] += 1.0;
        weights[period.second] -= 1.0;
    }
    for (const auto& flow : s.fixedCashflows_) weights[flow.first] -= flow.second;
    const double t = act365(refDate(), s.expiry_), sd = std::sqrt(stateVariance(m, t));
    std::vector<double> w, p0, vol;
    for (const auto& entry : weights) {
        if (std::fabs(entry.second) < 1e-14) continue;
        w.push_back(entry.second);
        p0.push_back(curve.value(refDate(), entry.first));
        vol.push_back(bFactor(m.a, act365(s.expiry_, entry.first)) * sd);
    }
    EXPECT_GT(w.front(), 0.0);
    for (std::size_t k = 1; k < w.size(); ++k) EXPECT_LT(w[k], 0.0) << "one positive weight, at the start";
    // sum_k w_k F_k exp(-s_k^2/2 - s_k z) exp(s_0 z) rises with z: bisection.
    const auto g = [&](double z) {
        double sum = 0.0;
        for (std::size_t k = 0; k < w.size(); ++k)
            sum += w[k] * p0[k] * std::exp(-0.5 * vol[k] * vol[k] - (vol[k] - vol[0]) * z);
        return sum;
    };
    double lo = -60.0, hi = 60.0;
    for (int i = 0; i < 200; ++i) (g(0.5 * (lo + hi)) > 0.0 ? hi : lo) = 0.5 * (lo + hi);
    const double zStar = 0.5 * (lo + hi);
    double price = 0.0;
    for (std::size_t k = 0; k < w.size(); ++k) price += w[k] * p0[k] * normCdf(-(zStar + vol[k]));
    return price;
}

// The normal volatility whose price (the swaption's own Bachelier price) is
// `price`, by bisection.
double quoteOf(const CalibrationSwaption& s, double price, const std::shared_ptr<const F::DiscountCurve>& curve,
               std::shared_ptr<const F::SwapCurve> swapCurve) {
    double lo = 1e-6, hi = 0.5;
    for (int i = 0; i < 200 && hi - lo > 1e-17; ++i) {
        const double mid = 0.5 * (lo + hi);
        (s.calcPrice(refDate(), true, mid, curve, swapCurve) > price ? hi : lo) = mid;
    }
    return 0.5 * (lo + hi);
}

// (expiry, length) in years: a desk's eight plus 7x3 and 10x5; swaps end
// after 6, 10 and 15 years.
const std::vector<std::pair<int, int>> kTen{{1, 5}, {2, 4}, {3, 3}, {5, 1}, {1, 9},
                                            {2, 8}, {3, 7}, {5, 5}, {7, 3}, {10, 5}};

// Swaptions about the forward swap rate, with the quotes of the true
// model's prices.
struct ExactMarket {
    std::shared_ptr<const F::DiscountCurve> curve;
    std::shared_ptr<const F::SwapCurve> swapCurve;
    HullWhiteCalibrator::Swaptions swaptions;
    HullWhiteCalibrator::SwapCurves curves;
    std::vector<double> quotes, prices;

    ExactMarket(const TrueModel& m, const std::vector<std::pair<int, int>>& terms,
                const std::shared_ptr<const F::DiscountCurve>& onCurve =
                    std::make_shared<const F::DiscountCurve>("FLAT", refDate(), 0.03, F::DayCounter::Act365Fixed))
        : curve(onCurve) {
        const auto libor = liborCurveOn(curve);
        swapCurve = std::make_shared<const F::SwapCurve>("SWAP6M", refDate(), libor, curve,
                                                         swapIndex(libor->getLiborIndex()));
        curves[Period(0, 6, 0)] = swapCurve;
        // Strikes half a standard deviation in, at the money and three
        // quarters out, so that every quote carries time value.
        const double offsets[] = {-0.5, 0.0, 0.75};
        const auto& index = *swapCurve->getSwapIndex();
        for (std::size_t k = 0; k < terms.size(); ++k) {
            const Period expiry(terms[k].first, 0, 0), length(terms[k].second, 0, 0);
            const date exercise =
                CalibrationSwaption::createSwaption(refDate(), index, true, expiry, length, 0.0)->expiry_.date();
            const auto rateAndAnnuity = swapCurve->getSwapRateAndAnnuity(refDate(), exercise, length);
            // At the money a normal price is A sd / sqrt(2 pi).
            const auto atm =
                CalibrationSwaption::createSwaption(refDate(), index, true, expiry, length, rateAndAnnuity.first);
            const double sd = jamshidianPayer(*atm, *curve, m) * std::sqrt(2.0 * M_PI) / rateAndAnnuity.second;
            // (no further than 50 bp in, so that every fixed amount stays positive)
            const double strike = rateAndAnnuity.first + offsets[k % 3] * std::min(sd, 0.01);
            const auto s = CalibrationSwaption::createSwaption(refDate(), index, true, expiry, length, strike);
            swaptions.push_back(s);
            prices.push_back(jamshidianPayer(*s, *curve, m));
            quotes.push_back(quoteOf(*s, prices.back(), curve, swapCurve));
        }
    }

    std::shared_ptr<F::HullWhiteCalibrationResult> fit(HullWhiteCalibrator::Method method) const {
        return HullWhiteCalibrator().calibrateImpl(method, refDate(), swaptions, quotes,
                                                   std::vector<double>(quotes.size(), 1.0), curve, curves,
                                                   std::make_shared<const F::HullWhiteCalibrationParameter>());
    }
};

// The solver stops once the sum of squared price errors is below 1e-17.
const double kSolverResidual = std::sqrt(1e-17);

// Every swaption of the result repriced to the generated price.
void expectRepriced(const F::HullWhiteCalibrationResult& result, const ExactMarket& market, double tolerance) {
    ASSERT_EQ(result.getNSwaptions(), market.prices.size());
    for (std::size_t i = 0; i < market.prices.size(); ++i) {
        EXPECT_NEAR(result.getSwaptionMarketPrice(i), market.prices[i], 1e-13) << i;
        EXPECT_NEAR(result.getSwaptionCalibratedPrice(i), market.prices[i], tolerance) << i;
    }
}

// Of the ten quotes' parameters only the last kappa (from about 10 years on) is held.
void expectOnlyLastKappaHeld(const F::HullWhiteCalibrationResult& result) {
    const auto held = result.getUndeterminedParameters();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].rfind("kappa from 10.0", 0), 0u) << held[0];
    EXPECT_EQ(held[0].substr(held[0].size() - 9), " years on") << held[0];
}

// The model's swaption prices are Jamshidian's, and on exact quotes both fits
// land on the true model: the constant one by its two numbers, the piecewise
// one in every segment (the last kappa, which only the 10x5 swaption moves,
// jointly with the last sigma, held at the constant fit's value).
TEST(HullWhiteExactQuotes, ConstantAndPiecewiseFitsRecoverTheModel) {
    const struct {
        double a, sigma;
    } cases[] = {{0.001, 0.01}, {0.03, 0.008}, {0.2, 0.01}, {0.001, 0.002}, {0.001, 0.03}, {0.5, 0.002}, {0.5, 0.03}};
    for (const auto& c : cases) {
        SCOPED_TRACE("a " + std::to_string(c.a) + ", sigma " + std::to_string(c.sigma));
        const ExactMarket market({c.a, {0.0}, {c.sigma}}, kTen);
        const F::HullWhiteModel truth(
            "truth", refDate(),
            F::HullWhiteParametersConstCoeff::createFromMarketData(c.a, c.sigma, market.curve,
                                                                   Zureduzad::Numerics::Interpolation::LINEAR, 0.0));
        for (std::size_t i = 0; i < market.swaptions.size(); ++i) {
            const auto& s = *market.swaptions[i];
            EXPECT_NEAR(truth.calcEuropeanSwaption(s.expiry_, true, s.fixedCashflows_, s.floatPeriods_, market.curve),
                        market.prices[i], 1e-10)
                << i;
        }

        const auto constant = market.fit(HullWhiteCalibrator::ConstantParameters);
        const auto cp = std::dynamic_pointer_cast<const F::HullWhiteParametersConstCoeff>(constant->getParams());
        ASSERT_TRUE(cp);
        EXPECT_TRUE(constant->isConverged()) << constant->getSolverMessage();
        EXPECT_NEAR(cp->getKappa(), c.a, 1e-6);
        EXPECT_NEAR(cp->getSigma(), c.sigma, 1e-6 * c.sigma);
        expectRepriced(*constant, market, kSolverResidual);
        EXPECT_TRUE(constant->getUndeterminedParameters().empty());

        const auto pw = market.fit(HullWhiteCalibrator::PwConstantParameters);
        const auto pp = std::dynamic_pointer_cast<const F::HullWhiteParametersPwConstCoeff>(pw->getParams());
        ASSERT_TRUE(pp);
        EXPECT_TRUE(pw->isConverged()) << pw->getSolverMessage();
        for (std::size_t i = 0; i < pp->getGrid().size(); ++i) {
            EXPECT_NEAR(pp->getKappa()[i], c.a, 1e-6) << "from " << pp->getGrid()[i];
            EXPECT_NEAR(pp->getSigma()[i], c.sigma, 1e-6 * c.sigma) << "from " << pp->getGrid()[i];
        }
        expectRepriced(*pw, market, kSolverResidual);
        expectOnlyLastKappaHeld(*pw);
    }
}

// Quotes of a volatility that steps from 1 % to 0.6 % at 3 years, at a = 0.05
// on a rising curve, with a 5x10 swaption beside the ten so that two quotes
// reach the last kappa: the piecewise fit determines every segment and
// recovers the step, which no constant fit can match.
TEST(HullWhiteExactQuotes, PiecewiseFitRecoversAVolatilityStep) {
    std::vector<ptime> dates{refDate()};
    std::vector<double> dfs{1.0};
    for (const auto& node : {std::make_pair(2, 0.02), std::make_pair(5, 0.03), std::make_pair(40, 0.04)}) {
        dates.push_back(refDate() + boost::gregorian::years(node.first));
        dfs.push_back(std::exp(-node.second * act365(refDate(), dates.back())));
    }
    const auto rising = std::make_shared<const F::DiscountCurve>(
        "RISING", refDate(), dates, dfs, F::DayCounter::Act365Fixed, Zureduzad::Numerics::Interpolation::LINEARLOG,
        Zureduzad::Numerics::Extrapolation::LINEARLOG);
    auto terms = kTen;
    terms.emplace_back(5, 10);
    // The step at the expiry of the 3-year swaptions, a few days past 3 years.
    const auto probe = swapCurveOn(rising);
    const double t3 = act365(refDate(), CalibrationSwaption::createSwaption(refDate(), *probe->getSwapIndex(), true,
                                                                           Period(3, 0, 0), Period(1, 0, 0), 0.0)
                                            ->expiry_);
    const TrueModel step{0.05, {0.0, t3}, {0.01, 0.006}};
    const ExactMarket market(step, terms, rising);

    const auto pw = market.fit(HullWhiteCalibrator::PwConstantParameters);
    const auto pp = std::dynamic_pointer_cast<const F::HullWhiteParametersPwConstCoeff>(pw->getParams());
    ASSERT_TRUE(pp);
    EXPECT_TRUE(pw->isConverged()) << pw->getSolverMessage();
    EXPECT_TRUE(pw->getUndeterminedParameters().empty());
    ASSERT_EQ(pw->getParameterFits().size(), 9u);  // kappas from 0, 6, 10; sigmas from 0, 1, 2, 3, 5, 7
    for (std::size_t i = 0; i < pp->getGrid().size(); ++i) {
        const double t = pp->getGrid()[i];
        const double sigma = t < t3 - 1e-9 ? 0.01 : 0.006;
        EXPECT_NEAR(pp->getKappa()[i], 0.05, 1e-5) << "from " << t;
        EXPECT_NEAR(pp->getSigma()[i], sigma, 1e-6 * sigma) << "from " << t;
    }
    expectRepriced(*pw, market, kSolverResidual);

    const auto constant = market.fit(HullWhiteCalibrator::ConstantParameters);
    EXPECT_GT(constant->getR2(), 1e-12);
}

// Parameters the quotes do not determine are named, held at their start
// values and recorded as such: on the ten quotes only the 10x5 swaption
// moves the last kappa, and the last sigma already fits its price; a single
// swaption determines only the constant fit's sigma, at the start kappa 0.01.
TEST(HullWhiteExactQuotes, UndeterminedParametersAreReportedAndHeld) {
    const ExactMarket market({0.03, {0.0}, {0.008}}, kTen);
    TessrinTest::LogCapture log(Zureduzad::WARNING);
    const auto pw = market.fit(HullWhiteCalibrator::PwConstantParameters);
    const auto& fits = pw->getParameterFits();
    ASSERT_EQ(fits.size(), 9u);
    const struct {
        const char* parameter;
        double start;
        unsigned reachedBy;
        bool fitted;
    } expected[] = {{"kappa", 0.0, 10, true},  {"kappa", 6.0, 6, true},  {"kappa", 10.0, 1, false},
                    {"sigma", 0.0, 10, true},  {"sigma", 1.0, 8, true},  {"sigma", 2.0, 6, true},
                    {"sigma", 3.0, 4, true},   {"sigma", 5.0, 2, true},  {"sigma", 7.0, 1, true}};
    for (std::size_t j = 0; j < fits.size(); ++j) {
        EXPECT_EQ(fits[j].parameter, expected[j].parameter) << j;
        EXPECT_NEAR(fits[j].start, expected[j].start, 0.02) << j;  // dates a few days off whole years
        EXPECT_EQ(fits[j].reachedBy, expected[j].reachedBy) << j;
        EXPECT_EQ(fits[j].fitted, expected[j].fitted) << j;
    }
    EXPECT_NEAR(fits[2].value, 0.03, 1e-6);  // the constant fit's kappa
    EXPECT_NE(pw->getSolverMessage().find("not determined by the quotes and held at their start values: kappa from "
                                          "10"),
              std::string::npos)
        << pw->getSolverMessage();
    EXPECT_NE(log.text().find("the quotes do not determine kappa from 10"), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("years on (moves the price of 1 of 10 swaptions, held at 0.03"), std::string::npos)
        << log.text();

    const ExactMarket single({0.03, {0.0}, {0.008}}, {{5, 5}});
    const auto one = single.fit(HullWhiteCalibrator::ConstantParameters);
    EXPECT_TRUE(one->isConverged()) << one->getSolverMessage();
    EXPECT_EQ(one->getUndeterminedParameters(), std::vector<std::string>{"kappa from 0 years on"});
    const auto cp = std::dynamic_pointer_cast<const F::HullWhiteParametersConstCoeff>(one->getParams());
    ASSERT_TRUE(cp);
    EXPECT_EQ(cp->getKappa(), 0.01);
    expectRepriced(*one, single, kSolverResidual);
}

}  // namespace HullWhiteExactQuotesTestUnit
}  // namespace
