// Abstract one-factor short-rate model: the coefficients and boundary
// conditions of its short-rate PDE in the finite-difference engine's form
// (reaction, convection, diffusion; one row per time point, one column per
// state point), the initial short rate read from a curve, and the 1 x 1
// correlation matrix of its single factor.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <cereal/types/base_class.hpp>

#include "Finance/Model/RatesModel.h"
#include "Numerics/FiniteDifference/BoundaryConditionType.h"
#include "Numerics/Grid/Grid1D.h"

namespace Zureduzad {
namespace Finance {

class DiscountCurve;

class ShortRateModel1D : public RatesModel {
public:
    ShortRateModel1D(const std::string& objId, const boost::posix_time::ptime& referenceDate,
                     ModelType::Enum modelType);
    ~ShortRateModel1D() override;

    void getCorrelationMatrix(Numerics::LinearAlgebra::Matrix& correlation) const override;

    virtual void getPdeCoefficients(const std::shared_ptr<const DiscountCurve>& curve,
                                    Numerics::LinearAlgebra::Matrix& reaction,
                                    Numerics::LinearAlgebra::Matrix& convection,
                                    Numerics::LinearAlgebra::Matrix& diffusion,
                                    const boost::posix_time::ptime& valDate, const Numerics::Grid::Grid1D& stateGrid,
                                    const Numerics::Grid::Grid1D& timeGrid) const;
    virtual void getPdeBoundaryConditions(const std::shared_ptr<const DiscountCurve>& curve,
                                          Numerics::FiniteDifference::BoundaryConditionType::Type& lowerType,
                                          std::vector<double>& lowerValues,
                                          Numerics::FiniteDifference::BoundaryConditionType::Type& upperType,
                                          std::vector<double>& upperValues, const boost::posix_time::ptime& valDate,
                                          const Numerics::Grid::Grid1D& stateGrid,
                                          const Numerics::Grid::Grid1D& timeGrid) const;
    // The deterministic part of the PDE's solution per time point, taken out
    // of its coefficients: a step from point k+1 to point k multiplies the
    // value by factors[k+1] / factors[k]. A model whose PDE holds all of its
    // discounting (the default) gives 1 everywhere.
    virtual void getPdeDiscountFactors(const std::shared_ptr<const DiscountCurve>& curve,
                                       const boost::posix_time::ptime& valDate,
                                       const Numerics::Grid::Grid1D& timeGrid, std::vector<double>& factors) const;
    // The span of the PDE's state that the values from the valuation date to
    // `horizon` (Act365Fixed years) need: from the lowest to the highest of
    // the state's mean -/+ `deviations` standard deviations under the
    // forward measures of the dates in that span (where the state prices of
    // the date lie), within the bounds of the state. The default is the span
    // from -0.2 to 0.5.
    virtual std::pair<double, double> getPdeStateRange(const std::shared_ptr<const DiscountCurve>& curve,
                                                       const boost::posix_time::ptime& valDate, double horizon,
                                                       double deviations) const;
    // `count` increasing states for a PDE's grid from the valuation date to
    // `horizon` (Act365Fixed years), over the span of getPdeStateRange at
    // `deviations`, which takes in the initial state of getInitialValue (on a
    // node, or between nodes where the pricer interpolates), the nodes
    // closest where the model's values are made. Empty (the default) where
    // the model leaves the grid to the pricer.
    virtual void getPdeStateGrid(const std::shared_ptr<const DiscountCurve>& curve,
                                 const boost::posix_time::ptime& valDate, double horizon, double deviations,
                                 std::size_t count, std::vector<double>& nodes) const;
    // The model's zero bonds from the valuation date to each time point, at
    // the initial short rate: what the discrete PDE's discounting is fitted
    // to reprice. Empty (the default) for a model whose PDE holds all of its
    // discounting and is taken as it stands.
    virtual void getPdeZeroBonds(const std::shared_ptr<const DiscountCurve>& curve,
                                 const boost::posix_time::ptime& valDate, const Numerics::Grid::Grid1D& timeGrid,
                                 std::vector<double>& zeroBonds) const;
    // Where the model's zero bond paying at T is A(t, T) exp(-B(t, T) state)
    // on the PDE's state: per step k of the time grid (points k and k+1),
    // B(t_k, t_k+1) in `steps` and the factor with which B(t_k+1, T) enters
    // B(t_k, T) in `factors`, so that B(t_k, T) = steps[k] + factors[k]
    // B(t_k+1, T) for any later T. A pricer fits its scheme's diffusion to
    // such exponentials. Empty (the default) where the zero bonds have no such
    // form or the model's equation is to be taken as it stands.
    virtual void getPdeZeroBondExponentSteps(const boost::posix_time::ptime& valDate,
                                             const Numerics::Grid::Grid1D& timeGrid, std::vector<double>& steps,
                                             std::vector<double>& factors) const;
    // The one-day zero rate of the curve at the date.
    virtual double getInitialValue(const std::shared_ptr<const DiscountCurve>& curve,
                                   const boost::posix_time::ptime& date) const;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::base_class<BaseModel>(this));
    }
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::ShortRateModel1D, 0)
