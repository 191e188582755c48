#include "Finance/MarketData/RatingTransitionBase.h"

#include <cmath>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "Finance/Definition/DayCounter.h"
#include "Finance/MarketData/Rating.h"
#include "Finance/MarketData/SurvivalCurve.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;

RatingTransitionBase::~RatingTransitionBase() = default;

Utilities::ObjectType::Enum RatingTransitionBase::getObjectType() const {
    return Utilities::ObjectType::RATING_TRANSITION;
}

void RatingTransitionBase::requireHorizon(double t) const {
    if (!(t >= 0.0 && std::isfinite(t)))
        ZUR_THROW("Rating transition " << objId_ << ": the horizon must be a finite number of years >= 0, but is " << t);
}

std::size_t RatingTransitionBase::numberOfRatings() { return Rating::ratings_.size(); }

void RatingTransitionBase::computeDefaultProb(std::vector<double>& out, const Rating& rating,
                                              const std::vector<double>& times) const {
    out.resize(times.size());
    const std::vector<double> w = rating.getWeights();
    const std::size_t n = w.size();
    Numerics::LinearAlgebra::Matrix P;
    for (std::size_t k = 0; k < times.size(); ++k) {
        computeTransition(P, times[k]);
        double p = 0.0;
        for (std::size_t j = 0; j < n; ++j) p += w[j] * P(j, n - 1);
        out[k] = p;
    }
}

std::shared_ptr<SurvivalCurve> RatingTransitionBase::computeSurvivalCurve(const ptime& refDate, const Rating& rating,
                                                                          std::string id,
                                                                          std::vector<ptime> dates) const {
    if (dates.empty()) {
        for (int months : {1, 3, 6, 12, 36, 60, 84, 120, 180, 240, 360})
            dates.push_back(refDate + boost::gregorian::months(months));
    }
    std::vector<double> tau;
    DayCounter(DayCounter::Act365Fixed).yf(tau, refDate, dates);
    std::vector<double> p;
    computeDefaultProb(p, rating, tau);
    if (id.empty()) id = "SC_" + objId_ + "_" + rating.getObjectId();
    return std::make_shared<SurvivalCurve>(id, refDate, dates, p, false);
}

}  // namespace Finance
}  // namespace Zureduzad
