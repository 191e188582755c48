// Volatility calibration: the request, the gathered data and the result of
// a volatility-surface calibration, and the calibrator's entries: the fit of
// a surface to option quotes (SSVI), the quote filter, implied volatilities
// and model values of quotes, the check report and the file of volatilities.
%{
#include "Finance/Calibration/VolatilityCalibrationData.h"
#include "Finance/Calibration/VolatilityCalibrationRequest.h"
#include "Finance/Calibration/VolatilityCalibrationResult.h"
#include "Finance/Calibration/VolatilityCalibrator.h"
%}

%shared_ptr(Zureduzad::Finance::VolatilityCalibrationRequest)
%shared_ptr(Zureduzad::Finance::VolatilityCalibrationData)
%shared_ptr(Zureduzad::Finance::VolatilityCalibrationResult)
%shared_ptr(Zureduzad::Finance::VolatilityCalibrator)

namespace Zureduzad {
namespace Finance {

class MarketDataQualityScore;

// A calibration of the surface targetId from the option quote table
// quoteTableId of the underlying udlId with the parameter paramId; the
// calibration type is VOLSURFACE.
%nodefaultctor VolatilityCalibrationRequest;
class VolatilityCalibrationRequest : public CalibrationRequest {
public:
    VolatilityCalibrationRequest(const std::string& objId);
    virtual std::string getClassName() const;
    std::string udlId;
    std::string quoteTableId;
    std::string targetId;
    std::string paramId;
};

class VolatilityCalibrationData : public BaseCalibrationData {
public:
    VolatilityCalibrationData();
    virtual std::string getClassName() const;
    std::shared_ptr<const Zureduzad::Finance::EquityOptionQuoteTable> quoteTable;
    std::shared_ptr<const Zureduzad::Finance::ForwardCurve> fwdCurve;
    std::shared_ptr<const Zureduzad::Finance::DiscountCurve> dsc;
    std::shared_ptr<const Zureduzad::Finance::VolatilitySurface> startVol;
    std::shared_ptr<const Zureduzad::Finance::VolatilityCalibratorParameter> param;
    std::string targetId;
};

// The fitted surface and the (preprocessed) quotes it was fitted to.
%nodefaultctor VolatilityCalibrationResult;
class VolatilityCalibrationResult : public CalibrationResult {
public:
    VolatilityCalibrationResult(const std::string& objId);
    virtual std::string getClassName() const;
    bool isConverged() const;
    const std::string& getSolverMessage() const;
    std::shared_ptr<const Zureduzad::Finance::MarketDataQualityScore> score;
    std::shared_ptr<const Zureduzad::Finance::VolatilitySurface> vol;
    std::shared_ptr<const Zureduzad::Finance::EquityOptionQuoteTable> quoteTable;
};

%extend VolatilityCalibrationResult {
    // A result kept as a JSON file; load gives it back as this class and
    // refuses a file that holds another kind of object.
    static void save(std::string filename,
                     const std::shared_ptr<Zureduzad::Finance::VolatilityCalibrationResult>& data) {
        Zureduzad::Utilities::JsonArchive::save(filename, std::shared_ptr<Zureduzad::Finance::CalibrationResult>(data));
    }
    static std::shared_ptr<Zureduzad::Finance::VolatilityCalibrationResult> load(std::string filename) {
        const auto loaded = tessrinLoadDeclared<Zureduzad::Finance::CalibrationResult>(
            filename, "Zureduzad::Finance::VolatilityCalibrationResult");
        auto result = std::dynamic_pointer_cast<Zureduzad::Finance::VolatilityCalibrationResult>(loaded);
        if (result) return result;
        // A record without a class name (what a class saved as its own type
        // writes, a PricingResults say) reads as the bare base: its members
        // tell the class that wrote it, where they are those of one.
        if (typeid(*loaded) == typeid(Zureduzad::Finance::CalibrationResult)) {
            const std::string held = tessrinUnnamedRootClass(filename);
            if (!held.empty())
                Zureduzad::Utilities::JsonArchive::refuseLoadedClass(filename, held, "VolatilityCalibrationResult");
            ZUR_THROW("VolatilityCalibrationResult.load: " << filename << " holds no VolatilityCalibrationResult: its "
                      "object " << loaded->getObjectId() << " was saved without the name of its class, as a class "
                      "saved as its own type (PricingResults among them) is; load it with the load of that class");
        }
        ZUR_THROW("VolatilityCalibrationResult.load: " << filename << " holds a " << loaded->getClassName()
                  << ", not a VolatilityCalibrationResult");
    }
}

class VolatilityCalibrator : public BaseCalibrator {
public:
    VolatilityCalibrator();
    virtual std::string getClassName() const;
    static std::shared_ptr<Zureduzad::Finance::VolatilityCalibrationResult> calibrate(
        const std::string& id, const ptime& calibDate,
        const std::shared_ptr<const Zureduzad::Finance::EquityOptionQuoteTable>& quotes,
        const std::shared_ptr<const Zureduzad::Finance::DiscountCurve>& dsc,
        const std::shared_ptr<const Zureduzad::Finance::ForwardCurve>& fwdCurve,
        const std::shared_ptr<const Zureduzad::Finance::VolatilityCalibratorParameter>& param,
        const std::shared_ptr<const Zureduzad::Finance::VolatilitySurface>& startVol);
    static std::shared_ptr<Zureduzad::Finance::EquityOptionQuoteTable> preprocessQuotes(
        const ptime& calibDate, const std::shared_ptr<const Zureduzad::Finance::EquityOptionQuoteTable>& quoteTable,
        const std::shared_ptr<const Zureduzad::Finance::ForwardCurve>& fwd,
        const std::shared_ptr<const Zureduzad::Finance::VolatilityCalibratorParameter>& param);
    static std::shared_ptr<Zureduzad::Finance::EquityOptionQuoteTable> computeImpliedVols(
        const ptime& valDate, const std::shared_ptr<const Zureduzad::Finance::EquityOptionQuoteTable>& quoteTable,
        const std::shared_ptr<const Zureduzad::Finance::DiscountCurve>& dsc,
        const std::shared_ptr<const Zureduzad::Finance::ForwardCurve>& fwd,
        const Zureduzad::Finance::PdePricingParameter& pdeParam, bool americanAsEuropeanVols);
    static std::shared_ptr<Zureduzad::Finance::EquityOptionQuoteTable> postprocessQuotes(
        const ptime& calibDate, const std::shared_ptr<const Zureduzad::Finance::EquityOptionQuoteTable>& quoteTable,
        const std::shared_ptr<const Zureduzad::Finance::DiscountCurve>& dsc,
        const std::shared_ptr<const Zureduzad::Finance::VolatilitySurface>& vol,
        const Zureduzad::Finance::PdePricingParameter& pdeParam);
    static std::shared_ptr<Zureduzad::Utilities::DataTable> generateCheckReport(
        const std::shared_ptr<const Zureduzad::Finance::VolatilitySurface>& vol,
        const std::shared_ptr<const Zureduzad::Finance::EquityOptionQuoteTable>& quoteTable);
    static void writeVolFile(const std::string& file,
                             const std::shared_ptr<const Zureduzad::Finance::VolatilitySurface>& v,
                             const std::shared_ptr<const Zureduzad::Finance::EquityOptionQuoteTable>& quoteTable);
};

}  // namespace Finance
}  // namespace Zureduzad
