// One notional amount per period in a reference currency, converted into the
// leg's currency at the FX rate of a fixing date per period (the notional of a
// resetting cross-currency leg), with exchange dates as the variable kind.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <cereal/cereal.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>

#include "Finance/Definition/Currency.h"
#include "Finance/Specification/NotionalStructure.h"
#include "Utilities/DateTimeSerialization.h"

namespace Zureduzad {
namespace Finance {

class ResettingNotionalStructure : public NotionalStructure {
public:
    // Archive constructor.
    ResettingNotionalStructure() = default;
    // The four vectors must have the same length and the amounts be finite.
    ResettingNotionalStructure(Currency refCurr, std::string fxFixingId, const std::vector<double>& notional,
                               const std::vector<boost::posix_time::ptime>& payDateStart,
                               const std::vector<boost::posix_time::ptime>& payDateEnd,
                               const std::vector<boost::posix_time::ptime>& fixingDate);

    // The amount of period i in the reference currency, unconverted.
    double getAmount(unsigned long i) const override { return element(notional_, i, "notional"); }
    boost::posix_time::ptime getPayDateStart(unsigned long i) const override {
        return element(payDateStart_, i, "payDateStart");
    }
    boost::posix_time::ptime getPayDateEnd(unsigned long i) const override {
        return element(payDateEnd_, i, "payDateEnd");
    }
    // Date of the FX rate that converts the amount of period i.
    boost::posix_time::ptime getFixingDate(unsigned long i) const { return element(fixingDate_, i, "fixingDate"); }
    bool coversPeriods(std::size_t n) const override;

    const Currency& getRefCurrency() const { return refCurr_; }
    // The id under which the FX rows of the resets are looked up (an
    // underlying id of the pricing data's fixings). Made by tables and
    // factories as pairFixingId; a stored id is kept as it was stored.
    const std::string& getFxFixingId() const { return fxFixingId_; }
    // The id of the FX fixings that convert amounts in `reference` into
    // `leg`: the two codes, reference first ("USDEUR" for USD amounts paid in
    // EUR, its rows in EUR per USD, as the spot of that pair is quoted).
    static std::string pairFixingId(const Currency& reference, const Currency& leg) {
        return reference.toString() + leg.toString();
    }
    // The same notional with another FX fixing id.
    std::shared_ptr<const ResettingNotionalStructure> withFxFixingId(std::string fxFixingId) const {
        return std::make_shared<const ResettingNotionalStructure>(refCurr_, std::move(fxFixingId), notional_,
                                                                  payDateStart_, payDateEnd_, fixingDate_);
    }
    const std::vector<double>& getAmounts() const { return notional_; }
    const std::vector<boost::posix_time::ptime>& getPayDatesStart() const { return payDateStart_; }
    const std::vector<boost::posix_time::ptime>& getPayDatesEnd() const { return payDateEnd_; }
    const std::vector<boost::posix_time::ptime>& getFixingDates() const { return fixingDate_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(CEREAL_NVP(refCurr_), CEREAL_NVP(fxFixingId_), CEREAL_NVP(notional_), CEREAL_NVP(payDateStart_),
           CEREAL_NVP(payDateEnd_), CEREAL_NVP(fixingDate_));
        // Vectors read keep their stored lengths (the accessors are bounded);
        // an amount that is not finite is refused, as when made.
        if (Archive::is_loading::value) requireFiniteAmounts(notional_);
    }

private:
    Currency refCurr_;
    std::string fxFixingId_;
    std::vector<double> notional_;
    std::vector<boost::posix_time::ptime> payDateStart_;
    std::vector<boost::posix_time::ptime> payDateEnd_;
    std::vector<boost::posix_time::ptime> fixingDate_;
};

}  // namespace Finance
}  // namespace Zureduzad
