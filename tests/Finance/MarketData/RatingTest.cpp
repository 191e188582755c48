#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numeric>

#include <cereal/types/memory.hpp>

#include "Finance/MarketData/CurveTestSupport.h"
#include "Finance/MarketData/Rating.h"
#include "support/ArchiveRoundTrip.h"
#include "support/EditedJson.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace RatingTestUnit {

using namespace Zureduzad::Finance;
using TessrinTest::day;
using TessrinTest::quietErrorOf;
using TessrinTest::raisesWith;

namespace {

// A rating read from an archive with a value off the grades.
std::shared_ptr<Rating> ratingWithValue(double value) {
    const std::string text = TessrinTest::jsonText(std::shared_ptr<Zureduzad::Finance::MarketDataObject>(
        std::make_shared<Rating>("R", day(2024, 1, 2), "AAA")));
    std::string edited = text;
    const std::string key = "\"rating_\": 0.0";
    const auto at = edited.find(key);
    EXPECT_NE(at, std::string::npos);
    std::ostringstream number;
    number.precision(17);
    number << "\"rating_\": " << value;
    edited.replace(at, key.size(), number.str());
    return std::dynamic_pointer_cast<Rating>(
        TessrinTest::fromJsonText<std::shared_ptr<Zureduzad::Finance::MarketDataObject>>(edited));
}

// A value off the scale's range, which archives refuse: only a derived class
// can hold one, to show what getWeights would make of it.
struct RatingHolding : Rating {
    explicit RatingHolding(double value) { rating_ = value; }
};

}  // namespace

TEST(Rating, ScaleAndPositions) {
    ASSERT_EQ(Rating::ratings_.size(), 18u);
    EXPECT_EQ(Rating::ratings_[1], "AAA-");
    EXPECT_EQ(Rating::ratings_[16], "B-");
    EXPECT_EQ(Rating::ratings_[17], "D");
    const struct {
        const char* grade;
        std::size_t index;
    } cases[] = {{"AAA", 0}, {"AAA-", 1}, {"AA+", 2}, {"BBB", 9}, {"B-", 16}, {"D", 17}};
    for (const auto& c : cases) {
        EXPECT_EQ(Rating::getIndexForRating(c.grade), c.index) << c.grade;
        EXPECT_EQ(Rating::getRating(c.grade), static_cast<double>(c.index) * (1.0 / 17.0)) << c.grade;
    }
    EXPECT_EQ(Rating::getRating("D"), 1.0);
    for (const char* bad : {"aaa", "CCC", " AAA", "AAA ", ""})
        EXPECT_TRUE(raisesWith(quietErrorOf([&] { Rating("R", day(2024, 1, 2), bad); }),
                               std::string("Exception Unknown rating ") + bad));
    const Rating r("R", day(2024, 1, 2), "BBB");
    EXPECT_EQ(r.getClassName(), "Rating");
    EXPECT_EQ(r.getObjectType(), Zureduzad::Utilities::ObjectType::RATING);
}

TEST(Rating, WeightsInterpolateOnTheScale) {
    for (std::size_t g = 0; g < Rating::ratings_.size(); ++g) {
        const std::vector<double> w = Rating("R", day(2024, 1, 2), Rating::ratings_[g]).getWeights();
        ASSERT_EQ(w.size(), 18u);
        for (std::size_t k = 0; k < w.size(); ++k) EXPECT_NEAR(w[k], k == g ? 1.0 : 0.0, 1e-12) << g << " " << k;
        EXPECT_NEAR(std::accumulate(w.begin(), w.end(), 0.0), 1.0, 1e-14);
    }
    const struct {
        double value;
        std::size_t left;
        double wLeft, wRight;
    } cases[] = {{0.5, 8, 0.5, 0.5}, {1.1, 16, -1.7, 2.7}, {-0.1, 16, 18.7, -17.7}};
    for (const auto& c : cases) {
        const std::vector<double> w =
            c.value == 0.5 ? ratingWithValue(c.value)->getWeights() : RatingHolding(c.value).getWeights();
        ASSERT_EQ(w.size(), 18u);
        EXPECT_NEAR(w[c.left], c.wLeft, 1e-12) << c.value;
        EXPECT_NEAR(w[c.left + 1], c.wRight, 1e-12) << c.value;
        EXPECT_NEAR(std::accumulate(w.begin(), w.end(), 0.0), 1.0, 1e-12);
    }
}

TEST(Rating, PersistsThroughTheMarketDataBase) {
    const std::shared_ptr<Zureduzad::Finance::MarketDataObject> rating =
        std::make_shared<Rating>("R1", day(2024, 1, 2), "BBB");
    const std::string text = TessrinTest::jsonText(rating);
    const auto version = text.find("\"cereal_class_version\": 0");
    const auto value0 = text.find("\"value0\"", version);
    const auto ratingKey = text.find("\"rating_\"", value0);
    EXPECT_NE(text.find("\"polymorphic_name\": \"Finance::Rating\""), std::string::npos);
    EXPECT_LT(version, value0);
    EXPECT_NE(ratingKey, std::string::npos);
    for (const auto& back : {TessrinTest::fromJsonText<std::shared_ptr<Zureduzad::Finance::MarketDataObject>>(text),
                             TessrinTest::binaryRoundTrip(rating)}) {
        const auto r = std::dynamic_pointer_cast<Rating>(back);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->getObjectId(), "R1");
        EXPECT_EQ(r->getUID(), rating->getUID());
        EXPECT_EQ(r->getRefDate(), day(2024, 1, 2));
        EXPECT_EQ(r->getRatingValue(), 9.0 / 17.0);
    }
}

// A file edited to a value off [0, 1] (or not a number) is refused when read,
// as no constructor can make one; the bounds themselves still read.
TEST(Rating, ReadingRefusesValuesOffTheScale) {
    const std::string text = TessrinTest::jsonText(std::shared_ptr<Zureduzad::Finance::MarketDataObject>(
        std::make_shared<Rating>("R", day(2024, 1, 2), "AAA")));
    using Read = std::shared_ptr<Zureduzad::Finance::MarketDataObject>;
    for (const char* bad : {"-0.0001", "1.0000001", "NaN", "Infinity", "-Infinity", "1e300"})
        EXPECT_RAISES_STARTING(TessrinTest::fromJsonText<Read>(TessrinTest::withNumber(text, "rating_", bad)),
                               "Exception Rating value ")
            << bad;
    for (const char* good : {"0.0", "1.0", "0.5"}) {
        const auto back = std::dynamic_pointer_cast<Rating>(
            TessrinTest::fromJsonText<Read>(TessrinTest::withNumber(text, "rating_", good)));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->getRatingValue(), std::stod(good));
    }
    EXPECT_RAISES(TessrinTest::fromJsonText<Read>(TessrinTest::withNumber(text, "rating_", "-0.0001")),
                  "Exception Rating value -0.0001 lies outside the rating scale [0, 1]");
}

}  // namespace RatingTestUnit
}  // namespace
