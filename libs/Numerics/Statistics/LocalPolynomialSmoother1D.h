// Local polynomial smoothing: around each evaluation point x0 a polynomial in
// (x - x0) of the given degree is fitted to the data by weighted least
// squares, and one of its coefficients returned.
#pragma once

#include <vector>

#include "Numerics/Statistics/Kernel1D.h"

namespace Zureduzad {
namespace Numerics {
namespace Statistics {

class LocalPolynomialSmoother1D {
public:
    // Keeps references: the kernel and both vectors must outlive the
    // smoother. Requires degree >= derivativeOrder.
    LocalPolynomialSmoother1D(const Kernel1D& kernel, const std::vector<double>& x, const std::vector<double>& y,
                              unsigned int degree, unsigned int derivativeOrder);

    virtual std::size_t dim() const { return x_.size(); }

    // result[k] = coefficient c_d of the fit at xEval[k] with the kernel's
    // weights (d the derivative order): the d-th derivative divided by d!.
    // result must already have the size of xEval.
    void eval(const std::vector<double>& xEval, std::vector<double>& result) const;

    // result[k] = the fitted value at x[k] with the fixed weights w. result
    // must have the size of x; it may be x or y, but not w.
    static void eval(std::vector<double>& result, const std::vector<double>& x, const std::vector<double>& y,
                     const std::vector<double>& w, unsigned int degree);

private:
    const Kernel1D& kernel_;
    const std::vector<double>& x_;
    const std::vector<double>& y_;
    unsigned int degree_;
    unsigned int derivativeOrder_;
};

}  // namespace Statistics
}  // namespace Numerics
}  // namespace Zureduzad
