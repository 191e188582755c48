// Test helper: a pricing function that keeps the weighted index of every
// path (or its worst constituent) at each simulation date after the first,
// read from the scenario's process columns.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/PathGeneration/PricingFunction.h"
#include "Numerics/Grid/Grid1D.h"
#include "Numerics/LinearAlgebra/Matrix.h"

namespace TessrinTest {

class IndexAtDates : public Zureduzad::Finance::PathGeneration::PricingFunction {
public:
    typedef Zureduzad::Numerics::LinearAlgebra::Matrix Matrix;

    // weights: one per process of the scenario; worst: the lowest first
    // state value instead of the weighted sum.
    explicit IndexAtDates(std::vector<double> weights, bool worst = false)
        : PricingFunction(boost::posix_time::ptime(boost::gregorian::date(2024, 1, 15)), nullptr),
          weights_(std::move(weights)),
          worst_(worst) {}
    void initialize(const Matrix& state, const Zureduzad::Numerics::Grid::Grid1D&,
                    const std::vector<std::size_t>& offsets, const std::vector<std::vector<std::string> >&,
                    const std::vector<std::size_t>&) override {
        offsets_ = offsets;
        levels_.clear();
        results_.assign(state.size1(), 0.0);
    }
    bool callAtSimTimesOnly() const override { return true; }
    void updateFwd(const Matrix& state, std::size_t, const Matrix&) override {
        std::vector<double> levels(state.size1(), 0.0);
        for (std::size_t p = 0; p < state.size1(); ++p) {
            levels[p] = worst_ ? state(p, offsets_[0]) : 0.0;
            for (std::size_t i = 0; i < offsets_.size(); ++i)
                levels[p] = worst_ ? std::min(levels[p], state(p, offsets_[i]))
                                   : levels[p] + weights_[i] * state(p, offsets_[i]);
        }
        levels_.push_back(std::move(levels));
    }
    // One vector of levels (one per path) per simulation date after the first.
    const std::vector<std::vector<double> >& levels() const { return levels_; }

private:
    std::vector<double> weights_;
    std::vector<std::size_t> offsets_;
    std::vector<std::vector<double> > levels_;
    bool worst_;
};

}  // namespace TessrinTest
