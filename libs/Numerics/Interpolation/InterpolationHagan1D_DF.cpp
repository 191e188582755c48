#include "Numerics/Interpolation/InterpolationHagan1D_DF.h"

#include <cmath>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Numerics {
namespace Interpolation {

InterpolationHagan1D_DF::InterpolationHagan1D_DF(const Grid1D& xValues, const std::vector<double>& yValues,
                                                 ExtrapolationType extra) {
    if (extra != Extrapolation::NONE && extra != Extrapolation::CONSTANT_DF)
        ZUR_THROW("Only Extrapolation::NONE and Extrapolation::CONSTANT_DF allowed in InterpolationHagan1D_DF");
    if (xValues.size() < 2) ZUR_THROW("InterpolationHagan1D_DF::InterpolationHagan1D_DF() x.size() < 2 ");
    if (yValues.size() > xValues.size()) raiseCountError();
    extrapolation = extra;
    std::vector<double> fwd;
    transformDfToFwdRate(fwd, xValues, yValues);
    init(xValues, fwd);
}

void InterpolationHagan1D_DF::transformDfToFwdRate(std::vector<double>& fwd, const Grid1D& x,
                                                   const std::vector<double>& df) {
    if (df.size() < 2)
        ZUR_THROW("Interpolation1D::transformDfToFwdRate: At least 2 discount factors must be given to determine "
                  "forward rates.");
    if (x.size() < df.size()) raiseCountError();
    fwd.resize(df.size() - 1);
    for (std::size_t i = 0; i + 1 < df.size(); ++i) fwd[i] = (std::log(df[i]) - std::log(df[i + 1])) / (x[i + 1] - x[i]);
}

InterpolationType InterpolationHagan1D_DF::interpolationType() const { return HAGAN_DF; }

double InterpolationHagan1D_DF::endZeroRate(double xv, int* hint) const {
    const double e = xv > x.back() ? x.back() : x.front();
    // At time 0 the average rate is the forward rate there.
    if (e == 0.0) return InterpolationHagan1D::compute(e, hint);
    return integrateFromZero(e, hint) * (1.0 / e);
}

double InterpolationHagan1D_DF::compute(double xv) const {
    int hint = 0;
    return InterpolationHagan1D_DF::compute(xv, &hint);
}

double InterpolationHagan1D_DF::compute(double xv, int* hint) const {
    checkPoint(xv);
    if (x.isInGridDomain(xv) || extrapolation != Extrapolation::CONSTANT_DF) return std::exp(-integrateFromZero(xv, hint));
    return std::exp(endZeroRate(xv, hint) * (-xv));
}

double InterpolationHagan1D_DF::computeDerivative(double xv) const {
    checkPoint(xv);
    int hint = 0;
    if (x.isInGridDomain(xv) || extrapolation != Extrapolation::CONSTANT_DF) {
        const double d = std::exp(-integrateFromZero(xv, &hint));
        return -InterpolationHagan1D::compute(xv) * d;
    }
    const double r = endZeroRate(xv, &hint);
    return -r * std::exp(r * (-xv));
}

}  // namespace Interpolation
}  // namespace Numerics
}  // namespace Zureduzad
