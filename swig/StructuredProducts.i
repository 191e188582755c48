// Structured products: the express-plus certificate on a basket and the Asian
// option on a risk-control index with its strategy. Levels, currencies, option
// and averaging types cross as texts and are parsed by the library's parsers.
%{
#include "Finance/Specification/AsianRiskControlSpecification.h"
#include "Finance/Specification/ExpressPlusSpecification.h"
#include "Finance/Specification/RiskControlStrategy.h"
%}

%shared_ptr(Zureduzad::Finance::RiskControlStrategy)
%shared_ptr(Zureduzad::Finance::AsianRiskControlSpecification)
%shared_ptr(Zureduzad::Finance::ExpressPlusSpecification)

namespace Zureduzad {
namespace Finance {

class RiskControlStrategy : public Zureduzad::Utilities::Clonable {
public:
    RiskControlStrategy();
    virtual std::string getClassName() const;
};

%extend RiskControlStrategy {
    // Window lengths are counts of returns; one that is not positive is refused.
    RiskControlStrategy(double targetV, double volFactor, const std::vector<int>& nVolDays, double maxWeight,
                        double updateThreshold, bool excessReturn) {
        std::vector<std::uint64_t> windows;
        for (const int n : nVolDays) windows.push_back(n > 0 ? static_cast<std::uint64_t>(n) : 0u);
        return new Zureduzad::Finance::RiskControlStrategy(targetV, volFactor, windows, maxWeight, updateThreshold,
                                                           excessReturn);
    }
}

%nodefaultctor AsianRiskControlSpecification;
class AsianRiskControlSpecification : public AsianVanillaSpecification {
public:
    virtual std::string getClassName() const;
};

%extend AsianRiskControlSpecification {
    AsianRiskControlSpecification(const std::shared_ptr<Zureduzad::Finance::RiskControlStrategy>& strategy,
                                  const std::string& id, const std::string& issuer, const std::string& secLvlStr,
                                  const std::string& currStr, const std::string& udlId, const std::string& typeStr,
                                  const ptime& expiry, double strike, const std::vector<ptime>& asianDates,
                                  const std::string& asianTypeStr = "ARITHMETIC", double shareRatio = 1.0,
                                  const std::string& holidays = "", int exSettle = 0, int tradeSettle = 0) {
        using Zureduzad::Finance::AsianVanillaSpecification;
        const Zureduzad::Finance::SecuritizationLevel level(
            Zureduzad::Finance::SecuritizationLevel::fromString(secLvlStr));
        const Zureduzad::Finance::Currency currency(currStr);
        const auto optionType = Zureduzad::Finance::OptionType::fromString(typeStr);
        const auto asianType = AsianVanillaSpecification::AsianingType::fromString(asianTypeStr);
        return new Zureduzad::Finance::AsianRiskControlSpecification(strategy, id, issuer, level, currency, udlId,
                                                                     optionType, expiry, strike, asianDates, asianType,
                                                                     shareRatio, holidays, exSettle, tradeSettle, {});
    }
}

%nodefaultctor ExpressPlusSpecification;
class ExpressPlusSpecification : public BaseSpecification, public LocalVolMonteCarloSpecification {
public:
    virtual std::string getClassName() const;
};

%extend ExpressPlusSpecification {
    ExpressPlusSpecification(const std::string& id, const std::string& issuer, const std::string& secLvl,
                             const std::string& curr, const std::vector<std::string>& basket,
                             const std::vector<double>& underlyingWeights, const ptime& expiry, bool fwdStart,
                             const ptime& fwdStartDate, const std::vector<std::vector<double> >& couponPayoffX,
                             const std::vector<std::vector<double> >& couponPayoffY,
                             const std::vector<double>& couponLevelLower, const std::vector<double>& couponLevelUpper,
                             const std::vector<ptime>& couponStart, const std::vector<ptime>& couponEnd,
                             const std::vector<ptime>& couponPay,
                             const std::vector<std::vector<ptime> >& couponObsDates,
                             const std::vector<bool>& couponIn,
                             const std::vector<std::vector<double> >& redemptionPayoffX,
                             const std::vector<std::vector<double> >& redemptionPayoffY,
                             const std::vector<double>& redemptionLevelLower,
                             const std::vector<double>& redemptionLevelUpper,
                             const std::vector<ptime>& redemptionStart, const std::vector<ptime>& redemptionEnd,
                             const std::vector<ptime>& redemptionPay,
                             const std::vector<std::vector<ptime> >& redemptionObsDates,
                             const std::vector<bool>& redemptionIn, bool plus, const std::vector<double>& plusPayoffX,
                             const std::vector<double>& plusPayoffY, double plusLevelLower, double plusLevelUpper,
                             ptime plusStart, ptime plusEnd, ptime plusPay, std::vector<ptime>& plusObsDates,
                             bool plusIn, bool memory, bool floatCpnRelative, const std::string basketType,
                             const std::string& holidays = "", int exSettle = 0, int tradeSettle = 0,
                             const std::map<std::string, std::string>& fields = std::map<std::string, std::string>()) {
        // The level is parsed before the currency.
        const Zureduzad::Finance::SecuritizationLevel level(Zureduzad::Finance::SecuritizationLevel::fromString(secLvl));
        const Zureduzad::Finance::Currency currency(curr);
        return new Zureduzad::Finance::ExpressPlusSpecification(
            id, issuer, level, currency, basket, underlyingWeights, expiry, fwdStart, fwdStartDate, couponPayoffX,
            couponPayoffY, couponLevelLower, couponLevelUpper, couponStart, couponEnd, couponPay, couponObsDates,
            couponIn, redemptionPayoffX, redemptionPayoffY, redemptionLevelLower, redemptionLevelUpper,
            redemptionStart, redemptionEnd, redemptionPay, redemptionObsDates, redemptionIn, plus, plusPayoffX,
            plusPayoffY, plusLevelLower, plusLevelUpper, plusStart, plusEnd, plusPay, plusObsDates, plusIn, memory,
            floatCpnRelative, basketType, holidays, exSettle, tradeSettle, fields);
    }
    // None, or no argument, is no fixing table; the certificate reads no past fixings.
    std::shared_ptr<Zureduzad::Finance::RainbowSpecification> convertIntoRainbowSpecification() const {
        return $self->convertIntoRainbowSpecification(nullptr);
    }
    std::shared_ptr<Zureduzad::Finance::RainbowSpecification> convertIntoRainbowSpecification(
        const std::shared_ptr<const Zureduzad::Finance::FixingTable>& fixingTable) const {
        return $self->convertIntoRainbowSpecification(fixingTable);
    }
    // Valued on valuationDate: the rows that date sees, and a window watched
    // continuously that began before it needs a row of its past days.
    std::shared_ptr<Zureduzad::Finance::RainbowSpecification> convertIntoRainbowSpecification(
        const std::shared_ptr<const Zureduzad::Finance::FixingTable>& fixingTable,
        const boost::posix_time::ptime& valuationDate) const {
        // An unset date would see every row and check no window: the call
        // without a date does that, and says so.
        ZUR_REQUIRE(!valuationDate.is_special(),
                    $self->getClassName() << " " << $self->getObjectId() << ": the valuation date "
                                          << boost::posix_time::to_simple_string(valuationDate)
                                          << " is not a date; give the date of the valuation that reads the "
                                             "conversion");
        return $self->convertIntoRainbowSpecificationOn(fixingTable, valuationDate);
    }
}

}  // namespace Finance
}  // namespace Zureduzad
