// Market data: the market-data base, dated curves, discount curves and
// dividend tables.
%{
#include "Finance/MarketData/DatedCurve.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/DividendTable.h"
#include "Finance/MarketData/MarketDataQualityScore.h"
%}

%shared_ptr(Zureduzad::Finance::MarketDataQualityScore)
%shared_ptr(Zureduzad::Finance::MarketDataObject)
%shared_ptr(Zureduzad::Finance::BaseDatedCurve)
%shared_ptr(Zureduzad::Finance::DatedCurve)
%shared_ptr(Zureduzad::Finance::DiscountCurve)
%shared_ptr(Zureduzad::Finance::DividendTable)

namespace Zureduzad {
namespace Finance {

// How well fitted data meets its quotes (made by the fits only); None is no score.
%nodefaultctor MarketDataQualityScore;
class MarketDataQualityScore {
public:
    double getObjectiveValue() const;
    double getRmsError() const;
    std::size_t getNumberOfQuotes() const;
};

%nodefaultctor MarketDataObject;
class MarketDataObject : public Zureduzad::Utilities::BaseObject {
public:
    // Copies: the object's own date is never handed out.
    ptime getRefDate() const;
    void getRefDate(ptime& refDate) const;
    void setScore(const std::shared_ptr<Zureduzad::Finance::MarketDataQualityScore>& score);
    std::shared_ptr<Zureduzad::Finance::MarketDataQualityScore> getScore() const;
};

%nodefaultctor BaseDatedCurve;
class BaseDatedCurve : public MarketDataObject {
public:
    virtual double value(const ptime& calcDate, const ptime& date) const;
    virtual void value(std::vector<double>& result, const ptime& calcDate, const std::vector<ptime>& dates) const;
};

%nodefaultctor DatedCurve;
class DatedCurve : public BaseDatedCurve {
public:
    virtual double value(const ptime& calcDate, const ptime& date) const;
    virtual void value(std::vector<double>& result, const ptime& calcDate, const std::vector<ptime>& dates) const;
    std::shared_ptr<const Zureduzad::Finance::DayCounter> getDayCounter() const;
    const std::string& getDayCounterType() const;
    std::vector<ptime> getNodeDates() const;
    std::vector<double> getNodeValues() const;
    virtual std::string getClassName() const;
};

%extend DatedCurve {
    // Names in any letter case; they are read in the order interpolation,
    // extrapolation, day counter.
    DatedCurve(const std::string& objId, const ptime& refDate, const std::vector<ptime>& dates,
               const std::vector<double>& values, const std::string& dc, const std::string& interType,
               const std::string& extraType = "NONE") {
        const auto interpolation = Zureduzad::Numerics::Interpolation::fromString(interType);
        const auto extrapolation = Zureduzad::Numerics::Extrapolation::fromString(extraType);
        const auto dayCounter = std::make_shared<const Zureduzad::Finance::DayCounter>(dc);
        return new Zureduzad::Finance::DatedCurve(objId, refDate, dates, values, dayCounter, interpolation,
                                                  extrapolation);
    }
    std::string getInterpolationType() const { return Zureduzad::Numerics::Interpolation::toString($self->getInterpolationType()); }
    std::string getExtrapolationType() const { return Zureduzad::Numerics::Extrapolation::toString($self->getExtrapolationType()); }
}

%nodefaultctor DiscountCurve;
class DiscountCurve : public BaseDatedCurve {
public:
    DiscountCurve(const std::string& objId, const ptime& refDate, const std::vector<ptime>& dates,
                  const std::vector<double>& discountFactors, const Zureduzad::Finance::DayCounter::Type& dc,
                  const Zureduzad::Numerics::Interpolation::InterpolationType& interType = Zureduzad::Numerics::Interpolation::LINEARLOG,
                  const Zureduzad::Numerics::Extrapolation::ExtrapolationType& extraType = Zureduzad::Numerics::Extrapolation::NONE);
    std::shared_ptr<const Zureduzad::Utilities::DataTable> getDataTable() const;
    virtual double value(const ptime& calcDate, const ptime& date) const;
    virtual void value(std::vector<double>& result, const ptime& calcDate, const std::vector<ptime>& dates) const;
    double zeroRate(const ptime& calcDate, const ptime& date) const;
    void zeroRate(std::vector<double>& result, const ptime& calcDate, const std::vector<ptime>& dates) const;
    double forwardShortRate(const ptime& calcDate, const ptime& date) const;
    double valueFwd(const ptime& valDate, const ptime& d1, const ptime& d2) const;
    void valueFwd(std::vector<double>& df, const ptime& valDate, const ptime& d1, const std::vector<ptime>& d2) const;
    std::shared_ptr<const Zureduzad::Finance::DayCounter> getDayCounter() const;
    const std::string& getDayCounterType() const;
    Zureduzad::Numerics::Interpolation::InterpolationType getInterpolationType() const;
    Zureduzad::Numerics::Extrapolation::ExtrapolationType getExtrapolationType() const;
    std::vector<ptime> getNodeDates() const;
    std::vector<double> getNodeValues() const;
    virtual std::string getClassName() const;
};

class DividendTable : public MarketDataObject {
public:
    DividendTable();
    DividendTable(const std::string& objId, const ptime& refDate, const std::vector<ptime>& exDates,
                  const std::vector<double>& yDivs, const std::vector<double>& cashDivs,
                  const std::vector<double>& taxFactors, const std::vector<ptime>& payDates);
    std::vector<ptime> getExDates() const;
    std::vector<ptime> getPayDates() const;
    std::vector<double> getCashDivs() const;
    std::vector<double> getYieldDivs() const;
    std::vector<double> getTaxFactors() const;
    std::shared_ptr<const Zureduzad::Utilities::DataTable> getDataTable() const;
    virtual std::string getClassName() const;
};

}  // namespace Finance
}  // namespace Zureduzad
