// The Heston model of an equity: dS = S sqrt(V) dW_S (in the forward measure),
// dV = kappa (theta - V) dt + sigma sqrt(V) dW_V with corr(dW_S, dW_V) = rho.
// It gives its five calibratable parameters, the correlation of its two
// drivers, a closed-form European call and its Monte Carlo process.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <cereal/types/base_class.hpp>
#include <cereal/types/memory.hpp>

#include "Finance/Model/BaseModel.h"
#include "Finance/Model/HestonParameters.h"

namespace Zureduzad {
namespace Finance {

class HestonModel : public BaseModel {
public:
    // Archive target: empty id, type NONE until read, no parameters.
    HestonModel();
    // Type HESTON over a copy of the given numbers.
    HestonModel(const std::string& objId, const boost::posix_time::ptime& referenceDate,
                const HestonParameters& params);
    ~HestonModel() override;

    // A process over a copy of the present parameters, starting at
    // (initialSpot, shortVariance); rank 0 and no name suffix.
    std::shared_ptr<PathGeneration::DiscretizedProcess> getDiscretizedProcess() const override;
    // Resized to five: shortVariance, longVariance, speedOfMeanReversion, volOfVar, correlation.
    void getParameters(std::vector<double>& values) const override;
    using BaseModel::getParameters;
    // Exactly five values in the order of getParameters; initialSpot keeps its value.
    void setParameters(const std::vector<double>& values) override;
    std::vector<std::string> getParameterDescripion() const override;
    // 2 x 2: the spot's driver first, the variance's second.
    void getCorrelationMatrix(Numerics::LinearAlgebra::Matrix& matrix) const override;

    // The European call at the model's variance parameters; the spot is an argument.
    double calcEuropeanCall(double strike, double timeToExpiry, double discountFactor, double dividendDiscountFactor,
                            double spot) const;
    static double calcEuropeanCall(double strike, double timeToExpiry, double discountFactor,
                                   double dividendDiscountFactor, double spot, double initialVariance, double kappa,
                                   double theta, double volOfVar, double rho);

    // The record itself, for readers; empty only for a model read without one.
    const std::shared_ptr<HestonParameters>& getHestonParameters() const { return params_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::base_class<BaseModel>(this), CEREAL_NVP(params_));
    }

private:
    // The record; a model read from an archive without one is refused here.
    const HestonParameters& params() const;

    std::shared_ptr<HestonParameters> params_;
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::HestonModel, 0)
