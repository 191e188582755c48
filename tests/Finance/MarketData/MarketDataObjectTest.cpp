#include <gtest/gtest.h>

#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/MarketData/DividendTable.h"
#include "Finance/MarketData/MarketDataQualityScore.h"
#include "support/ArchiveRoundTrip.h"
#include "Utilities/BaseInterfaceTestObjects.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"

namespace {
namespace MarketDataObjectTestUnit {

using namespace Zureduzad::Finance;
using boost::posix_time::microseconds;
using boost::posix_time::ptime;

class PlainMarketData : public MarketDataObject {
public:
    using MarketDataObject::MarketDataObject;
    std::string getClassName() const override { return "PlainMarketData"; }
    void setValidTo(const ptime& t) { validTo_ = t; }
};

const ptime kRef(boost::gregorian::date(2020, 1, 2));
const ptime kNaDT(boost::posix_time::not_a_date_time);
const ptime kPosInf(boost::posix_time::pos_infin);
const ptime kNegInf(boost::posix_time::neg_infin);

TEST(MarketDataObject, ConstructorsSetThePeriod) {
    const PlainMarketData md("MD1", kRef);
    EXPECT_EQ(md.getObjectId(), "MD1");
    EXPECT_EQ(md.getRefDate(), kRef);
    ptime out;
    md.getRefDate(out);
    EXPECT_EQ(out, kRef);
    EXPECT_EQ(boost::posix_time::to_simple_string(MarketDataObject::maxValidTo()), "9999-Dec-31 23:59:59.999999");
    EXPECT_EQ(md.getUID().size(), 36u);
    EXPECT_NE(md.getUID(), PlainMarketData("MD1", kRef).getUID());
    EXPECT_FALSE(md.getScore());
    const PlainMarketData empty;
    EXPECT_EQ(empty.getObjectId(), "");
    EXPECT_TRUE(empty.getRefDate().is_not_a_date_time());
}

TEST(MarketDataObject, ScoreIsHeldAndCleared) {
    PlainMarketData md("MD1", kRef);
    auto score = std::make_shared<MarketDataQualityScore>(0.5, 2);
    md.setScore(score);
    EXPECT_EQ(md.getScore(), score);
    md.setScore(nullptr);
    EXPECT_FALSE(md.getScore());
}

TEST(MarketDataObject, ValidityOrdersSpecialValuesByTheirCount) {
    const ptime end = MarketDataObject::maxValidTo();
    struct Case {
        const char* what;
        ptime from;
        ptime to;  // not-a-date-time here means: keep the constructor's end
        ptime at;
        bool valid;
    };
    const Case table[] = {
        {"at validFrom", kRef, kNaDT, kRef, true},
        {"a microsecond before", kRef, kNaDT, kRef - microseconds(1), false},
        {"at the default end", kRef, kNaDT, end, false},
        {"just before the default end", kRef, kNaDT, end - microseconds(1), true},
        {"query not-a-date-time", kRef, kNaDT, kNaDT, false},
        {"query +infinity", kRef, kNaDT, kPosInf, false},
        {"query -infinity", kRef, kNaDT, kNegInf, false},
        {"reference date -infinity", kNegInf, kNaDT, kRef, true},
        {"reference date -infinity, query -infinity", kNegInf, kNaDT, kNegInf, true},
        {"reference not-a-date-time", kNaDT, kNaDT, kRef, false},
        {"reference not-a-date-time, query not-a-date-time", kNaDT, kNaDT, kNaDT, false},
        {"end +infinity: a late date", kRef, kPosInf, ptime(boost::gregorian::date(9999, 12, 31)), true},
        {"a date equal to the end", kRef, kRef + microseconds(5), kRef + microseconds(5), false},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        PlainMarketData md("MD", c.from);
        if (!c.to.is_not_a_date_time()) md.setValidTo(c.to);
        EXPECT_EQ(md.isValid(c.at), c.valid);
    }
    // An end at not-a-date-time: valid from the start on, but at neither
    // not-a-date-time nor +infinity.
    PlainMarketData open("MD", kRef);
    open.setValidTo(kNaDT);
    EXPECT_TRUE(open.isValid(ptime(boost::gregorian::date(9999, 12, 31))));
    EXPECT_FALSE(open.isValid(kNaDT));
    EXPECT_FALSE(open.isValid(kPosInf));
    const PlainMarketData empty;
    for (const ptime& t : {kRef, kNaDT, kPosInf, kNegInf}) EXPECT_FALSE(empty.isValid(t));
}

TEST(MarketDataObject, FailedValidityWritesOneDebugRecord) {
    const PlainMarketData md("MD", kRef);
    {
        TessrinTest::LogCapture log(Zureduzad::DEBUG);
        EXPECT_FALSE(md.isValid(kRef - microseconds(1)));
        const std::string text = log.text();
        EXPECT_EQ(TessrinTest::occurrences(text, "DEBUG"), 1u) << text;
        EXPECT_NE(text.find("MarketDataObject.cpp\t"), std::string::npos) << text;
        EXPECT_NE(text.find("\tObject has validFrom date 2020-Jan-02 00:00:00 but calcDate is 2020-Jan-01 "
                            "23:59:59.999999"),
                  std::string::npos)
            << text;
        EXPECT_TRUE(md.isValid(kRef));
        EXPECT_EQ(TessrinTest::occurrences(log.text(), "DEBUG"), 1u) << "the valid path writes nothing";
    }
    TessrinTest::LogCapture info(Zureduzad::INFO);
    EXPECT_FALSE(md.isValid(kNaDT));
    EXPECT_EQ(info.text(), "");
}

TEST(MarketDataObject, PersistedBaseNodeCarriesVersionOneOnce) {
    const auto a = std::make_shared<const DividendTable>("DIV1", kRef, std::vector<ptime>{}, std::vector<double>{},
                                                         std::vector<double>{}, std::vector<double>{},
                                                         std::vector<ptime>{});
    const auto b = std::make_shared<const DividendTable>("DIV2", kRef, std::vector<ptime>{}, std::vector<double>{},
                                                         std::vector<double>{}, std::vector<double>{},
                                                         std::vector<ptime>{});
    std::ostringstream os;
    {
        cereal::JSONOutputArchive out(os);
        out(cereal::make_nvp("a", a), cereal::make_nvp("b", b));
    }
    const std::string text = os.str();
    const auto first = text.find("\"MarketDataObject\": {\n");
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_NE(text.find("\"cereal_class_version\": 1", first), std::string::npos);
    EXPECT_EQ(TessrinTest::occurrences(text, "\"cereal_class_version\": 1"), 1u) << text;
    EXPECT_EQ(TessrinTest::occurrences(text, "\"MarketDataObject\""), 2u);

    std::istringstream is(text);
    cereal::JSONInputArchive in(is);
    std::shared_ptr<DividendTable> ra, rb;
    in(ra, rb);
    EXPECT_EQ(ra->getObjectId(), "DIV1");
    EXPECT_EQ(rb->getObjectId(), "DIV2");
    EXPECT_EQ(ra->getUID(), a->getUID());
    EXPECT_EQ(rb->getRefDate(), kRef);
    EXPECT_FALSE(rb->isValid(MarketDataObject::maxValidTo()));
    EXPECT_TRUE(rb->isValid(MarketDataObject::maxValidTo() - microseconds(1)));
}

TEST(MarketDataObject, CloneDropsTheScore) {
    auto table = std::make_shared<DividendTable>("DIV1", kRef, std::vector<ptime>{}, std::vector<double>{},
                                                 std::vector<double>{}, std::vector<double>{}, std::vector<ptime>{});
    table->setScore(std::make_shared<MarketDataQualityScore>(0.5, 2));
    const auto copy = Zureduzad::Utilities::Clonable::cloneObject<DividendTable>(table);
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->getScore());
    EXPECT_EQ(copy->getUID(), table->getUID());
    EXPECT_EQ(copy->getRefDate(), kRef);
}

}  // namespace MarketDataObjectTestUnit
}  // namespace
