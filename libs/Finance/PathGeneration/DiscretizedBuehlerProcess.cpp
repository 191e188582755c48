#include "Finance/PathGeneration/DiscretizedBuehlerProcess.h"

#include <cmath>

#include "Finance/Definition/UnderlyingNames.h"
#include "Finance/Model/BuehlerParameters.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {
namespace PathGeneration {

namespace {

const DiscretizedProcess& requireBuehlerInner(const std::shared_ptr<const BuehlerParameters>& params,
                                              const std::shared_ptr<DiscretizedProcess>& inner) {
    if (!params) ZUR_THROW("Buehler parameters are not set!");
    if (!inner) ZUR_THROW("DiscretizedProcess not set!");
    return *inner;
}

}  // namespace

void checkBuehlerAValues(const std::vector<double>& a, const Numerics::Grid::Grid1D& grid,
                         const std::string& underlying) {
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(std::fabs(a[i]) >= 1e-15))
            ZUR_THROW("ERROR a[" << i << "]= " << a[i] << " is too close to zero ("
                                 << (underlying.empty() ? "" : "underlying " + underlying + " ") << "at time "
                                 << (i < grid.size() ? grid[i] : 0.0)
                                 << "): a is its forward less the cash dividends still to come, and must stay above 0;"
                                    " give the underlying a positive spot and forward, or smaller cash dividends");
}

DiscretizedBuehlerProcess::DiscretizedBuehlerProcess(const std::shared_ptr<DiscretizedProcess>& inner,
                                                     const std::shared_ptr<const BuehlerParameters>& params,
                                                     std::uint64_t rank, const std::string& nameSuffix)
    : inner_(inner), params_(params) {
    const DiscretizedProcess& in = requireBuehlerInner(params, inner);
    stateDimension_ = in.stateDimension() + 1;
    randomNumberDimension_ = in.randomNumberDimension();
    auxDimension_ = in.auxDimension();
    rank_ = rank;
    names_.push_back(UnderlyingNames::spotStateName(nameSuffix));
    for (const std::string& name : in.descriptions()) names_.push_back("X_" + name);
}

DiscretizedBuehlerProcess::~DiscretizedBuehlerProcess() = default;

void DiscretizedBuehlerProcess::setRank(std::uint64_t rank) {
    inner_->setRank(rank);
    rank_ = rank;
}

void DiscretizedBuehlerProcess::getCorrelationMatrix(Numerics::LinearAlgebra::Matrix& m) const {
    inner_->getCorrelationMatrix(m);
}

void DiscretizedBuehlerProcess::setSimulationTimeGrid(const Numerics::Grid::Grid1D& grid) {
    inner_->setSimulationTimeGrid(grid);
    DiscretizedProcess::setSimulationTimeGrid(grid);
    evaluateBuehlerCurve(a_, params_->aCurve(), grid, 1.0);
    checkBuehlerAValues(a_, grid, names_.front().substr(5));
    evaluateBuehlerCurve(D_, params_->divCurve(), grid, 0.0);
}

double DiscretizedBuehlerProcess::valuesPerTimePoint() const {
    return DiscretizedProcess::valuesPerTimePoint() + 2.0 + inner_->valuesPerTimePoint();
}

double DiscretizedBuehlerProcess::sharedValues(const Numerics::Grid::Grid1D& grid) const {
    return inner_->sharedValues(grid);
}

void DiscretizedBuehlerProcess::getInitialState(double* state) const {
    inner_->getInitialState(state + 1);
    state[1] = 1.0;
    state[0] = a_.empty() ? 1e20 : D_[0] + a_[0];
}

void DiscretizedBuehlerProcess::getAux(double* aux, const double* state, std::size_t timeIndex) const {
    inner_->getAux(aux, state + 1, timeIndex);
}

void DiscretizedBuehlerProcess::simulate(double* newState, double* aux, const double* previousState,
                                         const std::vector<std::size_t>& offsets, std::size_t e,
                                         const double* randoms) const {
    inner_->simulate(newState + 1, aux, previousState + 1, offsets, e, randoms);
    const std::size_t p = offsets[rank_];
    newState[p] = a_[e + 1] * newState[p + 1] + D_[e + 1];
}

void DiscretizedBuehlerProcess::simulatePaths(double* newStates, const double* previousStates,
                                              std::size_t stateStride, double* aux, std::size_t auxStride,
                                              const std::vector<std::size_t>& offsets, std::size_t e,
                                              const double* randoms, std::size_t randomStride,
                                              std::size_t count) const {
    inner_->simulatePaths(newStates + 1, previousStates + 1, stateStride, aux, auxStride, offsets, e, randoms,
                          randomStride, count);
    const std::size_t p = offsets[rank_];
    const double a = a_[e + 1], D = D_[e + 1];
    for (std::size_t k = 0; k < count; ++k) {
        double* row = newStates + k * stateStride;
        row[p] = a * row[p + 1] + D;
    }
}

bool DiscretizedBuehlerProcess::simulateCanWorkInPlace() const { return inner_->simulateCanWorkInPlace(); }

}  // namespace PathGeneration
}  // namespace Finance
}  // namespace Zureduzad
