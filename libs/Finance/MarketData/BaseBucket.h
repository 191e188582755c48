// Weight kernels of a bucket-shifted volatility surface: a grid of strike
// buckets (in x-strike) and maturity buckets (in years), one selected bucket
// (i, j), and the weight in [0, 1] that the selected bucket takes at a point.
// Summed over all buckets the weights at a point add up to 1.
#pragma once

#include <cstddef>
#include <vector>

#include "Numerics/Grid/Grid1D.h"

namespace Zureduzad {
namespace Finance {

class BaseBucket {
public:
    // Both bucket lists must be non-empty, finite and strictly increasing.
    BaseBucket(const std::vector<double>& xBuckets, const std::vector<double>& tBuckets, double shiftSize);
    virtual ~BaseBucket();

    // Selects strike bucket i and maturity bucket j; indices beyond the bucket
    // lists are refused and leave the selection as it was.
    void set(std::size_t i, std::size_t j);

    // Weight of the selected bucket at x-strike x and time to maturity t.
    virtual double eval_(double x, double t) const = 0;

    std::size_t getStrikeIndex() const { return i_; }
    std::size_t getMaturityIndex() const { return j_; }
    double getShiftSize() const { return shiftSize_; }
    std::size_t numberOfStrikeBuckets() const { return nx_; }
    std::size_t numberOfMaturityBuckets() const { return nt_; }
    // The grids the kernel works on (the exponential kernel extends them by
    // one mirrored node at each end).
    const Numerics::Grid::Grid1D& getXGrid() const { return xGrid_; }
    const Numerics::Grid::Grid1D& getTGrid() const { return tGrid_; }

protected:
    // Raises unless i and j index a strike and a maturity bucket.
    void checkIndices(std::size_t i, std::size_t j) const;
    // A kernel scale must be a finite number >= 0 (0 weighs every covering
    // node alike; larger scales make the kernel narrower).
    static void checkScale(double scale, const char* name);

    std::size_t i_ = 0;
    std::size_t j_ = 0;
    double shiftSize_;
    Numerics::Grid::Grid1D xGrid_;
    Numerics::Grid::Grid1D tGrid_;
    std::size_t nx_;  // number of strike buckets
    std::size_t nt_;  // number of maturity buckets
};

}  // namespace Finance
}  // namespace Zureduzad
