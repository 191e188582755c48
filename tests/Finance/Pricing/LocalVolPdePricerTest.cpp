#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include "Finance/Configuration/CurrencyFxUnderlyingMapping.h"
#include "Finance/Configuration/IssuerDiscountMapping.h"
#include "Finance/Definition/EquityUnderlying.h"
#include "Finance/Definition/FxUnderlying.h"
#include "Finance/Interface/InMemoryInterface.h"
#include "Finance/MarketData/CorrelationObject.h"
#include "Finance/MarketData/DividendTable.h"
#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/MarketData/FxForwardCurve.h"
#include "Finance/MarketData/VolatilitySurfaceShifted.h"
#include "Finance/Pricing/BasePricer.h"
#include "Finance/Pricing/CalibrationStorage.h"
#include "Finance/Pricing/LocalVolPdePricer.h"
#include "Finance/Pricing/LocalVolPdePricingData.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Finance/Pricing/ParameterManager.h"
#include "Finance/Pricing/SpotInterface.h"
#include "Finance/Specification/BarrierPayoff.h"
#include "Finance/Specification/BondSpecification.h"
#include "Finance/Specification/ConvertibleBondSpecification.h"
#include "Finance/Specification/EuropeanVanillaSpecification.h"
#include "Numerics/FiniteDifference/CashflowModifier.h"
#include "Numerics/FiniteDifference/DividendJumpModifier.h"
#include "Numerics/Grid/GridGenerator1D.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"
#include "InTempFolder.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace LocalVolPdePricerTestUnit {

using namespace Zureduzad::Finance;
using Zureduzad::Numerics::Grid::Grid1D;
using boost::posix_time::ptime;
using boost::posix_time::time_from_string;

namespace {

const ptime kVal = time_from_string("2024-01-02 00:00:00");
const ptime kOneYear = kVal + boost::gregorian::days(365);

double normCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }
// Black-76 on the forward, undiscounted.
double black(double K, double T, double F, double sigma, bool call) {
    const double sd = sigma * std::sqrt(T);
    const double d1 = std::log(F / K) / sd + 0.5 * sd, d2 = d1 - sd;
    return call ? F * normCdf(d1) - K * normCdf(d2) : K * normCdf(-d2) - F * normCdf(-d1);
}

struct Market {
    double spot = 100.0, r = 0.03, b = 0.01, vol = 0.25, dscRate = 0.03;
    std::shared_ptr<DividendTable> div;
};

struct Curves {
    std::shared_ptr<EquityForwardCurve> fwd;
    std::shared_ptr<VolatilitySurface> vol;
    std::shared_ptr<DiscountCurve> dsc;
};

Curves makeMarket(const Market& m) {
    Curves s;
    auto ir = std::make_shared<DiscountCurve>("IR", kVal, m.r, DayCounter::Act365Fixed);
    auto bc = std::make_shared<DiscountCurve>("BC", kVal, m.b, DayCounter::Act365Fixed);
    s.fwd = std::make_shared<EquityForwardCurve>(kVal, m.spot, ir, bc, m.div, nullptr, false);
    s.vol = std::make_shared<VolatilitySurface>("VOL", kVal, s.fwd, DayCounter::Act365Fixed, m.vol);
    s.dsc = std::make_shared<DiscountCurve>("DSC", kVal, m.dscRate, DayCounter::Act365Fixed);
    return s;
}

// Spot 100, funding and discounting at `rate`, borrow `borrow`, flat `vol`.
Curves flatMarket(double rate, double borrow, double vol) {
    Market m;
    m.r = m.dscRate = rate;
    m.b = borrow;
    m.vol = vol;
    return makeMarket(m);
}

std::shared_ptr<const BarrierSpecification> product(const std::shared_ptr<PayoffStructure>& payoff,
                                                    const ptime& expiry,
                                                    const std::shared_ptr<BarrierSchedule>& barriers = nullptr,
                                                    const std::shared_ptr<ExerciseSchedule>& exercise = nullptr,
                                                    double shareRatio = 1.0) {
    return std::make_shared<BarrierSpecification>("PDE", "ISS", SecuritizationLevel::SENIOR_UNSECURED,
                                                  Currency("EUR"), "UDL", expiry, barriers, payoff, shareRatio,
                                                  exercise, "", 0, 0, BarrierSpecification::StringMap(), "BARRIER_OTHER");
}

PdePricingParameter grid(std::size_t nTime, std::size_t nSpot) {
    PdePricingParameter p;
    p.nTimeStepsPerYear = nTime;
    p.nSpotSteps = nSpot;
    return p;
}

double pdePrice(const Curves& s, const std::shared_ptr<const BarrierSpecification>& spec,
                const PdePricingParameter& param, const PricingRequest& request = PricingRequest(),
                PricingResults* out = nullptr) {
    PricingResults results;
    LocalVolPdePricer::price(results, kVal, spec, s.vol, s.dsc, request, param, nullptr, 0.0);
    if (out) *out = results;
    return results.getPrice();
}

// Black-Scholes value of a European option on the market (flat rates).
double blackValue(const Curves& s, double K, bool call, const ptime& expiry) {
    const double T = DayCounter(DayCounter::Act365Fixed).yf(kVal, expiry);
    const double F = s.fwd->value(kVal, expiry), D = s.fwd->discountedFutureCashDivs(kVal, expiry);
    return black(K - D, T, F - D, s.vol->calcImpliedVol(kVal, expiry, 1.0), call) * s.dsc->value(kVal, expiry);
}

double resultOf(const PricingResults& results, PricingResults::ResultType type, const std::string& f1,
                const std::string& f2) {
    const auto found = results.getResults().find(PricingResults::makeKey(type, f1, f2));
    return found == results.getResults().end() ? std::nan("") : found->second.first;
}

}  // namespace

// ---- European options under flat volatility ----

TEST(LocalVolPdePricer, EuropeanCallAgreesWithBlackAtTheReferenceGrid) {
    const Curves s = makeMarket(Market());
    for (double K : {80.0, 100.0, 125.0}) {
        const auto spec = product(std::make_shared<PayoffStructure>(OptionType::Call, K), kOneYear);
        const double exact = blackValue(s, K, true, kOneYear);
        EXPECT_NEAR(pdePrice(s, spec, grid(200, 400)) / exact - 1.0, 0.0, 1e-4) << K;
    }
    // Put-call parity on the same grid.
    const double K = 100.0;
    const double call = pdePrice(s, product(std::make_shared<PayoffStructure>(OptionType::Call, K), kOneYear),
                                 grid(200, 400));
    const double put = pdePrice(s, product(std::make_shared<PayoffStructure>(OptionType::Put, K), kOneYear),
                                grid(200, 400));
    const double parity = (s.fwd->value(kVal, kOneYear) - K) * s.dsc->value(kVal, kOneYear);
    EXPECT_NEAR(call - put, parity, 2e-3);
}

// S 100, r 5 %, no borrow, at a flat volatility.
Curves highVolMarket(double vol) {
    Market m;
    m.r = m.dscRate = 0.05;
    m.b = 0.0;
    m.vol = vol;
    return makeMarket(m);
}

// Halving both steps divides the error by about four, at an everyday and at
// a very high volatility (where a grid too narrow for it leaves an error that
// does not shrink).
TEST(LocalVolPdePricer, EuropeanCallConvergesAtSecondOrder) {
    const auto spec = product(std::make_shared<PayoffStructure>(OptionType::Call, 100.0), kOneYear);
    for (const Curves& s : {makeMarket(Market()), highVolMarket(1.5)}) {
        const double exact = blackValue(s, 100.0, true, kOneYear);
        std::vector<double> errors;
        for (std::size_t n : {25, 50, 100, 200}) errors.push_back(std::fabs(pdePrice(s, spec, grid(n, 2 * n)) - exact));
        for (std::size_t k = 1; k < errors.size(); ++k) {
            const double order = std::log2(errors[k - 1] / errors[k]);
            EXPECT_GT(order, 1.5) << k << " errors " << errors[k - 1] << " " << errors[k];
            EXPECT_LT(order, 2.7) << k;
        }
    }
}

// ---- Volatilities from 20 % to 200 %: the spot grid spans the volatility
// priced, so a one-year ATM call (S 100, r 5 %) stays on Black ----
TEST(LocalVolPdePricer, CallsFromLowToVeryHighVolatilityAgreeWithBlack) {
    const auto spec = product(std::make_shared<PayoffStructure>(OptionType::Call, 100.0), kOneYear);
    struct Case {
        double vol, tolDefault, tol200x400;
    };
    // Relative tolerances: the grid error, which grows with the volatility
    // at a fixed number of nodes per deviation (the scheme's error of a
    // 20 % call at 25 x 50 is 1e-3, at 200 x 400 3e-5).
    const std::vector<Case> cases{{0.2, 2e-3, 1e-4}, {0.4, 2e-3, 1e-4}, {0.8, 2e-3, 1e-4},
                                  {1.0, 2e-3, 1e-4}, {1.5, 4e-3, 3e-4}, {2.0, 8e-3, 6e-4}};
    double previous = 0.0;
    for (const Case& c : cases) {
        const Curves s = highVolMarket(c.vol);
        const double exact = blackValue(s, 100.0, true, kOneYear);
        const double atDefault = pdePrice(s, spec, PdePricingParameter());
        const double fine = pdePrice(s, spec, grid(200, 400));
        EXPECT_NEAR(atDefault / exact - 1.0, 0.0, c.tolDefault) << c.vol << " " << atDefault << " " << exact;
        EXPECT_NEAR(fine / exact - 1.0, 0.0, c.tol200x400) << c.vol << " " << fine << " " << exact;
        // Vega stays positive.
        EXPECT_GT(fine, previous) << c.vol;
        previous = fine;
    }
}

// Flat volatilities from 250 % to 400 %: a flat surface and a flat term
// surface of one volatility give one price, Black's within the grid error,
// and a vega within 5 % of Black's. (A local variance capped below the
// volatility priced the capped volatility instead, with a vega of 0, or of
// half Black's where only the upward bump met the cap.)
TEST(LocalVolPdePricer, HighVolatilitiesPriceAndBumpAsBlackWhicheverSurfaceHoldsThem) {
    const auto spec = product(std::make_shared<PayoffStructure>(OptionType::Call, 100.0), kOneYear);
    PricingRequest request;
    request.vega_ = true;
    for (double vol : {2.5, 2.6, 3.0, 4.0}) {
        const Curves s = highVolMarket(vol);
        const auto term = std::make_shared<VolatilitySurface>(
            "TERM", kVal, s.fwd, DayCounter::Act365Fixed,
            std::vector<ptime>{kVal + boost::gregorian::days(182), kOneYear, kOneYear + boost::gregorian::days(365)},
            std::vector<double>{vol, vol, vol});
        const double exact = blackValue(s, 100.0, true, kOneYear);
        const double F = s.fwd->value(kVal, kOneYear), D = s.dsc->value(kVal, kOneYear);
        const double d1 = std::log(F / 100.0) / vol + 0.5 * vol;
        const double vega = 0.01 * D * F * std::exp(-0.5 * d1 * d1) / std::sqrt(2.0 * M_PI);
        PricingResults flat, termResults;
        pdePrice(s, spec, grid(200, 400), request, &flat);
        LocalVolPdePricer::price(termResults, kVal, spec, term, s.dsc, request, grid(200, 400), nullptr, 0.0);
        EXPECT_NEAR(flat.getPrice() / exact - 1.0, 0.0, 1e-3) << vol << " " << flat.getPrice() << " " << exact;
        EXPECT_NEAR(termResults.getPrice() / flat.getPrice() - 1.0, 0.0, 1e-4) << vol << " " << termResults.getPrice();
        EXPECT_NEAR(resultOf(flat, PricingResults::VEGA, "VOL", "") / vega - 1.0, 0.0, 0.05) << vol;
        EXPECT_NEAR(resultOf(termResults, PricingResults::VEGA, "TERM", "") / vega - 1.0, 0.0, 0.05) << vol;
    }
    // Ten years at 250 %: the call's value lies where the default grid is
    // coarsest (the call was 38 % low there); S grows at its drift on any
    // grid, so the call is Black's within the put's grid error.
    const Curves s250 = highVolMarket(2.5);
    const ptime tenYears = kVal + boost::gregorian::days(3650);
    for (OptionType::Type type : {OptionType::Call, OptionType::Put}) {
        const double exact = blackValue(s250, 100.0, type == OptionType::Call, tenYears);
        const double pde = pdePrice(s250, product(std::make_shared<PayoffStructure>(type, 100.0), tenYears),
                                    PdePricingParameter());
        EXPECT_NEAR(pde / exact - 1.0, 0.0, 2e-5) << type << " " << pde << " " << exact;
    }
    // Beyond the cap of 1000 % the price is that of the cap, and a WARNING
    // names the surface, the volatility and the cap. A one-week call tells
    // the two volatilities apart (Black: about 51 at 1000 %, 59 at 1200 %).
    const ptime oneWeek = kVal + boost::gregorian::days(7);
    const auto weekCall = product(std::make_shared<PayoffStructure>(OptionType::Call, 100.0), oneWeek);
    const Curves s = highVolMarket(12.0);
    TessrinTest::LogCapture log(Zureduzad::WARNING);
    const double capped = pdePrice(s, weekCall, PdePricingParameter());
    const double atCap = blackValue(highVolMarket(10.0), 100.0, true, oneWeek);
    const double uncapped = blackValue(s, 100.0, true, oneWeek);
    ASSERT_GT(uncapped - atCap, 5.0);
    EXPECT_NEAR(capped / atCap - 1.0, 0.0, 1e-2) << capped << " " << atCap << " " << uncapped;
    EXPECT_NE(log.text().find("the local volatility of the surface VOL reaches 1200 % at"), std::string::npos)
        << log.text();
    EXPECT_NE(log.text().find("above the cap of 1000 %"), std::string::npos);
}

// Total variances beyond any grid of finite numbers: 900 % over 15 years,
// 1000 % over 12, and 1100 % over 10 and 1500 % over 12, which the engine
// caps at 1000 %. The grid spans the capped variance as far as the numbers
// go (it was sized from the uncapped volatility, and its ends came out
// infinite: "gridpoints are not monotonically increasing: inf inf"), and
// calls and puts price as Black at the capped volatility (within 1e-6; the
// values are near their limits, S and K D).
TEST(LocalVolPdePricer, TotalVariancesBeyondTheGridPriceAtTheCap) {
    struct Case {
        double vol;
        int years;
    };
    TessrinTest::LogCapture quiet(Zureduzad::ERROR);
    for (const Case& c : {Case{9.0, 15}, Case{10.0, 12}, Case{11.0, 10}, Case{15.0, 12}}) {
        const ptime expiry = kVal + boost::gregorian::days(365 * c.years);
        for (OptionType::Type type : {OptionType::Call, OptionType::Put}) {
            const auto spec = product(std::make_shared<PayoffStructure>(type, 100.0), expiry);
            const double exact = blackValue(highVolMarket(std::min(c.vol, 10.0)), 100.0, type == OptionType::Call, expiry);
            const double pde = pdePrice(highVolMarket(c.vol), spec, PdePricingParameter());
            EXPECT_NEAR(pde / exact - 1.0, 0.0, 1e-6) << c.vol << " " << c.years << " " << type << " " << pde << " "
                                                      << exact;
        }
    }
}

// ---- Sloped curves: every step takes the curves' rates over the step ----

// A curve of daily nodes with the zero rate z(t), Act/365 over 31 years.
std::shared_ptr<DiscountCurve> zeroRateCurve(const std::string& id, double (*z)(double)) {
    std::vector<ptime> dates;
    std::vector<double> factors;
    for (int day = 0; day <= 31 * 365; ++day) {
        const double t = day / 365.0;
        dates.push_back(kVal + boost::gregorian::days(day));
        factors.push_back(std::exp(-z(t) * t));
    }
    return std::make_shared<DiscountCurve>(id, kVal, dates, factors, DayCounter::Act365Fixed);
}
double slopedDiscountRate(double t) { return 0.02 + 0.012 * (1.0 - std::exp(-t / 2.0)); }
double slopedFundingRate(double t) {
    return 0.03 + 0.02 * (1.0 - std::exp(-t / 3.0)) - 0.004 * t * std::exp(-t);
}
double slopedBorrowRate(double t) { return 0.012 - 0.006 * (1.0 - std::exp(-t)); }

// Spot 100 on the sloped discount, funding and borrow curves, at a flat
// volatility.
Curves slopedMarket(double vol) {
    Curves s;
    s.fwd = std::make_shared<EquityForwardCurve>(kVal, 100.0, zeroRateCurve("IR", slopedFundingRate),
                                                 zeroRateCurve("BC", slopedBorrowRate), nullptr, nullptr, false);
    s.vol = std::make_shared<VolatilitySurface>("VOL", kVal, s.fwd, DayCounter::Act365Fixed, vol);
    s.dsc = zeroRateCurve("DSC", slopedDiscountRate);
    return s;
}

// A strong smile on the same forward: SSVI, rho -0.65, eta 0.9.
std::shared_ptr<VolatilitySurface> strongSmile(const Curves& s) {
    std::vector<ptime> expiries;
    for (int years : {1, 3, 10, 31}) expiries.push_back(kVal + boost::gregorian::days(365 * years));
    return std::make_shared<VolatilitySurface>("SSVI", kVal, s.fwd, DayCounter::Act365Fixed, expiries,
                                               std::vector<double>(expiries.size(), 0.25), -0.65, 0.9, 0.5);
}

// A forward contract struck at the forward is worth nothing, and calls less
// puts are the discounted forward less strike, on any surface: both are
// linear in the spot, which the engine keeps on its line, so what is left is
// the discounting and growth over the steps. Read at one time per step, the
// rates of sloped curves missed both by 1.2e-2 at one year and 2.5e-2 at
// five on the default grid (first order in the step), on flat volatility and
// on the smile alike; over each step they miss by the rounding. Flat curves
// hold them as before.
TEST(LocalVolPdePricer, ForwardContractAndParityHoldOnSlopedCurves) {
    const Curves sloped = slopedMarket(0.25), flat = makeMarket(Market());
    struct Case {
        const Curves* market;
        bool smile;
        int years;
    };
    const std::vector<Case> cases{{&sloped, false, 1}, {&sloped, false, 5}, {&sloped, true, 1},
                                  {&sloped, true, 5},  {&sloped, false, 30}, {&flat, false, 5}};
    for (const Case& c : cases) {
        const Curves& s = *c.market;
        const ptime expiry = kVal + boost::gregorian::days(365 * c.years);
        const std::shared_ptr<const VolatilitySurface> vol = c.smile ? strongSmile(s) : s.vol;
        const double F = s.fwd->value(kVal, expiry), D = s.dsc->value(kVal, expiry);
        auto priceOf = [&](const std::shared_ptr<PayoffStructure>& payoff) {
            PricingResults results;
            LocalVolPdePricer::price(results, kVal, product(payoff, expiry), vol, s.dsc, PricingRequest(),
                                     PdePricingParameter(), nullptr, 0.0);
            return results.getPrice();
        };
        const std::string label = std::to_string(c.years) + (c.smile ? " years, smile" : " years, flat volatility");
        const auto forward = std::make_shared<PayoffStructure>(std::vector<double>{0.0, F},
                                                               std::vector<double>{-F, 0.0});
        // The implicit steps after the expiry leave a few 1e-7, more over 30 years.
        const double tolerance = c.years > 5 ? 5e-6 : 2e-6;
        EXPECT_NEAR(priceOf(forward), 0.0, tolerance) << label;
        for (double K : {60.0, 100.0, 150.0}) {
            const double call = priceOf(std::make_shared<PayoffStructure>(OptionType::Call, K));
            const double put = priceOf(std::make_shared<PayoffStructure>(OptionType::Put, K));
            EXPECT_NEAR(call - put, D * (F - K), tolerance) << label << " K " << K;
        }
    }
}

// The error against exact at the default grid (60 steps a year, 200 spot
// steps) and at 2x and 4x in both: within 3e-3 at the default, and falling
// about four times per doubling.
void expectSecondOrderFromTheDefaultGrid(const Curves& s, const std::shared_ptr<const BarrierSpecification>& spec,
                                         double exact) {
    std::vector<double> errors;
    for (std::size_t refine : {1, 2, 4}) errors.push_back(pdePrice(s, spec, grid(60 * refine, 200 * refine)) - exact);
    EXPECT_LT(std::fabs(errors[0]), 3e-3) << errors[0];
    for (std::size_t k = 1; k < errors.size(); ++k) {
        const double ratio = errors[k - 1] / errors[k];
        EXPECT_GT(ratio, 3.0) << k << " errors " << errors[k - 1] << " " << errors[k];
        EXPECT_LT(ratio, 6.0) << k << " errors " << errors[k - 1] << " " << errors[k];
    }
}

// A two-year call at 25 % on the sloped curves against Black on the curves'
// own forward and discount: the error falls about four times per halving of
// both steps, and is within 3e-3 on the default grid. (With the rates read
// at one time per step it fell 1.8 and 1.9 times, from 8.4e-3.)
TEST(LocalVolPdePricer, EuropeanOnSlopedCurvesConvergesAtSecondOrder) {
    const Curves s = slopedMarket(0.25);
    const ptime expiry = kVal + boost::gregorian::days(2 * 365);
    const auto spec = product(std::make_shared<PayoffStructure>(OptionType::Call, 100.0), expiry);
    const double exact = black(100.0, 2.0, s.fwd->value(kVal, expiry), 0.25, true) * s.dsc->value(kVal, expiry);
    expectSecondOrderFromTheDefaultGrid(s, spec, exact);
}

// ---- A smile: the local volatility over each step, theta ----

// The volatility of the smile of strongSmile, written out: ATM total
// variance theta = 0.25^2 t, curvature phi = eta / (theta^gamma (1 +
// theta)^(1 - gamma)) and w = theta / 2 (1 + rho phi k + sqrt((phi k +
// rho)^2 + 1 - rho^2)) at k = ln(K / F), F the forward to the expiry.
double strongSmileVolatility(double t, double K, double F) {
    const double rho = -0.65, eta = 0.9, gamma = 0.5;
    const double theta = 0.0625 * t, phi = eta / (std::pow(theta, gamma) * std::pow(1.0 + theta, 1.0 - gamma));
    const double pk = phi * std::log(K / F);
    return std::sqrt(0.5 * theta * (1.0 + rho * pk + std::sqrt((pk + rho) * (pk + rho) + 1.0 - rho * rho)) / t);
}

// A European option on the smile as of valuation date + days: Black at the
// smile's volatility for the time left, on the forward to the expiry (the
// spot a day later is on its forward, and the forward to the expiry stays),
// discounted from that date.
double blackOnTheSmile(const Curves& s, double K, bool call, const ptime& expiry, int days) {
    const ptime from = kVal + boost::gregorian::days(days);
    const double T = (expiry - from).hours() / (24.0 * 365.0);
    const double F = s.fwd->value(kVal, expiry);
    return s.dsc->value(kVal, expiry) / s.dsc->value(kVal, from) * black(K, T, F, strongSmileVolatility(T, K, F), call);
}

struct SmileCase {
    bool sloped;
    int years;
    bool call;
    double K;
};

std::string labelOf(const SmileCase& c) {
    return std::to_string(c.years) + (c.sloped ? " years, sloped curves, " : " years, flat curves, ") +
           (c.call ? "call " : "put ") + std::to_string(c.K);
}

Curves smileMarket(bool sloped) {
    Curves s = sloped ? slopedMarket(0.25) : makeMarket(Market());
    s.vol = strongSmile(s);
    return s;
}

// On the smile the local variance changes fast in time (off the money it
// grows as 1 / sqrt(t) towards t = 0). Read at the time points, with the
// first point's copied from the second, it left the prices 5.3e-4 to 7.3e-4
// from Black at the smile's own volatility at 240 x 800 on these four cases.
// Taken over each step from the growth of the total variance, on uniform
// steps, -3.2e-4 to 1.2e-4 at 240 x 1600, and no closer at 480 x 3200 (a
// time error of first order); on the grid graded towards the valuation date
// 6.6e-5 to 1.7e-4 at 240 x 1600, a quarter of that at 480 x 3200.
TEST(LocalVolPdePricer, EuropeanOnASmileTakesTheVarianceOfEachStep) {
    const std::vector<SmileCase> cases{
        {false, 1, false, 80.0}, {false, 3, true, 100.0}, {true, 1, true, 120.0}, {true, 3, false, 80.0}};
    for (const SmileCase& c : cases) {
        const Curves s = smileMarket(c.sloped);
        const ptime expiry = kVal + boost::gregorian::days(365 * c.years);
        const auto spec = product(std::make_shared<PayoffStructure>(c.call ? OptionType::Call : OptionType::Put, c.K),
                                  expiry);
        EXPECT_NEAR(pdePrice(s, spec, grid(240, 1600)), blackOnTheSmile(s, c.K, c.call, expiry, 0), 2e-4)
            << labelOf(c);
    }
}

// Theta reprices a day later. On the base grid's time points shifted by the
// day, the later solve's first step had another length than the base's, at
// the start of the life where the smile's local variance changes fastest (off
// the money it grows as 1 / sqrt(t) towards t = 0): the two solves' time
// errors did not cancel, and theta on the smile was 10 to 25 % too small here
// (-0.00766 against -0.00853 for the one-year put at 80 at the default grid).
// On a time grid built from the later date as the base's was, it is within
// 1 % of Black at the smile read a day later, at the default grid and at
// 200 x 800, also ten years out; flat volatility stays right.
TEST(LocalVolPdePricer, ThetaOnASmileIsTheValueADayLater) {
    const std::vector<SmileCase> cases{
        {false, 1, false, 80.0}, {false, 3, true, 100.0}, {true, 1, true, 110.0}, {true, 3, false, 90.0},
        {true, 10, false, 70.0}};
    PricingRequest request;
    request.theta_ = true;
    for (const SmileCase& c : cases) {
        const Curves s = smileMarket(c.sloped);
        const ptime expiry = kVal + boost::gregorian::days(365 * c.years);
        const auto spec = product(std::make_shared<PayoffStructure>(c.call ? OptionType::Call : OptionType::Put, c.K),
                                  expiry);
        const double exact =
            blackOnTheSmile(s, c.K, c.call, expiry, 1) - blackOnTheSmile(s, c.K, c.call, expiry, 0);
        for (const PdePricingParameter& param : {PdePricingParameter(), grid(200, 800)}) {
            PricingResults results;
            pdePrice(s, spec, param, request, &results);
            EXPECT_NEAR(results.getTheta() / exact - 1.0, 0.0, 1e-2)
                << labelOf(c) << " at " << param.nTimeStepsPerYear << " x " << param.nSpotSteps << ": "
                << results.getTheta() << " against " << exact;
        }
    }
    // A flat 25 % on the sloped curves: Black on the curves' forward.
    const Curves flat = slopedMarket(0.25);
    const ptime expiry = kVal + boost::gregorian::days(365);
    const ptime tomorrow = kVal + boost::gregorian::days(1);
    const double F = flat.fwd->value(kVal, expiry);
    const double exact = flat.dsc->value(kVal, expiry) / flat.dsc->value(kVal, tomorrow) *
                             black(80.0, 364.0 / 365.0, F, 0.25, false) -
                         flat.dsc->value(kVal, expiry) * black(80.0, 1.0, F, 0.25, false);
    PricingResults results;
    pdePrice(flat, product(std::make_shared<PayoffStructure>(OptionType::Put, 80.0), expiry), PdePricingParameter(),
             request, &results);
    EXPECT_NEAR(results.getTheta() / exact - 1.0, 0.0, 1e-2) << results.getTheta() << " against " << exact;
}

// Refining the time steps alone on the smile, on a fixed spot grid, the
// error against the same spot grid at 32 times the steps falls four times per
// halving (a ratio of at least 3.5) from the default 60 steps a year. The
// smile's local variance is singular at the valuation date (off the money it
// grows as 1 / sqrt(t)): on uniform steps the first steps' errors added up to
// one of first order (ratios 1.3 to 1.9 here), on a grid graded towards the
// valuation date they are of second order. On the default spot grid the
// three-year put on the sloped curves also needs the local volatility's
// strike nodes to stay where they are when the steps change (ratios 3.4, 3.2
// and falling while they moved with the last step's forward); there the
// three-year call at 100, whose time errors nearly cancel (4e-6), is taken on
// 400 spot steps. A ten-year put far out of the money holds the order too.
TEST(LocalVolPdePricer, EuropeanOnASmileConvergesAtSecondOrderInTime) {
    struct Case {
        SmileCase smile;
        int days;
        std::size_t spotSteps;
    };
    const std::vector<Case> cases{{{false, 1, false, 80.0}, 365, 200},    {{false, 3, true, 100.0}, 3 * 365, 400},
                                  {{true, 1, true, 120.0}, 365, 200},     {{true, 3, false, 80.0}, 3 * 365, 200},
                                  {{true, 3, false, 80.0}, 3 * 365, 400}, {{true, 0, false, 90.0}, 30, 400},
                                  {{true, 10, false, 70.0}, 10 * 365, 200}};
    for (const Case& c : cases) {
        const Curves s = smileMarket(c.smile.sloped);
        const ptime expiry = kVal + boost::gregorian::days(c.days);
        const auto spec = product(
            std::make_shared<PayoffStructure>(c.smile.call ? OptionType::Call : OptionType::Put, c.smile.K), expiry);
        const std::string label =
            labelOf(c.smile) + ", " + std::to_string(c.days) + " days, " + std::to_string(c.spotSteps) + " spot steps";
        const double reference = pdePrice(s, spec, grid(60 * 32, c.spotSteps));
        std::vector<double> errors;
        for (std::size_t refine : {1, 2, 4})
            errors.push_back(pdePrice(s, spec, grid(60 * refine, c.spotSteps)) - reference);
        EXPECT_LT(std::fabs(errors[0]), 5e-4) << label;
        for (std::size_t k = 1; k < errors.size(); ++k) {
            const double ratio = errors[k - 1] / errors[k];
            EXPECT_GT(ratio, 3.5) << label << ": errors " << errors[k - 1] << " " << errors[k];
            EXPECT_LT(ratio, 5.0) << label << ": errors " << errors[k - 1] << " " << errors[k];
        }
    }
}

// A share that may default, on a sloped survival curve (hazard zero rate
// 0.02 + 0.03 (1 - e^(-t/2))) besides the sloped discount, funding and borrow
// curves. The hazard h enters the steps three times: in the drift (r + h - b),
// in the discounting (d + h) and as the weight of the recovery, the payoff at
// spot 0 paid at expiry. So a payoff of 100 at any spot is worth 100 D(T)
// whatever the hazard (survival Q(T) and default 1 - Q(T) both pay 100), and
// a call, which recovers nothing, D(T) Q(T) Black(F, K) on the forward F of
// the curves, which includes the hazard; the call converges at second order.
TEST(LocalVolPdePricer, SurvivalCurveOnSlopedCurvesEntersDriftDiscountAndRecovery) {
    Curves s = slopedMarket(0.25);
    const auto survival = zeroRateCurve("SC", [](double t) { return 0.02 + 0.03 * (1.0 - std::exp(-t / 2.0)); });
    s.fwd = std::make_shared<EquityForwardCurve>(kVal, 100.0, zeroRateCurve("IR", slopedFundingRate),
                                                 zeroRateCurve("BC", slopedBorrowRate), nullptr, survival, false);
    s.vol = std::make_shared<VolatilitySurface>("VOL", kVal, s.fwd, DayCounter::Act365Fixed, 0.25);
    const auto constant = std::make_shared<PayoffStructure>(std::vector<double>{0.0, 200.0},
                                                            std::vector<double>{100.0, 100.0});
    for (int years : {1, 5, 30}) {
        const ptime expiry = kVal + boost::gregorian::days(365 * years);
        EXPECT_NEAR(pdePrice(s, product(constant, expiry), PdePricingParameter()), 100.0 * s.dsc->value(kVal, expiry),
                    1e-5)
            << years;
    }
    const ptime expiry = kVal + boost::gregorian::days(2 * 365);
    const auto spec = product(std::make_shared<PayoffStructure>(OptionType::Call, 100.0), expiry);
    const double exact = black(100.0, 2.0, s.fwd->value(kVal, expiry), 0.25, true) * s.dsc->value(kVal, expiry) *
                         survival->value(kVal, expiry);
    expectSecondOrderFromTheDefaultGrid(s, spec, exact);
}

// The grid's volatility: 40 % up to a flat 40 %, the flat volatility above,
// and for a term structure the largest sigma(t) sqrt(t / T).
TEST(LocalVolPdePricer, GridVolatilityFollowsTheSurface) {
    for (double vol : {0.1, 0.4, 0.9, 2.0}) {
        const Curves s = highVolMarket(vol);
        EXPECT_NEAR(LocalVolPdePricer::computeGridVolatility(kVal, 1.0, *s.vol), std::max(0.4, vol), 1e-12) << vol;
    }
    // A falling term structure: 150 % over three months, 90 % over the year.
    // The spread of ln S grows with the total variance, so the year's 90 %
    // decides, not the larger short volatility.
    const Curves s = highVolMarket(0.2);
    const auto term = std::make_shared<VolatilitySurface>(
        "TERM", kVal, s.fwd, DayCounter::Act365Fixed,
        std::vector<ptime>{kVal + boost::gregorian::days(91), kOneYear}, std::vector<double>{1.5, 0.9});
    const double sigma = LocalVolPdePricer::computeGridVolatility(kVal, 1.0, *term);
    EXPECT_GE(sigma, 0.9 - 1e-12);
    EXPECT_LT(sigma, 0.95);
    // The grid spans nStdDev deviations of the grid's volatility and the
    // drift apart of the pricing and the share measure.
    Grid1D logSpot, spot;
    const auto call = std::make_shared<PayoffStructure>(OptionType::Call, 100.0);
    LocalVolPdePricer::computeLogSpotAndSpotGrid(logSpot, spot, 100.0, nullptr, call, 1.0, 4.0, 5.0, 200, 2.0);
    // 4 deviations of 200 % and the drift 0.5 (4 - 0.16) beyond those of 40 %.
    EXPECT_NEAR(logSpot[0], std::log(100.0) - 9.92, 1e-12);
    EXPECT_NEAR(logSpot[logSpot.size() - 1], std::log(100.0) + 9.92, 1e-12);
    // Above the engine's cap of 1000 % the grid spans the cap, and a total
    // variance too large for numbers keeps every node finite.
    EXPECT_NEAR(LocalVolPdePricer::computeGridVolatility(kVal, 1.0, *highVolMarket(15.0).vol), 10.0, 1e-12);
    LocalVolPdePricer::computeLogSpotAndSpotGrid(logSpot, spot, 100.0, nullptr, call, 1.0, 4.0, 5.0, 200, 15.0);
    EXPECT_NEAR(logSpot[logSpot.size() - 1] - std::log(100.0), 4.0 * 10.0 + 0.5 * (100.0 - 0.16), 1e-9);
    LocalVolPdePricer::computeLogSpotAndSpotGrid(logSpot, spot, 100.0, nullptr, call, 15.0, 4.0, 5.0, 200, 10.0);
    EXPECT_NEAR(logSpot[0], std::log(100.0) - LocalVolPdePricer::kMaxLogSpotHalfWidth, 1e-9);
    EXPECT_TRUE(std::isfinite(spot[spot.size() - 1]));
    EXPECT_GT(spot[0], 0.0);
}

// ---- American put against a Cox-Ross-Rubinstein tree written out here
// (average of n and n + 1 steps against the odd-even oscillation), and the
// published binomial value 4.4867 (S = 36, K = 40, r = 0.06, sigma = 0.2, T = 1) ----

double binomialAmericanPut(double S, double K, double r, double sigma, double T, int n) {
    const double dt = T / n, u = std::exp(sigma * std::sqrt(dt)), d = 1.0 / u;
    const double p = (std::exp(r * dt) - d) / (u - d), disc = std::exp(-r * dt);
    std::vector<double> v(n + 1);
    for (int i = 0; i <= n; ++i) v[i] = std::max(K - S * std::pow(u, i) * std::pow(d, n - i), 0.0);
    for (int step = n - 1; step >= 0; --step) {
        for (int i = 0; i <= step; ++i) {
            const double exercise = K - S * std::pow(u, i) * std::pow(d, step - i);
            v[i] = std::max(disc * (p * v[i + 1] + (1.0 - p) * v[i]), exercise);
        }
    }
    return v[0];
}

TEST(LocalVolPdePricer, AmericanPutAgreesWithBinomialReferences) {
    struct Case {
        double spot, vol;
    };
    const std::vector<Case> cases{{36.0, 0.2}, {40.0, 0.2}, {44.0, 0.2}, {36.0, 0.4}};
    for (const Case& c : cases) {
        Market m;
        m.spot = c.spot;
        m.r = m.dscRate = 0.06;
        m.b = 0.0;
        m.vol = c.vol;
        const Curves s = makeMarket(m);
        const auto put = std::make_shared<PayoffStructure>(OptionType::Put, 40.0);
        const auto exercise = std::make_shared<ExerciseSchedule>(std::vector<ptime>{kVal}, std::vector<ptime>{kOneYear},
                                                                 std::vector<std::shared_ptr<PayoffStructure> >{put});
        const double value = pdePrice(s, product(put, kOneYear, nullptr, exercise), grid(200, 400));
        const double tree = 0.5 * (binomialAmericanPut(c.spot, 40.0, 0.06, c.vol, 1.0, 2000) +
                                   binomialAmericanPut(c.spot, 40.0, 0.06, c.vol, 1.0, 2001));
        EXPECT_NEAR(value / tree - 1.0, 0.0, 1e-3) << c.spot << " " << c.vol << " " << value << " " << tree;
        if (c.spot == 36.0 && c.vol == 0.2) {
            EXPECT_NEAR(value, 4.4867, 1e-4);
        }
        // Early exercise is worth something.
        EXPECT_GT(value, pdePrice(s, product(put, kOneYear), grid(200, 400)));
    }
}

// ---- exercise at the expiry ----

// A zero-coupon convertible (100 at maturity, or one share) whose conversion
// window holds its maturity alone is its bond floor plus a call struck at
// 100 in closed form, as is one whose window opens the day before; the
// window once went unseen and the bond priced as its floor, 92.31. The PDE
// errors against the closed form fall at second order.
TEST(LocalVolPdePricer, ConversionAtTheMaturityAloneIsTheBondFloorPlusACall) {
    const Curves s = flatMarket(0.04, 0.0, 0.3);
    const ptime maturity = kVal + boost::gregorian::days(730);
    const double exact = 100.0 * std::exp(-0.08) + blackValue(s, 100.0, true, maturity);
    const auto bond = std::make_shared<const BondSpecification>(
        "ZCB", "ISS", SecuritizationLevel::SENIOR_UNSECURED, Currency("EUR"), maturity, kVal, 100.0,
        std::vector<CouponDescription>(), 0, 0, BaseSpecification::StringMap(), "");
    using Conversion = ConvertibleBondSpecification::Conversion;
    for (const ptime& start : {maturity, maturity - boost::gregorian::days(1)}) {
        SCOPED_TRACE(boost::posix_time::to_simple_string(start));
        const ConvertibleBondSpecification cb("CB", "UDL", bond, {Conversion(false, 1.0, start, maturity)}, {});
        const auto spec = cb.restateAsBarrierSpecification({100.0}, {maturity});
        std::vector<double> errors;
        for (std::size_t n : {50, 100, 200}) errors.push_back(pdePrice(s, spec, grid(n, 2 * n)) - exact);
        EXPECT_LT(std::fabs(errors.back()), 2e-3) << exact;
        EXPECT_GT(std::fabs(errors[0] / errors[1]), 3.0) << errors[0] << " " << errors[1];
        EXPECT_GT(std::fabs(errors[1] / errors[2]), 3.0) << errors[1] << " " << errors[2];
    }
}

// ---- Down-and-out call against the closed form of Merton and
// Reiner-Rubinstein (continuous monitoring, barrier below the strike) ----

double downAndOutCall(double S, double K, double H, double T, double r, double q, double sigma) {
    const double sd = sigma * std::sqrt(T);
    const double lambda = (r - q + 0.5 * sigma * sigma) / (sigma * sigma);
    const double y = std::log(H * H / (S * K)) / sd + lambda * sd;
    const double d1 = (std::log(S / K) + (r - q + 0.5 * sigma * sigma) * T) / sd;
    const double vanilla = S * std::exp(-q * T) * normCdf(d1) - K * std::exp(-r * T) * normCdf(d1 - sd);
    const double downIn = S * std::exp(-q * T) * std::pow(H / S, 2 * lambda) * normCdf(y) -
                          K * std::exp(-r * T) * std::pow(H / S, 2 * lambda - 2) * normCdf(y - sd);
    return vanilla - downIn;
}

std::shared_ptr<BarrierSchedule> knockOut(double level, bool down, double rebate = 0.0,
                                          const std::shared_ptr<BarrierPayoff>& payoff = nullptr) {
    auto bp = payoff ? payoff
                     : std::make_shared<BarrierPayoff>("KO", boost::posix_time::not_a_date_time, nullptr,
                                                       std::make_shared<PayoffStructure>(rebate));
    auto barrier = std::make_shared<BarrierDefinition>(kVal, kOneYear, bp, level, true);
    return down ? std::make_shared<BarrierSchedule>(BarrierSchedule::Barriers{}, BarrierSchedule::Barriers{barrier})
                : std::make_shared<BarrierSchedule>(BarrierSchedule::Barriers{barrier}, BarrierSchedule::Barriers{});
}

TEST(LocalVolPdePricer, DownAndOutCallAgreesWithTheClosedForm) {
    Market m;
    m.r = m.dscRate = 0.05;
    m.b = 0.02;  // continuous yield q
    m.vol = 0.3;
    const Curves s = makeMarket(m);
    for (double H : {80.0, 90.0, 95.0}) {
        const auto spec = product(std::make_shared<PayoffStructure>(OptionType::Call, 100.0), kOneYear, knockOut(H, true));
        const double exact = downAndOutCall(100.0, 100.0, H, 1.0, 0.05, 0.02, 0.3);
        EXPECT_NEAR(pdePrice(s, spec, grid(200, 400)) / exact - 1.0, 0.0, 2e-3) << H;
    }
    // A rebate paid on the hit adds value.
    const auto rebate = product(std::make_shared<PayoffStructure>(OptionType::Call, 100.0), kOneYear,
                                knockOut(90.0, true, 5.0));
    EXPECT_GT(pdePrice(s, rebate, grid(100, 200)),
              pdePrice(s, product(std::make_shared<PayoffStructure>(OptionType::Call, 100.0), kOneYear,
                                  knockOut(90.0, true)),
                       grid(100, 200)) + 0.5);
}

// A knock-in is a barrier that delivers the vanilla; in + out = vanilla.
TEST(LocalVolPdePricer, KnockInPlusKnockOutIsTheVanilla) {
    const Curves s = makeMarket(Market());
    const auto call = std::make_shared<PayoffStructure>(OptionType::Call, 100.0);
    const auto zero = std::make_shared<PayoffStructure>(0.0);
    const auto into = std::make_shared<BarrierPayoff>("VANILLA", boost::posix_time::not_a_date_time, nullptr, call);
    const double in = pdePrice(s, product(zero, kOneYear, knockOut(85.0, true, 0.0, into)), grid(100, 200));
    const double out = pdePrice(s, product(call, kOneYear, knockOut(85.0, true)), grid(100, 200));
    const double vanilla = pdePrice(s, product(call, kOneYear), grid(100, 200));
    EXPECT_NEAR(in + out, vanilla, 2e-3 * vanilla);
    EXPECT_GT(in, 0.1);
}

// A product that pays nothing at its expiry but may exercise a call on that
// day alone is the European call, and the down-and-out call behind a
// barrier at 90 (both in closed form), as its payoff at the expiry would be.
TEST(LocalVolPdePricer, ExerciseAtTheExpiryAloneIsAPayoffThere) {
    const Curves s = flatMarket(0.05, 0.02, 0.3);
    const auto call = std::make_shared<PayoffStructure>(OptionType::Call, 100.0);
    const auto onExpiry = std::make_shared<ExerciseSchedule>(std::vector<ptime>{kOneYear}, std::vector<ptime>{kOneYear},
                                                             std::vector<std::shared_ptr<PayoffStructure> >{call});
    const auto nothing = std::make_shared<PayoffStructure>(0.0);
    const double european = pdePrice(s, product(nothing, kOneYear, nullptr, onExpiry), grid(200, 400));
    EXPECT_NEAR(european / blackValue(s, 100.0, true, kOneYear) - 1.0, 0.0, 5e-4) << european;
    const double knockedOut = pdePrice(s, product(nothing, kOneYear, knockOut(90.0, true), onExpiry), grid(200, 400));
    EXPECT_NEAR(knockedOut / downAndOutCall(100.0, 100.0, 90.0, 1.0, 0.05, 0.02, 0.3) - 1.0, 0.0, 2e-3)
        << knockedOut;
    // The issuer's right lowers the value: a share delivered at the expiry
    // and callable on that day alone at 105 is the share less a call at 105.
    // Valued on its expiry, one callable at 95 is worth 95, not the spot.
    const auto share = std::make_shared<PayoffStructure>(OptionType::LongStock, 1.0);
    const auto callableAt = [&](double price, const ptime& day) {
        return std::make_shared<ExerciseSchedule>(
            std::vector<ptime>{day}, std::vector<ptime>{day},
            std::vector<std::shared_ptr<PayoffStructure> >{std::make_shared<PayoffStructure>(OptionType::ShortRebate,
                                                                                            price)});
    };
    const double capped = pdePrice(s, product(share, kOneYear, nullptr, callableAt(105.0, kOneYear)), grid(200, 400));
    const double shareLessCall =
        s.dsc->value(kVal, kOneYear) * s.fwd->value(kVal, kOneYear) - blackValue(s, 105.0, true, kOneYear);
    EXPECT_NEAR(capped / shareLessCall - 1.0, 0.0, 5e-4) << capped << " " << shareLessCall;
    EXPECT_DOUBLE_EQ(pdePrice(s, product(share, kVal, nullptr, callableAt(95.0, kVal)), grid(50, 100)), 95.0);
}

// Two knock-in payoffs sharing an id but paying differently each get their
// own nested surface: the product prices as with distinct ids.
TEST(LocalVolPdePricer, NestedSurfacesSharingAPayoffIdAreKeptApart) {
    const Curves s = makeMarket(Market());
    const auto zero = std::make_shared<PayoffStructure>(0.0);
    auto priceWith = [&](const std::string& upId, const std::string& downId) {
        auto up = std::make_shared<BarrierDefinition>(
            kVal, kOneYear,
            std::make_shared<BarrierPayoff>(upId, boost::posix_time::not_a_date_time, nullptr,
                                            std::make_shared<PayoffStructure>(OptionType::Call, 100.0)),
            130.0, true);
        auto down = std::make_shared<BarrierDefinition>(
            kVal, kOneYear,
            std::make_shared<BarrierPayoff>(downId, boost::posix_time::not_a_date_time, nullptr,
                                            std::make_shared<PayoffStructure>(OptionType::Put, 100.0)),
            75.0, true);
        auto schedule = std::make_shared<BarrierSchedule>(BarrierSchedule::Barriers{up}, BarrierSchedule::Barriers{down});
        return pdePrice(s, product(zero, kOneYear, schedule), grid(60, 120));
    };
    EXPECT_NEAR(priceWith("KI", "KI"), priceWith("KI_CALL", "KI_PUT"), 1e-12);
}

// Quanto: the drift takes -rho sigma sigmaFx, so the call is Black on the
// forward F exp(-rho sigma sigmaFx T).
TEST(LocalVolPdePricer, QuantoDriftFollowsTheCorrelationAndTheFxVolatility) {
    const Curves s = makeMarket(Market());
    const auto fxFwd = std::make_shared<EquityForwardCurve>(kVal, 1.1, nullptr, nullptr, nullptr, nullptr, false);
    const auto fxVol = std::make_shared<VolatilitySurface>("FXVOL", kVal, fxFwd, DayCounter::Act365Fixed, 0.1);
    const auto spec = product(std::make_shared<PayoffStructure>(OptionType::Call, 100.0), kOneYear);
    for (double rho : {-0.3, 0.5}) {
        PricingResults results;
        LocalVolPdePricer::price(results, kVal, spec, s.vol, s.dsc, PricingRequest(), grid(200, 400), fxVol, rho);
        const double F = s.fwd->value(kVal, kOneYear) * std::exp(-rho * 0.25 * 0.1 * 1.0);
        const double exact = black(100.0, 1.0, F, 0.25, true) * s.dsc->value(kVal, kOneYear);
        EXPECT_NEAR(results.getPrice() / exact - 1.0, 0.0, 2e-4) << rho;
    }
}

// ---- dividends ----

// A cash dividend under a flat volatility of the price net of the dividends
// still to come is the escrowed-dividend model: Black on S - PV(D).
TEST(LocalVolPdePricer, CashDividendsMatchTheEscrowedDividendModel) {
    Market m;
    const ptime ex = time_from_string("2024-07-01 00:00:00");
    m.div = std::make_shared<DividendTable>("DIV", kVal, std::vector<ptime>{ex}, std::vector<double>{0.0},
                                            std::vector<double>{4.0}, std::vector<double>{}, std::vector<ptime>{});
    const Curves s = makeMarket(m);
    for (double K : {90.0, 100.0, 110.0}) {
        for (bool call : {true, false}) {
            const auto spec = product(std::make_shared<PayoffStructure>(call ? OptionType::Call : OptionType::Put, K),
                                      kOneYear);
            const double exact = blackValue(s, K, call, kOneYear);
            EXPECT_NEAR(pdePrice(s, spec, grid(200, 400)) / exact - 1.0, 0.0, 1e-3) << K << " " << call;
        }
    }
}

// A term smile (SSVI, at the money 14/26/20/17/17 % at 0.25, 1, 3, 7 and 10
// years, rho -0.5; funding 3 %, borrow 1 %) with a cash dividend of 2.5 late
// in a two-year option's life: puts and calls at four times the default grid
// within 5e-4 of the model's exact price, Black on the forward less the
// dividend at the smile's volatility of the x-strike (K - D) / (F - D), and
// so put-call parity. The jump read the slice beyond the grid's lower end
// as the end value: a put's value, which grows as the spot falls, was cut
// there, and every put lost the same amount (-5.4e-3 with the ex-date on
// day 700, -1e-3 on day 300) while the calls, flat at that end, held.
TEST(LocalVolPdePricer, PutsAndCallsOnATermSmileWithALateCashDividendHoldParity) {
    const ptime expiry = kVal + boost::gregorian::days(730);
    for (int exDay : {300, 700}) {
        Market m;
        m.div = std::make_shared<DividendTable>("DIV", kVal,
                                                std::vector<ptime>{kVal + boost::gregorian::days(exDay)},
                                                std::vector<double>{0.0}, std::vector<double>{2.5},
                                                std::vector<double>{}, std::vector<ptime>{});
        Curves s = makeMarket(m);
        std::vector<ptime> expiries;
        for (double years : {0.25, 1.0, 3.0, 7.0, 10.0})
            expiries.push_back(kVal + boost::gregorian::days(static_cast<int>(365 * years)));
        s.vol = std::make_shared<VolatilitySurface>("SSVI", kVal, s.fwd, DayCounter::Act365Fixed, expiries,
                                                    std::vector<double>{0.14, 0.26, 0.20, 0.17, 0.17}, -0.5, 1.0,
                                                    0.5);
        const double T = DayCounter(DayCounter::Act365Fixed).yf(kVal, expiry);
        const double F = s.fwd->value(kVal, expiry), D = s.fwd->discountedFutureCashDivs(kVal, expiry);
        const double df = s.dsc->value(kVal, expiry);
        struct Option {
            double K;
            bool call;
        };
        for (const Option& o : std::vector<Option>{
                 {40.0, false}, {60.0, false}, {100.0, false}, {140.0, false}, {60.0, true}, {100.0, true}, {140.0, true}}) {
            const double sigma = s.vol->calcImpliedVol(kVal, expiry, (o.K - D) / (F - D));
            const double exact = df * black(o.K - D, T, F - D, sigma, o.call);
            const auto spec = product(std::make_shared<PayoffStructure>(o.call ? OptionType::Call : OptionType::Put, o.K),
                                      expiry);
            EXPECT_NEAR(pdePrice(s, spec, grid(240, 800)), exact, 5e-4)
                << "ex-date day " << exDay << (o.call ? " call " : " put ") << o.K;
        }
    }
}

TEST(LocalVolPdePricer, DividendsResolvingToOneNodeAreAllApplied) {
    const ptime ex = time_from_string("2024-07-01 00:00:00");
    const ptime sameDay = ex + boost::posix_time::microseconds(1);
    const auto both = std::make_shared<DividendTable>("DIV", kVal, std::vector<ptime>{ex, sameDay},
                                                      std::vector<double>{0.02, 0.03}, std::vector<double>{2.0, 3.0},
                                                      std::vector<double>{}, std::vector<ptime>{});
    const Grid1D timeGrid(std::vector<double>{0.0, DayCounter(DayCounter::Act365Fixed).yf(kVal, ex), 1.0});
    LocalVolPdePricer::Modifiers modifiers;
    LocalVolPdePricer::createDividendJumpConditions(modifiers, kVal, kOneYear, timeGrid,
                                                    std::make_shared<DayCounter>(DayCounter::Act365Fixed), both,
                                                    nullptr, nullptr);
    ASSERT_EQ(modifiers.size(), 3u);
    EXPECT_FALSE(modifiers[0]);
    EXPECT_FALSE(modifiers[2]);
    ASSERT_TRUE(modifiers[1]);

    // The merged jump takes the dividends in ex order, each on the spot the
    // one before left, as the forward curve does: S to
    // (1 - 0.03)((1 - 0.02) S - 2) - 3. Compare with one modifier of those
    // amounts on a slice.
    const Grid1D x(41, std::log(50.0), std::log(200.0));
    const auto staggered = Zureduzad::Numerics::Grid::GridGenerator1D::createStaggeredGrid(x);
    std::vector<double> spots(staggered->getGridPoints());
    for (double& v : spots) v = std::exp(v);
    const Grid1D spotGrid(spots);
    std::vector<double> merged(x.size()), single(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) merged[i] = single[i] = std::exp(x[i]);
    modifiers[1]->modify(merged, x, *staggered, spotGrid);
    Zureduzad::Numerics::FiniteDifference::DividendJumpModifier(0.97 * 2.0 + 3.0, 1.0 - 0.98 * 0.97)
        .modify(single, x, *staggered, spotGrid);
    for (std::size_t i = 0; i < x.size(); ++i) EXPECT_DOUBLE_EQ(merged[i], single[i]) << i;
}

// ---- expiry, implied volatility, framework ----

TEST(LocalVolPdePricer, OnTheExpiryDateThePriceIsThePayoff) {
    const Curves s = makeMarket(Market());
    PricingResults results;
    const auto call = std::make_shared<PayoffStructure>(OptionType::Call, 90.0);
    LocalVolPdePricer::price(results, kVal, product(call, kVal, nullptr, nullptr, 2.0), s.vol, s.dsc, PricingRequest(),
                             grid(50, 100), nullptr, 0.0);
    EXPECT_DOUBLE_EQ(results.getPrice(), 20.0);
    // After the expiry nothing is priced.
    PricingResults after;
    LocalVolPdePricer::price(after, kVal + boost::gregorian::days(1), product(call, kVal), s.vol, s.dsc,
                             PricingRequest(), grid(50, 100), nullptr, 0.0);
    EXPECT_EQ(after.getResults().count(PricingResults::makeKey(PricingResults::PRICE, "", "")), 0u);
    // A product that still owes a payment after its expiry is not over; the
    // grid, which ends at the expiry, cannot value it and says so.
    class PaysLater : public BarrierSpecification {
    public:
        using BarrierSpecification::BarrierSpecification;
        ptime getLastPaymentDate() const override { return getExpiry() + boost::gregorian::days(2); }
    };
    const auto owing = std::make_shared<const PaysLater>("PDE", "ISS", SecuritizationLevel::SENIOR_UNSECURED,
                                                         Currency("EUR"), "UDL", kVal, nullptr, call, 1.0, nullptr, "",
                                                         0, 0, BarrierSpecification::StringMap(), "BARRIER_OTHER");
    EXPECT_RAISES(LocalVolPdePricer::price(after, kVal + boost::gregorian::days(1), owing, s.vol, s.dsc,
                                           PricingRequest(), grid(50, 100), nullptr, 0.0),
                  "Exception LocalVolPdePricer::price: PDE expired on 2024-Jan-02 00:00:00 but still pays on "
                  "2024-Jan-04 00:00:00; the PDE values a product only up to its expiry, not at 2024-Jan-03 00:00:00");
}

TEST(LocalVolPdePricer, ImpliedVolatilityInvertsThePdePrice) {
    const Curves s = makeMarket(Market());
    const auto spec = product(std::make_shared<PayoffStructure>(OptionType::Call, 105.0), kOneYear);
    const PdePricingParameter param = grid(50, 100);
    for (double sigma : {0.15, 0.32}) {
        const double target =
            LocalVolPdePricer::costImpliedVol(0.0, kVal, sigma, spec, s.fwd, s.dsc, DayCounter::Act365Fixed, param);
        const double implied = LocalVolPdePricer::calcImpliedVol(target, kVal, spec, s.fwd, s.dsc, param,
                                                                 DayCounter::Act365Fixed, 0.25);
        EXPECT_NEAR(implied, sigma, 1e-6);
    }
    // A Black price on a fine grid comes back close to its volatility.
    Market m;
    m.vol = 0.22;
    const Curves b = makeMarket(m);
    const double implied = LocalVolPdePricer::calcImpliedVol(blackValue(b, 105.0, true, kOneYear), kVal, spec, b.fwd,
                                                             b.dsc, grid(200, 400), DayCounter::Act365Fixed, 0.25);
    EXPECT_NEAR(implied, 0.22, 1e-4);
    EXPECT_RAISES(LocalVolPdePricer::calcImpliedVol(1.0, kVal, nullptr, s.fwd, s.dsc, param, DayCounter::Act365Fixed,
                                                    0.25),
                  "Assertion failed LocalVolPdePricer::calcImpliedVol(): spec must not be NULL");
}

TEST(LocalVolPdePricer, SensitivitiesAgreeWithBlackScholes) {
    const Curves s = makeMarket(Market());
    const auto spec = product(std::make_shared<PayoffStructure>(OptionType::Call, 100.0), kOneYear);
    PricingRequest request;
    request.delta_ = request.vega_ = request.vanna_ = request.rho_ = request.theta_ = true;
    PricingResults results;
    pdePrice(s, spec, grid(200, 400), request, &results);

    // Black-Scholes with r = 0.03 (IR), q = 0.01 (BC), discounting 0.03.
    const double S = 100.0, K = 100.0, T = 1.0, r = 0.03, b = 0.01, sigma = 0.25;
    const double sd = sigma * std::sqrt(T);
    const double d1 = (std::log(S / K) + (r - b + 0.5 * sigma * sigma) * T) / sd;
    const double growth = std::exp(-b * T);  // forward over spot, discounted at r
    const double delta = growth * normCdf(d1);
    const double gamma = growth * std::exp(-0.5 * d1 * d1) / std::sqrt(2.0 * M_PI) / (S * sd);
    const double vega = 0.01 * S * growth * std::exp(-0.5 * d1 * d1) / std::sqrt(2.0 * M_PI) * std::sqrt(T);
    EXPECT_NEAR(resultOf(results, PricingResults::DELTA, "UDL", ""), delta, 1e-3);
    // Bumped spots fall between nodes; read at the scheme's order they keep
    // gamma within the grid error, here and at the default grid.
    EXPECT_NEAR(resultOf(results, PricingResults::GAMMA, "UDL", "UDL") / gamma - 1.0, 0.0, 1e-3);
    PricingRequest deltaOnly;
    deltaOnly.delta_ = true;
    PricingResults atDefault;
    pdePrice(s, spec, PdePricingParameter(), deltaOnly, &atDefault);
    EXPECT_NEAR(resultOf(atDefault, PricingResults::GAMMA, "UDL", "UDL") / gamma - 1.0, 0.0, 3e-3);
    EXPECT_NEAR(resultOf(atDefault, PricingResults::DELTA, "UDL", "") / delta - 1.0, 0.0, 2e-3);
    EXPECT_NEAR(resultOf(results, PricingResults::VEGA, "VOL", ""), vega, 2e-3);
    // Each curve raised on its own against the same bump of the closed form:
    // the forward rho under the IR curve's id, the borrow rho (a higher
    // borrow rate lowers the forward) under the borrow curve's, the discount
    // rho under the discount curve's; all per basis point.
    auto closedForm = [&](double rate, double borrow, double discount) {
        const double F = S * std::exp((rate - borrow) * T);
        return std::exp(-discount * T) * black(K, T, F, sigma, true);
    };
    const double m = PdePricingParameter().rateShift, p0 = closedForm(r, b, r);
    const double rhoIr = (closedForm(r + m, b, r) - p0) / m * 1e-4;
    const double rhoBorrow = (closedForm(r, b + m, r) - p0) / m * 1e-4;
    const double rhoDsc = (closedForm(r, b, r + m) - p0) / m * 1e-4;
    EXPECT_LT(rhoBorrow, 0.0);
    EXPECT_NEAR(results.getRho("IR") / rhoIr - 1.0, 0.0, 3e-3);
    EXPECT_NEAR(results.getRho("BC") / rhoBorrow - 1.0, 0.0, 3e-3);
    EXPECT_NEAR(results.getRho("DSC") / rhoDsc - 1.0, 0.0, 3e-3);
    EXPECT_LT(results.getTheta(), 0.0);
}

TEST(LocalVolPdePricer, FrameworkRegistrationAndPricingData) {
    const auto made = BasePricer::PricerFactory::Instance().get("LocalVolPdePricer");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->getClassName(), "LocalVolPdePricer");

    const Curves s = makeMarket(Market());
    auto data = std::make_shared<LocalVolPdePricingData>();
    data->spec = product(std::make_shared<PayoffStructure>(OptionType::Put, 100.0), kOneYear);
    data->vol = s.vol;
    data->dsc = s.dsc;
    data->param = std::make_shared<PdePricingParameter>();
    data->valDate = kVal;
    data->pricingRequest = std::make_shared<PricingRequest>();
    PricingResults results;
    made->priceImpl(results, data);
    EXPECT_NEAR(results.getPrice(), blackValue(s, 100.0, false, kOneYear), 2e-2);
    EXPECT_RAISES(made->priceImpl(results, nullptr), "Exception Pricing data does not have correct type.");
}

// ---- grids ----

TEST(LocalVolPdePricer, UniformIndexSubGrids) {
    const Grid1D spots(101, 0.0, 100.0);
    struct Case {
        double lower, upper;
        std::size_t n;
        std::vector<std::size_t> expected;
    };
    const std::vector<Case> cases{{0.0, 100.0, 5, {0, 25, 50, 75, 100}},
                                  {0.0, 100.0, 4, {0, 50, 75, 100}},
                                  {0.0, 2.0, 5, {0, 0, 1, 1, 2}},
                                  {-5.0, 50.5, 3, {0, 25, 50}}};
    for (const Case& c : cases) {
        std::vector<std::size_t> indices;
        LocalVolPdePricer::createUniformIndexSubGrid(indices, c.lower, c.upper, c.n, spots);
        EXPECT_EQ(indices, c.expected) << c.n;
    }
    std::vector<std::size_t> indices;
    EXPECT_RAISES(LocalVolPdePricer::createUniformIndexSubGrid(indices, 0.0, 10.0, 1, spots),
                  "Exception Can only create subgrid with at least two points.");
}

TEST(LocalVolPdePricer, GridsHaveNodesOnTheSpotTheKinksAndTheEvents) {
    const Curves s = makeMarket(Market());
    Grid1D logSpot, spot, time;
    const auto call = std::make_shared<PayoffStructure>(OptionType::Call, 110.0);
    LocalVolPdePricer::computeLogSpotAndSpotGrid(logSpot, spot, 100.0, knockOut(80.0, true), call, 1.0, 4.0, 5.0, 200);
    auto hasNode = [](const Grid1D& g, double v) {
        for (std::size_t i = 0; i < g.size(); ++i)
            if (std::fabs(g[i] - v) < 1e-9) return true;
        return false;
    };
    EXPECT_TRUE(hasNode(spot, 100.0));
    EXPECT_TRUE(hasNode(spot, 110.0));
    EXPECT_TRUE(hasNode(spot, 80.0));
    ASSERT_EQ(spot.size(), logSpot.size());
    EXPECT_NEAR(logSpot[0], std::log(100.0) - 1.6, 1e-12);

    const ptime event = time_from_string("2024-04-01 00:00:00");
    const auto exercise = std::make_shared<ExerciseSchedule>(std::vector<ptime>{event}, std::vector<ptime>{kOneYear},
                                                             std::vector<std::shared_ptr<PayoffStructure> >{call});
    LocalVolPdePricer::computeTimeGrid(time, kVal, kOneYear, nullptr, s.vol, 60, exercise);
    EXPECT_EQ(time[0], 0.0);
    EXPECT_NEAR(time[time.size() - 1], 1.0, 1e-12);
    EXPECT_TRUE(hasNode(time, DayCounter(DayCounter::Act365Fixed).yf(kVal, event)));
}

// ---- building blocks ----

TEST(LocalVolPdePricer, ExerciseTypesFollowTheWindowsAndTheirPayoffs) {
    const auto dc = std::make_shared<DayCounter>(DayCounter::Act365Fixed);
    const Grid1D time(std::vector<double>{0.0, 0.25, 0.5, 0.75, 1.0});
    const Grid1D spots(std::vector<double>{50.0, 100.0, 150.0});
    const auto put = std::make_shared<PayoffStructure>(OptionType::Put, 100.0);
    const auto call = std::make_shared<PayoffStructure>(OptionType::Call, 100.0);
    const ptime before = kVal - boost::gregorian::days(100);
    // A window wholly before the valuation date is skipped; a put window to
    // 0.5014 years covers the node at 0.5, the call window the node at 0.75.
    const auto exercise = std::make_shared<ExerciseSchedule>(
        std::vector<ptime>{before - boost::gregorian::days(10), before, kVal + boost::gregorian::days(183)},
        std::vector<ptime>{before, kVal + boost::gregorian::days(183), kOneYear},
        std::vector<std::shared_ptr<PayoffStructure> >{call, put, call});
    std::vector<Zureduzad::Numerics::FiniteDifference::LUType::Type> types;
    LocalVolPdePricer::Matrix values;
    LocalVolPdePricer::setLUType(types, values, kVal, exercise, dc, spots, time);
    using Zureduzad::Numerics::FiniteDifference::LUType;
    EXPECT_EQ(types, (std::vector<LUType::Type>{LUType::AmericanPut, LUType::AmericanPut, LUType::AmericanPut,
                                                LUType::AmericanCall}));
    EXPECT_EQ(values(0, 0), 50.0);
    EXPECT_EQ(values(3, 2), 50.0);
    // One window: one row of exercise values for every step.
    LocalVolPdePricer::setLUType(types, values, kVal,
                                 std::make_shared<ExerciseSchedule>(std::vector<ptime>{kVal}, std::vector<ptime>{kOneYear},
                                                                    std::vector<std::shared_ptr<PayoffStructure> >{put}),
                                 dc, spots, time);
    EXPECT_EQ(types, std::vector<LUType::Type>(4, LUType::AmericanPut));
    ASSERT_EQ(values.size1(), 1u);
    EXPECT_EQ(values(0, 0), 50.0);
    EXPECT_EQ(values(0, 2), 0.0);
    LocalVolPdePricer::setLUType(types, values, kVal, nullptr, dc, spots, time);
    EXPECT_TRUE(types.empty());
}

// The holder's exercise just before a change of the slice belongs to a
// dividend's jump alone: a cash flow at a node (paid to whoever holds the
// product then) takes none; the rights at the final time project the
// terminal slice.
TEST(LocalVolPdePricer, HolderExercisesBeforeADividendsJumpOnly) {
    const auto dc = std::make_shared<DayCounter>(DayCounter::Act365Fixed);
    const Grid1D time(std::vector<double>{0.0, 0.25, 0.5, 1.0});
    const Grid1D spots(std::vector<double>{50.0, 100.0, 150.0});
    const auto call = std::make_shared<PayoffStructure>(OptionType::Call, 100.0);
    const ExerciseSchedule american(std::vector<ptime>{kVal}, std::vector<ptime>{kOneYear},
                                    std::vector<std::shared_ptr<PayoffStructure> >{call});
    const auto windows = LocalVolPdePricer::exerciseWindowsOf(american, kVal, *dc, spots);
    const std::shared_ptr<const Zureduzad::Numerics::FiniteDifference::ExplicitSliceModifier> cash =
        std::make_shared<Zureduzad::Numerics::FiniteDifference::CashflowModifier>(5.0);
    const std::shared_ptr<const Zureduzad::Numerics::FiniteDifference::ExplicitSliceModifier> jump =
        std::make_shared<Zureduzad::Numerics::FiniteDifference::DividendJumpModifier>(4.0, 0.0);
    LocalVolPdePricer::CashflowMap cashflows;
    cashflows[1] = cash;
    const LocalVolPdePricer::Modifiers modifiers = LocalVolPdePricer::conditionsAtDates(
        time, LocalVolPdePricer::Modifiers{nullptr, nullptr, jump, nullptr}, &windows,
        LocalVolPdePricer::ObservationMap(), cashflows);
    ASSERT_EQ(modifiers.size(), 4u);
    EXPECT_FALSE(modifiers[0]);
    EXPECT_EQ(modifiers[1], cash);
    ASSERT_TRUE(modifiers[2]);
    EXPECT_NE(modifiers[2], jump);
    EXPECT_TRUE(modifiers[3]);
}

// A right of exercise on one date inside the grid without a node of its own
// is refused by name, as a barrier's date is; it was skipped, the Bermudan
// priced as the European. A date on a node, or at the expiry, is taken.
TEST(LocalVolPdePricer, ARightOnADateWithoutANodeIsRefused) {
    const auto dc = std::make_shared<DayCounter>(DayCounter::Act365Fixed);
    const Grid1D time(std::vector<double>{0.0, 0.25, 0.5, 1.0});
    const Grid1D spots(std::vector<double>{50.0, 100.0, 150.0});
    const auto put = std::make_shared<PayoffStructure>(OptionType::Put, 100.0);
    auto bermudan = [&](const ptime& date) {
        const ExerciseSchedule rights(std::vector<ptime>{kOneYear, date}, std::vector<ptime>{kOneYear, date},
                                      std::vector<std::shared_ptr<PayoffStructure> >{put, put});
        return LocalVolPdePricer::exerciseWindowsOf(rights, kVal, *dc, spots);
    };
    const LocalVolPdePricer::Modifiers none(4);
    const auto onANode = bermudan(dc->date(kVal, 0.5));
    const auto modifiers = LocalVolPdePricer::conditionsAtDates(time, none, &onANode, LocalVolPdePricer::ObservationMap(),
                                                                LocalVolPdePricer::CashflowMap());
    ASSERT_EQ(modifiers.size(), 4u);
    EXPECT_TRUE(modifiers[2]);
    EXPECT_FALSE(modifiers[1]);
    const auto offTheNodes = bermudan(dc->date(kVal, 0.3));
    EXPECT_RAISES_STARTING(LocalVolPdePricer::conditionsAtDates(time, none, &offTheNodes,
                                                                LocalVolPdePricer::ObservationMap(),
                                                                LocalVolPdePricer::CashflowMap()),
                           "Exception LocalVolPdePricer::conditionsAtDates: the right of exercise of window 1 on one "
                           "date (0.29999");
}

TEST(LocalVolPdePricer, DividendAmountsTakeTheTaxFactorAndThePayDateDiscount) {
    const ptime ex = time_from_string("2024-07-01 00:00:00");
    const ptime pay = ex + boost::gregorian::days(30);
    const auto dc = std::make_shared<DayCounter>(DayCounter::Act365Fixed);
    const auto ir = std::make_shared<DiscountCurve>("IR", kVal, 0.05, DayCounter::Act365Fixed);
    const auto table = std::make_shared<DividendTable>("DIV", kVal, std::vector<ptime>{kVal, ex, kOneYear + boost::gregorian::days(1)},
                                                       std::vector<double>{0.0, 0.0, 0.0}, std::vector<double>{1.0, 2.0, 1.0},
                                                       std::vector<double>{1.0, 0.75, 1.0},
                                                       std::vector<ptime>{kVal, pay, kOneYear + boost::gregorian::days(1)});
    const Grid1D time(std::vector<double>{0.0, dc->yf(kVal, ex), 1.0});
    LocalVolPdePricer::Modifiers modifiers;
    LocalVolPdePricer::createDividendJumpConditions(modifiers, kVal, kOneYear, time, dc, table, ir, nullptr);
    ASSERT_EQ(modifiers.size(), 3u);
    EXPECT_FALSE(modifiers[0]);  // on the valuation date
    EXPECT_FALSE(modifiers[2]);  // after the expiry
    ASSERT_TRUE(modifiers[1]);
    // On a constant slice a cash jump of D changes nothing; on the identity
    // S it lowers the value by D = 2 * 0.75 * P(ex, pay).
    const double D = 2.0 * 0.75 * ir->valueFwd(kVal, ex, pay);
    const Grid1D x(81, std::log(50.0), std::log(200.0));
    const auto staggered = Zureduzad::Numerics::Grid::GridGenerator1D::createStaggeredGrid(x);
    std::vector<double> spots(staggered->getGridPoints());
    for (double& v : spots) v = std::exp(v);
    std::vector<double> expected(x.size()), got(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) expected[i] = got[i] = std::exp(x[i]);
    modifiers[1]->modify(got, x, *staggered, Grid1D(spots));
    Zureduzad::Numerics::FiniteDifference::DividendJumpModifier(D, 0.0).modify(expected, x, *staggered, Grid1D(spots));
    for (std::size_t i = 0; i < x.size(); ++i) EXPECT_DOUBLE_EQ(got[i], expected[i]) << i;
    // A dividend off the time grid is refused.
    const Grid1D coarse(std::vector<double>{0.0, 1.0});
    EXPECT_RAISES_STARTING(LocalVolPdePricer::createDividendJumpConditions(modifiers, kVal, kOneYear, coarse, dc, table,
                                                                           nullptr, nullptr),
                           "Exception LocalVolPdePricer::createDividendJumpConditions: Could not find divTime ");
    // The cause named: the ex-date has no node of the grid given.
    try {
        LocalVolPdePricer::createDividendJumpConditions(modifiers, kVal, kOneYear, coarse, dc, table, nullptr, nullptr);
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("in timeGrid: the dividend going ex on 2024-Jul-01 00:00:00 has no node of "
                                             "its own on the time grid given"),
                  std::string::npos)
            << e.what();
    }
}

TEST(LocalVolPdePricer, NestedProductsAreSolvedOncePerOuterSolve) {
    const Curves s = makeMarket(Market());
    const auto into = std::make_shared<BarrierPayoff>("VANILLA", boost::posix_time::not_a_date_time, nullptr,
                                                      std::make_shared<PayoffStructure>(OptionType::Call, 100.0));
    auto up = std::make_shared<BarrierDefinition>(kVal, kOneYear, into, 130.0, true);
    auto down = std::make_shared<BarrierDefinition>(kVal, kOneYear, into, 75.0, true);
    const auto spec = product(std::make_shared<PayoffStructure>(0.0), kOneYear,
                              std::make_shared<BarrierSchedule>(BarrierSchedule::Barriers{up}, BarrierSchedule::Barriers{down}));
    TessrinTest::LogCapture log(Zureduzad::DEBUG);
    pdePrice(s, spec, grid(30, 60));
    const std::string text = log.text();
    EXPECT_EQ(text.find("VANILLA not found in cache") == std::string::npos, false);
    EXPECT_EQ(text.find("VANILLA found in cache.") == std::string::npos, false);
}

// A grid of five times and five spots on which boundary conditions are
// computed, with the memo of nested products they may need.
struct ConditionsGrid {
    const Curves s = makeMarket(Market());
    const std::shared_ptr<DayCounter> dc = std::make_shared<DayCounter>(DayCounter::Act365Fixed);
    const Grid1D time{std::vector<double>{0.0, 0.25, 0.5, 0.75, 1.0}};
    const Grid1D spots{std::vector<double>{50.0, 80.0, 100.0, 120.0, 150.0}};
    LocalVolPdePricer::Matrix m;
    LocalVolPdePricer::Modifiers none;
    const Zureduzad::Numerics::FiniteDifference::PdeStepRates rates;
    LocalVolPdePricer::Cache cache{kVal, time, spots, spots, m, m, m, m, rates, s.dsc, dc, none, 3, false, 0.0};
    LocalVolPdePricer::CashflowMap cashflows;
    LocalVolPdePricer::ObservationMap observations;
};

TEST(LocalVolPdePricer, BarrierConditions) {
    ConditionsGrid g;
    const Curves& s = g.s;
    const auto& dc = g.dc;
    const Grid1D& time = g.time;
    const Grid1D& spots = g.spots;
    LocalVolPdePricer::Cache& cache = g.cache;
    LocalVolPdePricer::CashflowMap& cashflows = g.cashflows;
    LocalVolPdePricer::ObservationMap& observations = g.observations;
    std::vector<Zureduzad::Numerics::FiniteDifference::BoundaryCondition1D> conditions;
    using Zureduzad::Numerics::FiniteDifference::BoundaryConditionType;
    // No barriers: the plain condition at the grid end, linear in the spot.
    LocalVolPdePricer::computeBoundaryConditions(conditions, kVal, spots, time, {}, s.dsc, false, dc, cache, false,
                                                 cashflows, observations);
    ASSERT_EQ(conditions.size(), 4u);
    for (const auto& c : conditions) {
        EXPECT_EQ(c.type, BoundaryConditionType::LinearInSpot);
        EXPECT_EQ(c.gridIndex, 4u);
    }
    // A rebate of 3 on a down barrier at 80 from about 0.25 to 0.75 years.
    const auto rebate = std::make_shared<BarrierPayoff>("R", boost::posix_time::not_a_date_time, nullptr,
                                                        std::make_shared<PayoffStructure>(3.0));
    const ptime from = dc->date(kVal, 0.25), to = dc->date(kVal, 0.75);
    LocalVolPdePricer::computeBoundaryConditions(
        conditions, kVal, spots, time, {std::make_shared<BarrierDefinition>(from, to, rebate, 80.0, true)}, s.dsc, true,
        dc, cache, false, cashflows, observations);
    EXPECT_EQ(conditions[0].type, BoundaryConditionType::LinearInSpot);
    for (std::size_t m : {1, 2, 3}) {
        EXPECT_EQ(conditions[m].type, BoundaryConditionType::Dirichlet) << m;
        EXPECT_EQ(conditions[m].gridIndex, 1u);
        EXPECT_EQ(conditions[m].values, std::vector<double>(2, 3.0));
    }
    // A level on no node: ignored, or refused when asked for.
    const auto off = std::make_shared<BarrierDefinition>(from, to, rebate, 90.0, true);
    LocalVolPdePricer::computeBoundaryConditions(conditions, kVal, spots, time, {off}, s.dsc, true, dc, cache, false,
                                                 cashflows, observations);
    EXPECT_EQ(conditions[2].type, BoundaryConditionType::LinearInSpot);
    EXPECT_RAISES(LocalVolPdePricer::computeBoundaryConditions(conditions, kVal, spots, time, {off}, s.dsc, true, dc,
                                                               cache, true, cashflows, observations),
                  "Exception Barrier level 90 not included in spot grid");
    // A non-callable rebate at level 0 on one date is a cash flow.
    const ptime once = dc->date(kVal, 0.5);
    LocalVolPdePricer::computeBoundaryConditions(
        conditions, kVal, spots, time, {std::make_shared<BarrierDefinition>(once, once, rebate, 0.0, false)}, s.dsc,
        false, dc, cache, true, cashflows, observations);
    ASSERT_EQ(cashflows.size(), 1u);
    EXPECT_EQ(cashflows.begin()->first, 2u);
    EXPECT_RAISES(LocalVolPdePricer::computeBoundaryConditions(
                      conditions, kVal, spots, time,
                      {std::make_shared<BarrierDefinition>(once, once, rebate, 100.0, false)}, s.dsc, false, dc, cache,
                      true, cashflows, observations),
                  "Exception Non-Callable barriers are not yet implemented");
}

// Two cash flows on one date are both paid: the second once replaced the
// first in the date's map.
TEST(LocalVolPdePricer, CashFlowsOfOneDateAreAllPaid) {
    ConditionsGrid g;
    std::vector<Zureduzad::Numerics::FiniteDifference::BoundaryCondition1D> conditions;
    const ptime once = g.dc->date(kVal, 0.5);
    auto paying = [&](double amount) {
        const auto rebate = std::make_shared<BarrierPayoff>("R", boost::posix_time::not_a_date_time, nullptr,
                                                            std::make_shared<PayoffStructure>(amount));
        return std::make_shared<BarrierDefinition>(once, once, rebate, 0.0, false);
    };
    LocalVolPdePricer::computeBoundaryConditions(conditions, kVal, g.spots, g.time, {paying(3.0), paying(2.0)},
                                                 g.s.dsc, false, g.dc, g.cache, true, g.cashflows, g.observations);
    ASSERT_EQ(g.cashflows.size(), 1u);
    ASSERT_EQ(g.cashflows.begin()->first, 2u);
    std::vector<double> slice(5, 1.0);
    g.cashflows.begin()->second->modify(slice, g.spots, Grid1D(std::vector<double>{0, 1, 2, 3, 4, 5}), g.spots);
    EXPECT_EQ(slice, std::vector<double>(5, 6.0));
}

// The wanted node count is the steps per year times T, but a full year's
// count below one year; the generator then adds the refinement before the
// expiry (to a tenth of the uniform step over 0.225 years, or 0.225 T below
// one year), about width * ln(10) / step nodes more than a uniform grid.
TEST(LocalVolPdePricer, TimeGridNodeCounts) {
    const Curves s = makeMarket(Market());
    struct Case {
        int days;
        int stepsPerYear;
        unsigned wanted;
    };
    const Case cases[] = {{365 / 4, 60, 60}, {365 + 365 / 2, 60, 89}, {730 - 1, 60, 119}, {365, 200, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        const ptime expiry = kVal + boost::gregorian::days(c.days);
        const double T = DayCounter(DayCounter::Act365Fixed).yf(kVal, expiry);
        Grid1D time;
        std::string text;
        {
            TessrinTest::LogCapture log(Zureduzad::DEBUG);
            LocalVolPdePricer::computeTimeGrid(time, kVal, expiry, nullptr, s.vol, c.stepsPerYear, nullptr);
            text = log.text();
        }
        EXPECT_NE(text.find("LocalVolPdePricer::computeTimeGrid: Compute timegrid with 2 targetpoints and " +
                            std::to_string(c.wanted) + " nTimePoints"),
                  std::string::npos)
            << text;
        // The same targets handed to the generator directly.
        std::vector<Zureduzad::Numerics::Grid::TargetGridPoint> targets(2);
        targets[0].location = 0.0;
        targets[0].factor = 0.0;
        targets[1].location = T;
        targets[1].width = T > 1.0 ? 0.25 : 0.25 * T;
        targets[1].base = 0.1;
        Grid1D expected;
        Zureduzad::Numerics::Grid::GridGenerator1D::generate(expected, targets, c.wanted,
                                                            Zureduzad::Numerics::Grid::GridGenerator1D::LEFT_SIDE);
        EXPECT_EQ(time.getGridPoints(), expected.getGridPoints());
        // Node count of the spacing rule: uniform up to 0.9 widths before the
        // expiry, then the step falls linearly to a tenth of it.
        const double dx = T / (c.wanted - 1), width = targets[1].width;
        const double estimate = (T - 0.9 * width) / dx + width * std::log(10.0) / dx + 1.0;
        EXPECT_NEAR(static_cast<double>(time.size()), estimate, 2.0);
    }
    // The reference grid of 200 steps per year over one year: 270 time nodes.
    Grid1D time;
    LocalVolPdePricer::computeTimeGrid(time, kVal, kOneYear, nullptr, s.vol, 200, nullptr);
    EXPECT_EQ(time.size(), 270u);
}

// On a smile the time grid is graded towards the valuation date, with about
// as many steps: the time is 2 s^3 over the first half of the generator's
// variable s (the first step of a one-year grid at 60 a year is about 1e-5
// years against 1/59 on a flat surface) and the steps are 1.5 uniform ones
// after, down to the uniform grid's shortest before the expiry. Every event
// stays a node at its own time, none comes closer than about half a minute to
// the one before (the day counters measure whole seconds), also at 5000 steps
// a year, and a surface without a smile keeps its uniform grid.
TEST(LocalVolPdePricer, TimeGridOnASmileIsGradedTowardsTheValuationDate) {
    const Curves flat = makeMarket(Market()), smile = smileMarket(false);
    Grid1D graded, uniform;
    LocalVolPdePricer::computeTimeGrid(graded, kVal, kOneYear, nullptr, smile.vol, 60, nullptr);
    LocalVolPdePricer::computeTimeGrid(uniform, kVal, kOneYear, nullptr, flat.vol, 60, nullptr);
    // Uniform steps of about 1/59 on the flat surface; on the smile the
    // first steps grow as the cube of their count.
    EXPECT_NEAR(uniform[1] * 59.0, 1.0, 0.05);
    EXPECT_LT(graded[1], 1e-3 * uniform[1]);
    EXPECT_NEAR(graded[2] / graded[1], 8.0, 1e-9);
    EXPECT_NEAR(graded[3] / graded[1], 27.0, 1e-9);
    EXPECT_EQ(graded[graded.size() - 1], 1.0);
    // Beyond the first half, before the expiry's refinement: 1.5 uniform
    // steps; before the expiry the same shortest steps as the uniform grid.
    const std::size_t mid = graded.getLeftIndex(0.6, 0);
    EXPECT_NEAR((graded[mid + 1] - graded[mid]) / uniform[1], 1.5, 0.02);
    EXPECT_NEAR((graded[graded.size() - 1] - graded[graded.size() - 2]) /
                    (uniform[uniform.size() - 1] - uniform[uniform.size() - 2]),
                1.0, 0.05);
    const DayCounter dc(DayCounter::Act365Fixed);
    const ptime event = time_from_string("2024-04-01 00:00:00"), soon = kVal + boost::posix_time::hours(6);
    const auto call = std::make_shared<PayoffStructure>(OptionType::Call, 110.0);
    const auto exercise = std::make_shared<ExerciseSchedule>(
        std::vector<ptime>{soon, event}, std::vector<ptime>{soon, event},
        std::vector<std::shared_ptr<PayoffStructure> >{call, call});
    for (int stepsPerYear : {60, 5000}) {
        SCOPED_TRACE(stepsPerYear);
        LocalVolPdePricer::computeTimeGrid(graded, kVal, kOneYear, nullptr, smile.vol, stepsPerYear, exercise);
        LocalVolPdePricer::computeTimeGrid(uniform, kVal, kOneYear, nullptr, flat.vol, stepsPerYear, exercise);
        EXPECT_EQ(graded[0], 0.0);
        EXPECT_EQ(graded[graded.size() - 1], 1.0);
        for (const ptime& d : {soon, event}) {
            const double t = dc.yf(kVal, d);
            EXPECT_NE(std::find(graded.getGridPoints().begin(), graded.getGridPoints().end(), t),
                      graded.getGridPoints().end())
                << t;
        }
        double shortest = 1.0;
        for (std::size_t i = 1; i < graded.size(); ++i) shortest = std::min(shortest, graded[i] - graded[i - 1]);
        EXPECT_GE(shortest, 1e-6);
        EXPECT_LE(graded.size(), uniform.size() + 2);
        EXPECT_GE(graded.size(), uniform.size() * 9 / 10);
    }
    // Priced at 5000 steps a year: the same as at 2000.
    const auto spec = product(std::make_shared<PayoffStructure>(OptionType::Put, 80.0), kOneYear);
    EXPECT_NEAR(pdePrice(smile, spec, grid(5000, 200)), pdePrice(smile, spec, grid(2000, 200)), 1e-6);
}

// Spot grids of one nominal size have one node count whatever the spot, the
// strike, the barriers or the volatility (so that one pricing's matrices fit
// the next), at least the generator's 511 nodes for 400 steps with the strike
// at the spot, and keep their critical spots as nodes.
// The exercise values bend where a conversion into two shares meets a call
// or put price (at half of it) and at a put's strike; those spots become
// nodes of the spot grid.
TEST(LocalVolPdePricer, ExerciseKinksAreSpotNodes) {
    const ptime from = kVal, to = kOneYear;
    const ExerciseSchedule exercise(
        std::vector<ptime>{from, from, from, from}, std::vector<ptime>{to, to, to, to},
        std::vector<std::shared_ptr<PayoffStructure> >{std::make_shared<PayoffStructure>(OptionType::LongStock, 2.0),
                                                        std::make_shared<PayoffStructure>(OptionType::ShortRebate, 230.0),
                                                        std::make_shared<PayoffStructure>(OptionType::Rebate, 204.0),
                                                        std::make_shared<PayoffStructure>(OptionType::Put, 90.0)});
    const std::vector<double> kinks = LocalVolPdePricer::exerciseKinkSpots(exercise);
    Grid1D logSpot, spot;
    LocalVolPdePricer::computeLogSpotAndSpotGrid(logSpot, spot, 100.0, nullptr, std::make_shared<PayoffStructure>(100.0),
                                                 1.0, 4.0, 5.0, 200, 0.25, {}, false, kinks);
    auto holds = [](const std::vector<double>& points, double k) {
        return std::any_of(points.begin(), points.end(), [k](double s) { return std::fabs(s - k) < 1e-9 * k; });
    };
    for (double k : {90.0, 102.0, 115.0}) {
        EXPECT_TRUE(holds(kinks, k)) << k;
        EXPECT_TRUE(holds(spot.getGridPoints(), k)) << k;
    }
}

TEST(LocalVolPdePricer, SpotGridsOfOneNominalSizeHaveOneNodeCount) {
    struct Case {
        double spot, strike, barrier, vol;
    };
    const std::vector<Case> cases{{100.0, 100.0, 0.0, 0.4}, {36.0, 40.0, 0.0, 0.4}, {80.0, 120.0, 0.0, 0.4},
                                  {100.0, 110.0, 80.0, 0.4}, {100.0, 100.0, 0.0, 2.0}, {150.0, 60.0, 0.0, 0.9}};
    std::size_t count = 0;
    for (const Case& c : cases) {
        Grid1D logSpot, spot;
        LocalVolPdePricer::computeLogSpotAndSpotGrid(
            logSpot, spot, c.spot, c.barrier > 0.0 ? knockOut(c.barrier, true) : nullptr,
            std::make_shared<PayoffStructure>(OptionType::Put, c.strike), 1.0, 4.0, 5.0, 400, c.vol);
        if (count == 0) count = spot.size();
        EXPECT_EQ(spot.size(), count) << c.spot << " " << c.strike;
        EXPECT_EQ(logSpot.size(), count);
        for (double level : {c.spot, c.strike, c.barrier}) {
            if (level <= 0.0) continue;
            bool found = false;
            for (std::size_t j = 0; j < spot.size(); ++j) found = found || std::fabs(spot[j] - level) < 1e-9;
            EXPECT_TRUE(found) << level;
        }
        for (std::size_t j = 1; j < logSpot.size(); ++j) ASSERT_GT(logSpot[j], logSpot[j - 1]);
    }
    EXPECT_GE(count, 511u);
}

// Below twelve hours to expiry a barrier on no spot node is ignored even when
// the parameter asks for an error, in nested solves as well; from twelve
// hours on it is refused.
TEST(LocalVolPdePricer, ShortProductsIgnoreBarriersOffTheGrid) {
    const Curves s = makeMarket(Market());
    auto outOfGrid = [](const ptime& expiry) {
        // An up-and-out at 200, far outside the spot band of a short product.
        const auto ko = std::make_shared<BarrierPayoff>("KO", boost::posix_time::not_a_date_time, nullptr,
                                                        std::make_shared<PayoffStructure>(0.0));
        return std::make_shared<BarrierSchedule>(
            BarrierSchedule::Barriers{std::make_shared<BarrierDefinition>(kVal, expiry, ko, 200.0, true)},
            BarrierSchedule::Barriers{});
    };
    auto nested = [&](const ptime& expiry) {
        // A down barrier at 99 that knocks into a call carrying the barrier at 200.
        const auto into = std::make_shared<BarrierPayoff>(
            "KI", boost::posix_time::not_a_date_time, outOfGrid(expiry),
            std::make_shared<PayoffStructure>(OptionType::Call, 100.0));
        return std::make_shared<BarrierSchedule>(
            BarrierSchedule::Barriers{},
            BarrierSchedule::Barriers{std::make_shared<BarrierDefinition>(kVal, expiry, into, 99.0, true)});
    };
    const auto call = std::make_shared<PayoffStructure>(OptionType::Call, 100.0);
    const auto zero = std::make_shared<PayoffStructure>(0.0);
    for (bool inNestedSolve : {false, true}) {
        SCOPED_TRACE(inNestedSolve ? "nested" : "outer");
        auto spec = [&](const ptime& expiry) {
            return inNestedSolve ? product(zero, expiry, nested(expiry)) : product(call, expiry, outOfGrid(expiry));
        };
        PdePricingParameter strict = grid(60, 100), lenient = grid(60, 100);
        strict.exceptionBarrierNotInGrid = true;
        const ptime sixHours = kVal + boost::posix_time::hours(6);
        const double price = pdePrice(s, spec(sixHours), strict);
        EXPECT_TRUE(std::isfinite(price));
        EXPECT_EQ(price, pdePrice(s, spec(sixHours), lenient));
        for (const ptime& expiry : {kVal + boost::posix_time::hours(12), kVal + boost::gregorian::days(3)}) {
            EXPECT_RAISES(pdePrice(s, spec(expiry), strict), "Exception Barrier level 200 not included in spot grid");
            EXPECT_NO_THROW(pdePrice(s, spec(expiry), lenient));
        }
    }
}

// ---- quanto through the managers ----

namespace {
class QuantoSpots : public SpotInterface {
public:
    double getReferenceSpot(const std::string& udl, const ptime&) const override { return udl == "UDL" ? 100.0 : -1.0; }
};
}  // namespace

// An underlying in USD paid in EUR: the pricing data takes the USD/EUR
// volatility and the quanto correlation from the market-data manager, which
// falls back to -0.3 with a WARNING naming the underlying and the currency;
// the price is Black on the forward moved by -rho sigma sigmaFx T.
TEST(LocalVolPdePricer, QuantoPricingThroughTheMarketDataManager) {
    const auto mkt = std::make_shared<InMemoryInterface>(false), env = std::make_shared<InMemoryInterface>(false);
    mkt->addObject(std::make_shared<DiscountCurve>("USD-IR", kVal, 0.04, DayCounter::Act365Fixed));
    mkt->addObject(std::make_shared<DiscountCurve>("EUR-DSC", kVal, 0.02, DayCounter::Act365Fixed));
    auto placeholder = std::make_shared<FxForwardCurve>(kVal, 1.0, nullptr, nullptr, nullptr);
    mkt->addObject(std::make_shared<VolatilitySurface>("UDL-VOL", kVal, placeholder, DayCounter::Act365Fixed, 0.25));
    mkt->addObject(std::make_shared<VolatilitySurface>("USDEUR-VOL", kVal, placeholder, DayCounter::Act365Fixed, 0.12));
    auto equity = std::make_shared<EquityUnderlying>("UDL");
    equity->setCurrency("USD");
    equity->irKey = "USD-IR";
    equity->volKey = "UDL-VOL";
    env->addObject(equity);
    auto fx = std::make_shared<FxUnderlying>("USDEUR");
    fx->setCurrency("EUR");
    fx->setBaseCurrency("USD");
    fx->volKey = "USDEUR-VOL";
    env->addObject(fx);
    env->addObject(std::make_shared<CurrencyFxUnderlyingMapping>("USD:EUR", "USDEUR"));
    env->addObject(std::make_shared<IssuerDiscountMapping>("ISS:EUR:SENIOR_UNSECURED", "EUR-DSC", ""));
    const MarketDataManager mdm(mkt, env, std::make_shared<QuantoSpots>(), kVal, false);
    const ParameterManager pm;

    const auto spec = std::make_shared<BarrierSpecification>(
        "QTO", "ISS", SecuritizationLevel::SENIOR_UNSECURED, Currency("EUR"), "UDL", kOneYear, nullptr,
        std::make_shared<PayoffStructure>(OptionType::Call, 100.0), 1.0, nullptr, "", 0, 0,
        BarrierSpecification::StringMap(), "EUROPEAN_PV_QUANTO");
    CalibrationStorage storage;
    const LocalVolPdePricer pricer;
    std::shared_ptr<BasePricingData> gathered;
    std::string text;
    {
        TessrinTest::LogCapture log(Zureduzad::WARNING);
        gathered = pricer.getPricingData(storage, kVal, spec, mdm, pm, std::make_shared<PricingRequest>());
        text = log.text();
    }
    const auto data = std::dynamic_pointer_cast<const LocalVolPdePricingData>(gathered);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->qtoCorr, -0.3);
    EXPECT_NE(text.find("using the fixed quanto correlation -0.3 for underlyings UDL and currency EUR"),
              std::string::npos)
        << text;
    ASSERT_TRUE(data->fxVol);
    EXPECT_DOUBLE_EQ(data->fxVol->calcImpliedVol(kVal, kOneYear, 1.0), 0.12);
    EXPECT_EQ(data->param->getObjectId(), "PdePricingParameter_DEFAULT");
    data->validate();

    PricingResults results;
    pricer.priceImpl(results, data);
    // The same product priced with the inputs given by hand.
    PricingResults byHand;
    LocalVolPdePricer::price(byHand, kVal, data->spec, data->vol, data->dsc, PricingRequest(), *data->param,
                             data->fxVol, -0.3);
    EXPECT_EQ(results.getPrice(), byHand.getPrice());
    const double F = 100.0 * std::exp(0.04) * std::exp(0.3 * 0.25 * 0.12);
    const double exact = black(100.0, 1.0, F, 0.25, true) * std::exp(-0.02);
    EXPECT_NEAR(results.getPrice() / exact - 1.0, 0.0, 2e-3);
    // Without the quanto adjustment the price is visibly lower.
    PricingResults plain;
    LocalVolPdePricer::price(plain, kVal, data->spec, data->vol, data->dsc, PricingRequest(), *data->param, nullptr,
                             0.0);
    EXPECT_GT(results.getPrice() - plain.getPrice(), 0.4);

    // A stored correlation object is asked first; its queries are not
    // implemented, so the gathering fails rather than falling back.
    mkt->addObject(std::make_shared<CorrelationObject>("DEFAULT_CORRELATION", kVal));
    EXPECT_RAISES(pricer.getPricingData(storage, kVal, spec, mdm, pm, std::make_shared<PricingRequest>()),
                  "Exception Not yet implemented!");
}

// A quanto correlation outside [-1, 1] (1.5 priced a quanto call at 10.54,
// -1e300 at not-a-number) and a rate shift of 0 with rho requested (a rho of
// not-a-number) are refused before anything is solved; the bounds are kept.
TEST(LocalVolPdePricer, RefusesCorrelationsOutsideMinusOneToOneAndAZeroRateShift) {
    const Curves s = makeMarket(Market());
    const auto fxFwd = std::make_shared<EquityForwardCurve>(kVal, 1.1, nullptr, nullptr, nullptr, nullptr, false);
    const auto fxVol = std::make_shared<VolatilitySurface>("FXVOL", kVal, fxFwd, DayCounter::Act365Fixed, 0.1);
    const auto spec = product(std::make_shared<PayoffStructure>(OptionType::Call, 100.0), kOneYear);
    for (double rho : {1.5, -1.0000001, -1e300, std::nan("")}) {
        PricingResults results;
        const std::string error = TessrinTest::quietErrorOf([&] {
            LocalVolPdePricer::price(results, kVal, spec, s.vol, s.dsc, PricingRequest(), grid(30, 60), fxVol, rho);
        });
        EXPECT_NE(error.find("LocalVolPdePricer::price: PDE the quanto correlation must be a finite number in [-1, "
                             "1], is "),
                  std::string::npos)
            << rho << " " << error;
        EXPECT_EQ(results.getResults().count(PricingResults::makeKey(PricingResults::PRICE, "", "")), 0u);
    }
    for (double rho : {-1.0, 1.0}) {
        PricingResults results;
        LocalVolPdePricer::price(results, kVal, spec, s.vol, s.dsc, PricingRequest(), grid(30, 60), fxVol, rho);
        EXPECT_TRUE(std::isfinite(results.getPrice())) << rho;
    }
    PricingRequest rho;
    rho.rho_ = true;
    for (double shift : {0.0, -1e-4, std::nan("")}) {
        PdePricingParameter param = grid(30, 60);
        param.rateShift = shift;
        const std::string error = TessrinTest::quietErrorOf([&] {
            PricingResults results;
            LocalVolPdePricer::price(results, kVal, spec, s.vol, s.dsc, rho, param, nullptr, 0.0);
        });
        EXPECT_NE(error.find("LocalVolPdePricer::price: PDE rateShift must be a positive finite number when rho is "
                             "requested, got "),
                  std::string::npos)
            << shift << " " << error;
        // Without rho the shift is not read.
        PricingResults results;
        LocalVolPdePricer::price(results, kVal, spec, s.vol, s.dsc, PricingRequest(), param, nullptr, 0.0);
        EXPECT_TRUE(std::isfinite(results.getPrice()));
    }
}

TEST(LocalVolPdePricer, VannaNeedsDeltaAndVega) {
    const Curves s = makeMarket(Market());
    PricingRequest request;
    request.delta_ = request.vanna_ = true;
    PricingResults results;
    EXPECT_RAISES(LocalVolPdePricer::price(results, kVal,
                                           product(std::make_shared<PayoffStructure>(OptionType::Call, 100.0), kOneYear),
                                           s.vol, s.dsc, request, grid(30, 60), nullptr, 0.0),
                  "Exception Vanna calculation aborted! Vanna calculation needs delta/gamma and vega calculation!");
    EXPECT_EQ(results.getResults().count(PricingResults::makeKey(PricingResults::DELTA, "UDL", "")), 1u);
}

// A flat surface takes its volatility as local volatility directly; the
// general differencing of the implied variance (reached through a surface
// shifted by nothing) gives the same coefficients.
TEST(LocalVolPdePricer, FlatSurfacesGiveTheCoefficientsOfTheGeneralPath) {
    const Curves s = makeMarket(Market());
    Grid1D time, logSpot, spot;
    LocalVolPdePricer::computeTimeGrid(time, kVal, kOneYear, nullptr, s.vol, 30, nullptr);
    LocalVolPdePricer::computeLogSpotAndSpotGrid(logSpot, spot, 100.0, nullptr,
                                                 std::make_shared<PayoffStructure>(OptionType::Call, 100.0), 1.0, 4.0,
                                                 5.0, 60);
    LocalVolPdePricer::Matrix diff, conv, reac, diffGeneral, convGeneral, reacGeneral, localVol;
    Zureduzad::Numerics::FiniteDifference::PdeStepRates rates;
    LocalVolPdePricer::computePdeCoefficients(diff, conv, reac, rates, localVol, kVal, 100.0, time, spot, s.vol, s.dsc,
                                              nullptr, 0.0);
    LocalVolPdePricer::computePdeCoefficients(diffGeneral, convGeneral, reacGeneral, rates, localVol, kVal, 100.0,
                                              time, spot, std::make_shared<VolatilitySurfaceShifted>(s.vol, 0.0),
                                              s.dsc, nullptr, 0.0);
    // The flat surface has one row for all steps, the general path one per
    // step; neither has a reaction (the rates are the steps').
    ASSERT_EQ(diff.size1(), 1u);
    ASSERT_EQ(diffGeneral.size1(), time.size() - 1);
    ASSERT_EQ(diff.size2(), diffGeneral.size2());
    EXPECT_EQ(reac.size1() + reacGeneral.size1(), 0u);
    for (std::size_t i = 0; i + 1 < time.size(); ++i) {
        for (std::size_t j = 0; j < spot.size(); ++j) {
            EXPECT_NEAR(diff(0, j), 0.5 * 0.25 * 0.25, 1e-15);
            EXPECT_NEAR(diff(0, j), diffGeneral(i, j), 1e-12) << i << " " << j;
            EXPECT_NEAR(conv(0, j), convGeneral(i, j), 1e-12) << i << " " << j;
        }
    }
    // The steps' rates: r + h - b and -(d + h) over each step, the drift
    // weighted by the fitted inverse slope of the grid.
    ASSERT_EQ(rates.drift.size(), time.size() - 1);
    for (std::size_t k = 0; k + 1 < time.size(); ++k) {
        EXPECT_NEAR(rates.drift[k], 0.03 - 0.01, 1e-12) << k;
        EXPECT_NEAR(rates.reaction[k], -0.03, 1e-12) << k;
    }
    EXPECT_TRUE(rates.sourceScale.empty());
}

// ---- diagnostic files at FILE_OUTPUT ----

// The matrices go to regular files only: a folder or a link of a file's name
// is left as it was, the failure is logged, and the pricing goes on.
TEST(LocalVolPdePricer, DiagnosticFilesNeverFollowLinksAndNeverStopThePricing) {
    TessrinTest::InTempFolder folder;
    const std::string outside = folder.dir().file("outside.txt");
    {
        std::ofstream(outside) << "keep";
    }
    ASSERT_EQ(::mkdir(folder.dir().file("diff.txt").c_str(), 0700), 0);
    ASSERT_EQ(::symlink(outside.c_str(), folder.dir().file("conv.txt").c_str()), 0);
    const Curves s = makeMarket(Market());
    const auto spec = product(std::make_shared<PayoffStructure>(OptionType::Call, 100.0), kOneYear);
    double price = 0.0;
    std::string log;
    {
        TessrinTest::LogCapture capture(Zureduzad::FILE_OUTPUT);
        price = pdePrice(s, spec, grid(20, 40));
        log = capture.text();
    }
    EXPECT_NEAR(price, pdePrice(s, spec, grid(20, 40)), 1e-12);
    struct stat info;
    ASSERT_EQ(::lstat(folder.dir().file("diff.txt").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    ASSERT_EQ(::lstat(folder.dir().file("conv.txt").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    std::stringstream kept;
    kept << std::ifstream(outside).rdbuf();
    EXPECT_EQ(kept.str(), "keep");
    EXPECT_NE(log.find("diff.txt"), std::string::npos);
    EXPECT_NE(log.find("conv.txt"), std::string::npos);
    // The other files are written whole: the reaction matrix has one row per
    // time node, the price surface too.
    for (const char* name : {"reac.txt", "price.txt", "timeGrid.txt", "spotGrid.txt"}) {
        ASSERT_EQ(::lstat(folder.dir().file(name).c_str(), &info), 0) << name;
        EXPECT_TRUE(S_ISREG(info.st_mode)) << name;
        EXPECT_GT(info.st_size, 0) << name;
    }
}

}  // namespace LocalVolPdePricerTestUnit
}  // namespace
