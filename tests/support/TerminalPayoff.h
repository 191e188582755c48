// Test helper: a pricing function whose per-path result is a payoff of the
// state at the last grid index, read from the scenario's process columns.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/PathGeneration/PricingFunction.h"
#include "Numerics/Grid/Grid1D.h"
#include "Numerics/LinearAlgebra/Matrix.h"

namespace TessrinTest {

class TerminalPayoff : public Zureduzad::Finance::PathGeneration::PricingFunction {
public:
    // payoff(values): values[i] the first state value of the scenario's process i.
    typedef std::function<double(const std::vector<double>&)> Payoff;

    explicit TerminalPayoff(Payoff payoff)
        : PricingFunction(boost::posix_time::ptime(boost::gregorian::date(2024, 1, 15)), nullptr),
          payoff_(std::move(payoff)) {}
    void initialize(const Zureduzad::Numerics::LinearAlgebra::Matrix& state,
                    const Zureduzad::Numerics::Grid::Grid1D& grid, const std::vector<std::size_t>& offsets,
                    const std::vector<std::vector<std::string> >&, const std::vector<std::size_t>&) override {
        offsets_ = offsets;
        last_ = grid.size() - 1;
        results_.assign(state.size1(), 0.0);
    }
    bool callAtSimTimesOnly() const override { return true; }
    void updateFwd(const Zureduzad::Numerics::LinearAlgebra::Matrix& state, std::size_t timeIndex,
                   const Zureduzad::Numerics::LinearAlgebra::Matrix&) override {
        if (timeIndex != last_) return;
        std::vector<double> values(offsets_.size());
        for (std::size_t p = 0; p < state.size1(); ++p) {
            for (std::size_t i = 0; i < offsets_.size(); ++i) values[i] = state(p, offsets_[i]);
            results_[p] = payoff_(values);
        }
    }

private:
    Payoff payoff_;
    std::vector<std::size_t> offsets_;
    std::size_t last_ = 0;
};

}  // namespace TessrinTest
