// Barriers observed on an ex-date and the dividend's jump there, as one
// change of the slice. The observations see the spot after the jump: each
// replaces the value on its side of its level, the later one where they
// overlap. Applied in turn, the first leaves a jump at its node whose cell
// holds the mean of the two sides, which the jump's cubic then reads as a
// point value, and the price lost its second order in the grid. Here the
// slice before the jump is read as a function instead: at the image of a
// node, from the values of the side the image lies on (the slice as it was,
// or an observation's values, each from its own nodes alone); a node whose
// cell holds the preimage of a level takes the mean over its cell, by the
// midpoint of each part.
#pragma once

#include <memory>
#include <vector>

#include "Numerics/FiniteDifference/DividendJumpModifier.h"
#include "Numerics/FiniteDifference/ObservationModifier.h"

namespace Zureduzad {
namespace Numerics {
namespace FiniteDifference {

class ObservedDividendJumpModifier : public ExplicitSliceModifier {
public:
    // The observations in the order they apply; none empty.
    ObservedDividendJumpModifier(std::vector<std::shared_ptr<const ObservationModifier> > observations,
                                 std::shared_ptr<const DividendJumpModifier> dividend);

    void modify(std::vector<double>& values, const Grid::Grid1D& xGrid, const Grid::Grid1D& staggeredGrid,
                const Grid::Grid1D& spotGrid) const override;

private:
    // The index of the observation whose values hold at y after the jump
    // (the last one crossed), or the count of observations for the slice.
    std::size_t sideOf(double y, const std::vector<double>& x) const;
    // The value after the jump at y, read from the side it lies on.
    double valueAt(double y, const std::vector<double>& slice, const std::vector<std::vector<double> >& sides,
                   const std::vector<double>& x) const;

    std::vector<std::shared_ptr<const ObservationModifier> > observations_;
    std::shared_ptr<const DividendJumpModifier> dividend_;
};

}  // namespace FiniteDifference
}  // namespace Numerics
}  // namespace Zureduzad
