// Constrained cubic spline: local slopes, flat where the data turn or are flat.
#pragma once

#include <cstddef>
#include <vector>

#include "Numerics/Interpolation/Interpolation1D.h"

namespace Zureduzad {
namespace Numerics {
namespace Interpolation {

class InterpolationMonotoneSpline1D : public Interpolation1D {
public:
    // Cubic a + b t + c t^2 + d t^3 of one interval, in the absolute argument t.
    struct Coefficients {
        double a = 0.0;
        double b = 0.0;
        double c = 0.0;
        double d = 0.0;
    };

    // More than 2 nodes; extrapolation NONE only.
    InterpolationMonotoneSpline1D(const Grid1D& xValues, const std::vector<double>& yValues,
                                  ExtrapolationType extrapolation);
    InterpolationMonotoneSpline1D(const std::vector<double>& xValues, const std::vector<double>& yValues)
        : InterpolationMonotoneSpline1D(Grid1D(xValues), yValues, Extrapolation::NONE) {}

    double compute(double x) const override;
    using Interpolation1D::compute;
    InterpolationType interpolationType() const override;

    static void computeCoefficients_(std::vector<Coefficients>& coefficients, const std::vector<double>& x,
                                     const std::vector<double>& y);
    static double evalCubicPolynomial(double a, double b, double c, double d, double x) {
        return a + ((d * x + c) * x + b) * x;
    }
    // Interval index by bisection: 0 below the first node, n - 2 at or above the last.
    static std::size_t getLeftIndex(double x, const std::vector<double>& xs);
    // Spline value at x from scratch, the end cubics continued outside the nodes.
    static double eval(double x, const std::vector<double>& xs, const std::vector<double>& ys);

private:
    std::vector<Coefficients> coefficients_;
};

}  // namespace Interpolation
}  // namespace Numerics
}  // namespace Zureduzad
