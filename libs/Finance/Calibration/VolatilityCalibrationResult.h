// The outcome of a volatility calibration: the fitted surface and the quotes
// it was fitted to (after preprocessing), with the optimiser's verdict. The
// verdict is persisted (from class version 1 on); the quality score is not.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

#include <cereal/archives/json.hpp>
#include <cereal/cereal.hpp>
#include <cereal/access.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/Calibration/CalibrationResult.h"
#include "Finance/MarketData/EquityOptionQuoteTable.h"
#include "Finance/MarketData/VolatilitySurface.h"

namespace Zureduzad {
namespace Finance {

class MarketDataQualityScore;

class VolatilityCalibrationResult : public CalibrationResult {
public:
    // The id "VOL_SURFACE_CALIBRATION_RESULT_DEFAULT", nothing fitted.
    VolatilityCalibrationResult();
    explicit VolatilityCalibrationResult(const std::string& objId);
    ~VolatilityCalibrationResult() override;

    std::string getClassName() const override { return "VolatilityCalibrationResult"; }

    // Whether the least-squares fit reported convergence (after its restart,
    // when one ran), and its account of how it stopped.
    bool isConverged() const { return converged_; }
    const std::string& getSolverMessage() const { return solverMessage_; }
    void setSolverOutcome(bool converged, const std::string& message) {
        converged_ = converged;
        solverMessage_ = message;
    }

    std::shared_ptr<const MarketDataQualityScore> score;
    std::shared_ptr<const VolatilitySurface> vol;
    std::shared_ptr<const EquityOptionQuoteTable> quoteTable;

    // The message of a result read from a file written without the verdict.
    static constexpr const char* kVerdictUnknown =
        "not known to have converged: the result was stored without the fit's verdict";

    // The base part is written without a key of its own ("value0"); reading
    // also accepts it under "CalibrationResult", as older files have it.
    // Version 1 adds the verdict; a result of version 0 loads as not known to
    // have converged.
    template <class Archive>
    void save(Archive& ar, const std::uint32_t /*version*/) const {
        ar(cereal::base_class<CalibrationResult>(this), CEREAL_NVP(vol), CEREAL_NVP(quoteTable));
        ar(cereal::make_nvp("converged", converged_), cereal::make_nvp("solverMessage", solverMessage_));
    }
    template <class Archive>
    void load(Archive& ar, const std::uint32_t version) {
        if constexpr (std::is_same<Archive, cereal::JSONInputArchive>::value) {
            const char* name = ar.getNodeName();
            if (name && std::strcmp(name, "CalibrationResult") == 0)
                ar(cereal::make_nvp("CalibrationResult", cereal::base_class<CalibrationResult>(this)));
            else
                ar(cereal::base_class<CalibrationResult>(this));
        } else {
            ar(cereal::base_class<CalibrationResult>(this));
        }
        ar(CEREAL_NVP(vol), CEREAL_NVP(quoteTable));
        if (version >= 1) {
            ar(cereal::make_nvp("converged", converged_), cereal::make_nvp("solverMessage", solverMessage_));
        } else {
            converged_ = false;
            solverMessage_ = kVerdictUnknown;
        }
        score.reset();
    }

private:
    // Nothing fitted yet: no convergence to report.
    bool converged_ = false;
    std::string solverMessage_;
};

}  // namespace Finance
}  // namespace Zureduzad

// The base class serializes with one function, this class with save and load.
CEREAL_SPECIALIZE_FOR_ALL_ARCHIVES(Zureduzad::Finance::VolatilityCalibrationResult,
                                   cereal::specialization::member_load_save);
CEREAL_CLASS_VERSION(Zureduzad::Finance::VolatilityCalibrationResult, 1)
