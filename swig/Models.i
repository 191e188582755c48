// Models at the Python boundary: the model base with its file form, the
// Hull-White parameter sets (made by the library only), and the calibration
// storage that files models by type and underlying.
%{
#include "Finance/Model/BaseModel.h"
#include "Finance/Model/HullWhiteParameters.h"
#include "Finance/Model/HullWhiteParametersConstCoeff.h"
#include "Finance/Model/HullWhiteParametersPwConstCoeff.h"
#include "Finance/Model/ModelType.h"
#include "Finance/Pricing/CalibrationStorage.h"
%}

%shared_ptr(Zureduzad::Finance::BaseModel)
%shared_ptr(Zureduzad::Finance::HullWhiteParameters)
%shared_ptr(Zureduzad::Finance::HullWhiteParametersConstCoeff)
%shared_ptr(Zureduzad::Finance::HullWhiteParametersPwConstCoeff)

namespace Zureduzad {
namespace Finance {

class BaseModel : public Zureduzad::Utilities::BaseObject {
public:
    BaseModel();
    virtual std::string getClassName() const;
    virtual void getParameters(std::vector<double>& parameters) const;
    virtual void setParameters(const std::vector<double>& parameters);
    virtual std::vector<std::string> getParameterDescripion() const;
    // The name of the day counter the model counts time with, e.g. "Act360".
    const std::string& getDayCounterName() const;
};

%extend BaseModel {
    // The model type's name.
    std::string getModelType() const { return Zureduzad::Finance::ModelType::toString($self->getModelType()); }
}

%nodefaultctor HullWhiteParameters;
%nodefaultctor HullWhiteParametersConstCoeff;
%nodefaultctor HullWhiteParametersPwConstCoeff;

class HullWhiteParameters {};

class HullWhiteParametersConstCoeff : public HullWhiteParameters {
public:
    double getKappa() const;
    double getSigma() const;
};

class HullWhiteParametersPwConstCoeff : public HullWhiteParameters {
public:
    const std::vector<double>& getKappa() const;
    const std::vector<double>& getSigma() const;
    const std::vector<double>& getGrid() const;
};

%extend CalibrationStorage {
    // A storage for the date over the data interface that holds the models.
    CalibrationStorage(const ptime& refDate, const std::shared_ptr<Zureduzad::Utilities::BaseInterface>& models) {
        ZUR_REQUIRE(models, "CalibrationStorage: models must not be None");
        return new Zureduzad::Finance::CalibrationStorage(refDate, models);
    }
    void add(const std::string& udl, const std::shared_ptr<Zureduzad::Finance::BaseModel>& model) {
        $self->add(udl, model);
    }
    // The model filed for the underlying under the type's name.
    std::shared_ptr<Zureduzad::Finance::BaseModel> get(const std::string& udl, const std::string& model) const {
        return std::const_pointer_cast<Zureduzad::Finance::BaseModel>(
            $self->get(udl, Zureduzad::Finance::ModelType::fromString(model)));
    }
}

}  // namespace Finance
}  // namespace Zureduzad

%tessrin_save_load(Zureduzad::Finance::BaseModel)

%template(vectorConstModel) std::vector<std::shared_ptr<const Zureduzad::Finance::BaseModel> >;
