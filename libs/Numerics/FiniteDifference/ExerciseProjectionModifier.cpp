#include "Numerics/FiniteDifference/ExerciseProjectionModifier.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Numerics {
namespace FiniteDifference {

namespace {

// Over a cell part of length L on which f runs linearly from a to b: the
// integral of max(f, 0) and the length where f >= 0.
double exercisePositivePart(double a, double b, double L) {
    if (a >= 0.0 && b >= 0.0) return 0.5 * (a + b) * L;
    if (a <= 0.0 && b <= 0.0) return 0.0;
    const double top = std::max(a, b);
    return 0.5 * top * top / std::fabs(b - a) * L;
}
double exercisePositiveLength(double a, double b, double L) {
    if (a >= 0.0 && b >= 0.0) return L;
    if (a <= 0.0 && b <= 0.0) return 0.0;
    return std::max(a, b) / std::fabs(b - a) * L;
}

// values = max(values, bound) with values and bound taken times sign (+1
// floors, -1 caps). With d = value - bound linear between the nodes (at the
// node before as it was, here, after), the node whose cell the crossing cuts
// takes the cell's mean of max(value, bound) less the mean's offset from the
// node of a linear function (the cell is not centred on its node on a
// stretched grid), the value's and the bound's weighted by the shares of the
// cell where each is the larger: so that the node's value changes
// continuously as the crossing passes the node or a cell's end.
double exerciseCellMean(double bound, double before, double here, double after, double left, double right) {
    const double lo = 0.5 * (before + here), hi = 0.5 * (here + after), L = left + right;
    const double excess = exercisePositivePart(lo, here, left) + exercisePositivePart(here, hi, right);
    const double share = (exercisePositiveLength(lo, here, left) + exercisePositiveLength(here, hi, right)) / L;
    // The offset of d's mean over the cell from its node value.
    const double offset = ((after - here) * right - (here - before) * left) / (4.0 * L);
    return bound + excess / L - share * offset;
}

void exerciseProjectCellMeans(std::vector<double>& values, const std::vector<double>& bound, double sign,
                              const std::vector<double>& x) {
    const std::size_t n = values.size();
    double before = sign * (values[0] - bound[0]);
    for (std::size_t i = 0; i < n; ++i) {
        const double here = sign * (values[i] - bound[i]);
        double value = std::max(sign * values[i], sign * bound[i]);
        if (i > 0 && i + 1 < n) {
            const double after = sign * (values[i + 1] - bound[i + 1]);
            const double lo = 0.5 * (before + here), hi = 0.5 * (here + after);
            if ((lo < 0.0) != (here < 0.0) || (hi < 0.0) != (here < 0.0))
                value = exerciseCellMean(sign * bound[i], before, here, after, 0.5 * (x[i] - x[i - 1]),
                                         0.5 * (x[i + 1] - x[i]));
        }
        values[i] = sign * value;
        before = here;
    }
}

}  // namespace

ExerciseProjectionModifier::ExerciseProjectionModifier(std::vector<double> floor, std::vector<double> cap,
                                                       bool singular, bool cellMeans)
    : floor_(std::move(floor)), cap_(std::move(cap)), singular_(singular), cellMeans_(cellMeans) {}

void ExerciseProjectionModifier::modify(std::vector<double>& values, const Grid::Grid1D& xGrid, const Grid::Grid1D&,
                                        const Grid::Grid1D&) const {
    const std::size_t n = values.size();
    ZUR_REQUIRE((floor_.empty() || floor_.size() == n) && (cap_.empty() || cap_.size() == n),
                "Error: ExerciseProjectionModifier with " << floor_.size() << " floor and " << cap_.size()
                                                          << " cap values for a slice of " << n << " values");
    if (cellMeans_ && n >= 3 && xGrid.size() == n) {
        if (!cap_.empty()) exerciseProjectCellMeans(values, cap_, -1.0, xGrid.getGridPoints());
        if (!floor_.empty()) exerciseProjectCellMeans(values, floor_, 1.0, xGrid.getGridPoints());
        return;
    }
    if (!cap_.empty())
        for (std::size_t j = 0; j < n; ++j) values[j] = std::min(values[j], cap_[j]);
    if (!floor_.empty())
        for (std::size_t j = 0; j < n; ++j) values[j] = std::max(values[j], floor_[j]);
}

}  // namespace FiniteDifference
}  // namespace Numerics
}  // namespace Zureduzad
