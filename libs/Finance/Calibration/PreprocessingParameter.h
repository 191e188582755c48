// The filter through which option quotes pass before a volatility fit: the
// expiry window, the moneyness ranges of calls and puts and the number of
// quotes kept per expiry.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include <cereal/types/base_class.hpp>

#include "Utilities/BaseParameter.h"

namespace Zureduzad {
namespace Utilities {
class DataTable;
}

namespace Finance {

class PreprocessingParameter : public Utilities::BaseParameter {
public:
    PreprocessingParameter();
    explicit PreprocessingParameter(const std::string& id);
    // Every member from the first text of its column ("min_expiry", ...,
    // "wing_vol_spread"); each column is required, other columns are ignored.
    PreprocessingParameter(const std::string& id, std::shared_ptr<const Utilities::DataTable> table);

    std::string getClassName() const override;
    Utilities::ObjectType::Enum getObjectType() const override;
    // The expiry and moneyness bounds and the spreads finite numbers (any
    // order of the bounds is a filter: one above its maximum keeps nothing);
    // made on reading and on reading a table too.
    void validate() const override;

    // Expiry window in years from the calibration date; outside it an expiry
    // keeps at most two calls and two puts.
    double minExpiry = 0.25;
    double maxExpiry = 2.5;
    // Moneyness (strike over forward) ranges of the selected calls and puts,
    // bounds included.
    double maxCallMoneyness = 5.0;
    double minCallMoneyness = 0.95;
    double maxPutMoneyness = 1.05;
    double minPutMoneyness = 0.0;
    // An expiry with fewer raw quotes is dropped.
    std::size_t minNumberOfQuotesPerExpiry = 5;
    std::size_t targetNumberOfPutQuotesPerExpiry = 50;
    std::size_t targetNumberOfCallQuotesPerExpiry = 50;
    // The SSVI and backbone fits raise when the optimiser does not converge.
    bool exceptionLMNotConverged = false;
    // No longer supported: only a warning per kept quote.
    bool dilateSettleQuotes = false;
    double atmfVolSpread = 0.25;
    double wingVolSpread = 3.0;

    // Each moneyness pair is written minimum first.
    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("BaseParameter", cereal::base_class<Utilities::BaseParameter>(this)),
           CEREAL_NVP(minExpiry), CEREAL_NVP(maxExpiry), CEREAL_NVP(minCallMoneyness), CEREAL_NVP(maxCallMoneyness),
           CEREAL_NVP(minPutMoneyness), CEREAL_NVP(maxPutMoneyness), CEREAL_NVP(minNumberOfQuotesPerExpiry),
           CEREAL_NVP(targetNumberOfPutQuotesPerExpiry), CEREAL_NVP(targetNumberOfCallQuotesPerExpiry),
           CEREAL_NVP(exceptionLMNotConverged), CEREAL_NVP(dilateSettleQuotes), CEREAL_NVP(atmfVolSpread),
           CEREAL_NVP(wingVolSpread));
        if (Archive::is_loading::value) validate();
    }
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::PreprocessingParameter, 0)
