// The record one pricing fills: result entries (value, standard error) filed
// under typed keys with up to two risk-factor ids, the instrument, currency,
// FX rate to EUR and message, and in-memory attachments (price spline,
// pricing data, cash-flow slices). Aggregation, scaling and table export work
// on whole records.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>
#include <cereal/types/map.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/utility.hpp>

#include "Finance/Definition/Currency.h"
#include "Finance/MonteCarlo/CashflowSlices.h"
#include "Finance/Pricing/SimulationData.h"
#include "Utilities/BaseObject.h"
#include "Utilities/DataTable.h"
#include "Utilities/DateTimeSerialization.h"

namespace cereal {
class JSONInputArchive;
}  // namespace cereal

namespace Zureduzad {
namespace Finance {

class BasePricingData;

class PricingResults : public Utilities::BaseObject {
public:
    // 0-8 are linear results (weighted and scaled), 9-15 market quantities
    // of the pricing, 16-17 grid sizes, 18 and above the rest.
    enum ResultType : int {
        PRICE = 0,
        CLEAN_PRICE = 1,
        DELTA = 2,
        GAMMA = 3,
        VEGA = 4,
        VOLGA = 5,
        VANNA = 6,
        RHO = 7,
        THETA = 8,
        SPOT = 9,
        FORWARD = 10,
        DIV_RATE = 11,
        BORROW_RATE = 12,
        FUNDING_RATE = 13,
        DISCOUNT_FACTOR = 14,
        IMPLIED_VOL = 15,
        N_SPOT_POINTS = 16,
        N_TIME_POINTS = 17,
        TRAILING_MIN_BID = 18,
        TRAILING_MAX_ASK = 19,
        MACAULAY_DURATION = 20,
        YTM = 21,
        CONVEXITY = 22
    };

    // A result key taken apart at its first two "__" separators.
    struct ResultKey {
        explicit ResultKey(const std::string& key);
        ResultType type;
        std::string factor1;
        std::string factor2;
    };

    // The price over spot levels x (increasing), y of the same length.
    struct SplineResults {
        std::vector<double> x;
        std::vector<double> y;
    };

    typedef std::pair<double, double> ValueError;

    PricingResults();

    std::string getClassName() const override { return "PricingResults"; }
    Utilities::ObjectType::Enum getObjectType() const override { return Utilities::ObjectType::PRICING_RESULT; }

    static std::string toString(const ResultType& type);
    // Upper-cases the text before comparing.
    static ResultType fromString(const std::string& text);
    // type + "__" + factor1 + "__" + factor2, without escaping.
    static std::string makeKey(ResultType type, const std::string& factor1, const std::string& factor2);

    // Stores (value, 0), or the pair; RHO adds to an existing entry instead.
    void set(ResultType type, const std::string& factor1, const std::string& factor2, double value);
    void set(ResultType type, const std::string& factor1, const std::string& factor2, const ValueError& value);
    // The value, or the whole pair; a missing entry raises.
    double get(ResultType type, const std::string& factor1, const std::string& factor2) const;
    ValueError getFull(ResultType type, const std::string& factor1, const std::string& factor2) const;
    // Why an entry may be missing, to follow the text of a missing-entry error:
    // " " + (instrument id + ": ") + the message of the pricing (an expired
    // instrument, the cause of a failed pricing), or "" without a message.
    std::string whyMissing() const;

    // PRICE and CLEAN_PRICE alike.
    void setPrice(double price);
    void setCleanPrice(double price);
    void setTheta(double theta);
    void setImpliedVol(double vol);
    void setDiscountFactor(double df);
    void setMacaulayDuration(double duration);
    void setNSpotPoints(std::size_t n);
    void setNTimePoints(std::size_t n);
    void setForward(const std::string& udlId, double forward);
    void setDelta(const std::string& udlId, double delta);
    void setRho(const std::string& curveId, double rho);

    double getPrice() const;
    double getPriceStdError() const;
    double getCleanPrice() const;
    double getTheta() const;
    double getMacaulayDuration() const;
    double getYTM() const;
    double getConvexity() const;
    double getForward(const std::string& udlId) const;
    double getRho(const std::string& curveId) const;
    double getSpot() const;
    double getSpot(const std::string& udlId) const;

    const std::string& getInsId() const { return insId_; }
    Currency getCurrency() const { return Currency(curr_); }
    const std::map<std::string, ValueError>& getResults() const { return results_; }
    const std::shared_ptr<const BasePricingData>& getPricingData() const { return pricingData_; }
    void setPricingData(const std::shared_ptr<const BasePricingData>& data) { pricingData_ = data; }
    const std::shared_ptr<CashflowSlices>& getCashflowSlices() const { return cashflowSlices_; }

    // One entry scaled by factor, or added with a weight, by the rule of its type.
    static void multiply(ValueError& entry, double factor, ResultType type);
    static void add(ValueError& target, const ValueError& source, double weight, ResultType type);

    // Scales the linear results and the spline's prices; the spline is
    // replaced by a scaled copy, so a spline shared with another record keeps
    // its values.
    void applyShareRatio(double ratio);
    // Adds the weighted records, one weight each; every currency and the
    // weight count are checked before anything is added.
    void aggregateResults(const std::vector<double>& weights, const std::vector<PricingResults>& results);

    void get1stD(std::map<std::string, ValueError>& out, ResultType type) const;
    void get1stD(std::map<std::string, double>& out, ResultType type) const;
    void get2ndD(std::map<std::pair<std::string, std::string>, double>& out, ResultType type) const;
    void get2ndD(std::map<std::pair<std::string, std::string>, ValueError>& out, ResultType type) const;

    // A price, greek or any other result that is not a finite number (inputs
    // of extreme magnitude overflow a sum or a grid) is no answer: such
    // entries are taken out, and "<what> gave results that are not finite
    // numbers: <key> = <value> (standard error <error>)" is raised, naming
    // the price among them, else the first, and how many more there were.
    void requireFinite(const std::string& what);

    // One row per entry, then the FX_SPOT row.
    std::shared_ptr<Utilities::DataTable> getResultData(const std::string& requestId) const;
    // One row holding the spline as a CSV line; no rows without a spline.
    std::shared_ptr<Utilities::DataTable> getSplineResultData(const std::string& requestId) const;

    std::map<std::string, ValueError> results_;
    std::shared_ptr<const SplineResults> splineResults_;
    std::shared_ptr<SimulationData> simulationData_;
    std::string insId_;
    boost::posix_time::ptime calcDate_;
    boost::posix_time::ptime volCalibDate_;
    std::string curr_ = "UNDEFINED";
    double fxRate_ = 0.0;
    std::string message_;
    std::shared_ptr<CashflowSlices> cashflowSlices_;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("BaseObject", cereal::base_class<BaseObject>(this)), CEREAL_NVP(insId_));
        if constexpr (Archive::is_loading::value) results_.clear();
        ar(CEREAL_NVP(results_), CEREAL_NVP(calcDate_), CEREAL_NVP(curr_), CEREAL_NVP(fxRate_), CEREAL_NVP(message_),
           CEREAL_NVP(simulationData_));
        // A key from a file that names no result type fails here, not halfway
        // through a later scaling or export.
        if constexpr (Archive::is_loading::value) checkKeys();
        // A file is read through the JSON archive; the binary one makes the
        // deep copies of results as they are.
        if constexpr (std::is_same<Archive, cereal::JSONInputArchive>::value) checkFinite();
    }

private:
    // Every key names a result type.
    void checkKeys() const;
    // Every value, error and the FX rate is a finite number.
    void checkFinite() const;

    std::shared_ptr<const BasePricingData> pricingData_;
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::PricingResults, 0)
