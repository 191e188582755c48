// Simulates the paths of every scenario of one Monte Carlo pricing at once.
// Processes and generators shared by several scenarios are simulated once:
// the merged state row holds the columns of each distinct process, and every
// scenario reads the columns of the processes it uses. Paths are split into
// consecutive shares; share 0 runs on the caller's thread and the others on a
// pool of worker threads (leased for the generator's life and kept alive
// for the next one), each with its own reseeded generator clones, so the
// paths depend only on the inputs and the number of shares. A binomial
// checkpoint schedule keeps a few states for the backward sweep and rebuilds
// the others by re-simulating with the generators restored.
//
// The members live in two units: PathGeneratorSetUp.cpp holds the parts of
// the constructor that set the generator up (checkParameters_,
// takeScenarios_, mergeProcesses_, buildTimeGrid_, placeSimDates_,
// setUpShares_); PathGenerator.cpp the rest: the memory needs and the state,
// the steps forward and back on the worker pool, the states read and evaluate.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "Finance/PathGeneration/DiscretizedProcess.h"
#include "Finance/PathGeneration/PathGeneratorParameter.h"
#include "Finance/PathGeneration/PricingFunction.h"
#include "Finance/PathGeneration/ProcessRandomNumberGenerator.h"
#include "Finance/PathGeneration/Scenario.h"
#include "Numerics/Grid/Grid1D.h"
#include "Numerics/LinearAlgebra/Matrix.h"
#include "Numerics/Optimization/CheckPointing.h"
#include "Numerics/ThreadParallelization/ThreadParallelization.h"
#include "Utilities/MemoryLimit.h"

namespace Zureduzad {
namespace Finance {
namespace PathGeneration {

class PathGenerator {
public:
    typedef Numerics::LinearAlgebra::Matrix Matrix;
    typedef std::map<std::tuple<std::size_t, std::size_t, std::size_t>, int> EqualityMemo;

    // Validates and merges the scenarios, builds the time grid around the
    // simulation times (strictly increasing, in years) and ends with step0().
    // Its memory and that of the pricing functions evaluate will initialise
    // (their addMemoryNeeds) are checked together before any is allocated.
    PathGenerator(const std::vector<Scenario>& scenarios, const std::vector<double>& simDates,
                  const PathGeneratorParameter& param,
                  const std::vector<std::shared_ptr<PricingFunction> >& pricingFunctions = {});
    PathGenerator(const PathGenerator&) = delete;
    PathGenerator& operator=(const PathGenerator&) = delete;
    ~PathGenerator();

    // Whether process p of scenarios s1 and s2 may share one merged process.
    bool equalProcesses(std::size_t s1, std::size_t s2, std::size_t p, EqualityMemo& memo) const;

    // Every path at the start of the grid.
    void step0();
    // Every path one grid step forward.
    void stepSingle();
    // Every path forward to the next simulation date.
    void step();
    // Every path one grid step back (rebuilt from the nearest checkpoint).
    void stepBackSingle();
    // Every path back to the previous simulation date.
    void stepBack();
    // Runs the pricing functions (one per scenario) over the forward and,
    // when asked, the backward sweep; values[j] is the mean of function j's
    // per-path results, moments(j, k) the mean of the products of j's and k's.
    void evaluate(std::vector<double>& values, Matrix& moments,
                  const std::vector<std::shared_ptr<PricingFunction> >& pricingFunctions);

    // The state of scenario s for every path in the per-scenario layout;
    // overwritten by the next call.
    const Matrix& state(std::size_t s);
    void statePerPath(std::vector<double>& out, std::size_t s, std::size_t path) const;
    void statePerPath_(double* out, std::size_t s, std::size_t path) const;

    // The work of share t for one step into target.
    void stepSingle_(Matrix* target, std::size_t t);
    // The work of share t for the steps from time index `from` to `to`; more
    // than one step only in place, from and into stateA_.
    void stepShare_(Matrix* target, std::size_t t, std::size_t from, std::size_t to);

    const Numerics::Grid::Grid1D& timeGrid() const { return timeGrid_; }
    int timeIndex() const { return timeIndex_; }
    int simDateIndex() const { return simDateIndex_; }
    const std::vector<std::size_t>& simDateIndices() const { return simDateIndices_; }
    const std::vector<std::size_t>& threadRanges() const { return threadRanges_; }
    // Worker shares: maxNumThreads of the parameter. Their paths and seeds
    // depend on it alone, whatever the machine.
    std::size_t numberOfThreads() const { return threadRanges_.size() - 1; }
    // Threads that run the shares (the caller's included), each taking the
    // shares w, w + workers, ... in turn: min(shares, processors the process may use).
    std::size_t numberOfWorkers() const { return workers_; }
    // Runs every generator made afterwards on at most this many threads
    // instead of the processors the process may use (0 restores them); for
    // tests that show results independent of the machine.
    static void setWorkerCountOverride(std::size_t workers);
    const std::vector<std::shared_ptr<DiscretizedProcess> >& processes() const { return processes_; }
    const std::vector<std::pair<std::size_t, std::shared_ptr<ProcessRandomNumberGenerator> > >& rngs() const {
        return rngs_;
    }
    const std::vector<std::size_t>& randomOffsets() const { return randomOffsets_; }
    const std::vector<std::size_t>& stateOffsets() const { return stateOffsets_; }
    const std::vector<std::size_t>& scenarioStateOffsets() const { return scenarioStateOffsets_; }
    const std::vector<std::vector<std::size_t> >& processOffsets() const { return processOffsets_; }
    const std::vector<std::vector<std::size_t> >& processMap() const { return processMap_; }
    const std::vector<std::vector<std::size_t> >& pricingStateOffsets() const { return pricingStateOffsets_; }
    std::size_t stateDimension() const { return stateDimension_; }
    std::size_t scenarioStateDimension() const { return scenarioStateDimension_; }
    std::size_t rngDimension() const { return rngDimension_; }
    std::size_t auxDimension() const { return auxDimension_; }
    std::size_t checkpointCount() const { return checkpointCount_; }
    bool inPlace() const { return inPlace_; }
    const Matrix& currentState() const { return *currentState_; }
    // Which buffer holds the current state: 'A', 'B' or 'C' (a checkpoint slot).
    char currentBuffer() const;
    const std::vector<std::vector<std::string> >& descriptions() const { return descriptions_; }

private:
    // The parts of the constructor, in their order, with the memory each
    // makes (checked before, by ownMemoryNeeds_ and the pricing functions'
    // needs together).
    // The simulation times, thread, checkpoint and path counts refused
    // unless usable; nothing held.
    static void checkParameters_(const std::vector<double>& simDates, const PathGeneratorParameter& param);
    // The scenarios (a generator or process left out is the base
    // scenario's), their descriptions and per-scenario layout; returns the
    // offsets of each process's random numbers in its generator's. Values
    // per scenario and process only.
    std::vector<std::size_t> takeScenarios_(const std::vector<Scenario>& scenarios);
    // The distinct processes and generators of the scenarios and their
    // offsets in the merged state; refuses a state row that nSim paths
    // could not address. Values per scenario and process only.
    void mergeProcesses_(const std::vector<std::size_t>& localRandom, std::size_t nSim);
    // The time grid around the simulation times, refined towards the start
    // and the last date: its points (part of the grid's need).
    void buildTimeGrid_(const std::vector<double>& simDates, const PathGeneratorParameter& param);
    // Each simulation time's index on the grid, and the grid handed to the
    // processes, which make their tables on it (the rest of the grid's need).
    void placeSimDates_(const std::vector<double>& simDates);
    // Per share its generators' clones (their steps: part of the grid's
    // need), state read-outs and path range.
    void setUpShares_(std::size_t nThr, std::size_t nSim);
    // The paths' state: the auxiliary values, the state (twice when the
    // processes cannot step in place) and the checkpoints' states, from the
    // matrices earlier generators left when they fit (the state's need); the
    // checkpoints' generators and the shares' random buffers (a block of
    // paths each).
    void allocateState_(std::size_t nSim, std::size_t nThr, const PathGeneratorParameter& param);
    // The memory of the grid (the processes' tables on it included), of the
    // paths' state (less what earlier generators left for reuse), and of the
    // stacks and heaps of the worker threads that an idle pool does not
    // bring, on the grid made, in that order.
    std::vector<Utilities::MemoryLimit::Need> ownMemoryNeeds_(const std::vector<double>& simDates,
                                                             const PathGeneratorParameter& param) const;
    class stepSingleJob_ : public Numerics::ThreadParallelization::Job {
    public:
        stepSingleJob_(PathGenerator* generator, Matrix* target, std::size_t share)
            : generator_(generator), target_(target), share_(share) {}
        void doJob() override {
            if (start_)
                generator_->fillStartShare_(share_);
            else
                generator_->stepShare_(target_, share_, from_, to_);
        }
        void setSteps(Matrix* target, std::size_t from, std::size_t to) {
            target_ = target;
            from_ = from;
            to_ = to;
            start_ = false;
        }
        void setStart() { start_ = true; }

    private:
        PathGenerator* generator_;
        Matrix* target_;
        std::size_t share_;
        std::size_t from_ = 0, to_ = 0;
        bool start_ = false;
    };

    // Runs the steps from `from` to `to` on every share (share 0 on the
    // caller's thread) and waits; raises the first error of any share.
    void runShares_(Matrix* target, std::size_t from, std::size_t to);
    // Whether the steps up to grid index j may run without a rendezvous
    // after each step: in place, from stateA_, and no checkpoint on the way.
    bool canRunStepsTogether_(std::size_t j) const;

    // Puts every path at the start; each share fills its own rows, on its
    // own thread.
    void buildStart_();
    // The reduction of evaluate() for results of one common, non-zero
    // length, on the shares.
    void reduceResults_(std::vector<double>& values, Matrix& moments,
                        const std::vector<std::shared_ptr<PricingFunction> >& pricingFunctions);
    // The rows of share t from startRow_ and startAuxRow_.
    void fillStartShare_(std::size_t t);
    // Hands every share its job (share 0 on the caller's thread), waits and
    // raises the first error of any share.
    void runJobs_();
    // Runs groups[0] on the caller's thread and groups[w] on worker w - 1;
    // returns the first error.
    std::exception_ptr runOnWorkers_(std::vector<std::shared_ptr<Numerics::ThreadParallelization::Job> >& groups);
    // Replaces a pool whose workers were lost in a fork.
    void leaseLivePool_();
    void cloneRngsInto_(std::size_t slot);
    void releaseShares_();

    std::vector<Scenario> scenarios_;
    std::vector<std::shared_ptr<DiscretizedProcess> > processes_;
    std::vector<std::pair<std::size_t, std::shared_ptr<ProcessRandomNumberGenerator> > > rngs_;
    std::vector<std::size_t> randomOffsets_;
    std::vector<std::vector<std::pair<std::size_t, std::shared_ptr<ProcessRandomNumberGenerator> > > > threadRngs_;
    std::size_t numProcesses_ = 0;
    std::size_t rngDimension_ = 0;
    std::size_t scenarioStateDimension_ = 0;
    std::vector<std::size_t> scenarioStateOffsets_;
    std::size_t stateDimension_ = 0;
    std::vector<std::size_t> stateOffsets_;
    std::vector<std::size_t> auxOffsets_;
    std::size_t auxDimension_ = 0;
    std::vector<std::vector<std::size_t> > processOffsets_;
    std::vector<std::vector<std::size_t> > processMap_;
    std::vector<std::vector<std::size_t> > pricingStateOffsets_;
    Numerics::Grid::Grid1D timeGrid_;
    int timeIndex_ = -1;
    int simDateIndex_ = -1;
    std::vector<std::size_t> simDateIndices_;
    std::vector<std::size_t> threadRanges_;
    std::vector<Matrix> checkpointStates_;
    std::size_t checkpointCount_ = 0;
    bool inPlace_ = false;
    Matrix stateA_;
    Matrix stateB_;
    std::vector<std::vector<std::vector<std::shared_ptr<ProcessRandomNumberGenerator> > > > checkpointRngs_;
    Matrix* currentState_ = nullptr;
    Matrix aux_;
    // The start of one path: its state row and its auxiliary row.
    std::vector<double> startRow_;
    std::vector<double> startAuxRow_;
    Matrix scenarioState_;
    // Per share: the Gaussian numbers of a block of pathBlock_ paths, one row
    // of rngs_.size() * rngDimension_ numbers per path.
    std::vector<std::vector<double> > randomBuffers_;
    std::shared_ptr<Numerics::Optimization::CheckPointSchedule> checkpointSchedule_;
    const Numerics::Optimization::CheckPointSchedule::Schedule* currentSchedule_ = nullptr;
    std::vector<std::vector<std::string> > descriptions_;
    // Per share and generator: the state read-out handed to the generator.
    std::vector<std::vector<StateAccess> > stateAccess_;
    // Per share: its reusable job (share 0's runs on the caller's thread).
    std::vector<std::shared_ptr<Numerics::ThreadParallelization::Job> > jobs_;
    std::size_t workers_ = 1;
    // Job of worker w: the shares w, w + workers_, ... of jobs_.
    std::vector<std::shared_ptr<Numerics::ThreadParallelization::Job> > workerJobs_;
    // Set by a share whose step failed; the others stop at their next block.
    std::atomic<bool> abort_{false};
    std::shared_ptr<Numerics::ThreadParallelization> threadPool_;

    static constexpr std::size_t pathBlock_ = 64;
    // Doubles of one cache line.
    static constexpr std::size_t bufferPad_ = 8;
};

}  // namespace PathGeneration
}  // namespace Finance
}  // namespace Zureduzad
