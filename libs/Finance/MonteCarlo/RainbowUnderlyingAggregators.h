// Turns the simulated spots of the members of one total underlying of a
// rainbow description into one number per path: a weighted basket, optionally
// with its weighted members ranked, bounded per member and at basket level,
// relative to a forward-start reference (per member, for the basket, or
// against a floating strike) and aggregated over fixing dates. For barriers
// watched continuously it also draws the extremes over a time step by a
// Brownian-bridge rule. Every operation works on all paths at once; the
// owning pricing function calls it on one thread.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>

#include "Finance/Specification/RainbowUnderlyingSpec.h"
#include "Numerics/Grid/Grid1D.h"
#include "Numerics/LinearAlgebra/Matrix.h"

namespace Zureduzad {
namespace Finance {

class DayCounter;

namespace MonteCarlo {

class RainbowUnderlyingAggregator {
public:
    typedef Numerics::LinearAlgebra::Matrix Matrix;

    // descriptions[j] and offsets[j]: the state names and the spot column of
    // basket member j; threadRanges: the path shares, the last entry the
    // number of paths. Dates before the valuation date are replayed from the
    // specification's past fixings before the constructor returns.
    RainbowUnderlyingAggregator(const std::shared_ptr<const RainbowUnderlyingSpec>& spec,
                                const boost::posix_time::ptime& valDate, const DayCounter& dayCounter,
                                const std::vector<std::vector<std::string> >& descriptions,
                                const std::vector<std::size_t>& offsets, const Numerics::Grid::Grid1D& timeGrid,
                                const std::vector<std::size_t>& threadRanges);
    virtual ~RainbowUnderlyingAggregator();

    RainbowUnderlyingAggregator(const RainbowUnderlyingAggregator&) = delete;
    RainbowUnderlyingAggregator& operator=(const RainbowUnderlyingAggregator&) = delete;

    // Takes in the reference and fixing values of the dates at timeIndex.
    virtual void update(const Matrix& state, long timeIndex);
    // out[i]: the value of path i at timeIndex (pathCount() doubles).
    virtual void compute(double* out, const Matrix& state, long timeIndex);
    // value[i] holds the value at the previous node on entry and the value at
    // timeIndex on return; minimum and maximum get the extremes over the step
    // drawn from the log-uniform variates logUniforms[i] = ln(1 - u) <= 0.
    // cholesky: the factor of the simulation's current correlation matrix.
    // With an empty minimum or maximum only the value is computed (with the
    // same checks), for barriers whose levels no drawn extreme can reach.
    virtual void computeInclMinMax(double* value, double* minimum, double* maximum, const Matrix& state,
                                   long timeIndex, const double* logUniforms, const Matrix& cholesky);
    // Replays the dates before the valuation date from the past fixings.
    void handlePastFixings();

    std::size_t pathCount() const { return pathCount_; }
    std::size_t memberCount() const { return memberCount_; }
    const std::vector<long>& referenceIndices() const { return referenceIndices_; }
    const std::vector<long>& fixingIndices() const { return fixingIndices_; }
    // The time indices at which update() must be called: the reference
    // indices and the fixing indices after the last of them, ascending.
    std::vector<long> updateIndices() const;
    // Per path and member from the first reference date on (empty before:
    // every path then reads the common row, 1 or the weights of a worst-of).
    const Matrix& referenceFactors() const { return referenceFactors_; }
    // Per path from the first reference date on (empty before: 1 on every path).
    const std::vector<double>& basketReference() const { return basketReference_; }
    const std::vector<double>& timeAggregate() const { return timeAggregate_; }

protected:
    struct NoReplay {};
    // Everything but the replay of the past dates, for variants that check
    // more before replaying.
    RainbowUnderlyingAggregator(const std::shared_ptr<const RainbowUnderlyingSpec>& spec,
                                const boost::posix_time::ptime& valDate, const DayCounter& dayCounter,
                                const std::vector<std::vector<std::string> >& descriptions,
                                const std::vector<std::size_t>& offsets, const Numerics::Grid::Grid1D& timeGrid,
                                const std::vector<std::size_t>& threadRanges, NoReplay);

    // The basket value of every path into out.
    void computeU0(double* out, const Matrix& state) const;
    // The basket value relative to its reference, in place.
    void computeU1(double* values) const;
    // The Brownian-bridge extremes of one step from y to v for one path.
    static void bridgeExtremes(double& value, double& minimum, double& maximum, double y, double v,
                               double variance, double logUniform);

    std::shared_ptr<const RainbowUnderlyingSpec> udlSpec_;
    std::vector<std::vector<std::string> > memberDescriptions_;
    std::vector<std::size_t> memberOffsets_;
    std::vector<std::size_t> threadPathRanges_;
    std::size_t memberCount_ = 0;
    std::size_t pathCount_ = 0;
    std::vector<std::size_t> pastFixingPositions_;
    std::vector<long> referenceIndices_;
    std::vector<long> fixingIndices_;
    std::size_t referenceCursor_ = 0;
    std::size_t fixingCursor_ = 0;
    // The per-path factors, filled from the common row on first use.
    Matrix& referenceFactorsForWriting_();
    const double* factorRow_(std::size_t i) const {
        return referenceFactors_.size1() > 0 ? &referenceFactors_(i, 0) : unitFactors_.data();
    }
    double basketReferenceOf_(std::size_t i) const { return basketReference_.empty() ? 1.0 : basketReference_[i]; }

    Matrix referenceFactors_;
    std::vector<double> unitFactors_;
    std::vector<double> basketReference_;
    std::vector<double> scratch_;
    std::vector<double> timeAggregate_;
    std::vector<double> stepLengths_;
    // Per-path working copies of one path's weighted members for ranking.
    mutable std::vector<double> memberValues_;
    mutable std::vector<std::pair<double, double> > memberPairs_;
    std::vector<double> factorRowSums_;
};

// The pure worst-of: a_0 times the smallest member relative to its reference
// (the weights before the reference date); no offset, bounds or fixings.
class WorstOfAggregator : public RainbowUnderlyingAggregator {
public:
    WorstOfAggregator(const std::shared_ptr<const RainbowUnderlyingSpec>& spec,
                      const boost::posix_time::ptime& valDate, const DayCounter& dayCounter,
                      const std::vector<std::vector<std::string> >& descriptions,
                      const std::vector<std::size_t>& offsets, const Numerics::Grid::Grid1D& timeGrid,
                      const std::vector<std::size_t>& threadRanges);
    ~WorstOfAggregator() override;

    void update(const Matrix& state, long timeIndex) override;
    void compute(double* out, const Matrix& state, long timeIndex) override;
    void computeInclMinMax(double* value, double* minimum, double* maximum, const Matrix& state, long timeIndex,
                           const double* logUniforms, const Matrix& cholesky) override;
};

class RainbowUnderlyingAggregatorFactory {
public:
    // A WorstOfAggregator for the worst-of type, the general aggregator otherwise.
    static std::shared_ptr<RainbowUnderlyingAggregator> create(
        const std::shared_ptr<const RainbowUnderlyingSpec>& spec, const boost::posix_time::ptime& valDate,
        const DayCounter& dayCounter, const std::vector<std::vector<std::string> >& descriptions,
        const std::vector<std::size_t>& offsets, const Numerics::Grid::Grid1D& timeGrid,
        const std::vector<std::size_t>& threadRanges);
};

}  // namespace MonteCarlo
}  // namespace Finance
}  // namespace Zureduzad
