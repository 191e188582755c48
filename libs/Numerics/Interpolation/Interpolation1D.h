// Abstract one-dimensional interpolation over the nodes of a Grid1D with an
// extrapolation rule outside them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>

#include "Numerics/Extrapolation/ExtrapolationType.h"
#include "Numerics/Grid/Grid1D.h"
#include "Numerics/Interpolation/InterpolationType.h"
#include "Utilities/Clonable.h"

namespace Zureduzad {
namespace Numerics {
namespace Interpolation {

using Extrapolation::ExtrapolationType;
using Grid::Grid1D;

class Interpolation1D : public Utilities::Clonable {
public:
    // Copies the grid and the rule; the values must be one per node (kept by the subclass).
    Interpolation1D(const Grid1D& x, const std::vector<double>& y, ExtrapolationType extrapolation);
    Interpolation1D();
    ~Interpolation1D() override;

    std::string getClassName() const override;

    virtual double compute(double x) const = 0;
    // The base has no derivative.
    virtual double computeDerivative(double x) const;
    // out[i] = compute(point i); out is resized to the number of points.
    virtual void compute(std::vector<double>& out, const Grid1D& points) const;
    virtual void compute(std::vector<double>& out, const std::vector<double>& points) const;
    virtual InterpolationType interpolationType() const = 0;

    ExtrapolationType extrapolationType() const { return extrapolation; }
    const Grid1D& getGrid() const { return x; }

    // Value at x of the straight line through (x1, y1) and (x2, y2).
    static double computeLinearInterpolation(double x1, double y1, double x2, double y2, double x);

    // Raises the size assertion unless there is one value per node.
    static void checkValueCount(std::size_t nodeCount, std::size_t valueCount);
    // Raises unless every node and every value is a finite number.
    static void checkFinite(const Grid1D& nodes, const std::vector<double>& values);
    // Raises for a point that is not a number: every evaluation starts here,
    // so such a point fails alike whatever the interpolation or extrapolation.
    static void checkPoint(double point) {
        if (point != point) raiseNotANumber();
    }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        std::vector<double> nodes = x.getGridPoints();
        std::string name = Extrapolation::toString(extrapolation);
        ar(cereal::make_nvp("Clonable", cereal::base_class<Utilities::Clonable>(this)), cereal::make_nvp("x", nodes),
           cereal::make_nvp("extrapolation", name));
        extrapolation = Extrapolation::fromString(name);
        x = Grid1D(nodes);
    }

protected:
    [[noreturn]] static void raiseNotANumber();

    Grid1D x;
    ExtrapolationType extrapolation;
};

}  // namespace Interpolation
}  // namespace Numerics
}  // namespace Zureduzad
