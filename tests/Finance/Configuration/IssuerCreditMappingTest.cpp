#include <gtest/gtest.h>

#include "Finance/Configuration/IssuerCreditMapping.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"

using namespace Zureduzad::Finance;
using TessrinTest::errorOf;

namespace {
std::shared_ptr<const Issuer> issuer(const std::string& sector, const std::string& country) {
    return std::make_shared<const Issuer>("ISS", "Issuer", nullptr, country, sector);
}
std::shared_ptr<const CreditCluster> cluster(const std::string& id, const std::string& transition,
                                             std::set<std::string> sectors, std::set<std::string> countries) {
    return std::make_shared<const CreditCluster>(id, transition, "SURV-" + id, std::set<std::string>{}, sectors,
                                                 countries);
}
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
}  // namespace

TEST(IssuerCreditMappingTest, NewMappingAndDefaultIds) {
    IssuerToCreditMapping mapping;
    EXPECT_EQ(mapping.getObjectId(), "ISSUER_CREDIT_MAPPING");
    EXPECT_EQ(mapping.getObjectType(), Zureduzad::Utilities::ObjectType::CREDIT_ISSUER_MAPPING);
    EXPECT_EQ(mapping.getObjectCategory(), Zureduzad::Utilities::ObjectCategory::CONFIGURATION);
    EXPECT_EQ(mapping.getClassName(), "IssuerToCreditMapping");
    EXPECT_TRUE(mapping.getClusterKeys().empty());
    EXPECT_EQ(mapping.getTransitionId(issuer("Financial", "GER")), "Financial:GER");
    EXPECT_EQ(mapping.getTransitionId(issuer("", "")), ":");
    EXPECT_EQ(mapping.getRecoveryId(issuer("Financial", "GER"), Currency(Currency::EUR),
                                    SecuritizationLevel(SecuritizationLevel::SENIOR_UNSECURED)),
              "EUR:SENIOR_UNSECURED:Financial");
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    EXPECT_TRUE(contains(errorOf([&] {
                             mapping.getRecoveryId(nullptr, Currency(Currency::EUR),
                                                   SecuritizationLevel(static_cast<SecuritizationLevel::Enum>(9)));
                         }),
                         "Error: unknown SecuritizationLevel type 9"));
}

TEST(IssuerCreditMappingTest, ClustersDecideInIdOrder) {
    IssuerToCreditMapping mapping;
    mapping.addCluster(cluster("b", "TR-b", {"Financial"}, {}));
    mapping.addCluster(cluster("Z", "TR-Z", {}, {"GER"}));
    mapping.addCluster(cluster("c", "TR-c", {"financial"}, {}));
    EXPECT_EQ(mapping.getClusterKeys(), (std::vector<std::string>{"Z", "b", "c"}));
    EXPECT_EQ(mapping.getTransitionId(issuer("Financial", "GER")), "TR-Z");  // upper case sorts first
    EXPECT_EQ(mapping.getTransitionId(issuer("Financial", "FRA")), "TR-b");
    EXPECT_EQ(mapping.getTransitionId(issuer("Utilities", "FRA")), "Utilities:FRA");
    EXPECT_EQ(mapping.getTransitionId(issuer("financial", "FRA")), "TR-c");  // exact letter case
    // Sector and country filters both apply.
    EXPECT_FALSE(CreditCluster("x", "t", "s", {}, {"Financial"}, {"GER"}).applies(issuer("Financial", "FRA")));
    EXPECT_TRUE(CreditCluster("x", "t", "s", {}, {"Financial"}, {"GER"}).applies(issuer("Financial", "GER")));
    EXPECT_TRUE(CreditCluster("x", "t", "s", {}, {}, {}).applies(issuer("", "")));

    const auto replacement = cluster("b", "TR-b2", {"Financial"}, {});
    mapping.addCluster(replacement);
    EXPECT_EQ(mapping.getCluster("b"), replacement);
    mapping.removeCluster("Z");
    mapping.removeCluster("unknown");
    EXPECT_EQ(mapping.getTransitionId(issuer("Financial", "GER")), "TR-b2");
    EXPECT_THROW(mapping.getCluster("Z"), std::out_of_range);
}

TEST(IssuerCreditMappingTest, RatingClassTakesTheFirstGreatestWeight) {
    const std::vector<std::string> scale{"AAA", "AA", "A", "BBB", "D"};
    EXPECT_EQ(IssuerToCreditMapping::ratingClass({0, 0, 0, 1, 0}, scale), "BBB");
    EXPECT_EQ(IssuerToCreditMapping::ratingClass({0, 0.5, 0.5, 0, 0}, scale), "AA");
    EXPECT_EQ(IssuerToCreditMapping::ratingClass({0, 0, 0, -1.7, 2.7}, scale), "D");
    EXPECT_EQ(IssuerToCreditMapping::ratingClass({0.3}, scale), "AAA");
    EXPECT_EQ(IssuerToCreditMapping::ratingClass({}, scale), "AAA");
}

TEST(IssuerCreditMappingTest, IssuerWithoutRatingOrMissingPiecesRaise) {
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    IssuerToCreditMapping mapping;
    const auto unrated = issuer("Financial", "GER");
    EXPECT_TRUE(contains(errorOf([&] { mapping.getSurvivalId(unrated); }), "Issuer ISS has no rating"));
    mapping.addCluster(std::make_shared<const CreditCluster>("R", "TR", "SURV", std::set<std::string>{"BBB"},
                                                             std::set<std::string>{}, std::set<std::string>{}));
    EXPECT_TRUE(contains(errorOf([&] { mapping.getTransitionId(unrated); }), "Issuer ISS has no rating"));
    EXPECT_TRUE(contains(errorOf([&] { mapping.getCluster("R")->getSurvivalId(unrated); }), "has no rating"));
    EXPECT_TRUE(contains(errorOf([&] { mapping.addCluster(nullptr); }), "addCluster: no cluster given"));
    EXPECT_TRUE(contains(errorOf([&] { mapping.getTransitionId(nullptr); }), "no issuer given"));
}
