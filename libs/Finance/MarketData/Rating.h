// The credit rating of an issuer: a grade of the fixed scale "AAA" ... "D",
// held as its position on the scale mapped to [0, 1].
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Finance/MarketData/MarketDataObject.h"

namespace Zureduzad {
namespace Finance {

class Rating : public MarketDataObject {
public:
    // The 18 grades, best first; the last, "D", is default.
    static const std::vector<std::string> ratings_;

    // Archive target: rating_ is read and checked as the constructor's is.
    Rating();
    // Raises "Unknown rating <text>" for a grade not on the scale.
    Rating(const std::string& id, const boost::posix_time::ptime& refDate, const std::string& rating);
    ~Rating() override;

    std::string getClassName() const override;
    Utilities::ObjectType::Enum getObjectType() const override;  // RATING

    // Exact, case-sensitive position of the grade on the scale.
    static std::size_t getIndexForRating(const std::string& rating);
    // The position divided by the number of grades less one.
    static double getRating(const std::string& rating);

    // The linear-interpolation weights of rating_ on the grid 0, 1/17, ..., 1
    // (one per grade, summing to 1); outside [0, 1] those of the last cell.
    std::vector<double> getWeights() const;
    double getRatingValue() const { return rating_; }

    // A rating lies on the scale's range [0, 1]: anything else (a value from
    // an edited file) would weight the transition rows by extrapolation.
    static void checkRatingValue(double rating);

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::base_class<MarketDataObject>(this), CEREAL_NVP(rating_));
        if (Archive::is_loading::value) checkRatingValue(rating_);
    }

protected:
    double rating_ = 0.0;
};

}  // namespace Finance
}  // namespace Zureduzad
