// Monotone convex reconstruction of a continuous piecewise-quadratic function
// from its averages over the cells of a grid.
#pragma once

#include <iosfwd>
#include <vector>

#include "Numerics/Interpolation/Interpolation1D.h"

namespace Zureduzad {
namespace Numerics {
namespace Interpolation {

class InterpolationHagan1D : public Interpolation1D {
public:
    // n + 1 nodes and n cell averages; extrapolation NONE or CONSTANT.
    InterpolationHagan1D(const Grid1D& xValues, const std::vector<double>& yValues, ExtrapolationType extrapolation);
    // Nodes from a vector, extrapolation NONE.
    InterpolationHagan1D(const std::vector<double>& xValues, const std::vector<double>& yValues)
        : InterpolationHagan1D(Grid1D(xValues), yValues, Extrapolation::NONE) {}

    // Builds the pieces; the base grid becomes the piece boundaries.
    void init(const Grid1D& x, const std::vector<double>& y);

    double compute(double x) const override;
    using Interpolation1D::compute;
    InterpolationType interpolationType() const override;
    // Value at x; the search starts at *hint, which then holds the piece used.
    virtual double compute(double x, int* hint) const;

    // Integral from a to b (0 when b <= a), flat outside the boundaries;
    // *hint ends on the piece that holds b.
    double integrate(double a, double b, int* hint) const;
    // integrate(0, b, hint) to the last bit, from the integrals of the pieces
    // from 0 summed once at construction: one search instead of a walk over
    // every piece from 0 to b. The hint only receives the piece of b.
    double integrateFromZero(double b, int* hint) const;

    // One line per piece.
    void print(std::ostream& os) const;

protected:
    InterpolationHagan1D() = default;
    [[noreturn]] static void raiseCountError();

private:
    double pieceValue(int k, double t) const {
        const double u = t - x[static_cast<std::size_t>(k)];
        return (coeff2_[k] * u + coeff1_[k]) * u + coeff0_[k];
    }
    double pieceIntegral(int k, double w) const {
        return ((coeff2_[k] / 3.0 * w + coeff1_[k] * 0.5) * w + coeff0_[k]) * w;
    }

    // integrate from the lower limit that integrate(0, b) passes on to the pieces.
    double integrateFromZeroStart(double b, int* hint) const;

    int lastPiece_ = -1;
    // Lower limit within the pieces of an integral from 0 (0 itself, or just
    // after the first boundary), its piece, and for each piece k from there
    // the running sum of the integral up to the start of piece k, formed in
    // the order of integrate; empty when 0 leaves no such limit.
    double zeroStart_ = 0.0;
    std::size_t zeroPiece_ = 0;
    std::vector<double> fromZero_;
    std::vector<double> coeff0_;
    std::vector<double> coeff1_;
    std::vector<double> coeff2_;
};

}  // namespace Interpolation
}  // namespace Numerics
}  // namespace Zureduzad
