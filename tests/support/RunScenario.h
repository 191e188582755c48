// Test helper: runs a path generator over one scenario on the dates (times,
// the first 0) with the pricing function, at the paths and steps a year
// given, on two threads by default.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Finance/PathGeneration/PathGenerator.h"
#include "Finance/PathGeneration/PathGeneratorParameter.h"
#include "Finance/PathGeneration/PricingFunction.h"
#include "Finance/PathGeneration/Scenario.h"
#include "Numerics/LinearAlgebra/Matrix.h"

namespace TessrinTest {

inline void runScenario(const Zureduzad::Finance::PathGeneration::Scenario& scenario, const std::vector<double>& dates,
                        std::size_t paths, std::uint64_t stepsPerYear,
                        const std::shared_ptr<Zureduzad::Finance::PathGeneration::PricingFunction>& f,
                        std::size_t threads = 2) {
    Zureduzad::Finance::PathGeneration::PathGeneratorParameter param;
    param.numberOfSimulations = paths;
    param.numberOfTimeStepsPerYear = stepsPerYear;
    param.maxNumThreads = threads;
    std::vector<double> means;
    Zureduzad::Numerics::LinearAlgebra::Matrix moments;
    Zureduzad::Finance::PathGeneration::PathGenerator({scenario}, dates, param).evaluate(means, moments, {f});
}

}  // namespace TessrinTest
