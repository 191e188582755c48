#include "Finance/Model/BaseModel.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

BaseModel::BaseModel() = default;

BaseModel::BaseModel(const std::string& objId, const boost::posix_time::ptime& referenceDate,
                     ModelType::Enum modelType, const std::string& dayCounter)
    : BaseObject(objId), modelT_(modelType), dayCounter_(dayCounter), referenceDate_(referenceDate) {}

BaseModel::~BaseModel() = default;

std::string BaseModel::getClassName() const { return "BaseModel"; }

Utilities::ObjectType::Enum BaseModel::getObjectType() const { return Utilities::ObjectType::MODEL; }

ModelType::Enum BaseModel::getModelType() const { return modelT_; }

std::shared_ptr<PathGeneration::DiscretizedProcess> BaseModel::getDiscretizedProcess() const {
    ZUR_THROW("Not implemented!");
}

void BaseModel::setFromSimulatedValues(const std::vector<double>&, const boost::posix_time::ptime&) {
    ZUR_THROW("Not implemented!");
}

void BaseModel::getSpot(std::vector<double>&, const Numerics::LinearAlgebra::Matrix&, double,
                        const std::string&) const {
    ZUR_THROW("Not yet implemented.");
}

void BaseModel::computeAnalyticPrice(PricingResults&, const boost::posix_time::ptime&,
                                     const std::shared_ptr<const BaseSpecification>&,
                                     const MarketDataManager&) const {
    ZUR_THROW("Not implemented!");
}

void BaseModel::getParameters(std::vector<double>&) const { ZUR_THROW("Not implemented!"); }

void BaseModel::getParameters(Utilities::DataTable&) const { ZUR_THROW("Not implemented!"); }

void BaseModel::setParameters(const std::vector<double>&) { ZUR_THROW("Not implemented!"); }

std::vector<std::string> BaseModel::getParameterDescripion() const { ZUR_THROW("Not implemented!"); }

void BaseModel::getCorrelationMatrix(Numerics::LinearAlgebra::Matrix&) const { ZUR_THROW("Not yet implemented."); }

std::shared_ptr<MarketDataObject> BaseModel::createMarketDataObject(
    const std::shared_ptr<const ModelToMktObjectSpecification>&, const boost::posix_time::ptime&) const {
    ZUR_THROW("Not yet implemented.");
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
