// Rating migration whose generator rows are scaled, one factor per grade:
// P(t) = exp(t diag(s) G).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Finance/MarketData/RatingTransition.h"

namespace Zureduzad {
namespace Finance {

class TimeScaledRatingTransition : public RatingTransition {
public:
    // Archive target.
    TimeScaledRatingTransition();
    // Identity matrix, all factors 1.
    TimeScaledRatingTransition(const std::string& id, const boost::posix_time::ptime& refDate);
    // A given one-year matrix, all factors 1.
    TimeScaledRatingTransition(const std::string& id, const boost::posix_time::ptime& refDate,
                               const Numerics::LinearAlgebra::Matrix& transition);
    ~TimeScaledRatingTransition() override;

    std::string getClassName() const override;

    void computeTransition(Numerics::LinearAlgebra::Matrix& M, double t) const override;
    using RatingTransition::computeTransition;

    // One factor per grade of the rating scale, each a finite number >= 0 (a
    // negative factor would turn the generator's row into no generator).
    void setScaleFactors(const std::vector<double>& scaleFactors);
    // The same factor for every grade.
    void setScaleFactor(double scaleFactor);
    const std::vector<double>& getScaleFactors() const { return scaleFactors_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        std::vector<double> factors = scaleFactors_;
        ar(cereal::base_class<RatingTransition>(this), cereal::make_nvp("scaleFactors_", factors));
        if (Archive::is_loading::value) setScaleFactors(factors);
    }

protected:
    std::vector<double> scaleFactors_;
    mutable Numerics::LinearAlgebra::Matrix scaledGenerator_;
};

}  // namespace Finance
}  // namespace Zureduzad
