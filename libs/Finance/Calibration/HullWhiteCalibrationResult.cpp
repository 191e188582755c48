#include "Finance/Calibration/HullWhiteCalibrationResult.h"

#include <cmath>
#include <sstream>
#include <utility>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

const char* const HullWhiteCalibrationResult::kNoVerdict = "no solver verdict: not known to have converged";

HullWhiteCalibrationResult::HullWhiteCalibrationResult() = default;

HullWhiteCalibrationResult::HullWhiteCalibrationResult(const std::shared_ptr<const HullWhiteParameters>& params,
                                                       double r2, const std::vector<SwaptionData>& swaptionData)
    : params_(params), r2_(r2), swaptionData_(swaptionData) {}

HullWhiteCalibrationResult::~HullWhiteCalibrationResult() = default;

void HullWhiteCalibrationResult::setSolverOutcome(bool converged, const std::string& message) {
    checkVerdict(converged);
    converged_ = converged;
    solverMessage_ = message;
}

void HullWhiteCalibrationResult::checkVerdict() const { checkVerdict(converged_); }

void HullWhiteCalibrationResult::checkVerdict(bool converged) const {
    if (!converged) return;
    ZUR_REQUIRE(r2_ >= 0.0 && std::isfinite(r2_),
                "HullWhiteCalibrationResult: the result claims convergence, but its sum of squared errors r2_ is "
                    << r2_ << ", not a finite number of at least 0");
}

std::string HullWhiteCalibrationResult::ParameterFit::describe(bool last) const {
    std::ostringstream text;
    text << parameter << " from " << start << " years" << (last ? " on" : "");
    return text.str();
}

std::vector<std::string> HullWhiteCalibrationResult::getUndeterminedParameters() const {
    std::vector<std::string> held;
    for (std::size_t i = 0; i < parameterFits_.size(); ++i) {
        const bool last = i + 1 == parameterFits_.size() ||
                          parameterFits_[i + 1].parameter != parameterFits_[i].parameter;
        if (!parameterFits_[i].fitted) held.push_back(parameterFits_[i].describe(last));
    }
    return held;
}

std::map<std::string, double> HullWhiteCalibrationResult::getResultForRegression() const {
    ZUR_THROW("Not yet implemented.");
}

std::string HullWhiteCalibrationResult::firstNonFinite() const {
    std::ostringstream entry;
    if (!std::isfinite(r2_)) entry << "r2_ = " << r2_;
    for (std::size_t i = 0; i < swaptionData_.size() && entry.tellp() == 0; ++i) {
        const SwaptionData& s = swaptionData_[i];
        const std::pair<const char*, double> fields[] = {{"marketPrice", s.marketPrice},
                                                         {"calibratedPrice", s.calibratedPrice},
                                                         {"marketVola", s.marketVola},
                                                         {"calibratedVola", s.calibratedVola}};
        for (const auto& f : fields)
            if (!std::isfinite(f.second)) {
                entry << "swaptionData_[" << i << "]." << f.first << " = " << f.second;
                break;
            }
    }
    return entry.str();
}

const HullWhiteCalibrationResult::SwaptionData& HullWhiteCalibrationResult::swaption(std::size_t i) const {
    ZUR_REQUIRE(i < swaptionData_.size(), "HullWhiteCalibrationResult: swaption index "
                                              << i << " out of range (" << swaptionData_.size() << " swaptions)");
    return swaptionData_[i];
}

double HullWhiteCalibrationResult::getSwaptionMarketPrice(std::size_t i) const { return swaption(i).marketPrice; }

double HullWhiteCalibrationResult::getSwaptionCalibratedPrice(std::size_t i) const {
    return swaption(i).calibratedPrice;
}

double HullWhiteCalibrationResult::getSwaptionMarketVola(std::size_t i) const { return swaption(i).marketVola; }

double HullWhiteCalibrationResult::getSwaptionCalibratedVola(std::size_t i) const {
    return swaption(i).calibratedVola;
}

}  // namespace Finance
}  // namespace Zureduzad
