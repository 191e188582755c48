// Memory-express certificate on a basket: coupon, redemption and final payoff
// are decided on one basket value, the weighted sum of the members' levels,
// the smallest weighted level (worst of) or the largest (best of). Priced only
// by Monte Carlo: the conversion into barrier products is not possible.
#pragma once

#include <string>
#include <vector>

#include "Finance/Specification/MemoryExpressSpecification.h"

namespace Zureduzad {
namespace Finance {

class MultiMemoryExpressSpecification : public MemoryExpressSpecification {
public:
    // How the members' weighted levels make the basket value.
    class UnderlyingType {
    public:
        enum Type { Basket = 0, WorstOf = 1, BestOf = 2 };

        UnderlyingType(Type type) : type_(type) {}  // NOLINT: a value converts to its kind

        Type getType() const { return type_; }
        std::string toString() const { return toString(type_); }
        // "Basket", "WorstOf" or "BestOf"; another value raises.
        static std::string toString(Type type);
        // The kind named by the text in any letter case.
        static Type fromString(const std::string& text);

    private:
        Type type_;
    };

    // The memory-express terms on the empty underlying id, a non-empty basket
    // with one weight (a number) per member, and the basket kind.
    MultiMemoryExpressSpecification(const std::string& id, const std::string& issuer,
                                    const SecuritizationLevel& secLvl, const Currency& curr,
                                    const std::vector<std::string>& basket,
                                    const std::vector<double>& underlyingWeights, UnderlyingType udlType,
                                    const boost::posix_time::ptime& expiry,
                                    const std::shared_ptr<const PayoffStructure>& finalPayoff, double redemptionPrice,
                                    const std::vector<double>& redemptionLevels, bool redemptionUp, double coupon,
                                    const std::vector<double>& couponLevels, bool couponUp, const Dates& couponDates,
                                    const Dates& couponPaymentDates, double shareRatio, const std::string& holidays,
                                    std::int32_t exSettle, std::int32_t tradeSettle,
                                    const StringMap& descriptionFields);

    std::string getClassName() const override { return "MultiMemoryExpressSpecification"; }

    // The memory-express layout on one basket total underlying; past fixings
    // of the members are combined by date.
    std::shared_ptr<RainbowSpecification> convertIntoRainbowSpecification(
        const std::shared_ptr<const FixingTable>& fixingTable) const override;
    // Raises: a basket has no barrier-product form.
    BarrierParts convertIntoBarrierSpecification(const std::shared_ptr<const FixingTable>& fixingTable,
                                                 const boost::posix_time::ptime& valuationDate) const override;

    // The basket total underlying with the past fixings (pastDates[k],
    // constituentFixings[k]), one value per member, put into the first entry
    // of udls (appended when udls is empty).
    void createUnderlying(RainbowSpecification::Underlyings& udls,
                          const std::vector<std::vector<double>>& constituentFixings, const Dates& pastDates) const;

    // The basket value of the members' levels.
    double basketValue(const std::vector<double>& levels) const;

    const std::vector<std::string>& getBasket() const { return basket_; }
    const std::vector<double>& getUnderlyingWeights() const { return underlyingWeights_; }
    const std::string& getUnderlyingType() const { return udlType_; }

private:
    std::vector<std::string> basket_;
    std::vector<double> underlyingWeights_;
    std::string udlType_;
};

}  // namespace Finance
}  // namespace Zureduzad
