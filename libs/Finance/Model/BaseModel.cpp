#include "Finance/Model/BaseModel.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

namespace {

constexpr const char* kRatesModels = "the rates models (HullWhiteModel, CIRModel) provide it";
constexpr const char* kFittedParameters =
    "HestonModel provides it; read another model's parameters through the getters of its class";

// What follows the text of an operation that the model's class does not
// provide: the model, the operation and what to use instead.
std::string notProvided(const BaseModel& model, const char* operation, const char* instead) {
    return " " + model.getClassName() + " '" + model.getObjectId() + "' has no " + operation + ": " + instead;
}

}  // namespace

BaseModel::BaseModel() = default;

BaseModel::BaseModel(const std::string& objId, const boost::posix_time::ptime& referenceDate,
                     ModelType::Enum modelType, const std::string& dayCounter)
    : BaseObject(objId), modelT_(modelType), dayCounter_(dayCounter), referenceDate_(referenceDate) {}

BaseModel::~BaseModel() = default;

std::string BaseModel::getClassName() const { return "BaseModel"; }

Utilities::ObjectType::Enum BaseModel::getObjectType() const { return Utilities::ObjectType::MODEL; }

ModelType::Enum BaseModel::getModelType() const { return modelT_; }

std::shared_ptr<PathGeneration::DiscretizedProcess> BaseModel::getDiscretizedProcess() const {
    ZUR_THROW("Not implemented!" << notProvided(*this, "getDiscretizedProcess",
                                                "simulate a BuehlerModel, BuehlerLocalVolModel, HestonModel, "
                                                "HullWhiteModel or CIRModel"));
}

void BaseModel::setFromSimulatedValues(const std::vector<double>&, const boost::posix_time::ptime&) {
    ZUR_THROW("Not implemented!" << notProvided(*this, "setFromSimulatedValues",
                                                "BuehlerModel, HullWhiteModel and CIRModel provide it"));
}

void BaseModel::getSpot(std::vector<double>&, const Numerics::LinearAlgebra::Matrix&, double,
                        const std::string&) const {
    ZUR_THROW("Not yet implemented." << notProvided(*this, "getSpot", "no model class provides it"));
}

void BaseModel::computeAnalyticPrice(PricingResults&, const boost::posix_time::ptime&,
                                     const std::shared_ptr<const BaseSpecification>&,
                                     const MarketDataManager&) const {
    ZUR_THROW("Not implemented!" << notProvided(*this, "computeAnalyticPrice", kRatesModels));
}

void BaseModel::getParameters(std::vector<double>&) const {
    ZUR_THROW("Not implemented!" << notProvided(*this, "getParameters", kFittedParameters));
}

void BaseModel::getParameters(Utilities::DataTable&) const {
    ZUR_THROW("Not implemented!" << notProvided(*this, "getParameters into a table",
                                                "no model class provides it; read the parameters through the "
                                                "getters of the model's class"));
}

void BaseModel::setParameters(const std::vector<double>&) {
    ZUR_THROW("Not implemented!" << notProvided(*this, "setParameters", kFittedParameters));
}

std::vector<std::string> BaseModel::getParameterDescripion() const {
    ZUR_THROW("Not implemented!" << notProvided(*this, "getParameterDescripion", kFittedParameters));
}

void BaseModel::getCorrelationMatrix(Numerics::LinearAlgebra::Matrix&) const {
    ZUR_THROW("Not yet implemented." << notProvided(*this, "getCorrelationMatrix",
                                                    "BuehlerModel, BuehlerLocalVolModel, HestonModel and the "
                                                    "one-factor rates models provide it"));
}

std::shared_ptr<MarketDataObject> BaseModel::createMarketDataObject(
    const std::shared_ptr<const ModelToMktObjectSpecification>&, const boost::posix_time::ptime&) const {
    ZUR_THROW("Not yet implemented." << notProvided(*this, "createMarketDataObject", kRatesModels));
}

std::shared_ptr<DayCounter> BaseModel::getDayCounter() const {
    return std::make_shared<DayCounter>(DayCounter::fromString(dayCounter_));
}

void BaseModel::setDayCounter(DayCounter::Type type) { dayCounter_ = DayCounter::toString(type); }

double BaseModel::timeOf(const boost::posix_time::ptime& date) const {
    return DayCounter(DayCounter::fromString(dayCounter_)).yf(referenceDate_, date);
}

}  // namespace Finance
}  // namespace Zureduzad
