// Forwards, growth factors and discounted future cash dividends of the
// equity and FX forward curves, checked against hand derivations.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/MarketData/DiscountedFutureCashDivsCurve.h"
#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/MarketData/EquityForwardCurveDescription.h"
#include "Finance/MarketData/FxForwardCurve.h"
#include "Finance/MarketData/FxForwardCurveDescription.h"
#include "Finance/Pricing/GlobalSettings.h"
#include "Finance/MarketData/CurveTestSupport.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace ForwardCurveTestUnit {

using namespace Zureduzad::Finance;
using boost::posix_time::hours;
using boost::posix_time::ptime;
using TessrinTest::day;
using Zureduzad::Numerics::Grid::Grid1D;

using TessrinTest::TimeShiftRule;

namespace {

const ptime kRef = day(2024, 1, 2);

typedef std::shared_ptr<const DiscountCurve> Curve;
typedef std::shared_ptr<const DividendTable> Divs;

// Act/365 Fixed year fraction counted independently of the library, times of day included.
double yf(const ptime& a, const ptime& b) {
    return static_cast<double>((b - a).total_seconds()) / (365.0 * 86400.0);
}

// exp(-rate * t): a two-node log-linear curve reproduces it.
Curve flat(const std::string& id, double rate, const ptime& ref = kRef) {
    return std::make_shared<DiscountCurve>(id, ref, rate, DayCounter::Act365Fixed);
}

Divs dividends(const std::vector<ptime>& ex, const std::vector<double>& y, const std::vector<double>& cash,
               const std::vector<double>& tax = {}, const std::vector<ptime>& pay = {}) {
    return std::make_shared<DividendTable>("DIVS", kRef, ex, y, cash, tax, pay);
}


// Rates 3% (interest), 1% (borrow); a taxed cash dividend paid a month after
// its ex date, a proportional dividend, then a plain cash dividend.
struct MixedDividends : public ::testing::Test {
    const double S = 100.0, r = 0.03, b = 0.01;
    const ptime e1 = day(2024, 3, 15), p1 = day(2024, 4, 15), e2 = day(2024, 6, 14), e3 = day(2024, 9, 16);
    const double C1 = 2.0, tau1 = 0.85, y2 = 0.015, C3 = 1.5;
    Curve ir = flat("IR", r), bc = flat("BC", b);
    Divs div = dividends({e1, e2, e3}, {0.0, y2, 0.0}, {C1, 0.0, C3}, {tau1, 1.0, 1.0}, {p1, e2, e3});
    EquityForwardCurve fwd{"SX5E", kRef, S, ir, bc, div, nullptr, false};

    // Growth of the spot from the reference date to t, from the two rates.
    double G(const ptime& t) const { return std::exp((r - b) * yf(kRef, t)); }
    // Taxed cash of the first dividend at its ex date: discounted from the pay date.
    double kappa1C1() const { return tau1 * std::exp(-r * yf(e1, p1)) * C1; }

    // The forward walked from dividend to dividend.
    double handForward(const ptime& d) const {
        double F = S, at = 0.0;
        auto carry = [&](const ptime& t) {
            F *= std::exp((r - b) * (yf(kRef, t) - at));
            at = yf(kRef, t);
        };
        if (d >= e1) { carry(e1); F -= kappa1C1(); }
        if (d >= e2) { carry(e2); F *= 1.0 - y2; }
        if (d >= e3) { carry(e3); F -= C3; }
        carry(d);
        return F;
    }
    double handGrowth(const ptime& d) const { return G(d) * (d >= e2 ? 1.0 - y2 : 1.0); }
    // Cash dividends going ex after T, carried to T.
    double handFutureCash(const ptime& T) const {
        double D = 0.0;
        if (e1 > T) D += kappa1C1() * handGrowth(T) / handGrowth(e1);
        if (e3 > T) D += C3 * handGrowth(T) / handGrowth(e3);
        return D;
    }
};

}  // namespace

// ---- construction ----

TEST(ForwardCurve, IdentityAndReferenceDate) {
    const EquityForwardCurve plain(kRef, 100.0, nullptr, nullptr, nullptr, nullptr, false);
    EXPECT_EQ(plain.getObjectId(), "FwdCurveDummyId_20240102T000000");
    EXPECT_EQ(plain.getClassName(), "EquityForwardCurve");
    EXPECT_EQ(plain.getObjectType(), Zureduzad::Utilities::ObjectType::FORWARD_CURVE);
    EXPECT_EQ(plain.getRefDate(), kRef);
    EXPECT_EQ(plain.getRefSpot(), 100.0);
    EXPECT_FALSE(plain.getIR() || plain.getBC() || plain.getSC() || plain.getDIV());

    // A later discount curve moves the start; the id keeps the given date.
    const Curve later = flat("IR", 0.02, day(2024, 1, 5));
    const EquityForwardCurve moved(kRef, 100.0, later, nullptr, nullptr, nullptr, false);
    EXPECT_EQ(moved.getObjectId(), "FwdCurveDummyId_20240102T000000");
    EXPECT_EQ(moved.getRefDate(), day(2024, 1, 5));
    EXPECT_EQ(moved.getIR(), later);
    EXPECT_RAISES(moved.value(kRef, day(2025, 1, 1)),
                  "Assertion failed ForwardCurve::value(): calcDate (20240102T000000) must be greater or equal to "
                  "validFrom_ (20240105T000000)");
    EXPECT_RAISES(moved.proportionalGrowthFactor(kRef, day(2025, 1, 1)),
                  "Assertion failed ForwardCurve::value(): calcDate (20240102T000000) must be greater or equal to "
                  "validFrom_ (20240105T000000)");

    const EquityForwardCurve named("SX5E", kRef, 100.0, nullptr, nullptr, nullptr, nullptr, false);
    EXPECT_EQ(named.getObjectId(), "SX5E");
}

TEST(ForwardCurve, FutureCashDividendsAgainstThirtyPercentOfSpot) {
    struct Case {
        double cash;
        bool skip;
        std::string expected;  // "" when construction succeeds
    };
    const Case cases[] = {
        {30.0, false, ""},
        {30.5, false, "Assertion failed sum of future cash dividends D=30.5, ist greater than 30%*spot (30)!"},
        {30.5, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cash);
        const Divs div = dividends({day(2024, 6, 3)}, {}, {c.cash});
        const std::string what =
            TessrinTest::quietErrorOf([&] { EquityForwardCurve(kRef, 100.0, nullptr, nullptr, div, nullptr, c.skip); });
        if (c.expected.empty()) {
            EXPECT_EQ(what, "");
        } else {
            EXPECT_TRUE(TessrinTest::raisesWith(what, c.expected));
        }
    }
    // A dividend going ex at the reference date is not a future one.
    const Divs atRef = dividends({kRef, day(2024, 6, 3)}, {}, {50.0, 30.0});
    EXPECT_NO_THROW(EquityForwardCurve(kRef, 100.0, nullptr, nullptr, atRef, nullptr, false));
}

TEST(ForwardCurve, RefusesASpotThatIsNotANumberAndAnEmptyReferenceDate) {
    EXPECT_RAISES_STARTING(EquityForwardCurve(kRef, std::nan(""), nullptr, nullptr, nullptr, nullptr, true),
                           "Exception Spot nan of a forward curve is not a finite number");
    EXPECT_RAISES_STARTING(
        EquityForwardCurve(ptime(boost::posix_time::not_a_date_time), 1.0, nullptr, nullptr, nullptr, nullptr, true),
        "Exception Reference date not-a-date-time of a forward curve is not a date-time");
    const EquityForwardCurve fwd(kRef, 100.0, nullptr, nullptr, nullptr, nullptr, true);
    EXPECT_RAISES_STARTING(fwd.value(kRef, ptime(boost::posix_time::not_a_date_time)),
                           "Exception ForwardCurve: calcDate");
}

TEST(ForwardCurve, EquityAndFxCurvesRefuseANegativeSpot) {
    // Refused before the dividend check, which a negative spot would fail with a misleading text.
    const Divs divs = dividends({day(2024, 6, 3)}, {}, {5.0});
    EXPECT_RAISES(EquityForwardCurve(kRef, -100.0, nullptr, nullptr, divs, nullptr, false),
                  "Exception Spot -100 of an EquityForwardCurve must not be negative");
    EXPECT_RAISES(EquityForwardCurve("EQ", kRef, -1e-300, nullptr, nullptr, nullptr, nullptr, true),
                  "Exception Spot -1e-300 of an EquityForwardCurve must not be negative");
    EXPECT_RAISES(FxForwardCurve(kRef, -1.1, nullptr, nullptr, nullptr),
                  "Exception Spot -1.1 of an FxForwardCurve must not be negative");
    EXPECT_RAISES(FxForwardCurve(kRef, HUGE_VAL, nullptr, nullptr, nullptr),
                  "Exception Spot inf of a forward curve is not a finite number");
    // A spot of 0 is a forward of 0.
    const EquityForwardCurve zero(kRef, 0.0, nullptr, nullptr, nullptr, nullptr, true);
    EXPECT_EQ(zero.value(kRef, day(2025, 1, 2)), 0.0);
    EXPECT_EQ(FxForwardCurve(kRef, 0.0, nullptr, nullptr, nullptr).value(kRef, day(2025, 1, 2)), 0.0);
}

// ---- forwards without dividends ----

TEST(ForwardCurve, WithoutCurvesAndDividendsTheForwardIsTheSpot) {
    const EquityForwardCurve fwd(kRef, 42.0, nullptr, nullptr, nullptr, nullptr, true);
    for (const ptime& d : {kRef, day(2024, 7, 1), day(2060, 1, 1)}) {
        EXPECT_EQ(fwd.value(kRef, d), 42.0);
        EXPECT_EQ(fwd.SV(kRef, d), 1.0);
        EXPECT_EQ(fwd.proportionalGrowthFactor(kRef, d), 1.0);
        EXPECT_EQ(fwd.discountedFutureCashDivs(kRef, d), 0.0);
    }
    std::vector<double> v;
    fwd.value(v, day(2024, 2, 1), {day(2024, 3, 1), day(2025, 3, 1)});
    EXPECT_EQ(v, (std::vector<double>{42.0, 42.0}));
}

TEST(FxForwardCurve, CoveredInterestParity) {
    // Quote currency: log-linear nodes; base currency: a flat 4% curve; the
    // discount factors are formed here from the nodes and the rate.
    const std::vector<ptime> nodes{day(2024, 3, 1), day(2024, 9, 2), day(2025, 3, 3), day(2029, 3, 1)};
    const std::vector<double> quoteDf{1.0, 0.978, 0.957, 0.83};
    const Curve quote = std::make_shared<DiscountCurve>("USD", day(2024, 3, 1), nodes, quoteDf, DayCounter::Act365Fixed);
    const Curve base = flat("EUR", 0.04, day(2024, 3, 1));
    const FxForwardCurve fx(day(2024, 3, 1), 1.1, quote, base, nullptr);
    EXPECT_EQ(fx.getObjectId(), "FwdCurveDummyId_20240301T000000");
    EXPECT_EQ(fx.getClassName(), "FxForwardCurve");
    EXPECT_FALSE(fx.getDIV());

    auto quoteAt = [&](const ptime& d) {  // log-linear between the nodes
        std::size_t k = 1;
        while (nodes[k] < d) ++k;
        const double w = yf(nodes[k - 1], d) / yf(nodes[k - 1], nodes[k]);
        return std::exp((1.0 - w) * std::log(quoteDf[k - 1]) + w * std::log(quoteDf[k]));
    };
    std::vector<ptime> dates;
    std::vector<double> expected;
    for (const ptime& d : {day(2024, 3, 1), day(2024, 5, 17), day(2024, 9, 2), day(2025, 1, 31), day(2027, 6, 30),
                           day(2029, 3, 1)}) {
        dates.push_back(d);
        expected.push_back(1.1 * std::exp(-0.04 * yf(day(2024, 3, 1), d)) / quoteAt(d));
        EXPECT_NEAR(fx.value(day(2024, 3, 1), d), expected.back(), 1e-14);
    }
    std::vector<double> v;
    fx.value(v, day(2024, 3, 1), dates);
    for (std::size_t j = 0; j < dates.size(); ++j) EXPECT_NEAR(v[j], expected[j], 1e-14) << j;

    // A survival curve divides the forward by the survival factor.
    const Curve survival = flat("SPREAD", 0.02, day(2024, 3, 1));
    const FxForwardCurve risky(day(2024, 3, 1), 1.1, quote, base, survival);
    const ptime d = day(2026, 3, 2);
    const double sv = std::exp(-0.02 * yf(day(2024, 3, 1), d));
    EXPECT_NEAR(risky.SV(day(2024, 3, 1), d), sv, 1e-15);
    EXPECT_NEAR(risky.value(day(2024, 3, 1), d), 1.1 * std::exp(-0.04 * yf(day(2024, 3, 1), d)) / (quoteAt(d) * sv),
                1e-14);
}

// ---- dividends ----

TEST_F(MixedDividends, ForwardMatchesTheHandDerivation) {
    std::vector<ptime> dates{kRef, day(2024, 2, 1), e1, day(2024, 4, 1), p1, e2, day(2024, 8, 1), e3,
                             day(2025, 1, 2), day(2030, 6, 28)};
    std::vector<double> v;
    fwd.value(v, kRef, dates);
    ASSERT_EQ(v.size(), dates.size());
    for (std::size_t j = 0; j < dates.size(); ++j) {
        SCOPED_TRACE(boost::posix_time::to_iso_string(dates[j]));
        const double hand = handForward(dates[j]);
        EXPECT_NEAR(fwd.value(kRef, dates[j]), hand, 1e-12 * S);
        EXPECT_NEAR(v[j], hand, 1e-12 * S);
        EXPECT_NEAR(fwd.proportionalGrowthFactor(kRef, dates[j]), handGrowth(dates[j]), 1e-14);
        EXPECT_NEAR(fwd.discountedFutureCashDivs(kRef, dates[j]), handFutureCash(dates[j]), 1e-13);
        // Forward = growth * (spot - all future cash) + cash still to come.
        EXPECT_NEAR(v[j], handGrowth(dates[j]) * (S - handFutureCash(kRef)) + handFutureCash(dates[j]), 1e-12 * S);
    }
    // An ex date enters the forward and the growth factor at that very date.
    EXPECT_NEAR(fwd.value(kRef, e1), S * G(e1) - kappa1C1(), 1e-12 * S);
    EXPECT_NEAR(fwd.proportionalGrowthFactor(kRef, e2), G(e2) * (1.0 - y2), 1e-15);
}

// The vector forms of the forward, the growth factor and the future cash
// dividends on `dates` from c equal the scalar forms; P receives the growth
// factors.
void expectVectorFormsEqualTheScalarForms(const ForwardCurve& fwd, const ptime& c, const std::vector<ptime>& dates,
                                          std::vector<double>& P) {
    std::vector<double> F, D;
    fwd.value(F, c, dates);
    fwd.proportionalGrowthFactor(P, c, dates);
    fwd.discountedFutureCashDivs(D, c, dates);
    const double S = fwd.getRefSpot();
    for (std::size_t j = 0; j < dates.size(); ++j) {
        EXPECT_NEAR(F[j], fwd.value(c, dates[j]), 1e-12 * S) << j;
        EXPECT_NEAR(P[j], fwd.proportionalGrowthFactor(c, dates[j]), 1e-15) << j;
        EXPECT_NEAR(D[j], fwd.discountedFutureCashDivs(c, dates[j]), 1e-13) << j;
    }
}

TEST_F(MixedDividends, VectorFormsEqualTheScalarForms) {
    const ptime c = day(2024, 2, 20);
    const std::vector<ptime> dates{c, e1, day(2024, 5, 1), e2, e2 + hours(1), day(2025, 2, 1)};
    std::vector<double> F, P, D;
    expectVectorFormsEqualTheScalarForms(fwd, c, dates, P);
    // Entries before startIndex keep what the vector held.
    std::vector<double> partial{-7.0, -8.0};
    fwd.proportionalGrowthFactor(partial, c, dates, 2);
    ASSERT_EQ(partial.size(), dates.size());
    EXPECT_EQ(partial[0], -7.0);
    EXPECT_EQ(partial[1], -8.0);
    for (std::size_t j = 2; j < dates.size(); ++j) EXPECT_NEAR(partial[j], P[j], 1e-15);
    // Repeated dates are fine.
    fwd.value(F, c, {e2, e2, e3, e3});
    EXPECT_EQ(F[0], F[1]);
    EXPECT_EQ(F[2], F[3]);
    fwd.discountedFutureCashDivs(D, c, {});
    EXPECT_TRUE(D.empty());
}

TEST_F(MixedDividends, CalculationDateAfterTheReferenceDate) {
    // Sticky forwards: the spot at c is the forward for c, and the forward
    // for later dates is unchanged.
    const ptime c = day(2024, 5, 2);
    for (const ptime& d : {c, e2, day(2024, 12, 2)}) EXPECT_NEAR(fwd.value(c, d), handForward(d), 1e-12 * S);
    {
        TimeShiftRule none(DiscountCurveTimeShiftType::NONE);
        EXPECT_RAISES(fwd.value(c, e3), "Exception shiftType==NONE and calcDate!=refDate");
        std::vector<double> v;
        EXPECT_RAISES(fwd.value(v, c, {e3}), "Exception shiftType==NONE and calcDate!=refDate");
        EXPECT_NEAR(fwd.value(kRef, e3), handForward(e3), 1e-12 * S);
    }
    EXPECT_RAISES(fwd.value(c, e1),
                  "Exception ForwardCurve::value(): calcDate (20240502T000000) must be less or equal to d "
                  "(20240315T000000)");
    EXPECT_RAISES(fwd.proportionalGrowthFactor(c, e1), "Assertion failed calcDate must be <= T");
    EXPECT_RAISES(fwd.discountedFutureCashDivs(c, e1), "Assertion failed calcDate must be <= T");
    std::vector<double> v;
    EXPECT_RAISES(fwd.proportionalGrowthFactor(v, c, {e1, e3}), "Assertion failed calcDate must be <= T[0]");
    EXPECT_RAISES(fwd.discountedFutureCashDivs(v, c, {e1, e3}), "Assertion failed refdate must be <= T");
}

TEST(ForwardCurve, DividendsWithoutCurves) {
    const ptime ex = day(2024, 6, 3), before = day(2024, 6, 1), after = day(2024, 12, 2);
    struct Case {
        const char* what;
        double y, cash, tax;
        double before, after;          // forwards
        double dfcdBefore, dfcdAfter;  // discounted future cash dividends
    };
    const Case cases[] = {
        {"cash", 0.0, 5.0, 1.0, 100.0, 95.0, 5.0, 0.0},
        {"taxed cash", 0.0, 5.0, 0.8, 100.0, 96.0, 4.0, 0.0},
        {"proportional", 0.02, 0.0, 1.0, 100.0, 98.0, 0.0, 0.0},
        {"both", 0.02, 5.0, 1.0, 100.0, 93.0, 5.0 / 0.98, 0.0},  // cash counted before the yield
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const EquityForwardCurve fwd(kRef, 100.0, nullptr, nullptr, dividends({ex}, {c.y}, {c.cash}, {c.tax}),
                                     nullptr, false);
        EXPECT_DOUBLE_EQ(fwd.value(kRef, before), c.before);
        EXPECT_DOUBLE_EQ(fwd.value(kRef, ex), c.after);
        EXPECT_DOUBLE_EQ(fwd.value(kRef, after), c.after);
        EXPECT_DOUBLE_EQ(fwd.discountedFutureCashDivs(kRef, before), c.dfcdBefore);
        EXPECT_DOUBLE_EQ(fwd.discountedFutureCashDivs(kRef, ex), c.dfcdAfter);
        EXPECT_DOUBLE_EQ(fwd.discountedFutureCashDivs(kRef, after), c.dfcdAfter);
    }
}

TEST(ForwardCurve, DividendGoingExAtTheCalculationDateIsNotApplied) {
    const ptime ex = day(2024, 6, 3);
    const EquityForwardCurve fwd(kRef, 100.0, nullptr, nullptr, dividends({ex}, {0.1}, {5.0}), nullptr, true);
    EXPECT_DOUBLE_EQ(fwd.value(ex, day(2024, 9, 2)), fwd.value(kRef, ex));  // the spot at ex is already ex-dividend
    EXPECT_DOUBLE_EQ(fwd.proportionalGrowthFactor(ex, day(2024, 9, 2)), 1.0);
    EXPECT_DOUBLE_EQ(fwd.discountedFutureCashDivs(ex, ex), 0.0);
    EXPECT_DOUBLE_EQ(fwd.discountedFutureCashDivs(kRef, ex), 0.0);
}

TEST(ForwardCurve, NegativeForwardRaisesInBothForms) {
    // The second dividend exceeds what is left of the spot after the first.
    const EquityForwardCurve fwd(kRef, 10.0, nullptr, nullptr,
                                 dividends({day(2024, 3, 1), day(2024, 6, 3)}, {}, {6.0, 6.0}), nullptr, true);
    EXPECT_DOUBLE_EQ(fwd.value(kRef, day(2024, 4, 1)), 4.0);
    std::vector<double> v;
    EXPECT_RAISES(fwd.value(v, kRef, {day(2024, 4, 1), day(2024, 7, 1)}), "Exception Error fwd is negative ");
    EXPECT_RAISES(fwd.value(kRef, day(2024, 7, 1)), "Exception Error fwd is negative ");
}

TEST(ForwardCurve, ZeroCashAmountsGiveNoFutureCash) {
    const EquityForwardCurve fwd(kRef, 100.0, flat("IR", 0.02), nullptr,
                                 dividends({day(2024, 3, 1), day(2024, 6, 3)}, {0.01, 0.01}, {0.0, 0.0}), nullptr,
                                 false);
    std::vector<double> v;
    fwd.discountedFutureCashDivs(v, kRef, {kRef, day(2024, 4, 1)});
    EXPECT_EQ(v, (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(fwd.discountedFutureCashDivs(kRef, kRef), 0.0);
}

TEST(ForwardCurve, SurvivalCurveGrowsTheForwardAndDiscountsDividendsToPayDate) {
    const double S = 50.0, r = 0.02, h = 0.03, C = 1.0;
    const ptime ex = day(2024, 6, 3), pay = day(2024, 7, 3), d = day(2025, 1, 2);
    const EquityForwardCurve fwd(kRef, S, flat("IR", r), nullptr, dividends({ex}, {}, {C}, {}, {pay}),
                                 flat("SC", h), false);
    const double w = std::exp(-(r + h) * yf(ex, pay));
    const double hand = (S * std::exp((r + h) * yf(kRef, ex)) - w * C) * std::exp((r + h) * yf(ex, d));
    EXPECT_NEAR(fwd.value(kRef, d), hand, 1e-12 * S);
    EXPECT_NEAR(fwd.discountedFutureCashDivs(kRef, kRef), w * C * std::exp(-(r + h) * yf(kRef, ex)), 1e-14);
}

TEST(ForwardCurve, DayCounterForms) {
    const auto act365 = TessrinTest::dayCounter(DayCounter::Act365Fixed);
    const EquityForwardCurve fwd(kRef, 100.0, flat("IR", 0.03), nullptr,
                                 dividends({day(2024, 6, 3)}, {0.01}, {2.0}), nullptr, false);
    const Grid1D grid(std::vector<double>{0.0, 0.25, 1.0, 2.0});
    std::vector<double> F, P, D;
    fwd.value(F, kRef, act365, grid);
    fwd.proportionalGrowthFactor(P, kRef, act365, grid);
    fwd.discountedFutureCashDivs(D, kRef, act365, grid);
    ASSERT_EQ(F.size(), 4u);
    for (std::size_t j = 0; j < 4; ++j) {
        const ptime d = act365->date(kRef, grid.getGridPoints()[j]);
        EXPECT_EQ(fwd.value(kRef, act365, grid.getGridPoints()[j]), fwd.value(kRef, d));
        EXPECT_NEAR(F[j], fwd.value(kRef, d), 1e-12);
        EXPECT_NEAR(P[j], fwd.proportionalGrowthFactor(kRef, d), 1e-15);
        EXPECT_NEAR(D[j], fwd.discountedFutureCashDivs(kRef, d), 1e-14);
    }
    EXPECT_RAISES(fwd.value(kRef, nullptr, 1.0), "Exception ForwardCurve: the day counter must not be empty");
}

// Two dividends going ex 700 ms apart (a cash one of 2, then 1 % and 2 in
// cash), which the day counter's whole seconds give one year fraction: the
// vector forms equal the scalar ones on dates around and between them (the
// curves' vector form was handed the ex-dates and refused them, "gridpoints
// are not monotonically increasing"), and a year fraction of a grid, which
// stands for its whole second, sees both gone ex, as a PDE's node of that
// year fraction takes them:
// F = PGF (S - 2 / G - 2 / (0.99 G)) = 0.99 G S - 0.99 * 2 - 2.
TEST(ForwardCurve, ExDatesUnderASecondApart) {
    const auto act365 = TessrinTest::dayCounter(DayCounter::Act365Fixed);
    const ptime e = day(2024, 6, 3) + hours(12), later = e + boost::posix_time::milliseconds(700);
    const double S = 100.0, r = 0.03, b = 0.01;
    const EquityForwardCurve fwd(kRef, S, flat("IR", r), flat("BC", b), dividends({e, later}, {0.0, 0.01}, {2.0, 2.0}),
                                 nullptr, false);
    std::vector<double> F, P, D;
    expectVectorFormsEqualTheScalarForms(
        fwd, kRef, {kRef, e - boost::posix_time::seconds(1), e, e + boost::posix_time::milliseconds(300), later,
                    day(2025, 1, 2)},
        P);
    const double t = yf(kRef, e), G = std::exp((r - b) * t), afterBoth = 0.99 * G * S - 0.99 * 2.0 - 2.0;
    const Grid1D grid(std::vector<double>{0.0, t - 1.0 / (365.0 * 86400.0), t, 1.0});
    fwd.value(F, kRef, act365, grid);
    fwd.proportionalGrowthFactor(P, kRef, act365, grid);
    fwd.discountedFutureCashDivs(D, kRef, act365, grid);
    EXPECT_NEAR(F[2], afterBoth, 1e-8);
    EXPECT_NEAR(fwd.value(kRef, act365, t), afterBoth, 1e-8);
    EXPECT_NEAR(P[2], 0.99 * G, 1e-12);
    EXPECT_EQ(D[2], 0.0);
    // The second before them sees neither: D = 2 + 2 / 0.99 still to come.
    EXPECT_NEAR(F[1], G * S, 1e-6);
    EXPECT_NEAR(D[1], 2.0 + 2.0 / 0.99, 1e-8);
}

// ---- descriptions ----

TEST(ForwardCurveDescription, FilledFromTheCurve) {
    const Curve ir = flat("IR", 0.02, day(2024, 1, 5)), bc = flat("BC", 0.01), sc = flat("SC", 0.01);
    const Divs div = dividends({day(2024, 6, 3)}, {}, {1.0});
    const EquityForwardCurve eq(kRef, 100.0, ir, nullptr, div, sc, false);
    const auto eqDesc = std::dynamic_pointer_cast<EquityForwardCurveDescription>(eq.getForwardCurveDescription());
    ASSERT_TRUE(eqDesc);
    EXPECT_EQ(eqDesc->getClassName(), "EquityForwardCurveDescription");
    EXPECT_EQ(eqDesc->refDate, day(2024, 1, 5));
    EXPECT_EQ(eqDesc->spot, 100.0);
    EXPECT_EQ(eqDesc->ycUID, ir->getUID());
    EXPECT_EQ(eqDesc->bcUID, "");
    EXPECT_EQ(eqDesc->divUID, div->getUID());
    EXPECT_EQ(eqDesc->scUID, sc->getUID());

    const FxForwardCurve fx(kRef, 1.1, nullptr, bc, nullptr);
    const auto fxDesc = std::dynamic_pointer_cast<FxForwardCurveDescription>(fx.getForwardCurveDescription());
    ASSERT_TRUE(fxDesc);
    EXPECT_EQ(fxDesc->getClassName(), "FxForwardCurveDescription");
    EXPECT_EQ(fxDesc->refDate, kRef);
    EXPECT_EQ(fxDesc->spot, 1.1);
    EXPECT_EQ(fxDesc->ycUID, "");
    EXPECT_EQ(fxDesc->bcUID, bc->getUID());
    EXPECT_EQ(fxDesc->scUID, "");

    const DiscountedFutureCashDivsCurve cash(kRef, 100.0, nullptr, nullptr, nullptr, nullptr, false);
    EXPECT_RAISES(cash.getForwardCurveDescription(), "Exception Not yet implemented!");
}

// ---- discounted future cash dividends curve ----

TEST_F(MixedDividends, DiscountedFutureCashDivsCurveAnswersTheCashPart) {
    const DiscountedFutureCashDivsCurve cash(fwd);
    EXPECT_EQ(cash.getClassName(), "DiscountedFutureCashDivsCurve");
    EXPECT_EQ(cash.getObjectType(), Zureduzad::Utilities::ObjectType::FORWARD_CURVE);
    EXPECT_EQ(cash.getObjectId(), "FwdCurveDummyId_20240102T000000");
    const std::vector<ptime> dates{kRef, day(2024, 2, 1), e1, day(2024, 7, 1), e3, day(2025, 1, 2)};
    std::vector<double> v;
    cash.value(v, kRef, dates);
    for (std::size_t j = 0; j < dates.size(); ++j) {
        EXPECT_NEAR(cash.value(kRef, dates[j]), handFutureCash(dates[j]), 1e-13) << j;
        EXPECT_NEAR(v[j], handFutureCash(dates[j]), 1e-13) << j;
    }
    const auto act365 = TessrinTest::dayCounter(DayCounter::Act365Fixed);
    const Grid1D grid(std::vector<double>{0.0, 0.1, 0.5, 1.0});
    std::vector<double> g, f;
    cash.value(g, kRef, act365, grid);
    fwd.value(f, kRef, act365, grid);
    for (std::size_t j = 0; j < 4; ++j) {
        const ptime d = act365->date(kRef, grid.getGridPoints()[j]);
        EXPECT_EQ(cash.value(kRef, act365, grid.getGridPoints()[j]), cash.value(kRef, d));
        EXPECT_NEAR(g[j], handFutureCash(d), 1e-13);
        // The forward net of the cash still to come grows with the growth factor.
        EXPECT_NEAR(f[j] - g[j], handGrowth(d) * (S - handFutureCash(kRef)), 1e-12 * S);
    }
    const auto actAct = TessrinTest::dayCounter(DayCounter::ActAct);
    // Half an ActAct year from 2024-01-02 is 183 of 2024's 366 days.
    EXPECT_EQ(cash.value(kRef, actAct, 0.5), cash.value(kRef, day(2024, 7, 3)));

    const DiscountedFutureCashDivsCurve none(kRef, 100.0, ir, bc, nullptr, nullptr, false);
    cash.value(v, kRef, act365, grid);
    none.value(v, kRef, act365, grid);
    EXPECT_EQ(v, std::vector<double>(4, 0.0));
    EXPECT_EQ(none.value(kRef, day(2024, 3, 1)), 0.0);
}

TEST(DiscountedFutureCashDivsCurve, KeepsTheForwardCurvesChoiceOfTheDividendCheck) {
    // Dividends above 30% of the spot, accepted by a forward built with the
    // check skipped: the cash curve over it builds too.
    const Divs div = dividends({day(2024, 6, 3)}, {}, {40.0});
    const EquityForwardCurve accepted(kRef, 100.0, nullptr, nullptr, div, nullptr, true);
    const DiscountedFutureCashDivsCurve cash(accepted);
    EXPECT_DOUBLE_EQ(cash.value(kRef, kRef), 40.0);
    EXPECT_RAISES(DiscountedFutureCashDivsCurve(kRef, 100.0, nullptr, nullptr, div, nullptr, false),
                  "Assertion failed sum of future cash dividends D=40, ist greater than 30%*spot (30)!");
}

}  // namespace ForwardCurveTestUnit
}  // namespace
