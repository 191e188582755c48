// Credit and inflation curves: survival curves, the rating transitions that
// the issuer-to-credit mapping hands out, and inflation index forward curves.
%{
#include "Finance/MarketData/InflationIndexForwardCurve.h"
#include "Finance/MarketData/RatingTransitionBase.h"
#include "Finance/MarketData/SurvivalCurve.h"
%}

%shared_ptr(Zureduzad::Finance::SurvivalCurve)
%shared_ptr(Zureduzad::Finance::RatingTransitionBase)
%shared_ptr(Zureduzad::Finance::InflationIndexForwardCurve)

namespace Zureduzad {
namespace Finance {

%nodefaultctor SurvivalCurve;
class SurvivalCurve : public BaseDatedCurve {
public:
    SurvivalCurve(const std::string& objId, const ptime& refDate, const std::vector<ptime>& dates,
                  const std::vector<double>& values, bool isHazard = true);
    virtual double value(const ptime& calcDate, const ptime& date) const;
    virtual void value(std::vector<double>& result, const ptime& calcDate, const std::vector<ptime>& dates) const;
    double value(const ptime& calcDate, const ptime& start, const ptime& end) const;
    const std::string& getDayCounterType() const;
    std::vector<ptime> getNodeDates() const;
    std::vector<double> getNodeValues() const;
    virtual std::string getClassName() const;
};

%extend SurvivalCurve {
    std::shared_ptr<const Zureduzad::Finance::DayCounter> getDayCounter() const { return $self->getDayCounter(); }
}

// A rating-transition model as the mapping hands it out.
%nodefaultctor RatingTransitionBase;
class RatingTransitionBase : public MarketDataObject {
public:
    virtual std::string getClassName() const;
};

%nodefaultctor InflationIndexForwardCurve;
class InflationIndexForwardCurve : public DatedCurve {
public:
    InflationIndexForwardCurve(const std::string& objId, const ptime& refDate, const std::vector<ptime>& dates,
                               const std::vector<double>& values, const std::string& inflationInterp = "UNDEFINED");
    // Without a convention name the curve's own convention applies.
    virtual double value(const ptime& refDate, const ptime& date) const;
    double value(const ptime& refDate, const ptime& date, const std::string& inflationInterp) const;
    std::string getInterpolationMethod() const;
    virtual std::string getClassName() const;
};

%extend IssuerToCreditMapping {
    std::shared_ptr<const Zureduzad::Finance::SurvivalCurve> getSurvivalCurve(
        const std::shared_ptr<const Zureduzad::Finance::Issuer>& issuer, const ptime& calcDate,
        const std::shared_ptr<Zureduzad::Utilities::BaseInterface>& data) const {
        return $self->getSurvivalCurve(issuer, calcDate, data);
    }
    std::shared_ptr<const Zureduzad::Finance::RatingTransitionBase> getTransitionMatrix(
        const std::shared_ptr<const Zureduzad::Finance::Issuer>& issuer, const ptime& calcDate,
        const std::shared_ptr<Zureduzad::Utilities::BaseInterface>& data) const {
        return $self->getTransitionMatrix(issuer, calcDate, data);
    }
    // Currency and level cross as texts, as for getRecoveryId.
    std::shared_ptr<const Zureduzad::Finance::BaseDatedCurve> getRecovery(
        const std::shared_ptr<const Zureduzad::Finance::Issuer>& issuer, const std::string& curr,
        const std::string& secLvl, const ptime& calcDate,
        const std::shared_ptr<Zureduzad::Utilities::BaseInterface>& data) const {
        const Zureduzad::Finance::Currency currency(curr);
        const Zureduzad::Finance::SecuritizationLevel level(Zureduzad::Finance::SecuritizationLevel::fromString(secLvl));
        return $self->getRecovery(issuer, currency, level, calcDate, data);
    }
}

}  // namespace Finance
}  // namespace Zureduzad
