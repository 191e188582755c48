#include "Finance/MarketData/Rating.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

const std::vector<std::string> Rating::ratings_ = {"AAA", "AAA-", "AA+", "AA",  "AA-", "A+", "A",  "A-", "BBB+",
                                                   "BBB", "BBB-", "BB+", "BB", "BB-", "B+", "B", "B-", "D"};

namespace {
double gridStep() { return 1.0 / static_cast<double>(Rating::ratings_.size() - 1); }
}  // namespace

Rating::Rating() = default;

Rating::Rating(const std::string& id, const boost::posix_time::ptime& refDate, const std::string& rating)
    : MarketDataObject(id, refDate), rating_(getRating(rating)) {
    checkRatingValue(rating_);
}

void Rating::checkRatingValue(double rating) {
    ZUR_REQUIRE(rating >= 0.0 && rating <= 1.0,
                "Rating value " << rating << " lies outside the rating scale [0, 1]");
}

Rating::~Rating() = default;

std::string Rating::getClassName() const { return "Rating"; }

Utilities::ObjectType::Enum Rating::getObjectType() const { return Utilities::ObjectType::RATING; }

std::size_t Rating::getIndexForRating(const std::string& rating) {
    for (std::size_t i = 0; i < ratings_.size(); ++i)
        if (ratings_[i] == rating) return i;
    ZUR_THROW("Unknown rating " << rating);
}

double Rating::getRating(const std::string& rating) {
    return static_cast<double>(getIndexForRating(rating)) * gridStep();
}

std::vector<double> Rating::getWeights() const {
    const std::size_t n = ratings_.size();
    const double h = gridStep();
    std::vector<double> w(n, 0.0);
    std::size_t cell = n - 2;
    for (std::size_t i = 0; i + 2 < n; ++i) {
        if (static_cast<double>(i) * h <= rating_ && rating_ <= static_cast<double>(i + 1) * h) {
            cell = i;
            break;
        }
    }
    const double left = static_cast<double>(cell) * h;
    const double right = static_cast<double>(cell + 1) * h;
    w[cell] = (right - rating_) / h;
    w[cell + 1] = (rating_ - left) / h;
    return w;
}

}  // namespace Finance
}  // namespace Zureduzad
