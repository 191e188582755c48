// Two modifiers of one time point applied in turn, the first one first.
#pragma once

#include <memory>

#include "Numerics/FiniteDifference/ExplicitSliceModifier.h"

namespace Zureduzad {
namespace Numerics {
namespace FiniteDifference {

class CombiningModifier : public ExplicitSliceModifier {
public:
    CombiningModifier(std::shared_ptr<const ExplicitSliceModifier> first,
                      std::shared_ptr<const ExplicitSliceModifier> second);

    void modify(std::vector<double>& values, const Grid::Grid1D& xGrid, const Grid::Grid1D& staggeredGrid,
                const Grid::Grid1D& spotGrid) const override;
    bool singular() const override { return first_->singular() || second_->singular(); }

private:
    std::shared_ptr<const ExplicitSliceModifier> first_;
    std::shared_ptr<const ExplicitSliceModifier> second_;
};

}  // namespace FiniteDifference
}  // namespace Numerics
}  // namespace Zureduzad
