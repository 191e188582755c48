#include "Numerics/Interpolation/Interpolation1D.h"

#include <cmath>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Numerics {
namespace Interpolation {

Interpolation1D::Interpolation1D(const Grid1D& xValues, const std::vector<double>& y, ExtrapolationType extra)
    : x(xValues), extrapolation(extra) {
    checkValueCount(x.size(), y.size());
    checkFinite(x, y);
}

Interpolation1D::Interpolation1D() : extrapolation(Extrapolation::NONE) {}

Interpolation1D::~Interpolation1D() = default;

std::string Interpolation1D::getClassName() const { return "Interpolation1D"; }

double Interpolation1D::computeDerivative(double) const { ZUR_THROW("Unimplemented"); }

void Interpolation1D::compute(std::vector<double>& out, const Grid1D& points) const {
    out.resize(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) out[i] = compute(points[i]);
}

void Interpolation1D::compute(std::vector<double>& out, const std::vector<double>& points) const {
    out.resize(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) out[i] = compute(points[i]);
}

double Interpolation1D::computeLinearInterpolation(double x1, double y1, double x2, double y2, double x) {
    ZUR_ASSERT(std::fabs(x1 - x2) > 1e-15, " x1 and x2 are not distinct");
    return ((x2 - x) * y1 + (x - x1) * y2) / (x2 - x1);
}

void Interpolation1D::checkValueCount(std::size_t nodeCount, std::size_t valueCount) {
    ZUR_ASSERT(nodeCount == valueCount, " Error xValues.size() " << nodeCount << " does not match yValues.size() "
                                                                 << valueCount);
}

void Interpolation1D::checkFinite(const Grid1D& nodes, const std::vector<double>& values) {
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (!std::isfinite(nodes[i])) ZUR_THROW("Error: interpolation node " << i << " is not finite: " << nodes[i]);
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!std::isfinite(values[i])) ZUR_THROW("Error: interpolation value " << i << " is not finite: " << values[i]);
}

void Interpolation1D::raiseNotANumber() { ZUR_THROW("Error: interpolation at a point that is not a number"); }

}  // namespace Interpolation
}  // namespace Numerics
}  // namespace Zureduzad
