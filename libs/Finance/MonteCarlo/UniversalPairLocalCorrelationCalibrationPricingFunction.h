// The calibration of a pairwise local correlation during the simulation, and
// the helpers on compressed state rows that it shares with the
// local-correlation generators.
//
// A compressed state row holds the state of one path at one time: per
// constituent of the basket a group of v consecutive values, constituent i at
// positions i*v .. i*v + v - 1 in the order of the correlation matrix. The
// first value of a group is the constituent's spot, the second (v >= 2) its
// instantaneous variance, further values belong to its process (for example
// its total dividends). v is the same for every constituent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Numerics/Grid/Grid1D.h"
#include "Numerics/LinearAlgebra/Matrix.h"

namespace Zureduzad {
namespace Finance {
namespace MonteCarlo {

class UniversalPairLocalCorrelationCalibrationPricingFunction {
public:
    // The number of values per constituent, size / n, of a compressed state
    // row of that size for n constituents (n >= 1). A size that is no
    // multiple of n raises "Error: the compressed state has a size ...".
    static std::uint64_t computeNumberOfConstituentProcessValues(std::uint64_t size, std::uint64_t n);

    typedef Numerics::LinearAlgebra::Matrix Matrix;
    typedef Numerics::Grid::Grid1D Grid1D;

    // Index quantities of the simulated paths. A state matrix has one
    // compressed state row per path; a weight matrix one row per path and one
    // column per constituent.

    // values[p] = sum over c of weights[p][c] times the spot of c on path p.
    static void computeIndexValues(std::vector<double>& values, const Matrix& state, const Matrix& weights);
    // Compounds every weight by S / max(S - Div, 0.01) with the path's spot S
    // and total dividends Div of the constituent (at least three values per
    // constituent).
    static void updateIndexWeightsForPerformanceBasket(Matrix& weights, const Matrix& state,
                                                       const std::vector<std::string>& constituentNames);
    // The running average of each constituent's spot since time 0 under the
    // weight exp(-decay (t - s)), advanced to timeGrid[timeIndex]; step 0
    // copies the spots. A decay of 0 is the time-weighted arithmetic average.
    static void updateWindowAveragedSpots(Matrix& averagedSpots, const Matrix& state,
                                          const std::vector<double>& timeGrid, std::uint64_t timeIndex,
                                          double decay);
    // Mean of the index values and its Monte Carlo standard error.
    static void computeSimulatedIndexForward(double& mean, double& standardError, const std::vector<double>& values);
    // Black implied volatilities, in the pure process of the affine dividend
    // model with forward F and dividends D, of the simulated calls on the grid
    // strikes, the paths shifted onto the market forward F. first and last
    // bound the strikes that were computed (0 and K - 1).
    static void computeSimulatedIndexImpliedVolatilities(std::vector<double>& vols, std::uint64_t& first,
                                                         std::uint64_t& last, double expiry,
                                                         const std::vector<double>& indexValues,
                                                         double simulatedForward, double forward,
                                                         const Grid1D& strikes, double dividends);
    // Exponential average, over the steps, of the implied-variance defect
    // target^2 - simulated^2 per strike, with weight 1 / min(max(step - 5, 1),
    // cap); cap must be at least 1.
    static void computeDefectImpliedVariance(std::vector<double>& defect, const std::vector<double>& simulatedVols,
                                             const std::vector<double>& targetVols, std::uint64_t first,
                                             std::uint64_t last, const std::vector<double>&, double,
                                             std::int64_t step, double cap);
    // w_k = max(density_k, 1e-10)^exponent, scaled to a largest value of 1,
    // then divided by the squared strike (strikes must be positive).
    static void computeFittingWeights(std::vector<double>& weights, const std::vector<double>&,
                                      const std::vector<double>& density, const Grid1D& strikes, double exponent);
    // residual = target - A beta; returns the sum of the squared residuals.
    static double computeErrors(std::vector<double>& residual, const Grid1D&, const std::vector<double>&,
                                const Matrix&, const Matrix&, const Matrix&, const Matrix& A,
                                const std::vector<double>& target, const std::vector<double>& beta, int);
    // The L x L matrix with entry (i, j) = beta[i L + j].
    static void computeGfromBeta(Matrix& g, const std::vector<double>& beta, std::uint64_t L);
    static std::uint64_t index(std::uint64_t i, std::uint64_t j, std::uint64_t n) { return i * n + j; }
    // passes times: every interior entry becomes (left + 2 itself + right) / 4.
    static void smooth_(std::vector<double>& values, int passes);
    // Every entry becomes a entry + (1 - a), plus s off the diagonal.
    static void shiftCorrelationMatrix(Matrix& matrix, double relativeShift, double absoluteShift);

    // The correlation function g is expanded in the hat functions phi_l of the
    // moneyness grid m_0 < ... < m_{L-1} (phi_0 is 1 left of the grid,
    // phi_{L-1} right of it). Its grid values G[a L + b] = g(m_a, m_b) are the
    // unknowns of the per-step quadratic programme; the packed unknowns
    // ("beta2") hold the lower triangle of G row by row, position
    // a (a + 1) / 2 + b for b <= a.

    // The hat functions that do not vanish at x: phi_index with weight and
    // phi_{index+1} with 1 - weight. A point on an interior node j gives
    // index j - 1 with weight 0.
    static void computeFirstNonVanishingDecompositionFunction(std::uint64_t& index, double& weight, double x,
                                                              const std::vector<double>& points);
    // phi_l(x); raises for l >= L.
    static double computePhilAtM(double x, const Grid1D& grid, std::uint64_t l);
    // The L^2 x L^2 smoothness penalty over G: the symmetric part of
    // diag(w x w) (P1 x I + I x P1), P1 built from minus the second derivative
    // D in log-moneyness (type 0, 1: D; 2: D^T D; 3: (D^T D)^2 with node
    // weights of the log-moneyness cells, otherwise unit weights).
    static void computePenaltyMatrix(Matrix& penalty, const Grid1D& grid, std::uint64_t type);
    // The L^2 grid values of the packed unknowns.
    static void expandSymmetry(std::vector<double>& beta, const std::vector<double>& beta2, std::uint64_t L);
    // The programme 1/2 x^T C x + d^T x, rows MZ x, bounds lb <= x <= ub over
    // G rewritten for the packed unknowns y with G = E y: C2 = E^T C E,
    // d2 = E^T d, MZ2 = MZ E and the bounds of the lower-triangle elements.
    static void eliminateSymmetryConstraints(Matrix& C2, std::vector<double>& d2, Matrix& MZ2,
                                             std::vector<double>& lb2, std::vector<double>& ub2, const Matrix& C,
                                             const std::vector<double>& d, const Matrix& MZ,
                                             const std::vector<double>& lb, const std::vector<double>& ub,
                                             std::uint64_t L);
    // The rows A x = b preceded by the L (L - 1) / 2 equality rows
    // G[a L + c] - G[c L + a] = 0 (a < c); count is their number.
    static void addSymmetryConstraints(Matrix& A2, std::vector<double>& b2, std::uint64_t& count, const Matrix& A,
                                       const std::vector<double>& b, std::uint64_t L);
};

}  // namespace MonteCarlo
}  // namespace Finance
}  // namespace Zureduzad
