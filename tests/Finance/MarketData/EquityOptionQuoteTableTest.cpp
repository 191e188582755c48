// The quote-table base, the quote category, the option quote record and the
// equity option quote table.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Finance/MarketData/QuoteTableFixtures.h"
#include "support/ArchiveRoundTrip.h"
#include "support/CompactJson.h"
#include "support/EditedJson.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace EquityOptionQuoteTableTestUnit {

using namespace TessrinTest;
using Zureduzad::Finance::EquityOptionQuoteTable;
using Zureduzad::Finance::MarketDataObject;
using Zureduzad::Finance::OptionQuote;
using Zureduzad::Finance::QuoteCategory;
using Zureduzad::Finance::QuoteTable;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Restores the missing-price marker after a test changes it.
struct UndefinedMarker {
    double saved = OptionQuote::UNDEFINED;
    ~UndefinedMarker() { OptionQuote::UNDEFINED = saved; }
};

std::vector<std::string> columnNames(const DataTable& t) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < t.nColumns(); ++i) names.push_back(t.getColumn(i).name);
    return names;
}

}  // namespace

TEST(QuoteCategory, NamesAreExact) {
    EXPECT_EQ(QuoteCategory::toString(QuoteCategory::SETTLE), "SETTLE");
    EXPECT_EQ(QuoteCategory::toString(QuoteCategory::LIVE), "LIVE");
    EXPECT_EQ(QuoteCategory::fromString("SETTLE"), QuoteCategory::SETTLE);
    EXPECT_EQ(QuoteCategory::fromString("LIVE"), QuoteCategory::LIVE);
    EXPECT_RAISES(QuoteCategory::fromString("live"), "Exception Error in Fancy Enum; accepted values: SETTLE, LIVE");
    EXPECT_RAISES(QuoteCategory::fromString(""), "Exception Error in Fancy Enum; accepted values: SETTLE, LIVE");
    EXPECT_RAISES(QuoteCategory::toString(static_cast<QuoteCategory::Enum>(2)), "Exception Error in Fancy Enum");
}

TEST(OptionQuote, MissingPricesAndMids) {
    UndefinedMarker restore;
    OptionQuote q;
    EXPECT_EQ(q.bidCall, -1.0);
    EXPECT_EQ(q.strike, -1.0);
    EXPECT_FALSE(OptionQuote::isValid(0.0));
    EXPECT_FALSE(OptionQuote::isValid(kNaN));
    // An infinite price is no price: a quote with an infinite bid is not valid.
    EXPECT_FALSE(OptionQuote::isValid(HUGE_VAL));
    EXPECT_TRUE(OptionQuote::isValid(0.01));
    q.bidCall = 2.0;
    q.askCall = 3.0;
    EXPECT_EQ(q.midCall(), 2.5);
    EXPECT_EQ(q.midPut(), -1.0);
    EXPECT_FALSE(q.isValid());
    q.bidPut = 1.0;
    q.askPut = 0.0;  // zero is missing
    EXPECT_FALSE(q.isValid());
    q.askPut = 1.5;
    EXPECT_TRUE(q.isValid());
    EXPECT_EQ(q.midPut(), 1.25);
    q.bidCall = HUGE_VAL;
    EXPECT_FALSE(q.isValid());
    EXPECT_EQ(q.midCall(), -1.0);
    q.bidCall = 2.0;
    // The marker is read at each call.
    OptionQuote::UNDEFINED = -2.0;
    q.askPut = kNaN;
    EXPECT_EQ(q.midPut(), -2.0);
    EXPECT_EQ(OptionQuote().askCall, -2.0);
}

TEST(QuoteTable, BaseKeepsTextsAndValidity) {
    const auto t = equityTable(equityData({}), QuoteCategory::LIVE);
    const QuoteTable& base = *t;
    EXPECT_EQ(base.getUdlId(), "UDL1");
    EXPECT_EQ(base.getIssuer(), "ISSUER");
    EXPECT_EQ(base.getRefSpot(), 3200.0);
    EXPECT_EQ(base.getCurrency(), ZF::Currency::EUR);
    EXPECT_EQ(base.getSecLevel(), ZF::SecuritizationLevel::SENIOR_UNSECURED);
    EXPECT_EQ(base.getObjectType(), Zureduzad::Utilities::ObjectType::EQ_OPTION_QUOTE_TABLE);
    EXPECT_EQ(base.getObjectCategory(), Zureduzad::Utilities::ObjectCategory::RAW_MARKET_DATA);
    EXPECT_EQ(base.getClassName(), "EquityOptionQuoteTable");
    EXPECT_TRUE(base.isValid(at(2021, 1, 4)));
    EXPECT_TRUE(base.isValid(at(2500, 1, 1)));
    EXPECT_FALSE(base.isValid(at(2021, 1, 3, 23, 59, 59)));
    EXPECT_NE(compactJson(jsonText(std::shared_ptr<const MarketDataObject>(t))).find("\"quoteCategory_\":\"LIVE\""),
              std::string::npos);
}

TEST(QuoteTable, BaseChecks) {
    // No data table at all.
    EXPECT_RAISES(equityTable(nullptr), "Exception QuoteTable(): the data table must not be null!");
    // Without rows the base check finds no EXPIRY column.
    auto noExpiry = std::make_shared<DataTable>("T");
    for (const char* name : {"A", "STRIKE", "IS_CALL", "IS_EUROPEAN", "BID", "ASK"})
        noExpiry->addColumn(name, std::vector<double>{});
    EXPECT_RAISES(equityTable(noExpiry), "Exception Column with name EXPIRY not found!");
}

TEST(EquityOptionQuoteTable, GroupsByExpiryAndStrike) {
    const ptime early = at(2021, 3, 19, 17, 30, 0);
    const ptime late = at(2021, 6, 18, 17, 30, 0);
    const ptime lateSecond = at(2021, 6, 18, 17, 30, 1);
    // Given latest expiry first.
    const auto t = equityTable(equityData({
        {late, 100.0, 1.0, 1.0, 5.0, 5.5},         // call 100
        {late, 100.0, 0.0, 1.0, 4.0, 4.4},         // put 100: same quote
        {late, 100.0 + 5e-11, 1.0, 1.0, 6.0, 6.6}, // the same strike, later row wins
        {late, 110.0, 0.0, 1.0, 9.0, 9.9},         // put alone
        {lateSecond, 100.0, 1.0, 1.0, 1.0, 1.1},   // one second later: own expiry
        {early, 95.5, 1.0, 1.0, 7.0, 7.7},
        {early, 95.5, 1.0, 1.0, 8.0, 8.8},         // equal row: second wins
    }));
    ASSERT_EQ(t->getExpiries(), (std::vector<ptime>{early, late, lateSecond}));
    EXPECT_EQ(t->getExerciseType(), "EUROPEAN");

    const auto& first = (*t)[0];
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].strike, 95.5);
    EXPECT_EQ(first[0].bidCall, 8.0);
    EXPECT_EQ(first[0].askCall, 8.8);
    EXPECT_EQ(first[0].bidPut, -1.0);

    const auto& second = (*t)[1];
    ASSERT_EQ(second.size(), 2u);  // strikes in order of first appearance
    EXPECT_EQ(second[0].strike, 100.0 + 5e-11);
    EXPECT_EQ(second[0].bidCall, 6.0);
    EXPECT_EQ(second[0].askCall, 6.6);
    EXPECT_EQ(second[0].bidPut, 4.0);
    EXPECT_EQ(second[0].askPut, 4.4);
    EXPECT_TRUE(second[0].isValid());
    EXPECT_EQ(second[1].strike, 110.0);
    EXPECT_EQ(second[1].midPut(), (9.0 + 9.9) * 0.5);
    EXPECT_EQ(second[1].midCall(), -1.0);
    EXPECT_FALSE(second[1].isValid());

    EXPECT_EQ((*t)[2][0].bidCall, 1.0);
    EXPECT_RAISES_STARTING((*t)[3], "Assertion failed EquityOptionQuoteTable: expiry index 3 lies outside");
}

TEST(EquityOptionQuoteTable, ExerciseType) {
    const ptime e = at(2021, 3, 19);
    EXPECT_EQ(equityTable(equityData({{e, 100, 1, 1, 1, 2}, {e, 110, 1, 0, 1, 2}}))->getExerciseType(), "AMERICAN");
    EXPECT_EQ(equityTable(equityData({{e, 100, 1, -0.0, 1, 2}}))->getExerciseType(), "AMERICAN");
    EXPECT_EQ(equityTable(equityData({{e, 100, 1, 1, 1, 2}}))->getExerciseType(), "EUROPEAN");
}

// The flags IS_CALL, IS_EUROPEAN and CALIB_QUOTE hold 0 or 1: a NaN, -inf or
// 0.5 read as "not 0" made a call (a NaN flag moved an SSVI fit). Refused in
// a table made and in one read from a file, naming the column.
TEST(EquityOptionQuoteTable, FlagsAreZeroOrOne) {
    const ptime e = at(2021, 3, 19);
    const auto withCalib = [](const std::shared_ptr<DataTable>& data, double flag) {
        data->addColumn("CALIB_QUOTE", std::vector<double>(data->nRows(), flag));
        return data;
    };
    const std::string T = "Exception EquityOptionQuoteTable EQ_TABLE: column ";
    EXPECT_RAISES(equityTable(equityData({{e, 100, 1, 1, 1, 2}, {e, 100, kNaN, 1, 1, 2}})),
                  T + "IS_CALL holds nan in row 1, a flag is 0 or 1!");
    EXPECT_RAISES(equityTable(equityData({{e, 100, 1, 0.5, 1, 2}})), T + "IS_EUROPEAN holds 0.5 in row 0, a flag is 0 or 1!");
    EXPECT_RAISES(equityTable(withCalib(equityData({{e, 100, 1, 1, 1, 2}}), -HUGE_VAL)),
                  T + "CALIB_QUOTE holds -inf in row 0, a flag is 0 or 1!");
    EXPECT_NO_THROW(equityTable(withCalib(equityData({{e, 100, 1, 1, 1, 2}, {e, 100, 0, 0, 1, 2}}), 0.0)));

    // A saved table edited by hand: the first value of a column replaced.
    const auto saved = equityTable(withCalib(equityData({{e, 100, 1, 1, 1, 2}, {e, 110, 0, 1, 3, 4}}), 1.0));
    const std::string text = jsonText(std::shared_ptr<const MarketDataObject>(saved));
    const auto edited = [&text](const std::string& column, const std::string& value) {
        std::string t = text;
        const std::size_t values = t.find("\"dV\"", t.find("\"name\": \"" + column + "\""));
        const std::size_t start = t.find_first_of("-0123456789", values);
        t.replace(start, t.find_first_of(",]\n ", start) - start, value);
        return t;
    };
    const struct {
        const char* column;
        const char* stored;
        std::string message;
    } cases[] = {
        {"IS_CALL", "NaN", T + "IS_CALL holds nan in row 0, a flag is 0 or 1!"},
        {"IS_CALL", "-Infinity", T + "IS_CALL holds -inf in row 0, a flag is 0 or 1!"},
        {"IS_EUROPEAN", "0.5", T + "IS_EUROPEAN holds 0.5 in row 0, a flag is 0 or 1!"},
        {"CALIB_QUOTE", "NaN", T + "CALIB_QUOTE holds nan in row 0, a flag is 0 or 1!"},
    };
    for (const auto& c : cases)
        EXPECT_RAISES(fromJsonText<std::shared_ptr<MarketDataObject>>(edited(c.column, c.stored)), c.message)
            << c.column << " " << c.stored;
    // Flags stored as 1.0 and 0.0, as earlier versions wrote them, read.
    EXPECT_NO_THROW(fromJsonText<std::shared_ptr<MarketDataObject>>(edited("IS_CALL", "0.0")));
}

// The reference spot of every quote table is a finite number, when made and
// when read ("refSpot_" edited to inf in a saved table).
TEST(QuoteTable, RefSpotIsFinite) {
    const auto data = equityData({{at(2021, 3, 19), 100, 1, 1, 1, 2}});
    const auto table = [&data](double refSpot) {
        return std::make_shared<EquityOptionQuoteTable>("EQ_TABLE", at(2021, 1, 4), refSpot, "UDL1", "ISSUER",
                                                        ZF::SecuritizationLevel::SENIOR_UNSECURED,
                                                        ZF::Currency(ZF::Currency::EUR), QuoteCategory::SETTLE, data);
    };
    const std::string Q = "Exception QuoteTable EQ_TABLE: refSpot must be a finite number, not ";
    EXPECT_RAISES(table(HUGE_VAL), Q + "inf!");
    EXPECT_RAISES(table(kNaN), Q + "nan!");
    EXPECT_EQ(table(0.0)->getRefSpot(), 0.0);
    const std::string text = jsonText(std::shared_ptr<const MarketDataObject>(equityTable(data)));
    for (const auto& stored : {std::make_pair("Infinity", "inf!"), std::make_pair("NaN", "nan!")})
        EXPECT_RAISES(fromJsonText<std::shared_ptr<MarketDataObject>>(withNumber(text, "refSpot_", stored.first)),
                      Q + stored.second);
}

TEST(EquityOptionQuoteTable, ImpliedVolatilityColumnsAreAddedToACopy) {
    const ptime e = at(2021, 3, 19);
    const auto data = equityData({{e, 100, 1, 1, 1, 2}, {e, 110, 0, 1, 3, 4}});
    data->addColumn("BID_IV", std::vector<double>{0.2, 0.25});
    const auto t = equityTable(data);
    // The caller's table is unchanged; the table's own carries both columns.
    EXPECT_EQ(data->nColumns(), 7u);
    const auto own = t->getDataTable();
    EXPECT_EQ(columnNames(*own), (std::vector<std::string>{"EXPIRY", "STRIKE", "IS_CALL", "IS_EUROPEAN", "BID", "ASK",
                                                           "BID_IV", "ASK_IV"}));
    EXPECT_EQ((*own)["BID_IV"].dV, (std::vector<double>{0.2, 0.25}));
    EXPECT_EQ((*own)["ASK_IV"].dV, (std::vector<double>{-1.0, -1.0}));

    // With both columns present the table is shared, not copied.
    data->addColumn("ASK_IV", std::vector<double>{0.3, 0.35});
    EXPECT_EQ(equityTable(data)->getDataTable().get(), data.get());

    // Without rows: no groups, empty columns added.
    const auto empty = equityTable(equityData({}));
    EXPECT_TRUE(empty->getExpiries().empty());
    EXPECT_EQ(empty->getExerciseType(), "EUROPEAN");
    EXPECT_EQ(empty->getDataTable()->nColumns(), 8u);
    EXPECT_TRUE((*empty->getDataTable())["ASK_IV"].dV.empty());
}

TEST(EquityOptionQuoteTable, RefusesIncompleteTables) {
    const ptime e = at(2021, 3, 19);
    // Three columns without rows: two are added, still fewer than six.
    auto three = std::make_shared<DataTable>("T");
    three->addColumn("EXPIRY", std::vector<ptime>{});
    for (const char* name : {"STRIKE", "BID"}) three->addColumn(name, std::vector<double>{});
    EXPECT_RAISES(equityTable(three), "Exception EquityOptionQuoteTable(): data_ must have at least 6 columns!");

    // Five columns with rows: the grouping misses ASK first.
    auto five = std::make_shared<DataTable>("T");
    five->addColumn("EXPIRY", std::vector<ptime>{e});
    for (const char* name : {"STRIKE", "IS_CALL", "IS_EUROPEAN", "BID"}) five->addColumn(name, std::vector<double>{1});
    EXPECT_RAISES(equityTable(five), "Exception Column with name ASK not found!");

    // Without rows the checks name the columns in their own order.
    auto noRows = std::make_shared<DataTable>("T");
    noRows->addColumn("EXPIRY", std::vector<ptime>{});
    for (const char* name : {"STRIKE", "IS_EUROPEAN", "BID", "ASK", "X"}) noRows->addColumn(name, std::vector<double>{});
    EXPECT_RAISES(equityTable(noRows), "Exception Column with name IS_CALL not found!");

    // A column of another type, a short column, an expiry that is no date.
    auto textStrike = equityData({{e, 100, 1, 1, 1, 2}});
    (*textStrike)["STRIKE"].type = DataTable::STRING;
    (*textStrike)["STRIKE"].sV = {"100"};
    EXPECT_RAISES(equityTable(textStrike),
                  "Exception EquityOptionQuoteTable(): column STRIKE must hold DOUBLE values but holds STRING values!");
    auto shortBid = equityData({{e, 100, 1, 1, 1, 2}, {e, 110, 1, 1, 1, 2}});
    (*shortBid)["BID"].dV.pop_back();
    EXPECT_RAISES(equityTable(shortBid),
                  "Exception EquityOptionQuoteTable(): column BID has 1 values but the table has 2 rows!");
    auto noDate = equityData({{ptime(boost::posix_time::not_a_date_time), 100, 1, 1, 1, 2}});
    EXPECT_RAISES(equityTable(noDate), "Exception EquityOptionQuoteTable(): the expiry of row 0 is not a date!");
    auto badIv = equityData({{e, 100, 1, 1, 1, 2}});
    badIv->addColumn("BID_IV", std::vector<std::string>{"x"});
    EXPECT_RAISES(equityTable(badIv),
                  "Exception EquityOptionQuoteTable(): column BID_IV must hold DOUBLE values but holds STRING values!");

}

TEST(EquityOptionQuoteTable, PersistedFormAndRoundTrips) {
    const ptime e1 = at(2021, 3, 19), e2 = at(2021, 6, 18);
    const auto t = equityTable(equityData({{e2, 100, 1, 1, 5, 6}, {e1, 90, 0, 0, 2, 3}}));
    const std::string text = jsonText(std::shared_ptr<const MarketDataObject>(t));
    const std::string compact = compactJson(text);
    // The class node holds only its base node, which lists the base fields in order.
    const std::string head =
        R"("polymorphic_name":"Finance::EquityOptionQuoteTable","ptr_wrapper":{"id":2147483649,"data":{)"
        R"("cereal_class_version":0,"QuoteTable":{"cereal_class_version":0,"MarketDataObject":{)"
        R"("cereal_class_version":1,"BaseObject":{"cereal_class_version":0,"Clonable":{"cereal_class_version":0},)"
        R"("objId_":"EQ_TABLE","UID_":")" + t->getUID() + R"("},"validFrom_":{"Date":"20210104T000000"},)"
        R"("validTo_":{"Date":"99991231T235959.999999"}},"udlId_":"UDL1","refSpot_":3200.0,"issuer_":"ISSUER",)"
        R"("secLvl_":"SENIOR_UNSECURED","currency_":"EUR","quoteCategory_":"SETTLE","data_":{)";
    EXPECT_NE(compact.find(head), std::string::npos) << compact;
    EXPECT_NE(compact.find(R"({"name":"ASK_IV","DataType":"DOUBLE","dV":[-1.0,-1.0]}]}}}}}})"), std::string::npos)
        << compact;

    const std::vector<std::shared_ptr<const EquityOptionQuoteTable> > backs = {
        std::dynamic_pointer_cast<const EquityOptionQuoteTable>(fromJsonText<std::shared_ptr<MarketDataObject>>(text)),
        std::dynamic_pointer_cast<const EquityOptionQuoteTable>(
            binaryRoundTrip(std::shared_ptr<const MarketDataObject>(t))),
        Zureduzad::Utilities::Clonable::cloneObject<EquityOptionQuoteTable>(t)};
    for (const auto& back : backs) {
        ASSERT_TRUE(back);
        EXPECT_EQ(back->getUID(), t->getUID());
        EXPECT_EQ(back->getUdlId(), "UDL1");
        EXPECT_EQ(back->getRefSpot(), 3200.0);
        EXPECT_EQ(back->getCurrency(), ZF::Currency::EUR);
        EXPECT_EQ(back->getRefDate(), t->getRefDate());
        EXPECT_EQ(back->getExpiries(), (std::vector<ptime>{e1, e2}));
        EXPECT_EQ((*back)[0][0].askPut, 3.0);
        EXPECT_EQ((*back)[1][0].bidCall, 5.0);
        EXPECT_EQ(back->getExerciseType(), "AMERICAN");
        EXPECT_EQ(back->getDataTable()->nColumns(), 8u);
    }

    // Reading does not check the texts: a lower-case category is read as stored.
    std::string lower = text;
    lower.replace(lower.find("\"SETTLE\""), 8, "\"settle\"");
    EXPECT_NO_THROW(fromJsonText<std::shared_ptr<MarketDataObject>>(lower));
    // But the rows are digested: a stored table without its ASK column fails.
    std::string noAsk = text;
    noAsk.replace(noAsk.find("\"name\": \"ASK\""), 13, "\"name\": \"ASKX\"");
    EXPECT_RAISES(fromJsonText<std::shared_ptr<MarketDataObject>>(noAsk), "Exception Column with name ASK not found!");
}

}  // namespace EquityOptionQuoteTableTestUnit
}  // namespace
