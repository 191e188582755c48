// Adds a cash amount to every value of a slice.
#pragma once

#include "Numerics/FiniteDifference/ExplicitSliceModifier.h"

namespace Zureduzad {
namespace Numerics {
namespace FiniteDifference {

class CashflowModifier : public ExplicitSliceModifier {
public:
    explicit CashflowModifier(double amount) : amount_(amount) {}

    void modify(std::vector<double>& values, const Grid::Grid1D& xGrid, const Grid::Grid1D& staggeredGrid,
                const Grid::Grid1D& spotGrid) const override;

    double amount() const { return amount_; }

private:
    double amount_;
};

}  // namespace FiniteDifference
}  // namespace Numerics
}  // namespace Zureduzad
