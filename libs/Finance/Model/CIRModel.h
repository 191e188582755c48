// The Cox-Ingersoll-Ross short-rate model dr = kappa (theta - r) dt +
// sigma sqrt(r) dW: closed-form zero bonds, the moments of the short rate,
// its PDE and boundaries, and its Monte Carlo process. The closed forms need
// kappa > 0 and sigma > 0.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <cereal/types/base_class.hpp>
#include <cereal/types/memory.hpp>

#include "Finance/Model/CIRParameters.h"
#include "Finance/Model/ShortRateModel1D.h"

namespace Zureduzad {
namespace Finance {

class CIRModel : public ShortRateModel1D {
public:
    // Archive target: empty id, type CIR, no parameters.
    CIRModel();
    // Shares the parameter record with the caller.
    CIRModel(const std::string& objId, const boost::posix_time::ptime& referenceDate,
             const std::shared_ptr<CIRParameters>& params);
    ~CIRModel() override;

    // A process holding copies of r0, theta, kappa and sigma.
    std::shared_ptr<PathGeneration::DiscretizedProcess> getDiscretizedProcess() const override;
    // r0_ of the shared record becomes values[0].
    void setFromSimulatedValues(const std::vector<double>& values, const boost::posix_time::ptime& date) override;
    double calcZeroBond(double T, double t, const double* state) const override;
    using RatesModel::calcZeroBond;
    // reaction -x, convection kappa (theta - x), diffusion sigma^2 x / 2 on every row.
    void getPdeCoefficients(const std::shared_ptr<const DiscountCurve>& curve, Numerics::LinearAlgebra::Matrix& reaction,
                            Numerics::LinearAlgebra::Matrix& convection, Numerics::LinearAlgebra::Matrix& diffusion,
                            const boost::posix_time::ptime& valDate, const Numerics::Grid::Grid1D& stateGrid,
                            const Numerics::Grid::Grid1D& timeGrid) const override;
    // Lower end DegenerateEquation (the equation at zero, where the diffusion
    // vanishes; the value kappa theta, its drift there, is not read), upper
    // end Neumann 0; entries already present keep their values.
    void getPdeBoundaryConditions(const std::shared_ptr<const DiscountCurve>& curve,
                                  Numerics::FiniteDifference::BoundaryConditionType::Type& lowerType,
                                  std::vector<double>& lowerValues,
                                  Numerics::FiniteDifference::BoundaryConditionType::Type& upperType,
                                  std::vector<double>& upperValues, const boost::posix_time::ptime& valDate,
                                  const Numerics::Grid::Grid1D& stateGrid,
                                  const Numerics::Grid::Grid1D& timeGrid) const override;
    // From 0, the bound of the short rate, to the highest mean plus four times
    // `deviations` standard deviations of the short rate up to the horizon
    // (its right tail is long; the forward measures lower the mean), r0
    // included.
    std::pair<double, double> getPdeStateRange(const std::shared_ptr<const DiscountCurve>& curve,
                                               const boost::posix_time::ptime& valDate, double horizon,
                                               double deviations) const override;
    // `count` >= 3 nodes over getPdeStateRange on a sinh stretch, closest at
    // zero and widening smoothly into the long right tail; r0 lies between
    // nodes.
    void getPdeStateGrid(const std::shared_ptr<const DiscountCurve>& curve, const boost::posix_time::ptime& valDate,
                         double horizon, double deviations, std::size_t count,
                         std::vector<double>& nodes) const override;
    // r0; neither the curve nor the date is read.
    double getInitialValue(const std::shared_ptr<const DiscountCurve>& curve,
                           const boost::posix_time::ptime& date) const override;

    double calcExpectedShortRate(double t) const;
    double calcVarianceShortRate(double t) const;

    const std::shared_ptr<CIRParameters>& getParameters() const { return params_; }

    // The model needs kappa, theta and sigma finite and positive (the closed
    // forms divide by kappa and sigma^2; a level theta <= 0 has no square-root
    // diffusion) and r0 finite and not negative. Checked on construction, on
    // reading, and before the record (which holders share and may change) is
    // simulated or solved on a grid.
    static void checkParameters(const CIRParameters& p, const std::string& id);

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::base_class<ShortRateModel1D>(this), CEREAL_NVP(params_));
        if (Archive::is_loading::value && params_) checkParameters(*params_, objId_);
    }

private:
    const CIRParameters& params() const;

    std::shared_ptr<CIRParameters> params_;
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::CIRModel, 0)
