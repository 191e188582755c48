#include <gtest/gtest.h>

#include "Finance/Configuration/IssuerCreditMapping.h"
#include "Finance/Interface/InMemoryInterface.h"
#include "Finance/MarketData/DatedCurve.h"
#include "Finance/MarketData/Rating.h"
#include "Finance/MarketData/RatingTransition.h"
#include "Finance/MarketData/SurvivalCurve.h"
#include "Utilities/BaseInterfaceTestObjects.h"
#include "support/ErrorText.h"
#include "support/LogCapture.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace IssuerCreditMappingTestUnit {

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

TEST(IssuerCreditMappingTest, RatingClassComesFromTheRatingScale) {
    const auto refDate = TessrinTest::day(2024, 1, 2);
    for (const std::string& grade : Rating::ratings_) {
        const Issuer rated("ISS", "Issuer", std::make_shared<const Rating>("R", refDate, grade), "GER", "Financial");
        EXPECT_EQ(IssuerToCreditMapping::ratingClassOf(rated), grade);
    }
    IssuerToCreditMapping mapping;
    const auto rated = std::make_shared<const Issuer>("ISS", "Issuer", std::make_shared<const Rating>("R", refDate, "BB+"),
                                                      "GER", "Financial");
    EXPECT_EQ(mapping.getSurvivalId(rated), "Financial:GER:BB+");
    mapping.addCluster(std::make_shared<const CreditCluster>("HY", "TR-HY", "SURV-HY", std::set<std::string>{"BB+"},
                                                             std::set<std::string>{}, std::set<std::string>{}));
    EXPECT_EQ(mapping.getTransitionId(rated), "TR-HY");
    EXPECT_EQ(mapping.getSurvivalId(rated), "SURV-HY:BB+");
}

TEST(IssuerCreditMappingTest, CurvesAndTransitionsFromTheStore) {
    using TessrinTest::day;
    TessrinTest::LogCapture quiet(Zureduzad::VERBOSE);
    const auto refDate = day(2024, 1, 2);
    const auto rated = std::make_shared<const Issuer>("ISS", "Issuer", std::make_shared<const Rating>("R1", refDate, "BBB"),
                                                      "GER", "Financial");
    const IssuerToCreditMapping mapping;
    auto store = std::make_shared<Zureduzad::Finance::InMemoryInterface>(false);
    // Nothing stored: the lookups raise, the survival curve after trying the transition.
    EXPECT_TRUE(contains(errorOf([&] { mapping.getSurvivalCurve(rated, refDate, store); }),
                         "No object with id Financial:GER and object type RATING_TRANSITION could be found."));
    EXPECT_TRUE(contains(errorOf([&] {
                             mapping.getRecovery(rated, Currency(Currency::EUR),
                                                 SecuritizationLevel(SecuritizationLevel::SENIOR_UNSECURED), refDate,
                                                 store);
                         }),
                         "No object with id EUR:SENIOR_UNSECURED:Financial and object type RECOVERY_CURVE"));
    EXPECT_TRUE(contains(errorOf([&] { mapping.getTransitionMatrix(rated, refDate, nullptr); }), "no market data given"));

    // A transition model only: the survival curve is computed from it, anew on every call.
    Zureduzad::Numerics::LinearAlgebra::Matrix P = boost::numeric::ublas::identity_matrix<double>(18);
    P(9, 9) = 0.98;
    P(9, 17) = 0.02;
    auto transition = std::make_shared<RatingTransition>("Financial:GER", refDate, P);
    store->addObject(transition);
    EXPECT_EQ(mapping.getTransitionMatrix(rated, refDate, store), transition);
    const auto computed = mapping.getSurvivalCurve(rated, refDate, store);
    ASSERT_TRUE(computed);
    EXPECT_EQ(computed->getObjectId(), "SURVIVAL_FROM_TRANSITION:Financial:GER");
    EXPECT_NEAR(computed->value(refDate, day(2025, 1, 1)), 0.98, 1e-12);
    EXPECT_NE(mapping.getSurvivalCurve(rated, refDate, store), computed);

    // A stored survival curve is preferred.
    auto stored = std::make_shared<SurvivalCurve>("Financial:GER:BBB", refDate,
                                                  std::vector<boost::posix_time::ptime>{day(2025, 1, 1)},
                                                  std::vector<double>{0.03});
    store->addObject(stored);
    EXPECT_EQ(mapping.getSurvivalCurve(rated, refDate, store), stored);
    // A stored curve not yet valid at the date: the model answers.
    auto later = std::make_shared<Zureduzad::Finance::InMemoryInterface>(false);
    later->addObject(transition);
    later->addObject(std::make_shared<SurvivalCurve>("Financial:GER:BBB", day(2024, 6, 1),
                                                     std::vector<boost::posix_time::ptime>{day(2025, 1, 1)},
                                                     std::vector<double>{0.03}));
    EXPECT_EQ(mapping.getSurvivalCurve(rated, refDate, later)->getObjectId(), "SURVIVAL_FROM_TRANSITION:Financial:GER");

    auto recovery = std::make_shared<DatedCurve>(
        "EUR:SENIOR_UNSECURED:Financial", refDate, std::vector<boost::posix_time::ptime>{refDate, day(2030, 1, 1)},
        std::vector<double>{0.4, 0.4}, std::make_shared<const DayCounter>(DayCounter::Act365Fixed),
        Zureduzad::Numerics::Interpolation::LINEAR, Zureduzad::Numerics::Extrapolation::NONE);
    store->addObject(recovery);
    EXPECT_EQ(mapping.getRecovery(rated, Currency(Currency::EUR),
                                  SecuritizationLevel(SecuritizationLevel::SENIOR_UNSECURED), refDate, store),
              recovery);
}

}  // namespace IssuerCreditMappingTestUnit
}  // namespace
