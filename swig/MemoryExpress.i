// Memory-express certificates on one underlying and on a basket. Both are
// proxies of BaseSpecification only; levels, currencies and the basket kind
// cross as texts and are parsed by the library's parsers.
%{
#include "Finance/Specification/MemoryExpressSpecification.h"
#include "Finance/Specification/MultiMemoryExpressSpecification.h"
%}

%shared_ptr(Zureduzad::Finance::MemoryExpressSpecification)
%shared_ptr(Zureduzad::Finance::MultiMemoryExpressSpecification)

namespace Zureduzad {
namespace Finance {

%nodefaultctor MemoryExpressSpecification;
class MemoryExpressSpecification : public BaseSpecification {
public:
    virtual std::string getClassName() const;
};

%extend MemoryExpressSpecification {
    MemoryExpressSpecification(const std::string& id, const std::string& issuer, const std::string& secLvlStr,
                               const std::string& currStr, const std::string& udlId, const ptime& expiry,
                               const std::shared_ptr<Zureduzad::Finance::PayoffStructure>& finalPayoff,
                               double redemptionPrice, const std::vector<double>& redemptionLevels,
                               bool redemptionUp, double coupon, const std::vector<double>& couponLevels,
                               bool couponUp, const std::vector<ptime>& couponDates,
                               const std::vector<ptime>& couponPaymentDates, double shareRatio = 1.0,
                               const std::string& holidays = "", int exSettle = 0, int tradeSettle = 0) {
        const Zureduzad::Finance::SecuritizationLevel level(Zureduzad::Finance::SecuritizationLevel::fromString(secLvlStr));
        const Zureduzad::Finance::Currency currency(currStr);
        return new Zureduzad::Finance::MemoryExpressSpecification(
            id, issuer, level, currency, udlId, expiry, finalPayoff, redemptionPrice, redemptionLevels, redemptionUp,
            coupon, couponLevels, couponUp, couponDates, couponPaymentDates, shareRatio, holidays, exSettle,
            tradeSettle, {});
    }
    std::shared_ptr<Zureduzad::Finance::RainbowSpecification> convertIntoRainbowSpecification() const {
        return $self->convertIntoRainbowSpecification(nullptr);
    }
    // None is no fixing table.
    std::shared_ptr<Zureduzad::Finance::RainbowSpecification> convertIntoRainbowSpecification(
        const std::shared_ptr<const Zureduzad::Finance::FixingTable>& fixingTable) const {
        return $self->convertIntoRainbowSpecification(fixingTable);
    }
    // Without a table and a date: every observation still ahead. A table
    // with rows needs the valuation date that sees it.
    std::shared_ptr<const Zureduzad::Finance::ComboSpecification> convertIntoComboSpecification(
        const std::shared_ptr<const Zureduzad::Finance::FixingTable>& fixingTable = nullptr,
        const ptime& valuationDate = ptime()) const {
        return $self->convertIntoComboSpecification(fixingTable, valuationDate);
    }
}

%nodefaultctor MultiMemoryExpressSpecification;
class MultiMemoryExpressSpecification : public BaseSpecification {
public:
    virtual std::string getClassName() const;
};

%extend MultiMemoryExpressSpecification {
    MultiMemoryExpressSpecification(const std::string& id, const std::string& issuer, const std::string& secLvlStr,
                                    const std::string& currStr, const std::vector<std::string>& basket,
                                    const std::vector<double>& underlyingWeights, const std::string& udlType,
                                    const ptime& expiry,
                                    const std::shared_ptr<Zureduzad::Finance::PayoffStructure>& finalPayoff,
                                    double redemptionPrice, const std::vector<double>& redemptionLevels,
                                    bool redemptionUp, double coupon, const std::vector<double>& couponLevels,
                                    bool couponUp, const std::vector<ptime>& couponDates,
                                    const std::vector<ptime>& couponPaymentDates, double shareRatio = 1.0,
                                    const std::string& holidays = "", int exSettle = 0, int tradeSettle = 0) {
        const Zureduzad::Finance::SecuritizationLevel level(Zureduzad::Finance::SecuritizationLevel::fromString(secLvlStr));
        const Zureduzad::Finance::Currency currency(currStr);
        const auto kind = Zureduzad::Finance::MultiMemoryExpressSpecification::UnderlyingType::fromString(udlType);
        return new Zureduzad::Finance::MultiMemoryExpressSpecification(
            id, issuer, level, currency, basket, underlyingWeights, kind, expiry, finalPayoff, redemptionPrice,
            redemptionLevels, redemptionUp, coupon, couponLevels, couponUp, couponDates, couponPaymentDates,
            shareRatio, holidays, exSettle, tradeSettle, {});
    }
    std::shared_ptr<Zureduzad::Finance::RainbowSpecification> convertIntoRainbowSpecification() const {
        return $self->convertIntoRainbowSpecification(nullptr);
    }
    // None is no fixing table.
    std::shared_ptr<Zureduzad::Finance::RainbowSpecification> convertIntoRainbowSpecification(
        const std::shared_ptr<const Zureduzad::Finance::FixingTable>& fixingTable) const {
        return $self->convertIntoRainbowSpecification(fixingTable);
    }
}

}  // namespace Finance
}  // namespace Zureduzad
