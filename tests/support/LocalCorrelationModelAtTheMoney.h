// Test helper: a fitted local-correlation model's own index local
// volatility at the index forward, measured on fresh paths of the model.
//
// At every grid time t_k of a simulation of the model (the fit's grid), each
// path's index variance y = z' rho z, z_i = w_i sigma_i S_i, under the
// model's correlation at t_k and the path's spots is averaged, as y / B^2,
// over the paths whose index B lies within a window of the forward (a
// twentieth of the index's spread either side), and so is the index's own
// local variance LV(B)^2 at the same paths (LV from the fit's strike grid,
// linear in the strike). The miss is the difference of the square roots, in
// volatility points: what the model's index local volatility misses of the
// index's at the money, free of the noise of the fit's own paths (on 400,000
// paths about 16,000 fall in the window). Names of constant volatility
// (support/GuyonBasketTestProcess.h: spot first, variance second), no
// dividends, one thread.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Model/CorrelationModelLocalPairwise.h"
#include "Finance/PathGeneration/PricingFunction.h"
#include "Finance/PathGeneration/UniversalPairLocalCorrelationGaussianGenerator.h"
#include "Numerics/Grid/Grid1D.h"
#include "Numerics/Interpolation/InterpolationLinear1D.h"
#include "Numerics/LinearAlgebra/Matrix.h"

namespace TessrinTest {

class LocalCorrelationModelAtTheMoney : public Zureduzad::Finance::PathGeneration::PricingFunction {
public:
    typedef Zureduzad::Numerics::LinearAlgebra::Matrix Matrix;

    // model: the fitted model; weights: the index weights; forward: the
    // index forward (flat); strikes and indexLocalVol: the fit's strike grid
    // and the index's local volatility on it, a row per grid time.
    LocalCorrelationModelAtTheMoney(std::shared_ptr<const Zureduzad::Finance::CorrelationModelLocalPairwise> model,
                                    std::vector<double> weights, double forward, std::vector<double> strikes,
                                    Matrix indexLocalVol)
        : PricingFunction(boost::posix_time::ptime(boost::gregorian::date(2024, 1, 15)), nullptr),
          model_(std::move(model)),
          weights_(std::move(weights)),
          forward_(forward),
          strikes_(std::move(strikes)),
          indexLocalVol_(std::move(indexLocalVol)) {}

    void initialize(const Matrix& state, const Zureduzad::Numerics::Grid::Grid1D& grid,
                    const std::vector<std::size_t>& offsets, const std::vector<std::vector<std::string> >&,
                    const std::vector<std::size_t>&) override {
        offsets_ = offsets;
        times_ = grid.getGridPoints();
        misses_.assign(times_.size(), 0.0);
        inWindow_.assign(times_.size(), 0);
        results_.assign(state.size1(), 0.0);
    }
    bool callAtSimTimesOnly() const override { return false; }

    void updateFwd(const Matrix& state, std::size_t k, const Matrix&) override {
        if (k == 0 || k >= indexLocalVol_.size1()) return;
        const std::size_t n = weights_.size(), N = state.size1();
        const Matrix g = correlationFunction(times_[k]);
        std::vector<double> level(N), variance(N), spots(n), z(n), leftWeights(n);
        std::vector<std::size_t> leftNodes(n), rightNodes(n);
        Matrix correlation(n, n);
        double mean = 0.0, squares = 0.0;
        for (std::size_t p = 0; p < N; ++p) {
            for (std::size_t i = 0; i < n; ++i) {
                spots[i] = state(p, offsets_[i]);
                z[i] = weights_[i] * spots[i] * std::sqrt(state(p, offsets_[i] + 1));
                level[p] += weights_[i] * spots[i];
            }
            Zureduzad::Finance::PathGeneration::UniversalPairLocalCorrelationGaussianGenerator::
                computeCorrelationMatrix(correlation, spots, model_->moneynessScales, g, model_->moneynessGrid,
                                         model_->base_correlation_matrix, model_->worst_case_correlation_matrix,
                                         leftNodes, rightNodes, leftWeights);
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t j = 0; j < n; ++j) variance[p] += z[i] * correlation(i, j) * z[j];
            mean += level[p];
            squares += level[p] * level[p];
        }
        mean /= static_cast<double>(N);
        const double spread = std::sqrt(std::max(squares / static_cast<double>(N) - mean * mean, 0.0));
        const double window = spread / 20.0;
        double model = 0.0, index = 0.0;
        std::size_t count = 0;
        for (std::size_t p = 0; p < N; ++p) {
            if (std::fabs(level[p] - forward_) > window) continue;
            const double lv = indexLocalVolatility(k, level[p]);
            model += variance[p] / (level[p] * level[p]);
            index += lv * lv;
            ++count;
        }
        inWindow_[k] = count;
        if (count > 0)
            misses_[k] = 100.0 * (std::sqrt(model / static_cast<double>(count)) -
                                  std::sqrt(index / static_cast<double>(count)));
    }

    // The miss at each grid time (volatility points; 0 at time 0) and the
    // paths in the window.
    const std::vector<double>& misses() const { return misses_; }
    const std::vector<std::size_t>& pathsInWindow() const { return inWindow_; }
    const std::vector<double>& times() const { return times_; }

private:
    // The model's correlation function at t, linear in time between its
    // points; at the model's own time points (the fit's grid, where it is
    // read here) that point's function, however the model reads time.
    Matrix correlationFunction(double t) const {
        std::size_t i0 = 0, i1 = 0;
        double w0 = 0.0, w1 = 0.0;
        Zureduzad::Numerics::Interpolation::InterpolationLinear1D::interpolationWeights(
            i0, w0, i1, w1, t, model_->timeGrid, Zureduzad::Numerics::Extrapolation::CONSTANT);
        const Matrix& f0 = model_->local_correlation_function[i0];
        const Matrix& f1 = model_->local_correlation_function[i1];
        Matrix g(f0.size1(), f0.size2());
        for (std::size_t a = 0; a < f0.size1(); ++a)
            for (std::size_t b = 0; b < f0.size2(); ++b) g(a, b) = w0 * f0(a, b) + w1 * f1(a, b);
        return g;
    }

    // The index's local volatility at level I and grid time k, linear in the
    // strike, held at the grid's ends.
    double indexLocalVolatility(std::size_t k, double I) const {
        std::size_t i0 = 0, i1 = 0;
        double w0 = 0.0, w1 = 0.0;
        Zureduzad::Numerics::Interpolation::InterpolationLinear1D::interpolationWeights(
            i0, w0, i1, w1, I, strikes_, Zureduzad::Numerics::Extrapolation::CONSTANT);
        return w0 * indexLocalVol_(k, i0) + w1 * indexLocalVol_(k, i1);
    }

    std::shared_ptr<const Zureduzad::Finance::CorrelationModelLocalPairwise> model_;
    std::vector<double> weights_;
    double forward_;
    Zureduzad::Numerics::Grid::Grid1D strikes_;
    Matrix indexLocalVol_;
    std::vector<std::size_t> offsets_;
    std::vector<double> times_, misses_;
    std::vector<std::size_t> inWindow_;
};

}  // namespace TessrinTest
