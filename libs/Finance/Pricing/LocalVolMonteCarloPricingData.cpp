#include "Finance/Pricing/LocalVolMonteCarloPricingData.h"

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

void LocalVolMonteCarloPricingData::validateImpl() const {
    ZUR_ASSERT(spec, "spec must not be null!");
    ZUR_ASSERT(corr, "correlations must not be null!");
    ZUR_ASSERT(dsc, "dsc must not be null!");
    ZUR_ASSERT(param, "param must not be null!");
    for (const auto& vol : vols)
        if (!vol) ZUR_THROW("Volatility must not be empty.");
}

}  // namespace Finance
}  // namespace Zureduzad
