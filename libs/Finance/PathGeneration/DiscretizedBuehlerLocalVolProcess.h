// An equity with discrete cash dividends under local volatility:
// S(t) = a(t) exp(x(t)) + D(t), x the log x-strike. The local volatility is
// tabulated once per grid on 501 equally spaced x values in [-1.6, 1.6], a
// row per step (the local variance over the step's whole interval, from the
// growth of the total variance over it, as the PDE's steps take it), and
// interpolated linearly in the steps. State: S, the local variance of the
// step that reached the point and, when asked, the total dividend paid in
// that step; auxiliary value: x.
//
// A process with a time shift s > 0 stands for the same equity valued s years
// after the grid's origin (as a theta reprice does): its parameters are those
// seen from that later date, and grid time t is its own time t - s from a
// catch-up time e >= s on. Before e its own time runs slower, t (e - s) / e,
// driven by the grid's draws scaled by sqrt((e - s) / e), so that it reaches
// e - s at e; with e = s it holds its spot up to s. On the draws of an
// unshifted process it then ends where that one ends up to a difference of
// order s, not sqrt(s): with e the first date a product reads, the difference
// of the two values is a finite difference in time on common paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Finance/PathGeneration/DiscretizedProcess.h"
#include "Numerics/LinearAlgebra/Matrix.h"

namespace Zureduzad {
namespace Finance {

class BuehlerLocalVolParameters;
class LocalVolParameters;

namespace PathGeneration {

class DiscretizedBuehlerLocalVolProcess : public DiscretizedProcess {
public:
    // The parameters must be set. State names "SPOT_", "VARIANCE_" and, with
    // simulateDividends, "TOTALDIVIDEND_", each + nameSuffix.
    // The time shift must be finite and not negative; a catch-up time below
    // it counts as the shift itself.
    DiscretizedBuehlerLocalVolProcess(const std::shared_ptr<const BuehlerLocalVolParameters>& params,
                                      std::uint64_t rank, const std::string& nameSuffix,
                                      std::uint64_t randomNumberDimension, bool simulateDividends,
                                      double timeShift = 0.0, double catchUpTime = 0.0);
    ~DiscretizedBuehlerLocalVolProcess() override;

    // Evaluates the curves, the local volatility table and, with the flag,
    // the dividend amounts on the grid.
    void setSimulationTimeGrid(const Numerics::Grid::Grid1D& grid) override;
    // (spot, local variance at t_0 [, 0]).
    void getInitialState(double* state) const override;
    // x = ln((S - D) / a) at the time index.
    void getAux(double* aux, const double* state, std::size_t timeIndex) const override;
    void simulate(double* newState, double* aux, const double* previousState, const std::vector<std::size_t>& offsets,
                  std::size_t timeIndex, const double* randoms) const override;
    // The step for count paths without a virtual call per path.
    void simulatePaths(double* newStates, const double* previousStates, std::size_t stateStride, double* aux,
                       std::size_t auxStride, const std::vector<std::size_t>& offsets, std::size_t timeIndex,
                       const double* randoms, std::size_t randomStride, std::size_t count) const override;

    // The local volatility table (a row per time point), the curves and the
    // per-step values.
    double valuesPerTimePoint() const override;
    // The total variances the table is derived from, a row per own time
    // point and one for the day after the last, which the process keeps for
    // the next fill (none where the process keeps a matrix of that size
    // already: it is refilled in place), and a row per time point for the
    // copy of the table while a time shift spreads it.
    double sharedValues(const Numerics::Grid::Grid1D& grid) const override;

    // The local volatility on row timeIndex at x, interpolated linearly: row
    // e is the step from t_e to t_e+1 (the last time point's the day after
    // it). Steps from a row that holds one value for every x use it
    // directly.
    double localVolatility(std::size_t timeIndex, double x) const;
    // The local variance of the step that leaves time index timeIndex from
    // the spot S: the sigma^2 that simulate takes there, sigma at x =
    // ln((S - D) / a) on row timeIndex (the value of a row with one value
    // for every x). The state holds the variance of the step that reached
    // the point; this is the variance of the step to come. Raises for a
    // time index beyond the grid.
    double comingStepVariance(std::size_t timeIndex, double spot) const;
    // The same for the path whose spot is state[0].
    double comingStepVariance(std::size_t timeIndex, const double* state) const override {
        return comingStepVariance(timeIndex, state[0]);
    }

    const std::vector<double>& aValues() const { return a_; }
    const std::vector<double>& dividendValues() const { return D_; }
    const std::vector<double>& quantoValues() const { return quanto_; }
    const Numerics::LinearAlgebra::Matrix& localVolatilityMatrix() const { return localVol_; }
    const std::vector<double>& cashDividendAmounts() const { return cashDivs_; }
    const std::vector<double>& proportionalDividendAmounts() const { return propDivs_; }
    const std::shared_ptr<const BuehlerLocalVolParameters>& parameters() const { return params_; }
    bool simulatesDividends() const { return simulateDividends_; }
    double timeShift() const { return timeShift_; }
    double catchUpTime() const { return catchUpTime_; }
    // The own time of a grid time.
    double ownTime(double t) const;
    // Per grid step: the length of the step in the process's own time and the
    // factor of the step's random increment that drives it (the grid's step
    // and 1 without a time shift).
    const std::vector<double>& ownTimeSteps() const { return stepDt_; }
    const std::vector<double>& randomScales() const { return randomScale_; }

private:
    // The distinct own times of the grid's points, padded to three a day
    // apart, and, where rows is given, the row of each grid point among them.
    void ownTimesOf(const Numerics::Grid::Grid1D& grid, std::vector<double>& ownTimes,
                    std::vector<std::size_t>* rows) const;
    // The table on the own time points: row k the local volatility of the
    // step from own time point k.
    void fillStepLocalVolatility(const LocalVolParameters& localVol, const Numerics::Grid::Grid1D& ownGrid,
                                 const Numerics::Grid::Grid1D& xGrid);
    // The steps whose row holds one volatility for every x, their volatility
    // and drift.
    void findFlatRows(std::size_t steps);
    void step(double* newState, double* aux, const double* previousState, std::size_t p, std::size_t e,
              const double* randoms) const;

    std::shared_ptr<const BuehlerLocalVolParameters> params_;
    std::vector<double> a_;
    std::vector<double> D_;
    std::vector<double> quanto_;
    Numerics::LinearAlgebra::Matrix localVol_;
    bool simulateDividends_;
    std::vector<double> propDivs_;
    std::vector<double> cashDivs_;
    double xLower_ = -1.6;
    double xUpper_ = 1.6;
    double xInverseSpacing_ = 156.25;
    std::size_t xLastIndex_ = 500;
    // Per step e: whether row e holds one volatility for every x, that
    // volatility and the step's drift (q_e sigma + sigma^2 / 2) dt_e.
    std::vector<char> flatRow_;
    std::vector<double> flatSigma_;
    std::vector<double> flatDrift_;
    double timeShift_ = 0.0;
    double catchUpTime_ = 0.0;
    std::vector<double> stepDt_;
    std::vector<double> randomScale_;
};

}  // namespace PathGeneration
}  // namespace Finance
}  // namespace Zureduzad
