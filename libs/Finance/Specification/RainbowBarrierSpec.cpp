#include "Finance/Specification/RainbowBarrierSpec.h"

#include <cmath>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

RainbowBarrierSpec::RainbowBarrierSpec(const boost::posix_time::ptime& startDate,
                                       const boost::posix_time::ptime& endDate,
                                       const std::vector<boost::posix_time::ptime>& observationDates,
                                       double lowerLevel, double upperLevel, std::uint64_t tUdlId,
                                       const Activations& barrierActivations, bool isActive, const Payoff& hitPayoff,
                                       const Payoff& noHitPayoff, const boost::posix_time::ptime& payDate,
                                       const boost::posix_time::ptime& wasHitAt, double pastCashFlow)
    : startDate_(startDate),
      endDate_(endDate),
      observationDates_(observationDates),
      payDate_(payDate),
      lowerLevel_(lowerLevel),
      upperLevel_(upperLevel),
      tUdlId_(tUdlId),
      barrierActivations_(barrierActivations),
      isActive_(isActive),
      hitPayoff_(hitPayoff),
      noHitPayoff_(noHitPayoff),
      wasHitAt_(wasHitAt),
      pastCashFlow_(pastCashFlow) {
    check();
    if (startDate_ == endDate_ && observationDates_.empty()) observationDates_.push_back(startDate_);
}

void RainbowBarrierSpec::check() const {
    if (startDate_.is_not_a_date_time()) ZUR_THROW("Error start date is not set " << startDate_);
    if (endDate_.is_not_a_date_time()) ZUR_THROW("Error end date is not set " << endDate_);
    if (observationDates_.empty()) {
        if (startDate_ > endDate_) ZUR_THROW("Error start date must be <= endDate");
    } else {
        for (std::size_t i = 0; i < observationDates_.size(); ++i)
            if (observationDates_[i].is_not_a_date_time())
                ZUR_THROW("Error observation date " << i << " is not set " << observationDates_[i]);
        if (startDate_ > endDate_) ZUR_THROW("Error start date must be <= endDate");
        for (const auto& d : observationDates_)
            if (d < startDate_ || d > endDate_)
                ZUR_THROW("Error observation dates must be [startDate , endDate]" << startDate_ << " " << d << " "
                                                                                   << endDate_);
        for (std::size_t i = 1; i < observationDates_.size(); ++i)
            if (observationDates_[i] < observationDates_[i - 1])
                ZUR_THROW("Error observation dates must be ordered " << observationDates_[i - 1] << " "
                                                                     << observationDates_[i]);
    }
    // A level that is not a number makes the band test false on every path.
    if (std::isnan(lowerLevel_) || std::isnan(upperLevel_))
        ZUR_THROW("Error barrier levels must be numbers, not NaN: lowerLevel " << lowerLevel_ << ", upperLevel "
                                                                             << upperLevel_);
    if (!std::isfinite(pastCashFlow_)) ZUR_THROW("Error pastCashFlow must be a finite number, not " << pastCashFlow_);
}

void RainbowBarrierSpec::record(std::vector<CashFlow>& cashFlows, double amount, unsigned long timeIndex,
                                unsigned long payIndex) {
    if (amount == 0.0) return;
    ZUR_REQUIRE(std::isfinite(amount), "Cash flow amount " << amount << " is not a finite number");
    cashFlows.push_back(CashFlow{static_cast<std::int64_t>(timeIndex), static_cast<std::uint64_t>(payIndex), amount});
}

void RainbowBarrierSpec::hitAction(Utilities::matrixBool& switchedOn, std::vector<CashFlow>& cashFlows,
                                   unsigned long path, double x, unsigned long timeIndex,
                                   unsigned long payIndex) const {
    if (hitPayoff_) record(cashFlows, hitPayoff_->eval1(x), timeIndex, payIndex);
    for (const auto& link : barrierActivations_) {
        ZUR_REQUIRE(path < switchedOn.nRows_ && link.first < switchedOn.nCols_,
                    "Barrier activation (" << path << ", " << link.first << ") lies outside the barrier matrix");
        if (link.second)
            switchedOn.set(path, link.first);
        else
            switchedOn.reset(path, link.first);
    }
}

void RainbowBarrierSpec::noHitAction(std::vector<CashFlow>& cashFlows, double x, unsigned long timeIndex,
                                     unsigned long payIndex) const {
    if (noHitPayoff_) record(cashFlows, noHitPayoff_->eval1(x), timeIndex, payIndex);
}

}  // namespace Finance
}  // namespace Zureduzad
