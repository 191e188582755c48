// Root of every stochastic model: its kind, reference date and day-counter
// name, and the operations through which pricers, simulations and
// calibrators use a model. Each operation refuses by default, so a model
// answers exactly what it implements.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/string.hpp>

#include "Finance/Definition/DayCounter.h"
#include "Finance/Model/ModelType.h"
#include "Numerics/LinearAlgebra/Matrix.h"
#include "Utilities/BaseObject.h"
#include "Utilities/DateTimeSerialization.h"

namespace Zureduzad {
namespace Utilities {
class DataTable;
}
namespace Finance {

class BaseSpecification;
class MarketDataManager;
class MarketDataObject;
class ModelToMktObjectSpecification;
class PricingResults;
namespace PathGeneration {
class DiscretizedProcess;
}

class BaseModel : public Utilities::BaseObject {
public:
    // Empty id, type NONE, day counter "Act365Fixed", no reference date.
    BaseModel();
    BaseModel(const std::string& objId, const boost::posix_time::ptime& referenceDate, ModelType::Enum modelType,
              const std::string& dayCounter = "Act365Fixed");
    ~BaseModel() override;

    std::string getClassName() const override;                   // "BaseModel" for every model
    Utilities::ObjectType::Enum getObjectType() const override;  // MODEL

    virtual ModelType::Enum getModelType() const;
    virtual std::shared_ptr<PathGeneration::DiscretizedProcess> getDiscretizedProcess() const;
    virtual void setFromSimulatedValues(const std::vector<double>& values, const boost::posix_time::ptime& date);
    virtual void getSpot(std::vector<double>& spots, const Numerics::LinearAlgebra::Matrix& states, double time,
                         const std::string& name) const;
    virtual void computeAnalyticPrice(PricingResults& results, const boost::posix_time::ptime& valDate,
                                      const std::shared_ptr<const BaseSpecification>& spec,
                                      const MarketDataManager& marketData) const;
    virtual void getParameters(std::vector<double>& parameters) const;
    virtual void getParameters(Utilities::DataTable& parameters) const;
    virtual void setParameters(const std::vector<double>& parameters);
    virtual std::vector<std::string> getParameterDescripion() const;
    virtual void getCorrelationMatrix(Numerics::LinearAlgebra::Matrix& correlation) const;
    virtual std::shared_ptr<MarketDataObject> createMarketDataObject(
        const std::shared_ptr<const ModelToMktObjectSpecification>& spec,
        const boost::posix_time::ptime& date) const;

    // A new day counter of the named kind at every call.
    std::shared_ptr<DayCounter> getDayCounter() const;
    void setDayCounter(DayCounter::Type type);
    const std::string& getDayCounterName() const { return dayCounter_; }
    const boost::posix_time::ptime& getReferenceDate() const { return referenceDate_; }
    // The calibration storage files a model under its key as id.
    void setObjectId(const std::string& objId) { objId_ = objId; }

    // The type travels as its name in both directions.
    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        std::string type = ModelType::toString(modelT_);
        ar(cereal::base_class<Utilities::BaseObject>(this), CEREAL_NVP(referenceDate_), cereal::make_nvp("modelT_", type),
           CEREAL_NVP(dayCounter_));
        modelT_ = ModelType::fromString(type);
    }

protected:
    // Model time of a date: the year fraction from referenceDate_ under the
    // model's day counter.
    double timeOf(const boost::posix_time::ptime& date) const;

    ModelType::Enum modelT_ = ModelType::NONE;
    std::string dayCounter_ = "Act365Fixed";
    boost::posix_time::ptime referenceDate_;
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::BaseModel, 0)
