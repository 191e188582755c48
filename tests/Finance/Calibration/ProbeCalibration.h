// A calibration that exists only in the tests: request, data, result and a
// calibrator (registered for persistence as "Test::ProbeCalibration..." in
// BaseCalibrationDataTest.cpp). Its requests carry the calibration type OTHER,
// which the road tests route to the probe. The result's value is twice the
// request's target; special targets make the steps fail.
#pragma once

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

#include <boost/date_time/posix_time/ptime.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/Calibration/BaseCalibrationData.h"
#include "Finance/Calibration/BaseCalibrator.h"
#include "Finance/Calibration/CalibrationRequest.h"
#include "Finance/Calibration/CalibrationResult.h"
#include "Utilities/Exception.h"

namespace TessrinTest {

namespace ProbeTargets {
const double gatherFails = -100.0;                                      // runtime error while gathering
const double gatherNothing = std::numeric_limits<double>::quiet_NaN();  // no data returned
const double calibrationFails = -1.0;                                   // runtime error while calibrating
const double logicFails = -2.0;                                         // logic error while calibrating
}  // namespace ProbeTargets

class ProbeCalibrationRequest : public Zureduzad::Finance::CalibrationRequest {
public:
    ProbeCalibrationRequest()
        : CalibrationRequest(Zureduzad::Finance::CalibrationType::OTHER) {}
    ProbeCalibrationRequest(const std::string& id, double t)
        : CalibrationRequest(id, Zureduzad::Finance::CalibrationType::OTHER), target(t) {}
    std::string getClassName() const override { return "ProbeCalibrationRequest"; }

    double target = 0.0;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("CalibrationRequest", cereal::base_class<Zureduzad::Finance::CalibrationRequest>(this)),
           CEREAL_NVP(target));
    }
};

class ProbeCalibrationData : public Zureduzad::Finance::BaseCalibrationData {
public:
    std::string getClassName() const override { return "ProbeCalibrationData"; }

    double target = 0.0;
    bool refuse = false;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("BaseCalibrationData", cereal::base_class<Zureduzad::Finance::BaseCalibrationData>(this)),
           CEREAL_NVP(target), CEREAL_NVP(refuse));
    }

protected:
    void validateImpl() const override { ZUR_REQUIRE(!refuse, "probe data refused"); }
};

// Calibration data of a class that is not registered for persistence.
class UnregisteredCalibrationData : public ProbeCalibrationData {
public:
    std::string getClassName() const override { return "UnregisteredCalibrationData"; }
};

class ProbeCalibrationResult : public Zureduzad::Finance::CalibrationResult {
public:
    std::string getClassName() const override { return "ProbeCalibrationResult"; }
    std::string firstNonFinite() const override {
        return std::isfinite(value) ? std::string() : "value = " + std::to_string(value);
    }
    double value = 0.0;
};

// Counts the calibrators alive, so that tests see every one released.
class ProbeCalibrator : public Zureduzad::Finance::BaseCalibrator {
public:
    explicit ProbeCalibrator(std::string name) : name_(std::move(name)) {
        ++alive;
        ++made;
    }
    ~ProbeCalibrator() override { --alive; }

    std::string getClassName() const override { return name_; }
    std::unique_ptr<BaseCalibrator> create() const override { return std::make_unique<ProbeCalibrator>(name_); }

    std::shared_ptr<Zureduzad::Finance::BaseCalibrationData> getCalibrationData(
        Zureduzad::Finance::CalibrationStorage&, const boost::posix_time::ptime& calibDate,
        const Zureduzad::Finance::MarketDataManager&, const Zureduzad::Finance::ParameterManager&,
        const std::shared_ptr<const Zureduzad::Finance::CalibrationRequest>& calibRequest,
        const std::shared_ptr<const Zureduzad::Finance::SpecificationManager>&) const override {
        const auto& request = dynamic_cast<const ProbeCalibrationRequest&>(*calibRequest);
        if (request.target == ProbeTargets::gatherFails) throw std::runtime_error("probe gathering failed");
        if (std::isnan(request.target)) return nullptr;
        auto data = std::make_shared<ProbeCalibrationData>();
        data->calDate = calibDate;
        data->calibrator = "left by the calibrator";
        data->target = request.target;
        return data;
    }

    std::shared_ptr<Zureduzad::Finance::CalibrationResult> calibrateImpl(
        std::shared_ptr<const Zureduzad::Finance::BaseCalibrationData> data) const override {
        const auto& probe = dynamic_cast<const ProbeCalibrationData&>(*data);
        if (probe.target == ProbeTargets::calibrationFails) throw std::runtime_error("probe calibration failed");
        if (probe.target == ProbeTargets::logicFails) throw std::logic_error("probe logic failed");
        auto result = std::make_shared<ProbeCalibrationResult>();
        result->value = 2.0 * probe.target;
        return result;
    }

    static std::atomic<int> alive;
    static std::atomic<int> made;

private:
    std::string name_;
};

inline std::atomic<int> ProbeCalibrator::alive{0};
inline std::atomic<int> ProbeCalibrator::made{0};

}  // namespace TessrinTest
