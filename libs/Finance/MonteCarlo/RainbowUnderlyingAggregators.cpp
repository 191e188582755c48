#include "Finance/MonteCarlo/RainbowUnderlyingAggregators.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/DayCounter.h"
#include "Finance/Definition/UnderlyingNames.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {
namespace MonteCarlo {

namespace {

typedef RainbowUnderlyingSpec::TimeAggregationType AggregatorTimeAggregation;
typedef RainbowUnderlyingSpec::ReferenceValueType AggregatorReferenceType;

// Combines a running aggregate with the next value by the aggregation type;
// Mean keeps the sum, None keeps the aggregate.
inline double aggregatorCombine(AggregatorTimeAggregation::Type type, double aggregate, double value) {
    switch (type) {
        case AggregatorTimeAggregation::Max:
            return std::max(aggregate, value);
        case AggregatorTimeAggregation::Min:
            return std::min(aggregate, value);
        case AggregatorTimeAggregation::Mean:
            return aggregate + value;
        default:
            return aggregate;
    }
}

}  // namespace

RainbowUnderlyingAggregator::RainbowUnderlyingAggregator(const std::shared_ptr<const RainbowUnderlyingSpec>& spec,
                                                         const boost::posix_time::ptime& valDate,
                                                         const DayCounter& dayCounter,
                                                         const std::vector<std::vector<std::string> >& descriptions,
                                                         const std::vector<std::size_t>& offsets,
                                                         const Numerics::Grid::Grid1D& timeGrid,
                                                         const std::vector<std::size_t>& threadRanges)
    : RainbowUnderlyingAggregator(spec, valDate, dayCounter, descriptions, offsets, timeGrid, threadRanges,
                                  NoReplay()) {
    handlePastFixings();
}

RainbowUnderlyingAggregator::RainbowUnderlyingAggregator(const std::shared_ptr<const RainbowUnderlyingSpec>& spec,
                                                         const boost::posix_time::ptime& valDate,
                                                         const DayCounter& dayCounter,
                                                         const std::vector<std::vector<std::string> >& descriptions,
                                                         const std::vector<std::size_t>& offsets,
                                                         const Numerics::Grid::Grid1D& timeGrid,
                                                         const std::vector<std::size_t>& threadRanges, NoReplay)
    : udlSpec_(spec), memberDescriptions_(descriptions), memberOffsets_(offsets), threadPathRanges_(threadRanges) {
    ZUR_REQUIRE(udlSpec_, "Error the underlying specification is empty");
    const RainbowUnderlyingSpec& u = *udlSpec_;
    if (threadPathRanges_.size() < 2) ZUR_THROW("Error number of threads < 1");
    memberCount_ = u.underlyingWeights_.size();
    pathCount_ = threadPathRanges_.back();
    const std::size_t n = memberCount_;
    if (n != u.basket_.size())
        ZUR_THROW("Error the dimension of the basket and the weights are different " << n << " " << u.basket_.size());
    if (memberDescriptions_.size() != n)
        ZUR_THROW("Error the dimension of the path descriptions  and the basket dimension are different "
                  << n << " " << memberDescriptions_.size());
    if (memberOffsets_.size() != n)
        ZUR_THROW("Error the number of state offsets " << memberOffsets_.size() << " differs from the basket dimension "
                                                       << n);
    // Every per-member list is read by member index.
    if (u.weightsBeforeSort_.size() != n || u.weightsAfterSort_.size() != n)
        ZUR_THROW("Error the weights before and after sort must hold " << n << " values each, not "
                                                                       << u.weightsBeforeSort_.size() << " and "
                                                                       << u.weightsAfterSort_.size());
    if ((!u.underlyingCaps_.empty() && u.underlyingCaps_.size() != n) ||
        (!u.underlyingFloors_.empty() && u.underlyingFloors_.size() != n))
        ZUR_THROW("Error the member caps and floors must be empty or hold " << n << " values each");
    for (std::size_t j = 0; j < n; ++j) {
        if (memberDescriptions_[j].empty())
            ZUR_THROW("Error the dimension of the path descriptions for process " << j << " is zero.");
        const std::string expected = UnderlyingNames::spotStateName(u.basket_[j]);
        if (memberDescriptions_[j][0] != expected)
            ZUR_THROW("Error path description[" << j << "][0]" << " must be " << expected << " but is: "
                                                << memberDescriptions_[j][0]);
    }

    // Reference dates, then fixing dates; a fixing date equal to the date
    // before it is listed once.
    std::vector<boost::posix_time::ptime> dates(u.referenceDates_);
    for (const auto& d : u.fixingDates_)
        if (dates.empty() || dates.back() != d) dates.push_back(d);
    const long pastCount = static_cast<long>(u.pastFixingSpots_.size());
    for (std::size_t m = 0; m < dates.size(); ++m) {
        const auto& date = dates[m];
        long index = 0;
        if (date < valDate) {
            // The row of the date's day: a fixing is recorded at its
            // publication time, which need not be the time of the date.
            const std::vector<double>* row = RainbowUnderlyingSpec::rowOfDay(u.pastFixingSpots_, date);
            if (!row)
                ZUR_THROW("Error the " << (m < u.referenceDates_.size() ? "reference" : "fixing") << " date "
                                       << boost::gregorian::to_iso_extended_string(date.date())
                                       << " lies before the valuation date, but no fixing of its day is given");
            std::size_t position = 0;
            while (&u.pastFixingSpots_[position].second != row) ++position;
            pastFixingPositions_.push_back(position);
            if (row->size() < n) ZUR_THROW("Error the vector of reference spots does not fit");
            index = static_cast<long>(m) - pastCount;
        } else {
            const double t = dayCounter.yf(valDate, date);
            const std::size_t node = timeGrid.getLeftIndex(t, 0);
            if (node >= timeGrid.size() || std::fabs(timeGrid[node] - t) > 1e-10)
                ZUR_THROW("Error could not find the reference date in the time grid");
            index = static_cast<long>(node);
        }
        if (!u.referenceDates_.empty() && !(date > u.referenceDates_.back())) referenceIndices_.push_back(index);
        if (!u.fixingDates_.empty() && !(date < u.fixingDates_.front())) fixingIndices_.push_back(index);
    }

    // Per-path factors and basket references only from the first reference
    // date on: until then every path reads the common row and 1.
    unitFactors_.assign(n, 1.0);
    if (u.timeAggType_ != AggregatorTimeAggregation::None) timeAggregate_.assign(pathCount_, 0.0);
    stepLengths_.resize(timeGrid.size() > 0 ? timeGrid.size() - 1 : 0);
    for (std::size_t k = 0; k < stepLengths_.size(); ++k) stepLengths_[k] = timeGrid[k + 1] - timeGrid[k];
    memberValues_.resize(n);
    memberPairs_.resize(n);
    factorRowSums_.resize(n);
}

RainbowUnderlyingAggregator::~RainbowUnderlyingAggregator() = default;

Numerics::LinearAlgebra::Matrix& RainbowUnderlyingAggregator::referenceFactorsForWriting_() {
    if (referenceFactors_.size1() != pathCount_ || referenceFactors_.size2() != memberCount_) {
        referenceFactors_.resize(pathCount_, memberCount_, false);
        for (std::size_t i = 0; i < pathCount_; ++i)
            for (std::size_t j = 0; j < memberCount_; ++j) referenceFactors_(i, j) = unitFactors_[j];
    }
    return referenceFactors_;
}

std::vector<long> RainbowUnderlyingAggregator::updateIndices() const {
    std::vector<long> result(referenceIndices_);
    for (const long f : fixingIndices_)
        if (referenceIndices_.empty() || f > referenceIndices_.back()) result.push_back(f);
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    result.erase(result.begin(), std::lower_bound(result.begin(), result.end(), 0L));
    return result;
}

void RainbowUnderlyingAggregator::handlePastFixings() {
    const RainbowUnderlyingSpec& u = *udlSpec_;
    if (pastFixingPositions_.empty()) return;
    std::size_t columns = 0;
    for (std::size_t j = 0; j < memberCount_; ++j)
        columns = std::max(columns, memberOffsets_[j] + memberDescriptions_[j].size());
    Matrix state(pathCount_, columns, 0.0);
    const long pastCount = static_cast<long>(u.pastFixingSpots_.size());
    for (std::size_t i = 0; i < pastFixingPositions_.size(); ++i) {
        const auto& spots = u.pastFixingSpots_[pastFixingPositions_[i]].second;
        for (std::size_t p = 0; p < pathCount_; ++p)
            for (std::size_t j = 0; j < memberCount_; ++j) state(p, memberOffsets_[j]) = spots[j];
        update(state, static_cast<long>(i) - pastCount);
    }
}

void RainbowUnderlyingAggregator::computeU0(double* out, const Matrix& state) const {
    const RainbowUnderlyingSpec& u = *udlSpec_;
    double* work = memberValues_.data();
    for (std::size_t i = 0; i < pathCount_; ++i) {
        const double* s = &state(i, 0);
        const auto level = [this, s](std::size_t j) { return s[memberOffsets_[j]]; };
        out[i] = u.basketValue(level, factorRow_(i), work);
    }
}

void RainbowUnderlyingAggregator::computeU1(double* values) const {
    const RainbowUnderlyingSpec& u = *udlSpec_;
    if (u.refType_ == AggregatorReferenceType::FwdStartBasket) {
        for (std::size_t i = 0; i < pathCount_; ++i) values[i] /= basketReferenceOf_(i);
    } else if (u.refType_ == AggregatorReferenceType::FloatingStrikeBasket) {
        for (std::size_t i = 0; i < pathCount_; ++i) values[i] -= u.floatingStrike_ * basketReferenceOf_(i);
    }
}

void RainbowUnderlyingAggregator::update(const Matrix& state, long timeIndex) {
    const RainbowUnderlyingSpec& u = *udlSpec_;
    const std::size_t n = memberCount_;
    const std::size_t referenceCount = referenceIndices_.size();
    if (referenceCursor_ < referenceCount && timeIndex == referenceIndices_[referenceCursor_]) {
        const std::size_t r = referenceCursor_;
        const bool last = r + 1 == referenceCount;
        if (u.refType_ == AggregatorReferenceType::FwdStartSingle) {
            const double q = u.refTimeAggType_ == AggregatorTimeAggregation::Mean ? double(referenceCount) : 1.0;
            for (std::size_t i = 0; i < pathCount_; ++i) {
                for (std::size_t j = 0; j < n; ++j) {
                    double z = state(i, memberOffsets_[j]) * u.underlyingWeights_[j];
                    if (u.hasCapsOrFloors_) z = std::max(u.memberFloor(j), std::min(u.memberCap(j), z));
                    double& f = referenceFactorsForWriting_()(i, j);
                    f = r == 0 ? z : aggregatorCombine(u.refTimeAggType_, f, z);
                    if (last) f = q / f;
                }
            }
        } else if (u.refType_ == AggregatorReferenceType::FwdStartBasket ||
                   u.refType_ == AggregatorReferenceType::FloatingStrikeBasket) {
            if (r == 0) {
                basketReference_.assign(pathCount_, 1.0);
                computeU0(basketReference_.data(), state);
            } else {
                scratch_.resize(pathCount_);
                computeU0(scratch_.data(), state);
                for (std::size_t i = 0; i < pathCount_; ++i)
                    basketReference_[i] = aggregatorCombine(u.refTimeAggType_, basketReference_[i], scratch_[i]);
            }
            if (last && u.refTimeAggType_ == AggregatorTimeAggregation::Mean)
                for (std::size_t i = 0; i < pathCount_; ++i) basketReference_[i] /= double(referenceCount);
        }
        ++referenceCursor_;
    }

    if (u.timeAggType_ == AggregatorTimeAggregation::None) return;
    const std::size_t fixingCount = fixingIndices_.size();
    while (fixingCursor_ < fixingCount && fixingIndices_[fixingCursor_] < timeIndex) ++fixingCursor_;
    if (fixingCursor_ >= fixingCount || fixingIndices_[fixingCursor_] != timeIndex) return;
    if (fixingCursor_ == 0) {
        computeU0(timeAggregate_.data(), state);
        computeU1(timeAggregate_.data());
        return;
    }
    scratch_.resize(pathCount_);
    computeU0(scratch_.data(), state);
    computeU1(scratch_.data());
    const bool lastFixing = fixingCursor_ + 1 == fixingCount;
    for (std::size_t i = 0; i < pathCount_; ++i) {
        double& a = timeAggregate_[i];
        a = aggregatorCombine(u.timeAggType_, a, scratch_[i]);
        if (lastFixing && u.timeAggType_ == AggregatorTimeAggregation::Mean) a /= double(fixingCount);
    }
}

void RainbowUnderlyingAggregator::compute(double* out, const Matrix& state, long timeIndex) {
    const RainbowUnderlyingSpec& u = *udlSpec_;
    if (!referenceIndices_.empty() && timeIndex < referenceIndices_.back())
        ZUR_THROW("Access to total udl before last reference date!");
    if (!fixingIndices_.empty() && timeIndex < fixingIndices_.back())
        ZUR_THROW("Access to total udl before last fixing date!");
    if (u.timeAggType_ == AggregatorTimeAggregation::None) {
        computeU0(out, state);
        computeU1(out);
    } else {
        std::copy(timeAggregate_.begin(), timeAggregate_.end(), out);
    }
}

void RainbowUnderlyingAggregator::bridgeExtremes(double& value, double& minimum, double& maximum, double y, double v,
                                                 double variance, double logUniform) {
    const double r = std::sqrt((v - y) * (v - y) - 2.0 * variance * logUniform);
    maximum = std::min(0.5 * (y + v + r), 1e100);
    const double low = 0.5 * (y + v - r);
    minimum = low > 1e-10 ? low : 1e-10;
    value = v;
}

namespace {

// Step length and checks shared by both variants' bridge: the step must end
// at a node after the first, the factor must cover the basket and every member
// must carry its variance right after its spot.
double aggregatorBridgeStep(const std::vector<double>& stepLengths, long timeIndex,
                            const std::vector<std::vector<std::string> >& descriptions,
                            const Numerics::LinearAlgebra::Matrix* cholesky) {
    if (timeIndex < 1 || static_cast<std::size_t>(timeIndex) > stepLengths.size())
        ZUR_THROW("Error: Brownian bridge needs a step ending at a grid node after the first, not at " << timeIndex);
    for (std::size_t j = 0; j < descriptions.size(); ++j)
        if (descriptions[j].size() < 2)
            ZUR_THROW("Error: Brownian bridge needs the variance after the spot of member " << j);
    if (cholesky && (cholesky->size1() < descriptions.size() || cholesky->size2() < descriptions.size()))
        ZUR_THROW("Error: the correlation factor is " << cholesky->size1() << " x " << cholesky->size2()
                                                      << ", smaller than the basket of " << descriptions.size());
    return stepLengths[static_cast<std::size_t>(timeIndex) - 1];
}

}  // namespace

void RainbowUnderlyingAggregator::computeInclMinMax(double* value, double* minimum, double* maximum,
                                                    const Matrix& state, long timeIndex, const double* logUniforms,
                                                    const Matrix& cholesky) {
    const RainbowUnderlyingSpec& u = *udlSpec_;
    if (!referenceIndices_.empty() && timeIndex < referenceIndices_.front())
        ZUR_THROW("Access to fwd start worst of before fwd start date!");
    if (u.hasCapsOrFloors_) ZUR_THROW("Brownian bridge for min / max not possible if caps or floors are defined!");
    if (!fixingIndices_.empty()) ZUR_THROW("Error: Brownian bridge for udl with fixing indices not supported.");
    const double dt = aggregatorBridgeStep(stepLengths_, timeIndex, memberDescriptions_, &cholesky);
    const std::size_t n = memberCount_;
    const auto& w = u.underlyingWeights_;
    const auto& b = u.weightsBeforeSort_;
    const auto& a = u.weightsAfterSort_;
    // Sum along row k of the factor from its diagonal to the row's end.
    std::vector<double>& factorSums = factorRowSums_;
    for (std::size_t k = 0; k < n; ++k) {
        factorSums[k] = 0.0;
        for (std::size_t m = k; m < n; ++m) factorSums[k] += cholesky(k, m);
    }
    const bool forwardBasket = u.refType_ == AggregatorReferenceType::FwdStartBasket;
    if (!minimum || !maximum) {
        // The value alone, as the bridge would leave it.
        for (std::size_t i = 0; i < pathCount_; ++i) {
            const double s = forwardBasket ? 1.0 / basketReferenceOf_(i) : 1.0;
            const double* f = factorRow_(i);
            for (std::size_t j = 0; j < n; ++j)
                memberPairs_[j] = {w[j] * b[j] * f[j] * state(i, memberOffsets_[j]), 0.0};
            if (u.sortIsNeeded_) std::sort(memberPairs_.begin(), memberPairs_.end());
            double v = u.additiveOffset_;
            for (std::size_t k = 0; k < n; ++k) v += a[k] * memberPairs_[k].first;
            value[i] = s * v;
        }
        return;
    }
    for (std::size_t i = 0; i < pathCount_; ++i) {
        const double s = forwardBasket ? 1.0 / basketReferenceOf_(i) : 1.0;
        const double* f = factorRow_(i);
        for (std::size_t j = 0; j < n; ++j) {
            const std::size_t c = memberOffsets_[j];
            memberPairs_[j].first = w[j] * b[j] * f[j] * state(i, c);
            memberPairs_[j].second = std::sqrt(state(i, c + 1));
        }
        if (u.sortIsNeeded_) std::sort(memberPairs_.begin(), memberPairs_.end());
        double v = u.additiveOffset_, variance = 0.0;
        for (std::size_t k = 0; k < n; ++k) {
            v += a[k] * memberPairs_[k].first;
            const double term = a[k] * memberPairs_[k].first * memberPairs_[k].second * factorSums[k];
            variance += term * term;
        }
        bridgeExtremes(value[i], minimum[i], maximum[i], value[i], s * v, s * s * variance * dt, logUniforms[i]);
    }
}

WorstOfAggregator::WorstOfAggregator(const std::shared_ptr<const RainbowUnderlyingSpec>& spec,
                                     const boost::posix_time::ptime& valDate, const DayCounter& dayCounter,
                                     const std::vector<std::vector<std::string> >& descriptions,
                                     const std::vector<std::size_t>& offsets, const Numerics::Grid::Grid1D& timeGrid,
                                     const std::vector<std::size_t>& threadRanges)
    : RainbowUnderlyingAggregator(spec, valDate, dayCounter, descriptions, offsets, timeGrid, threadRanges,
                                  NoReplay()) {
    const RainbowUnderlyingSpec& u = *udlSpec_;
    if (!u.fixingDates_.empty()) ZUR_THROW("Error you have specified fixing dates for a worst of which makes no sense");
    if (u.referenceDates_.size() > 1)
        ZUR_THROW("Error more than one reference date is not supported for aggregation type "
                  << static_cast<int>(u.type_));
    for (std::size_t k = 1; k < u.weightsAfterSort_.size(); ++k)
        if (u.weightsAfterSort_[k] != 0.0) ZUR_THROW("Error weights after sort are not (a,0,0,0)");
    unitFactors_ = u.underlyingWeights_;
    handlePastFixings();
}

WorstOfAggregator::~WorstOfAggregator() = default;

void WorstOfAggregator::update(const Matrix& state, long timeIndex) {
    if (referenceCursor_ >= referenceIndices_.size() || timeIndex != referenceIndices_[referenceCursor_]) return;
    const auto& w = udlSpec_->underlyingWeights_;
    Matrix& factors = referenceFactorsForWriting_();
    for (std::size_t i = 0; i < pathCount_; ++i)
        for (std::size_t j = 0; j < memberCount_; ++j) factors(i, j) = w[j] / state(i, memberOffsets_[j]);
    ++referenceCursor_;
}

void WorstOfAggregator::compute(double* out, const Matrix& state, long timeIndex) {
    if (!referenceIndices_.empty() && timeIndex < referenceIndices_.front())
        ZUR_THROW("Access to fwd start worst of before fwd start date!");
    const double a0 = memberCount_ > 0 ? udlSpec_->weightsAfterSort_[0] : 0.0;
    for (std::size_t i = 0; i < pathCount_; ++i) {
        double smallest = std::numeric_limits<double>::infinity();
        const double* f = factorRow_(i);
        for (std::size_t j = 0; j < memberCount_; ++j) smallest = std::min(smallest, f[j] * state(i, memberOffsets_[j]));
        out[i] = a0 * smallest;
    }
}

void WorstOfAggregator::computeInclMinMax(double* value, double* minimum, double* maximum, const Matrix& state,
                                          long timeIndex, const double* logUniforms, const Matrix&) {
    const RainbowUnderlyingSpec& u = *udlSpec_;
    if (!referenceIndices_.empty() && timeIndex < referenceIndices_.front())
        ZUR_THROW("Error: Access to fwd start worst of before fwd start date!");
    if (u.hasCapsOrFloors_)
        ZUR_THROW("Error: Brownian bridge for min / max not possible if caps or floors are defined!");
    if (!fixingIndices_.empty()) ZUR_THROW("Error: Brownian bridge for udl with fixing indices not supported.");
    const double dt = aggregatorBridgeStep(stepLengths_, timeIndex, memberDescriptions_, nullptr);
    const double a0 = memberCount_ > 0 ? u.weightsAfterSort_[0] : 0.0;
    for (std::size_t i = 0; i < pathCount_; ++i) {
        std::size_t worst = 0;
        double x = std::numeric_limits<double>::infinity();
        const double* f = factorRow_(i);
        for (std::size_t j = 0; j < memberCount_; ++j) {
            const double xj = f[j] * state(i, memberOffsets_[j]);
            if (xj < x) {
                x = xj;
                worst = j;
            }
        }
        if (!minimum || !maximum) {
            value[i] = a0 * x;
            continue;
        }
        const double v = x * x * state(i, memberOffsets_[worst] + 1);
        bridgeExtremes(value[i], minimum[i], maximum[i], value[i], a0 * x, a0 * a0 * v * dt, logUniforms[i]);
    }
}

std::shared_ptr<RainbowUnderlyingAggregator> RainbowUnderlyingAggregatorFactory::create(
    const std::shared_ptr<const RainbowUnderlyingSpec>& spec, const boost::posix_time::ptime& valDate,
    const DayCounter& dayCounter, const std::vector<std::vector<std::string> >& descriptions,
    const std::vector<std::size_t>& offsets, const Numerics::Grid::Grid1D& timeGrid,
    const std::vector<std::size_t>& threadRanges) {
    ZUR_REQUIRE(spec, "Error the underlying specification is empty");
    if (spec->type_ == RainbowUnderlyingSpec::AggregationType::WorstOf)
        return std::make_shared<WorstOfAggregator>(spec, valDate, dayCounter, descriptions, offsets, timeGrid,
                                                   threadRanges);
    return std::make_shared<RainbowUnderlyingAggregator>(spec, valDate, dayCounter, descriptions, offsets, timeGrid,
                                                         threadRanges);
}

}  // namespace MonteCarlo
}  // namespace Finance
}  // namespace Zureduzad
