// Forward curves: the forward-curve base, equity and FX forward curves.
%{
#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/MarketData/FxForwardCurve.h"
%}

%shared_ptr(Zureduzad::Finance::ForwardCurve)
%shared_ptr(Zureduzad::Finance::EquityForwardCurve)
%shared_ptr(Zureduzad::Finance::FxForwardCurve)

namespace Zureduzad {
namespace Finance {

// Objects come from the concrete curves and the managers, never from here.
%nodefaultctor ForwardCurve;
class ForwardCurve : public BaseDatedCurve {
public:
    virtual double value(const ptime& calcDate, const ptime& date) const;
    virtual void value(std::vector<double>& result, const ptime& calcDate, const std::vector<ptime>& dates) const;
    double SV(const ptime& calcDate, const ptime& d) const;
    double getRefSpot() const;
    std::shared_ptr<const Zureduzad::Finance::DiscountCurve> getIR() const;
    std::shared_ptr<const Zureduzad::Finance::DiscountCurve> getBC() const;
    std::shared_ptr<const Zureduzad::Finance::DiscountCurve> getSC() const;
    std::shared_ptr<const Zureduzad::Finance::DividendTable> getDIV() const;
    double discountedFutureCashDivs(const ptime& calcDate, const ptime& T) const;
    void discountedFutureCashDivs(std::vector<double>& Result, const ptime& calcDate, const std::vector<ptime>& T) const;
    void proportionalGrowthFactor(std::vector<double>& Result, const ptime& calcDate, const std::vector<ptime>& T,
                                  std::size_t startIndex = 0) const;
    double proportionalGrowthFactor(const ptime& calcDate, const ptime& T) const;
};

%nodefaultctor EquityForwardCurve;
class EquityForwardCurve : public ForwardCurve {
public:
    virtual std::string getClassName() const;
};

%extend EquityForwardCurve {
    // No id of its own: it becomes "FwdCurveDummyId_" + the reference date.
    EquityForwardCurve(const ptime& refDate, double spot,
                       const std::shared_ptr<const Zureduzad::Finance::DiscountCurve>& ir = std::shared_ptr<const Zureduzad::Finance::DiscountCurve>(),
                       const std::shared_ptr<const Zureduzad::Finance::DiscountCurve>& bc = std::shared_ptr<const Zureduzad::Finance::DiscountCurve>(),
                       const std::shared_ptr<const Zureduzad::Finance::DividendTable>& div = std::shared_ptr<const Zureduzad::Finance::DividendTable>(),
                       const std::shared_ptr<const Zureduzad::Finance::DiscountCurve>& sc = std::shared_ptr<const Zureduzad::Finance::DiscountCurve>(),
                       bool skipFutureDividendCheck = true) {
        return new Zureduzad::Finance::EquityForwardCurve(refDate, spot, ir, bc, div, sc, skipFutureDividendCheck);
    }
}

%nodefaultctor FxForwardCurve;
class FxForwardCurve : public ForwardCurve {
public:
    virtual std::string getClassName() const;
};

%extend FxForwardCurve {
    FxForwardCurve(const ptime& refDate, double spot,
                   const std::shared_ptr<const Zureduzad::Finance::DiscountCurve>& quoteCurrIR = std::shared_ptr<const Zureduzad::Finance::DiscountCurve>(),
                   const std::shared_ptr<const Zureduzad::Finance::DiscountCurve>& baseCurrIR = std::shared_ptr<const Zureduzad::Finance::DiscountCurve>(),
                   const std::shared_ptr<const Zureduzad::Finance::DiscountCurve>& sc = std::shared_ptr<const Zureduzad::Finance::DiscountCurve>()) {
        return new Zureduzad::Finance::FxForwardCurve(refDate, spot, quoteCurrIR, baseCurrIR, sc);
    }
}

}  // namespace Finance
}  // namespace Zureduzad
