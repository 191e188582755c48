#include "Finance/MarketData/TimeScaledRatingTransition.h"

#include <cmath>

#include "Numerics/LinearAlgebra/TransitionMatrix.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

using Numerics::LinearAlgebra::Matrix;

TimeScaledRatingTransition::TimeScaledRatingTransition() = default;

TimeScaledRatingTransition::TimeScaledRatingTransition(const std::string& id, const boost::posix_time::ptime& refDate)
    : RatingTransition(id, refDate), scaleFactors_(numberOfRatings(), 1.0) {}

TimeScaledRatingTransition::TimeScaledRatingTransition(const std::string& id, const boost::posix_time::ptime& refDate,
                                                       const Matrix& transition)
    : RatingTransition(id, refDate, transition), scaleFactors_(numberOfRatings(), 1.0) {}

TimeScaledRatingTransition::~TimeScaledRatingTransition() = default;

std::string TimeScaledRatingTransition::getClassName() const { return "TimeScaledRatingTransition"; }

void TimeScaledRatingTransition::setScaleFactors(const std::vector<double>& scaleFactors) {
    if (scaleFactors.size() != numberOfRatings())
        ZUR_THROW("Rating transition " << objId_ << ": " << scaleFactors.size() << " scale factors given, the rating "
                                       << "scale needs " << numberOfRatings());
    for (double s : scaleFactors)
        if (!(s >= 0.0 && std::isfinite(s)))
            ZUR_THROW("Rating transition " << objId_ << ": scale factors must be finite numbers >= 0, but one is " << s);
    scaleFactors_ = scaleFactors;
}

void TimeScaledRatingTransition::setScaleFactor(double scaleFactor) {
    setScaleFactors(std::vector<double>(numberOfRatings(), scaleFactor));
}

void TimeScaledRatingTransition::computeTransition(Matrix& M, double t) const {
    requireHorizon(t);
    const Matrix& G = generator();
    scaledGenerator_.resize(G.size1(), G.size2(), false);
    for (std::size_t i = 0; i < G.size1(); ++i)
        for (std::size_t j = 0; j < G.size2(); ++j) scaledGenerator_(i, j) = scaleFactors_[i] * G(i, j);
    Numerics::LinearAlgebra::TransitionMatrixBase::exp(M, scaledGenerator_, t);
}

}  // namespace Finance
}  // namespace Zureduzad
