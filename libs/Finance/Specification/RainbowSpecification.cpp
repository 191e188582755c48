#include "Finance/Specification/RainbowSpecification.h"

#include "Numerics/Functions/SumFunction.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

namespace {

BaseSpecification::StringMap basketIds(const RainbowSpecification::Underlyings& udls) {
    BaseSpecification::StringMap ids;
    for (const auto& u : udls) {
        ZUR_REQUIRE(u, "RainbowSpecification: total underlying must not be null");
        for (const auto& id : u->basket_) ids.emplace(id, "");
    }
    return ids;
}

}  // namespace

RainbowSpecification::Aggregation RainbowSpecification::sum() {
    return [](const std::vector<double>& x) { return Numerics::Functions::SumFunction().eval(x); };
}

RainbowSpecification::RainbowSpecification(const std::string& id, const std::string& issuer,
                                           const SecuritizationLevel& secLvl, const Currency& curr,
                                           const boost::posix_time::ptime& expiry, const Barriers& barriers,
                                           const Underlyings& udls, const Aggregation& aggregation, bool isAmerican,
                                           double shareRatio, const std::string& holidays, std::int32_t exSettle,
                                           std::int32_t tradeSettle, const StringMap& descriptionFields,
                                           const std::string& productType)
    : BaseSpecification(id, expiry, issuer, curr, secLvl, basketIds(udls), holidays, exSettle, tradeSettle,
                        descriptionFields, productType),
      shareRatio_(shareRatio),
      barriers_(barriers),
      udls_(udls),
      aggregation_(aggregation),
      isAmerican_(isAmerican) {
    checkBarriers();
    checkShareRatio(shareRatio_);
}

RainbowSpecification::RainbowSpecification(const std::string& id, const std::string& issuer,
                                           const std::string& secLvl, const std::string& curr,
                                           const boost::posix_time::ptime& expiry, const Barriers& barriers,
                                           const Underlyings& udls, double shareRatio, const std::string& holidays,
                                           std::int32_t exSettle, std::int32_t tradeSettle)
    : RainbowSpecification(id, issuer, SecuritizationLevel::fromString(secLvl), Currency(Currency::fromString(curr)),
                           expiry, barriers, udls, sum(), false, shareRatio, holidays, exSettle, tradeSettle, {},
                           "OTHER") {}

void RainbowSpecification::checkBarriers() const {
    for (const auto& u : udls_) ZUR_REQUIRE(u, "RainbowSpecification: total underlying must not be null");
    for (std::size_t i = 0; i < barriers_.size(); ++i) {
        ZUR_REQUIRE(barriers_[i], "RainbowSpecification: barrier " << i << " must not be null");
        if (barriers_[i]->tUdlId_ >= udls_.size()) ZUR_THROW("Error: illegal total udl id for barrier " << i);
    }
}

std::shared_ptr<RainbowSpecification> RainbowSpecification::convertIntoRainbowSpecification(
    const std::shared_ptr<const FixingTable>& /*fixingTable*/) const {
    return nullptr;
}

boost::posix_time::ptime RainbowSpecification::getLastPaymentDate() const {
    boost::posix_time::ptime last = expiry_;
    for (const auto& b : barriers_)
        if (b) keepLater(last, b->payDate_);
    return last;
}

}  // namespace Finance
}  // namespace Zureduzad
