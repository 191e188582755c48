#include "Finance/MarketData/RatingTransition.h"

#include <boost/numeric/ublas/matrix.hpp>

#include "Numerics/LinearAlgebra/TransitionMatrix.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

using Numerics::LinearAlgebra::Matrix;
using Numerics::LinearAlgebra::TransitionMatrixBase;

RatingTransition::RatingTransition() = default;

RatingTransition::RatingTransition(const std::string& id, const boost::posix_time::ptime& refDate)
    : RatingTransitionBase(id, refDate),
      transition_(boost::numeric::ublas::identity_matrix<double>(numberOfRatings())) {}

RatingTransition::RatingTransition(const std::string& id, const boost::posix_time::ptime& refDate,
                                   const Matrix& transition)
    : RatingTransitionBase(id, refDate) {
    requireScaleShape(transition);
    transition_ = transition;
}

RatingTransition::~RatingTransition() = default;

std::string RatingTransition::getClassName() const { return "RatingTransition"; }

void RatingTransition::requireScaleShape(const Matrix& m) const {
    const std::size_t n = numberOfRatings();
    if (m.size1() != n || m.size2() != n)
        ZUR_THROW("Rating transition " << objId_ << ": the transition matrix has " << m.size1() << " rows and "
                                       << m.size2() << " columns; the rating scale needs " << n << " of each");
}

const Matrix& RatingTransition::generator() const {
    if (generator_.size1() == 0) TransitionMatrixBase::computeGenerator(generator_, transition_);
    return generator_;
}

void RatingTransition::computeTransition(Matrix& M, double t) const {
    requireHorizon(t);
    TransitionMatrixBase::exp(M, generator(), t);
}

void RatingTransition::computeTransition(Matrix& M, double /*t*/, double dt) const { computeTransition(M, dt); }

void RatingTransition::setTransitionProbability(std::size_t row, std::size_t column, double value) {
    const std::size_t n = numberOfRatings();
    if (row >= n || column >= n) ZUR_THROW("Inidzes for row and column exceed number of ratings.");
    generator_.resize(0, 0, false);
    transition_(row, column) = value;
}

}  // namespace Finance
}  // namespace Zureduzad
