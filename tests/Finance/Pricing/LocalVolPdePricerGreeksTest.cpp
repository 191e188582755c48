// Greeks of the local-volatility PDE on a skewed surface and across
// dividends, valued day after day: gamma against the sticky-moneyness gamma
// of Black at the surface's own volatility (the README's rule: the x-strike
// (K - D) / (F - D) is held when the spot moves), theta against the change of
// the exact price from one day to the next, and, for products without a
// closed form, against the same method on a fine grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/MarketData/DividendTable.h"
#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/Pricing/LocalVolPdePricer.h"
#include "Finance/Specification/BarrierPayoff.h"
#include "Finance/Specification/ExerciseSchedule.h"

namespace {
namespace LocalVolPdePricerGreeksTestUnit {

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;

namespace {

const ptime kStart = boost::posix_time::time_from_string("2024-01-02 00:00:00");
// The dividend goes ex three days after the first valuation date: day 2 is
// the day before the ex-date, day 3 the ex-date.
const int kExDay = 3;

ptime dayOf(int day) { return kStart + boost::gregorian::days(day); }

enum class Dividend { None, Proportional, Cash };

// The amount of a cash dividend and the day it goes ex.
struct CashTerms {
    double amount;
    int exDay;
};
const CashTerms kCash3{3.0, kExDay};
enum class Smile { Ssvi, Flat };

std::string nameOf(Dividend d) {
    return d == Dividend::None ? "no dividend" : d == Dividend::Proportional ? "3 % dividend" : "cash dividend 3";
}

// The market seen from a valuation day, spot given: flat curves (funding 3 %,
// borrow 1 %, discounting 3 %), the dividend while it is ahead, and an SSVI
// surface (rho -0.6, eta 1, gamma 0.5, 22 % at the money) or a flat 25 %.
struct Market {
    std::shared_ptr<EquityForwardCurve> fwd;
    std::shared_ptr<VolatilitySurface> vol;
    std::shared_ptr<DiscountCurve> dsc;
    ptime date;

    Market(int day, double spot, Dividend dividend, Smile smile, const CashTerms& cash = kCash3) : date(dayOf(day)) {
        auto ir = std::make_shared<DiscountCurve>("IR", date, 0.03, DayCounter::Act365Fixed);
        auto bc = std::make_shared<DiscountCurve>("BC", date, 0.01, DayCounter::Act365Fixed);
        std::shared_ptr<DividendTable> div;
        const ptime ex = dayOf(cash.exDay);
        if (dividend != Dividend::None && ex > date)
            div = std::make_shared<DividendTable>(
                "DIV", date, std::vector<ptime>{ex},
                std::vector<double>{dividend == Dividend::Proportional ? 0.03 : 0.0},
                std::vector<double>{dividend == Dividend::Cash ? cash.amount : 0.0}, std::vector<double>{},
                std::vector<ptime>{});
        fwd = std::make_shared<EquityForwardCurve>(date, spot, ir, bc, div, nullptr, false);
        std::vector<ptime> expiries;
        for (int years : {1, 2, 5, 10}) expiries.push_back(kStart + boost::gregorian::days(365 * years));
        vol = smile == Smile::Ssvi
                  ? std::make_shared<VolatilitySurface>("SSVI", date, fwd, DayCounter::Act365Fixed, expiries,
                                                        std::vector<double>(expiries.size(), 0.22), -0.6, 1.0, 0.5)
                  : std::make_shared<VolatilitySurface>("VOL", date, fwd, DayCounter::Act365Fixed, 0.25);
        dsc = std::make_shared<DiscountCurve>("DSC", date, 0.03, DayCounter::Act365Fixed);
    }
};

double normCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

double black(double K, double T, double F, double sigma, bool call) {
    const double sd = sigma * std::sqrt(T);
    const double d1 = std::log(F / K) / sd + 0.5 * sd, d2 = d1 - sd;
    return call ? F * normCdf(d1) - K * normCdf(d2) : K * normCdf(-d2) - F * normCdf(-d1);
}

// The exact price of a European on the day's market at the spot: Black on
// the forward less the cash dividends, at the surface's volatility of the
// x-strike (K - D) / (F - D), discounted.
double exactPrice(int day, double spot, double K, bool call, const ptime& expiry, Dividend dividend, Smile smile,
                  const CashTerms& cash = kCash3) {
    const Market m(day, spot, dividend, smile, cash);
    const double T = (expiry - m.date).hours() / (24.0 * 365.0);
    const double F = m.fwd->value(m.date, expiry), D = m.fwd->discountedFutureCashDivs(m.date, expiry);
    const double sigma = m.vol->calcImpliedVol(m.date, expiry, (K - D) / (F - D));
    return m.dsc->value(m.date, expiry) * black(K - D, T, F - D, sigma, call);
}

// Sticky-moneyness gamma: the exact price's central second difference over
// spots 100 -/+ 0.01 (its own error about 1e-8 of gamma).
double exactGamma(int day, double K, bool call, const ptime& expiry, Dividend dividend, Smile smile,
                  const CashTerms& cash = kCash3) {
    const double h = 0.01;
    return (exactPrice(day, 100.0 + h, K, call, expiry, dividend, smile, cash) -
            2.0 * exactPrice(day, 100.0, K, call, expiry, dividend, smile, cash) +
            exactPrice(day, 100.0 - h, K, call, expiry, dividend, smile, cash)) /
           (h * h);
}

// Theta's reference: the exact price a day later, the spot rolled along its
// forward, less today's.
double exactTheta(int day, double K, bool call, const ptime& expiry, Dividend dividend, Smile smile) {
    const Market today(day, 100.0, dividend, smile);
    const double rolled = today.fwd->value(today.date, dayOf(day + 1));
    return exactPrice(day + 1, rolled, K, call, expiry, dividend, smile) -
           exactPrice(day, 100.0, K, call, expiry, dividend, smile);
}

std::shared_ptr<const BarrierSpecification> product(const std::shared_ptr<PayoffStructure>& payoff, const ptime& expiry,
                                                    const std::shared_ptr<BarrierSchedule>& barriers = nullptr,
                                                    const std::shared_ptr<ExerciseSchedule>& exercise = nullptr) {
    return std::make_shared<BarrierSpecification>("PDE", "ISS", SecuritizationLevel::SENIOR_UNSECURED,
                                                  Currency("EUR"), "UDL", expiry, barriers, payoff, 1.0, exercise, "",
                                                  0, 0, BarrierSpecification::StringMap(), "BARRIER_OTHER");
}

PdePricingParameter grid(std::size_t refine) {
    PdePricingParameter p;
    p.nTimeStepsPerYear *= refine;
    p.nSpotSteps *= refine;
    return p;
}

PricingResults pdeGreeks(int day, const std::shared_ptr<const BarrierSpecification>& spec, Dividend dividend,
                         Smile smile, std::size_t refine, bool theta, const CashTerms& cash = kCash3) {
    const Market m(day, 100.0, dividend, smile, cash);
    PricingRequest request;
    request.delta_ = !theta;
    request.theta_ = theta;
    PricingResults results;
    LocalVolPdePricer::price(results, m.date, spec, m.vol, m.dsc, request, grid(refine), nullptr, 0.0);
    return results;
}

double gammaOf(const PricingResults& results) {
    return results.getResults().at(PricingResults::makeKey(PricingResults::GAMMA, "UDL", "UDL")).first;
}

struct EuropeanCase {
    int days;  // to the expiry from the first valuation date
    bool call;
    double K;
    Dividend dividend;
    Smile smile;
};

std::string labelOf(const EuropeanCase& c) {
    return std::to_string(c.days) + " days, " + (c.call ? "call " : "put ") + std::to_string(c.K) + ", " +
           nameOf(c.dividend) + (c.smile == Smile::Flat ? ", flat 25 %" : ", smile");
}

std::shared_ptr<const BarrierSpecification> europeanOf(const EuropeanCase& c) {
    return product(std::make_shared<PayoffStructure>(c.call ? OptionType::Call : OptionType::Put, c.K),
                   dayOf(c.days));
}


// An SSVI surface (eta 1, gamma 0.5) at the given expiries, at-the-money
// volatilities and rho.
struct SsviTerms {
    std::vector<int> days;  // expiries from the first valuation date
    std::vector<double> atm;
    double rho;
};

// Gamma on a day, spot 100, flat curves (funding 3 %, borrow 1 %,
// discounting 3 %), cash dividends of 4 going ex on days 3 and 185 while
// they are ahead, on the SSVI surface given.
double gammaAcrossTwoCashDividends(int day, const std::shared_ptr<const BarrierSpecification>& spec,
                                   std::size_t refine, const SsviTerms& ssvi) {
    const ptime date = dayOf(day);
    auto ir = std::make_shared<DiscountCurve>("IR", date, 0.03, DayCounter::Act365Fixed);
    auto bc = std::make_shared<DiscountCurve>("BC", date, 0.01, DayCounter::Act365Fixed);
    std::vector<ptime> exDates;
    for (int ex : {kExDay, 185})
        if (dayOf(ex) > date) exDates.push_back(dayOf(ex));
    auto div = std::make_shared<DividendTable>("DIV", date, exDates, std::vector<double>(exDates.size(), 0.0),
                                               std::vector<double>(exDates.size(), 4.0), std::vector<double>{},
                                               std::vector<ptime>{});
    auto fwd = std::make_shared<EquityForwardCurve>(date, 100.0, ir, bc, div, nullptr, false);
    std::vector<ptime> expiries;
    for (int d : ssvi.days) expiries.push_back(dayOf(d));
    auto vol = std::make_shared<VolatilitySurface>("SSVI", date, fwd, DayCounter::Act365Fixed, expiries, ssvi.atm,
                                                   ssvi.rho, 1.0, 0.5);
    auto dsc = std::make_shared<DiscountCurve>("DSC", date, 0.03, DayCounter::Act365Fixed);
    PricingRequest request;
    request.delta_ = true;
    PricingResults results;
    LocalVolPdePricer::price(results, date, spec, vol, dsc, request, grid(refine), nullptr, 0.0);
    return gammaOf(results);
}

}  // namespace

// Gamma at the default grid (60 steps a year, 200 spot steps) on days 0 to 3,
// across the ex-date where there is a dividend: within 3 % of the
// sticky-moneyness gamma, its error changing by less than 2 % of gamma from
// one day to the next. The bumped solves ran on the base grid, so that the
// smile's short-dated local volatility, singular around the spot, moved
// against the nodes with the bumped spot: a one-year put at 90 came out at
// -124 % (0.0021 against 0.0089), and 3 to 4 % off at four times the grid.
// Under a cash dividend the bumped solves took the local volatility on
// x-strikes (S - D) / (F - D) other than the base solve's, the low strikes'
// gammas 4 to 6 % (one year at 70 and 80) and 26 to 39 % (two years at 70)
// too small, and the error of a one-year put at 90 jumped by 2.5 % of gamma
// at the ex-date. A one-month put at 70 had the grid's end a single
// deviation of its own volatility beyond the strike: 4 to 7 % low.
TEST(LocalVolPdePricerGreeks, GammaOnASmileIsTheStickyMoneynessGammaDayAfterDay) {
    const std::vector<EuropeanCase> cases{
        {30, false, 95.0, Dividend::None, Smile::Ssvi},           {30, true, 105.0, Dividend::Proportional, Smile::Ssvi},
        {365, false, 70.0, Dividend::None, Smile::Ssvi},          {365, false, 90.0, Dividend::Proportional, Smile::Ssvi},
        {365, true, 100.0, Dividend::None, Smile::Ssvi},          {365, true, 110.0, Dividend::Cash, Smile::Ssvi},
        {365, false, 130.0, Dividend::Cash, Smile::Ssvi},         {365, true, 120.0, Dividend::Proportional, Smile::Ssvi},
        {5 * 365, true, 70.0, Dividend::Proportional, Smile::Ssvi}, {5 * 365, false, 90.0, Dividend::Cash, Smile::Ssvi},
        {5 * 365, true, 130.0, Dividend::None, Smile::Ssvi},      {365, false, 100.0, Dividend::Cash, Smile::Flat},
        {2 * 365, true, 110.0, Dividend::Proportional, Smile::Flat}, {365, false, 70.0, Dividend::Cash, Smile::Ssvi},
        {365, false, 80.0, Dividend::Cash, Smile::Ssvi},          {365, false, 90.0, Dividend::Cash, Smile::Ssvi},
        {2 * 365, false, 70.0, Dividend::Cash, Smile::Ssvi},       {30, false, 70.0, Dividend::None, Smile::Ssvi},
        {30, false, 70.0, Dividend::Cash, Smile::Ssvi}};
    for (const EuropeanCase& c : cases) {
        const auto spec = europeanOf(c);
        double previous = 0.0;
        for (int day = 0; day <= kExDay; ++day) {
            const double exact = exactGamma(day, c.K, c.call, dayOf(c.days), c.dividend, c.smile);
            const double error = gammaOf(pdeGreeks(day, spec, c.dividend, c.smile, 1, false)) / exact - 1.0;
            EXPECT_NEAR(error, 0.0, 0.03) << labelOf(c) << ", day " << day;
            if (day > 0) {
                EXPECT_NEAR(error, previous, 0.02) << labelOf(c) << ", day " << day;
            }
            previous = error;
        }
    }
}

// At four times the grid (240 steps a year, 800 spot steps) within 0.5 %; a
// flat surface without dividends is as exact as ever. Under a cash dividend
// the bumped solves' other x-strikes left a put at 70 3.5 % (one year) and
// 23 % (two years) off, a two-year call at 130 2.3 %.
TEST(LocalVolPdePricerGreeks, GammaOnASmileConvergesWithTheGrid) {
    const std::vector<EuropeanCase> cases{{365, false, 90.0, Dividend::None, Smile::Ssvi},
                                          {365, true, 100.0, Dividend::Proportional, Smile::Ssvi},
                                          {2 * 365, false, 120.0, Dividend::None, Smile::Ssvi},
                                          {365, true, 100.0, Dividend::None, Smile::Flat},
                                          {365, false, 70.0, Dividend::Cash, Smile::Ssvi},
                                          {2 * 365, false, 70.0, Dividend::Cash, Smile::Ssvi},
                                          {2 * 365, true, 130.0, Dividend::Cash, Smile::Ssvi}};
    for (const EuropeanCase& c : cases) {
        const double exact = exactGamma(0, c.K, c.call, dayOf(c.days), c.dividend, c.smile);
        const double gamma = gammaOf(pdeGreeks(0, europeanOf(c), c.dividend, c.smile, 4, false));
        EXPECT_NEAR(gamma / exact - 1.0, 0.0, c.smile == Smile::Flat ? 1e-3 : 5e-3) << labelOf(c);
    }
}

// Larger cash dividends, where S - D and S part further: 15 going ex in 100
// days, valued on the three days before the ex-date and on it, and 8 going
// ex in three days, valued on days 0 to 3; gamma at the default grid within
// 3 % of the sticky-moneyness gamma, its error changing by less than 2 % of
// gamma from one day to the next. With the local volatility computed on
// x-strikes spanning the spot grid at every forward, a one-year put at 70
// came out 94 % off and one at 130 29 % under the dividend of 15, a
// two-year call at 130 4 to 4.5 % (6.3 % with the bumped solves on the base
// solve's x-strikes), and a five-year put at 90 5.4 % under the one of 8.
TEST(LocalVolPdePricerGreeks, GammaUnderALargerCashDividendIsTheStickyMoneynessGamma) {
    struct Case {
        CashTerms cash;
        EuropeanCase european;
    };
    const CashTerms far{15.0, 100}, near{8.0, kExDay};
    const std::vector<Case> cases{{far, {365, false, 70.0, Dividend::Cash, Smile::Ssvi}},
                                  {far, {365, false, 130.0, Dividend::Cash, Smile::Ssvi}},
                                  {far, {2 * 365, false, 70.0, Dividend::Cash, Smile::Ssvi}},
                                  {far, {2 * 365, true, 130.0, Dividend::Cash, Smile::Ssvi}},
                                  {near, {365, false, 70.0, Dividend::Cash, Smile::Ssvi}},
                                  {near, {5 * 365, false, 90.0, Dividend::Cash, Smile::Ssvi}}};
    for (const Case& c : cases) {
        const EuropeanCase& e = c.european;
        const auto spec = europeanOf(e);
        const std::string label = std::to_string(e.days) + " days, " + (e.call ? "call " : "put ") +
                                  std::to_string(e.K) + ", cash dividend " + std::to_string(c.cash.amount) +
                                  " ex on day " + std::to_string(c.cash.exDay) + ", smile";
        double previous = 0.0;
        for (int day = c.cash.exDay - 3; day <= c.cash.exDay; ++day) {
            const double exact = exactGamma(day, e.K, e.call, dayOf(e.days), e.dividend, e.smile, c.cash);
            const double error =
                gammaOf(pdeGreeks(day, spec, e.dividend, e.smile, 1, false, c.cash)) / exact - 1.0;
            EXPECT_NEAR(error, 0.0, 0.03) << label << ", day " << day;
            if (day > c.cash.exDay - 3) {
                EXPECT_NEAR(error, previous, 0.02) << label << ", day " << day;
            }
            previous = error;
        }
    }
}

// A call written as a payoff table (0 up to the strike, then the spot less
// the strike up to a last point): the spot grid takes the table's points, so
// that each last point gave another grid and, through the bumped solves on
// it, another gamma (-6 %, +22 % and -63 % for 1000, 2000 and 1e6). Whatever
// the last point, the vanilla's gamma within 3 %.
TEST(LocalVolPdePricerGreeks, PayoffTablesGiveTheGammaOfThePayoff) {
    const ptime expiry = dayOf(365);
    const double exact = exactGamma(0, 100.0, true, expiry, Dividend::None, Smile::Ssvi);
    for (double last : {1000.0, 2000.0, 1e6}) {
        const auto table = std::make_shared<PayoffStructure>(std::vector<double>{0.0, 100.0, last},
                                                             std::vector<double>{0.0, 0.0, last - 100.0});
        const double gamma = gammaOf(pdeGreeks(0, product(table, expiry), Dividend::None, Smile::Ssvi, 1, false));
        EXPECT_NEAR(gamma / exact - 1.0, 0.0, 0.03) << "last point " << last;
    }
}

// Theta on the days around the ex-date (two days before, the day before, the
// ex-date itself) against the exact change of price from one day to the
// next, at the default grid: within 3 %. The day before the ex-date compares
// a solve that takes the dividend's jump a day out with one that starts after
// it; with the jump reading the slice as averages over cells not centred on
// the nodes (an error of 1e-3 to 3e-3 in a price), the implicit steps after
// the jump spread over half a day, and the time grid refined around the
// ex-date, the two errors differed by a good part of a day's theta: -20 %
// for a put at 100 with a cash dividend, +31 % for a two-year call on a flat
// surface, -41 % for a four-year put with a 3 % dividend. With a 3 % dividend
// on the smile, the later solve on a grid moved with the spot and the local
// volatility read between x-strikes placed anyhow relative to the forward
// left theta on the day before the ex-date 3.5 to 5 % low at one year and 12
// to 30 % high at five years. A one-month put at 70, nearly six deviations
// out at the money's volatility but 2.4 at its own (51 %), had the
// grid's end a single deviation of its own beyond the strike: price 3 % and
// theta 4 to 7 % low, with or without a dividend ahead.
TEST(LocalVolPdePricerGreeks, ThetaThroughADividendIsTheDayToDayChange) {
    const std::vector<EuropeanCase> cases{{365, false, 80.0, Dividend::Cash, Smile::Ssvi},
                                          {365, false, 100.0, Dividend::Cash, Smile::Ssvi},
                                          {365, true, 110.0, Dividend::Cash, Smile::Ssvi},
                                          {365, false, 90.0, Dividend::Cash, Smile::Ssvi},
                                          {2 * 365, true, 100.0, Dividend::Cash, Smile::Flat},
                                          {4 * 365, false, 100.0, Dividend::Proportional, Smile::Flat},
                                          {365, false, 70.0, Dividend::Proportional, Smile::Ssvi},
                                          {365, false, 90.0, Dividend::Proportional, Smile::Ssvi},
                                          {365, false, 100.0, Dividend::Proportional, Smile::Ssvi},
                                          {365, true, 110.0, Dividend::Proportional, Smile::Ssvi},
                                          {365, true, 130.0, Dividend::Proportional, Smile::Ssvi},
                                          {5 * 365, false, 70.0, Dividend::Proportional, Smile::Ssvi},
                                          {5 * 365, true, 90.0, Dividend::Proportional, Smile::Ssvi},
                                          {5 * 365, true, 100.0, Dividend::Proportional, Smile::Ssvi},
                                          {5 * 365, false, 110.0, Dividend::Proportional, Smile::Ssvi},
                                          {5 * 365, false, 130.0, Dividend::Proportional, Smile::Ssvi},
                                          {30, false, 70.0, Dividend::Proportional, Smile::Ssvi},
                                          {30, false, 70.0, Dividend::Cash, Smile::Ssvi},
                                          {30, false, 70.0, Dividend::None, Smile::Ssvi}};
    for (const EuropeanCase& c : cases) {
        const auto spec = europeanOf(c);
        for (int day = kExDay - 2; day <= kExDay; ++day) {
            const double exact = exactTheta(day, c.K, c.call, dayOf(c.days), c.dividend, c.smile);
            const double theta = pdeGreeks(day, spec, c.dividend, c.smile, 1, true).getTheta();
            EXPECT_NEAR(theta / exact - 1.0, 0.0, 0.03) << labelOf(c) << ", day " << day << ": " << theta
                                                         << " against " << exact;
        }
    }
}

// An American put on the smile: gamma at the default grid within 3 % of the
// same method at eight times the grid (480 steps a year, 1600 spot steps),
// and as smooth from day to day (its error changing by less than 1 % of
// gamma). It was 62 % (at 100) and 124 % (at 90) too small.
TEST(LocalVolPdePricerGreeks, AmericanGammaOnASmileAgreesWithAFineGrid) {
    for (double K : {90.0, 100.0}) {
        const ptime expiry = dayOf(365);
        const auto put = std::make_shared<PayoffStructure>(OptionType::Put, K);
        const auto american = product(put, expiry, nullptr,
                                      std::make_shared<ExerciseSchedule>(std::vector<ptime>{kStart}, std::vector<ptime>{expiry},
                                                                         std::vector<std::shared_ptr<PayoffStructure> >{put}));
        double previous = 0.0;
        for (int day = 0; day <= 1; ++day) {
            const double fine = gammaOf(pdeGreeks(day, american, Dividend::None, Smile::Ssvi, 8, false));
            const double error = gammaOf(pdeGreeks(day, american, Dividend::None, Smile::Ssvi, 1, false)) / fine - 1.0;
            EXPECT_NEAR(error, 0.0, 0.03) << "put " << K << ", day " << day;
            if (day > 0) {
                EXPECT_NEAR(error, previous, 0.01) << "put " << K << ", day " << day;
            }
            previous = error;
        }
    }
}

// In-the-money American puts on a flat surface (rate 5 %, no borrow, 25 %,
// one year), where the exercise boundary lies a few cells below the spot:
// gamma at the default grid within 1 % of the same method at eight times the
// grid. On uniform steps Crank-Nicolson carried the kinks the moving boundary
// leaves at the nodes undamped to the final slice, and the gamma read off it
// swung around the fine grid's with the strike: +3.9 %, -1.8 %, +9.7 % and
// -2.9 % at 110, 115, 120 and 125, while the price held (refining the time
// steps alone removed it, refining the spot grid alone did not).
TEST(LocalVolPdePricerGreeks, InTheMoneyAmericanPutGammaOnAFlatSurfaceAgreesWithAFineGrid) {
    auto ir = std::make_shared<DiscountCurve>("IR", kStart, 0.05, DayCounter::Act365Fixed);
    auto bc = std::make_shared<DiscountCurve>("BC", kStart, 0.0, DayCounter::Act365Fixed);
    auto fwd = std::make_shared<EquityForwardCurve>(kStart, 100.0, ir, bc, nullptr, nullptr, false);
    auto vol = std::make_shared<VolatilitySurface>("VOL", kStart, fwd, DayCounter::Act365Fixed, 0.25);
    auto dsc = std::make_shared<DiscountCurve>("DSC", kStart, 0.05, DayCounter::Act365Fixed);
    const ptime expiry = dayOf(365);
    auto gammaAt = [&](const std::shared_ptr<const BarrierSpecification>& spec, std::size_t refine) {
        PricingRequest request;
        request.delta_ = true;
        PricingResults results;
        LocalVolPdePricer::price(results, kStart, spec, vol, dsc, request, grid(refine), nullptr, 0.0);
        return gammaOf(results);
    };
    for (double K : {105.0, 110.0, 115.0, 120.0, 125.0}) {
        const auto put = std::make_shared<PayoffStructure>(OptionType::Put, K);
        const auto american = product(put, expiry, nullptr,
                                      std::make_shared<ExerciseSchedule>(std::vector<ptime>{kStart}, std::vector<ptime>{expiry},
                                                                         std::vector<std::shared_ptr<PayoffStructure> >{put}));
        const double fine = gammaAt(american, 8);
        EXPECT_NEAR(gammaAt(american, 1) / fine - 1.0, 0.0, 0.01) << "put " << K;
    }
}

// A down-and-out call struck at 100 (barrier over the whole life, no rebate)
// on the smile, with a dividend going ex on day 3: theta at the default grid
// within 3 % of the same method at eight times the grid on the two days
// before the ex-date. The barrier at 90 with a 3 % dividend was 12 % and
// 166 % off, the one at 80 with a cash dividend 3 % and 32 %; later the one
// at 80 with a 3 % dividend was 4.6 % off on the day before the ex-date, the
// one at 90 with a cash dividend 4.2 % two days before.
TEST(LocalVolPdePricerGreeks, BarrierThetaThroughADividendAgreesWithAFineGrid) {
    struct Case {
        double barrier;
        Dividend dividend;
    };
    const ptime expiry = dayOf(365);
    for (const Case& c : {Case{90.0, Dividend::Proportional}, Case{80.0, Dividend::Cash},
                          Case{80.0, Dividend::Proportional}, Case{90.0, Dividend::Cash}}) {
        const auto knockOut = std::make_shared<BarrierDefinition>(
            kStart, expiry,
            std::make_shared<BarrierPayoff>("KO", boost::posix_time::not_a_date_time, nullptr,
                                            std::make_shared<PayoffStructure>(0.0)),
            c.barrier, true);
        const auto spec = product(std::make_shared<PayoffStructure>(OptionType::Call, 100.0), expiry,
                                  std::make_shared<BarrierSchedule>(BarrierSchedule::Barriers{},
                                                                    BarrierSchedule::Barriers{knockOut}));
        for (int day = kExDay - 2; day < kExDay; ++day) {
            const double fine = pdeGreeks(day, spec, c.dividend, Smile::Ssvi, 8, true).getTheta();
            const double theta = pdeGreeks(day, spec, c.dividend, Smile::Ssvi, 1, true).getTheta();
            EXPECT_NEAR(theta / fine - 1.0, 0.0, 0.03)
                << "barrier " << c.barrier << ", " << nameOf(c.dividend) << ", day " << day << ": " << theta
                << " against " << fine;
        }
    }
}

// A down-and-out call (strike 100, barrier 85 over the whole life, one year)
// on a smile of positive skew (SSVI rho +0.4, eta 1, gamma 0.5, 22 %) with
// cash dividends of 4 going ex on days 3 and 185, valued on days 1 to 4:
// gamma at the default grid within 1.5 % of the same method at eight times
// the grid, its error changing by less than 1 % of gamma from one day to the
// next across the ex-date. The bumped solves' grids, moved with the spot,
// held the barrier's node and stretched the cells right beside it, where
// the value is steepest, so that each bumped solve had an error of its own
// there: -2.5 % and -1.4 % on the days before the ex-date, +0.9 % on it.
TEST(LocalVolPdePricerGreeks, BarrierGammaAcrossCashDividendsOnASmileAgreesWithAFineGrid) {
    const ptime expiry = dayOf(365);
    const auto knockOut = std::make_shared<BarrierDefinition>(
        kStart, expiry,
        std::make_shared<BarrierPayoff>("KO", boost::posix_time::not_a_date_time, nullptr,
                                        std::make_shared<PayoffStructure>(0.0)),
        85.0, true);
    const auto spec = product(std::make_shared<PayoffStructure>(OptionType::Call, 100.0), expiry,
                              std::make_shared<BarrierSchedule>(BarrierSchedule::Barriers{},
                                                                BarrierSchedule::Barriers{knockOut}));
    const SsviTerms ssvi{{365, 2 * 365, 5 * 365, 10 * 365}, {0.22, 0.22, 0.22, 0.22}, 0.4};
    auto gammaOn = [&](int day, std::size_t refine) { return gammaAcrossTwoCashDividends(day, spec, refine, ssvi); };
    double previous = 0.0;
    for (int day = 1; day <= kExDay + 1; ++day) {
        const double error = gammaOn(day, 1) / gammaOn(day, 8) - 1.0;
        EXPECT_NEAR(error, 0.0, 0.015) << "day " << day;
        if (day > 1) {
            EXPECT_NEAR(error, previous, 0.01) << "day " << day;
        }
        previous = error;
    }
}

// In-the-money American calls (strike 80 on a smile of negative skew, rho
// -0.5; strike 100 on one of positive skew, rho +0.4) on a term smile (SSVI
// at the money 30, 26, 22 and 20 % at 3, 6, 12 and 24 months, eta 1, gamma
// 0.5) with cash dividends of 4 going ex on days 3 and 185, valued on days 0
// to 4: gamma at the default grid within 3 % of the same method at eight
// times the grid, its error changing by less than 2 % of gamma from one day
// to the next across the ex-date. The call is exercised just before a
// dividend goes ex, which leaves a kink between two nodes; sampled at the
// nodes (and a step before the ex-date), its error changed with the kink's
// place among the nodes of the bumped solves' moved grids: +9.1, +7.2, +3.5,
// +23.6 and +32.6 % on days 0 to 4 at strike 80, -1.6 to -3.9 % at 100.
TEST(LocalVolPdePricerGreeks, AmericanCallGammaAcrossCashDividendsOnATermSmileAgreesWithAFineGrid) {
    const ptime expiry = dayOf(365);
    auto gammaOn = [&](int day, std::size_t refine, double K, double rho) {
        const auto call = std::make_shared<PayoffStructure>(OptionType::Call, K);
        const auto american =
            product(call, expiry, nullptr,
                    std::make_shared<ExerciseSchedule>(std::vector<ptime>{kStart}, std::vector<ptime>{expiry},
                                                       std::vector<std::shared_ptr<PayoffStructure> >{call}));
        return gammaAcrossTwoCashDividends(day, american, refine,
                                           SsviTerms{{91, 182, 365, 730}, {0.30, 0.26, 0.22, 0.20}, rho});
    };
    struct Case {
        double K, rho;
    };
    for (const Case& c : {Case{80.0, -0.5}, Case{100.0, 0.4}}) {
        double previous = 0.0;
        for (int day = 0; day <= kExDay + 1; ++day) {
            const double error = gammaOn(day, 1, c.K, c.rho) / gammaOn(day, 8, c.K, c.rho) - 1.0;
            EXPECT_NEAR(error, 0.0, 0.03) << "call " << c.K << ", day " << day;
            if (day > 0) {
                EXPECT_NEAR(error, previous, 0.02) << "call " << c.K << ", day " << day;
            }
            previous = error;
        }
    }
}

// A down-and-out call (strike 100, barrier 90 observed on days 30, 61, 91,
// ... 335 after the start, one year) under flat 25 % (funding and discounting
// 3 %, no borrow) priced by quadrature: from the payoff back through the
// observations, each period's expectation the integral of the later value
// over the Gaussian of ln S (trapezoidal on nodes 1/200 of ln(K / B) apart,
// the barrier and the strike on nodes, so that the integrand is smooth on
// every panel), the value set to 0 below the barrier at each observation.
// On the observation day the spot, above the barrier, has survived it.
struct MonthlyDownAndOut {
    double K = 100.0, B = 90.0, sigma = 0.25, r = 0.03;
    int expiryDay = 365;
    std::vector<int> observations{30, 61, 91, 122, 152, 183, 213, 244, 274, 305, 335};

    // The value on `day` at spot S.
    double quadrature(int day, double S) const {
        const double h = std::log(K / B) / 200.0, lo = std::log(B);
        const std::size_t n = static_cast<std::size_t>((std::log(K) + 8.0 * sigma - lo) / h) + 1;
        std::vector<double> y(n), v(n);
        for (std::size_t i = 0; i < n; ++i) {
            y[i] = lo + h * static_cast<double>(i);
            v[i] = std::max(std::exp(y[i]) - K, 0.0);
        }
        // The discounted Gaussian weights of the nodes i for ln S at y0 over
        // dt years; at a node j they depend on i - j alone.
        auto weight = [&](double offset, double dt) {
            const double s = sigma * std::sqrt(dt), z = (offset - (r - 0.5 * sigma * sigma) * dt) / s;
            return std::exp(-r * dt - 0.5 * z * z) * h / (s * std::sqrt(2.0 * M_PI));
        };
        int later = expiryDay;
        for (auto it = observations.rbegin(); it != observations.rend() && *it > day; ++it) {
            // v holds the value on day `later`; back to the observation, all
            // of whose nodes lie at or above the barrier.
            const double dt = (later - *it) / 365.0;
            const long reach = static_cast<long>(10.0 * sigma * std::sqrt(dt) / h) + 1;
            std::vector<double> w(2 * reach + 1);
            for (long d = -reach; d <= reach; ++d) w[d + reach] = weight(h * static_cast<double>(d), dt);
            std::vector<double> earlier(n, 0.0);
            for (long j = 0; j < static_cast<long>(n); ++j)
                for (long i = std::max(0L, j - reach); i <= std::min(static_cast<long>(n) - 1, j + reach); ++i)
                    earlier[j] += (i == 0 || i + 1 == static_cast<long>(n) ? 0.5 : 1.0) * w[i - j + reach] * v[i];
            v.swap(earlier);
            later = *it;
        }
        double sum = 0.0;
        for (std::size_t i = 0; i < n; ++i)
            sum += (i == 0 || i + 1 == n ? 0.5 : 1.0) * weight(y[i] - std::log(S), (later - day) / 365.0) * v[i];
        return sum;
    }

    std::shared_ptr<const BarrierSpecification> spec() const {
        BarrierSchedule::Barriers down;
        for (int d : observations)
            down.push_back(std::make_shared<BarrierDefinition>(
                dayOf(d), dayOf(d),
                std::make_shared<BarrierPayoff>("KO", boost::posix_time::not_a_date_time, nullptr,
                                                std::make_shared<PayoffStructure>(0.0)),
                B, true));
        return product(std::make_shared<PayoffStructure>(OptionType::Call, K), dayOf(expiryDay),
                       std::make_shared<BarrierSchedule>(BarrierSchedule::Barriers{}, down));
    }

    double pdeTheta(int day) const {
        const ptime date = dayOf(day);
        auto ir = std::make_shared<DiscountCurve>("IR", date, r, DayCounter::Act365Fixed);
        auto bc = std::make_shared<DiscountCurve>("BC", date, 0.0, DayCounter::Act365Fixed);
        auto fwd = std::make_shared<EquityForwardCurve>(date, 100.0, ir, bc, nullptr, nullptr, false);
        auto vol = std::make_shared<VolatilitySurface>("VOL", date, fwd, DayCounter::Act365Fixed, sigma);
        auto dsc = std::make_shared<DiscountCurve>("DSC", date, r, DayCounter::Act365Fixed);
        PricingRequest request;
        request.delta_ = false;
        request.theta_ = true;
        PricingResults results;
        LocalVolPdePricer::price(results, date, spec(), vol, dsc, request, grid(1), nullptr, 0.0);
        return results.getTheta();
    }
};

// Theta at the default grid within 1 % of the quadrature's day-to-day change
// (the spot rolled along its forward) on the days around an observation:
// the day before, the observation day and the day after. Valued on an
// observation day, the slice change at the valuation date made the whole
// first step of the grid (six days) fully implicit, as if the solve went on
// after it: the price on that day was 3.5e-4 high, theta -3.6 % off on the
// day before and +4.7 % on the day itself.
TEST(LocalVolPdePricerGreeks, ThetaAroundAnObservationAgreesWithQuadrature) {
    const MonthlyDownAndOut option;
    for (int day : {29, 30, 31, 89, 90, 91, 92}) {
        const double exact = option.quadrature(day + 1, 100.0 * std::exp(option.r / 365.0)) -
                             option.quadrature(day, 100.0);
        EXPECT_NEAR(option.pdeTheta(day) / exact - 1.0, 0.0, 0.01) << "day " << day << ", reference " << exact;
    }
}

// An in-the-money American call (strike 90, spot 100, one year, flat 25 %,
// funding and discounting 3 %, no borrow) with cash dividends of 4 going ex
// on days 120 and 300, valued on the six days before the first ex-date,
// where the call is exercised just before the dividend if the spot is above
// a boundary within a spot step of 100. Reference: QuantLib 1.29's
// FdBlackScholesVanillaEngine with escrowed cash dividends (Douglas, 4000
// time by 4000 spot steps; 2000 x 2000 agree to 1e-5 of gamma and 4e-4 of
// theta), gamma from the same bumps (100 -/+ 0.5), theta from the price a
// day later at the spot rolled along its forward (less the dividend on the
// ex-date). At the default grid both are within 1 % on every day, their
// errors changing by less than 1 % of themselves from one day to the next;
// they were 4 to 11 % (gamma) and up to 9 % (theta) off, the final step of
// the solve (implicit, to damp the exercise boundary's kinks) and the
// grid's first steps being a large part of the days to the ex-date.
TEST(LocalVolPdePricerGreeks, AmericanCallGreeksBeforeACashExDateAgreeWithAReference) {
    struct Reference {
        int day;
        double gamma, theta;
    };
    const std::vector<Reference> references{{113, 0.0363284, -0.02561466}, {114, 0.0366688, -0.02577455},
                                            {115, 0.0367424, -0.02565534},
                                            {116, 0.0362815, -0.02495553}, {117, 0.0347201, -0.02304957},
                                            {118, 0.0308779, -0.01888176}, {119, 0.0234613, -0.01434585}};
    const ptime expiry = dayOf(365);
    const auto call = std::make_shared<PayoffStructure>(OptionType::Call, 90.0);
    const auto american =
        product(call, expiry, nullptr,
                std::make_shared<ExerciseSchedule>(std::vector<ptime>{kStart}, std::vector<ptime>{expiry},
                                                   std::vector<std::shared_ptr<PayoffStructure> >{call}));
    double previousGamma = 0.0, previousTheta = 0.0;
    for (const Reference& ref : references) {
        const ptime date = dayOf(ref.day);
        auto ir = std::make_shared<DiscountCurve>("IR", date, 0.03, DayCounter::Act365Fixed);
        auto bc = std::make_shared<DiscountCurve>("BC", date, 0.0, DayCounter::Act365Fixed);
        const std::vector<ptime> exDates{dayOf(120), dayOf(300)};
        auto div = std::make_shared<DividendTable>("DIV", date, exDates, std::vector<double>(2, 0.0),
                                                   std::vector<double>(2, 4.0), std::vector<double>{},
                                                   std::vector<ptime>{});
        auto fwd = std::make_shared<EquityForwardCurve>(date, 100.0, ir, bc, div, nullptr, false);
        auto vol = std::make_shared<VolatilitySurface>("VOL", date, fwd, DayCounter::Act365Fixed, 0.25);
        auto dsc = std::make_shared<DiscountCurve>("DSC", date, 0.03, DayCounter::Act365Fixed);
        PricingRequest request;
        request.delta_ = true;
        request.theta_ = true;
        PricingResults results;
        LocalVolPdePricer::price(results, date, american, vol, dsc, request, grid(1), nullptr, 0.0);
        const double gammaError = gammaOf(results) / ref.gamma - 1.0;
        const double thetaError = results.getTheta() / ref.theta - 1.0;
        EXPECT_NEAR(gammaError, 0.0, 0.01) << "day " << ref.day << ": gamma " << gammaOf(results);
        EXPECT_NEAR(thetaError, 0.0, 0.01) << "day " << ref.day << ": theta " << results.getTheta();
        if (ref.day > references.front().day) {
            EXPECT_NEAR(gammaError, previousGamma, 0.01) << "day " << ref.day;
            EXPECT_NEAR(thetaError, previousTheta, 0.01) << "day " << ref.day;
        }
        previousGamma = gammaError;
        previousTheta = thetaError;
    }
}

// On its ex-date the spot is the one after the dividend: a right in force
// just before it is exercised on the spot before the jump, one that opens on
// the ex-date only after it. A deep in-the-money call (strike 40, one year,
// flat 25 %, funding 3 %, borrow 1 %) with a cash dividend of 10 going ex on
// day 91 (t1): exercisable from the day before the ex-date to it, it is
// exercised just before the dividend, worth S e^(-b t1) - K e^(-r t1); only
// on the ex-date, it is never exercised (the continuation is above S - K)
// and is worth the forward less the strike, discounted, and the put at 40 of
// the same forward (0.0017).
TEST(LocalVolPdePricerGreeks, ExerciseOnAnExDateIsAfterTheDividendAndTheDayBeforeBeforeIt) {
    const int exDay = 91;
    const double S = 100.0, K = 40.0, D = 10.0, r = 0.03, b = 0.01, t1 = exDay / 365.0;
    auto ir = std::make_shared<DiscountCurve>("IR", kStart, r, DayCounter::Act365Fixed);
    auto bc = std::make_shared<DiscountCurve>("BC", kStart, b, DayCounter::Act365Fixed);
    auto div = std::make_shared<DividendTable>("DIV", kStart, std::vector<ptime>{dayOf(exDay)}, std::vector<double>{0.0},
                                               std::vector<double>{D}, std::vector<double>{}, std::vector<ptime>{});
    auto fwd = std::make_shared<EquityForwardCurve>(kStart, S, ir, bc, div, nullptr, false);
    auto vol = std::make_shared<VolatilitySurface>("VOL", kStart, fwd, DayCounter::Act365Fixed, 0.25);
    auto dsc = std::make_shared<DiscountCurve>("DSC", kStart, r, DayCounter::Act365Fixed);
    const ptime expiry = dayOf(365);
    const auto call = std::make_shared<PayoffStructure>(OptionType::Call, K);
    auto priceFrom = [&](int firstDay) {
        const auto bermudan =
            product(call, expiry, nullptr,
                    std::make_shared<ExerciseSchedule>(std::vector<ptime>{dayOf(firstDay)}, std::vector<ptime>{dayOf(exDay)},
                                                       std::vector<std::shared_ptr<PayoffStructure> >{call}));
        PricingResults results;
        LocalVolPdePricer::price(results, kStart, bermudan, vol, dsc, PricingRequest(), grid(1), nullptr, 0.0);
        return results.getPrice();
    };
    const double forward = (S * std::exp((r - b) * t1) - D) * std::exp((r - b) * (1.0 - t1));
    EXPECT_NEAR(priceFrom(exDay - 1), S * std::exp(-b * t1) - K * std::exp(-r * t1), 2e-3);
    EXPECT_NEAR(priceFrom(exDay), std::exp(-r) * (forward - K) + 0.0017, 2e-3);
}

// A Bermudan put (dates on days 120 and 240, and the expiry) on the smile
// with a cash dividend of 3 going ex on day 121, valued on the days around
// its first date, that date and the ex-date included: price and gamma at the
// default grid agree with four times the grid, and their errors move little
// from one day to the next, wherever the date falls among the nodes.
TEST(LocalVolPdePricerGreeks, BermudanAroundItsDateAgreesWithAFineGridDayAfterDay) {
    const ptime expiry = dayOf(365);
    const auto put = std::make_shared<PayoffStructure>(OptionType::Put, 100.0);
    const auto bermudan = product(put, expiry, nullptr,
                                  std::make_shared<ExerciseSchedule>(
                                      std::vector<ptime>{dayOf(120), dayOf(240), expiry},
                                      std::vector<ptime>{dayOf(120), dayOf(240), expiry},
                                      std::vector<std::shared_ptr<PayoffStructure> >{put, put, put}));
    const CashTerms cash{3.0, 121};
    double previousPrice = 0.0, previousGamma = 0.0;
    for (int day = 116; day <= 123; ++day) {
        const PricingResults coarse = pdeGreeks(day, bermudan, Dividend::Cash, Smile::Ssvi, 1, false, cash);
        const PricingResults fine = pdeGreeks(day, bermudan, Dividend::Cash, Smile::Ssvi, 4, false, cash);
        const double priceError = coarse.getPrice() - fine.getPrice();
        const double gammaError = gammaOf(coarse) / gammaOf(fine) - 1.0;
        EXPECT_NEAR(priceError, 0.0, 2e-3) << "day " << day;  // -9.6e-4 to -8.5e-4
        EXPECT_NEAR(gammaError, 0.0, 0.01) << "day " << day;   // 0.23 to 0.26 %
        if (day > 116) {
            EXPECT_NEAR(priceError, previousPrice, 2e-4) << "day " << day;
            EXPECT_NEAR(gammaError, previousGamma, 2e-3) << "day " << day;
        }
        previousPrice = priceError;
        previousGamma = gammaError;
    }
}

}  // namespace LocalVolPdePricerGreeksTestUnit
}  // namespace
