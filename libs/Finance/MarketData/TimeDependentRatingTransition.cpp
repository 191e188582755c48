#include "Finance/MarketData/TimeDependentRatingTransition.h"

#include <algorithm>
#include <cmath>

#include <boost/numeric/ublas/matrix.hpp>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

using Numerics::LinearAlgebra::Matrix;

TimeDependentRatingTransition::TimeDependentRatingTransition() = default;

TimeDependentRatingTransition::TimeDependentRatingTransition(const std::string& id,
                                                             const boost::posix_time::ptime& refDate)
    : RatingTransitionBase(id, refDate) {}

TimeDependentRatingTransition::~TimeDependentRatingTransition() = default;

std::string TimeDependentRatingTransition::getClassName() const { return "TimeDependentRatingTransition"; }

void TimeDependentRatingTransition::addTransition(double time, const std::shared_ptr<RatingTransitionBase>& transition) {
    if (!transition) ZUR_THROW("Rating transition " << objId_ << ": the slice ending at " << time << " is empty");
    if (!times_.empty() && !(time > times_.back()))
        ZUR_THROW("Time added must be after the last time already in object, old time: " << times_.back()
                                                                                          << " new time: " << time);
    times_.push_back(time);
    transitions_.push_back(transition);
}

void TimeDependentRatingTransition::checkLoaded() const {
    if (transitions_.size() != times_.size())
        ZUR_THROW("Rating transition " << objId_ << ": " << transitions_.size() << " slices but " << times_.size()
                                       << " times");
    for (std::size_t i = 0; i < times_.size(); ++i) {
        if (!transitions_[i]) ZUR_THROW("Rating transition " << objId_ << ": slice " << i << " is empty");
        if (i > 0 && !(times_[i] > times_[i - 1]))
            ZUR_THROW("Rating transition " << objId_ << ": slice times must increase strictly");
    }
}

void TimeDependentRatingTransition::computeTransition(Matrix& M, double t) const {
    requireHorizon(t);
    M = boost::numeric::ublas::identity_matrix<double>(numberOfRatings());
    if (times_.empty()) return;
    double dt = std::min(t, times_[0]);
    Matrix P, product;
    for (std::size_t i = 0;;) {
        transitions_[i]->computeTransition(P, dt);
        product = boost::numeric::ublas::prod(M, P);
        M.swap(product);
        if (times_[i] >= t) return;
        if (++i == times_.size()) return;
        dt = std::min(std::fabs(t - times_[i - 1]), times_[i] - times_[i - 1]);
    }
}

void TimeDependentRatingTransition::computeTransition(Matrix& /*M*/, double /*t*/, double /*dt*/) const {
    ZUR_THROW("Not yet implemented.");
}

}  // namespace Finance
}  // namespace Zureduzad
