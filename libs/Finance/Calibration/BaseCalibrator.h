// The interface every calibrator implements, the process-wide registry of
// calibrator prototypes, and the calibration road: a request chooses its
// calibrator by its calibration type, the calibrator gathers its inputs into
// calibration data, and the data, validated and dumped on request, is
// calibrated by the calibrator it names. A calibrator is stateless: one is
// made from its prototype for one step.
#pragma once

#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>

#include "Finance/Calibration/BaseCalibrationData.h"
#include "Finance/Calibration/CalibrationRequest.h"
#include "Finance/Calibration/CalibrationResult.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"

namespace Zureduzad {
namespace Finance {

class CalibrationStorage;
class MarketDataManager;
class ParameterManager;
class SpecificationManager;

class BaseCalibrator {
public:
    virtual ~BaseCalibrator() = default;

    // The registry name, also written into the calibration data's `calibrator`.
    virtual std::string getClassName() const = 0;
    // A new calibrator of the same class.
    virtual std::unique_ptr<BaseCalibrator> create() const = 0;
    // The calibrator's own calibration data for the request, gathered from the
    // managers; it sets calDate. The specification manager may be empty.
    virtual std::shared_ptr<BaseCalibrationData> getCalibrationData(
        CalibrationStorage& calibStore, const boost::posix_time::ptime& calibDate, const MarketDataManager& mktData,
        const ParameterManager& param, const std::shared_ptr<const CalibrationRequest>& calibRequest,
        const std::shared_ptr<const SpecificationManager>& specs) const = 0;
    // Calibrates validated data into a new result.
    virtual std::shared_ptr<CalibrationResult> calibrateImpl(std::shared_ptr<const BaseCalibrationData> data) const = 0;

    // The full road: gathering the data (get) and calibrating it. An empty
    // request raises "CalibrationRequest must not be null"; other errors
    // reach the caller as the two steps leave them.
    static std::shared_ptr<CalibrationResult> calibrate(CalibrationStorage& calibStore,
                                                        const boost::posix_time::ptime& calibDate,
                                                        const MarketDataManager& mktData, const ParameterManager& param,
                                                        const std::shared_ptr<const CalibrationRequest>& calibRequest,
                                                        const std::shared_ptr<const SpecificationManager>& specs);

    // The complete calibration data of the request: the data of the
    // calibrator its calibration type chooses, with the request and that
    // calibrator's name set. Any failure is raised again as it is, after a
    // record naming the calibrator: at INFO when the library logged the
    // error where it raised it, at ERROR otherwise.
    static std::shared_ptr<BaseCalibrationData> get(CalibrationStorage& calibStore,
                                                    const boost::posix_time::ptime& calibDate,
                                                    const MarketDataManager& mktData, const ParameterManager& param,
                                                    const std::shared_ptr<const CalibrationRequest>& calibRequest,
                                                    const std::shared_ptr<const SpecificationManager>& specs);

    // Calibrates prepared or loaded data with the calibrator named in it. The
    // data is validated first (its errors pass unchanged, nothing is dumped);
    // it is dumped before calibrating when its request asks for it, and after
    // any runtime error of dumping, finding the calibrator or calibrating,
    // which is then logged ("Calibration not successfully finished.") and
    // raised again unchanged. A dump that cannot be written is logged at
    // ERROR with its file name and never replaces the calibration's error.
    static std::shared_ptr<CalibrationResult> calibrate(
        const std::shared_ptr<const BaseCalibrationData>& calibrationData);

    // The registry of calibrator prototypes, filled once when first used.
    class CalibratorFactory {
    public:
        static CalibratorFactory& Instance();

        // Registers a prototype under a name; a name already registered keeps
        // its first prototype and the one passed is dropped.
        void add(const std::string& name, std::unique_ptr<BaseCalibrator> prototype);
        // A new calibrator made by the prototype of that name; an unknown name
        // raises "No calibrator for calibrator type <name> defined.".
        std::unique_ptr<BaseCalibrator> get(const std::string& name) const;
        // The calibrator of a calibration type; OTHER and values without a
        // calibrator raise "Unknown calibration type: <type>". The parameter
        // manager is not consulted.
        std::unique_ptr<BaseCalibrator> get(CalibrationType::Enum type, const ParameterManager& param) const;
        // Sends a calibration type without a calibrator of its own (OTHER) to
        // the calibrator registered under name, for calibrators that live
        // outside the library such as test doubles; an empty name removes
        // the route. A type with its own calibrator raises.
        void route(CalibrationType::Enum type, const std::string& name);
        // The registered names, in ascending order.
        std::vector<std::string> getNames() const;

        CalibratorFactory(const CalibratorFactory&) = delete;
        CalibratorFactory& operator=(const CalibratorFactory&) = delete;
        ~CalibratorFactory();

    private:
        CalibratorFactory();
        std::map<std::string, std::unique_ptr<BaseCalibrator> > prototypes_;
        std::map<CalibrationType::Enum, std::string> routes_;
    };

private:
    // Writes the dump of validated data under its dump name; a failure is
    // logged at ERROR with the file name and goes no further.
    static void writeDump(const std::shared_ptr<const BaseCalibrationData>& data, const std::string& fileName);
};

}  // namespace Finance
}  // namespace Zureduzad
