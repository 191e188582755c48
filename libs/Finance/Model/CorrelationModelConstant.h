// One fixed correlation matrix for the whole simulation.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <cereal/access.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/vector.hpp>

#include "Finance/Model/CorrelationModel.h"
#include "Numerics/LinearAlgebra/Matrix.h"
#include "Numerics/LinearAlgebra/MatrixIO.h"

namespace Zureduzad {
namespace Finance {

class CorrelationModelConstant : public CorrelationModel {
public:
    // Copies the matrix after checkCorrelationMatrix; whether it can be
    // factored is checked when a generator is made.
    explicit CorrelationModelConstant(const Numerics::LinearAlgebra::Matrix& correlation);

    // Raises unless the matrix is square and every entry is a finite number
    // in [-1, 1]: a stored correlation of -inf or 5 would otherwise reach the
    // factorisation or the paths. For every holder of correlations read from
    // a file or given by a caller.
    static void checkCorrelationMatrix(const Numerics::LinearAlgebra::Matrix& correlation);

    // A constant-correlation Gaussian generator without antithetic draws.
    std::shared_ptr<PathGeneration::ProcessRandomNumberGenerator> createProcessRandomNumberGenerator(
        std::uint64_t seed) const override;
    bool simulateDividends() const override { return false; }
    // The matrix with its rows and columns in the new order.
    std::shared_ptr<const CorrelationModel> reordered(const std::vector<std::size_t>& positions) const override;

    const Numerics::LinearAlgebra::Matrix& correlation() const { return correlation_; }

    // The matrix as an array of rows under "correlation"; a loaded matrix
    // passes checkCorrelationMatrix before it replaces this one's.
    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        const bool loading = Archive::is_loading::value;
        std::vector<std::vector<double> > rows;
        if (!loading) rows = Numerics::LinearAlgebra::toVecVec(correlation_);
        ar(cereal::base_class<CorrelationModel>(this), cereal::make_nvp("correlation", rows));
        if (loading) {
            const Numerics::LinearAlgebra::Matrix loaded = Numerics::LinearAlgebra::toMatrix(rows);
            checkCorrelationMatrix(loaded);
            correlation_ = loaded;
        }
    }

private:
    friend class cereal::access;
    // For the archive reader only.
    CorrelationModelConstant() = default;

    Numerics::LinearAlgebra::Matrix correlation_;
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::CorrelationModelConstant, 0)
