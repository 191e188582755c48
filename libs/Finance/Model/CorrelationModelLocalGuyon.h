// Guyon's local correlation: all pairs of constituents share one mixing
// weight lambda(t, I) read from a table over time and the level I of a
// weighted index of the constituents; the correlation of a path is
// lambda rho0 + (1 - lambda) 11^T, rho0 the base correlation matrix. The model
// is a passive description that checks its sizes when it is built; each
// generator it makes copies what it needs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Finance/Model/CorrelationModel.h"
#include "Numerics/LinearAlgebra/Matrix.h"

namespace Zureduzad {
namespace Finance {

class CorrelationModelLocalGuyon : public CorrelationModel {
public:
    typedef Numerics::LinearAlgebra::Matrix Matrix;

    // n constituents: base and worst-case matrices n x n (the base positive
    // definite), lambdaValues one row per point of timeGrid and one column per
    // point of indexGrid (both strictly increasing and not empty),
    // constituents and indexWeights n entries; every number finite.
    CorrelationModelLocalGuyon(const Matrix& baseCorrelationMatrix, const Matrix& worstCaseCorrelationMatrix,
                               const Matrix& lambdaValues, const std::vector<double>& timeGrid,
                               const std::vector<double>& indexGrid, const std::string& indexName,
                               const std::vector<std::string>& constituents, const std::vector<double>& indexWeights,
                               bool auxiliaryFlag = false,
                               const std::vector<double>& auxiliaryIndexLevels = std::vector<double>());
    CorrelationModelLocalGuyon(const CorrelationModelLocalGuyon&) = default;
    CorrelationModelLocalGuyon& operator=(const CorrelationModelLocalGuyon&) = default;
    ~CorrelationModelLocalGuyon() override = default;

    // A new Guyon generator over a copy of this model's data.
    std::shared_ptr<PathGeneration::ProcessRandomNumberGenerator> createProcessRandomNumberGenerator(
        std::uint64_t seed) const override;
    // The generator reads each constituent's dividends from the state.
    bool simulateDividends() const override { return true; }
    virtual std::string getObjectType() const { return "CorrelationModelLocalGuyon"; }
    std::vector<std::string> constituentNames() const override { return constituents_; }
    // The matrices, the constituents and their index weights in the new
    // order; the mixing weight, shared by every pair, stays as it is.
    std::shared_ptr<const CorrelationModel> reordered(const std::vector<std::size_t>& positions) const override;

    // Adds delta to every point of the index grid and to every auxiliary
    // index level (a spot-shifted copy of the model); the grid must stay
    // strictly increasing and finite.
    void shiftIndexLevels(double delta);
    void setIndexName(const std::string& name) { indexName_ = name; }

    std::size_t numberOfConstituents() const { return base_correlation_matrix_.size1(); }
    const Matrix& baseCorrelationMatrix() const { return base_correlation_matrix_; }
    const Matrix& worstCaseCorrelationMatrix() const { return worst_case_correlation_matrix_; }
    const Matrix& lambdaValues() const { return lambdaValues_; }
    const std::vector<double>& timeGrid() const { return timeGrid_; }
    const std::vector<double>& indexGrid() const { return indexGrid_; }
    const std::string& indexName() const { return indexName_; }
    const std::vector<std::string>& constituents() const { return constituents_; }
    const std::vector<double>& indexWeights() const { return indexWeights_; }
    bool auxiliaryFlag() const { return auxiliaryFlag_; }
    const std::vector<double>& auxiliaryIndexLevels() const { return auxiliaryIndexLevels_; }

private:
    void validate_() const;

    Matrix base_correlation_matrix_;
    Matrix worst_case_correlation_matrix_;
    Matrix lambdaValues_;
    std::vector<double> timeGrid_;
    std::vector<double> indexGrid_;
    std::string indexName_;
    std::vector<std::string> constituents_;
    std::vector<double> indexWeights_;
    bool auxiliaryFlag_ = false;
    std::vector<double> auxiliaryIndexLevels_;
};

}  // namespace Finance
}  // namespace Zureduzad
