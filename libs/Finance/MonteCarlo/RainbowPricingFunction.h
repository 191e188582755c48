// Prices a rainbow description on the paths of the Monte Carlo path
// generator. Every payment of the product comes from its barriers: each
// watches one total underlying (made by an aggregator) over a window, and a
// hit or a window that ends without one books cash flows, which are
// discounted and summed per path when they fall due. initialize() turns the
// product's dates into grid indices and a schedule per grid node, so that
// each node touches only the aggregators and barriers due there. Functions
// of bumped scenarios share the base function's random variates, so every
// scenario sees the same barrier-crossing draws.
//
// Its members live in two units: RainbowPricingFunctionSchedule.cpp builds the
// schedule of the nodes (locateBarriers_, buildSchedule_, scheduleBarriers_,
// scheduleDraws_, scheduleSkippedValues_); RainbowPricingFunction.cpp holds the
// rest: set-up, memory needs, the step over the paths and the settlement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>

#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MonteCarlo/CashflowSlices.h"
#include "Finance/MonteCarlo/RainbowUnderlyingAggregators.h"
#include "Finance/PathGeneration/PricingFunction.h"
#include "Finance/Specification/RainbowSpecification.h"
#include "Numerics/Grid/Grid1D.h"
#include "Numerics/LinearAlgebra/Matrix.h"
#include "Utilities/matrixBool.h"
#include "Utilities/vectorBool.h"

namespace Zureduzad {
namespace Finance {

class DayCounter;

namespace MonteCarlo {

class RainbowPricingFunction : public PathGeneration::PricingFunction {
public:
    typedef Numerics::LinearAlgebra::Matrix Matrix;
    typedef RainbowBarrierSpec::CashFlow CashFlow;
    typedef std::vector<std::vector<std::size_t> > Schedule;

    // baseFunction: a function initialised and updated before this one whose
    // variates this one reads (empty: draws its own). cashflowDates: dates at
    // which the discounted payments are sliced, up to the first one not
    // before the product's expiry.
    RainbowPricingFunction(const boost::posix_time::ptime& valDate, const std::shared_ptr<const DayCounter>& dayCounter,
                           const std::shared_ptr<const RainbowSpecification>& spec,
                           const std::shared_ptr<const DiscountCurve>& discountCurve,
                           const std::shared_ptr<const RainbowPricingFunction>& baseFunction, double maxDelta,
                           const std::vector<boost::posix_time::ptime>& cashflowDates);
    ~RainbowPricingFunction() override;

    RainbowPricingFunction(const RainbowPricingFunction&) = delete;
    RainbowPricingFunction& operator=(const RainbowPricingFunction&) = delete;

    // stateOffsets and descriptions: one entry per process of the scenario,
    // in any order; each underlying id meets the process whose first state
    // is named "SPOT_" and the id.
    void initialize(const Matrix& state, const Numerics::Grid::Grid1D& timeGrid,
                    const std::vector<std::size_t>& stateOffsets,
                    const std::vector<std::vector<std::string> >& descriptions,
                    const std::vector<std::size_t>& threadRanges) override;
    // Called at every grid node.
    bool callAtSimTimesOnly() const override { return false; }
    // Brings the aggregators to node timeIndex, tests the barriers due there
    // path by path and pays the cash flows that fall due, discounted.
    void updateFwd(const Matrix& state, std::size_t timeIndex, const Matrix& cholesky) override;
    // The aggregates and the values per path, as initialize checks them.
    void addMemoryNeeds(std::vector<Utilities::MemoryLimit::Need>& needs, const Numerics::Grid::Grid1D& timeGrid,
                        std::size_t paths) const override;

    const std::vector<std::shared_ptr<RainbowUnderlyingAggregator> >& aggregators() const { return aggregators_; }
    const std::vector<std::pair<boost::posix_time::ptime, double> >& knownCashflows() const {
        return knownCashflows_;
    }
    const std::vector<boost::posix_time::ptime>& cashflowDates() const { return cashflowDates_; }
    const std::shared_ptr<CashflowSlices>& getCashflowSlices() const { return cashflowSlices_; }
    const std::vector<std::size_t>& cashflowBuckets() const { return cashflowBuckets_; }
    const Schedule& aggregatorUpdates() const { return aggregatorUpdates_; }
    const Schedule& continuousBarriers() const { return continuousBarriers_; }
    const Schedule& minMaxAggregators() const { return minMaxAggregators_; }
    const Schedule& discreteBarriers() const { return discreteBarriers_; }
    const Schedule& computeAggregators() const { return computeAggregators_; }
    const Schedule& windowEndBarriers() const { return windowEndBarriers_; }
    const std::vector<long>& payIndices() const { return payIndices_; }
    const std::vector<double>& discountFactors() const { return discountFactors_; }
    const Matrix& udlValues() const { return udlValues_; }
    const Matrix& udlMins() const { return udlMins_; }
    const Matrix& udlMaxs() const { return udlMaxs_; }
    // The cash flows path i keeps for later payment, in booking order.
    const std::vector<CashFlow>& pathCashflows(std::size_t path) const;
    const Utilities::vectorBool& pastHits() const { return pastHits_; }
    const Utilities::matrixBool& barrierHits() const { return barrierHits_; }
    const Utilities::matrixBool& activeBarriers() const { return activeBarriers_; }
    // The variates of the last node with a continuously watched barrier.
    const std::vector<double>& logUniforms() const { return *logUniforms_; }

private:
    static constexpr std::size_t notOnGrid = static_cast<std::size_t>(-1);
    struct LayoutOnly {};
    // A copy of other's product, dates and known cash flows, without its
    // checks, for laying out the schedule on a grid; it holds nothing per path.
    RainbowPricingFunction(const RainbowPricingFunction& other, LayoutOnly);
    // The grid nodes of each barrier's start, end, observations and payment,
    // on timeGrid_.
    void locateBarriers_();
    // The names of the two needs initialize checks for paths paths.
    std::string aggregatesNeed_(std::size_t paths) const;
    std::string valuesNeed_(std::size_t paths) const;
    // The grid node of a date (within 1e-10 years), notOnGrid when no node lies there.
    std::size_t nodeOf_(const boost::posix_time::ptime& date) const;
    // Per node, on the barriers located: the barriers to test and the
    // aggregators to update (scheduleBarriers_), the aggregators whose
    // extremes are drawn (scheduleDraws_) and the value-only ones that may be
    // skipped (scheduleSkippedValues_). Lists per node and barrier (part of
    // the grid's need of the path generator), nothing per path.
    void buildSchedule_();
    void scheduleBarriers_();
    void scheduleDraws_();
    void scheduleSkippedValues_();
    // The parts of initialize, in their order, with what each holds.
    // The grid's nodes and the shares' path ranges, checked against the
    // state; returns the paths. Values per node.
    std::size_t takeGrid_(const Matrix& state, const Numerics::Grid::Grid1D& timeGrid,
                          const std::vector<std::size_t>& stateOffsets,
                          const std::vector<std::vector<std::string> >& descriptions,
                          const std::vector<std::size_t>& threadRanges);
    // The cash flows known before the valuation date on their nodes, and the
    // count of pending flows due per node. Values per flow and node.
    std::vector<CashFlow> knownFlowsOnTheGrid_(std::size_t paths);
    // The aggregators of the total underlyings, which keep their values per
    // path (the aggregates' need, checked here before they are made).
    void makeAggregators_(const Numerics::Grid::Grid1D& timeGrid, const std::vector<std::size_t>& stateOffsets,
                          const std::vector<std::vector<std::string> >& descriptions, std::size_t paths);
    // The paid cash flows' slices, a row of paths per payment date (part of
    // the values' need).
    void makeCashflowSlices_(std::size_t paths);
    // The total underlyings' values per path, their extremes where some node
    // draws them, and the results; whether any node draws (part of the
    // values' need).
    bool makePathValues_(std::size_t paths);
    // Every path's barrier flags at the valuation date: the barriers' own,
    // changed by the links of the past hits (part of the values' need).
    void setStartActivity_(std::size_t paths);
    // The variates of the drawn extremes: a value per path of their own,
    // those of the base function, or none when nothing draws (part of the
    // values' need).
    void takeLogUniforms_(bool draws, std::size_t paths);
    // Per total underlying with fixings on the valuation day, a copy of the
    // state with them: held until node 0 is done.
    void setValuationDayStates_(const Matrix& state, std::size_t paths);
    // The parts of updateFwd: the aggregators brought to the node (and the
    // variates drawn there); for path i the barriers due at the node tested,
    // the cash flows booked settled (paid at once, or kept on the path's
    // list, which grows by them) and the kept flows due paid. Nothing is
    // allocated but the growth of a path's list of kept flows.
    void updateAggregators_(const Matrix& state, std::size_t timeIndex, const Matrix& cholesky);
    void testBarriersOfPath_(std::size_t i, std::size_t timeIndex, double f, std::vector<double>* slice);
    void settle_(std::size_t i, std::size_t timeIndex, double f, std::vector<double>* slice);
    void payDueFlows_(std::size_t i, std::size_t timeIndex, double f, std::vector<double>* slice);
    // The heap blocks that `paths` paths hold once set up: their results,
    // values, extremes, barrier flags and the lists of cash flows they keep
    // (knownFlows known before the valuation date, on every path, and the
    // deferred ones); read after the schedule is built.
    std::vector<Utilities::MemoryLimit::Blocks> valueBlocks_(std::size_t paths, std::size_t knownFlows) const;
    // The heap block of the list of cash flows a path keeps for later; 0
    // when no path keeps one.
    double listBlockBytes_(std::size_t knownFlows) const;
    // The heap blocks that the aggregators keep for `paths` paths.
    std::vector<Utilities::MemoryLimit::Blocks> aggregateBlocks_(std::size_t paths) const;
    // The most flows booked at barriers that pay later that one path holds
    // at one node: an estimate, not a bound (barriers tested once at one node
    // on one underlying count as their most overlapping level ranges).
    std::size_t mostDeferredFlowsAtOnce_() const;

    std::shared_ptr<const RainbowSpecification> spec_;
    std::vector<std::shared_ptr<RainbowUnderlyingAggregator> > aggregators_;
    std::vector<std::pair<boost::posix_time::ptime, double> > knownCashflows_;
    Matrix udlValues_, udlMins_, udlMaxs_;
    std::vector<std::vector<CashFlow> > pathCashflows_;
    Utilities::vectorBool pastHits_;
    Utilities::matrixBool barrierHits_;
    Utilities::matrixBool activeBarriers_;
    Schedule aggregatorUpdates_, continuousBarriers_, minMaxAggregators_, discreteBarriers_, computeAggregators_,
        windowEndBarriers_;
    std::vector<long> startIndices_, endIndices_;
    std::vector<std::vector<long> > observationIndices_;
    std::vector<long> payIndices_;
    std::shared_ptr<const RainbowPricingFunction> baseFunction_;
    std::shared_ptr<const DiscountCurve> discountCurve_;
    std::vector<double> discountFactors_;
    std::vector<double> ownLogUniforms_;
    const std::vector<double>* logUniforms_ = &ownLogUniforms_;
    std::mt19937 rng_;
    double maxDelta_ = 0.0;
    std::vector<double> timeGrid_;
    long lastIndex_ = -1;
    std::vector<boost::posix_time::ptime> cashflowDates_;
    std::vector<std::size_t> cashflowBuckets_;
    std::shared_ptr<CashflowSlices> cashflowSlices_;
    std::vector<std::vector<std::size_t> > udlStateOffsets_;
    std::vector<std::vector<std::vector<std::string> > > udlDescriptions_;
    // Per total underlying: the state at the valuation date with its members'
    // spots replaced by their fixings of the valuation day, or an empty matrix
    // when that day has no fixing. Read at node 0 only, then released.
    std::vector<Matrix> valuationDayStates_;
    // Per barrier: watched continuously, no drawn extreme can reach its
    // levels (the minimum never falls below 1e-10, the maximum never rises
    // above 1e100), so only the value of its total underlying is needed.
    std::vector<char> unreachable_;
    // Per node, from minMaxAggregators_: the aggregators whose extremes are
    // drawn and those only some unreachable barrier watches; and whether the
    // node draws variates at all.
    Schedule bridgeAggregators_, valueAggregators_;
    std::vector<char> drawsAt_;
    // Per node: the continuous barriers tested there (unreachable ones only
    // where their total underlying's value is computed), and whether the
    // value-only aggregators of the node may be skipped because nothing reads
    // their values before the next node computes them again.
    Schedule testedContinuous_;
    // Per node: the number of pending cash flows (all paths) that fall due
    // there; a node with none and no barrier to test leaves the paths alone.
    std::vector<std::uint64_t> dueAt_;
    // The cash flows one barrier books for one path, before they are paid or
    // kept; reused so that booking allocates nothing per path.
    std::vector<CashFlow> booked_;
};

}  // namespace MonteCarlo
}  // namespace Finance
}  // namespace Zureduzad
