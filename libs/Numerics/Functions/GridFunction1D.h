// Function of one variable given by values at the nodes of a grid: the
// interpolation inside, its own extrapolation rule at and beyond the ends.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include <cereal/cereal.hpp>
#include <cereal/types/memory.hpp>

#include "Numerics/Interpolation/Interpolation1D.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Numerics {
namespace Functions {

using Extrapolation::ExtrapolationType;
using Grid::Grid1D;
using Interpolation::InterpolationType;

class GridFunction1D {
public:
    GridFunction1D(const Grid1D& grid, const std::vector<double>& values, InterpolationType interpolation,
                   ExtrapolationType extrapolation);
    // Points (node, value) in increasing order of their nodes.
    GridFunction1D(const std::vector<std::pair<double, double>>& points, InterpolationType interpolation,
                   ExtrapolationType extrapolation);
    // The constant function.
    explicit GridFunction1D(double value);
    GridFunction1D() : GridFunction1D(std::numeric_limits<double>::max()) {}

    void set_(const Grid1D& grid, const std::vector<double>& values, InterpolationType interpolation,
              ExtrapolationType extrapolation);

    double eval1(double x) const;
    // out[i] = eval1(node i of the grid).
    void eval(std::vector<double>& out, const Grid1D& grid) const;
    // Nodes at which the difference quotient towards the nearer neighbour
    // exceeds the threshold, in ascending order.
    void kinks(std::vector<double>& out, double threshold) const;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        std::int32_t extrapolationType = static_cast<std::int32_t>(extrapolationType_);
        ar(cereal::make_nvp("interp_", interp_), cereal::make_nvp("x0_", x0_), cereal::make_nvp("f0_", f0_),
           cereal::make_nvp("d0_", d0_), cereal::make_nvp("x1_", x1_), cereal::make_nvp("f1_", f1_),
           cereal::make_nvp("d1_", d1_), cereal::make_nvp("extrapolationType_", extrapolationType));
        if (!interp_) ZUR_THROW("GridFunction1D: the archive holds no interpolation");
        extrapolationType_ = Extrapolation::fromInteger(extrapolationType);
    }

private:
    ExtrapolationType extrapolationType_ = Extrapolation::NONE;
    std::shared_ptr<Interpolation::Interpolation1D> interp_;
    double x0_ = 0.0;
    double f0_ = 0.0;
    double d0_ = 0.0;
    double x1_ = 0.0;
    double f1_ = 0.0;
    double d1_ = 0.0;
};

}  // namespace Functions
}  // namespace Numerics
}  // namespace Zureduzad
