// A model of rating migration: for a horizon t in years the matrix of
// probabilities of moving from each grade of the rating scale to each grade,
// the last grade being default.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Finance/MarketData/MarketDataObject.h"
#include "Numerics/LinearAlgebra/Matrix.h"

namespace Zureduzad {
namespace Finance {

class Rating;
class SurvivalCurve;

class RatingTransitionBase : public MarketDataObject {
public:
    using MarketDataObject::MarketDataObject;
    ~RatingTransitionBase() override;

    Utilities::ObjectType::Enum getObjectType() const override;  // RATING_TRANSITION

    // The survival curve of the rating from its default probabilities at the
    // dates (by default 1, 3, 6, 12, 36, 60, 84, 120, 180, 240 and 360 months
    // after refDate); an empty id becomes "SC_" + this id + "_" + the rating's id.
    virtual std::shared_ptr<SurvivalCurve> computeSurvivalCurve(const boost::posix_time::ptime& refDate,
                                                                const Rating& rating, std::string id,
                                                                std::vector<boost::posix_time::ptime> dates) const;
    // Cumulative default probability of the rating at each time in years.
    virtual void computeDefaultProb(std::vector<double>& out, const Rating& rating,
                                    const std::vector<double>& times) const;
    // The transition matrix over t years; a t that is negative or not finite raises.
    virtual void computeTransition(Numerics::LinearAlgebra::Matrix& M, double t) const = 0;
    // The transition matrix from t to t + dt.
    virtual void computeTransition(Numerics::LinearAlgebra::Matrix& M, double t, double dt) const = 0;

    // Number of grades of the rating scale: every matrix is of this size.
    static std::size_t numberOfRatings();

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::base_class<MarketDataObject>(this));
    }

protected:
    RatingTransitionBase() = default;
    // Raises unless the horizon t is a finite number >= 0.
    void requireHorizon(double t) const;
};

}  // namespace Finance
}  // namespace Zureduzad
