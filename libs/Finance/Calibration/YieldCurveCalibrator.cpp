#include "Finance/Calibration/YieldCurveCalibrator.h"

#include <set>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/lexical_cast.hpp>

#include "Finance/Calibration/YieldCurveBootstrapper.h"
#include "Finance/Calibration/YieldCurveCalibRequest.h"
#include "Finance/Calibration/YieldCurveCalibrationData.h"
#include "Finance/Calibration/YieldCurveCalibrationResult.h"
#include "Finance/MarketData/IrQuoteTable.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Finance/Pricing/ParameterManager.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;

namespace {

// The distinct curve ids an instrument's roles map to.
std::set<std::string> curveNamesOf(const BootstrapInstrument& instrument) {
    std::set<std::string> names;
    for (const auto& role : instrument.getCurveMapping()) names.insert(role.second);
    return names;
}

const YieldCurveCalibRequest& yieldCurveRequestOf(const std::shared_ptr<const CalibrationRequest>& request) {
    const auto* typed = dynamic_cast<const YieldCurveCalibRequest*>(request.get());
    if (!typed) ZUR_THROW("Cannot cast calibration request to yield curve calibration request.");
    return *typed;
}

}  // namespace

std::unique_ptr<BaseCalibrator> YieldCurveCalibrator::create() const {
    return std::make_unique<YieldCurveCalibrator>();
}

std::shared_ptr<BaseCalibrationData> YieldCurveCalibrator::getCalibrationData(
    CalibrationStorage&, const ptime& calibDate, const MarketDataManager& mktData, const ParameterManager& param,
    const std::shared_ptr<const CalibrationRequest>& calibRequest,
    const std::shared_ptr<const SpecificationManager>&) const {
    const YieldCurveCalibRequest& request = yieldCurveRequestOf(calibRequest);
    auto data = std::make_shared<YieldCurveCalibrationData>();
    const auto market = mktData.getMarketDataInterface();
    ZUR_REQUIRE(market, "The market data manager has no market data interface");
    const auto table = market->getObject<IrQuoteTable>(boost::lexical_cast<std::string>(request.calibrationSetId_),
                                                       Utilities::ObjectType::IR_QUOTE_TABLE, calibDate, true);
    const auto instruments = table->getBootstrapInstruments(calibDate.date(), *market);
    for (const auto& entry : *instruments) {
        if (table->hasMidQuote(entry.first)) {
            data->instruments[entry.first] = entry.second;
            data->quotes[entry.first] = table->getMidQuote(entry.first);
        } else {
            ZUR_LOG(WARNING) << "No quote found for " << entry.first;
        }
    }
    const auto parameters = param.getParameterInterface();
    ZUR_REQUIRE(parameters, "The parameter manager has no parameter interface");
    const ptime lastMoment(boost::gregorian::date(9999, 12, 31),
                           boost::posix_time::hours(24) - boost::posix_time::microseconds(1));
    data->param = parameters->getObject<YieldCurveCalibrationParameter>(
        request.paramId_, Utilities::ObjectType::CALIBRATION_PARAMETER, lastMoment, true);
    data->calDate = calibDate;
    return data;
}

std::shared_ptr<CalibrationResult> YieldCurveCalibrator::calibrateImpl(
    std::shared_ptr<const BaseCalibrationData> data) const {
    const auto* typed = dynamic_cast<const YieldCurveCalibrationData*>(data.get());
    if (!typed) ZUR_THROW("Cannot cast calibration data to yield curve calibration data.");
    const YieldCurveCalibRequest& request = yieldCurveRequestOf(typed->calibrationRequest);
    if (!request.curveParams_) ZUR_THROW("The yield curve calibration request names no curves.");
    return calibrateImpl(typed->calDate, typed->instruments, *request.curveParams_, typed->param, typed->quotes);
}

std::shared_ptr<YieldCurveCalibrationResult> YieldCurveCalibrator::calibrateImpl(
    const ptime& calibrationDate, const Instruments& instruments, const CurveParams& curveParams,
    const std::shared_ptr<const YieldCurveCalibrationParameter>& param, Quotes quotes) const {
    // Inputs from a file or a direct call: every part must be there.
    if (!param) ZUR_THROW("No yield curve calibration parameter given.");
    param->validate();
    for (const auto& entry : instruments)
        if (!entry.second) ZUR_THROW("Instrument " << entry.first << " holds no instrument.");

    auto result = std::make_shared<YieldCurveCalibrationResult::Curves>();
    for (const auto& entry : instruments)
        for (const auto& role : entry.second->getCurveMapping())
            if (!curveParams.count(role.second))
                ZUR_THROW("Curve " << role.second << " mapped in instrument " << entry.first
                                   << ", but not contained in calibration set.");

    const std::size_t n = curveParams.size();
    ZUR_LOG(DEBUG) << "Bootstraping " << n << " curves" << std::endl;
    std::set<std::string> built;
    YieldCurveBootstrapper::Curves builtCurves;
    std::map<std::string, std::vector<std::string>> candidates;
    while (built.size() < n) {
        ZUR_LOG(DEBUG) << "Bootstrapping: " << (n - built.size()) << " curves to build" << std::endl;
        if (instruments.empty()) ZUR_THROW("Wrong curve configuration.");
        candidates.clear();
        for (const auto& entry : instruments) {
            std::set<std::string> open = curveNamesOf(*entry.second);
            for (const std::string& name : built) open.erase(name);
            if (open.size() != 1) continue;
            const std::string& curve = *open.begin();
            const std::string& base = curveParams.at(curve).baseCurveName_;
            if (base.empty() || built.count(base)) candidates[curve].push_back(entry.first);
        }
        if (candidates.empty()) ZUR_THROW("Wrong curve configuration.");

        ptime latest = calibrationDate;
        std::string next;
        bool chosen = false;
        for (const auto& candidate : candidates)
            for (const std::string& id : candidate.second) {
                const ptime end = instruments.at(id)->getEndDate();
                if (end > latest) {
                    latest = end;
                    next = candidate.first;
                    chosen = true;
                }
            }
        // Every candidate ends on or before the calibration date: no curve
        // can be bootstrapped from them.
        if (!chosen)
            ZUR_THROW("Wrong curve configuration: no instrument of the curves left to build ends after the "
                      "calibration date "
                      << boost::posix_time::to_iso_string(calibrationDate) << ".");

        const std::vector<std::string>& ids = candidates.at(next);
        ZUR_LOG(DEBUG) << "Next curve: " << next << std::endl;
        ZUR_LOG(DEBUG) << "Number of instruments: " << ids.size() << std::endl;
        YieldCurveBootstrapper::Instruments curveInstruments;
        std::vector<double> curveQuotes;
        for (const std::string& id : ids) {
            const auto quote = quotes.find(id);
            if (quote == quotes.end()) ZUR_THROW("No quote given for instrument " << id << ".");
            curveInstruments.push_back(instruments.at(id));
            curveQuotes.push_back(quote->second);
            ZUR_LOG(DEBUG) << "instrument " << id << ", quote " << quote->second;
        }
        const CurveBootstrapParameters& p = curveParams.at(next);
        const auto curve = YieldCurveBootstrapper::compute(calibrationDate, next, curveInstruments, curveQuotes,
                                                           builtCurves, p.dcType_, p.interType_, p.extraType_,
                                                           p.baseCurveName_, param->tolerance, param->maxIterations);
        builtCurves.push_back(curve);
        (*result)[next] = curve;
        built.insert(next);
    }
    return std::make_shared<YieldCurveCalibrationResult>(result);
}

}  // namespace Finance
}  // namespace Zureduzad
