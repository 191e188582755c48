#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>
#include <cereal/types/vector.hpp>

#include "Finance/Specification/BaseSpecification.h"
#include "Finance/Specification/LifecycleBarrierHitEvent.h"
#include "Utilities/DataTable.h"
#include "SpecificationTestSupport.h"
#include "support/ArchiveRoundTrip.h"
#include "support/ErrorText.h"

using namespace Zureduzad;
using namespace Zureduzad::Finance;
using boost::posix_time::ptime;
using boost::posix_time::time_from_string;

namespace {

// The smallest concrete product: the base terms and nothing else.
class ProbeSpecification : public BaseSpecification {
public:
    using BaseSpecification::BaseSpecification;
    std::string getClassName() const override { return "ProbeSpecification"; }
    void setUID(const std::string& uid) { UID_ = uid; }
    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("BaseSpecification", cereal::base_class<BaseSpecification>(this)));
    }
};

const ptime kExpiry = time_from_string("2025-06-30 00:00:00");

ProbeSpecification probe(const std::string& issuer, SecuritizationLevel::Enum level) {
    return ProbeSpecification("P1", kExpiry, issuer, Currency(Currency::EUR), level, {{"SX5E", ""}, {"DAX", ""}},
                              "TARGET", 2, 3, {{"z", "last"}, {"a", "first"}}, "EUROPEAN_PV");
}

const char* const kSample = R"({
    "v": {
        "cereal_class_version": 0,
        "BaseSpecification": {
            "cereal_class_version": 1,
            "BaseObject": {
                "cereal_class_version": 0,
                "Clonable": {
                    "cereal_class_version": 0
                },
                "objId_": "P1",
                "UID_": "00000000-0000-4000-8000-000000000000"
            },
            "expiry_": {
                "Date": "20250630T000000"
            },
            "issuer_": "ISS",
            "curr_": "EUR",
            "udlIds_": [
                {
                    "key": "DAX",
                    "value": ""
                },
                {
                    "key": "SX5E",
                    "value": ""
                }
            ],
            "holidays_": "TARGET",
            "exSettle_": 2,
            "tradeSettle_": 3,
            "descriptionFields_": [
                {
                    "key": "a",
                    "value": "first"
                },
                {
                    "key": "z",
                    "value": "last"
                }
            ],
            "productType_": "EUROPEAN_PV",
            "secLvl_": "SENIOR_UNSECURED"
        }
    }
})";

std::shared_ptr<Utilities::DataTableView> tableView(bool withId, bool withCurrency, const std::string& currency,
                                                    bool withRow = true) {
    auto table = std::make_shared<Utilities::DataTable>();
    if (withId) table->addColumn("id_internal", std::vector<std::string>(withRow ? 1 : 0, "DEP1"));
    if (withCurrency) table->addColumn("currency", std::vector<std::string>(withRow ? 1 : 0, currency));
    if (!withId && !withCurrency) table->addColumn("other", std::vector<double>(withRow ? 1 : 0, 1.0));
    return std::make_shared<Utilities::DataTableView>(table);
}

}  // namespace

CEREAL_REGISTER_TYPE_WITH_NAME(ProbeSpecification, "Test::ProbeSpecification")
CEREAL_REGISTER_POLYMORPHIC_RELATION(Zureduzad::Finance::BaseSpecification, ProbeSpecification)

TEST(BaseSpecification, FieldConstructorKeepsTermsAsTexts) {
    const auto p = probe("ISS", SecuritizationLevel::SENIOR_UNSECURED);
    EXPECT_EQ(p.getObjectId(), "P1");
    EXPECT_EQ(p.getUID().size(), 36u);
    EXPECT_EQ(p.getExpiry(), kExpiry);
    EXPECT_EQ(p.getCurrencyText(), "EUR");
    EXPECT_EQ(p.getCurrency().toString(), "EUR");
    EXPECT_EQ(p.getSecuritizationLevel(), "SENIOR_UNSECURED");
    EXPECT_EQ(p.getProductType(), "EUROPEAN_PV");
    EXPECT_EQ(p.getExSettle(), 2);
    EXPECT_EQ(p.getTradeSettle(), 3);
    EXPECT_EQ(p.getObjectType(), Utilities::ObjectType::SPECIFICATION);
    EXPECT_EQ(p.getObjectCategory(), Utilities::ObjectCategory::SPECIFICATION);
    EXPECT_TRUE(p.isValid(kExpiry));
}

// Expired means the last payment lies before the valuation date; by default
// that payment is the expiry, a later one keeps the product alive until it
// is made, and an unset date decides nothing.
TEST(BaseSpecification, ExpiredOnlyOnceTheLastPaymentIsPast) {
    class PaysLater : public ProbeSpecification {
    public:
        using ProbeSpecification::ProbeSpecification;
        ptime getLastPaymentDate() const override { return getExpiry() + boost::gregorian::days(3); }
    };
    const ProbeSpecification onExpiry = probe("ISS", SecuritizationLevel::SENIOR_UNSECURED);
    const PaysLater later("P2", kExpiry, "ISS", Currency(Currency::EUR), SecuritizationLevel::SENIOR_UNSECURED,
                          {{"SX5E", ""}}, "TARGET", 0, 0, {}, "OTHER");
    const ProbeSpecification undated("P3", ptime(), "ISS", Currency(Currency::EUR),
                                      SecuritizationLevel::SENIOR_UNSECURED, {{"SX5E", ""}}, "TARGET", 0, 0, {}, "OTHER");
    const boost::posix_time::seconds second(1);
    const ptime paid = kExpiry + boost::gregorian::days(3);
    struct Case {
        const BaseSpecification& spec;
        ptime val;
        bool expired;
    };
    const Case cases[] = {{onExpiry, kExpiry, false}, {onExpiry, kExpiry + second, true},
                          {later, kExpiry + second, false}, {later, paid, false},
                          {later, paid + second, true},     {undated, kExpiry, false},
                          {onExpiry, ptime(), false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.spec.isExpiredAt(c.val), c.expired) << c.spec.getObjectId() << " at " << c.val;
}

TEST(BaseSpecification, ValidateChecksIssuerAndLevel) {
    EXPECT_NO_THROW(probe("", SecuritizationLevel::NONE).validate_());
    EXPECT_RAISES(probe("", SecuritizationLevel::SENIOR_UNSECURED).validate_(),
                  "Exception Invalid combination: Empty issuer and secLvl = SENIOR_UNSECURED");
    for (int level = 0; level <= 6; ++level)
        EXPECT_NO_THROW(probe("ISS", static_cast<SecuritizationLevel::Enum>(level)).validate_());
}

TEST(BaseSpecification, TableConstructorReadsFirstRow) {
    for (const std::string currency : {"EUR", "eur", "XYZ"}) {
        const ProbeSpecification p("DEPOSIT", tableView(true, true, currency));
        EXPECT_EQ(p.getObjectId(), "DEP1");
        EXPECT_TRUE(p.getExpiry().is_not_a_date_time());
        EXPECT_EQ(p.getIssuer(), "");
        EXPECT_EQ(p.getCurrencyText(), currency);
        EXPECT_EQ(p.getSecuritizationLevel(), "None");
        EXPECT_EQ(p.getProductType(), "DEPOSIT");
        EXPECT_TRUE(p.getUdlIds().empty());
        EXPECT_EQ(p.getExSettle(), 0);
        // What the table constructor writes passes the check of issuer and level.
        EXPECT_NO_THROW(p.validate_());
    }
    EXPECT_RAISES(ProbeSpecification("DEPOSIT", tableView(true, true, "XYZ")).getCurrency(),
                  TessrinTest::unknownCurrency("XYZ"));
}

TEST(BaseSpecification, TableConstructorErrors) {
    EXPECT_RAISES(ProbeSpecification("D", tableView(false, false, "EUR")),
                  "Exception Column with name id_internal not found!");
    EXPECT_RAISES(ProbeSpecification("D", tableView(false, true, "EUR")),
                  "Exception Column with name id_internal not found!");
    EXPECT_RAISES(ProbeSpecification("D", tableView(true, false, "EUR")),
                  "Exception Column with name currency not found!");
    EXPECT_RAISES(ProbeSpecification("D", tableView(true, true, "EUR", false)),
                  "Exception Specification of type D needs a table row, but the view is empty");
    EXPECT_RAISES(ProbeSpecification("D", nullptr), "Exception Specification of type D needs a table view, but got none");
}

TEST(BaseSpecification, UnimplementedOperationsRaise) {
    const auto p = probe("ISS", SecuritizationLevel::NONE);
    std::set<ptime> dateSet;
    std::vector<ptime> dateVector;
    std::vector<std::shared_ptr<const BaseLifecycleEvent>> events;
    EXPECT_RAISES(p.apply(std::make_shared<BaseLifecycleEvent>(), true), "Exception Not yet implemented.");
    EXPECT_RAISES(p.computeLifecycleEvents(events, kExpiry, kExpiry, nullptr, boost::posix_time::hours(1)),
                  "Exception Not yet implemented.");
    EXPECT_RAISES(p.getFixingDates(dateSet, kExpiry), "Exception Not implemented");
    EXPECT_RAISES(p.getFixingDates(dateVector, kExpiry, "SX5E"), "Exception Not implemented");
    EXPECT_RAISES(p.getCashFlowDates(dateSet), "Exception Not implemented");
}

TEST(BaseSpecification, PersistedFormMatchesSample) {
    auto p = probe("ISS", SecuritizationLevel::SENIOR_UNSECURED);
    p.setUID("00000000-0000-4000-8000-000000000000");
    EXPECT_EQ(TessrinTest::jsonText(p), kSample);
    const auto back = TessrinTest::fromJsonText<ProbeSpecification>(kSample);
    SpecTest::expectSameBase(back, p);
}

TEST(BaseSpecification, RoundTripsKeepEveryTermIncludingTheLevel) {
    const auto p = probe("", SecuritizationLevel::SUBORDINATED);
    SpecTest::expectSameBase(TessrinTest::binaryRoundTrip(p), p);
    SpecTest::expectSameBase(TessrinTest::fromJsonText<ProbeSpecification>(TessrinTest::jsonText(p)), p);
    // Through a pointer to the base, as products are held.
    std::shared_ptr<const BaseSpecification> held = std::make_shared<ProbeSpecification>(p);
    const auto back = TessrinTest::fromJsonText<std::shared_ptr<const BaseSpecification>>(
        TessrinTest::jsonText(held));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getClassName(), "ProbeSpecification");
    SpecTest::expectSameBase(*back, p);
    SpecTest::expectSameBase(*TessrinTest::binaryRoundTrip(held), p);
}

TEST(BaseSpecification, FileWithoutLevelReadsAsNone) {
    // A node of the first layout: version 0, no "secLvl_".
    std::string old = kSample;
    old.replace(old.find("\"cereal_class_version\": 1"), 25, "\"cereal_class_version\": 0");
    old.replace(old.find(",\n            \"secLvl_\": \"SENIOR_UNSECURED\""), 43, "");
    const auto back = TessrinTest::fromJsonText<ProbeSpecification>(old);
    EXPECT_EQ(back.getSecuritizationLevel(), "NONE");
    EXPECT_EQ(back.getProductType(), "EUROPEAN_PV");
    EXPECT_EQ(back.getIssuer(), "ISS");
}

TEST(LifecycleEvents, PlainEventsRoundTripAndHaveNoCashflows) {
    for (const auto& date : {time_from_string("2025-01-02 10:00:00"), ptime()}) {
        std::vector<std::shared_ptr<const BaseLifecycleEvent>> events = {
            std::make_shared<BaseLifecycleEvent>(-7, date)};
        for (const auto& back :
             {TessrinTest::binaryRoundTrip(events),
              TessrinTest::fromJsonText<decltype(events)>(TessrinTest::jsonText(events))}) {
            ASSERT_EQ(back.size(), 1u);
            EXPECT_EQ(back[0]->getEventType(), -7);
            EXPECT_EQ(back[0]->getEventDate().is_not_a_date_time(), date.is_not_a_date_time());
            if (!date.is_not_a_date_time()) {
                EXPECT_EQ(back[0]->getEventDate(), date);
            }
        }
    }
    std::vector<double> amounts = {1.0};
    std::vector<Currency> currencies = {Currency(Currency::USD)};
    BaseLifecycleEvent().getCashflows(amounts, currencies);
    EXPECT_EQ(amounts, std::vector<double>{1.0});
    EXPECT_EQ(currencies.size(), 1u);
}

TEST(LifecycleEvents, BarrierHitEventsCanBeSaved) {
    const auto date = time_from_string("2025-03-04 12:00:00");
    std::vector<std::shared_ptr<const BaseLifecycleEvent>> events = {
        std::make_shared<BaseLifecycleEvent>(0, date),
        std::make_shared<LifecycleBarrierHitEvent>(date, std::map<std::string, double>{{"SX5E", 3500.5}})};
    for (const auto& back : {TessrinTest::binaryRoundTrip(events),
                             TessrinTest::fromJsonText<decltype(events)>(TessrinTest::jsonText(events))}) {
        ASSERT_EQ(back.size(), 2u);
        EXPECT_FALSE(std::dynamic_pointer_cast<const LifecycleBarrierHitEvent>(back[0]));
        const auto hit = std::dynamic_pointer_cast<const LifecycleBarrierHitEvent>(back[1]);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->getEventDate(), date);
        EXPECT_EQ(hit->getSpots().at("SX5E"), 3500.5);
    }
}
