#include "Finance/Model/HestonModel.h"

#include <cmath>

#include "Finance/PathGeneration/DiscretizedHestonProcess.h"
#include "Finance/Utils/HestonZureduzad.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

HestonModel::HestonModel() = default;

HestonModel::HestonModel(const std::string& objId, const boost::posix_time::ptime& referenceDate,
                         const HestonParameters& params)
    : BaseModel(objId, referenceDate, ModelType::HESTON), params_(std::make_shared<HestonParameters>(params)) {
    checkParameters(*params_, objId_);
}

void HestonModel::checkParameters(const HestonParameters& p, const std::string& id) {
    const struct {
        const char* name;
        double value;
        double lowest;
        bool lowestIncluded;
        double highest;
        const char* why;
    } terms[] = {
        {"initialSpot", p.initialSpot, 0.0, false, HUGE_VAL, "the spot's logarithm is simulated"},
        {"shortVariance", p.shortVariance, 0.0, true, kMaxVariance, "a variance is at least 0 and at most 100"},
        {"longVariance", p.longVariance, 0.0, true, kMaxVariance, "a variance is at least 0 and at most 100"},
        {"speedOfMeanReversion", p.speedOfMeanReversion, 0.0, false, kMaxRate,
         "the variance reverts at a positive speed of at most 1000"},
        {"volOfVar", p.volOfVar, 0.0, false, kMaxRate, "the variance has a positive volatility of at most 1000"},
        {"correlation", p.correlation, -1.0, true, 1.0, "a correlation lies in [-1, 1]"},
    };
    for (const auto& t : terms) {
        ZUR_REQUIRE(std::isfinite(t.value), "HestonModel " << id << ": " << t.name << " " << t.value
                                                           << " is not a finite number");
        const bool above = t.lowestIncluded ? t.value >= t.lowest : t.value > t.lowest;
        ZUR_REQUIRE(above && t.value <= t.highest, "HestonModel " << id << ": " << t.name << " " << t.value
                                                                  << " cannot be simulated: " << t.why);
    }
}

HestonModel::~HestonModel() = default;

const HestonParameters& HestonModel::params() const {
    ZUR_REQUIRE(params_, "HestonModel: the model has no parameters");
    return *params_;
}

std::shared_ptr<PathGeneration::DiscretizedProcess> HestonModel::getDiscretizedProcess() const {
    if (params_) checkParameters(*params_, objId_);
    return std::make_shared<PathGeneration::DiscretizedHestonProcess>(params_, 0, "");
}

void HestonModel::getParameters(std::vector<double>& values) const {
    const HestonParameters& p = params();
    values.assign({p.shortVariance, p.longVariance, p.speedOfMeanReversion, p.volOfVar, p.correlation});
}

void HestonModel::setParameters(const std::vector<double>& values) {
    if (values.size() != 5) ZUR_THROW("Heston parameter vector must have five elements.");
    params();
    params_->shortVariance = values[0];
    params_->longVariance = values[1];
    params_->speedOfMeanReversion = values[2];
    params_->volOfVar = values[3];
    params_->correlation = values[4];
}

std::vector<std::string> HestonModel::getParameterDescripion() const {
    return {"shortVariance", "longVariance", "speed of meanreversion", "vol of variance", "correlation"};
}

void HestonModel::getCorrelationMatrix(Numerics::LinearAlgebra::Matrix& matrix) const {
    const double rho = params().correlation;
    matrix.resize(2, 2, true);
    matrix(0, 0) = matrix(1, 1) = 1.0;
    matrix(0, 1) = matrix(1, 0) = rho;
}

double HestonModel::calcEuropeanCall(double strike, double timeToExpiry, double discountFactor,
                                     double dividendDiscountFactor, double spot) const {
    const HestonParameters& p = params();
    return calcEuropeanCall(strike, timeToExpiry, discountFactor, dividendDiscountFactor, spot, p.shortVariance,
                            p.speedOfMeanReversion, p.longVariance, p.volOfVar, p.correlation);
}

double HestonModel::calcEuropeanCall(double strike, double timeToExpiry, double discountFactor,
                                     double dividendDiscountFactor, double spot, double initialVariance, double kappa,
                                     double theta, double volOfVar, double rho) {
    return Heston::calcEuropeanCall(strike, timeToExpiry, discountFactor, dividendDiscountFactor, spot,
                                    initialVariance, kappa, theta, volOfVar, rho);
}

}  // namespace Finance
}  // namespace Zureduzad
