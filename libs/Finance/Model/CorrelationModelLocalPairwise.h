// Pairwise local correlation: the correlation of constituents i and j blends
// a base and a worst-case matrix, rho_ij = g base_ij + (1 - g) worst_ij, with
// the weight g read from a local correlation function of time and of the two
// constituents' moneyness (spot / scale). One function (m x m on the
// moneyness grid, row by constituent i, column by constituent j, i > j) is
// stored per point of the time grid. How time reads them:
//  - by default a step reads the linear blend of the two functions around
//    its start time, outside the grid the first or last one;
//  - a model made step by step (piecewiseConstantInTime, as the local
//    correlation calibration makes it) holds function k over the time from
//    point k to point k + 1, the first before the grid and the last after
//    it. A simulation step inside one such interval reads its function, a
//    step covering several reads their average weighted by the time each
//    covers: the correlation is affine in the function, so the step's
//    covariance is that of the model over its time. The grid of the model
//    reads each function exactly, and any finer grid the same model.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>

#include "Finance/Model/CorrelationModel.h"
#include "Numerics/Grid/Grid1D.h"
#include "Numerics/LinearAlgebra/Matrix.h"
#include "Numerics/LinearAlgebra/MatrixIO.h"

namespace Zureduzad {
namespace Finance {

class CorrelationModelLocalPairwise : public CorrelationModel {
public:
    typedef Numerics::LinearAlgebra::Matrix Matrix;
    typedef Numerics::Grid::Grid1D Grid1D;

    // All members empty: the form an archive reads into.
    CorrelationModelLocalPairwise() = default;
    // A model without correlation functions yet (add them with
    // addLocalCorrelationFunction); the sizes are checked.
    CorrelationModelLocalPairwise(const Matrix& baseCorrelation, const Matrix& worstCaseCorrelation,
                                  const std::vector<std::string>& constituents, const Grid1D& moneynessGrid,
                                  const std::vector<double>& moneynessScales);
    CorrelationModelLocalPairwise(const CorrelationModelLocalPairwise&) = default;
    CorrelationModelLocalPairwise& operator=(const CorrelationModelLocalPairwise&) = default;
    ~CorrelationModelLocalPairwise() override = default;

    // A new UniversalPairLocalCorrelationGaussianGeneratorNew over a copy of
    // the model's data; the sizes are checked first.
    std::shared_ptr<PathGeneration::ProcessRandomNumberGenerator> createProcessRandomNumberGenerator(
        std::uint64_t seed) const override;
    bool simulateDividends() const override { return true; }
    virtual std::string getObjectType() const { return "CorrelationModelLocalPairwise"; }
    std::vector<std::string> constituentNames() const override { return constituentsForBaseCorrelationMatrix; }
    // The matrices, the constituents and their moneyness scales in the new
    // order. A pair reads its function with the later constituent's
    // moneyness as the row: a symmetric function (as the calibration fits
    // it) reads alike in any order, one that is not is transposed when every
    // pair swaps (the order reversed) and refused in any other new order.
    std::shared_ptr<const CorrelationModel> reordered(const std::vector<std::size_t>& positions) const override;
    // Whether every correlation function equals its transpose.
    bool functionsSymmetric() const;

    void setMoneynessScales(const std::vector<double>& scales) { moneynessScales = scales; }
    // How time reads the functions (see above); linear by default.
    void setPiecewiseConstantInTime(bool stepwise) { piecewiseConstantInTime = stepwise; }
    // Appends a time point after the last one with its correlation function.
    void addLocalCorrelationFunction(double t, const Matrix& g);

    // Raises unless the sizes fit together: both matrices n x n with n >= 1,
    // n constituent ids, n finite non-zero scales, a non-empty moneyness grid,
    // one m x m function per time point, finite entries throughout.
    void checkSizes() const;

    // One member for both directions: the base's serialize would stand
    // beside a save/load pair. Matrices travel as arrays of rows; a loaded
    // model replaces this one only when its sizes fit together.
    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t version) {
        using Numerics::LinearAlgebra::toMatrix;
        using Numerics::LinearAlgebra::toVecVec;
        const bool loading = Archive::is_loading::value;
        CorrelationModelLocalPairwise loaded;
        CorrelationModelLocalPairwise& target = loading ? loaded : *this;
        std::vector<std::vector<double> > base, worst;
        std::vector<std::vector<std::vector<double> > > functions;
        if (!loading) {
            base = toVecVec(base_correlation_matrix);
            worst = toVecVec(worst_case_correlation_matrix);
            for (const Matrix& g : local_correlation_function) functions.push_back(toVecVec(g));
        }
        ar(cereal::base_class<CorrelationModel>(this), cereal::make_nvp("base_correlation_matrix", base),
           cereal::make_nvp("worst_case_correlation_matrix", worst),
           cereal::make_nvp("local_correlation_function", functions),
           cereal::make_nvp("constituentsForBaseCorrelationMatrix", target.constituentsForBaseCorrelationMatrix),
           cereal::make_nvp("timeGrid", target.timeGrid), cereal::make_nvp("moneynessGrid", target.moneynessGrid),
           cereal::make_nvp("moneynessScales", target.moneynessScales));
        // Version 0 knew the linear reading only.
        if (version >= 1) ar(cereal::make_nvp("piecewiseConstantInTime", target.piecewiseConstantInTime));
        if (loading) {
            loaded.base_correlation_matrix = toMatrix(base);
            loaded.worst_case_correlation_matrix = toMatrix(worst);
            for (const auto& rows : functions) loaded.local_correlation_function.push_back(toMatrix(rows));
            loaded.checkSizes();
            *this = loaded;
        }
    }

    Matrix base_correlation_matrix;
    Matrix worst_case_correlation_matrix;
    std::vector<std::string> constituentsForBaseCorrelationMatrix;
    std::vector<Matrix> local_correlation_function;
    Grid1D timeGrid;
    Grid1D moneynessGrid;
    std::vector<double> moneynessScales;
    bool piecewiseConstantInTime = false;
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::CorrelationModelLocalPairwise, 1)
