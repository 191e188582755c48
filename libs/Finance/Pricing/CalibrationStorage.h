// The store of calibrated models that a pricing or calibration run consults.
// Models live in a data interface shared with the caller, filed under the
// key model type name + "_" + underlying id, which also becomes the model's
// id. Pricers that price with a calibrated model read it from here.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>

#include "Finance/Model/ModelType.h"
#include "Finance/Pricing/CalibrationSpecification.h"

namespace Zureduzad {
namespace Utilities {
class BaseInterface;
}
namespace Finance {

class BaseModel;
class BaseSpecification;
class MarketDataManager;
class SpecificationManager;

class CalibrationStorage {
public:
    // Settings of a calibration run; nothing reads them yet.
    struct CalibrationParameters {};

    // A storage without a data interface: add and get raise.
    CalibrationStorage();
    CalibrationStorage(const boost::posix_time::ptime& date, const std::shared_ptr<Utilities::BaseInterface>& models);
    virtual ~CalibrationStorage();

    std::string getKey(const CalibrationSpecification& spec) const;

    // Files the model under its key and gives the model that key as id (the
    // caller's object itself; no copy); a second add for the same underlying
    // and type replaces the first.
    void add(const std::string& udl, const std::shared_ptr<BaseModel>& model);
    // The model filed for the underlying and type; raises when there is none.
    std::shared_ptr<const BaseModel> get(const std::string& udl, ModelType::Enum type) const;

    // Performs no work.
    void calibrate(const boost::posix_time::ptime& date, const std::shared_ptr<const CalibrationSpecification>& spec,
                   const std::shared_ptr<const CalibrationParameters>& params,
                   const std::shared_ptr<const MarketDataManager>& marketData,
                   const std::shared_ptr<const SpecificationManager>& specs) const;

    const boost::posix_time::ptime& getDate() const { return date_; }

private:
    CalibrationSpecification keySpec(const std::string& udl, ModelType::Enum type) const;
    Utilities::BaseInterface& requireInterface() const;

    std::shared_ptr<Utilities::BaseInterface> models_;
    boost::posix_time::ptime date_;
};

// Residuals of a model calibration to price bands: with p_i the model price
// of instrument i, r[i] = w[i] * (max(p_i - u[i], 0) + max(l[i] - p_i, 0)) for
// i below the size of u. r, the instruments, l and w must hold at least as
// many entries as u; r is not resized.
void calibrationCostFunction(std::vector<double>& r, const std::shared_ptr<BaseModel>& model,
                             const std::vector<double>& x,
                             const std::vector<std::shared_ptr<const BaseSpecification> >& instruments,
                             const boost::posix_time::ptime& valDate, const std::vector<double>& u,
                             const std::vector<double>& l, const std::vector<double>& w,
                             const std::shared_ptr<const MarketDataManager>& marketData);

}  // namespace Finance
}  // namespace Zureduzad
