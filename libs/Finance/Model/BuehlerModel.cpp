#include "Finance/Model/BuehlerModel.h"

#include "Finance/MarketData/ForwardCurve.h"
#include "Finance/PathGeneration/DiscretizedBuehlerProcess.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

namespace {

// The base model's type, refused before anything reads an empty model.
ModelType::Enum requireBuehlerBaseModelType(const std::shared_ptr<BaseModel>& baseModel) {
    if (!baseModel) ZUR_THROW("BaseModel not set.");
    return baseModel->getModelType();
}

}  // namespace

BuehlerModel::BuehlerModel(const std::string& id, const boost::posix_time::ptime& refDate,
                           std::shared_ptr<BaseModel> baseModel, std::shared_ptr<const ForwardCurve> forwardCurve,
                           double qtoCorr, double fxVol)
    : EquityFxModel(id, refDate, requireBuehlerBaseModelType(baseModel)),
      qtoCorr_(qtoCorr),
      fxVol_(fxVol),
      baseModel_(std::move(baseModel)),
      forwardCurve_(std::move(forwardCurve)) {
    ZUR_REQUIRE(forwardCurve_, "BuehlerModel: the forward curve must be set");
    params_ = std::make_shared<BuehlerParameters>(refDate, forwardCurve_, baseModel_->getDayCounter(), qtoCorr_,
                                                  fxVol_);
}

BuehlerModel::~BuehlerModel() = default;

std::shared_ptr<PathGeneration::DiscretizedProcess> BuehlerModel::getDiscretizedProcess() const {
    return getDiscretizedProcess(nullptr);
}

std::shared_ptr<PathGeneration::DiscretizedProcess> BuehlerModel::getDiscretizedProcess(
    std::shared_ptr<const ForwardCurve> forwardCurve) const {
    std::shared_ptr<const BuehlerParameters> parameters = params_;
    std::string name;
    if (forwardCurve) {
        parameters = std::make_shared<const BuehlerParameters>(referenceDate_, forwardCurve, getDayCounter(), qtoCorr_,
                                                               fxVol_);
        name = forwardCurve->getObjectId();
    }
    return std::make_shared<PathGeneration::DiscretizedBuehlerProcess>(baseModel_->getDiscretizedProcess(),
                                                                       parameters, 0, name);
}

void BuehlerModel::setFromSimulatedValues(const std::vector<double>& values, const boost::posix_time::ptime& date) {
    ZUR_REQUIRE(!values.empty(), "BuehlerModel: no simulated value given");
    baseModel_->setFromSimulatedValues(std::vector<double>(values.begin() + 1, values.end()), date);
}

void BuehlerModel::getCorrelationMatrix(Numerics::LinearAlgebra::Matrix& matrix) const {
    baseModel_->getCorrelationMatrix(matrix);
}

}  // namespace Finance
}  // namespace Zureduzad
