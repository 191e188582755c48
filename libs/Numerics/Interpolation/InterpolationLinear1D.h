// Piecewise-linear interpolation; the one interpolation that can be persisted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Numerics/Grid/CellLocator.h"
#include "Numerics/Interpolation/Interpolation1D.h"

namespace Zureduzad {
namespace Numerics {
namespace Interpolation {

class InterpolationLinear1D : public Interpolation1D {
public:
    // Extrapolation NONE, CONSTANT or LINEAR.
    InterpolationLinear1D(const Grid1D& x, const std::vector<double>& y, ExtrapolationType extrapolation)
        : Interpolation1D(x, y, extrapolation), yValues_(y) {
        checkExtrapolation();
        setLookupTables();
    }
    // Nodes from a vector, extrapolation NONE.
    InterpolationLinear1D(const std::vector<double>& xValues, const std::vector<double>& yValues)
        : InterpolationLinear1D(Grid1D(xValues), yValues, Extrapolation::NONE) {}
    // Target of an archive read only.
    InterpolationLinear1D() = default;

    std::string getClassName() const override;
    // Inside the grid a locate that does not branch on x and one product, no division.
    double compute(double x) const override;
    double computeDerivative(double x) const override;
    using Interpolation1D::compute;
    InterpolationType interpolationType() const override;

    // Indices and weights such that the value at x is w1 * v[i1] + w2 * v[i2].
    static void interpolationWeights(std::size_t& i1, double& w1, std::size_t& i2, double& w2, double x,
                                     const Grid1D& grid, ExtrapolationType extrapolation);
    // Flat outside the grid; inside, a search that starts at the hint, which
    // then holds the cell used.
    static double compute(const Grid1D& grid, const std::vector<double>& values, double x, std::size_t& hint);

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("Interpolation1D", cereal::base_class<Interpolation1D>(this)),
           cereal::make_nvp("yValues_", yValues_));
        checkValueCount(x.size(), yValues_.size());
        checkFinite(x, yValues_);
        setLookupTables();
    }

protected:
    // compute at the last node, outside the grid and at a point that is not a number.
    double computeAtEnds(double xv) const;
    // Value or slope outside the grid by the stored rule, on yValues_.
    double extrapolate(double xv) const;
    double extrapolateDerivative(double xv) const;
    [[noreturn]] void raiseOutsideDomain(double xv) const;

    std::vector<double> yValues_;

private:
    void checkExtrapolation() const;
    // The cell locator and 1 / (x[i + 1] - x[i]) of every cell, from the grid.
    void setLookupTables();

    Grid::CellLocator locator_;
    // Kept so that an evaluation multiplies where it would divide: the same
    // product as the reciprocal of the width formed there.
    std::vector<double> inverseWidths_;
};

// Linear interpolation of the logarithms of positive values.
class InterpolationLinearLog1D : public InterpolationLinear1D {
public:
    // Extrapolation NONE, LINEARLOG (kept as LINEAR on the logarithms) or CONSTANT_DF.
    InterpolationLinearLog1D(const Grid1D& x, const std::vector<double>& y, ExtrapolationType extrapolation);
    // Target of an archive read only.
    InterpolationLinearLog1D() = default;

    double compute(double x) const override;
    double computeDerivative(double x) const override;
    using Interpolation1D::compute;
    InterpolationType interpolationType() const override;

    // The logarithms of the values and the rule on them, as the linear base keeps them.
    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("InterpolationLinear1D", cereal::base_class<InterpolationLinear1D>(this)));
    }

private:
    // Zero rate of the end node on the side of x, held beyond the grid.
    double endZeroRate(double xv) const;
};

}  // namespace Interpolation
}  // namespace Numerics
}  // namespace Zureduzad
