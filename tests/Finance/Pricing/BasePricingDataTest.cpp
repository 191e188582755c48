#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/Pricing/BasePricingData.h"
#include "Finance/Pricing/ProbePricingData.h"
#include "support/ErrorText.h"
#include "Utilities/Exception.h"
#include "Utilities/TempFolder.h"

using Zureduzad::Finance::BasePricingData;
using Zureduzad::Finance::FixingMap;
using Zureduzad::Finance::PricingRequest;
using boost::posix_time::time_from_string;

CEREAL_REGISTER_TYPE_WITH_NAME(TessrinTest::ProbePricingData, "Test::ProbePricingData")

using TessrinTest::ProbePricingData;

namespace {

std::shared_ptr<ProbePricingData> probe() {
    auto d = std::make_shared<ProbePricingData>();
    d->valDate = time_from_string("2020-01-15 00:00:00");
    d->pricer = "ProbePricer";
    auto request = std::make_shared<PricingRequest>();
    request->setVega(true);
    d->pricingRequest = request;
    FixingMap::Table table;
    table["UDL"] = {{time_from_string("2019-12-01 00:00:00")}, {101.5}};
    d->fixingMap_ = std::make_shared<FixingMap>(table);
    d->strike = 95;
    return d;
}

}  // namespace

TEST(BasePricingData, DefaultsAndValidation) {
    ProbePricingData d;
    EXPECT_TRUE(d.valDate.is_not_a_date_time());
    EXPECT_TRUE(d.pricer.empty());
    EXPECT_FALSE(d.pricingRequest);
    ASSERT_TRUE(d.fixingMap_);
    EXPECT_EQ(d.getClassName(), "BasePricingData");
    EXPECT_RAISES(d.validate(), "Assertion failed PricingRequest must not be null!");
    d.pricingRequest = std::make_shared<PricingRequest>();
    d.refuse = true;
    EXPECT_RAISES(d.validate(), "Exception probe data refused");
    d.refuse = false;
    d.validate();
}

TEST(BasePricingData, DumpFileNames) {
    const struct {
        std::string pricer, insId, date, expected;
    } cases[] = {
        {"Black76Pricer", "OPT1", "2020-01-15 00:00:00", "Black76Pricer_OPT1_20200115T000000.json"},
        {"Black76Pricer", "", "2020-01-15 00:00:00", "Black76Pricer__20200115T000000.json"},
        {"P", "X", "2020-01-15 10:20:30.000250", "P_X_20200115T102030.000250.json"},
        {"P", "X", "", "P_X_not-a-date-time.json"},
        // Ids from a loaded file cannot lead out of the working folder nor
        // break a line, and two different ids never share a name.
        {"../P", "../../etc/passwd", "2020-01-15 00:00:00", "..%2FP_..%2F..%2Fetc%2Fpasswd_20200115T000000.json"},
        {"P", "a/b", "2020-01-15 00:00:00", "P_a%2Fb_20200115T000000.json"},
        {"P", "a\\b", "2020-01-15 00:00:00", "P_a%5Cb_20200115T000000.json"},
        {"P", "a_b", "2020-01-15 00:00:00", "P_a_b_20200115T000000.json"},
        {"P", "a%2Fb", "2020-01-15 00:00:00", "P_a%252Fb_20200115T000000.json"},
        {"P", std::string("a\nb\0\x7f", 5), "2020-01-15 00:00:00", "P_a%0Ab%00%7F_20200115T000000.json"},
    };
    for (const auto& c : cases) {
        const auto date = c.date.empty() ? boost::posix_time::ptime() : time_from_string(c.date);
        EXPECT_EQ(BasePricingData::dumpFileName(c.pricer, c.insId, date), c.expected);
    }
}

TEST(BasePricingData, DumpLayoutAndReadBack) {
    TessrinTest::TempDir folder;
    const std::string file = folder.file("dump.json");
    const auto d = probe();
    BasePricingData::writeJSON(d, file);
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t last = 0;
    for (const char* k : {"value0", "polymorphic_name", "Test::ProbePricingData", "ptr_wrapper", "data", "value0",
                          "valDate", "pricingRequest", "BaseObject", "pricer", "fixingMap_", "fixings_",
                          "UDL", "strike"}) {
        const auto at = text.find(std::string("\"") + k + "\"", last);
        ASSERT_NE(at, std::string::npos) << k << " in " << text;
        last = at;
    }
    const auto back = std::dynamic_pointer_cast<ProbePricingData>(BasePricingData::readJSON(file));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->valDate, d->valDate);
    EXPECT_EQ(back->pricer, "ProbePricer");
    ASSERT_TRUE(back->pricingRequest);
    EXPECT_TRUE(back->pricingRequest->vega_);
    EXPECT_EQ(back->pricingRequest->getUID(), d->pricingRequest->getUID());
    EXPECT_EQ(back->fixingMap_->getFixing("UDL", time_from_string("2019-12-01 00:00:00")), 101.5);
    EXPECT_EQ(back->strike, 95);

    const auto copy = Zureduzad::Utilities::Clonable::cloneObject<ProbePricingData>(d);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->fixingMap_->getFixing("UDL", time_from_string("2019-12-01 00:00:00")), 101.5);
}

TEST(BasePricingData, DumpRefusesInvalidDataAndUnwritablePaths) {
    TessrinTest::TempDir folder;
    auto d = probe();
    d->pricingRequest.reset();
    const std::string file = folder.file("none.json");
    EXPECT_RAISES(BasePricingData::writeJSON(d, file), "Assertion failed PricingRequest must not be null!");
    EXPECT_FALSE(std::ifstream(file).good());
    EXPECT_RAISES_STARTING(BasePricingData::writeJSON(probe(), folder.file("missing/dir/x.json")),
                           "Exception Cannot open file '" + folder.file("missing/dir/x.json") + "'");
    EXPECT_RAISES(BasePricingData::writeJSON(nullptr, file), "Assertion failed pricingData must not be null!");
}
