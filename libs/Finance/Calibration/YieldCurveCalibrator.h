// Builds a set of named discount curves from the bootstrap instruments of an
// interest-rate quote table: the curves are ordered by what their instruments
// need, bootstrapped one at a time, and every curve built is handed to the
// bootstrapping of the next. The result holds the curves by name; nothing is
// stored.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <boost/date_time/posix_time/ptime.hpp>

#include "Finance/Calibration/BaseCalibrator.h"
#include "Finance/Calibration/BootstrapInstrument.h"
#include "Finance/Calibration/YieldCurveCalibrationParameter.h"
#include "Finance/Definition/DayCounter.h"
#include "Numerics/Extrapolation/ExtrapolationType.h"
#include "Numerics/Interpolation/InterpolationType.h"

namespace Zureduzad {
namespace Finance {

class YieldCurveCalibrationResult;

class YieldCurveCalibrator : public BaseCalibrator {
public:
    // The bootstrap settings of one curve.
    struct CurveBootstrapParameters {
        DayCounter::Type dcType_ = DayCounter::Act365Fixed;
        Numerics::Interpolation::InterpolationType interType_ = Numerics::Interpolation::LINEARLOG;
        Numerics::Extrapolation::ExtrapolationType extraType_ = Numerics::Extrapolation::LINEARLOG;
        // The curve this one is bootstrapped on; built first. Empty for none.
        std::string baseCurveName_;

        // The three settings as unsigned numbers; no class version.
        template <class Archive>
        void save(Archive& ar) const {
            ar(cereal::make_nvp("dcType_", static_cast<std::uint32_t>(dcType_)),
               cereal::make_nvp("interType_", static_cast<std::uint32_t>(interType_)),
               cereal::make_nvp("extraType_", static_cast<std::uint32_t>(extraType_)), CEREAL_NVP(baseCurveName_));
        }
        template <class Archive>
        void load(Archive& ar) {
            std::uint32_t dc = 0, it = 0, et = 0;
            ar(cereal::make_nvp("dcType_", dc), cereal::make_nvp("interType_", it),
               cereal::make_nvp("extraType_", et), CEREAL_NVP(baseCurveName_));
            dcType_ = static_cast<DayCounter::Type>(dc);
            interType_ = static_cast<Numerics::Interpolation::InterpolationType>(it);
            extraType_ = static_cast<Numerics::Extrapolation::ExtrapolationType>(et);
        }
    };
    typedef std::map<std::string, CurveBootstrapParameters> CurveParams;
    typedef std::map<std::string, std::shared_ptr<const BootstrapInstrument>> Instruments;
    typedef std::map<std::string, double> Quotes;

    std::string getClassName() const override { return "YieldCurveCalibrator"; }
    std::unique_ptr<BaseCalibrator> create() const override;

    // The instruments of the request's quote table that have a mid quote,
    // with their quotes and the request's parameter. Storage and
    // specifications are not used.
    std::shared_ptr<BaseCalibrationData> getCalibrationData(
        CalibrationStorage& calibStore, const boost::posix_time::ptime& calibDate, const MarketDataManager& mktData,
        const ParameterManager& param, const std::shared_ptr<const CalibrationRequest>& calibRequest,
        const std::shared_ptr<const SpecificationManager>& specs) const override;
    // The curves of yield-curve calibration data.
    std::shared_ptr<CalibrationResult> calibrateImpl(std::shared_ptr<const BaseCalibrationData> data) const override;
    // The curves of curveParams, each bootstrapped, in dependency order, from
    // the instruments that name it as their only curve not yet built.
    std::shared_ptr<YieldCurveCalibrationResult> calibrateImpl(
        const boost::posix_time::ptime& calibrationDate, const Instruments& instruments,
        const CurveParams& curveParams, const std::shared_ptr<const YieldCurveCalibrationParameter>& param,
        Quotes quotes) const;
};

}  // namespace Finance
}  // namespace Zureduzad
