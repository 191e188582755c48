// Forward calibration: the calibrator's own call on explicit inputs, its
// settings, requests, gathered data and result. The data and result come back
// from the calibration road and from loads as these proxies (the downcasts of
// the calibration road and of the parameter manager list them first).
%{
#include "Finance/Calibration/ForwardCalibrationData.h"
#include "Finance/Calibration/ForwardCalibrationDatabaseRequest.h"
#include "Finance/Calibration/ForwardCalibrationRequest.h"
#include "Finance/Calibration/ForwardCalibrationResult.h"
#include "Finance/Calibration/ForwardCalibrator.h"
#include "Finance/Calibration/ForwardCalibratorParameter.h"
%}

%shared_ptr(Zureduzad::Finance::ForwardCalibrationRequest)
%shared_ptr(Zureduzad::Finance::ForwardCalibrationResult)
%shared_ptr(Zureduzad::Finance::ForwardCalibrationData)
%shared_ptr(Zureduzad::Finance::ForwardCalibrator)
%shared_ptr(Zureduzad::Finance::ForwardCalibratorParameter)

namespace Zureduzad {
namespace Finance {

class ForwardCalibratorParameter : public Zureduzad::Utilities::BaseParameter {
public:
    ForwardCalibratorParameter();
    virtual std::string getClassName() const;
    double scaler;
    double atmScoreMax;
    uint64_t maxIter;
};

class ForwardCalibrationRequest : public CalibrationRequest {
public:
    ForwardCalibrationRequest(const std::string& objId);
    virtual std::string getClassName() const;
    std::string udlId;
    std::string quoteTableId;
    std::string targetId;
    std::string paramId;
};

class ForwardCalibrationResult : public CalibrationResult {
public:
    ForwardCalibrationResult(const std::string& objId);
    virtual std::string getClassName() const;
    std::shared_ptr<const DiscountCurve> bc;
    std::shared_ptr<const ForwardCurve> fwd;
};

class ForwardCalibrationData : public BaseCalibrationData {
public:
    ForwardCalibrationData();
    virtual std::string getClassName() const;
    std::shared_ptr<const QuoteTable> quoteTable;
    std::shared_ptr<const ForwardCurve> fwdCurve;
    std::shared_ptr<const DiscountCurve> dsc;
    std::shared_ptr<const ForwardCalibratorParameter> param;
    std::string targetId;
};

class ForwardCalibrator : public BaseCalibrator {
public:
    ForwardCalibrator();
    virtual std::string getClassName() const;
    // The forward curve id calibrated on valDate to an equity option quote
    // table (fwdCurve gives spot, rates and dividends) or to an FX forward
    // quote table (fwdCurve may be None).
    static std::shared_ptr<ForwardCalibrationResult> calibrate(const ptime& valDate, const std::string& id,
                                                               const std::shared_ptr<const QuoteTable>& qt,
                                                               const std::shared_ptr<const DiscountCurve>& dsc,
                                                               const std::shared_ptr<const ForwardCurve>& fwdCurve,
                                                               const std::shared_ptr<const ForwardCalibratorParameter>& param);
};

}  // namespace Finance
}  // namespace Zureduzad
