// Volatility: the parametrizations in time to maturity and x-strike (flat,
// term, SSVI) and the volatility surface over a forward curve, with save and
// load of surfaces.
%{
#include "Finance/MarketData/VolatilityParametrizationFlat.h"
#include "Finance/MarketData/VolatilityParametrizationSSVI.h"
#include "Finance/MarketData/VolatilityParametrizationTerm.h"
#include "Finance/MarketData/VolatilitySurface.h"
#include "Utilities/Exception.h"
%}

%shared_ptr(Zureduzad::Finance::VolatilityParametrization)
%shared_ptr(Zureduzad::Finance::VolatilityParametrizationFlat)
%shared_ptr(Zureduzad::Finance::VolatilityParametrizationTerm)
%shared_ptr(Zureduzad::Finance::VolatilityParametrizationSSVI)
%shared_ptr(Zureduzad::Finance::VolatilitySurface)

namespace Zureduzad {
namespace Finance {

%nodefaultctor VolatilityParametrization;
class VolatilityParametrization : public Zureduzad::Utilities::Clonable {
public:
    virtual double calcImpliedVol(double ttm, double xStrike) const;
    virtual std::string getClassName() const;
};

%nodefaultctor VolatilityParametrizationFlat;
class VolatilityParametrizationFlat : public VolatilityParametrization {
public:
    VolatilityParametrizationFlat(double vol);
    virtual double calcImpliedVol(double ttm, double xStrike) const;
};

%nodefaultctor VolatilityParametrizationTerm;
class VolatilityParametrizationTerm : public VolatilityParametrization {
public:
    VolatilityParametrizationTerm(const std::vector<double>& expiryTimes, const std::vector<double>& atmfVols);
    virtual double calcImpliedVol(double ttm, double xStrike) const;
    std::vector<double> getExpiryTimes() const;
    std::vector<double> getAtmfVols() const;
    virtual std::string getClassName() const;
};

%nodefaultctor VolatilityParametrizationSSVI;
class VolatilityParametrizationSSVI : public VolatilityParametrizationTerm {
public:
    VolatilityParametrizationSSVI(const std::vector<double>& expiryTimes, const std::vector<double>& atmfVols,
                                  double rho, double eta, double gamma);
    double getRho() const;
    double getEta() const;
    double getGamma() const;
    virtual double calcImpliedVol(double ttm, double xStrike) const;
    virtual std::string getClassName() const;
};

%extend VolatilityParametrizationSSVI {
    // The same object seen as its SSVI class; anything else (None included)
    // is refused.
    static std::shared_ptr<const Zureduzad::Finance::VolatilityParametrizationSSVI> fromVolParametrization(
        const std::shared_ptr<const Zureduzad::Finance::VolatilityParametrization>& param) {
        auto ssvi = std::dynamic_pointer_cast<const Zureduzad::Finance::VolatilityParametrizationSSVI>(param);
        if (!ssvi) ZUR_THROW("Given parametrization must be ssvi parametrization");
        return ssvi;
    }
}

%nodefaultctor VolatilitySurface;
class VolatilitySurface : public MarketDataObject {
public:
    virtual ptime getCalibrationDate() const;
    std::shared_ptr<const Zureduzad::Finance::ForwardCurve> getForwardCurve() const;
    virtual double calcImpliedVol(const ptime& calcDate, const ptime& expiry, double xStrike) const;
    std::shared_ptr<const Zureduzad::Finance::DayCounter> getDayCounter() const;
    std::shared_ptr<const Zureduzad::Finance::VolatilityParametrization> getVolParametrization() const;
    std::string getDayCounterType() const;
    std::shared_ptr<const Zureduzad::Finance::VolatilityParametrizationTerm> getBackBone() const;
    virtual std::string getClassName() const;
};

%extend VolatilitySurface {
    // dc is a day-counter name in any letter case; the surface has no backbone.
    VolatilitySurface(const std::string& objId, const ptime& refDate,
                      const std::shared_ptr<const Zureduzad::Finance::ForwardCurve>& fwdCurve, const std::string& dc,
                      const std::shared_ptr<const Zureduzad::Finance::VolatilityParametrization>& volParam) {
        return new Zureduzad::Finance::VolatilitySurface(objId, refDate, fwdCurve,
                                                         Zureduzad::Finance::DayCounter::fromString(dc), volParam,
                                                         nullptr);
    }
}

}  // namespace Finance
}  // namespace Zureduzad

%tessrin_save_load(Zureduzad::Finance::VolatilitySurface)

%template(vectorConstVolatilities) std::vector<std::shared_ptr<const Zureduzad::Finance::VolatilitySurface> >;
