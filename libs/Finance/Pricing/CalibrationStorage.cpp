#include "Finance/Pricing/CalibrationStorage.h"

#include <algorithm>

#include "Finance/Model/BaseModel.h"
#include "Finance/Pricing/PricingResults.h"
#include "Utilities/BaseInterface.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"

namespace Zureduzad {
namespace Finance {

CalibrationStorage::CalibrationStorage() = default;

CalibrationStorage::CalibrationStorage(const boost::posix_time::ptime& date,
                                       const std::shared_ptr<Utilities::BaseInterface>& models)
    : models_(models), date_(date) {}

CalibrationStorage::~CalibrationStorage() = default;

std::string CalibrationStorage::getKey(const CalibrationSpecification& spec) const {
    return spec.modelType + "_" + spec.underlyingId;
}

CalibrationSpecification CalibrationStorage::keySpec(const std::string& udl, ModelType::Enum type) const {
    CalibrationSpecification spec;
    spec.modelType = ModelType::toString(type);
    spec.underlyingId = udl;
    return spec;
}

Utilities::BaseInterface& CalibrationStorage::requireInterface() const {
    ZUR_REQUIRE(models_, "CalibrationStorage has no data interface for its models");
    return *models_;
}

void CalibrationStorage::add(const std::string& udl, const std::shared_ptr<BaseModel>& model) {
    ZUR_REQUIRE(model, "Model must not be nullptr");
    const std::string key = getKey(keySpec(udl, model->getModelType()));
    Utilities::BaseInterface& models = requireInterface();
    ZUR_LOG(DEBUG) << "Adding model with id " << key << " object type " << "MODEL";
    model->setObjectId(key);
    models.addObject(model);
}

std::shared_ptr<const BaseModel> CalibrationStorage::get(const std::string& udl, ModelType::Enum type) const {
    const std::string key = getKey(keySpec(udl, type));
    const Utilities::BaseInterface& models = requireInterface();
    ZUR_LOG(DEBUG) << "Getting model with id " << key;
    return models.getObject<BaseModel>(key, Utilities::ObjectType::MODEL, date_, true);
}

void CalibrationStorage::calibrate(const boost::posix_time::ptime&, const std::shared_ptr<const CalibrationSpecification>&,
                                   const std::shared_ptr<const CalibrationParameters>&,
                                   const std::shared_ptr<const MarketDataManager>&,
                                   const std::shared_ptr<const SpecificationManager>&) const {}

void calibrationCostFunction(std::vector<double>& r, const std::shared_ptr<BaseModel>& model,
                             const std::vector<double>& x,
                             const std::vector<std::shared_ptr<const BaseSpecification> >& instruments,
                             const boost::posix_time::ptime& valDate, const std::vector<double>& u,
                             const std::vector<double>& l, const std::vector<double>& w,
                             const std::shared_ptr<const MarketDataManager>& marketData) {
    const std::size_t n = u.size();
    ZUR_REQUIRE(model, "calibrationCostFunction: model must not be nullptr");
    ZUR_REQUIRE(marketData, "calibrationCostFunction: market data must not be nullptr");
    ZUR_REQUIRE(r.size() >= n && instruments.size() >= n && l.size() >= n && w.size() >= n,
                "calibrationCostFunction: residuals, instruments, lower bounds and weights must hold at least "
                    << n << " entries");
    model->setParameters(x);
    PricingResults results;
    for (std::size_t i = 0; i < n; ++i) {
        model->computeAnalyticPrice(results, valDate, instruments[i], *marketData);
        const double p = results.get(PricingResults::PRICE, "", "");
        r[i] = w[i] * (std::max(p - u[i], 0.0) + std::max(l[i] - p, 0.0));
    }
}

}  // namespace Finance
}  // namespace Zureduzad
