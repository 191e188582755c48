// Deposits, interest-rate futures, FX swaps and forward rate agreements:
// dates from conventions, stored fields and the persisted forms.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <cereal/types/memory.hpp>

#include "Finance/Definition/SimpleHolidayCalendar.h"
#include "Finance/Specification/DepositSpecification.h"
#include "Finance/Specification/ForwardRateAgreementSpecification.h"
#include "Finance/Specification/FxSwapSpecification.h"
#include "Finance/Specification/InterestRateFutureSpecification.h"
#include "support/ArchiveRoundTrip.h"
#include "RatesTestCalendar.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace MoneyMarketTestUnit {

using namespace Zureduzad::Finance;
using Zureduzad::Utilities::Period;
using boost::gregorian::date;
using boost::posix_time::ptime;
typedef ForwardRateAgreementSpecification Fra;

using RatesTest::at;
using RatesTest::weekends;

namespace {

std::shared_ptr<DepositSpecification> deposit(const date& trade, int spotLag) {
    return DepositSpecification::makeSpecification("D", "", SecuritizationLevel::NONE, Currency::EUR, trade, spotLag,
                                                   Period(0, 1, 0), 1.0, 0.035, weekends(), DayCounter::Act360,
                                                   RollConvention::ModifiedFollowing);
}

std::shared_ptr<Fra> fra(const date& trade, int spotLag, const Period& start, const Period& rate,
                         const std::shared_ptr<const HolidayCalendar>& calendar = weekends()) {
    return Fra::makeSpecification("F", "ISS", SecuritizationLevel::SENIOR_SECURED, Currency::EUR, "EUR-FWD", trade,
                                  spotLag, start, rate, 2.0, 0.03, calendar, RollConvention::Following,
                                  DayCounter::Act360, RollConvention::Following, DayCounter::Act365Fixed, true);
}

}  // namespace

TEST(MoneyMarketTest, DepositFromConventions) {
    // Thursday 29 June 2023, spot Monday 3 July, one month to Thursday 3 August.
    const auto d = deposit(date(2023, 6, 29), 2);
    EXPECT_EQ(d->getIssueDate(), at(2023, 6, 29));
    EXPECT_EQ(d->getStartDate(), at(2023, 7, 3));
    EXPECT_EQ(d->getExpiry(), at(2023, 8, 3));
    EXPECT_EQ(d->getDayCounter(), "Act360");
    EXPECT_EQ(d->getProductType(), "DEPOSIT");
    EXPECT_EQ(d->getHolidays(), "");
    EXPECT_EQ(d->getExSettle(), 0);
    EXPECT_EQ(d->getTradeSettle(), 0);
    EXPECT_EQ(d->getRate(), 0.035);
    EXPECT_EQ(d->getNotional(), 1.0);
    EXPECT_TRUE(d->getUdlIds().empty());
    // Lag 0 on Saturday 1 July keeps the holiday as start; 1 August is a Tuesday.
    const auto onHoliday = deposit(date(2023, 7, 1), 0);
    EXPECT_EQ(onHoliday->getStartDate(), onHoliday->getIssueDate());
    EXPECT_EQ(onHoliday->getExpiry(), at(2023, 8, 1));
    // 30 September 2023 is a Saturday; ModifiedFollowing stays in September.
    EXPECT_EQ(deposit(date(2023, 8, 30), 0)->getExpiry(), at(2023, 9, 29));
    EXPECT_RAISES(DepositSpecification("D", "", SecuritizationLevel::NONE, Currency::EUR, at(2023, 1, 1),
                                       at(2023, 1, 1), at(2023, 2, 1), 1.0, 0.01, DayCounter::UNDEF),
                  "Exception Error: unknown Finance::DayCounter type 0");
    EXPECT_RAISES(DepositSpecification::makeSpecification("D", "", SecuritizationLevel::NONE, Currency::EUR,
                                                          date(2023, 6, 29), 2, Period(0, 1, 0), 1.0, 0.0, nullptr,
                                                          DayCounter::Act360, RollConvention::Following),
                  "Exception Calendar of deposit must not be null");
}

TEST(MoneyMarketTest, DepositPersisted) {
    const std::shared_ptr<BaseSpecification> written = deposit(date(2023, 6, 29), 2);
    const std::string json = TessrinTest::jsonText(written);
    std::size_t last = 0;
    for (const char* key : {"\"BaseSpecification\"", "\"issueDate_\"", "\"startDate_\"", "\"dc_\"", "\"notional_\"",
                            "\"rate_\""}) {
        const auto found = json.find(key);
        ASSERT_NE(found, std::string::npos) << key;
        EXPECT_GT(found, last) << key;
        last = found;
    }
    ASSERT_NE(json.find("\"Date\": \"20230629T000000\""), std::string::npos);
    EXPECT_LT(json.find("\"issueDate_\""), json.find("\"Date\": \"20230629T000000\""));
    for (const auto& back : {TessrinTest::fromJsonText<std::shared_ptr<BaseSpecification>>(json),
                             TessrinTest::binaryRoundTrip(written)}) {
        const auto d = std::dynamic_pointer_cast<DepositSpecification>(back);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->getIssueDate(), at(2023, 6, 29));
        EXPECT_EQ(d->getStartDate(), at(2023, 7, 3));
        EXPECT_EQ(d->getExpiry(), at(2023, 8, 3));
        EXPECT_EQ(d->getDayCounter(), "Act360");
        EXPECT_EQ(d->getNotional(), 1.0);
        EXPECT_EQ(d->getRate(), 0.035);
        EXPECT_EQ(d->getProductType(), "DEPOSIT");
    }
}

TEST(MoneyMarketTest, FutureAndFxSwap) {
    const InterestRateFutureSpecification future("FUT", "", SecuritizationLevel::NONE, Currency::EUR, "",
                                                 at(2024, 3, 18), 1e6, at(2024, 3, 20), at(2024, 6, 19),
                                                 DayCounter::Act360);
    EXPECT_EQ(future.getUdlIds(), (BaseSpecification::StringMap{{"", ""}}));
    EXPECT_EQ(future.getProductType(), "OTHER");
    EXPECT_EQ(future.getDayCounter(), "Act360");
    EXPECT_EQ(future.getRateEndDate(), at(2024, 6, 19));
    EXPECT_EQ(future.getClassName(), "InterestRateFutureSpecification");

    const FxSwapSpecification fx("FXS", "", SecuritizationLevel::NONE, Currency::USD, "EURUSD", at(2024, 1, 2),
                                 at(2024, 1, 2), at(2024, 7, 2), 1.0, 1.10, 1.1125);
    EXPECT_EQ(fx.getUdlId(), "EURUSD");
    EXPECT_EQ(fx.getIssueDate(), fx.getStartDate());
    EXPECT_EQ(fx.getProductType(), "FX_SWAP");
    EXPECT_EQ(fx.getForwardRate(), 1.1125);

    // Neither is registered for persistence.
    const std::shared_ptr<BaseSpecification> asBase = std::make_shared<InterestRateFutureSpecification>(future);
    EXPECT_THROW(TessrinTest::jsonText(asBase), cereal::Exception);
    const std::shared_ptr<BaseSpecification> fxBase = std::make_shared<FxSwapSpecification>(fx);
    EXPECT_THROW(TessrinTest::jsonText(fxBase), cereal::Exception);
}

TEST(MoneyMarketTest, FraWorkedExample) {
    // Thursday 26 January 2023, spot Monday 30 January.
    const auto f = fra(date(2023, 1, 26), 2, Period(0, 1, 0), Period(0, 1, 0));
    EXPECT_EQ(f->getStartDate(), at(2023, 2, 28));
    EXPECT_EQ(f->getRateStartDate(), at(2023, 2, 28));
    EXPECT_EQ(f->getEndDate(), at(2023, 3, 30));
    EXPECT_EQ(f->getRateEndDate(), at(2023, 3, 31));
    EXPECT_EQ(f->getExpiry(), f->getEndDate());
    EXPECT_EQ(f->getProductType(), "FRA");
    EXPECT_EQ(f->getHolidays(), "");
    EXPECT_EQ(f->getFraCurrency().toString(), "UNDEFINED");
    EXPECT_EQ(f->getCurrencyText(), "EUR");
    EXPECT_EQ(f->getSecuritizationLevel(), "SENIOR_SECURED");
    EXPECT_EQ(f->getUdlId(), "EUR-FWD");
    EXPECT_TRUE(f->isBuyer());
    EXPECT_EQ(f->getDayCounter()->getType(), DayCounter::Act360);
    EXPECT_EQ(f->getRateDayCounter()->getType(), DayCounter::Act365Fixed);
}

TEST(MoneyMarketTest, FraPeriods) {
    struct Case {
        const char* what;
        date trade;
        int lag;
        Period start, rate;
        ptime start_, end, rateEnd;
    };
    const Case cases[] = {
        // Wednesday 15 March 2023, spot Friday 17 March; 2M + 11M = 1Y1M: Wednesday 17 April 2024.
        {"2M x 13M", date(2023, 3, 15), 2, Period(0, 2, 0), Period(0, 11, 0), at(2023, 5, 17),
         at(2024, 4, 17), at(2024, 4, 17)},
        // 6M - 3M: end three months after spot, rate end three months before the start.
        {"6M, -3M", date(2023, 3, 15), 2, Period(0, 6, 0), Period(0, -3, 0), at(2023, 9, 18),
         at(2023, 6, 19), at(2023, 6, 19)},
        // Lag 0 on Saturday 18 March: spot is the holiday, the start is rolled.
        {"lag 0 on a holiday", date(2023, 3, 18), 0, Period(0, 1, 0), Period(0, 3, 0), at(2023, 4, 18),
         at(2023, 7, 18), at(2023, 7, 18)},
        // Two business days before Monday 20 March is Thursday 16 March.
        {"negative lag", date(2023, 3, 20), -2, Period(0, 0, 0), Period(0, 1, 0), at(2023, 3, 16),
         at(2023, 4, 17), at(2023, 4, 17)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto f = fra(c.trade, c.lag, c.start, c.rate);
        EXPECT_EQ(f->getStartDate(), c.start_);
        EXPECT_EQ(f->getEndDate(), c.end);
        EXPECT_EQ(f->getRateEndDate(), c.rateEnd);
    }
    EXPECT_RAISES(fra(date(2023, 3, 15), 2, Period(0, -6, 0), Period(0, 3, 0)), "Exception Invalid periods");
    EXPECT_RAISES(fra(date(2023, 3, 15), 2, Period(0, 1, 0), Period(0, 1, 0), nullptr),
                  "Exception Calendar of forward rate agreement must not be null");
}

TEST(MoneyMarketTest, FraPersisted) {
    const std::shared_ptr<BaseSpecification> written = fra(date(2023, 1, 26), 2, Period(0, 1, 0), Period(0, 1, 0));
    const std::string json = TessrinTest::jsonText(written);
    std::size_t last = 0;
    for (const char* key : {"\"BaseSpecification\"", "\"notional_\"", "\"currency_\"", "\"rate_\"", "\"buyer_\"",
                            "\"startDate_\"", "\"endDate_\"", "\"rateStartDate_\"", "\"rateEndDate_\"", "\"dc_\"",
                            "\"rateDc_\"", "\"udlId_\""}) {
        const auto found = json.find(key, last);
        ASSERT_NE(found, std::string::npos) << key;
        last = found;
    }
    EXPECT_NE(json.find("\"curr\": \"UNDEFINED\""), std::string::npos);
    for (const auto& back : {TessrinTest::fromJsonText<std::shared_ptr<BaseSpecification>>(json),
                             TessrinTest::binaryRoundTrip(written)}) {
        const auto f = std::dynamic_pointer_cast<Fra>(back);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->getNotional(), 2.0);
        EXPECT_EQ(f->getRate(), 0.03);
        EXPECT_TRUE(f->isBuyer());
        EXPECT_EQ(f->getFraCurrency().toString(), "UNDEFINED");
        EXPECT_EQ(f->getStartDate(), at(2023, 2, 28));
        EXPECT_EQ(f->getEndDate(), at(2023, 3, 30));
        EXPECT_EQ(f->getRateStartDate(), at(2023, 2, 28));
        EXPECT_EQ(f->getRateEndDate(), at(2023, 3, 31));
        EXPECT_EQ(f->getRateDayCounter()->getType(), DayCounter::Act365Fixed);
        EXPECT_EQ(f->getUdlId(), "EUR-FWD");
    }
}

}  // namespace MoneyMarketTestUnit
}  // namespace
