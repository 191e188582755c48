// One notional amount per period, each with an optional exchange at the start
// and at the end of its period.
#pragma once

#include <cstdint>
#include <vector>

#include <cereal/cereal.hpp>
#include <cereal/types/vector.hpp>

#include "Finance/Specification/NotionalStructure.h"
#include "Utilities/DateTimeSerialization.h"

namespace Zureduzad {
namespace Finance {

class VariableNotionalStructure : public NotionalStructure {
public:
    // Archive constructor.
    VariableNotionalStructure() = default;
    // Amounts with exchange dates (not-a-date-time: no exchange); the three
    // vectors must have the same length and the amounts be finite.
    VariableNotionalStructure(const std::vector<double>& notional,
                              const std::vector<boost::posix_time::ptime>& payDateStart,
                              const std::vector<boost::posix_time::ptime>& payDateEnd);
    // Amounts per period without any exchange.
    explicit VariableNotionalStructure(const std::vector<double>& notional);

    double getAmount(unsigned long i) const override { return element(notional_, i, "notional"); }
    boost::posix_time::ptime getPayDateStart(unsigned long i) const override {
        return element(payDateStart_, i, "payDateStart");
    }
    boost::posix_time::ptime getPayDateEnd(unsigned long i) const override {
        return element(payDateEnd_, i, "payDateEnd");
    }
    bool coversPeriods(std::size_t n) const override;

    const std::vector<double>& getAmounts() const { return notional_; }
    const std::vector<boost::posix_time::ptime>& getPayDatesStart() const { return payDateStart_; }
    const std::vector<boost::posix_time::ptime>& getPayDatesEnd() const { return payDateEnd_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(CEREAL_NVP(notional_), CEREAL_NVP(payDateStart_), CEREAL_NVP(payDateEnd_));
        // Vectors read keep their stored lengths (the accessors are bounded);
        // an amount that is not finite is refused, as when made.
        if (Archive::is_loading::value) requireFiniteAmounts(notional_);
    }

private:
    std::vector<double> notional_;
    std::vector<boost::posix_time::ptime> payDateStart_;
    std::vector<boost::posix_time::ptime> payDateEnd_;
};

}  // namespace Finance
}  // namespace Zureduzad
