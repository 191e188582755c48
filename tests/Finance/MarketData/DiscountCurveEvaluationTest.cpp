// Evaluation of discount curves: the time-shift rules, zero rates, forward
// factors, short rates, and agreement with a log-linear curve written here.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/Pricing/GlobalSettings.h"
#include "Finance/MarketData/CurveTestSupport.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace DiscountCurveEvaluationTestUnit {

using namespace Zureduzad::Finance;
using boost::gregorian::date;
using boost::posix_time::hours;
using boost::posix_time::microseconds;
using boost::posix_time::ptime;
using Zureduzad::Numerics::Grid::Grid1D;
namespace Interp = Zureduzad::Numerics::Interpolation;
namespace Extrap = Zureduzad::Numerics::Extrapolation;

using TessrinTest::day;
using TessrinTest::dayCounter;

using TessrinTest::TimeShiftRule;

namespace {

const ptime kRef = day(2020, 1, 1);


// Nodes after the reference date with a humped forward curve.
DiscountCurve humped(DayCounter::Type type = DayCounter::Act365Fixed) {
    return DiscountCurve("EUR", kRef, {day(2020, 4, 1), day(2021, 1, 1), day(2023, 1, 1), day(2030, 1, 1)},
                         {0.995, 0.98, 0.93, 0.75}, type);
}

// ---- an independent log-linear curve ----

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long daysFromCivil(long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}

struct Instant {
    long days;     // civil day number
    long seconds;  // seconds of the day
};

// Act/365 Fixed: whole days plus whole seconds of the time of day over 86400, over 365.
double act365(const Instant& a, const Instant& b) {
    return (static_cast<double>(b.days - a.days) + static_cast<double>(b.seconds - a.seconds) / 86400.0) / 365.0;
}

Instant instantOf(const ptime& t) {
    const date d = t.date();
    return {daysFromCivil(d.year(), d.month(), d.day()), static_cast<long>(t.time_of_day().total_seconds())};
}

// ln P interpolated linearly in t, with the node (0, 1) in front.
class ReferenceCurve {
public:
    ReferenceCurve(const ptime& ref, const std::vector<ptime>& dates, const std::vector<double>& dfs)
        : ref_(instantOf(ref)), t_{0.0}, lnP_{0.0} {
        for (std::size_t i = 0; i < dates.size(); ++i) {
            t_.push_back(act365(ref_, instantOf(dates[i])));
            lnP_.push_back(std::log(dfs[i]));
        }
    }
    double t(const ptime& d) const { return act365(ref_, instantOf(d)); }
    double lnP(double t) const {
        std::size_t i = 0;
        while (i + 2 < t_.size() && t_[i + 1] <= t) ++i;
        const double w = (t - t_[i]) / (t_[i + 1] - t_[i]);
        return lnP_[i] + w * (lnP_[i + 1] - lnP_[i]);
    }
    double df(const ptime& d) const { return std::exp(lnP(t(d))); }
    double zero(const ptime& d) const { return -lnP(t(d)) / t(d); }
    double fwd(const ptime& a, const ptime& b) const { return std::exp(lnP(t(b)) - lnP(t(a))); }
    double forwardRate(const ptime& d) const {
        const double x = t(d);
        std::size_t i = 0;
        while (i + 2 < t_.size() && t_[i + 1] <= x) ++i;
        return -(lnP_[i + 1] - lnP_[i]) / (t_[i + 1] - t_[i]);
    }

private:
    Instant ref_;
    std::vector<double> t_;
    std::vector<double> lnP_;
};

}  // namespace

TEST(DiscountCurveEvaluation, LogLinearAgreesWithAnIndependentCurve) {
    // 30 nodes, monthly then yearly, with times of day and random rates.
    std::mt19937_64 rng(20261213);
    std::uniform_real_distribution<double> rate(-0.005, 0.06);
    std::vector<ptime> dates;
    std::vector<double> dfs;
    double lnP = 0.0;
    ptime last = kRef;
    for (int i = 0; i < 30; ++i) {
        const ptime next = i < 12 ? day(2020, 1 + i, 28) + hours(i % 5) : day(2020 + i - 10, 6, 30) + hours(7);
        lnP -= rate(rng) * static_cast<double>((next - last).hours()) / (24.0 * 365.0);
        dates.push_back(next);
        dfs.push_back(std::exp(lnP));
        last = next;
    }
    const DiscountCurve curve("EUR", kRef, dates, dfs, DayCounter::Act365Fixed);
    const ReferenceCurve ref(kRef, dates, dfs);
    std::uniform_int_distribution<long> second(0, (dates.back() - dates.front()).total_seconds());
    std::vector<ptime> sorted;
    double worstDf = 0.0, worstZero = 0.0, worstFwd = 0.0;
    for (int k = 0; k < 5000; ++k) {
        const ptime d = dates.front() + boost::posix_time::seconds(second(rng));
        const ptime e = dates.front() + boost::posix_time::seconds(second(rng));
        const ptime& lo = d < e ? d : e;
        const ptime& hi = d < e ? e : d;
        worstDf = std::max(worstDf, std::fabs(curve.value(kRef, d) - ref.df(d)));
        worstZero = std::max(worstZero, std::fabs(curve.zeroRate(kRef, d) - ref.zero(d)));
        worstFwd = std::max(worstFwd, std::fabs(curve.valueFwd(kRef, lo, hi) - ref.fwd(lo, hi)));
        if (k < 200) sorted.push_back(d);
    }
    EXPECT_LE(worstDf, 1e-14);
    EXPECT_LE(worstZero, 1e-14);
    EXPECT_LE(worstFwd, 1e-14);
    // The vector forms give the same numbers as the scalar forms.
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::vector<double> v, z, f;
    curve.value(v, kRef, sorted);
    curve.zeroRate(z, kRef, sorted);
    curve.valueFwd(f, kRef, dates.front(), sorted);
    ASSERT_EQ(v.size(), sorted.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        EXPECT_EQ(v[i], curve.value(kRef, sorted[i]));
        EXPECT_NEAR(z[i], ref.zero(sorted[i]), 1e-14);
        EXPECT_NEAR(f[i], ref.fwd(dates.front(), sorted[i]), 1e-14);
    }
    // The short rate is the constant forward rate of each interval.
    for (int k = 0; k < 500; ++k) {
        const ptime d = dates.front() + boost::posix_time::seconds(second(rng));
        EXPECT_NEAR(curve.forwardShortRate(kRef, d), ref.forwardRate(d), 1e-12);
    }
}

TEST(DiscountCurveEvaluation, StickyFwdConsistentIsTheForwardFactor) {
    TimeShiftRule rule(DiscountCurveTimeShiftType::StickyFwdConsistent);
    const DiscountCurve c = humped();
    const ptime C = day(2020, 6, 15), d = day(2024, 3, 1);
    EXPECT_EQ(c.value(C, C), 1.0);
    EXPECT_DOUBLE_EQ(c.value(C, d), c.value(kRef, d) / c.value(kRef, C));
    // A date before C is accepted by the date form (quotient above 1) ...
    const ptime early = day(2020, 5, 1);
    EXPECT_GT(c.value(C, early), 1.0);
    EXPECT_DOUBLE_EQ(c.value(C, early), c.value(kRef, early) / c.value(kRef, C));
    // ... and refused by the vector form.
    std::vector<double> out;
    EXPECT_RAISES(c.value(out, C, {early, d}),
                  "Assertion failed first date 2020-Jun-15 00:00:00 must be less or equal to the second date2020-May-01 "
                  "00:00:00");
    c.value(out, C, {C, d});
    EXPECT_EQ(out[0], 1.0);
    EXPECT_DOUBLE_EQ(out[1], c.value(C, d));
    // Year-fraction forms count t from C under the caller's day counter.
    const auto a365 = dayCounter(DayCounter::Act365Fixed);
    EXPECT_DOUBLE_EQ(c.value(C, a365, 2.0), c.value(C, DayCounter::fromYf_Act365Fixed(C, 2.0)));
    c.value(out, C, a365, Grid1D(std::vector<double>{0.5, 2.0}));
    EXPECT_DOUBLE_EQ(out[1], c.value(C, a365, 2.0));
    EXPECT_DOUBLE_EQ(out[0], c.value(C, a365, 0.5));
    EXPECT_DOUBLE_EQ(c.zeroRate(C, d), -std::log(c.value(C, d)) / DayCounter::yf_Act365Fixed(C, d));
    EXPECT_EQ(c.zeroRate(C, C), 0.0);
}

TEST(DiscountCurveEvaluation, StickyTimeToMaturityKeepsTheTimeToMaturity) {
    TimeShiftRule rule(DiscountCurveTimeShiftType::StickyTimeToMaturity);
    const DiscountCurve c = humped();
    const ptime C = kRef + hours(240);
    EXPECT_DOUBLE_EQ(c.value(C, C + hours(24 * 365)), c.value(kRef, kRef + hours(24 * 365)));
    std::vector<double> out;
    c.value(out, C, {C + hours(24 * 100), C + hours(24 * 365)});
    EXPECT_DOUBLE_EQ(out[0], c.value(kRef, kRef + hours(24 * 100)));
    EXPECT_DOUBLE_EQ(out[1], c.value(kRef, kRef + hours(24 * 365)));
    const auto a365 = dayCounter(DayCounter::Act365Fixed);
    EXPECT_DOUBLE_EQ(c.value(C, a365, 1.5), c.value(kRef, a365, 1.5));
    c.value(out, C, a365, Grid1D(std::vector<double>{1.5}));
    EXPECT_DOUBLE_EQ(out[0], c.value(kRef, a365, 1.5));
    // Under ActAct too: 182 days of 2020 from 2020-01-11 are read at 2020-07-01.
    const DiscountCurve cActAct = humped(DayCounter::ActAct);
    EXPECT_DOUBLE_EQ(cActAct.value(C, day(2020, 7, 11)), cActAct.value(kRef, day(2020, 7, 1)));
}

TEST(DiscountCurveEvaluation, CalculationDateErrors) {
    const DiscountCurve c = humped();
    const ptime before = kRef - hours(24);
    const ptime d = day(2021, 6, 1);
    std::vector<double> out;
    const auto a365 = dayCounter(DayCounter::Act365Fixed);
    // Every form names the curve, both dates and what to do; the parentheses
    // around the reference date are balanced.
    const auto advice = [](const std::string& calcDate) {
        return " DiscountCurve 'EUR' is dated 20200101T000000, after the calculation date " + calcDate +
               ": value it on or after 20200101T000000, or use a curve dated on or before the calculation date";
    };
    EXPECT_RAISES(c.value(before, d), "Exception calcDate (20191231T000000) < refDate (20200101T000000) not possible!" +
                                          advice("20191231T000000"));
    EXPECT_RAISES(c.value(kRef - microseconds(1), d),
                  "Exception calcDate (20191231T235959,999999) < refDate (20200101T000000) not possible!" +
                      advice("20191231T235959,999999"));
    const std::string assertion = "Assertion failed calcDate<refDate not possible!" + advice("20191231T000000");
    EXPECT_RAISES(c.value(out, before, {d}), assertion);
    EXPECT_RAISES(c.value(before, a365, 1.0), assertion);
    EXPECT_RAISES(c.value(out, before, a365, Grid1D(std::vector<double>{1.0})), assertion);
    {
        TimeShiftRule rule(DiscountCurveTimeShiftType::NONE);
        EXPECT_DOUBLE_EQ(c.value(kRef, d), 0.98 * std::pow(0.93 / 0.98, 151.0 / 730.0));
        EXPECT_RAISES(c.value(kRef + hours(1), d), "Exception shiftType==NONE and calcDate!=refDate");
        EXPECT_RAISES(c.value(out, kRef + hours(1), {d}), "Exception shiftType==NONE and calcDate!=refDate");
    }
    {
        TimeShiftRule rule(static_cast<DiscountCurveTimeShiftType::Type>(7));
        EXPECT_RAISES(c.value(kRef + hours(1), d), "Exception Should never be reached");
    }
    EXPECT_RAISES(c.value(ptime(boost::posix_time::not_a_date_time), d),
                  "Exception calcDate not-a-date-time is not a date-time");
    EXPECT_RAISES(c.valueImpl(kRef + hours(1), d), "Assertion failed given calcdate must equal refdate of curve");
    EXPECT_RAISES(c.valueImpl(out, kRef + hours(1), {d}), "Assertion failed given refdate must equal refdate of curve");
    EXPECT_RAISES(c.valueImpl(kRef + hours(1), a365, 1.0), "Assertion failed given refdate must equal refdate of curve");
    EXPECT_RAISES(c.valueDerivative(kRef + hours(1), d), "Assertion failed given calcdate must equal refdate of curve");
    EXPECT_RAISES(c.forwardShortRate(kRef + hours(1), d), "Assertion failed given calcdate must equal refdate of curve");
}

TEST(DiscountCurveEvaluation, ForwardFactors) {
    const DiscountCurve c = humped();
    const ptime d1 = day(2021, 3, 1), d2 = day(2025, 3, 1);
    EXPECT_EQ(c.valueFwd(kRef, d1, d1), 1.0);
    EXPECT_DOUBLE_EQ(c.valueFwd(kRef, d1, d2), c.value(kRef, d2) / c.value(kRef, d1));
    EXPECT_RAISES(c.valueFwd(kRef, d2, d1),
                  "Assertion failed first date 20250301T000000 must be less or equal to the second date 20210301T000000");
    std::vector<double> out;
    EXPECT_RAISES(c.valueFwd(out, kRef, d2, {d1, d2}),
                  "Assertion failed first date 2025-Mar-01 00:00:00 must be less or equal to the second date2021-Mar-01 "
                  "00:00:00");
    c.valueFwd(out, kRef, d1, {d1, d2});
    EXPECT_EQ(out[0], 1.0);
    EXPECT_DOUBLE_EQ(out[1], c.valueFwd(kRef, d1, d2));
}

TEST(DiscountCurveEvaluation, VectorAndYearFractionForms) {
    const DiscountCurve c = humped();
    std::vector<double> out{5.0};
    c.value(out, kRef, std::vector<ptime>{});
    EXPECT_TRUE(out.empty());
    const ptime d = day(2022, 2, 2);
    EXPECT_RAISES_STARTING(c.value(out, kRef, {d, d}), "Exception Error: gridpoints are not monotonically increasing");
    EXPECT_RAISES_STARTING(c.value(out, kRef, {d, day(2021, 2, 2)}),
                           "Exception Error: gridpoints are not monotonically increasing");
    // Own type: the year fraction is used as it is.
    const double t = DayCounter::yf_Act365Fixed(kRef, d);
    EXPECT_DOUBLE_EQ(c.valueImpl(kRef, dayCounter(DayCounter::Act365Fixed), t), c.value(kRef, d));
    // Act/365 Fixed on an Act/360 curve: the Act/360 year fraction of the date R + t.
    const DiscountCurve c360 = humped(DayCounter::Act360);
    EXPECT_DOUBLE_EQ(c360.valueImpl(kRef, dayCounter(DayCounter::Act365Fixed), t), c360.value(kRef, d));
    // An ActAct year from 2020-01-01 is 2021-01-01.
    EXPECT_DOUBLE_EQ(c.valueImpl(kRef, dayCounter(DayCounter::ActAct), 1.0), c.value(kRef, day(2021, 1, 1)));
    EXPECT_RAISES(c.value(kRef, nullptr, 1.0), "Exception DiscountCurve EUR: the day counter must not be empty");
    // zero rates under a caller's day counter take the curve's own year fraction.
    EXPECT_DOUBLE_EQ(c.zeroRate(kRef, dayCounter(DayCounter::Act365Fixed), t), c.zeroRate(kRef, d));
    c.zeroRate(out, kRef, dayCounter(DayCounter::Act365Fixed), Grid1D(std::vector<double>{t}));
    EXPECT_DOUBLE_EQ(out[0], c.zeroRate(kRef, d));
    EXPECT_EQ(c.zeroRate(kRef, kRef), 0.0);
}

TEST(DiscountCurveEvaluation, DerivativesNeedAnInterpolationThatHasThem) {
    const DiscountCurve c = humped();
    const ptime d = day(2022, 2, 2);
    const double fwd = -std::log(0.93 / 0.98) / (730.0 / 365.0);
    EXPECT_NEAR(c.forwardShortRate(kRef, d), fwd, 1e-14);
    EXPECT_NEAR(c.valueDerivative(kRef, d), -fwd * c.value(kRef, d), 1e-14);
    const DiscountCurve constant("C", kRef, {day(2021, 1, 1), day(2022, 1, 1)}, {0.98, 0.95}, DayCounter::Act365Fixed,
                                 Interp::CONSTANT, Extrap::CONSTANT);
    EXPECT_RAISES(constant.forwardShortRate(kRef, d), "Exception Unimplemented");
}

}  // namespace DiscountCurveEvaluationTestUnit
}  // namespace
