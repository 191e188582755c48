// The Hull-White short rate r = x + alpha(t), x stepped by Euler from 0 with
// dx = -kappa(t) x dt + sigma(t) dW. The step from t_e to t_e+1 uses the
// coefficients at t_e and writes r at t_e+1.
#pragma once

#include <memory>
#include <vector>

#include "Finance/PathGeneration/DiscretizedProcess.h"

namespace Zureduzad {
namespace Finance {

class HullWhiteParameters;

namespace PathGeneration {

class DiscretizedHullWhiteProcess : public DiscretizedProcess {
public:
    // Shares the parameters.
    explicit DiscretizedHullWhiteProcess(const std::shared_ptr<const HullWhiteParameters>& params);
    ~DiscretizedHullWhiteProcess() override;

    // Also reads alpha at every grid time and kappa and sigma at every step start.
    void setSimulationTimeGrid(const Numerics::Grid::Grid1D& grid) override;
    // alpha(t_0).
    void getInitialState(double* state) const override;
    // x = r - alpha at the time index.
    void getAux(double* aux, const double* state, std::size_t timeIndex) const override;
    void simulate(double* newState, double* aux, const double* previousState, const std::vector<std::size_t>& offsets,
                  std::size_t timeIndex, const double* randoms) const override;

    const std::vector<double>& alphas() const { return alpha_; }

private:
    std::shared_ptr<const HullWhiteParameters> params_;
    std::vector<double> alpha_;    // one per grid time
    std::vector<double> kappa_;    // one per step, at its start
    std::vector<double> sigma_;    // one per step, at its start
};

}  // namespace PathGeneration
}  // namespace Finance
}  // namespace Zureduzad
