// Reference data: currencies, day counters, periods, calendars, roll
// conventions, issuers, underlyings, indices and configuration mappings.
%{
#include "Finance/Configuration/CurrencyFxUnderlyingMapping.h"
#include "Finance/Configuration/DefaultCurrencyMapping.h"
#include "Finance/Configuration/IssuerCreditMapping.h"
#include "Finance/Configuration/IssuerDiscountMapping.h"
#include "Finance/Configuration/IssuerLiborCurveMapping.h"
#include "Finance/Configuration/IssuerSwapCurveMapping.h"
#include "Finance/Definition/CombinedHolidayCalendar.h"
#include "Finance/Definition/Currency.h"
#include "Finance/Definition/DayCounter.h"
#include "Finance/Definition/EquityUnderlying.h"
#include "Finance/Definition/FxUnderlying.h"
#include "Finance/Definition/IrUnderlying.h"
#include "Finance/Definition/Issuer.h"
#include "Finance/Definition/LiborIndex.h"
#include "Finance/Definition/Period.h"
#include "Finance/Definition/SimpleHolidayCalendar.h"
#include "Finance/Definition/SwapIndex.h"
#include "Finance/Utils/RollConvention.h"
%}

%shared_ptr(Zureduzad::Finance::Currency)
%shared_ptr(Zureduzad::Finance::DayCounter)
%shared_ptr(Zureduzad::Finance::RollConvention)
%shared_ptr(Zureduzad::Finance::Rating)
%shared_ptr(Zureduzad::Finance::Issuer)
%shared_ptr(Zureduzad::Finance::HolidayCalendar)
%shared_ptr(Zureduzad::Finance::SimpleHolidayCalendar)
%shared_ptr(Zureduzad::Finance::CombinedHolidayCalendar)
%shared_ptr(Zureduzad::Finance::BaseUnderlying)
%shared_ptr(Zureduzad::Finance::EquityUnderlying)
%shared_ptr(Zureduzad::Finance::FxUnderlying)
%shared_ptr(Zureduzad::Finance::IrUnderlying)
%shared_ptr(Zureduzad::Finance::LiborIndex)
%shared_ptr(Zureduzad::Finance::SwapIndex)
%shared_ptr(Zureduzad::Finance::DefaultCurrencyMapping)
%shared_ptr(Zureduzad::Finance::CurrencyFxUnderlyingMapping)
%shared_ptr(Zureduzad::Finance::IssuerDiscountMapping)
%shared_ptr(Zureduzad::Finance::IssuerLiborCurveMapping)
%shared_ptr(Zureduzad::Finance::IssuerSwapCurveMapping)
%shared_ptr(Zureduzad::Finance::CreditCluster)
%shared_ptr(Zureduzad::Finance::IssuerToCreditMapping)

%tessrin_enum_class(Zureduzad::Finance::DayCounter::Type, "DayCounterType")
%tessrin_enum_class(Zureduzad::Finance::RollConvention::Type, "RollConventionType")

%constant int DayCounter__Type_UNDEF = 0;
%constant int DayCounter__Type_ActAct = 1;
%constant int DayCounter__Type_Act365Fixed = 2;
%constant int DayCounter__Type_Act360 = 3;
%constant int DayCounter__Type_ThirtyU360 = 4;
%constant int DayCounter__Type_ThirtyE360 = 5;
%constant int DayCounter__Type_Act252 = 6;
%constant int RollConvention__Type_Following = 0;
%constant int RollConvention__Type_ModifiedFollowing = 1;
%constant int RollConvention__Type_ModifiedFollowingEOM = 2;
%constant int RollConvention__Type_Preceding = 3;
%constant int RollConvention__Type_ModifiedPreceding = 4;
%constant int RollConvention__Type_Unadjusted = 5;

// Elements of a vector of shared constant calendars convert through the
// (non-constant) shared-pointer type that the proxies carry.
%fragment("ConstHolidayCalendarTraits", "header", fragment="StdTraits") {
namespace swig {
template <>
struct traits_info<std::shared_ptr<const Zureduzad::Finance::HolidayCalendar> > {
    static swig_type_info* type_info() {
        static swig_type_info* info = SWIG_TypeQuery("std::shared_ptr< Zureduzad::Finance::HolidayCalendar > *");
        return info;
    }
};
}  // namespace swig
}
%fragment("ConstHolidayCalendarTraits");
%template(vectorHolidayCalendar) std::vector<std::shared_ptr<const Zureduzad::Finance::HolidayCalendar> >;
%template(mapStringString) std::map<std::string, std::string>;

namespace Zureduzad {
namespace Utilities {

class Period {
public:
    Period(int Y, int M, int D);
    int getNumYears() const;
    int getNumMonths() const;
    int getNumDays() const;
    ptime calcBoostEndDate(const ptime& startDate) const;
    static Period buildFromString(const std::string& s);
};

}  // namespace Utilities

namespace Finance {

// A rating crosses as an opaque handle without members; None is no rating.
%nodefaultctor Rating;
class Rating {};

%nodefaultctor Currency;
class Currency {
public:
    Currency(const std::string& curr);
    std::string toString() const;
};

%feature("docstring") DayCounter "Year fractions between dates by a day-count convention (a DayCounterType,
or its text: \"ActAct\", \"Act365Fixed\", \"Act360\", \"30U360\", \"30E360\", \"Act252\").

ActAct is Actual/Actual ISDA: the days of each calendar year over that
year's days (365 or 366), whatever the coupon frequency; it is not the
Actual/Actual ICMA of most bonds (a regular semi-annual coupon of 3.25 %
is 3.25 * 184/365 = 1.638356 from 15 May to 15 November 2026, not 1.625).

date(d, t) is the date-time t years after d, the inverse of yf(d, .): to the
millisecond under Act365Fixed and Act360; under the conventions that count
whole dates, the first instant whose yf reaches t (the midnight of the first
date that reaches it, or d on its own date), or, for a t between two dates'
fractions, that share of the way between their first instants.";
%nodefaultctor DayCounter;
class DayCounter {
public:
    enum Type {};
    DayCounter(Zureduzad::Finance::DayCounter::Type type);
    double yf(const ptime& d1, const ptime& d2) const;
    void yf(std::vector<double>& results, const ptime& d, const std::vector<ptime>& dates) const;
    ptime date(const ptime& d, double t) const;
    virtual Zureduzad::Finance::DayCounter::Type getType() const;
    static double yf_Act365Fixed(const ptime& t1, const ptime& t2);
    static ptime fromYf_Act365Fixed(const ptime& d1, double t);
};

%nodefaultctor RollConvention;
class RollConvention {
public:
    enum Type {};
    RollConvention(Zureduzad::Finance::RollConvention::Type t);
    std::string toString() const;
};

class Issuer : public Zureduzad::Utilities::BaseObject {
public:
    Issuer();
    Issuer(const std::string& id, const std::string& fullName, const std::shared_ptr<const Zureduzad::Finance::Rating>& rating,
           const std::string& country, const std::string& sector);
    const std::string& getFullName() const;
    const std::string& getSector() const;
    const std::string& getCountry() const;
    std::shared_ptr<const Zureduzad::Finance::Rating> getRating() const;
    virtual std::string getClassName() const;
};

%nodefaultctor HolidayCalendar;
class HolidayCalendar : public Zureduzad::Utilities::BaseObject {
public:
    // Pure in the library; the subclasses' implementations are reached through it.
    virtual bool isHoliday(const boost::gregorian::date& d) const;
    bool isHoliday(const ptime& d) const;
};

class SimpleHolidayCalendar : public HolidayCalendar {
public:
    SimpleHolidayCalendar(const std::string& objId);
    void setWeekdayAsHoliday(int weekday);
    void setHolidays(const std::set<boost::gregorian::date>& holidays);
    void setHolidays(const std::vector<ptime>& holidays);
    virtual std::string getClassName() const;
};

class CombinedHolidayCalendar : public HolidayCalendar {
public:
    CombinedHolidayCalendar(const std::string& objId,
                            const std::vector<std::shared_ptr<const Zureduzad::Finance::HolidayCalendar> >& calendars);
    virtual std::string getClassName() const;
};

%nodefaultctor BaseUnderlying;
class BaseUnderlying : public Zureduzad::Utilities::BaseObject {
public:
    void setCurrency(const std::string& curr);
    virtual std::string getClassName() const = 0;
    std::string getType() const;
    std::string fullName;
    std::string quoteKey;
    std::string volDc;
    std::string volKey;
};

class EquityUnderlying : public BaseUnderlying {
public:
    EquityUnderlying(const std::string& id);
    virtual std::string getClassName() const;
    std::string issuerId;
    std::string borrowKey;
    std::string survivalKey;
    std::string divKey;
    std::string irKey;
};

class FxUnderlying : public BaseUnderlying {
public:
    FxUnderlying(const std::string& id);
    virtual std::string getClassName() const;
    void setBaseCurrency(const std::string& curr);
    std::string quoteCurrIrKey;
    std::string baseCurrIrKey;
    std::string survivalKey;
};

class IrUnderlying : public BaseUnderlying {
public:
    IrUnderlying(const std::string& id, const std::string& discountCurve, const std::string& period,
                 const std::string& dayCounter, const std::string& rollConvention);
    virtual std::string getClassName() const;
};

class LiborIndex : public BaseUnderlying {
public:
    LiborIndex(const std::string& objId, const Zureduzad::Utilities::Period& period,
               Zureduzad::Finance::DayCounter::Type dc, const Zureduzad::Finance::RollConvention& roll, int fixingLag,
               const std::shared_ptr<const Zureduzad::Finance::HolidayCalendar>& holidays);
    virtual std::string getClassName() const;
};

class SwapIndex : public BaseUnderlying {
public:
    SwapIndex(const std::string& objId, const std::shared_ptr<const Zureduzad::Finance::LiborIndex>& liborIndex,
              const Zureduzad::Utilities::Period& fixPeriod, Zureduzad::Finance::DayCounter::Type fixDc,
              const Zureduzad::Finance::RollConvention& fixRoll, const Zureduzad::Utilities::Period& floatPeriod,
              Zureduzad::Finance::DayCounter::Type floatDc, const Zureduzad::Finance::RollConvention& floatRoll,
              const std::shared_ptr<const Zureduzad::Finance::HolidayCalendar>& holidays);
    virtual std::string getClassName() const;
};

class DefaultCurrencyMapping : public Zureduzad::Utilities::BaseObject {
public:
    DefaultCurrencyMapping(const std::string& objId, const std::map<std::string, std::string>& irUnderlyingKeys);
    virtual std::string getClassName() const;
    const std::string& getIrUnderlyingKey(const std::string& currency) const;
};

class CurrencyFxUnderlyingMapping : public Zureduzad::Utilities::BaseObject {
public:
    CurrencyFxUnderlyingMapping(const std::string& objId, const std::string& fxUnderlyingId);
    virtual std::string getClassName() const;
    %immutable;
    std::string fxUnderlyingId_;
    %mutable;
};

class IssuerDiscountMapping : public Zureduzad::Utilities::BaseObject {
public:
    IssuerDiscountMapping(const std::string& objId, const std::string& baseCurveId, const std::string& shiftCurveId);
    virtual std::string getClassName() const;
    %immutable;
    std::string baseCurveId_;
    std::string shiftCurveId_;
    %mutable;
};

class IssuerLiborCurveMapping : public Zureduzad::Utilities::BaseObject {
public:
    IssuerLiborCurveMapping(const std::string& objId, const std::string& curveId);
    virtual std::string getClassName() const;
    %immutable;
    std::string curveId_;
    %mutable;
};

class IssuerSwapCurveMapping : public Zureduzad::Utilities::BaseObject {
public:
    IssuerSwapCurveMapping(const std::string& objId, const std::string& discountCurveId);
    virtual std::string getClassName() const;
    %immutable;
    std::string discountCurveId_;
    %mutable;
};

%nodefaultctor CreditCluster;
class CreditCluster {
public:
    const std::string& getId() const;
    virtual bool applies(const std::shared_ptr<const Zureduzad::Finance::Issuer>& issuer) const;
    virtual const std::string& getTransitionId() const;
    virtual std::string getSurvivalId(const std::shared_ptr<const Zureduzad::Finance::Issuer>& issuer) const;
};

%extend CreditCluster {
    // The filters arrive as lists of texts; an empty list admits everything.
    CreditCluster(const std::string& id, const std::string& transitionId, const std::string& survivalId,
                  const std::vector<std::string>& ratingFilter, const std::vector<std::string>& sectorFilter,
                  const std::vector<std::string>& countryFilter) {
        return new Zureduzad::Finance::CreditCluster(
            id, transitionId, survivalId, std::set<std::string>(ratingFilter.begin(), ratingFilter.end()),
            std::set<std::string>(sectorFilter.begin(), sectorFilter.end()),
            std::set<std::string>(countryFilter.begin(), countryFilter.end()));
    }
}

class IssuerToCreditMapping : public Zureduzad::Utilities::BaseObject {
public:
    IssuerToCreditMapping();
    std::vector<std::string> getClusterKeys() const;
    virtual std::string getTransitionId(const std::shared_ptr<const Zureduzad::Finance::Issuer>& issuer) const;
    virtual std::string getSurvivalId(const std::shared_ptr<const Zureduzad::Finance::Issuer>& issuer) const;
    virtual void addCluster(const std::shared_ptr<const Zureduzad::Finance::CreditCluster>& cluster);
    virtual void removeCluster(const std::string& cluster);
    virtual std::shared_ptr<const Zureduzad::Finance::CreditCluster> getCluster(const std::string& cluster) const;
    virtual std::string getClassName() const;
};

%extend IssuerToCreditMapping {
    // Currency and level cross as texts: the currency is parsed first.
    std::string getRecoveryId(const std::shared_ptr<const Zureduzad::Finance::Issuer>& issuer, const std::string& curr,
                              const std::string& secLvl) const {
        const Zureduzad::Finance::Currency currency(curr);
        const Zureduzad::Finance::SecuritizationLevel level(Zureduzad::Finance::SecuritizationLevel::fromString(secLvl));
        return $self->getRecoveryId(issuer, currency, level);
    }
}

}  // namespace Finance
}  // namespace Zureduzad

%tessrin_save_load(Zureduzad::Finance::IssuerToCreditMapping)

%pythoncode %{
import enum as _enum


class DayCounterType(_enum.IntEnum):
    """Day-count conventions; the values of DayCounter__Type_*. ActAct is
    Actual/Actual ISDA (each calendar year's days over that year's length),
    not ICMA; ThirtyU360 and ThirtyE360 are given as "30U360" and "30E360"."""
    UNDEF = 0
    ActAct = 1
    Act365Fixed = 2
    Act360 = 3
    ThirtyU360 = 4
    ThirtyE360 = 5
    Act252 = 6


class RollConventionType(_enum.IntEnum):
    """Business-day roll conventions; the values of RollConvention__Type_*."""
    Following = 0
    ModifiedFollowing = 1
    ModifiedFollowingEOM = 2
    Preceding = 3
    ModifiedPreceding = 4
    Unadjusted = 5


# Texts accepted for a day-counter type: the member names and the library's
# names ("30U360", ...), in any letter case.
_DAY_COUNTER_TEXTS = {name.upper(): member for name, member in DayCounterType.__members__.items()}
_DAY_COUNTER_TEXTS.update({"30U360": DayCounterType.ThirtyU360, "30E360": DayCounterType.ThirtyE360})


def _enumFromPython(enumClass, texts, accepted=None):
    """Converter of an argument into a value of enumClass: a member, a value,
    or a text that `texts` maps; a text it does not map is refused with the
    accepted texts (the member names unless `accepted` lists them)."""
    accepted = ", ".join(accepted if accepted is not None else enumClass.__members__)
    def convert(value):
        if isinstance(value, enumClass):
            return int(value)
        if isinstance(value, str):
            try:
                return int(texts(value))
            except KeyError:
                raise ValueError("%r is not a %s; accepted values: %s" % (value, enumClass.__name__, accepted)) from None
        if isinstance(value, int) and not isinstance(value, bool):
            return int(enumClass(value))
        raise TypeError("%s expected, got %s" % (enumClass.__name__, type(value).__name__))
    return convert


_dayCounterTypeFromPython = _enumFromPython(
    DayCounterType, lambda text: _DAY_COUNTER_TEXTS[text.upper()],
    ["%s (in any letter case)" % ", ".join(list(DayCounterType.__members__) + ["30U360", "30E360"])])
_rollConventionTypeFromPython = _enumFromPython(RollConventionType, lambda text: RollConventionType[text])

setEnumClass("DayCounter", "Type", DayCounterType, _dayCounterTypeFromPython)
setEnumClass("RollConvention", "Type", RollConventionType, _rollConventionTypeFromPython)
setEnumClassContainer(getEnumClassContainer())
%}
