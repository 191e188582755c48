#include "Finance/Pricing/ComboPricer.h"

#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/Currency.h"
#include "Finance/Pricing/ComboPricingData.h"
#include "Finance/Specification/MemoryExpressSpecification.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"

namespace Zureduzad {
namespace Finance {

namespace {

std::string canonicalCurrency(const std::string& text) { return Currency(text).toString(); }

}  // namespace

std::unique_ptr<BasePricer> ComboPricer::create() const { return std::make_unique<ComboPricer>(); }

std::shared_ptr<BasePricingData> ComboPricer::getPricingData(CalibrationStorage& storage,
                                                             const boost::posix_time::ptime& valDate,
                                                             std::shared_ptr<const BaseSpecification> spec,
                                                             const MarketDataManager& marketData,
                                                             const ParameterManager& parameters,
                                                             const std::shared_ptr<const PricingRequest>& request) const {
    auto data = std::make_shared<ComboPricingData>();
    data->spec = std::dynamic_pointer_cast<const ComboSpecification>(spec);
    if (!data->spec) {
        if (auto express = std::dynamic_pointer_cast<const MemoryExpressSpecification>(spec)) {
            // Without fixings, an observation before the valuation date is refused by the conversion.
            data->spec = express->convertIntoComboSpecification(nullptr, valDate);
        }
    }
    if (!data->spec) ZUR_THROW("ComboPricer::price(): Unable to cast instrument specification into Combo specification!");
    // A combination read from a file may hold itself; gathering it would never end.
    data->spec->checkNoLoop();
    const auto& members = data->spec->getMemberSpecs();
    data->pricingData.resize(members.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
        ZUR_LOG(DEBUG) << "Retrieving pricing data for " << i << "-th constituent.";
        data->pricingData[i] = BasePricer::get(storage, valDate, members[i], marketData, parameters, request);
    }
    return data;
}

void ComboPricer::priceImpl(PricingResults& results, const std::shared_ptr<const BasePricingData>& data) const {
    auto combo = std::dynamic_pointer_cast<const ComboPricingData>(data);
    if (!combo || !combo->spec) ZUR_THROW("Cannot cast pricing data to ComboPricingData.");
    results.curr_ = canonicalCurrency(combo->spec->getCurrencyText());
    const auto& members = combo->spec->getMemberSpecs();
    ZUR_REQUIRE(combo->pricingData.size() == members.size(),
                "pricingData must have the same size as the number of combo constituents!");

    // Only the members that are priced are added: a member whose last
    // payment is behind the valuation date adds nothing, and the sum of price
    // splines must not ask it for a price.
    const auto& weights = combo->spec->getMemberWeights();
    std::vector<PricingResults> memberResults;
    std::vector<double> pricedWeights;
    memberResults.reserve(members.size());
    pricedWeights.reserve(members.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
        const auto& member = members[i];
        const auto& memberData = combo->pricingData[i];
        ZUR_REQUIRE(member && memberData, "ComboPricer: member " << i << " has no specification or pricing data.");
        PricingResults memberResult;
        memberResult.curr_ = canonicalCurrency(member->getCurrencyText());
        memberResult.insId_ = member->getObjectId();
        memberResult.calcDate_ = results.calcDate_;
        // Expired by the rule of the full road: a member past its expiry
        // that still owes a payment is priced.
        if (member->isExpiredAt(memberData->valDate)) {
            ZUR_LOG(INFO) << "The valuation date of " << member->getObjectId()
                          << " is after the instrument expiry. Abort the calculation!";
            continue;
        }
        BasePricer::price(memberResult, memberData);
        // What a member's pricing notes (greeks it does not compute) holds
        // for the sum as well.
        if (!memberResult.message_.empty())
            results.message_ += (results.message_.empty() ? "" : " ") + member->getObjectId() + ": " +
                                memberResult.message_;
        memberResults.push_back(std::move(memberResult));
        pricedWeights.push_back(weights.at(i));
    }
    ZUR_LOG(DEBUG) << "Finished pricing single combo constituents, start aggregating results.";
    results.aggregateResults(pricedWeights, memberResults);
    ZUR_LOG(DEBUG) << "Finished aggregating results.";
}

}  // namespace Finance
}  // namespace Zureduzad
