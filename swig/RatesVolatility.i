// Rates volatility: swaption volatility cubes and caplet volatility surfaces,
// their shifted-curve wrappers and parametrizations. The volatility type
// crosses as its name ("LOGNORMAL", "NORMAL" or "UNDEFINED", read in any
// letter case).
%{
#include "Finance/MarketData/CapletVolatilitySurface.h"
#include "Finance/MarketData/CapletVolatilitySurfaceShiftedCurve.h"
#include "Finance/MarketData/RatesVolatilityCubeParametrizationFlat.h"
#include "Finance/MarketData/RatesVolatilityCubeParametrizationTimeSlice.h"
#include "Finance/MarketData/RatesVolatilitySurfaceParametrizationFlat.h"
#include "Finance/MarketData/RatesVolatilitySurfaceParametrizationTimeSlice.h"
#include "Finance/MarketData/SwaptionVolatilityCube.h"
#include "Finance/MarketData/SwaptionVolatilityCubeShiftedCurve.h"
%}

// Moneyness points and volatilities of a cube, by expiry and swap maturity.
%template(vectorVectorVectorDouble) std::vector<std::vector<std::vector<double> > >;

%shared_ptr(Zureduzad::Finance::RatesVolatilityCubeParametrization)
%shared_ptr(Zureduzad::Finance::RatesVolatilityCubeParametrizationFlat)
%shared_ptr(Zureduzad::Finance::RatesVolatilityCubeParametrizationTimeSlice)
%shared_ptr(Zureduzad::Finance::RatesVolatilitySurfaceParametrization)
%shared_ptr(Zureduzad::Finance::RatesVolatilitySurfaceParametrizationFlat)
%shared_ptr(Zureduzad::Finance::RatesVolatilitySurfaceParametrizationTimeSlice)
%shared_ptr(Zureduzad::Finance::AbstractSwaptionVolatilityCube)
%shared_ptr(Zureduzad::Finance::SwaptionVolatilityCube)
%shared_ptr(Zureduzad::Finance::SwaptionVolatilityCubeShiftedCurve)
%shared_ptr(Zureduzad::Finance::AbstractCapletVolatilitySurface)
%shared_ptr(Zureduzad::Finance::CapletVolatilitySurface)
%shared_ptr(Zureduzad::Finance::CapletVolatilitySurfaceShiftedCurve)

%define %tessrin_volatility_type_text(CLASS)
%extend CLASS {
    std::string getVolatilityType() const { return $self->getVolatilityType().toString(); }
}
%enddef

namespace Zureduzad {
namespace Finance {

// ---- parametrizations ----

%nodefaultctor RatesVolatilityCubeParametrization;
class RatesVolatilityCubeParametrization : public Zureduzad::Utilities::Clonable {
public:
    virtual double calcImpliedVol(double ttm, double tenor, double strike, double forward) const;
    virtual std::string getClassName() const;
};

%nodefaultctor RatesVolatilityCubeParametrizationFlat;
class RatesVolatilityCubeParametrizationFlat : public RatesVolatilityCubeParametrization {
public:
    RatesVolatilityCubeParametrizationFlat(double vol);
    double getVol() const;
};

%nodefaultctor RatesVolatilityCubeParametrizationTimeSlice;
class RatesVolatilityCubeParametrizationTimeSlice : public RatesVolatilityCubeParametrization {
public:
    const std::vector<double>& getExpiryTimes() const;
    const std::vector<double>& getSwapMaturities() const;
};

%extend RatesVolatilityCubeParametrizationTimeSlice {
    // One spline smile per expiry i and swap maturity j through
    // (points[i][j], vols[i][j]), in the moneyness of the volatility type.
    RatesVolatilityCubeParametrizationTimeSlice(const std::string& volatilityType,
                                                const std::vector<double>& expiryTimes,
                                                const std::vector<double>& swapMaturities,
                                                const std::vector<std::vector<std::vector<double> > >& points,
                                                const std::vector<std::vector<std::vector<double> > >& vols,
                                                const std::string& splineType = "STANDARD") {
        return new Zureduzad::Finance::RatesVolatilityCubeParametrizationTimeSlice(
            Zureduzad::Finance::VolatilityType(volatilityType), expiryTimes, swapMaturities, points, vols, splineType);
    }
}

%nodefaultctor RatesVolatilitySurfaceParametrization;
class RatesVolatilitySurfaceParametrization : public Zureduzad::Utilities::Clonable {
public:
    virtual double calcImpliedVol(double ttm, double strike, double forward) const;
    virtual std::string getClassName() const;
};

%nodefaultctor RatesVolatilitySurfaceParametrizationFlat;
class RatesVolatilitySurfaceParametrizationFlat : public RatesVolatilitySurfaceParametrization {
public:
    RatesVolatilitySurfaceParametrizationFlat(double vol);
    double getVol() const;
};

%nodefaultctor RatesVolatilitySurfaceParametrizationTimeSlice;
class RatesVolatilitySurfaceParametrizationTimeSlice : public RatesVolatilitySurfaceParametrization {
public:
    const std::vector<double>& getExpiryTimes() const;
};

%extend RatesVolatilitySurfaceParametrizationTimeSlice {
    // One spline smile per expiry i through (points[i], vols[i]).
    RatesVolatilitySurfaceParametrizationTimeSlice(const std::string& volatilityType,
                                                   const std::vector<double>& expiryTimes,
                                                   const std::vector<std::vector<double> >& points,
                                                   const std::vector<std::vector<double> >& vols,
                                                   const std::string& splineType = "STANDARD") {
        return new Zureduzad::Finance::RatesVolatilitySurfaceParametrizationTimeSlice(
            Zureduzad::Finance::VolatilityType(volatilityType), expiryTimes, points, vols, splineType);
    }
}

%tessrin_volatility_type_text(RatesVolatilityCubeParametrization)
%tessrin_volatility_type_text(RatesVolatilitySurfaceParametrization)

// ---- swaption cubes ----

%nodefaultctor AbstractSwaptionVolatilityCube;
class AbstractSwaptionVolatilityCube : public MarketDataObject {
public:
    std::shared_ptr<const Zureduzad::Finance::DayCounter> getDayCounter() const;
    std::shared_ptr<const Zureduzad::Finance::SwapCurve> getSwapCurve() const;
    virtual std::string getClassName() const;
    // Times as year fractions.
    virtual double calcImpliedVol(double ttm, double tenor, double strike, double forward) const;
    // The swap from startDate to endDate.
    double calcImpliedVol(const ptime& calcDate, const ptime& expiry, const ptime& startDate, const ptime& endDate,
                          double strike) const;
    // The swap over tenor from the expiry date.
    double calcImpliedVol(const ptime& calcDate, const ptime& expiry, const Zureduzad::Utilities::Period& tenor,
                          double strike) const;
};

%nodefaultctor SwaptionVolatilityCube;
class SwaptionVolatilityCube : public AbstractSwaptionVolatilityCube {
public:
    std::shared_ptr<const Zureduzad::Finance::RatesVolatilityCubeParametrization> getVolParametrization() const;
};

%extend SwaptionVolatilityCube {
    // None for a member, or a time-slice parametrization of another type, is refused.
    SwaptionVolatilityCube(const std::string& objId, const ptime& refDate, const std::string& volatilityType,
                           const std::shared_ptr<const Zureduzad::Finance::DayCounter>& dc,
                           const std::shared_ptr<const Zureduzad::Finance::SwapCurve>& swapCurve,
                           const std::shared_ptr<const Zureduzad::Finance::RatesVolatilityCubeParametrization>&
                               volParam) {
        return new Zureduzad::Finance::SwaptionVolatilityCube(objId, refDate,
                                                              Zureduzad::Finance::VolatilityType(volatilityType), dc,
                                                              swapCurve, volParam);
    }
}

%nodefaultctor SwaptionVolatilityCubeShiftedCurve;
class SwaptionVolatilityCubeShiftedCurve : public AbstractSwaptionVolatilityCube {
public:
    // The base cube read at the forwards of swapCurve; None is refused.
    SwaptionVolatilityCubeShiftedCurve(
        const std::shared_ptr<const Zureduzad::Finance::AbstractSwaptionVolatilityCube>& baseVolaCube,
        const std::shared_ptr<const Zureduzad::Finance::SwapCurve>& swapCurve);
    std::shared_ptr<const Zureduzad::Finance::AbstractSwaptionVolatilityCube> getBaseVolaCube() const;
};

// ---- caplet surfaces ----

%nodefaultctor AbstractCapletVolatilitySurface;
class AbstractCapletVolatilitySurface : public MarketDataObject {
public:
    std::shared_ptr<const Zureduzad::Finance::DayCounter> getDayCounter() const;
    std::shared_ptr<const Zureduzad::Finance::LiborCurve> getLiborCurve() const;
    virtual std::string getClassName() const;
    // Time to expiry as a year fraction.
    virtual double calcImpliedVol(double ttm, double strike, double forward) const;
    // The index rate fixing on the expiry date.
    double calcImpliedVol(const ptime& calcDate, const ptime& expiry, double strike) const;
    // The rate of the period from startDate to endDate under dayCounter.
    double calcImpliedVol(const ptime& calcDate, const ptime& expiry, const ptime& startDate, const ptime& endDate,
                          std::shared_ptr<const Zureduzad::Finance::DayCounter> dayCounter, double strike) const;
};

%nodefaultctor CapletVolatilitySurface;
class CapletVolatilitySurface : public AbstractCapletVolatilitySurface {
public:
    std::shared_ptr<const Zureduzad::Finance::RatesVolatilitySurfaceParametrization> getVolParametrization() const;
};

%extend CapletVolatilitySurface {
    // None for a member, or a time-slice parametrization of another type, is refused.
    CapletVolatilitySurface(const std::string& objId, const ptime& refDate, const std::string& volatilityType,
                            const std::shared_ptr<const Zureduzad::Finance::DayCounter>& dc,
                            const std::shared_ptr<const Zureduzad::Finance::LiborCurve>& liborCurve,
                            const std::shared_ptr<const Zureduzad::Finance::RatesVolatilitySurfaceParametrization>&
                                volParam) {
        return new Zureduzad::Finance::CapletVolatilitySurface(objId, refDate,
                                                               Zureduzad::Finance::VolatilityType(volatilityType), dc,
                                                               liborCurve, volParam);
    }
}

%nodefaultctor CapletVolatilitySurfaceShiftedCurve;
class CapletVolatilitySurfaceShiftedCurve : public AbstractCapletVolatilitySurface {
public:
    // The base surface read at the forwards of liborCurve; None is refused.
    CapletVolatilitySurfaceShiftedCurve(
        const std::shared_ptr<const Zureduzad::Finance::AbstractCapletVolatilitySurface>& baseVolaSurface,
        const std::shared_ptr<const Zureduzad::Finance::LiborCurve>& liborCurve);
    std::shared_ptr<const Zureduzad::Finance::AbstractCapletVolatilitySurface> getBaseVolaSurface() const;
};

%tessrin_volatility_type_text(AbstractSwaptionVolatilityCube)
%tessrin_volatility_type_text(AbstractCapletVolatilitySurface)

}  // namespace Finance
}  // namespace Zureduzad
