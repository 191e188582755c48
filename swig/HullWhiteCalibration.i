// Hull-White calibration: calibration swaptions, the calibrator's fit on
// explicit inputs and its result with the per-swaption report. The fitted
// parameter set comes back as the proxy of its own class.
%{
#include "Finance/Calibration/CalibrationSwaption.h"
#include "Finance/Calibration/HullWhiteCalibrationRequest.h"
#include "Finance/MarketData/SwaptionQuoteTable.h"
#include "Finance/Model/HullWhiteModel.h"
#include "Finance/Calibration/HullWhiteCalibrationResult.h"
#include "Finance/Calibration/HullWhiteCalibrator.h"
#include "Finance/Model/HullWhiteParametersConstCoeff.h"
#include "Finance/Model/HullWhiteParametersPwConstCoeff.h"

#include <cmath>
#include <cstdlib>

// Python hands tables that the library would otherwise trust: each needed
// column must be present and hold texts, the columns of a table equally long
// and numbers finite, so that a bad table fails here with its cell named.
const Zureduzad::Utilities::DataTable::Column& tessrinSwaptionTableColumn(
    const Zureduzad::Utilities::DataTable& table, const char* tableName, const char* name) {
    for (std::size_t i = 0; i < table.nColumns(); ++i) {
        const Zureduzad::Utilities::DataTable::Column& column = table.getColumn(i);
        if (column.name != name) continue;
        ZUR_REQUIRE(column.type == Zureduzad::Utilities::DataTable::STRING,
                    "SwaptionQuoteTable: column " << name << " of the " << tableName << " table must hold texts");
        return column;
    }
    ZUR_THROW("SwaptionQuoteTable: the " << tableName << " table has no column " << name);
}

// A finite number in a text cell; an empty text is refused unless allowEmpty.
void tessrinSwaptionTableNumber(const Zureduzad::Utilities::DataTable::Column& column, std::size_t row,
                                const char* tableName, bool allowEmpty) {
    const std::string& text = column.sV[row];
    if (text.empty() && allowEmpty) return;
    char* end = nullptr;
    const double value = text.empty() ? 0.0 : std::strtod(text.c_str(), &end);
    ZUR_REQUIRE(!text.empty() && end == text.c_str() + text.size() && std::isfinite(value),
                "SwaptionQuoteTable: " << column.name << " '" << text << "' in row " << row << " of the "
                                       << tableName << " table is not a finite number");
}

void tessrinCheckSwaptionQuoteTables(const std::shared_ptr<const Zureduzad::Utilities::DataTable>& quotes,
                                     const std::shared_ptr<const Zureduzad::Utilities::DataTable>& swaptions) {
    ZUR_REQUIRE(quotes, "SwaptionQuoteTable: the quote table must not be None");
    ZUR_REQUIRE(swaptions, "SwaptionQuoteTable: the swaption table must not be None");
    quotes->checkColumnLengths();
    swaptions->checkColumnLengths();
    ZUR_REQUIRE(swaptions->nRows() > 0, "SwaptionQuoteTable: the swaption table has no rows");
    tessrinSwaptionTableColumn(*quotes, "quote", "id");
    for (const char* side : {"bid", "ask"}) {
        const auto& column = tessrinSwaptionTableColumn(*quotes, "quote", side);
        for (std::size_t r = 0; r < quotes->nRows(); ++r) tessrinSwaptionTableNumber(column, r, "quote", true);
    }
    tessrinSwaptionTableColumn(*swaptions, "swaption", "id");
    for (const char* tenor : {"float_freq", "option_expiry", "swap_length"}) {
        const auto& column = tessrinSwaptionTableColumn(*swaptions, "swaption", tenor);
        for (std::size_t r = 0; r < swaptions->nRows(); ++r)
            try {
                Zureduzad::Utilities::Period::buildFromString(column.sV[r]);
            } catch (const std::exception&) {
                ZUR_THROW("SwaptionQuoteTable: " << tenor << " '" << column.sV[r] << "' in row " << r
                                                 << " of the swaption table is no tenor");
            }
    }
    for (const char* number : {"swap_rate", "weight"}) {
        const auto& column = tessrinSwaptionTableColumn(*swaptions, "swaption", number);
        for (std::size_t r = 0; r < swaptions->nRows(); ++r) tessrinSwaptionTableNumber(column, r, "swaption", false);
    }
}

// Hull-White parameters handed to Python as the proxy of their own class.
struct TessrinHullWhiteParametersPtr {
    std::shared_ptr<const Zureduzad::Finance::HullWhiteParameters> ptr;
};
%}

%include <std_unordered_map.i>

// -- hull-white-parameters downcast --
%typemap(out) TessrinHullWhiteParametersPtr {
    const std::shared_ptr<const Zureduzad::Finance::HullWhiteParameters>& p = $1.ptr;
    bool done = false;
    if (!p) {
        $result = SWIG_Py_Void();
        done = true;
    }
    %tessrin_downcast_candidate(Zureduzad::Finance::HullWhiteParametersConstCoeff)
    %tessrin_downcast_candidate(Zureduzad::Finance::HullWhiteParametersPwConstCoeff)
    %tessrin_downcast_candidate(Zureduzad::Finance::HullWhiteParameters)
}
// -- end of hull-white-parameters downcast --

%shared_ptr(Zureduzad::Finance::CalibrationSwaption)
%shared_ptr(Zureduzad::Finance::HullWhiteCalibrationResult)
%shared_ptr(Zureduzad::Finance::HullWhiteCalibrator)
%shared_ptr(Zureduzad::Finance::HullWhiteCalibrationRequest)
%shared_ptr(Zureduzad::Finance::SwaptionQuoteTable)

%template(vectorCalibrationSwaptionPtr) std::vector<std::shared_ptr<const Zureduzad::Finance::CalibrationSwaption> >;
%template(vectorCalibrationSwaptionPtrNonConst) std::vector<std::shared_ptr<Zureduzad::Finance::CalibrationSwaption> >;
%template(mapSwapCurves)
    std::unordered_map<Zureduzad::Utilities::Period, std::shared_ptr<const Zureduzad::Finance::SwapCurve> >;
%template(mapSwapCurvesNonConst)
    std::unordered_map<Zureduzad::Utilities::Period, std::shared_ptr<Zureduzad::Finance::SwapCurve> >;

// A bare shared pointer to a calibration swaption; it has no members.
%{
typedef std::shared_ptr<Zureduzad::Finance::CalibrationSwaption> CalibrationSwaptionPtr;
%}
class CalibrationSwaptionPtr {
public:
    CalibrationSwaptionPtr();
};

%tessrin_enum_class(Zureduzad::Finance::HullWhiteCalibrator::Method, "HullWhiteCalibratorMethod")
%constant int HullWhiteCalibrator__Method_ConstantParameters = 0;
%constant int HullWhiteCalibrator__Method_PwConstantParameters = 1;

namespace Zureduzad {
namespace Finance {

%nodefaultctor CalibrationSwaption;
class CalibrationSwaption {
public:
    static std::shared_ptr<CalibrationSwaption> createSwaption(const ptime& valuationDate, const SwapIndex& swapIndex,
                                                               bool payer, const Zureduzad::Utilities::Period& swaptionExpiry,
                                                               const Zureduzad::Utilities::Period& swapLength,
                                                               double swapRate);
};

%extend CalibrationSwaption {
    // Price per unit notional at the normal volatility vola, on the forward
    // swap rate and annuity of swapCurve; the side is that of payer.
    double calcPrice(const ptime& valuationDate, bool payer, double vola,
                     const std::shared_ptr<const Zureduzad::Finance::DiscountCurve>& discountCurve,
                     const std::shared_ptr<const Zureduzad::Finance::SwapCurve>& swapCurve) const {
        ZUR_REQUIRE(discountCurve && swapCurve, "CalibrationSwaption.calcPrice: the curves must not be None");
        std::shared_ptr<const Zureduzad::Finance::SwapCurve> curve = swapCurve;
        return $self->calcPrice(valuationDate, payer, vola, discountCurve, curve);
    }
    // The normal volatility whose price is price. A price outside the prices
    // that the search bracket spans has no such volatility: it raises, naming
    // the price and that span (the end of the bracket would claim a price,
    // the intrinsic value at 0, that it is not).
    double calcImpliedVola(const ptime& valuationDate, bool payer, double price,
                           const std::shared_ptr<const Zureduzad::Finance::DiscountCurve>& discountCurve,
                           const std::shared_ptr<const Zureduzad::Finance::SwapCurve>& swapCurve) const {
        ZUR_REQUIRE(discountCurve && swapCurve, "CalibrationSwaption.calcImpliedVola: the curves must not be None");
        std::shared_ptr<const Zureduzad::Finance::SwapCurve> curve = swapCurve;
        bool outOfBracket = false;
        const double vola = $self->calcImpliedVola(valuationDate, payer, price, discountCurve, curve, outOfBracket);
        if (outOfBracket)
            ZUR_THROW("CalibrationSwaption.calcImpliedVola: no normal volatility from "
                      << $self->minVola_ << " to " << $self->maxVola_ << " gives the price " << price
                      << "; their prices run from "
                      << $self->calcPrice(valuationDate, payer, $self->minVola_, discountCurve, curve) << " to "
                      << $self->calcPrice(valuationDate, payer, $self->maxVola_, discountCurve, curve));
        return vola;
    }
    // The search of the library with its out-of-bracket flag: the pair
    // (volatility, outOfBracket), where a price outside the span gives the
    // nearer end of the bracket and True.
    PyObject* calcImpliedVolaWithFlag(const ptime& valuationDate, bool payer, double price,
                                      const std::shared_ptr<const Zureduzad::Finance::DiscountCurve>& discountCurve,
                                      const std::shared_ptr<const Zureduzad::Finance::SwapCurve>& swapCurve) const {
        ZUR_REQUIRE(discountCurve && swapCurve,
                    "CalibrationSwaption.calcImpliedVolaWithFlag: the curves must not be None");
        std::shared_ptr<const Zureduzad::Finance::SwapCurve> curve = swapCurve;
        bool outOfBracket = false;
        const double vola = $self->calcImpliedVola(valuationDate, payer, price, discountCurve, curve, outOfBracket);
        return Py_BuildValue("(dO)", vola, outOfBracket ? Py_True : Py_False);
    }
    // Price per unit notional of this swaption (its own side) under the
    // Hull-White model with constant mean reversion kappa and volatility
    // sigma fitted to discountCurve, the floating leg projected on the Libor
    // curve of swapCurve: the model the calibrator fits.
    double calcHullWhitePrice(const ptime& valuationDate, double kappa, double sigma,
                              const std::shared_ptr<const Zureduzad::Finance::DiscountCurve>& discountCurve,
                              const std::shared_ptr<const Zureduzad::Finance::SwapCurve>& swapCurve) const {
        ZUR_REQUIRE(discountCurve && swapCurve && swapCurve->getLiborCurve(),
                    "CalibrationSwaption.calcHullWhitePrice: the curves must not be None");
        ZUR_REQUIRE(std::isfinite(kappa) && std::isfinite(sigma) && sigma >= 0.0,
                    "CalibrationSwaption.calcHullWhitePrice: kappa " << kappa << " and sigma " << sigma
                                                                      << " must be finite, sigma not negative");
        const Zureduzad::Finance::HullWhiteModel model("", valuationDate, kappa, sigma, discountCurve,
                                                       Zureduzad::Numerics::Interpolation::LINEAR);
        return model.calcEuropeanSwaption($self->expiry_, $self->payer_, $self->fixedCashflows_, $self->floatPeriods_,
                                          swapCurve->getLiborCurve()->getDiscountCurve());
    }
}

// Swaption quotes and the definitions of the quoted swaptions, from two
// tables of texts: quotes ("id", "bid", "ask"; an empty side is a missing
// quote) and swaptions ("id", "float_freq", "option_expiry", "swap_length",
// "swap_rate" as the spread over the forward swap rate, "weight").
%nodefaultctor SwaptionQuoteTable;
class SwaptionQuoteTable : public MarketDataObject {
public:
    virtual std::string getClassName() const;
    bool hasMidQuote(const std::string& id) const;
    double getMidQuote(const std::string& id) const;
};

%extend SwaptionQuoteTable {
    // Checks the tables before the library takes them: both given, the
    // swaption table not empty, the columns present, of texts and equally
    // long, tenors readable and numbers finite.
    SwaptionQuoteTable(const std::string& objId, const ptime& refDate,
                       const std::shared_ptr<const Zureduzad::Utilities::DataTable>& quotes,
                       const std::shared_ptr<const Zureduzad::Utilities::DataTable>& swaptions) {
        tessrinCheckSwaptionQuoteTables(quotes, swaptions);
        return new Zureduzad::Finance::SwaptionQuoteTable(objId, refDate, quotes, swaptions);
    }
    // The swaption ids, ascending.
    std::vector<std::string> getSwaptionIds(
        const ptime& valuationDate,
        const std::unordered_map<Zureduzad::Utilities::Period, std::shared_ptr<const Zureduzad::Finance::SwapCurve> >&
            swapCurves) const {
        std::vector<std::string> ids;
        const auto swaptions = $self->getSwaptions(valuationDate, swapCurves);
        for (const auto& entry : *swaptions) ids.push_back(entry.first);
        return ids;
    }
    // The swaption of that id on these swap curves; an unknown id raises.
    std::shared_ptr<Zureduzad::Finance::CalibrationSwaption> getSwaption(
        const ptime& valuationDate,
        const std::unordered_map<Zureduzad::Utilities::Period, std::shared_ptr<const Zureduzad::Finance::SwapCurve> >&
            swapCurves,
        const std::string& id) const {
        const auto byId = $self->getSwaptions(valuationDate, swapCurves);
        const auto found = byId->find(id);
        if (found == byId->end()) ZUR_THROW("SwaptionQuoteTable: no swaption " << id);
        return std::const_pointer_cast<Zureduzad::Finance::CalibrationSwaption>(found->second.first);
    }
}

// A Hull-White calibration by ids: the swaption quote table "calibrationSetId_"
// of the market data, the calibration parameter paramId_ of the parameters,
// the discount curve discountCurveId_, the swap curve of each floating tenor
// by its swap underlying, and method_ (0 constant, 1 piecewise constant).
class HullWhiteCalibrationRequest : public CalibrationRequest {
public:
    HullWhiteCalibrationRequest();
    virtual std::string getClassName() const;
    std::int32_t calibrationSetId_;
    std::string paramId_;
    std::string discountCurveId_;
    std::int32_t method_;
};

%extend HullWhiteCalibrationRequest {
    std::string getObjectId() const { return $self->getObjectId(); }
    // Names the swap underlying (as in "SwapIndex:" + swapUdl) whose swap
    // curve serves the floating tenor.
    void setSwapCurveId(const Zureduzad::Utilities::Period& floatTenor, const std::string& swapUdl) {
        ZUR_REQUIRE(!swapUdl.empty(), "setSwapCurveId: the swap underlying must not be empty");
        $self->swapCurveIds_[floatTenor] = swapUdl;
    }
    // The swap underlying of each floating tenor, by the tenor's text.
    std::map<std::string, std::string> getSwapCurveIds() const {
        std::map<std::string, std::string> ids;
        for (const auto& entry : $self->swapCurveIds_)
            ids[Zureduzad::Finance::CalibrationSwaption::tenorText(entry.first)] = entry.second;
        return ids;
    }
}

%feature("flatnested") HullWhiteCalibrationResult::SwaptionData;
%feature("flatnested") HullWhiteCalibrationResult::ParameterFit;
%nodefaultctor HullWhiteCalibrationResult;
class HullWhiteCalibrationResult : public CalibrationResult {
public:
    struct SwaptionData {
        double marketPrice;
        double calibratedPrice;
        double marketVola;
        double calibratedVola;
    };
    // One kappa or sigma: "kappa" or "sigma", the time in years from which it
    // holds, how many swaptions' prices it moves, whether the quotes
    // determined it (else it kept its start value) and its value.
    struct ParameterFit {
        std::string parameter;
        double start;
        std::uint32_t reachedBy;
        bool fitted;
        double value;
        std::string describe(bool last) const;
    };
    // Every kappa, then every sigma, in time order.
    std::vector<ParameterFit> getParameterFits() const;
    // The parameters the quotes do not determine, e.g. "kappa from 10.011 years on".
    std::vector<std::string> getUndeterminedParameters() const;
    virtual std::string getClassName() const;
    double getR2() const;
    std::vector<SwaptionData> getSwaptionData() const;
    size_t getNSwaptions() const;
    double getSwaptionMarketPrice(size_t i) const;
    double getSwaptionCalibratedPrice(size_t i) const;
    double getSwaptionMarketVola(size_t i) const;
    double getSwaptionCalibratedVola(size_t i) const;
    bool isConverged() const;
    const std::string& getSolverMessage() const;
};
%nodefaultctor HullWhiteCalibrationResult::SwaptionData;
%nodefaultctor HullWhiteCalibrationResult::ParameterFit;

%extend HullWhiteCalibrationResult {
    // The fitted parameter set as the proxy of its own class; None when unset.
    TessrinHullWhiteParametersPtr getParams() const { return TessrinHullWhiteParametersPtr{$self->getParams()}; }
}

class HullWhiteCalibrator : public BaseCalibrator {
public:
    HullWhiteCalibrator();
    virtual std::string getClassName() const;
};

%extend HullWhiteCalibrator {
    // method: HullWhiteCalibratorMethod.ConstantParameters or PwConstantParameters.
    std::shared_ptr<Zureduzad::Finance::HullWhiteCalibrationResult> calibrateImpl(
        Zureduzad::Finance::HullWhiteCalibrator::Method method, const ptime& calDate,
        const std::vector<std::shared_ptr<const Zureduzad::Finance::CalibrationSwaption> >& swaptions,
        const std::vector<double>& quotes, const std::vector<double>& weights,
        const std::shared_ptr<const Zureduzad::Finance::DiscountCurve>& discountCurve,
        const std::unordered_map<Zureduzad::Utilities::Period, std::shared_ptr<const Zureduzad::Finance::SwapCurve> >&
            swapCurves,
        const std::shared_ptr<const Zureduzad::Finance::HullWhiteCalibrationParameter>& param) const {
        return $self->calibrateImpl(method, calDate,
                                    swaptions, quotes, weights, discountCurve, swapCurves, param);
    }
}

}  // namespace Finance
}  // namespace Zureduzad

%template(vectorSwaptionData) std::vector<Zureduzad::Finance::HullWhiteCalibrationResult::SwaptionData>;
%template(vectorParameterFit) std::vector<Zureduzad::Finance::HullWhiteCalibrationResult::ParameterFit>;

%pythoncode %{
class HullWhiteCalibratorMethod(_enum.IntEnum):
    """Fits of the Hull-White calibrator; the values of HullWhiteCalibrator__Method_*."""
    ConstantParameters = 0
    PwConstantParameters = 1


# A member, its value or its name (in any letter case) selects the fit.
_HULL_WHITE_METHOD_NAMES = {name.upper(): member for name, member in HullWhiteCalibratorMethod.__members__.items()}
_hullWhiteMethodFromPython = _enumFromPython(HullWhiteCalibratorMethod,
                                             lambda text: _HULL_WHITE_METHOD_NAMES[text.upper()])
setEnumClass("HullWhiteCalibrator", "Method", HullWhiteCalibratorMethod, _hullWhiteMethodFromPython)
setEnumClassContainer(getEnumClassContainer())
%}
