// How the Gaussian drivers of several underlyings are correlated in a Monte
// Carlo simulation: a correlation model makes the process random-number
// generator that the path generator clones per worker share, and says whether
// the equity processes must carry their accumulated dividends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <cereal/cereal.hpp>

#include "Finance/PathGeneration/ProcessRandomNumberGenerator.h"
#include "Numerics/LinearAlgebra/Matrix.h"

namespace Zureduzad {
namespace Finance {

class CorrelationModel {
public:
    virtual ~CorrelationModel() = default;
    // A new, independent generator seeded with the seed.
    virtual std::shared_ptr<PathGeneration::ProcessRandomNumberGenerator> createProcessRandomNumberGenerator(
        std::uint64_t seed) const = 0;
    // True when the local-volatility equity processes must simulate their
    // accumulated dividends as an extra state.
    virtual bool simulateDividends() const = 0;

    // The underlyings the model's rows stand for, in the order of its rows;
    // empty when the model names none (a constant matrix), whose rows follow
    // the order its holder gives them.
    virtual std::vector<std::string> constituentNames() const { return {}; }
    // The same model with its rows in another order: row k of the result is
    // row positions[k] of this one (positions a permutation of its rows).
    // Raises for a model that cannot be read in another order.
    virtual std::shared_ptr<const CorrelationModel> reordered(const std::vector<std::size_t>& positions) const;

    // The model with its rows in the order of `ids`, each row matched to its
    // underlying by the name constituentNames() gives it; the model itself
    // when it names none or is in that order already. Refuses a model whose
    // names are not the ids (one missing, one more, one twice), naming both
    // lists; product names the product for the message.
    static std::shared_ptr<const CorrelationModel> inOrderOf(const std::shared_ptr<const CorrelationModel>& model,
                                                             const std::vector<std::string>& ids,
                                                             const std::string& product);
    // Whether positions leaves every row where it is.
    static bool isIdentity(const std::vector<std::size_t>& positions);
    // Entry (k, l) of the result is entry (positions[k], positions[l]) of m.
    static Numerics::LinearAlgebra::Matrix permuted(const Numerics::LinearAlgebra::Matrix& m,
                                                    const std::vector<std::size_t>& positions);
    // Entry k of the result is entry positions[k] of v.
    template <class T>
    static std::vector<T> permuted(const std::vector<T>& v, const std::vector<std::size_t>& positions) {
        std::vector<T> out;
        out.reserve(positions.size());
        for (const std::size_t p : positions) out.push_back(v.at(p));
        return out;
    }

    // No data of its own: an empty node in an archive.
    template <class Archive>
    void serialize(Archive&, const std::uint32_t /*version*/) {}
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::CorrelationModel, 0)
