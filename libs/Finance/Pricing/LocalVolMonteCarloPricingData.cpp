#include "Finance/Pricing/LocalVolMonteCarloPricingData.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "Finance/Definition/UnderlyingNames.h"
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
    // Both lists hold one entry per volatility surface, or none at all.
    const auto howToGive = [underlyings]() {
        std::ostringstream text;
        text << "give qtoCorrs and fxVols one entry per volatility surface each (" << underlyings
             << "), in the order of vols (0.0 and None for an underlying in the product's currency), or leave both "
                "empty";
        return text.str();
    };
    if (!fxVols.empty() && fxVols.size() != underlyings)
        ZUR_THROW("Number of fxVols (" << fxVols.size() << ") must equal number of underlyings (" << underlyings
                                       << ") or equal to zero: " << howToGive());
    if (qtoCorrs.size() != fxVols.size())
        ZUR_THROW("Number of quanto correlations (" << qtoCorrs.size() << ") must equal the number of fx vols ("
                                                    << fxVols.size() << "): " << howToGive());
    for (std::size_t i = 0; i < qtoCorrs.size(); ++i)
        if (!(qtoCorrs[i] >= -1.0 && qtoCorrs[i] <= 1.0))
            ZUR_THROW("Quanto correlation " << i << " must be a finite number in [-1, 1], is " << qtoCorrs[i]);
}

void LocalVolMonteCarloPricingData::checkPaths(std::uint64_t paths) {
    if (paths < 1) ZUR_THROW("numberOfSimulations is 0: no path to average a price over.");
    if (paths < 2)
        ZUR_THROW("numberOfSimulations is 1: one path has no standard error; at least 2 paths are needed.");
}

std::vector<std::size_t> LocalVolMonteCarloPricingData::positionsOf(const std::vector<std::string>& ids,
                                                                    const std::vector<std::string>& names,
                                                                    const std::string& product,
                                                                    const std::string& mend) {
    return UnderlyingNames::positionsOf(ids, names, surfaceRole(), product, mend, false);
}

const UnderlyingNames::Role& LocalVolMonteCarloPricingData::surfaceRole() {
    static const UnderlyingNames::Role role{"LocalVolMonteCarloPricingData", "volatility surface",
                                            "volatility surfaces", "the surfaces are for"};
    return role;
}

std::vector<std::size_t> LocalVolMonteCarloPricingData::surfacePositions(const std::vector<std::string>& ids) const {
    const auto base = getSpecification();
    const std::string product = base ? base->getObjectId() : std::string();
    std::vector<std::string> names = underlyings;
    if (names.empty()) {
        for (const auto& vol : vols) names.push_back(vol ? vol->getObjectId() : std::string());
    } else if (names.size() != vols.size()) {
        ZUR_THROW("LocalVolMonteCarloPricingData: " << names.size() << " underlyings named for " << vols.size()
                                                    << " volatility surfaces of " << product);
    }
    // A surface no underlying takes is one too many for the product.
    return UnderlyingNames::positionsOf(
        ids, names, surfaceRole(), product,
        std::string(underlyings.empty() ? " (their own ids" : " (as underlyings names them") +
            "; set underlyings to the underlying of each surface, in the order of the surfaces)",
        true);
}

LocalVolMonteCarloPricingData::Ordered LocalVolMonteCarloPricingData::orderedBy(const std::vector<std::string>& ids) const {
    Ordered out{vols, qtoCorrs, fxVols, corr, correlationModel};
    const std::vector<std::size_t> at = surfacePositions(ids);
    const auto base = getSpecification();
    // A model that names its rows meets the ids by those names; one that
    // names none follows the surfaces, as the matrix does.
    if (correlationModel && !correlationModel->constituentNames().empty())
        out.correlationModel = CorrelationModel::inOrderOf(correlationModel, ids, base ? base->getObjectId() : "");
    if (CorrelationModel::isIdentity(at)) return out;
    if (correlationModel && correlationModel->constituentNames().empty())
        out.correlationModel = correlationModel->reordered(at);
    const std::size_t n = ids.size();
    for (std::size_t k = 0; k < n; ++k) out.vols[k] = vols[at[k]];
    // Lists of another length are left for the pricer to refuse.
    if (qtoCorrs.size() == n)
        for (std::size_t k = 0; k < n; ++k) out.qtoCorrs[k] = qtoCorrs[at[k]];
    if (fxVols.size() == n)
        for (std::size_t k = 0; k < n; ++k) out.fxVols[k] = fxVols[at[k]];
    if (corr && corr->size1() == n && corr->size2() == n) {
        auto m = std::make_shared<Matrix>(n, n, 0.0);
        for (std::size_t k = 0; k < n; ++k)
            for (std::size_t l = 0; l < n; ++l) (*m)(k, l) = (*corr)(at[k], at[l]);
        out.corr = m;
    }
    return out;
}

void LocalVolMonteCarloPricingData::nameSurfacesInIdOrder() {
    underlyings.clear();
    const auto base = getSpecification();
    if (!base) return;
    std::vector<std::string> ids;
    for (const auto& udl : base->getUdlIds())
        if (!udl.first.empty()) ids.push_back(udl.first);
    if (ids.size() == vols.size()) underlyings = ids;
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
