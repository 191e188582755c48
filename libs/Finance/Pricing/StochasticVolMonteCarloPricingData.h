// Inputs of the stochastic-volatility Monte Carlo pricer: everything the
// local-volatility Monte Carlo pricer reads, plus one stochastic-volatility
// model per underlying and the correlations that tie the models' variance
// factors to the other underlyings' spots and variances. The surfaces come in
// any order and are matched to the underlyings by name as the base class
// says; the models and the rows and columns of both matrices follow the
// order of the surfaces. A 0 x 0 matrix leaves those correlations to be
// derived from the spot correlations and each model's own spot-variance
// correlation.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <cereal/types/base_class.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/vector.hpp>

#include "Finance/Model/BaseModel.h"
#include "Finance/Pricing/LocalVolMonteCarloPricingData.h"

namespace Zureduzad {
namespace Finance {

class StochasticVolMonteCarloPricingData : public LocalVolMonteCarloPricingData {
public:
    // The base's defaults, the pricer "StochasticVolMonteCarloPricer", no
    // models and two 0 x 0 correlation matrices.
    StochasticVolMonteCarloPricingData();
    ~StochasticVolMonteCarloPricingData() override;

    std::vector<std::shared_ptr<const BaseModel> > models;
    // Entry (i, k), i != k: the spot of underlying i with the variance of
    // underlying k. Replaced as a whole, never changed in place.
    std::shared_ptr<const Matrix> sVCorrelations;
    // Entry (i, k), i < k: the variances of underlyings i and k. Replaced as
    // a whole, never changed in place.
    std::shared_ptr<const Matrix> vVCorrelations;

    // The base part goes without a name of its own (written as "value0"),
    // the two matrices as lists of rows and read back always as matrices.
    // One function for both directions, as the base does it.
    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        Rows sVRows, vVRows;
        if (!Archive::is_loading::value) {
            if (sVCorrelations) matrixToVectorVector(sVRows, *sVCorrelations);
            if (vVCorrelations) matrixToVectorVector(vVRows, *vVCorrelations);
        }
        ar(cereal::base_class<LocalVolMonteCarloPricingData>(this), CEREAL_NVP(models),
           cereal::make_nvp("sVCorrelationsV", sVRows), cereal::make_nvp("vVCorrelationsV", vVRows));
        if (Archive::is_loading::value) {
            auto sV = std::make_shared<Matrix>();
            vectorVectorToMatrix(*sV, sVRows);
            auto vV = std::make_shared<Matrix>();
            vectorVectorToMatrix(*vV, vVRows);
            sVCorrelations = sV;
            vVCorrelations = vV;
        }
    }
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::StochasticVolMonteCarloPricingData, 0)
