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

    // Largest variance (start and long run) that the simulation can follow: a
    // volatility of 1,000%. Beyond it the log-spot drift -v/2 drives every
    // path to 0 within a year (e^-50 and below) and products of the
    // parameters overflow long before 1e300.
    static constexpr double kMaxVariance = 100.0;
    // Largest speed of mean reversion and volatility of variance: a
    // half-life of variance shocks below an hour, a variance that moves by
    // more than 1,000 times itself in a year.
    static constexpr double kMaxRate = 1000.0;
    // The numbers a simulation needs: all finite; initial spot > 0 (its log is
    // taken); both variances in [0, kMaxVariance]; kappa and sigma in
    // (0, kMaxRate]; rho in [-1, 1]. Checked on construction, on reading and
    // when a process is made (setParameters, a calibration's trial step,
    // takes any numbers).
    static void checkParameters(const HestonParameters& p, const std::string& id);

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::base_class<BaseModel>(this), CEREAL_NVP(params_));
        if (Archive::is_loading::value && params_) checkParameters(*params_, objId_);
    }

private:
    // The record; a model read from an archive without one is refused here.
    const HestonParameters& params() const;

    std::shared_ptr<HestonParameters> params_;
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::HestonModel, 0)
