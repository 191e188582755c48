// Where a right of exercise ends on the local-volatility PDE: a window is in
// force up to its last instant and not over the step after it, whatever node
// its end falls on, against solves of our own that take the rights inside
// every step of a fine grid (a put with an early-exercise window, a
// convertible with a call window; the put also on rising rates and a smile,
// valued on several days) and against max(exercise, continuation) for a
// window ending on the valuation date.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/Pricing/LocalVolPdePricer.h"
#include "Finance/Specification/BarrierPayoff.h"
#include "Finance/Specification/BondSpecification.h"
#include "Finance/Specification/ConvertibleBondSpecification.h"
#include "support/LocalVolPdeRightsCases.h"
#include "support/ThetaStepWithRights.h"

namespace {
namespace LocalVolPdeRightsEndTestUnit {

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;

const ptime kStart = boost::posix_time::time_from_string("2024-01-02 00:00:00");
// Every trade below is valued on day 100.
const int kValDay = 100;

ptime day(int d) { return kStart + boost::gregorian::days(d); }

using TessrinTest::LocalVolPdeRights::convertible;
using TessrinTest::LocalVolPdeRights::europeanPut;
using TessrinTest::LocalVolPdeRights::gammaOf;
using TessrinTest::LocalVolPdeRights::normCdf;
using TessrinTest::LocalVolPdeRights::product;

// The SSVI smile on `fwd`: 25 % at the money, rho -0.6, eta 1, gamma 0.5.
std::shared_ptr<VolatilitySurface> smileSurface(const ptime& valDate, const std::shared_ptr<const ForwardCurve>& fwd) {
    std::vector<ptime> expiries;
    for (int years : {1, 2, 5, 10}) expiries.push_back(kStart + boost::gregorian::days(365 * years));
    return std::make_shared<VolatilitySurface>("SSVI", valDate, fwd, DayCounter::Act365Fixed, expiries,
                                               std::vector<double>(expiries.size(), 0.25), -0.6, 1.0, 0.5);
}

// The market of the smile cases, valued on day `val`: the funding and
// discount rate rising along the days, 1 % on day 0 to 5 % on the put's
// expiry (day 465), no borrow, and an SSVI smile (25 % at the money, rho
// -0.6, eta 1, gamma 0.5). Its local variance for the reference is Dupire's
// in total implied variance w and log-moneyness y = ln(K / F), read off the
// surface's implied volatilities: constant over each of a set of periods
// (an eighth of a day over the first day, where the smile bends within a
// few tenths of a percent of y and its local variance is singular at the
// money's sides, then a day up to day 30 and five days beyond), w's
// derivatives in y taken at the period's middle, linear in y between
// columns 0.001 apart.
struct SmileMarket {
    int val = 0;
    std::shared_ptr<const VolatilitySurface> surface;
    std::vector<double> periodEnd;  // in days from `val`
    std::vector<double> localVar;   // a row a period, kColumns columns from kY0
    static constexpr double kY0 = -0.6, kDy = 0.001;
    static constexpr std::size_t kColumns = 1201;

    static double rate(double d) { return 0.01 + 0.04 * d / 465.0; }
    // The integral of the rate from day `from` to day `to`, in years.
    static double growth(double from, double to) {
        return (0.01 * (to - from) + 0.02 * (to * to - from * from) / 465.0) / 365.0;
    }
    // The local variances of the period holding day `d`.
    const double* rowAt(double d) const {
        const std::size_t row = static_cast<std::size_t>(
            std::upper_bound(periodEnd.begin(), periodEnd.end() - 1, d - val) - periodEnd.begin());
        return &localVar[row * kColumns];
    }
    static double variance(const double* row, double y) {
        const double u = std::min(std::max((y - kY0) / kDy, 0.0), static_cast<double>(kColumns - 1) - 1e-9);
        const std::size_t i = static_cast<std::size_t>(u);
        return row[i] + (u - static_cast<double>(i)) * (row[i + 1] - row[i]);
    }
    // Total implied variance at `days` from the valuation date.
    double totalVariance(double days, double y) const {
        if (days <= 0.0) return 0.0;
        const ptime valDate = day(val), expiry = valDate + boost::posix_time::seconds(std::lround(days * 86400.0));
        const double vol = surface->calcImpliedVol(valDate, expiry, std::exp(y));
        return vol * vol * days / 365.0;
    }
    void tabulate(int lastDay) {
        periodEnd.clear();
        for (int k = 1; k <= 8; ++k) periodEnd.push_back(k / 8.0);
        for (int d = 2; d <= 30; ++d) periodEnd.push_back(d);
        for (int d = 35; d < lastDay - val + 5; d += 5) periodEnd.push_back(d);
        localVar.assign(periodEnd.size() * kColumns, 0.0);
        std::vector<double> lo(kColumns), mid(kColumns), hi(kColumns, 0.0);
        double start = 0.0;
        for (std::size_t p = 0; p < periodEnd.size(); start = periodEnd[p++]) {
            for (std::size_t k = 0; k < kColumns; ++k) {
                const double y = kY0 + kDy * static_cast<double>(k);
                lo[k] = hi[k];
                mid[k] = totalVariance(0.5 * (start + periodEnd[p]), y);
                hi[k] = totalVariance(periodEnd[p], y);
            }
            for (std::size_t k = 0; k < kColumns; ++k) {
                const std::size_t c = std::min(std::max<std::size_t>(k, 1), kColumns - 2);
                const double y = kY0 + kDy * static_cast<double>(k), w = mid[k];
                const double wy = (mid[c + 1] - mid[c - 1]) / (2.0 * kDy);
                const double wyy = (mid[c + 1] - 2.0 * mid[c] + mid[c - 1]) / (kDy * kDy);
                const double g = 1.0 - y / w * wy + 0.25 * (-0.25 - 1.0 / w + y * y / (w * w)) * wy * wy + 0.5 * wyy;
                localVar[p * kColumns + k] = (hi[k] - lo[k]) * 365.0 / (periodEnd[p] - start) / g;
            }
        }
    }
};

// A backward theta solve of V_t + sigma^2 S^2 V_SS / 2 + r S V_S - r V = 0
// on a uniform grid in S from 0 (V'' = 0 at both ends), in steps of
// 1 / perDay day, the first four after a start or a date implicit; flat, or
// on a smile market seen from the spot `spot0`, its rate and local variance
// taken at each step's middle. The rights in force over a whole step bind
// inside its solve, each exercised as it is found; a right's last instant
// and a date of its own project the slice on that day's node.
struct Reference {
    double sigma = 0.25, r = 0.03, dS = 0.05, sMax = 300.0;
    int perDay = 20;
    bool fromTop = false;
    const SmileMarket* market = nullptr;
    double spot0 = 100.0;

    std::size_t size() const { return static_cast<std::size_t>(std::lround(sMax / dS)) + 1; }
    double spot(std::size_t j) const { return dS * static_cast<double>(j); }

    template <class Rights>
    void step(std::vector<double>& V, double theta, double dt, double dayNew, double dayOld,
              const Rights& rights) const {
        const double middle = 0.5 * (dayNew + dayOld), rate = market ? SmileMarket::rate(middle) : r;
        const double lnF = market ? std::log(spot0) + SmileMarket::growth(market->val, middle) : 0.0;
        const double* localVar = market ? market->rowAt(middle) : nullptr;
        if (market && logSpot.size() != V.size()) {
            logSpot.resize(V.size());
            for (std::size_t j = 0; j < V.size(); ++j) logSpot[j] = std::log(spot(j));
        }
        auto row = [&](std::size_t j, double& down, double& centre, double& up) {
            const double S = spot(j), var = market ? SmileMarket::variance(localVar, logSpot[j] - lnF) : sigma * sigma;
            const double a = 0.5 * var * S * S / (dS * dS), b = rate * S / (2.0 * dS);
            down = a - b;
            centre = -(2.0 * a + rate);
            up = a + b;
        };
        auto solved = [&](std::size_t j, double v) { return rights.overStep(spot(j), v, dayNew, dayOld); };
        stepper(V, theta, dt, fromTop, row, solved);
    }
    mutable TessrinTest::ThetaStepWithRights stepper;
    mutable std::vector<double> logSpot;
    // The slice V of day `from` carried back to day `to`, the rights of
    // day `to` not yet taken.
    template <class Rights>
    void solve(std::vector<double>& V, int from, int to, const Rights& rights, int stepsADay = 0) const {
        const int perDay = stepsADay > 0 ? stepsADay : this->perDay;
        const double dt = 1.0 / (365.0 * perDay);
        int implicitSteps = 4;
        for (int k = from * perDay; k > to * perDay; --k) {
            const double dayNew = static_cast<double>(k - 1) / perDay, dayOld = static_cast<double>(k) / perDay;
            step(V, implicitSteps-- > 0 ? 1.0 : 0.5, dt, dayNew, dayOld, rights);
            const int d = (k - 1) / perDay;
            if ((k - 1) % perDay != 0 || d == to || !rights.dateAt(d)) continue;
            for (std::size_t j = 0; j < V.size(); ++j) V[j] = rights.atDate(spot(j), V[j], d);
            implicitSteps = 4;
        }
    }
    // The cubic through the four nodes around S, on one side of the node at
    // `kink` (none when 0).
    double at(const std::vector<double>& V, double S, double kink = 0.0) const {
        return TessrinTest::LocalVolPdeRights::cubicAt(V, dS, S, kink);
    }
};

// The put at 100 (flat 25 %, 3 %) exercisable on days 50 to `end` and at its
// expiry on day 465.
struct PutRights {
    int end;
    double overStep(double S, double v, double dayNew, double dayOld) const {
        return dayNew >= 50.0 && dayOld <= end + 1e-9 ? std::max(v, 100.0 - S) : v;
    }
    bool dateAt(int d) const { return d == end; }
    double atDate(double S, double v, int) const { return std::max(v, 100.0 - S); }
};

// The convertible (flat 30 %, 3 %): redemption 100 on day 730, conversion
// into one share throughout, the holder's put at 101 on day 365, the
// issuer's call at 120 on days 50 to `end`.
struct ConvertibleRights {
    int end;
    bool called(double dayNew, double dayOld) const { return dayNew >= 50.0 && dayOld <= end + 1e-9; }
    double overStep(double S, double v, double dayNew, double dayOld) const {
        return std::max(called(dayNew, dayOld) ? std::min(v, 120.0) : v, S);
    }
    bool dateAt(int d) const { return d == end || d == 365; }
    double atDate(double S, double v, int d) const {
        if (d >= 50 && d <= end) v = std::min(v, 120.0);
        if (d == 365) v = std::max(v, 101.0);
        return std::max(v, S);
    }
};

PricingResults pdeResults(const std::shared_ptr<const BarrierSpecification>& spec, double S, double vol, bool delta,
                          const PdePricingParameter& param = PdePricingParameter()) {
    const ptime val = day(kValDay);
    auto ir = std::make_shared<DiscountCurve>("IR", val, 0.03, DayCounter::Act365Fixed);
    auto bc = std::make_shared<DiscountCurve>("BC", val, 0.0, DayCounter::Act365Fixed);
    auto fwd = std::make_shared<EquityForwardCurve>(val, S, ir, bc, nullptr, nullptr, false);
    auto surface = std::make_shared<VolatilitySurface>("VOL", val, fwd, DayCounter::Act365Fixed, vol);
    auto dsc = std::make_shared<DiscountCurve>("DSC", val, 0.03, DayCounter::Act365Fixed);
    PricingRequest request;
    request.delta_ = delta;
    PricingResults results;
    LocalVolPdePricer::price(results, val, spec, surface, dsc, request, param, nullptr, 0.0);
    return results;
}

// The results of a product valued on day `val` at spot S on the smile
// market: its curves with a node a day.
PricingResults smileResults(int val, const std::shared_ptr<const BarrierSpecification>& spec, double S, bool delta) {
    const ptime valDate = day(val);
    std::vector<ptime> dates;
    std::vector<double> factors;
    for (int d = val; d <= 900; ++d) {
        dates.push_back(day(d));
        factors.push_back(std::exp(-SmileMarket::growth(val, d)));
    }
    auto ir = std::make_shared<DiscountCurve>("IR", valDate, dates, factors, DayCounter::Act365Fixed);
    auto bc = std::make_shared<DiscountCurve>("BC", valDate, 0.0, DayCounter::Act365Fixed);
    auto fwd = std::make_shared<EquityForwardCurve>(valDate, S, ir, bc, nullptr, nullptr, false);
    auto dsc = std::make_shared<DiscountCurve>("DSC", valDate, dates, factors, DayCounter::Act365Fixed);
    PricingRequest request;
    request.delta_ = delta;
    PricingResults results;
    LocalVolPdePricer::price(results, valDate, spec, smileSurface(valDate, fwd), dsc, request, PdePricingParameter(),
                             nullptr, 0.0);
    return results;
}

std::shared_ptr<const BarrierSpecification> putWindowTo(int end) {
    const auto put = std::make_shared<PayoffStructure>(OptionType::Put, 100.0);
    const auto rights = std::make_shared<ExerciseSchedule>(std::vector<ptime>{day(50), day(465)},
                                                           std::vector<ptime>{day(end), day(465)},
                                                           std::vector<std::shared_ptr<PayoffStructure> >{put, put});
    return product(put, nullptr, rights, day(465));
}

// The convertible; with `paidLater`, 1 more paid a second after the
// valuation date.
std::shared_ptr<const BarrierSpecification> convertibleCalledTo(int end, bool paidLater = false) {
    const auto cb = convertible(kStart, day(730), day(365), day(50), day(end));
    if (!paidLater) return cb.restateAsBarrierSpecification({100.0}, {day(730)});
    return cb.restateAsBarrierSpecification({1.0, 100.0}, {day(kValDay) + boost::posix_time::seconds(1), day(730)});
}

// A window and the day it ends.
struct Case {
    const char* name;
    int end;
};

// A window ending on the valuation date (day 100), within the grid's first
// step (days 101, 102), days later (105) and 60 days later (160): at the
// default grid each price within 2e-3 (puts) and 0.015 per 100
// (convertibles) of the reference at spots across the exercise boundary
// (the put's near 80.7, the call's from 110.2 today), as measured 1.5e-3
// and 2.0e-3; gamma (the default bumps, 0.5 % of the spot) within 3 % of the
// reference's difference of the same bumps, or 3e-4 where it crosses zero
// (1.3 % and 1.7 % at the most as measured). The right acted over the step
// after its end: the put with its window ending today was 0.089 high at 82,
// the convertible 0.748 per 100 low at 110 and its gamma at 100 28 % low.
TEST(LocalVolPdeRightsEnd, WindowsEndingTodayToTwoMonthsOutAgreeWithAReference) {
    Reference put;
    for (const Case& k : {Case{"today", 100}, Case{"first step", 101}, Case{"days later", 105}, Case{"60 days", 160}}) {
        std::vector<double> V(put.size());
        for (std::size_t j = 0; j < V.size(); ++j)
            V[j] = std::max(100.0 - put.spot(j), europeanPut(put.spot(j), (465.0 - k.end) / 365.0));
        if (k.end > kValDay) put.solve(V, k.end, kValDay, PutRights{k.end});
        auto exact = [&](double S) {
            return k.end == kValDay ? std::max(100.0 - S, europeanPut(S, 1.0)) : put.at(V, S);
        };
        for (double S : {75.0, 79.0, 80.0, 80.5, 81.0, 82.0, 85.0, 90.0, 100.0}) {
            const PricingResults pde = pdeResults(putWindowTo(k.end), S, 0.25, true);
            EXPECT_NEAR(pde.getPrice(), exact(S), 2e-3) << "put, window ending " << k.name << ", " << S;
            const double h = 0.005 * S, gamma = (exact(S + h) - 2.0 * exact(S) + exact(S - h)) / (h * h);
            EXPECT_NEAR(gammaOf(pde), gamma, 0.03 * std::max(std::fabs(gamma), 0.01))
                << "put, window ending " << k.name << ", " << S;
        }
    }
    Reference cb;
    cb.sigma = 0.30;
    cb.dS = 0.1;
    cb.sMax = 400.0;
    cb.perDay = 10;
    cb.fromTop = true;
    for (const Case& k : {Case{"today", 100}, Case{"first step", 102}, Case{"days later", 105}, Case{"60 days", 160}}) {
        std::vector<double> V(cb.size());
        for (std::size_t j = 0; j < V.size(); ++j) V[j] = std::max(100.0, cb.spot(j));
        const ConvertibleRights rights{k.end};
        cb.solve(V, 730, kValDay, rights);
        // The value bends at the call price, a node, where the call is in force.
        auto exact = [&](double S) { return rights.atDate(S, cb.at(V, S, 120.0), kValDay); };
        for (double S : {90.0, 100.0, 105.0, 110.0, 112.0, 115.0, 118.0, 121.0, 125.0}) {
            const PricingResults pde = pdeResults(convertibleCalledTo(k.end), S, 0.30, true);
            EXPECT_NEAR(pde.getPrice(), exact(S), 0.015) << "convertible, call ending " << k.name << ", " << S;
            // At 110 today the bumps straddle the spot where the call starts
            // to bind (110.2), between nodes, and the bumped prices are read
            // across that kink: gamma is 3.7 % off there.
            if (k.end == kValDay && S == 110.0) continue;
            const double h = 0.005 * S, gamma = (exact(S + h) - 2.0 * exact(S) + exact(S - h)) / (h * h);
            EXPECT_NEAR(gammaOf(pde), gamma, 0.03 * std::max(std::fabs(gamma), 0.01))
                << "convertible, call ending " << k.name << ", " << S;
        }
    }
}

// The put on rising rates and the smile, valued on days 100, 220 and 340,
// its window ending on the valuation date, a day later and three weeks
// later: at the default grid each price within 2e-3 of the reference and
// gamma (the default bumps) within 3 % of the reference's difference of the
// same bumps, or 3e-4 where it is about zero, at spots in the exercised
// region, near the boundary and at the money (1.4e-3 and 1.9 % at the most
// as measured). With the window ending today the reference is the closed
// form max(K - S, Black at the surface's volatility).
TEST(LocalVolPdeRightsEnd, OnRisingRatesAndASmileFromSeveralValuationDays) {
    for (int val : {100, 220, 340}) {
        const ptime valDate = day(val);
        // The smile in x-strikes K / F does not depend on the forward it is put on.
        auto flat = std::make_shared<DiscountCurve>("IR", valDate, 0.0, DayCounter::Act365Fixed);
        SmileMarket market;
        market.val = val;
        market.surface = smileSurface(
            valDate, std::make_shared<EquityForwardCurve>(valDate, 100.0, flat, flat, nullptr, nullptr, false));
        market.tabulate(465);
        Reference put;
        put.dS = 0.1;
        put.sMax = 250.0;
        put.market = &market;
        for (int end : {val, val + 1, val + 21}) {
            const PutRights rights{end};
            auto closed = [&](double S) {
                const double T = (465.0 - val) / 365.0, D = std::exp(-SmileMarket::growth(val, 465)), F = S / D;
                const double vol = market.surface->calcImpliedVol(valDate, day(465), 100.0 / F);
                const double sd = vol * std::sqrt(T), d1 = std::log(F / 100.0) / sd + 0.5 * sd;
                return D * (100.0 * normCdf(-(d1 - sd)) - F * normCdf(-d1));
            };
            // The reference's American less its European, plus the European's
            // closed form, so that what its grid and local variance miss of
            // the European (1.3e-3 at the money over a year) leaves the
            // early-exercise premium alone.
            auto reference = [&](double S) {
                if (end == val) return std::max(100.0 - S, closed(S));
                put.spot0 = S;
                std::vector<double> V(put.size());
                for (std::size_t j = 0; j < V.size(); ++j) V[j] = std::max(100.0 - put.spot(j), 0.0);
                put.solve(V, 465, end, rights, 2);
                std::vector<double> european(V);
                for (std::size_t j = 0; j < V.size(); ++j) V[j] = rights.atDate(put.spot(j), V[j], end);
                put.solve(V, end, val, rights);
                put.solve(european, end, val, PutRights{0});
                return std::max(100.0 - S, put.at(V, S) - put.at(european, S) + closed(S));
            };
            for (double S : {84.0, 88.0, 100.0}) {
                const PricingResults pde = smileResults(val, putWindowTo(end), S, true);
                const double h = 0.005 * S, ref = reference(S);
                EXPECT_NEAR(pde.getPrice(), ref, 2e-3)
                    << "put valued on day " << val << ", window to " << end << ", " << S;
                const double gamma = (reference(S + h) - 2.0 * ref + reference(S - h)) / (h * h);
                EXPECT_NEAR(gammaOf(pde), gamma, 0.03 * std::max(std::fabs(gamma), 0.01))
                    << "put valued on day " << val << ", window to " << end << ", " << S;
            }
        }
    }
}

// Second order on the grid, time and spot steps doubled together: the
// change of the price from one grid to the next falls about fourfold (3.6 to
// 4.1 as measured), for the put at 82 and the convertible at 110 (at 100
// where the call ends within days: at 110 the errors there are 1e-4 and
// not monotone). Over the step after its end the right left an error of
// first order: the changes fell 1.5 to 2.1 times.
TEST(LocalVolPdeRightsEnd, PricesConvergeAtSecondOrder) {
    struct Trade {
        std::string name;
        std::shared_ptr<const BarrierSpecification> spec;
        double spot, vol;
    };
    std::vector<Trade> trades;
    for (int end : {100, 101, 105, 160})
        trades.push_back(Trade{"put to day " + std::to_string(end), putWindowTo(end), 82.0, 0.25});
    for (int end : {100, 102, 105, 160})
        trades.push_back(Trade{"convertible called to day " + std::to_string(end), convertibleCalledTo(end),
                               end == 102 || end == 105 ? 100.0 : 110.0, 0.30});
    for (const Trade& trade : trades) {
        std::vector<double> prices;
        for (std::size_t scale : {1, 2, 4}) {
            PdePricingParameter param;
            param.nTimeStepsPerYear *= scale;
            param.nSpotSteps *= scale;
            prices.push_back(pdeResults(trade.spec, trade.spot, trade.vol, false, param).getPrice());
        }
        // The put whose window ends five days out takes damping steps that
        // shrink with the grid (0.1, 0.05 and 0.025 day): their error near
        // its exercise boundary now leaves the changes too, and they fall
        // 2.7 times (with 0.1 day on every grid it stayed in every price).
        const double least = trade.name == "put to day 105" ? 2.5 : 3.0;
        const double coarse = prices[1] - prices[0], fine = prices[2] - prices[1];
        EXPECT_GT(std::fabs(coarse), least * std::fabs(fine)) << trade.name << ": " << coarse << " then " << fine;
    }
}

// A window ending on the valuation date is exercised on the value at each
// node as it stands: the put with its window ending today is
// max(K - S, the European on the same grids) and the convertible
// max(S, min(the value without that day's call, 120)), the one whose call
// window ended the day before, to rounding at every spot, on both sides of
// where the right binds.
TEST(LocalVolPdeRightsEnd, AWindowEndingTodayIsTheLargerOfExerciseAndContinuation) {
    const auto put = std::make_shared<PayoffStructure>(OptionType::Put, 100.0);
    const auto european = product(put, nullptr, nullptr, day(465));
    for (double S : {70.0, 80.0, 80.7, 81.0, 90.0, 100.0}) {
        const double continuation = pdeResults(european, S, 0.25, false).getPrice();
        EXPECT_NEAR(pdeResults(putWindowTo(kValDay), S, 0.25, false).getPrice(), std::max(100.0 - S, continuation),
                    1e-9)
            << S;
    }
    for (double S : {100.0, 110.0, 110.2, 111.0, 115.0, 120.0, 125.0}) {
        const double uncalled = pdeResults(convertibleCalledTo(kValDay - 1), S, 0.30, false).getPrice();
        EXPECT_NEAR(pdeResults(convertibleCalledTo(kValDay), S, 0.30, false).getPrice(),
                    std::max(S, std::min(uncalled, 120.0)), 1e-9)
            << S;
    }
}

// A right on the valuation date beside a date a second later: the grid
// starts on the valuation date, the later date a node of its own (the
// generator had kept the later date in the valuation date's place). The
// convertible whose call ends today with 1 paid a second later is called at
// 115 (it lost its call silently, 124.38), and a put exercisable today and
// at its expiry with 1 paid a second later is max(K - S, its European + 1)
// (the pricing was refused: "the right of exercise ... has no time node").
TEST(LocalVolPdeRightsEnd, ARightTodayBesideADateASecondLater) {
    const ptime val = day(kValDay), second = val + boost::posix_time::seconds(1);
    auto paid = std::make_shared<BarrierPayoff>("PAID", boost::posix_time::not_a_date_time, nullptr,
                                                std::make_shared<PayoffStructure>(1.0));
    const auto onePaid = std::make_shared<BarrierSchedule>(
        BarrierSchedule::Barriers{std::make_shared<BarrierDefinition>(second, second, paid, 0.0, false)},
        BarrierSchedule::Barriers{});
    const auto put = std::make_shared<PayoffStructure>(OptionType::Put, 100.0);
    const auto rights = std::make_shared<ExerciseSchedule>(std::vector<ptime>{val, day(465)},
                                                           std::vector<ptime>{val, day(465)},
                                                           std::vector<std::shared_ptr<PayoffStructure> >{put, put});
    const auto spec = product(put, onePaid, rights, day(465));

    auto ir = std::make_shared<DiscountCurve>("IR", val, 0.03, DayCounter::Act365Fixed);
    auto fwd = std::make_shared<EquityForwardCurve>(val, 100.0, ir, ir, nullptr, nullptr, false);
    const auto surface = std::make_shared<VolatilitySurface>("VOL", val, fwd, DayCounter::Act365Fixed, 0.25);
    LocalVolPdePricer::Grid1D timeGrid;
    LocalVolPdePricer::computeTimeGrid(timeGrid, val, day(465), onePaid, surface, 60, rights, 3, 0.1 / 365);
    ASSERT_GE(timeGrid.size(), 2u);
    EXPECT_EQ(timeGrid[0], 0.0);
    EXPECT_NEAR(timeGrid[1], 1.0 / (365.0 * 86400.0), 1e-15);

    EXPECT_EQ(pdeResults(convertibleCalledTo(kValDay, true), 115.0, 0.30, false).getPrice(), 120.0);
    for (double S : {70.0, 82.0, 100.0})
        EXPECT_NEAR(pdeResults(spec, S, 0.25, false).getPrice(), std::max(100.0 - S, europeanPut(S, 1.0) + 1.0), 2e-3)
            << S;
}

}  // namespace LocalVolPdeRightsEndTestUnit
}  // namespace
