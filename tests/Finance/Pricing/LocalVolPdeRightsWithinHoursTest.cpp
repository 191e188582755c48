// Rights of exercise that end within hours of the valuation instant on the
// local-volatility PDE, and the reading of today's exercise boundary: a
// convertible called up to hours after the valuation instant, a knock-in
// delivering it and an American put whose window ends two hours out, against
// solves of our own on fine uniform grids that take the rights inside every
// step (extrapolated in the spot step), and their order of convergence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/Pricing/LocalVolPdePricer.h"
#include "Finance/Specification/BarrierPayoff.h"
#include "support/LocalVolPdeRightsCases.h"
#include "support/ThetaStepWithRights.h"

namespace {
namespace LocalVolPdeRightsWithinHoursTestUnit {

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;

const ptime kStart = boost::posix_time::time_from_string("2024-01-02 00:00:00");
// Every trade is valued on day 100, 2024-04-11 00:00.
const double kValDay = 100.0;

ptime at(double day) { return kStart + boost::posix_time::seconds(std::lround(day * 86400.0)); }

using TessrinTest::LocalVolPdeRights::convertible;
using TessrinTest::LocalVolPdeRights::europeanPut;
using TessrinTest::LocalVolPdeRights::gammaOf;
using TessrinTest::LocalVolPdeRights::product;

// A backward theta solve of V_t + sigma^2 S^2 V_SS / 2 + r S V_S - r V = 0
// on a uniform grid in S from 0 (V'' = 0 at both ends). Each stretch of time
// is taken in equal steps, its first four implicit; the rights in force over
// a step bind inside its solve.
struct Reference {
    double sigma = 0.3, r = 0.03, dS = 0.1, sMax = 400.0;
    bool fromTop = true;

    void set(double volatility, double spotStep, double top, bool bindsAbove) {
        sigma = volatility;
        dS = spotStep;
        sMax = top;
        fromTop = bindsAbove;
    }

    std::size_t size() const { return static_cast<std::size_t>(std::lround(sMax / dS)) + 1; }
    double spot(std::size_t j) const { return dS * static_cast<double>(j); }
    std::size_t node(double S) const { return static_cast<std::size_t>(std::lround(S / dS)); }

    void row(std::size_t j, double& down, double& centre, double& up) const {
        const double S = spot(j), a = 0.5 * sigma * sigma * S * S / (dS * dS), b = r * S / (2.0 * dS);
        down = a - b;
        centre = -(2.0 * a + r);
        up = a + b;
    }
    // A product knocked in at the node `level` (into the product the solve
    // carries): its values below the level, the level's own the delivered
    // product's, zero at the expiry.
    struct KnockIn {
        std::size_t level;
        std::vector<double> V;
    };
    // One theta step of the knock-in below its level, where it takes the
    // delivered product's value `top` (before and after the step).
    void stepBelow(KnockIn& in, double theta, double dt, double topBefore, double topAfter) const {
        const std::size_t m = in.level;
        std::vector<double>& V = in.V;
        std::vector<double> lo(m), mid(m), hi(m), rhs(m);
        V[m] = topBefore;
        for (std::size_t j = 1; j < m; ++j) {
            double down = 0.0, centre = 0.0, up = 0.0;
            row(j, down, centre, up);
            rhs[j] = V[j] + (1.0 - theta) * dt * (down * V[j - 1] + centre * V[j] + up * V[j + 1]);
            lo[j] = -theta * dt * down;
            mid[j] = 1.0 - theta * dt * centre;
            hi[j] = -theta * dt * up;
        }
        mid[1] += 2.0 * lo[1];
        hi[1] -= lo[1];
        for (std::size_t j = 2; j < m; ++j) {
            const double f = lo[j] / mid[j - 1];
            mid[j] -= f * hi[j - 1];
            rhs[j] -= f * rhs[j - 1];
        }
        V[m] = topAfter;
        for (std::size_t j = m; j-- > 1;) V[j] = (rhs[j] - hi[j] * V[j + 1]) / mid[j];
        V[0] = 2.0 * V[1] - V[2];
    }
    // The slice V of day `from` carried back to day `to` in n steps, the
    // rights overStep(S, v) taken inside every step; a knock-in into it
    // carried along.
    void solve(std::vector<double>& V, double from, double to, int n,
               const std::function<double(double, double)>& overStep, KnockIn* in = nullptr) const {
        const double dt = (from - to) / 365.0 / n;
        auto coefficients = [this](std::size_t j, double& down, double& centre, double& up) {
            row(j, down, centre, up);
        };
        auto solved = [&](std::size_t j, double v) { return overStep(spot(j), v); };
        for (int k = 0; k < n; ++k) {
            const double theta = k < 4 ? 1.0 : 0.5, top = in ? V[in->level] : 0.0;
            stepper(V, theta, dt, fromTop, coefficients, solved);
            if (in) stepBelow(*in, theta, dt, top, V[in->level]);
        }
    }
    // The cubic through the four nodes around S, on one side of the node at
    // `kink` (none when 0).
    double at(const std::vector<double>& V, double S, double kink = 0.0) const {
        return TessrinTest::LocalVolPdeRights::cubicAt(V, dS, S, kink);
    }
    mutable TessrinTest::ThetaStepWithRights stepper;
};

// The convertible (flat 30 %, 3 %): redemption 100 on day 730 (2026-01-01),
// conversion into one share throughout, the holder's put at 101 on day 365,
// the issuer's call at 120 from day 50 to day `end` (a fraction of a day).
// The reference's slice on the valuation date with every right of that
// date taken, on a grid of spot step dS.
// With `in`, the slice of an up-and-in at 110 delivering it, the values
// from 110 on the convertible's.
std::vector<double> convertibleReference(double end, double dS, Reference& ref,
                                         std::vector<double>* in = nullptr) {
    ref.set(0.30, dS, 400.0, true);
    std::vector<double> V(ref.size());
    for (std::size_t j = 0; j < V.size(); ++j) V[j] = std::max(100.0, ref.spot(j));
    Reference::KnockIn knockIn{ref.node(110.0), std::vector<double>(ref.node(110.0) + 1, 0.0)};
    Reference::KnockIn* carried = in ? &knockIn : nullptr;
    auto converted = [](double S, double v) { return std::max(v, S); };
    auto called = [](double S, double v) { return std::max(std::min(v, 120.0), S); };
    const int perDay = 10;
    ref.solve(V, 730.0, 365.0, 365 * perDay, converted, carried);
    for (std::size_t j = 0; j < V.size(); ++j) V[j] = std::max(std::max(V[j], 101.0), ref.spot(j));
    ref.solve(V, 365.0, end, static_cast<int>(std::ceil((365.0 - end) * perDay)), converted, carried);
    // A call ending on the valuation instant is taken where the value is read.
    if (end > kValDay) {
        for (std::size_t j = 0; j < V.size(); ++j) V[j] = called(ref.spot(j), V[j]);
        ref.solve(V, end, kValDay, 2000, called, carried);
    }
    if (in) {
        *in = V;
        std::copy(knockIn.V.begin(), knockIn.V.end(), in->begin());
    }
    return V;
}

// The convertible's price at S from the slices of spot steps 2 dS and dS,
// extrapolated in the step (second order); `exercise` takes the rights of
// the valuation date on the value read off each slice.
struct Extrapolated {
    Reference coarse, fine;
    std::vector<double> vCoarse, vFine;
    std::function<double(double, double)> exercise;
    double kink = 0.0;
    double operator()(double S) const {
        const double c = exercise(S, coarse.at(vCoarse, S, kink)), f = exercise(S, fine.at(vFine, S, kink));
        return (4.0 * f - c) / 3.0;
    }
};

Extrapolated convertibleAt(double end) {
    Extrapolated e;
    e.vCoarse = convertibleReference(end, 0.1, e.coarse);
    e.vFine = convertibleReference(end, 0.05, e.fine);
    e.kink = 120.0;
    if (end > kValDay)
        e.exercise = [](double, double v) { return v; };
    else
        e.exercise = [](double S, double v) { return std::max(std::min(v, 120.0), S); };
    return e;
}

// The put at 100 (flat 25 %, 3 %) exercisable from day 50 to day `end` (a
// fraction of a day) and at its expiry on day 465: the European from `end`
// on, in closed form.
Extrapolated putAt(double end) {
    auto slice = [end](double dS, Reference& ref) {
        ref.set(0.25, dS, 250.0, false);
        std::vector<double> V(ref.size());
        for (std::size_t j = 0; j < V.size(); ++j)
            V[j] = std::max(100.0 - ref.spot(j), europeanPut(ref.spot(j), (465.0 - end) / 365.0));
        ref.solve(V, end, kValDay, 2000, [](double S, double v) { return std::max(v, 100.0 - S); });
        return V;
    };
    Extrapolated e;
    e.vCoarse = slice(0.05, e.coarse);
    e.vFine = slice(0.025, e.fine);
    e.exercise = [](double, double v) { return v; };
    return e;
}

std::shared_ptr<const BarrierSpecification> putWindowTo(double end) {
    const auto put = std::make_shared<PayoffStructure>(OptionType::Put, 100.0);
    const auto rights = std::make_shared<ExerciseSchedule>(std::vector<ptime>{at(50), at(465)},
                                                           std::vector<ptime>{at(end), at(465)},
                                                           std::vector<std::shared_ptr<PayoffStructure> >{put, put});
    return product(put, nullptr, rights, at(465));
}

PricingResults pdeResults(const std::shared_ptr<const BarrierSpecification>& spec, double S, double vol,
                          std::size_t scale) {
    const ptime val = at(kValDay);
    auto ir = std::make_shared<DiscountCurve>("IR", val, 0.03, DayCounter::Act365Fixed);
    auto bc = std::make_shared<DiscountCurve>("BC", val, 0.0, DayCounter::Act365Fixed);
    auto fwd = std::make_shared<EquityForwardCurve>(val, S, ir, bc, nullptr, nullptr, false);
    auto surface = std::make_shared<VolatilitySurface>("VOL", val, fwd, DayCounter::Act365Fixed, vol);
    auto dsc = std::make_shared<DiscountCurve>("DSC", val, 0.03, DayCounter::Act365Fixed);
    PricingRequest request;
    request.delta_ = true;
    PdePricingParameter param;
    param.nTimeStepsPerYear *= scale;
    param.nSpotSteps *= scale;
    PricingResults results;
    LocalVolPdePricer::price(results, val, spec, surface, dsc, request, param, nullptr, 0.0);
    return results;
}

std::shared_ptr<const BarrierSpecification> convertibleCalledTo(double end) {
    return convertible(kStart, at(730), at(365), at(50), at(end)).restateAsBarrierSpecification({100.0}, {at(730)});
}

// An up-and-in at 110 (observed throughout) delivering the convertible.
std::shared_ptr<const BarrierSpecification> knockInTo(const std::shared_ptr<const BarrierSpecification>& cb) {
    const auto delivered = std::make_shared<BarrierPayoff>(
        "CB", boost::posix_time::not_a_date_time, std::const_pointer_cast<BarrierSchedule>(cb->getBarriers()),
        std::const_pointer_cast<PayoffStructure>(cb->getPayoff()),
        std::const_pointer_cast<ExerciseSchedule>(cb->getExerciseSchedule()));
    const auto in = std::make_shared<BarrierDefinition>(at(kValDay), at(730), delivered, 110.0, true);
    return product(std::make_shared<PayoffStructure>(0.0),
                   std::make_shared<BarrierSchedule>(BarrierSchedule::Barriers{in}, BarrierSchedule::Barriers{}),
                   nullptr, at(730));
}

// The knock-in's reference: below 110 its own slices, read on their side of
// the level, from 110 on the convertible's.
struct KnockInExtrapolated {
    Reference coarse, fine;
    std::vector<double> vCoarse, vFine, inCoarse, inFine;
    bool calledToday;
    double read(const Reference& ref, const std::vector<double>& cb, const std::vector<double>& in, double S) const {
        if (S < 110.0) return ref.at(in, S, 110.0);
        const double v = ref.at(cb, S, 120.0);
        return calledToday ? std::max(std::min(v, 120.0), S) : v;
    }
    double operator()(double S) const {
        return (4.0 * read(fine, vFine, inFine, S) - read(coarse, vCoarse, inCoarse, S)) / 3.0;
    }
};

KnockInExtrapolated knockInAt(double end) {
    KnockInExtrapolated e;
    e.vCoarse = convertibleReference(end, 0.1, e.coarse, &e.inCoarse);
    e.vFine = convertibleReference(end, 0.05, e.fine, &e.inFine);
    e.calledToday = !(end > kValDay);
    return e;
}

// The errors of price and gamma against the reference at S on the grids
// scaled 1, 2 and 4 (60 time steps a year and 200 spot steps at 1).
struct Errors {
    std::vector<double> price, gamma;
};

Errors errorsAt(const std::shared_ptr<const BarrierSpecification>& spec, double S, double vol,
                const std::function<double(double)>& exact) {
    const double h = 0.005 * S, ref = exact(S);
    const double gamma = (exact(S + h) - 2.0 * ref + exact(S - h)) / (h * h);
    Errors e;
    for (std::size_t scale : {1, 2, 4}) {
        const PricingResults pde = pdeResults(spec, S, vol, scale);
        e.price.push_back(pde.getPrice() - ref);
        e.gamma.push_back(gammaOf(pde) - gamma);
    }
    return e;
}

// Second order: each error at most a third of the one on the grid half as
// fine, beyond `floor` (what the reference holds: 1e-5 in a price).
void expectSecondOrder(const std::vector<double>& errors, double floor, const std::string& what) {
    for (std::size_t k = 1; k < errors.size(); ++k)
        EXPECT_LT(std::fabs(errors[k]), std::fabs(errors[k - 1]) / 3.0 + floor)
            << what << ": " << errors[k - 1] << " then " << errors[k];
}

// The damping steps after a right's end span a share of the time to it that
// shrinks with the grid's step: a convertible called up to six or three
// hours after the valuation instant converges at second order in price and
// gamma (grids of 60, 120 and 240 time steps a year with 200, 400 and 800
// spot steps). Over a span of 0.1 day whatever the grid the price at 110 was
// 2.0e-3 per 100 high from 120 steps a year on, and gamma at 109 6 to 8.6 %
// off.
TEST(LocalVolPdeRightsWithinHours, AConvertibleCalledUpToHoursOutConvergesAtSecondOrder) {
    for (double hours : {6.0, 3.0}) {
        const double end = kValDay + hours / 24.0;
        const Extrapolated exact = convertibleAt(end);
        for (double S : {109.0, 110.0}) {
            const std::string name = "called to " + std::to_string(hours) + " h at " + std::to_string(S);
            const Errors e = errorsAt(convertibleCalledTo(end), S, 0.30, std::cref(exact));
            EXPECT_LT(std::fabs(e.price[0]), 2.5e-3) << name;
            expectSecondOrder(e.price, 1e-5, name + ", price");
            expectSecondOrder(e.gamma, 2e-4, name + ", gamma");
            // 0.3 % of gamma at most on the finest grid as measured.
            EXPECT_LT(std::fabs(e.gamma[2]), 5e-4) << name;
        }
    }
}

// A knock-in delivering the convertible called up to six hours out, and an
// American put whose window ends two hours out, near today's exercise
// boundary (80.8): both converge at second order in price, the put in gamma
// too (the knock-in was 2.7e-3 off at 109.5 on the finest grid, the put
// 1.3e-3 off at 80.8 on every grid; the put is now 3.4e-4, 9.0e-5 and 2.2e-5
// off there).
TEST(LocalVolPdeRightsWithinHours, AKnockInDeliveringItAndAPutConvergeAtSecondOrder) {
    const double end = kValDay + 0.25;
    const KnockInExtrapolated in = knockInAt(end);
    const Errors knockIn = errorsAt(knockInTo(convertibleCalledTo(end)), 109.5, 0.30, std::cref(in));
    expectSecondOrder(knockIn.price, 1e-5, "knock-in at 109.5");
    const double putEnd = kValDay + 2.0 / 24.0;
    const Extrapolated put = putAt(putEnd);
    for (double S : {80.0, 80.8, 82.0}) {
        const Errors e = errorsAt(putWindowTo(putEnd), S, 0.25, std::cref(put));
        EXPECT_LT(std::fabs(e.price[0]), 2e-3) << S;
        expectSecondOrder(e.price, 1e-5, "put at " + std::to_string(S));
        expectSecondOrder(e.gamma, 2e-4, "put's gamma at " + std::to_string(S));
    }
}

// Today's exercise boundary lies between nodes: with the call ending at the
// valuation instant (it binds from about 110.33) the price and the bumped
// prices are read as the exercise's kink is read in a solve. Gamma at
// spots whose bumps do not cross the boundary, and at 110.9 where the value
// is flat at 120, meets the reference's difference of the same bumps within
// 1e-4 on every grid (1e-6 as measured; the cubic across the kink read
// 0.0213 at 109.5 and -0.0279 at 109.7 where it is 0.0088, and -0.0486 at
// 110.9), and the price converges at second order (1.4e-3 off at the
// default grid).
TEST(LocalVolPdeRightsWithinHours, GammaBesideTodaysExerciseBoundary) {
    const Extrapolated exact = convertibleAt(kValDay);
    for (double S : {109.5, 109.7, 110.9}) {
        const Errors e = errorsAt(convertibleCalledTo(kValDay), S, 0.30, std::cref(exact));
        EXPECT_LT(std::fabs(e.price[0]), 2e-3) << S;
        expectSecondOrder(e.price, 1e-5, "called today, at " + std::to_string(S));
        for (std::size_t k = 0; k < e.gamma.size(); ++k) EXPECT_LT(std::fabs(e.gamma[k]), 1e-4) << S << ", grid " << k;
    }
}

}  // namespace LocalVolPdeRightsWithinHoursTestUnit
}  // namespace
