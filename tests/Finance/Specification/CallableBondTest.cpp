// Callable bonds: call schedules of the three forms, their checks and the
// persisted record.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Finance/Specification/CallableBondSpecification.h"
#include "SpecificationTestSupport.h"
#include "support/CompactJson.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace CallableBondTestUnit {

using namespace Zureduzad::Finance;
using Zureduzad::Utilities::Period;
using boost::posix_time::ptime;
using SpecTest::at;

namespace {

using Dates = std::vector<ptime>;
using Doubles = std::vector<double>;

const ptime kIssue = at("2024-01-15");
const ptime kExpiry = at("2026-01-15");

std::shared_ptr<const CallableBondSpecification> explicitForm(const Dates& callDates, const Doubles& callPrices,
                                                              double notional = 100.0) {
    return std::make_shared<const CallableBondSpecification>(
        "CB", "ISS", SecuritizationLevel::SENIOR_SECURED, Currency::EUR, kExpiry, kIssue, notional,
        DayCounter::Act365Fixed, BondSpecification::FixedCoupons{{at("2025-01-15"), 0.03}, {kExpiry, 0.03}}, "",
        Dates(), callDates, callPrices, Doubles(), Doubles(), Doubles(), "TARGET");
}

std::shared_ptr<const CallableBondSpecification> fixedForm(const ptime& expiry, double notional = 100.0) {
    return std::make_shared<const CallableBondSpecification>("CF", "ISS", SecuritizationLevel::NONE, Currency::EUR,
                                                             expiry, kIssue, notional, DayCounter::Act360,
                                                             Period(Period::SemiAnnual), 0.04);
}

std::shared_ptr<const CallableBondSpecification> floatingForm(const std::string& udl) {
    return std::make_shared<const CallableBondSpecification>(
        "CL", "ISS", SecuritizationLevel::NONE, Currency::EUR, kExpiry, kIssue, 100.0, DayCounter::Act360,
        Period(Period::SemiAnnual), udl, 0.002, 0.06, 0.0, RollConvention::ModifiedFollowing, "TARGET");
}

}  // namespace

TEST(CallableBondTest, ExplicitCallSchedule) {
    struct Case {
        const char* what;
        Dates dates;
        Doubles prices, expectedPrices;
    };
    const Dates unsorted{at("2025-07-15"), at("2025-01-15"), at("2025-04-15")};
    const std::vector<Case> cases{
        {"never called", {}, {}, {}},
        {"at par per unit of notional", unsorted, {}, {1.0, 1.0, 1.0}},
        {"prices kept without dates", {}, {1.01, 1.0}, {1.01, 1.0}},
        {"given prices", unsorted, {1.02, 1.01, 1.0}, {1.02, 1.01, 1.0}},
        {"more prices than dates", {at("2025-01-15")}, {1.02, 1.01}, {1.02, 1.01}},
    };
    for (const auto& c : cases) {
        const auto b = explicitForm(c.dates, c.prices);
        EXPECT_EQ(b->getCallDates(), c.dates) << c.what;
        EXPECT_EQ(b->getCallPrices(), c.expectedPrices) << c.what;
        EXPECT_EQ(b->getProductType(), "CALLABLE_BOND");
        EXPECT_EQ(b->getClassName(), "CallableBondSpecification");
    }
    const auto b = explicitForm({}, {});
    ASSERT_EQ(b->getCouponSchedule().size(), 2u);
    EXPECT_EQ(b->getHolidays(), "TARGET");
    EXPECT_EQ(b->getExSettle(), 0);
    EXPECT_RAISES(explicitForm(unsorted, {1.0, 1.0}),
                  "Exception CallableBondSpecification CB: 2 call prices for 3 call dates, one price per call date "
                  "needed!");
    EXPECT_RAISES(explicitForm(unsorted, {}, 0.0), "Exception BondSpecification(): Notional must be positive!");
}

TEST(CallableBondTest, FixedScheduleIsCallableOnEveryPaymentDate) {
    const auto b = fixedForm(kExpiry, 250.0);
    EXPECT_EQ(b->getCallDates(), (Dates{at("2024-07-15"), at("2025-01-15"), at("2025-07-15"), kExpiry}));
    EXPECT_EQ(b->getCallPrices(), (Doubles(4, 1.0)));
    EXPECT_EQ(b->getProductType(), "CALLABLE_BOND");
    EXPECT_DOUBLE_EQ(b->getCouponSchedule()[0].getCashflowFixedCoupon(), 182.0 / 360.0 * 0.04);
    {
        TessrinTest::LogCapture log(Zureduzad::WARNING);
        const auto none = fixedForm(kIssue);
        EXPECT_TRUE(none->getCouponSchedule().empty());
        EXPECT_TRUE(none->getCallDates().empty());
        EXPECT_TRUE(none->getCallPrices().empty());
        EXPECT_NE(log.text().find("Couponschedule CF does not contain an element."), std::string::npos);
    }
    // Its schedule is the plain bond's: an expiry before the issue date is refused naming the bond.
    EXPECT_RAISES(fixedForm(at("2024-01-14")),
                  "Exception Start date of schedule is not before end date. Bond CF matures on 2024-Jan-14 00:00:00, "
                  "before its issue date 2024-Jan-15 00:00:00: give an expiry on or after the issue date");
}

TEST(CallableBondTest, FloatingScheduleIsCallableOnFixingDatesBeforeExpiry) {
    const auto b = floatingForm("EURIBOR6M");
    EXPECT_EQ(b->getCallDates(), (Dates{kIssue, at("2024-07-15"), at("2025-01-15"), at("2025-07-15")}));
    EXPECT_EQ(b->getCallPrices(), (Doubles(4, 1.0)));
    EXPECT_EQ(b->getHolidays(), "TARGET");
    EXPECT_EQ(b->getCouponSchedule()[3].getFloatingCap(), 0.06);
    const auto none = floatingForm("");
    EXPECT_TRUE(none->getCouponSchedule().empty());
    EXPECT_TRUE(none->getCallDates().empty());
    EXPECT_TRUE(none->getCallPrices().empty());
}

TEST(CallableBondTest, PersistedRecordKeepsCallsInOrder) {
    const auto b = explicitForm({at("2025-07-15"), at("2025-01-15")}, {1.02, 1.01});
    const std::string text = TessrinTest::compactJson(TessrinTest::jsonText(SpecTest::SpecPtr(b)));
    const auto bondNode = text.find(R"("data":{"cereal_class_version":0,"BondSpecification":{"cereal_class_version":0,)"
                                    R"("BaseSpecification":)");
    EXPECT_NE(bondNode, std::string::npos) << text;
    EXPECT_NE(text.find(R"("polymorphic_name":"Finance::CallableBondSpecification")"), std::string::npos);
    EXPECT_NE(text.find(R"(]}},"callDates_":[{"Date":"20250715T000000"},{"Date":"20250115T000000"}],)"
                        R"("callPrices_":[1.02,1.01]}}}})"),
              std::string::npos)
        << text;
    for (const auto& back : {SpecTest::jsonBack(b), SpecTest::binaryBack(b)}) {
        ASSERT_TRUE(back);
        SpecTest::expectSameBase(*b, *back);
        EXPECT_EQ(back->getCallDates(), b->getCallDates());
        EXPECT_EQ(back->getCallPrices(), b->getCallPrices());
        EXPECT_EQ(back->getCouponSchedule().size(), 2u);
        EXPECT_EQ(back->getNotional(), 100.0);
    }
    // Read through a bond pointer, the callable bond keeps its class.
    const std::shared_ptr<const BondSpecification> asBond = b;
    const auto viaBond = TessrinTest::fromJsonText<std::shared_ptr<const BondSpecification>>(
        TessrinTest::jsonText(asBond));
    EXPECT_TRUE(std::dynamic_pointer_cast<const CallableBondSpecification>(viaBond));
}

TEST(CallableBondTest, AFileMustGiveEveryCallDateItsPrice) {
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    const auto b = explicitForm({at("2025-01-15"), at("2025-07-15")}, {1.01, 1.02});
    const std::string text = TessrinTest::jsonText(SpecTest::SpecPtr(b));
    const std::string prices = TessrinTest::compactJson(text);
    const std::string written = R"("callPrices_":[1.01,1.02])";
    ASSERT_NE(prices.find(written), std::string::npos) << prices;
    const auto withPrices = [&](const std::string& replacement) {
        std::string changed = prices;
        changed.replace(changed.find(written), written.size(), replacement);
        return changed;
    };
    const struct {
        const char* prices;
        const char* count;
    } fewer[] = {{R"("callPrices_":[1.01])", "1"}, {R"("callPrices_":[])", "0"}};
    for (const auto& f : fewer)
        EXPECT_EQ(TessrinTest::messageOf([&] { TessrinTest::fromJsonText<SpecTest::SpecPtr>(withPrices(f.prices)); }),
                  std::string("Exception CallableBondSpecification CB: ") + f.count +
                      " call prices for 2 call dates, one price per call date needed!")
            << f.prices;
    // More prices than dates is what the constructor keeps: it saves and loads.
    const auto extra = explicitForm({at("2025-01-15")}, {1.01, 1.02});
    const auto back = SpecTest::jsonBack(extra);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getCallPrices(), (Doubles{1.01, 1.02}));
    EXPECT_EQ(back->getCallDates(), (Dates{at("2025-01-15")}));
    EXPECT_TRUE(std::dynamic_pointer_cast<const CallableBondSpecification>(
        TessrinTest::fromJsonText<SpecTest::SpecPtr>(withPrices(R"("callPrices_":[1.01,1.02,1.03])"))));
}

// A call price caps the value per unit of notional: -1 priced the bond at
// -85.86, 0 at 0. Such prices are refused by the constructor and on reading.
TEST(CallableBondTest, CallPricesArePositiveFiniteAmounts) {
    const Dates dates{at("2025-01-15"), at("2025-07-15")};
    const std::string text = TessrinTest::compactJson(TessrinTest::jsonText(SpecTest::SpecPtr(explicitForm(dates, {1.01, 1.02}))));
    const std::string written = R"("callPrices_":[1.01,1.02])";
    ASSERT_NE(text.find(written), std::string::npos) << text;
    const struct {
        double price;
        const char* stored;
        const char* printed;
    } cases[] = {{-1.0, "-1.0", "-1"},
                 {0.0, "0.0", "0"},
                 {std::nan(""), "NaN", "nan"},
                 {HUGE_VAL, "Infinity", "inf"},
                 {-HUGE_VAL, "-Infinity", "-inf"}};
    for (const auto& c : cases) {
        const std::string expected = std::string("Exception CallableBondSpecification CB: call price ") + c.printed +
                                     " (entry 1) must be a positive finite amount per unit of notional";
        EXPECT_RAISES(explicitForm(dates, {1.01, c.price}), expected);
        std::string edited = text;
        edited.replace(edited.find(written), written.size(), std::string(R"("callPrices_":[1.01,)") + c.stored + "]");
        EXPECT_RAISES(TessrinTest::fromJsonText<SpecTest::SpecPtr>(edited), expected);
    }
}

}  // namespace CallableBondTestUnit
}  // namespace
