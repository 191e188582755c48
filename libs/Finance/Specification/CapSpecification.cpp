#include "Finance/Specification/CapSpecification.h"

#include <cmath>
#include <set>

#include "Finance/Specification/RateTableReader.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

namespace {

const IrFloatLegSpecification& requireLeg(const std::shared_ptr<const IrFloatLegSpecification>& leg) {
    ZUR_REQUIRE(leg, "Cap/floor needs an underlying leg");
    return *leg;
}

double requireFiniteStrike(double strike) {
    ZUR_REQUIRE(std::isfinite(strike), "Strike of cap/floor must be a finite number but is " << strike);
    return strike;
}

}  // namespace

CapSpecification::CapSpecification() = default;

CapSpecification::CapSpecification(const std::string& id, const std::string& issuer,
                                   const SecuritizationLevel& secLvl,
                                   const std::shared_ptr<const IrFloatLegSpecification>& underlyingLeg,
                                   OptionType::Type optionType, double strike, const std::string& holidays,
                                   int exSettle, int tradeSettle, bool longPosition)
    : BaseSpecification(id, boost::posix_time::ptime(), issuer, requireLeg(underlyingLeg).getCurrency(), secLvl,
                        StringMap(), holidays, exSettle, tradeSettle, StringMap(), "CAP"),
      underlyingLeg_(underlyingLeg),
      strike_(requireFiniteStrike(strike)),
      optionType_(OptionType::toString(optionType)),
      longPosition_(longPosition) {
    takeTermsFromLeg();
}

CapSpecification::CapSpecification(const TablePtr& specification, const TablePtr& legs, const TablePtr& floatLegs,
                                   const TablePtr& periods, const TablePtr& fifth, const TablePtr& optionData,
                                   const TablePtr& notionals, const TablePtr& notionalSchedules)
    : BaseSpecification("INTEREST_RATE_CAPFLOOR", specification) {
    const std::size_t nLegs = legs ? legs->nRows() : 0;
    ZUR_REQUIRE(nLegs == 1, "Need exactly one underlying leg for cap/floor but got " << nLegs);
    const std::string& legType = RateTableReader::text(*legs, "leg_type", 0);
    ZUR_REQUIRE(legType == "FLOAT", "Underlying leg for cap/floor must be FLOAT leg but is " << legType);
    ZUR_REQUIRE(RateTableReader::hasRows(optionData), "No option data provided for cap/floor");
    underlyingLeg_ = std::dynamic_pointer_cast<const IrFloatLegSpecification>(IrSwapLegSpecification::buildLeg(
        legs, nullptr, floatLegs, periods, fifth, notionals, notionalSchedules, 0));
    ZUR_REQUIRE(underlyingLeg_, "Error parsing underlying leg");
    parseOptionData(strike_, optionType_, longPosition_, optionData, 0);
    requireFiniteStrike(strike_);
    takeTermsFromLeg();
}

void CapSpecification::checkLoaded() const {
    requireLeg(underlyingLeg_);
    requireFiniteStrike(strike_);
    OptionType::checkStored(optionType_, getClassName() + " '" + objId_ + "'", "optionType_");
}

void CapSpecification::takeTermsFromLeg() {
    const auto& payDates = underlyingLeg_->getPayDates();
    expiry_ = payDates.empty() ? boost::posix_time::ptime() : payDates.back();
    // The leg's fixing id, so that the past fixings of its caplets reach the pricing.
    udlIds_ = StringMap{{underlyingLeg_->getUdlId(), underlyingLeg_->getFixingId()}};
}

void CapSpecification::getFixingDates(std::vector<boost::posix_time::ptime>& dates,
                                      const boost::posix_time::ptime& date, const std::string& udlId) const {
    ZUR_REQUIRE(underlyingLeg_, "Cap/floor '" << objId_ << "' has no underlying leg");
    std::set<boost::posix_time::ptime> fixed;
    underlyingLeg_->getFixingDates(fixed, udlId, date);
    dates.assign(fixed.begin(), fixed.end());
}

std::uint64_t CapSpecification::getNumCaplets() const {
    ZUR_REQUIRE(underlyingLeg_, "Cap/floor '" << objId_ << "' has no underlying leg");
    return underlyingLeg_->getStartDates().size();
}

void CapSpecification::parseOptionData(double& strike, std::string& optionType, bool& longPosition,
                                       const TablePtr& optionData, std::uint64_t row) {
    ZUR_REQUIRE(optionData, "No option data provided for cap/floor");
    ZUR_REQUIRE(row < optionData->nRows(),
                "Option data row " << row << " lies outside the table of " << optionData->nRows() << " rows");
    strike = RateTableReader::value<double>(*optionData, "strike", row);
    optionType = RateTableReader::text(*optionData, "option_type", row);
    OptionType::fromString(optionType);  // refused here, not when priced
    longPosition = RateTableReader::value<bool>(*optionData, "long", row);
}

}  // namespace Finance
}  // namespace Zureduzad
