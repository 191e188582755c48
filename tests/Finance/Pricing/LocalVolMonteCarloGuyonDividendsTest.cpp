// A Guyon local-correlation basket whose index is a name that pays large
// dividends: the index weights must follow each dividend at its own time, so
// that the index is the name with its dividends reinvested. The index name
// barely moves (0.1 % volatility, no rates), so that reinvested it stays at
// 100 on every path; the mixing weight is 1 from 99.5 to 100.5 and 0.1
// outside 98 to 102, so the two names of the basket keep their base
// correlation exactly when the dividends are followed, and come out far more
// correlated when they are booked a step early, lumped or not reinvested in
// full. With correlation 0.3 the basket call has a value that one integral
// gives.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/DividendTable.h"
#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/MarketData/VolatilitySurface.h"
#include "Finance/Model/CorrelationModelLocalGuyon.h"
#include "Finance/Pricing/LocalVolMonteCarloPricer.h"
#include "Finance/Pricing/LocalVolMonteCarloPricingData.h"
#include "Finance/Specification/RainbowSpecification.h"
#include "Numerics/Functions/GridFunction1D.h"
#include "Numerics/Grid/Grid1D.h"
#include "support/LogCapture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace LocalVolMonteCarloGuyonDividendsTestUnit {

using namespace Zureduzad::Finance;
using Matrix = Zureduzad::Numerics::LinearAlgebra::Matrix;
using Zureduzad::Numerics::Grid::Grid1D;
using boost::gregorian::days;
using boost::posix_time::ptime;

const ptime kVal(boost::gregorian::date(2024, 1, 15));
// 365 days: one year of Act365Fixed.
const ptime kExpiry(boost::gregorian::date(2025, 1, 14));
constexpr double kVol = 0.25, kRho = 0.3, kStrike = 200.0;

struct Dividend {
    int day;  // ex-date, days after kVal
    double cash, yield;
};

std::shared_ptr<const VolatilitySurface> surface(const std::string& id, double vol,
                                                 const std::vector<Dividend>& dividends) {
    std::shared_ptr<DividendTable> div;
    if (!dividends.empty()) {
        std::vector<ptime> exDates;
        std::vector<double> cash, yield;
        for (const Dividend& d : dividends) {
            exDates.push_back(kVal + days(d.day));
            cash.push_back(d.cash);
            yield.push_back(d.yield);
        }
        div = std::make_shared<DividendTable>(id + "-DIV", kVal, exDates, yield, cash,
                                              std::vector<double>(dividends.size(), 1.0), std::vector<ptime>{});
    }
    auto fwd = std::make_shared<EquityForwardCurve>(id + "-FWD", kVal, 100.0, nullptr, nullptr, div, nullptr, false);
    return std::make_shared<VolatilitySurface>(id + "-VOL", kVal, fwd, DayCounter::Act365Fixed, vol);
}

// Base correlation 0.3 between A and B, none with the index name C; the
// mixing weight over the index level C times its weight.
std::shared_ptr<const CorrelationModelLocalGuyon> model() {
    Matrix base(3, 3, 0.0), worst(3, 3, 0.9);
    for (std::size_t i = 0; i < 3; ++i) base(i, i) = worst(i, i) = 1.0;
    base(0, 1) = base(1, 0) = kRho;
    Matrix lambda(1, 4);
    lambda(0, 0) = 0.1;
    lambda(0, 1) = 1.0;
    lambda(0, 2) = 1.0;
    lambda(0, 3) = 0.1;
    return std::make_shared<CorrelationModelLocalGuyon>(base, worst, lambda, std::vector<double>{0.0},
                                                        std::vector<double>{98.0, 99.5, 100.5, 102.0}, "C",
                                                        std::vector<std::string>{"A", "B", "C"},
                                                        std::vector<double>{0.0, 0.0, 1.0});
}

// The call on A + B struck at 200, paid at the expiry (C is in the basket at weight 0).
std::shared_ptr<const RainbowSpecification> basketCall() {
    const std::vector<std::string> ids{"A", "B", "C"};
    const auto aggregation = RainbowUnderlyingSpec::createAsian(ids, {1.0, 1.0, 0.0}, {kExpiry},
                                                                RainbowUnderlyingSpec::PastFixings());
    auto payoff = std::make_shared<Zureduzad::Numerics::Functions::GridFunction1D>(
        Grid1D(std::vector<double>{kStrike - 1.0, kStrike}), std::vector<double>{-1.0, 0.0},
        Zureduzad::Numerics::Interpolation::LINEAR, Zureduzad::Numerics::Extrapolation::LINEAR);
    auto barrier = std::make_shared<RainbowBarrierSpec>(kExpiry, kExpiry, std::vector<ptime>(), kStrike,
                                                        std::numeric_limits<double>::max(), 0,
                                                        RainbowBarrierSpec::Activations(), true, payoff, nullptr,
                                                        kExpiry, ptime(), 0.0);
    return std::make_shared<RainbowSpecification>("BASKET", "ISS", "SENIOR_UNSECURED", "EUR", kExpiry,
                                                  RainbowSpecification::Barriers{barrier},
                                                  RainbowSpecification::Underlyings{aggregation});
}

PricingResults priced(const std::vector<Dividend>& indexDividends) {
    auto d = std::make_shared<LocalVolMonteCarloPricingData>();
    d->valDate = kVal;
    d->pricingRequest = std::make_shared<PricingRequest>();
    d->spec = basketCall();
    d->vols = {surface("A", kVol, {}), surface("B", kVol, {}), surface("C", 0.001, indexDividends)};
    d->underlyings = {"A", "B", "C"};
    d->qtoCorrs.assign(3, 0.0);
    d->fxVols.assign(3, nullptr);
    d->dsc = std::make_shared<DiscountCurve>("EUR-DSC", kVal, 0.0, DayCounter::Act365Fixed);
    auto param = std::make_shared<MonteCarloPricingParameter>();
    param->mcParam.numberOfSimulations = 40000;
    param->mcParam.maxNumThreads = 2;
    param->mcParam.rngSeed = 11;
    param->mcParam.numberOfTimeStepsPerYear = 10;
    d->param = param;
    d->corr = std::make_shared<const Matrix>(model()->baseCorrelationMatrix());
    d->correlationModel = model();
    TessrinTest::LogCapture quiet(Zureduzad::ERROR);
    PricingResults results;
    LocalVolMonteCarloPricer().priceImpl(results, d);
    return results;
}

double normalPdf(double x) { return std::exp(-0.5 * x * x) / std::sqrt(2.0 * M_PI); }
double normalCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// E[(A + B - K)+] for A, B lognormal from 100 with volatility kVol over one
// year and correlation rho, no drift: given A's draw z, B is lognormal with
// forward 100 exp(rho s z - rho^2 s^2 / 2) and total volatility s sqrt(1 -
// rho^2), and its call at K - A is Black's; Simpson's rule over z.
double basketCallValue(double rho) {
    const double s = kVol;
    const auto given = [&](double z) {
        const double a = 100.0 * std::exp(s * z - 0.5 * s * s);
        const double forward = 100.0 * std::exp(rho * s * z - 0.5 * rho * rho * s * s);
        const double v = s * std::sqrt(1.0 - rho * rho), k = kStrike - a;
        if (k <= 0.0) return forward - k;
        const double d1 = (std::log(forward / k) + 0.5 * v * v) / v;
        return forward * normalCdf(d1) - k * normalCdf(d1 - v);
    };
    const int n = 4000;
    const double lo = -9.0, h = 18.0 / n;
    double sum = 0.0;
    for (int i = 0; i <= n; ++i) {
        const double z = lo + i * h;
        const double w = i == 0 || i == n ? 1.0 : i % 2 == 1 ? 4.0 : 2.0;
        sum += w * normalPdf(z) * given(z);
    }
    return sum * h / 3.0;
}

// The integral itself, against its limits: perfect correlation is Black's
// call on 2 A at 200, independence lies below it.
TEST(LocalVolMonteCarloGuyonDividends, ReferenceValueMeetsItsLimits) {
    const double s = kVol;
    const double black = 200.0 * (normalCdf(0.5 * s) - normalCdf(-0.5 * s));
    EXPECT_NEAR(basketCallValue(0.999999), black, 2e-3);
    EXPECT_LT(basketCallValue(0.0), basketCallValue(kRho));
    EXPECT_LT(basketCallValue(kRho), black);
}

// Two 10 % dividends three weeks apart (0.249 and 0.271 years), and a cash
// dividend of 10 with a 10 % one later: reinvested at their own times the
// index stays in the band, and the basket is worth the integral at 0.3
// within three standard errors (16.1005). Booked a step early and lumped
// (0.20 for 1 - 0.9^2), the index left the band for a step and stayed at
// 101.25 after, a correlation of 0.615 (17.90 by the integral, some 15
// standard errors above).
TEST(LocalVolMonteCarloGuyonDividends, BasketMeetsTheIntegralWithTheIndexDividendsReinvestedAtTheirTimes) {
    const double expected = basketCallValue(kRho);
    const std::vector<std::vector<Dividend> > layouts{{{91, 0.0, 0.1}, {99, 0.0, 0.1}},
                                                      {{128, 10.0, 0.0}, {200, 0.0, 0.1}}};
    for (const auto& layout : layouts) {
        const PricingResults results = priced(layout);
        SCOPED_TRACE(testing::Message() << "first ex-date day " << layout.front().day << ": " << results.getPrice()
                                        << " +- " << results.getPriceStdError() << " against " << expected);
        ASSERT_GT(results.getPriceStdError(), 0.0);
        EXPECT_LT(std::fabs(results.getPrice() - expected), 3.0 * results.getPriceStdError());
    }
}

}  // namespace LocalVolMonteCarloGuyonDividendsTestUnit
}  // namespace
