#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include <cereal/types/memory.hpp>

#include "Finance/Calibration/CalibrationSwaption.h"
#include "Finance/MarketData/RatesVolatilityFixture.h"
#include "support/ArchiveRoundTrip.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace CalibrationSwaptionTestUnit {

using namespace RatesVolatilityTest;
using F::CalibrationSwaption;

inline double normCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }
inline double normPdf(double x) { return std::exp(-0.5 * x * x) / std::sqrt(2.0 * M_PI); }

// Bachelier payer (sign +1) or receiver (sign -1) on the forward swap rate, per unit annuity.
inline double bachelier(double sign, double f, double k, double vol, double t) {
    const double s = vol * std::sqrt(t), d = (f - k) / s;
    return sign * (f - k) * normCdf(sign * d) + s * normPdf(d);
}

struct SwaptionMarket {
    std::shared_ptr<const F::DiscountCurve> curve = discountCurve();
    std::shared_ptr<const F::SwapCurve> swapCurve = swapCurveOn(curve);
    const F::SwapIndex& index() const { return *swapCurve->getSwapIndex(); }
};

// Exercise dates: month-end snapping, the time of day dropped, and weekend
// holidays of the index calendar skipped forward.
TEST(CalibrationSwaption, ExerciseDates) {
    const SwaptionMarket m;
    struct Case {
        ptime valuation;
        Period expiry;
        date exercise;
    };
    const Case cases[] = {
        {at(2019, 1, 31, 15), Period(0, 1, 0), date(2019, 2, 28)},   // month end, Thursday
        {at(2024, 4, 30), Period(0, 1, 0), date(2024, 5, 31)},       // month end kept, Friday
        {at(2024, 1, 15), Period(1, 0, 0), date(2025, 1, 15)},       // Wednesday
        {at(2024, 1, 15), Period(0, 0, 5), date(2024, 1, 22)},       // Saturday 20th to Monday
        {at(2024, 1, 15), Period(1, 1, 0), date(2025, 2, 17)},       // Saturday 15th to Monday
        {at(2023, 12, 31, 23), Period(0, 2, 0), date(2024, 2, 29)},  // leap month end, Thursday
    };
    for (const Case& c : cases) {
        const auto s = CalibrationSwaption::createSwaption(c.valuation, m.index(), true, c.expiry, Period(2, 0, 0),
                                                           0.03);
        SCOPED_TRACE(boost::gregorian::to_iso_string(c.exercise));
        EXPECT_EQ(s->expiry_, ptime(c.exercise));
        EXPECT_EQ(s->floatPeriods_.begin()->first.date(), c.exercise);
        EXPECT_EQ(s->floatFreq_, Period(0, 6, 0));
        EXPECT_EQ(s->swapLength_, Period(2, 0, 0));
        EXPECT_TRUE(s->payer_);
        EXPECT_EQ(s->swapRate_, 0.03);
        EXPECT_EQ(s->minVola_, 0.0);
        EXPECT_EQ(s->maxVola_, 1.0);
    }
}

// Annual 30/360 coupons from the exercise date on, semi-annual floating
// periods that chain from the exercise date to the end of the swap.
TEST(CalibrationSwaption, CashflowSchedule) {
    const SwaptionMarket m;
    const double k = 0.031;
    const auto s = CalibrationSwaption::createSwaption(at(2024, 1, 15, 9), m.index(), false, Period(1, 0, 0),
                                                       Period(3, 0, 0), k);
    EXPECT_FALSE(s->payer_);
    ASSERT_EQ(s->fixedCashflows_.size(), 3u);
    // 15 Jan 2026 (Thursday), 15 Jan 2027 (Friday), 17 Jan 2028 (15th a Saturday).
    const date pays[] = {date(2026, 1, 15), date(2027, 1, 15), date(2028, 1, 17)};
    date previous(2025, 1, 15);
    std::size_t i = 0;
    for (const auto& cf : s->fixedCashflows_) {
        EXPECT_EQ(cf.first.date(), pays[i]);
        EXPECT_NEAR(cf.second, thirty360(previous, pays[i]) * k, 1e-15);
        previous = pays[i++];
    }
    ASSERT_EQ(s->floatPeriods_.size(), 6u);
    ptime start(date(2025, 1, 15));
    for (const auto& p : s->floatPeriods_) {
        EXPECT_EQ(p.first, start);
        EXPECT_GT(p.second, p.first);
        start = p.second;
    }
    EXPECT_EQ(s->floatPeriods_.rbegin()->second.date(), date(2028, 1, 17));
    EXPECT_EQ(s->getSwapEndDate().date(), date(2028, 1, 17));
}

// Prices against the Bachelier formula on the forward swap rate and the
// annuity of the swap curve; the annuity also summed by hand from the curve.
TEST(CalibrationSwaption, BachelierPrices) {
    SwaptionMarket m;
    const ptime val = refDate();
    struct Case {
        Period expiry, length;
        double strikeOffset, vol;
    };
    const Case cases[] = {{Period(1, 0, 0), Period(5, 0, 0), 0.0, 0.0080},
                          {Period(2, 0, 0), Period(3, 0, 0), 0.0100, 0.0065},
                          {Period(0, 6, 0), Period(2, 0, 0), -0.0075, 0.0120},
                          {Period(4, 0, 0), Period(5, 0, 0), 0.0020, 0.0001}};
    for (const Case& c : cases) {
        // The swap starts on the exercise date, moved past a weekend.
        const date expiry =
            CalibrationSwaption::createSwaption(val, m.index(), true, c.expiry, c.length, 0.0)->expiry_.date();
        const auto fa = m.swapCurve->getSwapRateAndAnnuity(val, expiry, c.length);
        const double k = fa.first + c.strikeOffset;
        const auto s = CalibrationSwaption::createSwaption(val, m.index(), true, c.expiry, c.length, k);
        double annuity = 0.0;
        for (const auto& cf : s->fixedCashflows_) annuity += cf.second / k * expectedDf(cf.first);
        EXPECT_NEAR(annuity, fa.second, 1e-12);
        const double t = act365(val, s->expiry_);
        const double payer = s->calcPrice(val, true, c.vol, m.curve, m.swapCurve);
        const double receiver = s->calcPrice(val, false, c.vol, m.curve, m.swapCurve);
        EXPECT_NEAR(payer, annuity * bachelier(1.0, fa.first, k, c.vol, t), 1e-13);
        EXPECT_NEAR(receiver, annuity * bachelier(-1.0, fa.first, k, c.vol, t), 1e-13);
        // Parity: payer minus receiver is the forward swap, whatever the volatility.
        EXPECT_NEAR(payer - receiver, annuity * (fa.first - k), 1e-13);
        EXPECT_NEAR(s->calcPrice(val, true, 0.0, m.curve, m.swapCurve), annuity * std::max(fa.first - k, 0.0), 1e-13);
    }
}

// Only the side argument decides the priced side, not the member.
TEST(CalibrationSwaption, PriceIgnoresPayerMember) {
    SwaptionMarket m;
    const auto payer = CalibrationSwaption::createSwaption(refDate(), m.index(), true, Period(1, 0, 0),
                                                           Period(4, 0, 0), 0.035);
    const auto receiver = CalibrationSwaption::createSwaption(refDate(), m.index(), false, Period(1, 0, 0),
                                                              Period(4, 0, 0), 0.035);
    for (bool side : {true, false})
        EXPECT_EQ(payer->calcPrice(refDate(), side, 0.007, m.curve, m.swapCurve),
                  receiver->calcPrice(refDate(), side, 0.007, m.curve, m.swapCurve));
}

// The implied volatility of a Bachelier price is the volatility it was made with.
TEST(CalibrationSwaption, ImpliedVolatilityInvertsTheClosedForm) {
    SwaptionMarket m;
    const ptime val = refDate();
    for (double offset : {-0.01, 0.0, 0.004}) {
        const date expiry = Period(2, 0, 0).calcBoostEndDate(val.date());
        const auto fa = m.swapCurve->getSwapRateAndAnnuity(val, expiry, Period(5, 0, 0));
        const double k = fa.first + offset;
        const auto s = CalibrationSwaption::createSwaption(val, m.index(), true, Period(2, 0, 0), Period(5, 0, 0), k);
        const double t = act365(val, s->expiry_);
        for (double vol : {0.002, 0.0075, 0.03, 0.4}) {
            for (bool payer : {true, false}) {
                const double price = fa.second * bachelier(payer ? 1.0 : -1.0, fa.first, k, vol, t);
                bool outside = true;
                EXPECT_NEAR(s->calcImpliedVola(val, payer, price, m.curve, m.swapCurve, outside), vol, 1e-7)
                    << "offset " << offset << " vol " << vol << " payer " << payer;
                EXPECT_FALSE(outside);
            }
        }
    }
}

// A price outside what the bracket spans gives the nearer end and says so,
// in the flag and in a WARNING record.
TEST(CalibrationSwaption, ImpliedVolatilityOutsideTheBracket) {
    SwaptionMarket m;
    const ptime val = refDate();
    const auto s = CalibrationSwaption::createSwaption(val, m.index(), true, Period(1, 0, 0), Period(5, 0, 0), 0.01);
    const double intrinsic = s->calcPrice(val, true, 0.0, m.curve, m.swapCurve);
    const double highest = s->calcPrice(val, true, 1.0, m.curve, m.swapCurve);
    ASSERT_GT(intrinsic, 0.0);
    struct Case {
        double price, expected;
        const char* text;
    };
    const Case cases[] = {{0.5 * intrinsic, 0.0, "lower end of the search bracket"},
                          {1.5 * highest, 1.0, "upper end of the search bracket"}};
    for (const Case& c : cases) {
        TessrinTest::LogCapture log(Zureduzad::WARNING);
        bool outside = false;
        EXPECT_EQ(s->calcImpliedVola(val, true, c.price, m.curve, m.swapCurve, outside), c.expected);
        EXPECT_TRUE(outside);
        EXPECT_NE(log.text().find(c.text), std::string::npos) << log.text();
        EXPECT_NE(log.text().find("WARNING"), std::string::npos);
        EXPECT_EQ(s->calcImpliedVola(val, true, c.price, m.curve, m.swapCurve), c.expected);
    }
}

TEST(CalibrationSwaption, RefusesMissingOrNonFiniteInputs) {
    SwaptionMarket m;
    const auto s = CalibrationSwaption::createSwaption(refDate(), m.index(), true, Period(1, 0, 0), Period(5, 0, 0),
                                                       0.03);
    std::shared_ptr<const F::SwapCurve> none;
    EXPECT_EQ(TessrinTest::messageOf([&] { s->calcPrice(refDate(), true, 0.01, m.curve, none); }),
              "Exception CalibrationSwaption::calcPrice(): no swap curve given");
    EXPECT_EQ(TessrinTest::messageOf([&] { s->calcPrice(refDate(), true, 0.01, nullptr, m.swapCurve); }),
              "Exception CalibrationSwaption::calcPrice(): no discount curve given");
    EXPECT_EQ(TessrinTest::messageOf([&] { s->calcPrice(refDate(), true, NAN, m.curve, m.swapCurve); }),
              "Exception CalibrationSwaption::calcPrice(): the volatility nan is not a finite number");
    EXPECT_EQ(TessrinTest::messageOf([&] { s->calcImpliedVola(refDate(), true, INFINITY, m.curve, m.swapCurve); }),
              "Exception CalibrationSwaption::calcImpliedVola(): the price inf is not a finite number");
    EXPECT_EQ(TessrinTest::messageOf([&] {
                  CalibrationSwaption::createSwaption(refDate(), m.index(), true, Period(1, 0, 0), Period(5, 0, 0),
                                                      NAN);
              }),
              "Exception CalibrationSwaption::createSwaption(): the strike nan is not a finite number");
}

// The persisted terms and schedule come back; the bracket is the fixed one.
TEST(CalibrationSwaption, PersistsTermsAndSchedule) {
    SwaptionMarket m;
    auto s = CalibrationSwaption::createSwaption(refDate(), m.index(), true, Period(1, 0, 0), Period(2, 0, 0), 0.03);
    s->minVola_ = 0.5;  // not persisted
    const std::string json = TessrinTest::jsonText(std::shared_ptr<const CalibrationSwaption>(s));
    for (const char* key : {"\"expiry_\"", "\"payer_\"", "\"swapRate_\"", "\"floatFreq_\"", "\"swapLength_\"",
                            "\"fixedCashflows_\"", "\"floatPeriods_\"", "\"key\"", "\"value\"", "\"years_\""})
        EXPECT_NE(json.find(key), std::string::npos) << key;
    EXPECT_EQ(json.find("minVola_"), std::string::npos);
    const auto fromJson = TessrinTest::fromJsonText<std::shared_ptr<CalibrationSwaption>>(json);
    const auto fromBinary = TessrinTest::binaryRoundTrip(s);
    for (const auto& back : {fromJson, fromBinary}) {
        ASSERT_TRUE(back);
        EXPECT_EQ(back->expiry_, s->expiry_);
        EXPECT_EQ(back->payer_, s->payer_);
        EXPECT_EQ(back->swapRate_, s->swapRate_);
        EXPECT_EQ(back->floatFreq_, s->floatFreq_);
        EXPECT_EQ(back->swapLength_, s->swapLength_);
        EXPECT_EQ(back->fixedCashflows_, s->fixedCashflows_);
        EXPECT_EQ(back->floatPeriods_, s->floatPeriods_);
        EXPECT_EQ(back->minVola_, 0.0);
        EXPECT_EQ(back->maxVola_, 1.0);
    }
}

}  // namespace CalibrationSwaptionTestUnit
}  // namespace
