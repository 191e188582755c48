// The calibration road: requests, calibration data with their dump files,
// results, and the entries that calibrate from a request or from data. Data
// and results come back as the proxies of their most-derived wrapped classes.
%{
#include "Finance/Calibration/BaseCalibrationData.h"
#include "Finance/Calibration/BaseCalibrator.h"
#include "Finance/Calibration/CalibrationRequest.h"
#include "Finance/Calibration/CalibrationResult.h"
#include "Finance/Calibration/HullWhiteCalibrationResult.h"
#include "Finance/Calibration/VolatilityCalibrationData.h"
#include "Finance/Calibration/VolatilityCalibrationResult.h"
#include "Finance/Pricing/CalibrationStorage.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Finance/Pricing/ParameterManager.h"
#include "Finance/Pricing/SpecificationManager.h"
#include "Utilities/Exception.h"
#include "Utilities/JsonArchive.h"

// Calibration data and results handed to Python as the proxies of their
// most-derived wrapped classes.
struct TessrinCalibrationDataPtr {
    std::shared_ptr<const Zureduzad::Finance::BaseCalibrationData> ptr;
};
struct TessrinCalibrationResultPtr {
    std::shared_ptr<const Zureduzad::Finance::CalibrationResult> ptr;
};

namespace {
// The library uses these inputs of the calibration road without a check for absence.
void tessrinRequireCalibrationInputs(const std::shared_ptr<const Zureduzad::Finance::MarketDataManager>& mktData,
                                     const std::shared_ptr<const Zureduzad::Finance::ParameterManager>& param,
                                     const std::shared_ptr<Zureduzad::Finance::CalibrationStorage>& calibStore) {
    ZUR_REQUIRE(mktData, "mktData must not be None!");
    ZUR_REQUIRE(param, "param must not be None!");
    ZUR_REQUIRE(calibStore, "calibStore must not be None!");
}
}  // namespace
%}

// -- calibration-data downcast --
%typemap(out) TessrinCalibrationDataPtr {
    const std::shared_ptr<const Zureduzad::Finance::BaseCalibrationData>& p = $1.ptr;
    bool done = false;
    if (!p) {
        $result = SWIG_Py_Void();
        done = true;
    }
    %tessrin_downcast_candidate(Zureduzad::Finance::ForwardCalibrationData)
    %tessrin_downcast_candidate(Zureduzad::Finance::VolatilityCalibrationData)
    %tessrin_downcast_candidate(Zureduzad::Finance::BaseCalibrationData)
}
// -- end of calibration-data downcast --

// -- calibration-result downcast --
%typemap(out) TessrinCalibrationResultPtr {
    const std::shared_ptr<const Zureduzad::Finance::CalibrationResult>& p = $1.ptr;
    bool done = false;
    if (!p) {
        $result = SWIG_Py_Void();
        done = true;
    }
    %tessrin_downcast_candidate(Zureduzad::Finance::ForwardCalibrationResult)
    %tessrin_downcast_candidate(Zureduzad::Finance::VolatilityCalibrationResult)
    %tessrin_downcast_candidate(Zureduzad::Finance::HullWhiteCalibrationResult)
    %tessrin_downcast_candidate(Zureduzad::Finance::CalibrationResult)
}
// -- end of calibration-result downcast --

%shared_ptr(Zureduzad::Finance::CalibrationRequest)
%shared_ptr(Zureduzad::Finance::CalibrationResult)
%shared_ptr(Zureduzad::Finance::BaseCalibrationData)
%shared_ptr(Zureduzad::Finance::BaseCalibrator)

namespace Zureduzad {
namespace Finance {

// Requests are made as their derived classes; this base offers only these members.
%nodefaultctor CalibrationRequest;
class CalibrationRequest {
public:
    virtual std::string getClassName() const = 0;
    std::string getCalibrationTime() const;
    void setCalibrationData(bool cData);
    bool getCalibrationData() const;
};

class CalibrationResult : public Zureduzad::Utilities::BaseObject {
public:
    CalibrationResult();
    virtual std::string getClassName() const;
};

%nodefaultctor BaseCalibrationData;
class BaseCalibrationData : public Zureduzad::Utilities::Clonable {
public:
    virtual std::string getClassName() const;
    ptime calDate;
    std::string calibrator;
    std::shared_ptr<const CalibrationRequest> calibrationRequest;
};

%extend BaseCalibrationData {
    // The dump files of the road have this form.
    static void save(std::string filename, const std::shared_ptr<Zureduzad::Finance::BaseCalibrationData>& data) {
        Zureduzad::Utilities::JsonArchive::save(filename, data);
    }
    // Loaded data comes back as the proxy of its own class.
    static TessrinCalibrationDataPtr load(std::string filename) {
        return TessrinCalibrationDataPtr{tessrinLoadDeclared<Zureduzad::Finance::BaseCalibrationData>(
            filename, "Zureduzad::Finance::BaseCalibrationData")};
    }
}

// Abstract: the entries of the calibration road.
%nodefaultctor BaseCalibrator;
class BaseCalibrator {
};

// One entry with an optional last argument, so argument errors name it.
%feature("compactdefaultargs") BaseCalibrator::getCalibrationData;
%extend BaseCalibrator {
    // The full road; the specification manager is optional (the bond-based
    // calibrators need it). A failure to gather the calibration data raises
    // with its text; a failure of the calibration itself gives a new, empty
    // result, the reason being in the log and in the dump file. Missing
    // managers also give the empty result. A Python interrupt is not a failure
    // of the road.
    static TessrinCalibrationResultPtr calibrate(
        const ptime& calibDate, const std::shared_ptr<const Zureduzad::Finance::CalibrationRequest>& calibRequest,
        const std::shared_ptr<const Zureduzad::Finance::MarketDataManager>& mktData,
        const std::shared_ptr<const Zureduzad::Finance::ParameterManager>& param,
        const std::shared_ptr<Zureduzad::Finance::CalibrationStorage>& calibStore,
        const std::shared_ptr<const Zureduzad::Finance::SpecificationManager>& specs =
            std::shared_ptr<const Zureduzad::Finance::SpecificationManager>()) {
        try {
            tessrinRequireCalibrationInputs(mktData, param, calibStore);
        } catch (...) {
            tessrinSwallowFailure();
            return TessrinCalibrationResultPtr{std::make_shared<Zureduzad::Finance::CalibrationResult>()};
        }
        const std::shared_ptr<const Zureduzad::Finance::BaseCalibrationData> data =
            Zureduzad::Finance::BaseCalibrator::get(*calibStore, calibDate, *mktData, *param, calibRequest, specs);
        try {
            return TessrinCalibrationResultPtr{Zureduzad::Finance::BaseCalibrator::calibrate(data)};
        } catch (...) {
            tessrinSwallowFailure();
            return TessrinCalibrationResultPtr{std::make_shared<Zureduzad::Finance::CalibrationResult>()};
        }
    }
    // Calibrates prepared or loaded calibration data; errors are raised.
    static TessrinCalibrationResultPtr calibrate(
        const std::shared_ptr<const Zureduzad::Finance::BaseCalibrationData>& calibrationData) {
        return TessrinCalibrationResultPtr{Zureduzad::Finance::BaseCalibrator::calibrate(calibrationData)};
    }
    // The calibration data the road would calibrate, as the proxy of its own class.
    static TessrinCalibrationDataPtr getCalibrationData(
        const ptime& calibDate, const std::shared_ptr<const Zureduzad::Finance::CalibrationRequest>& calibRequest,
        const std::shared_ptr<const Zureduzad::Finance::MarketDataManager>& mktData,
        const std::shared_ptr<const Zureduzad::Finance::ParameterManager>& param,
        const std::shared_ptr<Zureduzad::Finance::CalibrationStorage>& calibStore,
        const std::shared_ptr<const Zureduzad::Finance::SpecificationManager>& specs =
            std::shared_ptr<const Zureduzad::Finance::SpecificationManager>()) {
        tessrinRequireCalibrationInputs(mktData, param, calibStore);
        return TessrinCalibrationDataPtr{Zureduzad::Finance::BaseCalibrator::get(*calibStore, calibDate, *mktData,
                                                                                 *param, calibRequest, specs)};
    }
}

}  // namespace Finance
}  // namespace Zureduzad
