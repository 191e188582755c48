#include "Finance/Pricing/LocalVolMonteCarloPricingData.h"

#include <cmath>

#include "Finance/Specification/BaseSpecification.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

LocalVolMonteCarloPricingData::LocalVolMonteCarloPricingData() { pricer = "LocalVolMonteCarloPricer"; }

LocalVolMonteCarloPricingData::~LocalVolMonteCarloPricingData() = default;

std::shared_ptr<const BaseSpecification> LocalVolMonteCarloPricingData::getSpecification() const {
    return std::dynamic_pointer_cast<const BaseSpecification>(spec);
}

void LocalVolMonteCarloPricingData::matrixToVectorVector(Rows& rows, const Matrix& m) {
    rows.resize(m.size1());
    for (std::size_t i = 0; i < m.size1(); ++i) {
        rows[i].resize(m.size2());
        for (std::size_t j = 0; j < m.size2(); ++j) rows[i][j] = m(i, j);
    }
}

void LocalVolMonteCarloPricingData::vectorVectorToMatrix(Matrix& m, const Rows& rows) {
    const std::size_t n = rows.size();
    for (std::size_t i = 0; i < n; ++i)
        if (rows[i].size() < n)
            ZUR_THROW("Error correlation row " << i << " holds " << rows[i].size() << " values, expected " << n);
    m.resize(n, n, true);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) m(i, j) = rows[i][j];
}

void LocalVolMonteCarloPricingData::checkCorrelations(const Matrix& m) {
    const std::size_t n = m.size1();
    if (m.size2() != n) ZUR_THROW("Correlation matrix must be square, is " << m.size1() << " x " << m.size2());
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) {
            const double c = m(i, j);
            if (!(c >= -1.0 && c <= 1.0))
                ZUR_THROW("Correlation (" << i << ", " << j << ") must be a finite number in [-1, 1], is " << c);
            if (j < i && std::fabs(c - m(j, i)) > 1e-12)
                ZUR_THROW("Correlation matrix must be symmetric, but (" << i << ", " << j << ") is " << c << " and ("
                                                                        << j << ", " << i << ") is " << m(j, i));
        }
}

void LocalVolMonteCarloPricingData::checkQuantoInputs(const std::vector<double>& qtoCorrs,
                                                      const std::vector<std::shared_ptr<const VolatilitySurface> >& fxVols,
                                                      std::size_t underlyings) {
    if (!fxVols.empty() && fxVols.size() != underlyings)
        ZUR_THROW("Number of fxVols must equal number of underlyings or equal to zero.");
    if (qtoCorrs.size() != fxVols.size()) ZUR_THROW("Number of quanto correlations must equal the number of fx vols.");
    for (std::size_t i = 0; i < qtoCorrs.size(); ++i)
        if (!(qtoCorrs[i] >= -1.0 && qtoCorrs[i] <= 1.0))
            ZUR_THROW("Quanto correlation " << i << " must be a finite number in [-1, 1], is " << qtoCorrs[i]);
}

void LocalVolMonteCarloPricingData::checkPaths(std::uint64_t paths) {
    if (paths < 1) ZUR_THROW("numberOfSimulations is 0: no path to average a price over.");
}

void LocalVolMonteCarloPricingData::validateImpl() const {
    ZUR_ASSERT(spec, "spec must not be null!");
    ZUR_ASSERT(corr, "correlations must not be null!");
    ZUR_ASSERT(dsc, "dsc must not be null!");
    ZUR_ASSERT(param, "param must not be null!");
    // The bump sizes are public fields a caller may have set after construction.
    param->validate();
    for (const auto& vol : vols)
        if (!vol) ZUR_THROW("Volatility must not be empty.");
}

}  // namespace Finance
}  // namespace Zureduzad
