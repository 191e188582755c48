// Test and benchmark helpers for the Guyon local-correlation generators:
// matrices from rows, the compressed state rows they read (spot, variance and
// dividend per constituent) and a basket process that carries those three
// values.
#pragma once

#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "Finance/PathGeneration/DiscretizedProcess.h"
#include "Finance/PathGeneration/ProcessRandomNumberGenerator.h"
#include "Finance/PathGeneration/Scenario.h"
#include "Numerics/Grid/Grid1D.h"
#include "Numerics/LinearAlgebra/Matrix.h"

namespace TessrinTest {

inline Zureduzad::Numerics::LinearAlgebra::Matrix guyonMatrixOf(const std::vector<std::vector<double> >& rows) {
    Zureduzad::Numerics::LinearAlgebra::Matrix m(rows.size(), rows.empty() ? 0 : rows[0].size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = 0; j < rows[i].size(); ++j) m(i, j) = rows[i][j];
    return m;
}

// n x n with 1 on the diagonal and rho elsewhere.
inline Zureduzad::Numerics::LinearAlgebra::Matrix guyonFlatCorrelation(std::size_t n, double rho) {
    Zureduzad::Numerics::LinearAlgebra::Matrix c(n, n, rho);
    for (std::size_t i = 0; i < n; ++i) c(i, i) = 1.0;
    return c;
}

// A compressed state row: per constituent spot, variance 0.04 and dividend.
inline std::vector<double> guyonStateRow(const std::vector<double>& spots, const std::vector<double>& dividends) {
    std::vector<double> row;
    for (std::size_t i = 0; i < spots.size(); ++i) {
        row.push_back(spots[i]);
        row.push_back(0.04);
        row.push_back(dividends.empty() ? 0.0 : dividends[i]);
    }
    return row;
}

// A state read-out that gives every path the same row.
inline Zureduzad::Finance::PathGeneration::StateAccess guyonStateOfSpots(const std::vector<double>& spots,
                                                                          const std::vector<double>& dividends = {}) {
    return [spots, dividends](std::vector<double>& out, std::size_t) { out = guyonStateRow(spots, dividends); };
}

// One constituent of a basket with the three state values the Guyon model's
// generator reads: the spot, stepped exactly under constant volatility and no
// drift, the variance sigma^2 and the dividend of the step, a fixed fraction
// of the new spot. Steps in place.
class GuyonBasketTestProcess final : public Zureduzad::Finance::PathGeneration::DiscretizedProcess {
public:
    GuyonBasketTestProcess(double spot, double sigma, double dividendFraction)
        : spot_(spot), sigma_(sigma), fraction_(dividendFraction) {
        stateDimension_ = 3;
        auxDimension_ = 0;
    }
    void getInitialState(double* state) const override {
        state[0] = spot_;
        state[1] = sigma_ * sigma_;
        state[2] = 0.0;
    }
    void getAux(double*, const double*, std::size_t) const override {}
    void simulate(double* newState, double*, const double* previousState, const std::vector<std::size_t>& offsets,
                  std::size_t timeIndex, const double* randoms) const override {
        const std::size_t p = offsets[rank_];
        const double s = previousState[p] * std::exp(-0.5 * sigma_ * sigma_ * dt_[timeIndex] + sigma_ * randoms[0]);
        newState[p] = s;
        newState[p + 1] = sigma_ * sigma_;
        newState[p + 2] = fraction_ * s;
    }
    bool simulateCanWorkInPlace() const override { return true; }

private:
    double spot_, sigma_, fraction_;
};

// A basket of one GuyonBasketTestProcess per volatility (spot 100, no
// dividends; state values "SPOT_i", "VARIANCE_i", "TOTALDIVIDEND_i") drawn
// by rng.
inline Zureduzad::Finance::PathGeneration::Scenario guyonBasketScenario(
    const std::vector<double>& sigmas,
    const std::shared_ptr<Zureduzad::Finance::PathGeneration::ProcessRandomNumberGenerator>& rng) {
    Zureduzad::Finance::PathGeneration::Scenario scenario;
    scenario.name = "basket";
    for (std::size_t i = 0; i < sigmas.size(); ++i) {
        auto process = std::make_shared<GuyonBasketTestProcess>(100.0, sigmas[i], 0.0);
        process->setRank(i);
        const std::string id = std::to_string(i);
        process->setDescriptions({"SPOT_" + id, "VARIANCE_" + id, "TOTALDIVIDEND_" + id});
        scenario.processes.push_back(process);
    }
    scenario.rng = rng;
    return scenario;
}

}  // namespace TessrinTest
