#include "Finance/PathGeneration/PathGenerator.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <list>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>

#include "Utilities/Exception.h"
#include "Utilities/Log.h"
#include "Utilities/MemoryLimit.h"

namespace Zureduzad {
namespace Finance {
namespace PathGeneration {

using Numerics::LinearAlgebra::Matrix;

namespace {

// Doubles kept per point of the time grid by the generator itself (the grid,
// the checkpoint schedule) and by a scenario's pricing function (its
// discount factors and the per-node lists of its barriers and aggregators).
constexpr double kPathGeneratorValuesPerTimePoint = 4.0;
constexpr double kPathGeneratorFunctionValuesPerTimePoint = 32.0;

// Worker count of every generator made from now on, 0 for the machine's.
std::atomic<std::size_t> pathGeneratorWorkerOverride{0};

// Threads that run the shares of a generator: the caller's and the pool's
// workers, at most one per share and, unless overridden, at most the
// processors the process may use (its affinity and its container's CPU
// quota). The shares themselves (their paths and seeds) follow maxNumThreads
// alone, so the count never changes a result.
std::size_t pathGeneratorWorkerCount(std::size_t shares) {
    std::size_t workers = pathGeneratorWorkerOverride.load();
    if (workers == 0) workers = Numerics::ThreadParallelization::availableProcessors();
    return std::min(shares, workers);
}

// Runs the jobs of the shares first, first + stride, ... in that order on one
// thread; the first error ends the group.
class PathGeneratorShareGroup : public Numerics::ThreadParallelization::Job {
public:
    PathGeneratorShareGroup(const std::vector<std::shared_ptr<Numerics::ThreadParallelization::Job> >* jobs,
                            std::size_t first, std::size_t stride)
        : jobs_(jobs), first_(first), stride_(stride) {}
    void doJob() override {
        for (std::size_t t = first_; t < jobs_->size(); t += stride_) (*jobs_)[t]->doJob();
    }

private:
    const std::vector<std::shared_ptr<Numerics::ThreadParallelization::Job> >* jobs_;
    std::size_t first_, stride_;
};

// The large per-path matrices of finished generators, kept for the next
// generator that needs as many numbers: the first touch of fresh pages (a
// page fault each, dearer still under virtualisation) can cost more than
// simulating a few steps into them, and pricings often repeat one size.
// At most kLimit bytes are kept; the oldest go first. Shared by all threads.
class PathGeneratorMatrixStore {
public:
    static PathGeneratorMatrixStore& instance() {
        // Never destroyed, so that generators released during static
        // destruction still find it.
        static PathGeneratorMatrixStore* store = new PathGeneratorMatrixStore();
        return *store;
    }

    // Sizes m to rows by cols, with the storage of a kept matrix of that
    // many numbers when there is one. The values are left undefined.
    void take(Matrix& m, std::size_t rows, std::size_t cols) {
        const std::size_t n = rows * cols;
        if (n * sizeof(double) >= kSmallest) {
            std::lock_guard<std::mutex> lock(mutex_);
            for (auto it = kept_.begin(); it != kept_.end(); ++it)
                if (it->data().size() == n) {
                    m.swap(*it);
                    kept_.erase(it);
                    bytes_ -= n * sizeof(double);
                    break;
                }
        }
        m.resize(rows, cols, false);
    }

    // The values of the matrices that take would hand out from the kept ones
    // now for count matrices of n numbers each, per (n, count), each kept
    // matrix once: storage the process holds already.
    double keptValuesFor(const std::vector<std::pair<std::size_t, double> >& matrices) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<const Matrix*> used;
        double values = 0.0;
        for (const auto& [n, count] : matrices) {
            if (n * sizeof(double) < kSmallest) continue;
            double found = 0.0;
            for (const Matrix& k : kept_) {
                if (!(found < count)) break;
                if (k.data().size() != n || std::find(used.begin(), used.end(), &k) != used.end()) continue;
                used.push_back(&k);
                found += 1.0;
            }
            values += found * static_cast<double>(n);
        }
        return values;
    }

    // Takes over the storage of m (which is left empty), unless keeping it
    // would itself need memory that is not there: m then keeps it.
    void give(Matrix& m) noexcept {
        const std::size_t bytes = m.data().size() * sizeof(double);
        if (bytes < kSmallest || bytes > kLimit) return;
        std::lock_guard<std::mutex> lock(mutex_);
        try {
            kept_.emplace_back();
        } catch (...) {
            return;
        }
        kept_.back().swap(m);
        bytes_ += bytes;
        while (bytes_ > kLimit) {
            bytes_ -= kept_.front().data().size() * sizeof(double);
            kept_.pop_front();
        }
    }

private:
    static constexpr std::size_t kSmallest = std::size_t(1) << 16;
    static constexpr std::size_t kLimit = std::size_t(1) << 27;
    std::mutex mutex_;
    std::list<Matrix> kept_;
    std::size_t bytes_ = 0;
};

// The sums of the reduction over the paths first .. end - 1 of every
// pricing function's results: sum r_j and sum r_j r_k, in extended precision
// and path order, each product formed in double.
class PathGeneratorReductionJob : public Numerics::ThreadParallelization::Job {
public:
    PathGeneratorReductionJob(const std::vector<const double*>& results, std::size_t first, std::size_t end)
        : results_(results),
          first_(first),
          end_(end),
          sums_(results.size(), 0.0L),
          products_(results.size() * results.size(), 0.0L) {}
    void doJob() override {
        const std::size_t n = results_.size();
        if (n == 1) {
            // The usual case in registers.
            const double* r = results_[0];
            long double sum = 0.0L, product = 0.0L;
            for (std::size_t l = first_; l < end_; ++l) {
                sum += r[l];
                product += static_cast<long double>(r[l] * r[l]);
            }
            sums_[0] = sum;
            products_[0] = product;
            return;
        }
        for (std::size_t l = first_; l < end_; ++l)
            for (std::size_t j = 0; j < n; ++j) {
                const double x = results_[j][l];
                sums_[j] += x;
                for (std::size_t k = 0; k < n; ++k) products_[j * n + k] += static_cast<long double>(x * results_[k][l]);
            }
    }
    const std::vector<long double>& sums() const { return sums_; }
    const std::vector<long double>& products() const { return products_; }

private:
    std::vector<const double*> results_;
    std::size_t first_, end_;
    std::vector<long double> sums_, products_;
};


}  // namespace

// The grid's, the paths' state's, and the new worker threads' stacks' and
// heaps' needs, on the grid made.
std::vector<Utilities::MemoryLimit::Need> PathGenerator::ownMemoryNeeds_(const std::vector<double>& simDates,
                                                                        const PathGeneratorParameter& param) const {
    const std::size_t m = simDates.size();
    const std::size_t nThr = static_cast<std::size_t>(param.maxNumThreads);
    const std::size_t nSim = static_cast<std::size_t>(param.numberOfSimulations);
    // What every point of the grid costs: the processes' tables, the grid
    // and the checkpoint schedule here, the steps of each generator's clone
    // per share, and the tables per point that each scenario's pricing
    // function keeps.
    double perPoint = kPathGeneratorValuesPerTimePoint + static_cast<double>(nThr * rngs_.size()) +
                      kPathGeneratorFunctionValuesPerTimePoint * static_cast<double>(scenarios_.size());
    double shared = 0.0;
    for (const auto& process : processes_) {
        perPoint += process->valuesPerTimePoint();
        shared = std::max(shared, process->sharedValues(timeGrid_));
    }
    std::ostringstream span;
    span << simDates[m - 1] - simDates[0];
    const Utilities::MemoryLimit::Need grid{
        static_cast<double>(timeGrid_.size()) * perPoint + shared, sizeof(double),
        "PathGenerator: the time grid of " + std::to_string(timeGrid_.size()) + " points (numberOfTimeStepsPerYear " +
            std::to_string(param.numberOfTimeStepsPerYear) + " over " + span.str() + " years) for " +
            std::to_string(processes_.size()) + " processes"};
    // Every path keeps its rows: the auxiliary values, the state (twice when
    // processes cannot step in place) and one state for each checkpoint after
    // the first, less the matrices that earlier generators left for reuse.
    // The scenario state is made when it is asked for.
    const std::vector<std::pair<std::size_t, double> > stateMatrices{
        {nSim * std::max<std::size_t>(1, auxDimension_), 1.0},
        {nSim * stateDimension_, (inPlace_ ? 1.0 : 2.0) + static_cast<double>(param.numberOfCheckpoints - 1)}};
    double stateValues = 0.0;
    for (const auto& [n, count] : stateMatrices) stateValues += count * static_cast<double>(n);
    Utilities::MemoryLimit::Need state{
        stateValues - PathGeneratorMatrixStore::instance().keptValuesFor(stateMatrices), sizeof(double),
        "PathGenerator: the state of " + std::to_string(nSim) + " paths (numberOfSimulations) with " +
            std::to_string(param.numberOfCheckpoints) + " checkpoints (numberOfCheckpoints)"};
    // A matrix a block.
    for (const auto& [n, count] : stateMatrices) state.blocks.push_back({count, sizeof(double) * static_cast<double>(n)});
    // The workers of the idle pool leased keep their stacks and heaps from
    // an earlier pricing; new workers map a stack each and, at their first
    // allocation, reserve a heap each (while the allocator makes more heaps).
    const std::size_t fresh = threadPool_ ? 0 : workers_ - 1;
    const std::string threads = std::to_string(fresh) + " new worker threads (maxNumThreads " + std::to_string(nThr) + ")";
    Utilities::MemoryLimit::Need stacks{static_cast<double>(fresh), Numerics::ThreadParallelization::threadAddressSpace(),
                                        "PathGenerator: the stacks of " + threads, Utilities::MemoryLimit::Kind::stack};
    stacks.touchedBytes = static_cast<double>(fresh) * Numerics::ThreadParallelization::threadTouchedBytes();
    stacks.unit = "stacks";
    stacks.nextStep = "use fewer threads (maxNumThreads)";
    const double heapBytes = Utilities::MemoryLimit::threadHeapBytes();
    Utilities::MemoryLimit::Need heaps{Utilities::MemoryLimit::threadHeapsBytes(static_cast<double>(fresh)) / heapBytes,
                                       heapBytes, "PathGenerator: the heaps of " + threads,
                                       Utilities::MemoryLimit::Kind::reservedHeap};
    heaps.unit = "heaps of address space that the allocator reserves";
    heaps.nextStep = "use fewer threads (maxNumThreads), or let the allocator share fewer heaps among the threads "
                     "(MALLOC_ARENA_MAX=2 in the environment before the process starts)";
    return {grid, state, stacks, heaps};
}

// The paths' state from the matrices earlier generators left, the
// checkpoints' states and generators, and the shares' random buffers.
void PathGenerator::allocateState_(std::size_t nSim, std::size_t nThr, const PathGeneratorParameter& param) {
    PathGeneratorMatrixStore& store = PathGeneratorMatrixStore::instance();
    store.take(aux_, nSim, std::max<std::size_t>(1, auxDimension_));
    store.take(stateA_, nSim, stateDimension_);
    if (!inPlace_) store.take(stateB_, nSim, stateDimension_);

    const std::size_t nCheck = static_cast<std::size_t>(param.numberOfCheckpoints);
    checkpointStates_.resize(nCheck);
    for (std::size_t c = 1; c < nCheck; ++c) store.take(checkpointStates_[c], nSim, stateDimension_);
    checkpointRngs_.assign(nCheck, std::vector<std::vector<std::shared_ptr<ProcessRandomNumberGenerator> > >(nThr));
    for (auto& slot : checkpointRngs_)
        for (std::size_t t = 0; t < nThr; ++t) slot[t].resize(threadRngs_[t].size());
    checkpointSchedule_ = std::make_shared<Numerics::Optimization::CheckPointSchedule>(
        timeGrid_.size(), nCheck, std::vector<std::uint64_t>(), false);

    // Each buffer keeps a cache line free on both sides, so that shares never
    // write into one line.
    randomBuffers_.assign(nThr, std::vector<double>(pathBlock_ * rngs_.size() * rngDimension_ + 2 * bufferPad_, 0.0));
}

PathGenerator::PathGenerator(const std::vector<Scenario>& scenarios, const std::vector<double>& simDates,
                             const PathGeneratorParameter& param,
                             const std::vector<std::shared_ptr<PricingFunction> >& pricingFunctions) {
    checkParameters_(simDates, param);
    const std::size_t nThr = static_cast<std::size_t>(param.maxNumThreads);
    const std::size_t nSim = static_cast<std::size_t>(param.numberOfSimulations);
    mergeProcesses_(takeScenarios_(scenarios), nSim);
    buildTimeGrid_(simDates, param);
    inPlace_ = true;
    for (const auto& process : processes_) inPlace_ = inPlace_ && process->simulateCanWorkInPlace();
    workers_ = pathGeneratorWorkerCount(nThr);
    // An idle pool of as many workers is taken now, so that the memory of
    // its workers is not counted and no other generator takes it before
    // this one starts; new workers start once their memory is checked.
    threadPool_ = Numerics::ThreadParallelization::leaseIdle(workers_ - 1);
    const std::vector<Utilities::MemoryLimit::Need> own = ownMemoryNeeds_(simDates, param);
    const Utilities::MemoryLimit::Need &gridNeed = own[0], &stateNeed = own[1];
    // These and the pricing functions' values are checked together before
    // any of them is allocated, then each again as it is: the grid as made
    // (the refinements add points to those asked for), before anything is
    // set on it.
    std::vector<Utilities::MemoryLimit::Need> needs(own);
    for (const auto& f : pricingFunctions)
        if (f) f->addMemoryNeeds(needs, timeGrid_, nSim);
    Utilities::MemoryLimit::requireAll(needs);
    Utilities::MemoryLimit::require(gridNeed);
    placeSimDates_(simDates);
    setUpShares_(nThr, nSim);
    Utilities::MemoryLimit::require(stateNeed);
    allocateState_(nSim, nThr, param);
    timeIndex_ = -1;
    simDateIndex_ = -1;
    for (std::size_t t = 0; t < nThr; ++t) jobs_.push_back(std::make_shared<stepSingleJob_>(this, &stateA_, t));
    Utilities::MemoryLimit::require(own[2]);
    Utilities::MemoryLimit::require(own[3]);
    for (std::size_t w = 0; w < workers_; ++w)
        workerJobs_.push_back(std::make_shared<PathGeneratorShareGroup>(&jobs_, w, workers_));
    if (!threadPool_) threadPool_ = Numerics::ThreadParallelization::lease(workers_ - 1);
    step0();
}

PathGenerator::~PathGenerator() {
    // The workers finish before anything they read is released; the pool
    // goes back to the process for the next generator.
    threadPool_.reset();
    PathGeneratorMatrixStore& store = PathGeneratorMatrixStore::instance();
    store.give(stateA_);
    store.give(stateB_);
    store.give(aux_);
    store.give(scenarioState_);
    for (Matrix& m : checkpointStates_) store.give(m);
}

bool PathGenerator::equalProcesses(std::size_t s1, std::size_t s2, std::size_t p, EqualityMemo& memo) const {
    const auto key = std::make_tuple(s1, s2, p);
    const auto it = memo.find(key);
    if (it != memo.end()) return it->second >= 0;
    const bool equal = scenarios_[s1].processes[p] == scenarios_[s2].processes[p] &&
                       scenarios_[s1].rng == scenarios_[s2].rng;
    memo[key] = equal ? 0 : -1;
    return equal;
}

char PathGenerator::currentBuffer() const {
    if (currentState_ == &stateA_) return 'A';
    if (currentState_ == &stateB_) return 'B';
    return 'C';
}

void PathGenerator::buildStart_() {
    startRow_.assign(stateDimension_, 0.0);
    startAuxRow_.assign(aux_.size2(), 0.0);
    for (std::size_t u = 0; u < processes_.size(); ++u)
        processes_[u]->getInitialState(startRow_.data() + stateOffsets_[u]);
    for (std::size_t u = 0; u < processes_.size(); ++u)
        processes_[u]->getAux(startAuxRow_.data() + auxOffsets_[u], startRow_.data() + stateOffsets_[u], 0);
    for (std::size_t t = 0; t + 1 < threadRanges_.size(); ++t) static_cast<stepSingleJob_*>(jobs_[t].get())->setStart();
    runJobs_();
}

void PathGenerator::fillStartShare_(std::size_t t) {
    // Plain loops: a copy call per row would cost more than the row.
    const std::size_t first = threadRanges_[t], end = threadRanges_[t + 1];
    // Without auxiliary values the one column of aux_ is never read.
    const std::size_t width = stateDimension_, auxWidth = auxDimension_ == 0 ? 0 : startAuxRow_.size();
    if (first >= end) return;
    double* rows = &stateA_.data()[0] + first * width;
    const double* start = startRow_.data();
    for (std::size_t i = 0; i < end - first; ++i)
        for (std::size_t k = 0; k < width; ++k) rows[i * width + k] = start[k];
    if (auxWidth == 0) return;
    double* auxRows = &aux_.data()[0] + first * auxWidth;
    const double* startAux = startAuxRow_.data();
    for (std::size_t i = 0; i < end - first; ++i)
        for (std::size_t k = 0; k < auxWidth; ++k) auxRows[i * auxWidth + k] = startAux[k];
}

void PathGenerator::cloneRngsInto_(std::size_t slot) {
    for (std::size_t t = 0; t < threadRngs_.size(); ++t)
        for (std::size_t j = 0; j < threadRngs_[t].size(); ++j)
            checkpointRngs_[slot][t][j] = threadRngs_[t][j].second->clone();
}

void PathGenerator::step0() {
    buildStart_();
    timeIndex_ = 0;
    simDateIndex_ = 0;
    checkpointCount_ = 0;
    currentSchedule_ = &checkpointSchedule_->getForwardSchedule();
    currentSchedule_->cursor = 0;  // a schedule may have been walked by an earlier sweep
    currentState_ = &stateA_;
    if (currentSchedule_->snapshot(0)) cloneRngsInto_(0);
}

void PathGenerator::stepSingle() {
    ZUR_REQUIRE(timeIndex_ >= 0, "ERROR step0() not called");
    ZUR_REQUIRE(static_cast<std::size_t>(timeIndex_) + 1 < timeGrid_.size(), "ERROR step beyond time grid");
    Matrix* target = &stateA_;
    if (!inPlace_ && currentState_ == &stateA_) target = &stateB_;
    const std::size_t next = static_cast<std::size_t>(timeIndex_) + 1;
    if (currentSchedule_->snapshot(next)) {
        ++checkpointCount_;
        if (checkpointCount_ >= checkpointStates_.size()) {
            timeIndex_ = -1;
            ZUR_THROW("Stack overflow !");
        }
        target = &checkpointStates_[checkpointCount_];
    }
    runShares_(target, next - 1, next);
    ++timeIndex_;
    if (static_cast<std::size_t>(timeIndex_) < timeGrid_.size() &&
        static_cast<std::size_t>(simDateIndex_) + 1 < simDateIndices_.size() &&
        static_cast<std::size_t>(timeIndex_) == simDateIndices_[simDateIndex_ + 1])
        ++simDateIndex_;
    if (currentSchedule_->snapshot(static_cast<std::size_t>(timeIndex_))) cloneRngsInto_(checkpointCount_);
    currentState_ = target;
}

void PathGenerator::runShares_(Matrix* target, std::size_t from, std::size_t to) {
    for (std::size_t t = 0; t + 1 < threadRanges_.size(); ++t)
        static_cast<stepSingleJob_*>(jobs_[t].get())->setSteps(target, from, to);
    runJobs_();
}

void PathGenerator::leaseLivePool_() {
    // A generator built before a fork() and used in the child finds no
    // workers there: it takes a pool of this process.
    if (!threadPool_->workersAlive()) threadPool_ = Numerics::ThreadParallelization::lease(workers_ - 1);
}

void PathGenerator::setWorkerCountOverride(std::size_t workers) { pathGeneratorWorkerOverride.store(workers); }

std::exception_ptr PathGenerator::runOnWorkers_(std::vector<std::shared_ptr<Numerics::ThreadParallelization::Job> >& groups) {
    std::exception_ptr error;
    leaseLivePool_();
    for (std::size_t w = 1; w < groups.size(); ++w) threadPool_->startJob(groups[w], w - 1);
    try {
        groups[0]->doJob();
    } catch (...) {
        error = std::current_exception();
    }
    try {
        threadPool_->wait();
    } catch (...) {
        if (!error) error = std::current_exception();
    }
    return error;
}

void PathGenerator::runJobs_() {
    abort_.store(false, std::memory_order_relaxed);
    const std::exception_ptr error = runOnWorkers_(workerJobs_);
    if (error) {
        // The paths are only partly stepped: the generator must start again.
        timeIndex_ = -1;
        std::rethrow_exception(error);
    }
}

void PathGenerator::stepSingle_(Matrix* target, std::size_t t) {
    const std::size_t e = static_cast<std::size_t>(timeIndex_);
    stepShare_(target, t, e, e + 1);
}

void PathGenerator::stepShare_(Matrix* target, std::size_t t, std::size_t from, std::size_t to) {
    ZUR_REQUIRE(t < threadRanges_.size() - 1, "ERROR illegal thread number");
    try {
        auto& rngs = threadRngs_[t];
        const auto& access = stateAccess_[t];
        const std::size_t width = rngs_.size() * rngDimension_;
        double* buffer = randomBuffers_[t].data() + bufferPad_;
        const std::size_t auxWidth = aux_.size2();
        double* newRows = &target->data()[0];
        double* auxRows = &aux_.data()[0];
        const std::size_t end = threadRanges_[t + 1];
        for (std::size_t e = from; e < to; ++e) {
            // Later steps of a joint run read what the earlier ones wrote in place.
            const double* oldRows = e == from ? &currentState_->data()[0] : newRows;
            for (std::size_t j = 0; j < rngs.size(); ++j) rngs[j].second->setTime(e, access[j]);
            for (std::size_t first = threadRanges_[t]; first < end; first += pathBlock_) {
                if (abort_.load(std::memory_order_relaxed)) return;
                const std::size_t count = std::min(pathBlock_, end - first);
                for (std::size_t j = 0; j < rngs.size(); ++j)
                    rngs[j].second->drawPaths(buffer + j * rngDimension_, width, first, count, access[j]);
                for (std::size_t u = 0; u < processes_.size(); ++u)
                    processes_[u]->simulatePaths(newRows + first * stateDimension_, oldRows + first * stateDimension_,
                                                 stateDimension_, auxRows + first * auxWidth + auxOffsets_[u],
                                                 auxWidth, processOffsets_[u], e, buffer + randomOffsets_[u], width,
                                                 count);
            }
        }
    } catch (...) {
        abort_.store(true, std::memory_order_relaxed);
        throw;
    }
}

bool PathGenerator::canRunStepsTogether_(std::size_t j) const {
    if (!inPlace_ || currentState_ != &stateA_ || timeIndex_ < 0) return false;
    const std::size_t from = static_cast<std::size_t>(timeIndex_);
    if (j <= from + 1) return false;
    const auto& shots = currentSchedule_->snapshotSteps;
    const auto it = std::lower_bound(shots.begin(), shots.end(), static_cast<std::uint64_t>(from + 1));
    return it == shots.end() || *it > j;
}

void PathGenerator::step() {
    ZUR_REQUIRE(simDateIndex_ >= 0 && static_cast<std::size_t>(simDateIndex_) + 1 < simDateIndices_.size(),
                "ERROR step beyond time grid");
    const std::size_t j = simDateIndices_[simDateIndex_ + 1];
    if (canRunStepsTogether_(j)) {
        // Between two dates nothing runs on the caller's thread: every share
        // steps its own paths to the date without waiting for the others,
        // drawing the same numbers in the same order as step by step.
        runShares_(&stateA_, static_cast<std::size_t>(timeIndex_), j);
        timeIndex_ = static_cast<int>(j);
        ++simDateIndex_;
        return;
    }
    while (timeIndex_ >= 0 && static_cast<std::size_t>(timeIndex_) < j) stepSingle();
}

void PathGenerator::statePerPath_(double* out, std::size_t s, std::size_t path) const {
    const double* row = &currentState_->data()[path * stateDimension_];
    const std::vector<std::size_t>& map = processMap_[s];
    for (std::size_t p = 0; p < numProcesses_; ++p) {
        const std::size_t width = scenarioStateOffsets_[p + 1] - scenarioStateOffsets_[p];
        const double* from = row + stateOffsets_[map[p]];
        std::copy(from, from + width, out + scenarioStateOffsets_[p]);
    }
}

void PathGenerator::statePerPath(std::vector<double>& out, std::size_t s, std::size_t path) const {
    out.resize(scenarioStateDimension_);
    statePerPath_(out.data(), s, path);
}

const Matrix& PathGenerator::state(std::size_t s) {
    ZUR_REQUIRE(s < scenarios_.size(), "Error illegal scenario index " << s);
    const std::size_t nSim = threadRanges_.back();
    if (scenarioState_.size1() != nSim || scenarioState_.size2() != scenarioStateDimension_) {
        // Less a matrix that an earlier generator left for reuse.
        PathGeneratorMatrixStore& store = PathGeneratorMatrixStore::instance();
        const std::size_t n = nSim * scenarioStateDimension_;
        Utilities::MemoryLimit::require(static_cast<double>(n) - store.keptValuesFor({{n, 1.0}}), sizeof(double),
                                        "PathGenerator: the scenario state of " + std::to_string(nSim) +
                                            " paths (numberOfSimulations)");
        store.take(scenarioState_, nSim, scenarioStateDimension_);
    }
    for (std::size_t i = 0; i < scenarioState_.size1(); ++i)
        statePerPath_(&scenarioState_.data()[i * scenarioStateDimension_], s, i);
    return scenarioState_;
}

void PathGenerator::stepBackSingle() {
    ZUR_REQUIRE(timeIndex_ > 0, "Error try to step back before t=0");
    --timeIndex_;
    const std::size_t k = static_cast<std::size_t>(timeIndex_);
    currentSchedule_ = &checkpointSchedule_->getBackwardSchedule(k);
    currentSchedule_->cursor = 0;
    ZUR_REQUIRE(static_cast<std::int32_t>(currentSchedule_->goToStep) == static_cast<std::int32_t>(k),
                "Error something is wrong ! 1 ");
    const std::size_t start = static_cast<std::size_t>(currentSchedule_->restoreStep);
    if (checkpointCount_ == 0) {
        buildStart_();
        currentState_ = &stateA_;
    } else {
        currentState_ = &checkpointStates_[checkpointCount_];
        const std::size_t auxWidth = aux_.size2();
        for (std::size_t i = 0; i < currentState_->size1(); ++i) {
            const double* row = &currentState_->data()[i * stateDimension_];
            double* auxRow = &aux_.data()[i * auxWidth];
            for (std::size_t u = 0; u < processes_.size(); ++u)
                processes_[u]->getAux(auxRow + auxOffsets_[u], row + stateOffsets_[u], start);
        }
    }
    for (std::size_t t = 0; t < threadRngs_.size(); ++t)
        for (std::size_t j = 0; j < threadRngs_[t].size(); ++j) {
            const auto& stored = checkpointRngs_[checkpointCount_][t][j];
            ZUR_REQUIRE(stored, "Error no generator stored at checkpoint " << checkpointCount_);
            threadRngs_[t][j].second = stored->clone();
        }
    timeIndex_ = static_cast<int>(start);
    if (simDateIndex_ >= 0 && static_cast<std::size_t>(timeIndex_) < simDateIndices_[simDateIndex_]) {
        while (simDateIndex_ >= 0 && simDateIndices_[simDateIndex_] > static_cast<std::size_t>(timeIndex_))
            --simDateIndex_;
    }
    for (std::size_t step = start + 1; step <= k; ++step) stepSingle();
    if (currentSchedule_->goToStep == currentSchedule_->restoreStep && checkpointCount_ > 0) --checkpointCount_;
    // Back at the start, with the generators where they started: the state is
    // that of step0(), which also takes the start's checkpoint again so that
    // a new forward sweep repeats the paths.
    if (timeIndex_ == 0) step0();
}

void PathGenerator::stepBack() {
    ZUR_REQUIRE(simDateIndex_ > 0, "ERROR back step before time grid");
    const std::size_t previous = simDateIndices_[simDateIndex_ - 1];
    while (timeIndex_ > 0 && static_cast<std::size_t>(timeIndex_) > previous) stepBackSingle();
}

void PathGenerator::evaluate(std::vector<double>& values, Matrix& moments,
                             const std::vector<std::shared_ptr<PricingFunction> >& pricingFunctions) {
    ZUR_REQUIRE(pricingFunctions.size() == scenarios_.size(),
                "Error: currently you need  one pricing funtion per scenario");
    for (const auto& f : pricingFunctions) ZUR_REQUIRE(f, "Error: empty pricing function");
    if (timeIndex_ != 0) step0();
    ZUR_LOG(DEBUG) << "Initialize pricing functions.";
    bool backward = false;
    for (std::size_t j = 0; j < pricingFunctions.size(); ++j) {
        backward = pricingFunctions[j]->needBackwardSweep() || backward;
        const std::vector<std::shared_ptr<DiscretizedProcess> >& processes = scenarios_[j].processes;
        pricingFunctions[j]->setScenarioProcesses(
            std::vector<std::shared_ptr<const DiscretizedProcess> >(processes.begin(), processes.end()));
        pricingFunctions[j]->initialize(*currentState_, timeGrid_, pricingStateOffsets_[j], descriptions_,
                                        threadRanges_);
    }
    ZUR_LOG(DEBUG) << "Forward sweep.";
    bool simTimesOnly = true;
    for (const auto& f : pricingFunctions) simTimesOnly = f->callAtSimTimesOnly() && simTimesOnly;
    if (simTimesOnly) {
        for (std::size_t i = 1; i < simDateIndices_.size(); ++i) {
            step();
            for (std::size_t j = 0; j < pricingFunctions.size(); ++j)
                pricingFunctions[j]->updateFwd(*currentState_, simDateIndices_[i],
                                               scenarios_[j].rng->getCholeskyDecompOfCurrentProxyCorrelationMatrix());
        }
    } else {
        for (std::size_t g = 1; g < timeGrid_.size(); ++g) {
            stepSingle();
            for (std::size_t j = 0; j < pricingFunctions.size(); ++j)
                pricingFunctions[j]->updateFwd(*currentState_, g,
                                               scenarios_[j].rng->getCholeskyDecompOfCurrentProxyCorrelationMatrix());
        }
    }
    ZUR_LOG(DEBUG) << "Backward sweep.";
    if (backward) {
        if (simTimesOnly) {
            for (std::size_t i = simDateIndices_.size() - 1; i-- > 0;) {
                stepBack();
                for (const auto& f : pricingFunctions)
                    if (f->needBackwardSweep()) f->updateBackwd(*currentState_, simDateIndices_[i]);
            }
        } else {
            for (std::size_t g = timeGrid_.size() - 1; g-- > 0;) {
                stepBackSingle();
                for (const auto& f : pricingFunctions)
                    if (f->needBackwardSweep()) f->updateBackwd(*currentState_, g);
            }
        }
    }

    const std::size_t n = pricingFunctions.size();
    values.resize(n);
    moments.resize(n, n, false);
    const std::vector<double>& r0 = pricingFunctions[0]->results();
    bool sameSizes = true;
    for (const auto& f : pricingFunctions) sameSizes = sameSizes && f->results().size() == r0.size();
    if (sameSizes && !r0.empty()) {
        reduceResults_(values, moments, pricingFunctions);
        return;
    }
    // Sizes that differ: the sums in order, up to the first mismatch.
    for (std::size_t j = 0; j < n; ++j) {
        const std::vector<double>& rj = pricingFunctions[j]->results();
        const std::size_t nj = rj.size();
        long double sum = 0.0L;
        for (double x : rj) sum += x;
        values[j] = static_cast<double>(sum / static_cast<long double>(nj));
        ZUR_REQUIRE(nj == r0.size(), "Error pricing function results with different sizes P_"
                                         << j << " has " << nj << " P_" << 0 << " has " << r0.size());
        for (std::size_t k = 0; k < n; ++k) {
            const std::vector<double>& rk = pricingFunctions[k]->results();
            ZUR_REQUIRE(k == 0 || rk.size() == nj, "Error pricing function results with different sizes P_"
                                                       << j << " has " << nj << " P_" << k << " has " << rk.size());
            long double m2 = 0.0L;
            for (std::size_t l = 0; l < nj; ++l) m2 += static_cast<long double>(rj[l] * rk[l]);
            moments(j, k) = static_cast<double>(m2 / static_cast<long double>(nj));
        }
    }
}

void PathGenerator::reduceResults_(std::vector<double>& values, Matrix& moments,
                                   const std::vector<std::shared_ptr<PricingFunction> >& pricingFunctions) {
    // Every share sums a consecutive part of the results in extended
    // precision, each sum in path order; the parts are added in share order.
    // One share gives exactly the sums in path order; the outcome depends on
    // the number of shares only.
    const std::size_t n = pricingFunctions.size();
    const std::size_t count = pricingFunctions[0]->results().size();
    const std::size_t nShares = threadRanges_.size() - 1;
    std::vector<const double*> results(n);
    for (std::size_t j = 0; j < n; ++j) results[j] = pricingFunctions[j]->results().data();
    std::vector<std::shared_ptr<Numerics::ThreadParallelization::Job> > jobs;
    for (std::size_t t = 0; t < nShares; ++t)
        jobs.push_back(std::make_shared<PathGeneratorReductionJob>(results, count * t / nShares,
                                                                   count * (t + 1) / nShares));
    std::vector<std::shared_ptr<Numerics::ThreadParallelization::Job> > groups;
    for (std::size_t w = 0; w < workers_; ++w) groups.push_back(std::make_shared<PathGeneratorShareGroup>(&jobs, w, workers_));
    const std::exception_ptr error = runOnWorkers_(groups);
    if (error) std::rethrow_exception(error);
    std::vector<long double> sums(n, 0.0L), products(n * n, 0.0L);
    for (const auto& job : jobs) {
        const auto& part = static_cast<const PathGeneratorReductionJob&>(*job);
        for (std::size_t j = 0; j < n; ++j) sums[j] += part.sums()[j];
        for (std::size_t jk = 0; jk < n * n; ++jk) products[jk] += part.products()[jk];
    }
    const long double total = static_cast<long double>(count);
    for (std::size_t j = 0; j < n; ++j) {
        values[j] = static_cast<double>(sums[j] / total);
        for (std::size_t k = 0; k < n; ++k) moments(j, k) = static_cast<double>(products[j * n + k] / total);
    }
}

}  // namespace PathGeneration
}  // namespace Finance
}  // namespace Zureduzad
