// The CIR short rate dr = kappa (theta - r) dt + sigma sqrt(r) dW, stepped by
// the quadratic-exponential scheme, whose steps match the mean and the
// variance of the exact transition whether or not the Feller condition
// holds. Holds copies of the model's numbers.
#pragma once

#include <vector>

#include "Finance/PathGeneration/DiscretizedProcess.h"
#include "Finance/PathGeneration/QuadraticExponentialStep.h"

namespace Zureduzad {
namespace Finance {
namespace PathGeneration {

class DiscretizedCIRProcess : public DiscretizedProcess {
public:
    DiscretizedCIRProcess(double x0, double theta, double kappa, double sigma);
    ~DiscretizedCIRProcess() override;

    // The base grid, and the constants of the step on every interval.
    void setSimulationTimeGrid(const Numerics::Grid::Grid1D& grid) override;
    void getInitialState(double* state) const override;
    // Keeps no auxiliary value.
    void getAux(double* aux, const double* state, std::size_t timeIndex) const override;
    // randoms[0] has the variance of the step; a negative rate before the
    // step counts as 0.
    void simulate(double* newState, double* aux, const double* previousState, const std::vector<std::size_t>& offsets,
                  std::size_t timeIndex, const double* randoms) const override;

    double x0() const { return x0_; }
    double theta() const { return theta_; }
    double kappa() const { return kappa_; }
    double sigma() const { return sigma_; }

private:
    double x0_;
    double theta_;
    double kappa_;
    double sigma_;
    std::vector<QuadraticExponentialStep> steps_;
};

}  // namespace PathGeneration
}  // namespace Finance
}  // namespace Zureduzad
