// Time-homogeneous rating migration from the one-year transition matrix P:
// P(t) = exp(t G), G the regularised generator of P.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <cereal/types/vector.hpp>

#include "Finance/MarketData/RatingTransitionBase.h"
#include "Utilities/MatrixSerialization.h"

namespace Zureduzad {
namespace Finance {

class RatingTransition : public RatingTransitionBase {
public:
    // Archive target: empty matrix.
    RatingTransition();
    // The identity matrix of the rating scale's size.
    RatingTransition(const std::string& id, const boost::posix_time::ptime& refDate);
    // A given one-year matrix, square of the rating scale's size.
    RatingTransition(const std::string& id, const boost::posix_time::ptime& refDate,
                     const Numerics::LinearAlgebra::Matrix& transition);
    ~RatingTransition() override;

    std::string getClassName() const override;

    void computeTransition(Numerics::LinearAlgebra::Matrix& M, double t) const override;
    // Time-homogeneous: the matrix over dt.
    void computeTransition(Numerics::LinearAlgebra::Matrix& M, double t, double dt) const override;

    // Sets one probability of the one-year matrix; the generator is derived again on next use.
    void setTransitionProbability(std::size_t row, std::size_t column, double value);
    const Numerics::LinearAlgebra::Matrix& getTransitionMatrix() const { return transition_; }

    // One member for both directions: a save/load pair would stand beside the
    // base's serialize and leave the class without a binding.
    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        std::vector<std::vector<double>> rows;
        if (!Archive::is_loading::value) toVecVec(rows, transition_);
        ar(cereal::base_class<RatingTransitionBase>(this), cereal::make_nvp("transition_", rows));
        if (Archive::is_loading::value) {
            Numerics::LinearAlgebra::Matrix loaded;
            fromVecVec(loaded, rows);
            requireScaleShape(loaded);
            transition_.swap(loaded);
            generator_.resize(0, 0, false);
        }
    }

protected:
    // The generator, derived on first use.
    const Numerics::LinearAlgebra::Matrix& generator() const;
    // Raises unless the matrix is square of the rating scale's size.
    void requireScaleShape(const Numerics::LinearAlgebra::Matrix& m) const;

    Numerics::LinearAlgebra::Matrix transition_;
    mutable Numerics::LinearAlgebra::Matrix generator_;
};

}  // namespace Finance
}  // namespace Zureduzad
