// The Buehler dividend model of an equity: S(t) = a(t) X(t) + D(t), with D
// the value at t of the cash dividends still to go ex, a = F - D and X a
// normalised process starting at 1 and driven by another model (in practice
// Heston). Made per pricing and underlying; not persistent.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Finance/Model/BuehlerParameters.h"
#include "Finance/Model/EquityFxModel.h"

namespace Zureduzad {
namespace Finance {

class ForwardCurve;

class BuehlerModel : public EquityFxModel {
public:
    // The model of X and the forward curve must be set. The model takes the
    // type of its base model; its curves use the base model's day counter.
    BuehlerModel(const std::string& id, const boost::posix_time::ptime& refDate, std::shared_ptr<BaseModel> baseModel,
                 std::shared_ptr<const ForwardCurve> forwardCurve, double qtoCorr, double fxVol);
    ~BuehlerModel() override;

    // The process over the construction-time curves, unnamed.
    std::shared_ptr<PathGeneration::DiscretizedProcess> getDiscretizedProcess() const override;
    // With a forward curve: the process over fresh curves of that forward
    // (in this model's day counter), named after the curve's id; without one,
    // the construction-time process.
    virtual std::shared_ptr<PathGeneration::DiscretizedProcess> getDiscretizedProcess(
        std::shared_ptr<const ForwardCurve> forwardCurve) const;
    // values[0] belongs to the Buehler spot; the rest goes to the base model.
    void setFromSimulatedValues(const std::vector<double>& values, const boost::posix_time::ptime& date) override;
    // The base model's matrix: the Buehler layer adds no random factor.
    void getCorrelationMatrix(Numerics::LinearAlgebra::Matrix& matrix) const override;

    const std::shared_ptr<BuehlerParameters>& getBuehlerParameters() const { return params_; }
    const std::shared_ptr<BaseModel>& getBaseModel() const { return baseModel_; }

private:
    double qtoCorr_;
    double fxVol_;
    std::shared_ptr<BuehlerParameters> params_;
    std::shared_ptr<BaseModel> baseModel_;
    std::shared_ptr<const ForwardCurve> forwardCurve_;
};

}  // namespace Finance
}  // namespace Zureduzad
