// Yield-curve calibration: the interest-rate quote table built from tables of
// texts, the request with its curves, the calibration data, the calibrator
// and the result, whose curves are reached by name.
%{
#include "Finance/Calibration/YieldCurveCalibRequest.h"
#include "Finance/Calibration/YieldCurveCalibrationData.h"
#include "Finance/Calibration/YieldCurveCalibrationResult.h"
#include "Finance/Calibration/YieldCurveCalibrator.h"
#include "Finance/MarketData/IrQuoteTable.h"
%}

%shared_ptr(Zureduzad::Finance::IrQuoteTable)
%shared_ptr(Zureduzad::Finance::YieldCurveCalibRequest)
%shared_ptr(Zureduzad::Finance::YieldCurveCalibrationData)
%shared_ptr(Zureduzad::Finance::YieldCurveCalibrationResult)
%shared_ptr(Zureduzad::Finance::YieldCurveCalibrator)

namespace Zureduzad {
namespace Finance {

class IrQuoteTable : public MarketDataObject {
public:
    // Tables in this order: quotes ("id", "bid", "ask"), swaps, deposits,
    // basis swaps, FRAs, a table kept unread, FX forwards, cross-currency
    // swaps; every column of texts. None for a kind without instruments.
    IrQuoteTable(const std::string& objId, const ptime& refDate,
                 const std::shared_ptr<const Zureduzad::Utilities::DataTable>& quotes,
                 const std::shared_ptr<const Zureduzad::Utilities::DataTable>& swaps,
                 const std::shared_ptr<const Zureduzad::Utilities::DataTable>& deposits,
                 const std::shared_ptr<const Zureduzad::Utilities::DataTable>& basisSwaps,
                 const std::shared_ptr<const Zureduzad::Utilities::DataTable>& fras,
                 const std::shared_ptr<const Zureduzad::Utilities::DataTable>& other,
                 const std::shared_ptr<const Zureduzad::Utilities::DataTable>& fxForwards,
                 const std::shared_ptr<const Zureduzad::Utilities::DataTable>& crossCurrencySwaps);
    virtual std::string getClassName() const;
    bool hasMidQuote(const std::string& id) const;
    double getMidQuote(const std::string& id) const;
};

class YieldCurveCalibRequest : public CalibrationRequest {
public:
    YieldCurveCalibRequest();
    virtual std::string getClassName() const;
    std::int32_t calibrationSetId_;
    std::string paramId_;
};

%extend YieldCurveCalibRequest {
    std::string getObjectId() const { return $self->getObjectId(); }
    // Adds or replaces the bootstrap settings of one curve: day counter,
    // interpolation and extrapolation by their numbers, and the curve it is
    // built on ("" for none).
    void setCurve(const std::string& name, int dcType, int interType, int extraType,
                  const std::string& baseCurveName = "") {
        ZUR_REQUIRE(dcType >= 1 && dcType <= 6, "setCurve: no day counter type " << dcType);
        ZUR_REQUIRE(interType >= 0 && interType <= 5, "setCurve: no interpolation type " << interType);
        ZUR_REQUIRE(extraType >= 0 && extraType <= 4, "setCurve: no extrapolation type " << extraType);
        if (!$self->curveParams_)
            $self->curveParams_ = std::make_shared<Zureduzad::Finance::YieldCurveCalibrator::CurveParams>();
        Zureduzad::Finance::YieldCurveCalibrator::CurveBootstrapParameters p;
        p.dcType_ = static_cast<Zureduzad::Finance::DayCounter::Type>(dcType);
        p.interType_ = static_cast<Zureduzad::Numerics::Interpolation::InterpolationType>(interType);
        p.extraType_ = static_cast<Zureduzad::Numerics::Extrapolation::ExtrapolationType>(extraType);
        p.baseCurveName_ = baseCurveName;
        (*$self->curveParams_)[name] = p;
    }
    // The names of the curves to build, ascending.
    std::vector<std::string> getCurveNames() const {
        std::vector<std::string> names;
        if ($self->curveParams_)
            for (const auto& entry : *$self->curveParams_) names.push_back(entry.first);
        return names;
    }
}

class YieldCurveCalibrationData : public BaseCalibrationData {
public:
    YieldCurveCalibrationData();
    virtual std::string getClassName() const;
    std::map<std::string, double> quotes;
};

%extend YieldCurveCalibrationData {
    // The data of the road as yield-curve data; None for data of another class.
    static std::shared_ptr<Zureduzad::Finance::YieldCurveCalibrationData> create_from(
        const std::shared_ptr<const Zureduzad::Finance::BaseCalibrationData>& data) {
        return std::const_pointer_cast<Zureduzad::Finance::YieldCurveCalibrationData>(
            std::dynamic_pointer_cast<const Zureduzad::Finance::YieldCurveCalibrationData>(data));
    }
    // The instrument ids, ascending.
    std::vector<std::string> getInstrumentIds() const {
        std::vector<std::string> ids;
        for (const auto& entry : $self->instruments) ids.push_back(entry.first);
        return ids;
    }
}

class YieldCurveCalibrationResult : public CalibrationResult {
public:
    YieldCurveCalibrationResult();
    virtual std::string getClassName() const;
};

%extend YieldCurveCalibrationResult {
    // The result of the road as a yield-curve result; None for a result of another class.
    static std::shared_ptr<Zureduzad::Finance::YieldCurveCalibrationResult> create_from(
        const std::shared_ptr<const Zureduzad::Finance::CalibrationResult>& result) {
        return std::const_pointer_cast<Zureduzad::Finance::YieldCurveCalibrationResult>(
            std::dynamic_pointer_cast<const Zureduzad::Finance::YieldCurveCalibrationResult>(result));
    }
    // The names of the curves built, ascending.
    std::vector<std::string> getCurveNames() const {
        std::vector<std::string> names;
        if ($self->curves_)
            for (const auto& entry : *$self->curves_) names.push_back(entry.first);
        return names;
    }
    // The curve of that name; an unknown name raises.
    std::shared_ptr<Zureduzad::Finance::DiscountCurve> getCurve(const std::string& name) const {
        if (!$self->curves_ || !$self->curves_->count(name)) ZUR_THROW("No curve " << name << " in the result");
        return $self->curves_->at(name);
    }
}

class YieldCurveCalibrator : public BaseCalibrator {
public:
    YieldCurveCalibrator();
    virtual std::string getClassName() const;
};

}  // namespace Finance
}  // namespace Zureduzad
