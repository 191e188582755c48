// Specifications: the product base with save and load, fixing tables, payoff
// structures, the barrier model, the single-underlying products, the rainbow
// description and combinations. Levels, currencies and option types cross as
// texts and are parsed by the library's parsers.
%{
#include "Finance/MarketData/DividendTable.h"
#include "Finance/Specification/AmericanVanillaSpecification.h"
#include "Finance/Specification/AsianVanillaSpecification.h"
#include "Finance/Specification/BarrierSpecification.h"
#include "Finance/Specification/ComboSpecification.h"
#include "Finance/Specification/FixingTable.h"
#include "Finance/Specification/RainbowSpecification.h"

// A specification handed to Python as the proxy of its most-derived wrapped
// class, so that a loaded or stored one is taken wherever its class is.
struct TessrinSpecificationPtr {
    std::shared_ptr<const Zureduzad::Finance::BaseSpecification> ptr;
};
%}

%shared_ptr(Zureduzad::Finance::BaseSpecification)
%shared_ptr(Zureduzad::Finance::LocalVolMonteCarloSpecification)
%shared_ptr(Zureduzad::Finance::FixingTable)
%shared_ptr(Zureduzad::Finance::ComboSpecification)
%shared_ptr(Zureduzad::Finance::PayoffStructure)
%shared_ptr(Zureduzad::Finance::BarrierDefinition)
%shared_ptr(Zureduzad::Finance::BarrierSchedule)
%shared_ptr(Zureduzad::Finance::BarrierPayoff)
%shared_ptr(Zureduzad::Finance::ExerciseSchedule)
%shared_ptr(Zureduzad::Finance::BarrierSpecification)
%shared_ptr(Zureduzad::Finance::EuropeanVanillaSpecification)
%shared_ptr(Zureduzad::Finance::AmericanVanillaSpecification)
%shared_ptr(Zureduzad::Finance::AsianVanillaSpecification)
%shared_ptr(Zureduzad::Finance::RainbowBarrierSpec)
%shared_ptr(Zureduzad::Finance::RainbowUnderlyingSpec)
%shared_ptr(Zureduzad::Finance::RainbowSpecification)

// The classes of the later fragments (bonds, rates, structured products)
// are known by their proxies' descriptors; derived classes come first.
%typemap(out) TessrinSpecificationPtr {
    const std::shared_ptr<const Zureduzad::Finance::BaseSpecification>& p = $1.ptr;
    bool done = false;
    if (!p) {
        $result = SWIG_Py_Void();
        done = true;
    }
    %tessrin_downcast_candidate(Zureduzad::Finance::CallableBondSpecification)
    %tessrin_downcast_candidate(Zureduzad::Finance::InflationLinkedBondSpecification)
    %tessrin_downcast_candidate(Zureduzad::Finance::BondSpecification)
    %tessrin_downcast_candidate(Zureduzad::Finance::ConvertibleBondSpecification)
    %tessrin_downcast_candidate(Zureduzad::Finance::MultiMemoryExpressSpecification)
    %tessrin_downcast_candidate(Zureduzad::Finance::MemoryExpressSpecification)
    // A basis swap is a swap in C++.
    %tessrin_downcast_candidate(Zureduzad::Finance::InterestRateBasisSwapSpecification)
    %tessrin_downcast_candidate(Zureduzad::Finance::InterestRateSwapSpecification)
    %tessrin_downcast_candidate(Zureduzad::Finance::SwaptionSpecification)
    %tessrin_downcast_candidate(Zureduzad::Finance::CapSpecification)
    %tessrin_downcast_candidate(Zureduzad::Finance::DepositSpecification)
    %tessrin_downcast_candidate(Zureduzad::Finance::InterestRateFutureSpecification)
    %tessrin_downcast_candidate(Zureduzad::Finance::AsianRiskControlSpecification)
    %tessrin_downcast_candidate(Zureduzad::Finance::AsianVanillaSpecification)
    %tessrin_downcast_candidate(Zureduzad::Finance::ExpressPlusSpecification)
    %tessrin_downcast_candidate(Zureduzad::Finance::RainbowSpecification)
    %tessrin_downcast_candidate(Zureduzad::Finance::ComboSpecification)
    %tessrin_downcast_candidate(Zureduzad::Finance::BarrierSpecification)
    %tessrin_downcast_candidate(Zureduzad::Finance::AmericanVanillaSpecification)
    %tessrin_downcast_candidate(Zureduzad::Finance::EuropeanVanillaSpecification)
    %tessrin_downcast_candidate(Zureduzad::Finance::BaseSpecification)
}

// Sequences the constructors take; only the specifications' vector is a Python
// class. Its elements cross as shared specifications, which Python cannot change.
%template(vectorBaseSpecification) std::vector<std::shared_ptr<Zureduzad::Finance::BaseSpecification> >;
%template() std::vector<std::shared_ptr<Zureduzad::Finance::BarrierDefinition> >;
%template() std::vector<std::shared_ptr<Zureduzad::Finance::RainbowBarrierSpec> >;
%template() std::vector<std::shared_ptr<Zureduzad::Finance::RainbowUnderlyingSpec> >;

namespace Zureduzad {
namespace Finance {

%nodefaultctor BaseSpecification;
class BaseSpecification : public Zureduzad::Utilities::BaseObject {
public:
    virtual std::string getClassName() const = 0;
    ptime getExpiry() const;
    virtual ptime getLastPaymentDate() const;
    virtual const std::string& getIssuer() const;
    const std::string& getSecuritizationLevel() const;
    const std::string& getProductType() const;
};

%extend BaseSpecification {
    // The canonical code of the held currency text.
    std::string getCurrency() const { return $self->getCurrency().toString(); }
}

%nodefaultctor LocalVolMonteCarloSpecification;
class LocalVolMonteCarloSpecification {};

class FixingTable : public Zureduzad::Utilities::BaseObject {
public:
    FixingTable();
    virtual std::string getClassName() const;
    void add(const std::string& key, const ptime& fixingDate, double value);
};

class ComboSpecification : public BaseSpecification {
public:
    ComboSpecification();
    virtual std::string getClassName() const;
    const std::vector<double>& getMemberWeights() const;
};

%extend ComboSpecification {
    ComboSpecification(const std::string& id,
                       const std::vector<std::shared_ptr<Zureduzad::Finance::BaseSpecification> >& specs,
                       const std::vector<double>& weights) {
        const Zureduzad::Finance::ComboSpecification::Members members(specs.begin(), specs.end());
        return new Zureduzad::Finance::ComboSpecification(id, members, weights, {}, "COMBO_OTHER");
    }
    std::vector<std::shared_ptr<Zureduzad::Finance::BaseSpecification> > getMemberSpecs() const {
        std::vector<std::shared_ptr<Zureduzad::Finance::BaseSpecification> > members;
        for (const auto& m : $self->getMemberSpecs())
            members.push_back(std::const_pointer_cast<Zureduzad::Finance::BaseSpecification>(m));
        return members;
    }
}

%nodefaultctor PayoffStructure;
class PayoffStructure : public Zureduzad::Utilities::Clonable {
public:
    PayoffStructure(const std::vector<double>& sPoints, const std::vector<double>& pPoints);
    PayoffStructure(double rebate);
    virtual std::string getClassName() const;
    std::vector<double> getPayoffSpots() const;
    std::vector<double> getPayoffValues() const;
};

%nodefaultctor BarrierDefinition;
class BarrierDefinition : public Zureduzad::Utilities::Clonable {
public:
    BarrierDefinition(const ptime& barrierStart, const ptime& barrierEnd,
                      const std::shared_ptr<Zureduzad::Finance::BarrierPayoff>& barrierPayoff, double level,
                      bool callable);
    virtual std::string getClassName() const;
};

class BarrierSchedule : public Zureduzad::Utilities::Clonable {
public:
    BarrierSchedule();
    BarrierSchedule(const std::vector<std::shared_ptr<Zureduzad::Finance::BarrierDefinition> >& upBarriers,
                    const std::vector<std::shared_ptr<Zureduzad::Finance::BarrierDefinition> >& downBarriers);
    void addUpBarrier(const std::shared_ptr<Zureduzad::Finance::BarrierDefinition>& bUp);
    void addDownBarrier(const std::shared_ptr<Zureduzad::Finance::BarrierDefinition>& bDown);
    virtual std::string getClassName() const;
};

class ExerciseSchedule : public Zureduzad::Utilities::Clonable {
public:
    ExerciseSchedule();
    virtual std::string getClassName() const;
};

%nodefaultctor BarrierPayoff;
class BarrierPayoff : public Zureduzad::Utilities::Clonable {
public:
    BarrierPayoff(const std::string& id, const ptime& expiry,
                  const std::shared_ptr<Zureduzad::Finance::BarrierSchedule>& barriers,
                  const std::shared_ptr<Zureduzad::Finance::PayoffStructure>& payoff,
                  std::shared_ptr<Zureduzad::Finance::ExerciseSchedule> exerciseSchedule = nullptr);
    virtual std::string getClassName() const;
};

%extend BarrierPayoff {
    // Without barriers: the payoff must be set and name a known option type.
    BarrierPayoff(const std::string& id, const ptime& expiry,
                  const std::shared_ptr<Zureduzad::Finance::PayoffStructure>& payoff,
                  std::shared_ptr<Zureduzad::Finance::ExerciseSchedule> exerciseSchedule = nullptr) {
        if (payoff) Zureduzad::Finance::OptionType::fromString(payoff->getOptionType());
        return new Zureduzad::Finance::BarrierPayoff(id, expiry, nullptr, payoff, exerciseSchedule);
    }
}

%nodefaultctor BarrierSpecification;
class BarrierSpecification : public BaseSpecification {
public:
    virtual std::string getClassName() const;
};

%extend BarrierSpecification {
    BarrierSpecification(const std::string& id, const std::string& issuer, const std::string& secLvl,
                         const std::string& curr, const std::string& udlId, const ptime& expiry,
                         const std::shared_ptr<Zureduzad::Finance::BarrierSchedule>& barriers,
                         const std::shared_ptr<Zureduzad::Finance::PayoffStructure>& payoff) {
        const Zureduzad::Finance::SecuritizationLevel level(Zureduzad::Finance::SecuritizationLevel::fromString(secLvl));
        const Zureduzad::Finance::Currency currency(curr);
        return new Zureduzad::Finance::BarrierSpecification(id, issuer, level, currency, udlId, expiry, barriers, payoff,
                                                            1.0, nullptr, "", 0, 0, {}, "BARRIER_OTHER");
    }
}

%nodefaultctor EuropeanVanillaSpecification;
class EuropeanVanillaSpecification : public BaseSpecification {
public:
    virtual std::string getClassName() const;
    virtual const std::string& getUdlId() const;
    double getStrike() const;
    double getShareRatio() const;
};

%extend EuropeanVanillaSpecification {
    EuropeanVanillaSpecification(const std::string& id, const std::string& issuer, const std::string& secLvl,
                                 const std::string& curr, const std::string& udlId, const std::string& type,
                                 const ptime& expiry, double strike, double shareRatio = 1.0,
                                 const std::string& holidays = "", int exSettle = 0, int tradeSettle = 0) {
        const Zureduzad::Finance::SecuritizationLevel level(Zureduzad::Finance::SecuritizationLevel::fromString(secLvl));
        const Zureduzad::Finance::Currency currency(curr);
        const auto optionType = Zureduzad::Finance::OptionType::fromString(type);
        return new Zureduzad::Finance::EuropeanVanillaSpecification(id, issuer, level, currency, udlId, optionType,
                                                                    expiry, strike, shareRatio, holidays, exSettle,
                                                                    tradeSettle, {}, "EUROPEAN_PV");
    }
    std::string getOptionType() const { return Zureduzad::Finance::OptionType::toString($self->getOptionType()); }
    // The barrier product without barriers that the finite-difference pricer
    // takes (an American keeps its exercise windows).
    std::shared_ptr<const Zureduzad::Finance::BarrierSpecification> convertIntoBarrierSpecification() const {
        return $self->convertIntoBarrierSpecification(nullptr);
    }
    // None is no dividend table.
    std::shared_ptr<const Zureduzad::Finance::BarrierSpecification> convertIntoBarrierSpecification(
        const std::shared_ptr<const Zureduzad::Finance::DividendTable>& div) const {
        return $self->convertIntoBarrierSpecification(div);
    }
}

%nodefaultctor AmericanVanillaSpecification;
class AmericanVanillaSpecification : public EuropeanVanillaSpecification {
public:
    virtual std::string getClassName() const;
};

%extend AmericanVanillaSpecification {
    AmericanVanillaSpecification(const std::string& id, const std::string& issuer, const std::string& secLvl,
                                 const std::string& curr, const std::string& udlId, const std::string& type,
                                 const ptime& expiry, double strike, double shareRatio = 1.0,
                                 bool exerciseBeforeExDate = false, const std::string& holidays = "",
                                 int exSettle = 0, int tradeSettle = 0) {
        const Zureduzad::Finance::SecuritizationLevel level(Zureduzad::Finance::SecuritizationLevel::fromString(secLvl));
        const Zureduzad::Finance::Currency currency(curr);
        const auto optionType = Zureduzad::Finance::OptionType::fromString(type);
        return new Zureduzad::Finance::AmericanVanillaSpecification(id, issuer, level, currency, udlId, optionType,
                                                                    expiry, strike, shareRatio, exerciseBeforeExDate,
                                                                    holidays, exSettle, tradeSettle, {});
    }
}

class AsianVanillaSpecification : public BaseSpecification {
public:
    AsianVanillaSpecification();
    virtual std::string getClassName() const;
};

// Total underlyings and barriers of a rainbow description cross as handles.
%nodefaultctor RainbowBarrierSpec;
class RainbowBarrierSpec {};
%nodefaultctor RainbowUnderlyingSpec;
class RainbowUnderlyingSpec {};

%nodefaultctor RainbowSpecification;
class RainbowSpecification : public BaseSpecification, public LocalVolMonteCarloSpecification {
public:
    RainbowSpecification(const std::string& id, const std::string& issuer, const std::string& secLvl,
                         const std::string& curr, const ptime& expiry,
                         const std::vector<std::shared_ptr<Zureduzad::Finance::RainbowBarrierSpec> >& barriers,
                         const std::vector<std::shared_ptr<Zureduzad::Finance::RainbowUnderlyingSpec> >& udls,
                         double shareRatio = 1.0, const std::string& holidays = "", int exSettle = 0,
                         int tradeSettle = 0);
    virtual std::string getClassName() const;
};

}  // namespace Finance
}  // namespace Zureduzad

// Loaded, a specification comes back as the proxy of its own class.
%tessrin_save_load_as(Zureduzad::Finance::BaseSpecification,
                      "an instrument of this class is not saved alone but inside the pricing data that "
                      "prices it (BasePricer.getPricingData, then BasePricingData.save), where that data has "
                      "a file of its own",
                      TessrinSpecificationPtr)

%inline %{
// The same specification as the proxy of its own class (a proxy of a base
// class, such as an element of a combination's members, becomes one).
TessrinSpecificationPtr _tessrin_specification_of_its_class(
    const std::shared_ptr<const Zureduzad::Finance::BaseSpecification>& spec) {
    return TessrinSpecificationPtr{spec};
}
%}
