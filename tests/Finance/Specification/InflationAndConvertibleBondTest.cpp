// Inflation-linked bonds (base index date from the issue date and the lag),
// convertible bonds (terms and their barrier restatement) and bond options.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Finance/Specification/BondOptionSpecification.h"
#include "Finance/Specification/ConvertibleBondSpecification.h"
#include "Finance/Specification/InflationLinkedBondSpecification.h"
#include "Finance/Specification/OptionType.h"
#include "SpecificationTestSupport.h"
#include "support/ErrorText.h"
#include "support/YearRangeError.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace InflationAndConvertibleBondTestUnit {

using namespace Zureduzad::Finance;
using boost::posix_time::ptime;
using SpecTest::at;

namespace {

using Dates = std::vector<ptime>;
using Doubles = std::vector<double>;

std::shared_ptr<const InflationLinkedBondSpecification> linker(const ptime& issue, std::uint32_t lag,
                                                               const ptime& reference = ptime(),
                                                               const std::vector<CouponDescription>& coupons = {}) {
    return std::make_shared<const InflationLinkedBondSpecification>(
        "IL", "TSY", SecuritizationLevel::NONE, Currency::EUR, issue, at("2030-04-15"), 1000.0, coupons, lag,
        "GERMAN", "HICPxT", true, reference, 1, 2, BaseSpecification::StringMap{{"isin", "FR0"}});
}

std::shared_ptr<const BondSpecification> bullet() {
    // Annual 5 % coupons to 2027-01-15 on notional 100 (Act365Fixed).
    return std::make_shared<const BondSpecification>(
        "B", "ISS", SecuritizationLevel::SUBORDINATED, Currency::EUR, at("2027-01-15"), at("2024-01-15"), 100.0,
        DayCounter::Act365Fixed,
        BondSpecification::FixedCoupons{{at("2025-01-15"), 0.05}, {at("2026-01-15"), 0.05}, {at("2027-01-15"), 0.05}},
        "", Dates(), Doubles(), Doubles(), Doubles(), "TARGET", 1, 2, BaseSpecification::StringMap(), Doubles());
}

using Conversion = ConvertibleBondSpecification::Conversion;
using CallPut = ConvertibleBondSpecification::CallPut;

}  // namespace

TEST(InflationLinkedBondTest, ReferenceDateFromIssueDateAndLag) {
    struct Case {
        ptime issue;
        std::uint32_t lag;
        ptime reference;
    };
    const std::vector<Case> cases{
        {at("2020-03-31 12:00:00"), 1, at("2020-02-29 12:00:00")},
        {at("2021-03-31"), 13, at("2020-02-29")},
        {at("2021-03-30"), 1, at("2021-02-28")},
        {at("2024-05-31"), 3, at("2024-02-29")},
        {at("2023-05-31"), 3, at("2023-02-28")},
        {at("2024-05-15 10:00:00"), 3, at("2024-02-15 10:00:00")},
        {at("2024-05-15 10:00:00"), 0, at("2024-05-15 10:00:00")},
        {at("2024-02-29"), 12, at("2023-02-28")},
        {at("2021-02-28"), 12, at("2020-02-29")},
        {at("2022-02-28"), 12, at("2021-02-28")},
        {at("2024-06-15"), 12, at("2023-06-15")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(linker(c.issue, c.lag)->getReferenceInflationIndexDate(), c.reference)
            << boost::posix_time::to_simple_string(c.issue) << " lag " << c.lag;
    // A given reference date is kept, even after the issue date.
    EXPECT_EQ(linker(at("2024-01-15"), 3, at("2024-06-01"))->getReferenceInflationIndexDate(), at("2024-06-01"));
    EXPECT_YEAR_RANGE_ERROR(linker(ptime(), 3));
    EXPECT_YEAR_RANGE_ERROR(linker(at("1400-02-01"), 2));
    EXPECT_YEAR_RANGE_ERROR(linker(at("2024-01-01"), 4000000000u));
    EXPECT_EQ(linker(ptime(), 3, at("2024-01-01"))->getReferenceInflationIndexDate(), at("2024-01-01"));
}

TEST(InflationLinkedBondTest, TermsAndBondPart) {
    const std::vector<CouponDescription> coupons{
        CouponDescription(at("2024-04-15"), at("2025-04-15"), at("2025-04-15"), DayCounter::ActAct, 0.01)};
    const auto b = linker(at("2024-04-15"), 3, ptime(), coupons);
    EXPECT_EQ(b->getProductType(), "INFLATION_LINKED_BOND");
    EXPECT_EQ(b->getClassName(), "InflationLinkedBondSpecification");
    EXPECT_FALSE(b->hasFloat());
    EXPECT_EQ(b->getInflationLag(), 3u);
    EXPECT_EQ(b->getInflationInterpolation(), "GERMAN");
    EXPECT_EQ(b->getInflationIndex(), "HICPxT");
    EXPECT_TRUE(b->getDeflationProtection());
    EXPECT_EQ(b->getIssueDate(), at("2024-04-15"));
    EXPECT_EQ(b->getExpiry(), at("2030-04-15"));
    EXPECT_EQ(b->getNotional(), 1000.0);
    EXPECT_EQ(b->getExSettle(), 1);
    EXPECT_EQ(b->getTradeSettle(), 2);
    EXPECT_EQ(b->getDescriptionFields().at("isin"), "FR0");
    ASSERT_EQ(b->getCouponSchedule().size(), 1u);
    EXPECT_TRUE(linker(at("2024-04-15"), 3)->getCouponSchedule().empty());
    // Not persisted.
    EXPECT_THROW(TessrinTest::jsonText(SpecTest::SpecPtr(b)), cereal::Exception);
}

TEST(ConvertibleBondTest, TermsFromTheBond) {
    const auto bond = bullet();
    const ConvertibleBondSpecification cb("CV", "SX5E", bond, {Conversion(false, 2.5, at("2025-01-01"), at("2026-12-31"))},
                                          {CallPut(true, 105.0, at("2026-01-01"), at("2026-01-01"))});
    EXPECT_EQ(cb.getClassName(), "ConvertibleBondSpecification");
    EXPECT_EQ(cb.getProductType(), "OTHER");
    EXPECT_EQ(cb.getExpiry(), at("2027-01-15"));
    EXPECT_EQ(cb.getIssuer(), "ISS");
    EXPECT_EQ(cb.getCurrencyText(), "EUR");
    EXPECT_EQ(cb.getSecuritizationLevel(), "SUBORDINATED");
    EXPECT_EQ(cb.getUdlIds(), (BaseSpecification::StringMap{{"SX5E", ""}}));
    EXPECT_EQ(cb.getHolidays(), "TARGET");
    EXPECT_EQ(cb.getExSettle(), 1);
    EXPECT_EQ(cb.getTradeSettle(), 2);
    EXPECT_EQ(cb.getBondSpecification(), bond) << "the bond is shared";
    ASSERT_EQ(cb.getConversions().size(), 1u);
    EXPECT_EQ(cb.getConversions()[0].ratio, 2.5);
    EXPECT_FALSE(cb.getConversions()[0].reverse);
    EXPECT_TRUE(cb.getCallsPuts()[0].call);
    EXPECT_RAISES(ConvertibleBondSpecification("CV", "SX5E", nullptr, {}, {}),
                  "Exception ConvertibleBondSpecification(): bond specification must not be empty");
    EXPECT_THROW(TessrinTest::jsonText(SpecTest::SpecPtr(std::make_shared<const ConvertibleBondSpecification>(cb))),
                 cereal::Exception);
}

TEST(ConvertibleBondTest, RestatementAsBarrierProduct) {
    const ConvertibleBondSpecification cb(
        "CV", "SX5E", bullet(),
        {Conversion(false, 2.5, at("2025-01-01"), at("2025-06-30")), Conversion(true, 1.5, at("2026-01-01"), at("2026-01-01"))},
        {CallPut(false, 98.0, at("2025-07-01"), at("2025-12-31"))});
    // The bullet's cash flows after issue, as the bond pricer lists them: the
    // coupons, an amortisation step on a coupon date, and the redemption.
    const Doubles amounts{5.0, 5.0, 5.0, 10.0, 100.0};
    const Dates dates{at("2025-01-15"), at("2026-01-15"), at("2027-01-15"), at("2026-01-15"), at("2027-01-15")};
    const auto first = cb.restateAsBarrierSpecification(amounts, dates);
    const auto second = cb.restateAsBarrierSpecification(amounts, dates);
    EXPECT_NE(first->getUID(), second->getUID());
    const auto& b = *first;
    EXPECT_EQ(b.getObjectId(), "CV");
    EXPECT_EQ(b.getProductType(), "BARRIER_OTHER");
    EXPECT_EQ(b.getShareRatio(), 1.0);
    EXPECT_EQ(b.getUdlId(), "SX5E");
    EXPECT_EQ(b.getIssuer(), "ISS");
    EXPECT_EQ(b.getSecuritizationLevel(), "SUBORDINATED");
    EXPECT_EQ(b.getExpiry(), at("2027-01-15"));
    EXPECT_EQ(b.getHolidays(), "");
    EXPECT_EQ(b.getExSettle(), 0);
    // Final payoff: the last coupon plus the redemption, whatever the spot.
    EXPECT_EQ(b.getPayoff()->getPayoffValues(), Doubles{105.0});
    EXPECT_EQ(b.getPayoff()->getPayoffSpots(), Doubles{0.0});
    // One rebate barrier per earlier date, the same-day amounts added.
    const auto& up = b.getBarriers()->getUpBarriers();
    ASSERT_EQ(up.size(), 2u);
    std::map<ptime, double> rebates;
    for (const auto& barrier : up) {
        EXPECT_EQ(barrier->getStartDate(), barrier->getEndDate());
        EXPECT_EQ(barrier->getLevel(), 0.0);
        const auto& payoff = *barrier->getBarrierPayoff()->getPayoff();
        EXPECT_EQ(payoff.getOptionType(), OptionType::toString(OptionType::Rebate));
        rebates[barrier->getStartDate()] = payoff.getPayoffValues().front();
    }
    EXPECT_EQ(rebates, (std::map<ptime, double>{{at("2025-01-15"), 5.0}, {at("2026-01-15"), 15.0}}));
    EXPECT_TRUE(b.getBarriers()->getDownBarriers().empty());
    // Conversions first, then the put.
    const auto& ex = *b.getExerciseSchedule();
    EXPECT_EQ(ex.getStartDates(), (Dates{at("2025-01-01"), at("2026-01-01"), at("2025-07-01")}));
    EXPECT_EQ(ex.getEndDates(), (Dates{at("2025-06-30"), at("2026-01-01"), at("2025-12-31")}));
    const std::vector<std::string> types{OptionType::toString(OptionType::LongStock),
                                         OptionType::toString(OptionType::ShortStock),
                                         OptionType::toString(OptionType::Rebate)};
    ASSERT_EQ(ex.getPayoffs().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(ex.getPayoffs()[i]->getOptionType(), types[i]);
    EXPECT_EQ(ex.getPayoffs()[2]->getPayoffValues().front(), 98.0);

    // Nothing at expiry: the final payoff is 0; empty rights: no windows.
    const ConvertibleBondSpecification plain("P", "SX5E", bullet(), {}, {CallPut(true, 101.0, at("2025-01-01"), at("2025-01-01"))});
    const auto restated = plain.restateAsBarrierSpecification({3.0}, {at("2026-06-01")});
    EXPECT_EQ(restated->getPayoff()->getPayoffValues(), Doubles{0.0});
    EXPECT_EQ(restated->getExerciseSchedule()->getPayoffs()[0]->getOptionType(),
              OptionType::toString(OptionType::ShortRebate));
    EXPECT_TRUE(ConvertibleBondSpecification("E", "SX5E", bullet(), {}, {})
                    .restateAsBarrierSpecification({}, {})
                    ->getExerciseSchedule()
                    ->getStartDates()
                    .empty());
    EXPECT_RAISES(plain.restateAsBarrierSpecification({1.0, 2.0}, {at("2026-06-01")}),
                  "Exception ConvertibleBondSpecification: 2 cash flow amounts for 1 dates");
    const ConvertibleBondSpecification reversed("R", "SX5E", bullet(),
                                                {Conversion(false, 1.0, at("2025-02-01"), at("2025-01-01"))}, {});
    EXPECT_RAISES(reversed.restateAsBarrierSpecification({}, {}),
                  "Exception ExerciseSchedule::ExerciseSchedule: Startdate 20250201T000000 is after enddate "
                  "20250101T000000");
}

TEST(ConvertibleBondTest, RestatesTheBondsOwnCashFlows) {
    // The bullet's coupons after its issue date (Act365Fixed accruals), the
    // last one at expiry together with the redemption.
    const ConvertibleBondSpecification cb("CV", "SX5E", bullet(), {}, {CallPut(false, 99.0, at("2025-03-01"), at("2025-03-01"))});
    const auto b = cb.convertToBarrierSpecification();
    EXPECT_EQ(b->getProductType(), "BARRIER_OTHER");
    EXPECT_EQ(b->getObjectId(), "CV");
    ASSERT_EQ(b->getPayoff()->getPayoffValues().size(), 1u);
    EXPECT_NEAR(b->getPayoff()->getPayoffValues()[0], 105.0, 1e-12);
    std::map<ptime, double> rebates;
    for (const auto& barrier : b->getBarriers()->getUpBarriers())
        rebates[barrier->getStartDate()] = barrier->getBarrierPayoff()->getPayoff()->getPayoffValues().front();
    ASSERT_EQ(rebates.size(), 2u);
    EXPECT_NEAR(rebates.at(at("2025-01-15")), 5.0 * 366.0 / 365.0, 1e-12);
    EXPECT_NEAR(rebates.at(at("2026-01-15")), 5.0, 1e-12);
    ASSERT_EQ(b->getExerciseSchedule()->getPayoffs().size(), 1u);
    EXPECT_NE(cb.convertToBarrierSpecification()->getUID(), b->getUID());

    // An amortisation step on a coupon date is one rebate with the coupon; a
    // coupon paid on the issue date is not a flow.
    const std::vector<CouponDescription> coupons{
        CouponDescription(at("2023-01-15"), at("2024-01-15"), at("2024-01-15"), DayCounter::Act365Fixed, 0.04),
        CouponDescription(at("2024-01-15"), at("2025-01-15"), at("2025-01-15"), DayCounter::Act365Fixed, 0.04),
        CouponDescription(at("2025-01-15"), at("2026-01-15"), at("2026-01-15"), DayCounter::Act365Fixed, 0.04)};
    CouponSchedule schedule;
    for (std::size_t k = 0; k < coupons.size(); ++k)
        schedule.add(coupons[k].getAccrualStart(), coupons[k].getAccruelEnd(), coupons[k].getPaymentDate(),
                     DayCounter::Act365Fixed, 0.04, k < 2 ? 1.0 : 0.5);
    const auto amortising = std::make_shared<const BondSpecification>(
        "A", "ISS", SecuritizationLevel::SUBORDINATED, Currency::EUR, at("2026-01-15"), at("2024-01-15"), 100.0,
        schedule.getCoupons(), 0, 0, BaseSpecification::StringMap(), "");
    const auto restated = ConvertibleBondSpecification("CA", "SX5E", amortising, {}, {}).convertToBarrierSpecification();
    const auto& up = restated->getBarriers()->getUpBarriers();
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0]->getStartDate(), at("2025-01-15"));
    EXPECT_NEAR(up[0]->getBarrierPayoff()->getPayoff()->getPayoffValues().front(), 4.0 * 366.0 / 365.0 + 50.0, 1e-12);
    EXPECT_NEAR(restated->getPayoff()->getPayoffValues()[0], 2.0 + 50.0, 1e-12);

    // A floating-rate bond needs its forward curve.
    const auto floating = std::make_shared<const BondSpecification>(
        "F", "ISS", SecuritizationLevel::SUBORDINATED, Currency::EUR, at("2026-01-15"), at("2024-01-15"), 100.0,
        std::vector<CouponDescription>(), 0, 0, BaseSpecification::StringMap(), "EURIBOR");
    EXPECT_RAISES(ConvertibleBondSpecification("CF", "SX5E", floating, {}, {}).convertToBarrierSpecification(),
                  "Exception Bond has floating rate but no forward curve specified. Bond F pays coupons on EURIBOR: set "
                  "the fixingCurve of its pricing data to the DiscountCurve that forecasts EURIBOR (the pricing "
                  "framework takes the curve that the IrUnderlying 'EURIBOR' in the environment names)");
}

TEST(BondOptionTest, TermsAndChecks) {
    const auto bond = bullet();
    const BondOptionSpecification option("O", at("2025-06-15"), bond, 0.98, false);
    EXPECT_EQ(option.getBond(), bond);
    EXPECT_EQ(option.getStrike(), 0.98);
    EXPECT_FALSE(option.isCall());
    EXPECT_EQ(option.getExpiry(), at("2025-06-15"));
    EXPECT_EQ(option.getCurrencyText(), "EUR");
    EXPECT_EQ(option.getClassName(), "BondOptionSpecification");
    EXPECT_RAISES(BondOptionSpecification("O", at("2025-06-15"), nullptr, 1.0, true),
                  "Exception BondOptionSpecification(): bond specification must not be empty");
    EXPECT_RAISES(BondOptionSpecification("O", at("2027-01-15"), bond, 1.0, true),
                  "Exception BondOptionSpecification(): option expiry 20270115T000000 must lie before the bond's "
                  "expiry 20270115T000000");
    EXPECT_RAISES(BondOptionSpecification("O", at("2025-06-15"), bond, -1.0, true),
                  "Exception BondOptionSpecification(): strike must be non-negative");
}

}  // namespace InflationAndConvertibleBondTestUnit
}  // namespace
