#include "Finance/Model/CorrelationModel.h"

#include "Finance/Definition/UnderlyingNames.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

std::shared_ptr<const CorrelationModel> CorrelationModel::reordered(const std::vector<std::size_t>&) const {
    ZUR_THROW("CorrelationModel: this model cannot be read in another order than its own; give its rows in the "
              "order of the product's underlyings");
}

bool CorrelationModel::isIdentity(const std::vector<std::size_t>& positions) {
    for (std::size_t k = 0; k < positions.size(); ++k)
        if (positions[k] != k) return false;
    return true;
}

Numerics::LinearAlgebra::Matrix CorrelationModel::permuted(const Numerics::LinearAlgebra::Matrix& m,
                                                           const std::vector<std::size_t>& positions) {
    const std::size_t n = positions.size();
    ZUR_REQUIRE(m.size1() >= n && m.size2() >= n,
                "CorrelationModel: a " << m.size1() << " x " << m.size2() << " matrix has no " << n << " rows to order");
    Numerics::LinearAlgebra::Matrix out(n, n, 0.0);
    for (std::size_t k = 0; k < n; ++k)
        for (std::size_t l = 0; l < n; ++l) out(k, l) = m(positions.at(k), positions.at(l));
    return out;
}

std::shared_ptr<const CorrelationModel> CorrelationModel::inOrderOf(const std::shared_ptr<const CorrelationModel>& model,
                                                                    const std::vector<std::string>& ids,
                                                                    const std::string& product) {
    if (!model) return model;
    const std::vector<std::string> names = model->constituentNames();
    if (names.empty()) return model;
    const std::string both = "the model's constituents are " + UnderlyingNames::listed(names) +
                             ", the underlyings of " + product + " " + UnderlyingNames::listed(ids);
    if (names.size() != ids.size())
        ZUR_THROW("CorrelationModel: " << names.size() << " constituents for the " << ids.size()
                                       << " underlyings of " << product << ": " << both);
    static const UnderlyingNames::Role role{"CorrelationModel", "constituent", "constituents",
                                            "the model's constituents are"};
    const std::vector<std::size_t> at = UnderlyingNames::positionsOf(
        ids, names, role, product, "; the underlyings of " + product + " are " + UnderlyingNames::listed(ids), false);
    return isIdentity(at) ? model : model->reordered(at);
}

}  // namespace Finance
}  // namespace Zureduzad
