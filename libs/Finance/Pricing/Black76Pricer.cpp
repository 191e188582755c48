#include "Finance/Pricing/Black76Pricer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/Currency.h"
#include "Finance/Definition/Issuer.h"
#include "Finance/MarketData/ForwardCurve.h"
#include "Finance/MarketData/VolatilitySurfaceShiftedFwd.h"
#include "Finance/Pricing/Black76PricingData.h"
#include "Finance/Pricing/ExpiryDayGreeks.h"
#include "Finance/Pricing/GlobalSettings.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Finance/Pricing/ParameterManager.h"
#include "Finance/Pricing/SpotBumpedMarket.h"
#include "Finance/Utils/BlackScholesEuropean.h"
#include "Finance/Utils/BuehlerUtils.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;

namespace {

constexpr double kB76Infinity = std::numeric_limits<double>::infinity();

// The value formula of the pricer for one option: the normalised price p of
// the pure process at an x-strike, and the option value built from it.
struct Black76Option {
    double K;
    ptime expiry;
    OptionType::Type type;

    // Volatility of the surface at the x-strike; a non-positive x-strike never asks the surface.
    double vol(const VolatilitySurface& surface, const ptime& calcDate, double x) const {
        return x > 0.0 ? surface.calcImpliedVol(calcDate, expiry, x) : 0.0;
    }
    double normPrice(double x, double T, double sigma) const {
        if (x > 0.0) return BlackScholes::calcEuropeanPrice(x, T, 1.0, 1.0, sigma, type);
        return type == OptionType::Call ? 1.0 - x : 0.0;
    }
    double value(double F, double D, double SV, double DF, double p) const {
        const double recovery = type == OptionType::Put ? K : 0.0;
        return ((F - D) * p * SV + recovery * (1.0 - SV)) * DF;
    }
    double payoff(double S) const { return type == OptionType::Put ? std::max(K - S, 0.0) : std::max(S - K, 0.0); }
};

// The surface's forward curve moved to another spot at the valuation date, with the surface on it.
struct BumpedMarket {
    std::shared_ptr<const ForwardCurve> fwd;
    std::shared_ptr<const VolatilitySurface> vol;
};

BumpedMarket bumpSpot(const std::shared_ptr<const VolatilitySurface>& vol, const ptime& valDate, double spot) {
    BumpedMarket bumped;
    bumped.fwd = SpotBumpedMarket::movedForwardCurve(*vol, valDate, spot);
    bumped.vol = std::make_shared<VolatilitySurfaceShiftedFwd>(vol, bumped.fwd);
    return bumped;
}

// Year fraction of a curve by its own day counter (Act/365 Fixed without one).
double curveYearFraction(const DiscountCurve& curve, const ptime& from, const ptime& to) {
    const auto& dc = curve.getDayCounter();
    return dc ? dc->yf(from, to) : DayCounter::yf_Act365Fixed(from, to);
}

std::shared_ptr<const DiscountCurve> discountCurveOf(const BaseSpecification& spec,
                                                     const MarketDataManager& marketData) {
    const SecuritizationLevel secLvl(SecuritizationLevel::fromString(spec.getSecuritizationLevel()));
    const Currency curr(spec.getCurrencyText());
    return marketData.getDiscountCurve(spec.getIssuer(), curr, secLvl);
}

}  // namespace

#define B76_HEAD "Black76Pricer::price: " << id << ", :"
#define B76_ERR "Black76Pricer::price: " << id << ": "

std::unique_ptr<BasePricer> Black76Pricer::create() const { return std::make_unique<Black76Pricer>(); }

std::shared_ptr<BasePricingData> Black76Pricer::getPricingData(CalibrationStorage& /*storage*/,
                                                               const ptime& /*valDate*/,
                                                               std::shared_ptr<const BaseSpecification> spec,
                                                               const MarketDataManager& marketData,
                                                               const ParameterManager& parameters,
                                                               const std::shared_ptr<const PricingRequest>& /*request*/) const {
    auto data = std::make_shared<Black76PricingData>();
    auto european = std::dynamic_pointer_cast<const EuropeanVanillaSpecification>(spec);
    if (!european) ZUR_THROW("Cannot cast specification to  EuropeanVanillaSpecification.");
    data->spec = european;
    data->dsc = discountCurveOf(*european, marketData);
    data->vol = marketData.getVolatilitySurface(european->getUdlId());
    if (!data->vol) ZUR_THROW("Null Pointer for VolatilitySurface - don't know how to calculate!");
    data->param = parameters.getPricingParameter(getClassName(), european->getProductType());
    if (!data->param) ZUR_THROW("Cannot cast parameter to PricingParameter.");
    return data;
}

void Black76Pricer::priceImpl(PricingResults& results, const std::shared_ptr<const BasePricingData>& data) const {
    auto b76 = std::dynamic_pointer_cast<const Black76PricingData>(data);
    if (!b76) ZUR_THROW("Cannot cast pricing data to specific pricing data.");
    ZUR_REQUIRE(b76->pricingRequest, "pricingRequest must not be null!");
    ZUR_REQUIRE(b76->param, "param must not be null!");
    price(results, b76->valDate, b76->spec, b76->vol, b76->dsc, *b76->pricingRequest, *b76->param);
}

namespace {

// The option, its market at the valuation date and its unbumped value: what
// every sensitivity of the pricer starts from.
struct Black76State {
    const std::string& id;
    const std::string& udl;
    const ptime& valDate;
    const ptime& E;
    const std::shared_ptr<const VolatilitySurface>& vol;
    const std::shared_ptr<const ForwardCurve>& fwd;
    const std::shared_ptr<const DiscountCurve>& dsc;
    const std::shared_ptr<const DayCounter>& dayCounter;
    double K, S, T, F, DF, D, SV;
    Black76Option opt;
    std::string typeName;
    double x = 0.0, sigma = 0.0, P0 = 0.0;
};

// The values at the spot bumped up and down that delta and gamma were read from; vanna reuses them.
struct Black76SpotBumps {
    double h = 0.0;
    double xUp = 0.0, sigmaUp = 0.0, FUp = 0.0, VUp = 0.0;
    double xDown = 0.0, sigmaDown = 0.0, FDown = 0.0, VDown = 0.0;
};

// The values at the volatility bumped up and down that vega and volga were read from.
struct Black76VolBumps {
    double VVolUp = 0.0, VVolDown = 0.0;
};

// An option without expiry, or valued on its expiry date, is worth its payoff on the spot.
void priceAtPayoff(PricingResults& results, const EuropeanVanillaSpecification& spec, double S,
                   const VolatilitySurface& vol, const std::shared_ptr<const DiscountCurve>& dsc,
                   const PricingRequest& request) {
    const std::string& id = spec.getObjectId();
    const std::string& udl = spec.getUdlId();
    const ptime& E = spec.getExpiry();
    const double K = spec.getStrike();
    const OptionType::Type parsed = spec.getOptionType();
    Black76Option intrinsic{K, E, parsed == OptionType::Put ? OptionType::Put : OptionType::Call};
    results.setForward(udl, S);
    const double payoff = intrinsic.payoff(S);
    ZUR_LOG(INFO) << B76_HEAD << " price: " << payoff;
    results.setPrice(payoff);
    const double sign = intrinsic.type == OptionType::Put ? -1.0 : 1.0;
    // Without expiry the holder can still take the forward; on the expiry date only an
    // option in the money moves with the spot.
    const bool moves = E.is_not_a_date_time() || payoff > 0.0;
    ExpiryDayGreeks::set(results, request, udl, moves ? sign : 0.0, 0.0, vol, dsc);
}

// The forward, dividends, survival and discount factors up to the expiry, checked.
Black76State marketAtExpiry(PricingResults& results, const ptime& valDate, const EuropeanVanillaSpecification& spec,
                            const std::shared_ptr<const VolatilitySurface>& vol,
                            const std::shared_ptr<const ForwardCurve>& fwd,
                            const std::shared_ptr<const DiscountCurve>& dsc, double S) {
    const std::string& id = spec.getObjectId();
    const std::string& udl = spec.getUdlId();
    const ptime& E = spec.getExpiry();
    const double K = spec.getStrike();
    const auto& dayCounter = vol->getDayCounter();
    ZUR_REQUIRE(dayCounter,
                "Black76Pricer::price: the volatility surface " << vol->getObjectId() << " has no day counter.");
    const double T = dayCounter->yf(valDate, E);
    const double F = fwd->value(valDate, E);
    const double DF = dsc ? dsc->value(valDate, E) : 1.0;
    results.setForward(udl, F);
    const double D = fwd->discountedFutureCashDivs(valDate, E);
    const double SV = fwd->SV(valDate, E);
    const OptionType::Type type = spec.getOptionType();
    const std::string typeName = OptionType::toString(type);
    if (type != OptionType::Call && type != OptionType::Put)
        ZUR_THROW(B76_HEAD << " Cannot price OptionType " << typeName);
    ZUR_REQUIRE(std::isfinite(F) && std::isfinite(D) && F - D > 0,
                B76_ERR << "the forward " << F << " of " << udl << " must be finite and exceed its discounted future "
                        << "cash dividends " << D << ".");
    ZUR_REQUIRE(SV >= 0 && SV < kB76Infinity, B76_ERR << "the survival factor of " << udl
                                                      << " must be a finite number not below 0, got " << SV << ".");
    ZUR_REQUIRE(DF >= 0 && DF < kB76Infinity,
                B76_ERR << "the discount factor must be a finite number not below 0, got " << DF << ".");
    return Black76State{
        id, udl, valDate, E, vol, fwd, dsc, dayCounter, K, S, T, F, DF, D, SV, Black76Option{K, E, type}, typeName};
}

// The unbumped price at the x-strike's volatility.
void priceUnbumped(PricingResults& results, Black76State& v) {
    const std::string& id = v.id;
    ZUR_LOG(DEBUG) << B76_HEAD << " Type = " << v.typeName << ",  K = " << v.K << ", DF = " << v.DF
                   << ", F = " << v.F * v.SV << ", SV = " << v.SV << ", D = " << v.D;
    v.x = Buehler::computeXStrike(v.K, v.F, v.D);
    v.sigma = v.opt.vol(*v.vol, v.valDate, v.x);
    ZUR_REQUIRE(v.sigma >= 0 && v.sigma < kB76Infinity, B76_ERR << "the volatility surface " << v.vol->getObjectId()
                                                                << " gives the volatility " << v.sigma
                                                                << " at the x-strike " << v.x << ".");
    const double p = v.opt.normPrice(v.x, v.T, v.sigma);
    ZUR_LOG(DEBUG) << B76_HEAD << " Buehler pure " << v.typeName << " price: " << p << ", xStrike = " << v.x
                   << ", T = " << v.T << ", vol = " << v.sigma;
    v.P0 = v.opt.value(v.F, v.D, v.SV, v.DF, p);
    ZUR_LOG(INFO) << B76_HEAD << " price: " << v.P0;
    results.setPrice(v.P0);
}

// The rates implied by the forward and discount curves, and the volatility used.
void addAdditionalInformation(PricingResults& results, const Black76State& v) {
    ZUR_LOG(INFO) << "Adding additional pricing information.";
    const double tau = DayCounter::yf_Act365Fixed(v.valDate, v.E);
    const double rf = v.fwd->getIR() ? -std::log(v.fwd->getIR()->value(v.valDate, v.E)) / tau : 0.0;
    const double rb = v.fwd->getBC() ? -std::log(v.fwd->getBC()->value(v.valDate, v.E)) / tau : 0.0;
    const double q = rf - rb - std::log(v.F / v.S) / tau;
    results.set(PricingResults::DIV_RATE, v.udl, "", q);
    results.set(PricingResults::FUNDING_RATE, v.udl, "", rf);
    results.set(PricingResults::BORROW_RATE, v.udl, "", rb);
    results.setDiscountFactor(v.DF);
    results.setImpliedVol(v.sigma);
}

// Price spline over spots.
void addSpline(PricingResults& results, const Black76State& v, const PricingParameter& param) {
    const std::string& id = v.id;
    const double K = v.K;
    const std::size_t n = param.nSplinePoints;
    ZUR_REQUIRE(n >= 2,
                "Black76Pricer::price: " << id << ": the price spline needs at least 2 points, got " << n << ".");
    ZUR_REQUIRE(
        param.spotMinSpline > 0 && param.spotMinSpline <= param.spotMaxSpline && param.spotMaxSpline < kB76Infinity,
        B76_ERR << "the price spline needs 0 < spotMinSpline <= spotMaxSpline, both finite, got " << param.spotMinSpline
                << " and " << param.spotMaxSpline << ".");
    ZUR_LOG(INFO) << "Computing spline with " << n << " points.";
    const double lo = param.spotMinSpline * v.S, hi = param.spotMaxSpline * v.S;
    auto spline = std::make_shared<PricingResults::SplineResults>();
    spline->x.resize(n);
    spline->y.resize(n);
    std::size_t nearest = 0;
    double best = 1e16;
    for (std::size_t i = 0; i < n; ++i) {
        spline->x[i] = lo + static_cast<double>(i) * (hi - lo) / static_cast<double>(n - 1);
        const double dist = std::fabs(spline->x[i] - K);
        if (dist < best) {
            best = dist;
            nearest = i;
        }
    }
    if (lo < K && K < hi) spline->x[nearest] = K;
    for (std::size_t i = 0; i < n; ++i) {
        const BumpedMarket bumped = bumpSpot(v.vol, v.valDate, spline->x[i]);
        const double Fi = bumped.fwd->value(v.valDate, v.E);
        const double xi = Buehler::computeXStrike(K, Fi, v.D);
        const double pi = v.opt.normPrice(xi, v.T, v.opt.vol(*bumped.vol, v.valDate, xi));
        ZUR_LOG(DEBUG) << "Black76Pricer::price: spline values x: " << spline->x[i] << "  y: " << pi;
        spline->y[i] = v.opt.value(Fi, v.D, v.SV, v.DF, pi);
    }
    results.splineResults_ = spline;
}

// Delta and gamma by central spot bumps.
Black76SpotBumps addDeltaGamma(PricingResults& results, const Black76State& v, const PricingParameter& param) {
    const std::string& id = v.id;
    const double S = v.S, D = v.D, T = v.T;
    Black76SpotBumps b;
    b.h = S * param.spotShift;
    const double h = b.h;
    ZUR_REQUIRE(param.spotShift > 0.0,
                "Black76Pricer::price: " << id << ": spotShift must be positive, got " << param.spotShift << ".");
    ZUR_REQUIRE(param.spotShift < 1.0, B76_ERR << "spotShift must be below 1, got " << param.spotShift << ".");
    const double SUp = (1.0 + param.spotShift) * S, SDown = (1.0 - param.spotShift) * S;
    ZUR_REQUIRE(SDown < S && S < SUp && h * h > 0,
                B76_ERR << "spotShift " << param.spotShift << " is too small to move the spot " << S << ".");
    ZUR_LOG(DEBUG) << B76_HEAD << " PricingRequest::ForwardStickyType: " << GlobalSettings::volStickyType.toString();
    ZUR_LOG(DEBUG) << ", SpotShift (rel) = " << param.spotShift << ",  SpotUp = " << SUp << ", spotDown = " << SDown;
    const BumpedMarket up = bumpSpot(v.vol, v.valDate, SUp), down = bumpSpot(v.vol, v.valDate, SDown);
    b.FUp = up.fwd->value(v.valDate, v.E);
    b.FDown = down.fwd->value(v.valDate, v.E);
    b.xUp = Buehler::computeXStrike(v.K, b.FUp, D);
    b.xDown = Buehler::computeXStrike(v.K, b.FDown, D);
    b.sigmaUp = v.opt.vol(*up.vol, v.valDate, b.xUp);
    b.sigmaDown = v.opt.vol(*down.vol, v.valDate, b.xDown);
    const double pUp = v.opt.normPrice(b.xUp, T, b.sigmaUp);
    ZUR_LOG(DEBUG) << B76_HEAD << " Buehler pure " << v.typeName << " priceUp: " << pUp << ", xStrikeUp = " << b.xUp
                   << ", T = " << T << ", vol = " << b.sigmaUp;
    const double pDown = v.opt.normPrice(b.xDown, T, b.sigmaDown);
    ZUR_LOG(DEBUG) << B76_HEAD << " Buehler pure " << v.typeName << " priceDown: " << pDown
                   << ", xStrikeDown = " << b.xDown << ", T = " << T << ", vol = " << b.sigmaDown;
    b.VUp = v.opt.value(b.FUp, D, v.SV, v.DF, pUp);
    b.VDown = v.opt.value(b.FDown, D, v.SV, v.DF, pDown);
    ZUR_LOG(DEBUG) << B76_HEAD << " priceUp: " << b.VUp << ", priceDown: " << b.VDown;
    const double delta = (b.VUp - b.VDown) / (2.0 * h);
    const double gamma = (b.VDown + (b.VUp - 2.0 * results.getPrice())) / (h * h);
    ZUR_LOG(INFO) << B76_HEAD << " delta: " << delta;
    ZUR_LOG(INFO) << B76_HEAD << " gamma: " << gamma;
    results.setDelta(v.udl, delta);
    results.set(PricingResults::GAMMA, v.udl, v.udl, gamma);
    return b;
}

// Vega and volga by central volatility bumps of size hv at the unbumped x-strike.
Black76VolBumps addVegaVolga(PricingResults& results, const Black76State& v, const PricingRequest& request, double hv) {
    const std::string& id = v.id;
    const double sigma = v.sigma, P0 = v.P0;
    Black76VolBumps b;
    ZUR_REQUIRE(hv > 0.0, "Black76Pricer::price: " << id << ": volShift must be positive, got " << hv << ".");
    ZUR_REQUIRE(hv < kB76Infinity, B76_ERR << "volShift must be finite, got " << hv << ".");
    ZUR_REQUIRE(sigma - hv < sigma && sigma < sigma + hv && hv * hv > 0,
                B76_ERR << "volShift " << hv << " is too small to move the volatility " << sigma << ".");
    const double pvu = v.opt.normPrice(v.x, v.T, sigma + hv), pvd = v.opt.normPrice(v.x, v.T, sigma - hv);
    ZUR_LOG(DEBUG) << B76_HEAD << " Buehler pure " << v.typeName << " priceVolUp: " << pvu << ", priceVolDown: " << pvd
                   << ", volUp = " << sigma + hv << ", volDown = " << sigma - hv;
    b.VVolUp = v.opt.value(v.F, v.D, v.SV, v.DF, pvu);
    b.VVolDown = v.opt.value(v.F, v.D, v.SV, v.DF, pvd);
    ZUR_LOG(DEBUG) << B76_HEAD << " priceVolUp: " << b.VVolUp << ", priceVolDown: " << b.VVolDown;
    const double vega = request.vegaScale_ * (b.VVolUp - b.VVolDown) / (2.0 * hv);
    const double volga = (b.VVolDown + (b.VVolUp - 2.0 * P0)) / (hv * hv) * request.vegaScale_ * request.vegaScale_;
    ZUR_LOG(INFO) << B76_HEAD << " vega: " << vega << ", volga: " << volga;
    results.set(PricingResults::VEGA, v.vol->getObjectId(), "", vega);
    results.set(PricingResults::VOLGA, v.vol->getObjectId(), v.vol->getObjectId(), volga);
    return b;
}

// Vanna: central cross difference on the diagonal, both bumps raised and
// both lowered, with the single bumps of delta and vega:
// (V_uu - V_u0 - V_0u + 2 P0 - V_d0 - V_0d + V_dd) / (2 h hv), second
// order in the bumps (the one-sided (V_uu - V_u0 - V_0u + P0) / (h hv)
// is first order: 5 % low on a one-year call at the default bumps).
void addVanna(PricingResults& results, const Black76State& v, const PricingRequest& request, const Black76SpotBumps& s,
              const Black76VolBumps& w, double hv) {
    const std::string& id = v.id;
    const double T = v.T, D = v.D, P0 = v.P0;
    if (!request.delta_ || !request.vega_)
        ZUR_THROW(id << ", :"
                     << " Vanna calculation aborted! Vanna calculation needs delta/gamma and vega calculation!");
    const double pvs = v.opt.normPrice(s.xUp, T, s.sigmaUp + hv), pvsd = v.opt.normPrice(s.xDown, T, s.sigmaDown - hv);
    ZUR_LOG(DEBUG) << B76_HEAD << " Buehler pure " << v.typeName << " priceVolUpSpotUp: " << pvs
                   << ", xStrikeUp = " << s.xUp << ", T = " << T << ", vol = " << s.sigmaUp + hv
                   << ", priceVolDownSpotDown: " << pvsd << ", xStrikeDown = " << s.xDown
                   << ", vol = " << s.sigmaDown - hv;
    const double Vvs = v.opt.value(s.FUp, D, v.SV, v.DF, pvs), Vvsd = v.opt.value(s.FDown, D, v.SV, v.DF, pvsd);
    ZUR_LOG(DEBUG) << B76_HEAD << " priceVolUpSpotUp: " << Vvs << ", priceVolDownSpotDown: " << Vvsd;
    const double vanna =
        (Vvs - w.VVolUp - s.VUp + 2.0 * P0 - s.VDown - w.VVolDown + Vvsd) / (2.0 * s.h * hv) * request.vegaScale_;
    ZUR_LOG(INFO) << B76_HEAD << " vanna: " << vanna;
    results.set(PricingResults::VANNA, v.udl, v.vol->getObjectId(), vanna);
}

// exp(t * hr) for a curve's year fraction t: finite, and above 1 wherever t is.
double rateFactor(const std::string& id, double hr, double t, const char* moved) {
    const double factor = std::exp(t * hr);
    ZUR_REQUIRE(factor < kB76Infinity,
                B76_ERR << "rateShift " << hr << " moves the " << moved << " out of the range of doubles.");
    ZUR_REQUIRE(!(t > 0) || factor > 1.0,
                B76_ERR << "rateShift " << hr << " is too small to move the " << moved << ".");
    return factor;
}

// The value with the forward multiplied by a factor, read off the unbumped surface.
double valueAtForward(const Black76State& v, double Fr, const char* label) {
    const std::string& id = v.id;
    const double xr = Buehler::computeXStrike(v.K, Fr, v.D);
    const double sr = v.opt.vol(*v.vol, v.valDate, xr);
    const double pr = v.opt.normPrice(xr, v.T, sr);
    ZUR_LOG(DEBUG) << B76_HEAD << " Buehler pure " << v.typeName << " price" << label << ": " << pr
                   << ", xStrikeRateUp = " << xr << ", T = " << v.T << ", volUp = " << sr;
    const double Vr = v.opt.value(Fr, v.D, v.SV, v.DF, pr);
    ZUR_LOG(DEBUG) << B76_HEAD << " price" << label << ": " << Vr;
    return Vr;
}

// Rho: the forward's funding and borrow curves and the discount curve, each bumped on its own.
void addRho(PricingResults& results, const Black76State& v, const PricingRequest& request,
            const PricingParameter& param) {
    const std::string& id = v.id;
    const double P0 = v.P0, F = v.F;
    const double hr = param.rateShift;
    ZUR_REQUIRE(hr > 0.0, "Black76Pricer::price: " << id << ": rateShift must be positive, got " << hr << ".");
    ZUR_REQUIRE(hr < kB76Infinity, B76_ERR << "rateShift must be finite, got " << hr << ".");
    const auto ir = v.fwd->getIR(), bc = v.fwd->getBC();
    double rhoFwd = 0.0;
    if (ir) {
        const double Fr = F * rateFactor(id, hr, curveYearFraction(*ir, v.valDate, v.E), "forward");
        rhoFwd = (valueAtForward(v, Fr, "FwdRatesUp") - P0) / hr * request.rhoScale_;
    } else {
        ZUR_LOG(WARNING) << B76_HEAD << " RhoFwd Requested for Specification << " << id
                         << ", but fwd->getIR() == nullptr -> rhoFwd is set to 0.0";
    }
    // A higher borrow rate lowers the forward.
    double rhoBorrow = 0.0;
    if (bc) {
        const double Fb = F / rateFactor(id, hr, curveYearFraction(*bc, v.valDate, v.E), "forward");
        rhoBorrow = (valueAtForward(v, Fb, "BorrowRatesUp") - P0) / hr * request.rhoScale_;
    }
    double rhoDsc = 0.0;
    if (v.dsc) {
        const double Vd = P0 / rateFactor(id, hr, curveYearFraction(*v.dsc, v.valDate, v.E), "discount factor");
        ZUR_LOG(DEBUG) << B76_HEAD << " priceDscRatesUp: " << Vd;
        rhoDsc = (Vd - P0) / hr * request.rhoScale_;
    } else {
        ZUR_LOG(WARNING) << B76_HEAD << " RhoDsc Requested for Specification << " << id
                         << ", but dsc == nullptr -> rhoDsc is set to 0.0";
    }
    ZUR_LOG(INFO) << B76_HEAD << " rhoFwd: " << rhoFwd << ", rhoBorrow: " << rhoBorrow << ", rhoDsc: " << rhoDsc;
    if (ir) results.setRho(ir->getObjectId(), rhoFwd);
    if (bc) results.setRho(bc->getObjectId(), rhoBorrow);
    if (v.dsc) results.setRho(v.dsc->getObjectId(), rhoDsc);
}

// Theta: revaluation a number of calendar days later.
void addTheta(PricingResults& results, const Black76State& v, const PricingRequest& request,
              const PricingParameter& param) {
    const std::string& id = v.id;
    const ptime& E = v.E;
    const std::size_t days = param.numDaysTimeShift;
    ZUR_REQUIRE(days > 0, "Black76Pricer::price: " << id << ": numDaysTimeShift must be positive.");
    const ptime d = v.valDate + boost::gregorian::days(static_cast<long>(days));
    if (E > d) {
        const double Tt = v.dayCounter->yf(d, E);
        const double Ft = v.fwd->value(d, E), Dt = v.fwd->discountedFutureCashDivs(d, E), SVt = v.fwd->SV(d, E);
        const double DFt = v.dsc ? v.dsc->value(d, E) : 1.0;
        const double xt = Buehler::computeXStrike(v.K, Ft, Dt);
        const double st = xt > 0.0 ? v.vol->calcImpliedVol(d, E, v.x) : 0.0;
        const double pt = v.opt.normPrice(xt, Tt, st);
        ZUR_LOG(DEBUG) << B76_HEAD << " Buehler pure " << v.typeName << "  price: " << pt << ", xStrikeTheta = " << xt
                       << ", T = " << Tt << ", vol = " << st;
        const double Vt = v.opt.value(Ft, Dt, SVt, DFt, pt);
        const double theta = (Vt - v.P0) / static_cast<double>(days) * request.thetaScale_;
        ZUR_LOG(INFO) << B76_HEAD << " shiftedPrice: " << Vt << ", theta: " << theta;
        results.setTheta(theta);
    } else {
        const double intrinsic = v.opt.payoff(v.fwd->value(E, E));
        const double theta = intrinsic - v.P0;
        results.setTheta(theta);
        ZUR_LOG(DEBUG) << id << ", :"
                       << " Time to Expiry < numDaysTimeShift -> calculate instrinsic theta";
        ZUR_LOG(INFO) << B76_HEAD << " shiftedPrice: " << intrinsic << ", theta: " << theta;
    }
}

}  // namespace

void Black76Pricer::price(PricingResults& results, const ptime& valDate,
                          const std::shared_ptr<const EuropeanVanillaSpecification>& spec,
                          const std::shared_ptr<const VolatilitySurface>& vol,
                          const std::shared_ptr<const DiscountCurve>& dsc, const PricingRequest& request,
                          const PricingParameter& param) {
    if (!spec) ZUR_THROW("Null Pointer for EuropeanVanillaSpecification - don't know what to calculate!");
    if (!vol) ZUR_THROW("Null Pointer for VolatilitySurface - don't know how to calculate!");
    const std::shared_ptr<const ForwardCurve> fwd = vol->getForwardCurve();
    if (!fwd)
        ZUR_THROW("Black76Pricer::price: the volatility surface " << vol->getObjectId() << " has no forward curve.");
    if (valDate.is_special()) ZUR_THROW("Black76Pricer::price: the valuation date must be set.");

    const std::string& id = spec->getObjectId();
    const std::string& udl = spec->getUdlId();
    const ptime& E = spec->getExpiry();
    const double K = spec->getStrike();
    const double shareRatio = spec->getShareRatio();

    const double S = fwd->value(valDate, valDate);
    // Data prepared by hand or read from a dump has not passed the checks of
    // the constructors: what cannot be priced is refused here.
    ZUR_REQUIRE(S > 0 && S < kB76Infinity,
                B76_ERR << "the spot of " << udl << " must be a positive finite number, got " << S << ".");
    ZUR_REQUIRE(K >= 0 && K < kB76Infinity,
                B76_ERR << "the strike must be a finite number not below 0, got " << K << ".");
    ZUR_REQUIRE(shareRatio >= 0 && shareRatio < kB76Infinity,
                B76_ERR << "the share ratio must be a finite number not below 0, got " << shareRatio << ".");
    results.set(PricingResults::SPOT, udl, "", S);
    results.volCalibDate_ = vol->getCalibrationDate();
    ZUR_LOG(INFO) << "Black76Pricer::price(): InstrumentId: " << id << ", ValDate: " << valDate << ", Spot: " << S;

    if (E.is_not_a_date_time() || E == valDate) {
        priceAtPayoff(results, *spec, S, *vol, dsc, request);
        ZUR_LOG(DEBUG) << "Black76Pricer::price: " << id << " Apply share ratio " << shareRatio;
        results.applyShareRatio(shareRatio);
        return;
    }
    if (spec->isExpiredAt(valDate)) {
        ZUR_LOG(WARNING) << "Black76Pricer::price(): ValuationDate " << valDate
                         << " is after the instrument expiry: " << E;
        return;
    }

    Black76State v = marketAtExpiry(results, valDate, *spec, vol, fwd, dsc, S);
    priceUnbumped(results, v);
    if (request.additionalInformation_) addAdditionalInformation(results, v);
    if (request.impliedVol_) results.setImpliedVol(v.sigma);
    if (request.spline_) addSpline(results, v, param);
    const Black76SpotBumps spot =
        request.delta_ ? addDeltaGamma(results, v, param) : Black76SpotBumps{S * param.spotShift};
    const double hv = param.volShift;
    const Black76VolBumps volBumps = request.vega_ ? addVegaVolga(results, v, request, hv) : Black76VolBumps{};
    if (request.vanna_) addVanna(results, v, request, spot, volBumps, hv);
    if (request.rho_) addRho(results, v, request, param);
    if (request.theta_) addTheta(results, v, request, param);

    ZUR_LOG(DEBUG) << "Black76Pricer::price: " << id << " Apply share ratio " << shareRatio;
    results.applyShareRatio(shareRatio);
}

double Black76Pricer::calcImpliedVol(double price, const ptime& valDate,
                                     const std::shared_ptr<const EuropeanVanillaSpecification>& spec,
                                     const std::shared_ptr<const ForwardCurve>& fwd,
                                     const std::shared_ptr<const DiscountCurve>& dsc, DayCounter::Type dcType,
                                     double /*unused1*/, double /*unused2*/) {
    ZUR_REQUIRE(spec, "Black76Pricer::calcImpliedVol(): the specification must not be null.");
    ZUR_REQUIRE(fwd, "Black76Pricer::calcImpliedVol(): the forward curve must not be null.");
    ZUR_REQUIRE(dsc, "Black76Pricer::calcImpliedVol(): the discount curve must not be null.");
    const ptime& E = spec->getExpiry();
    const double T = DayCounter(dcType).yf(valDate, E);
    const double F = fwd->value(valDate, E), SV = fwd->SV(valDate, E), D = fwd->discountedFutureCashDivs(valDate, E);
    const double DF = dsc->value(valDate, E);
    const double K = spec->getStrike();
    const OptionType::Type type = spec->getOptionType();
    const double x = Buehler::computeXStrike(K, F, D);
    const double undiscounted = price / spec->getShareRatio() / DF;
    // A put is worth its strike on default: that part is taken off before normalising.
    const double recovery = type == OptionType::Call ? 0.0 : K * (1.0 - SV);
    const double normalized = (undiscounted - recovery) / (F - D) / SV;
    return BlackScholes::calcImpliedVol(normalized, x, T, 1.0, 1.0, type, 0.001);
}

double Black76Pricer::calcImpliedVol(double price, const ptime& valDate,
                                     const std::shared_ptr<const BaseSpecification>& spec,
                                     const MarketDataManager& marketData, const ParameterManager& /*parameters*/,
                                     DayCounter::Type dcType, double unused1, double unused2) {
    auto european = std::dynamic_pointer_cast<const EuropeanVanillaSpecification>(spec);
    if (!european) ZUR_THROW("Black76Pricer::calcImpliedVol(): Failed to cast specification into EuropeanVanilla");
    const auto fwd = marketData.getForwardCurve(european->getUdlId(), -1.0);
    const auto dsc = discountCurveOf(*european, marketData);
    return calcImpliedVol(price, valDate, european, fwd, dsc, dcType, unused1, unused2);
}

#undef B76_HEAD
#undef B76_ERR

}  // namespace Finance
}  // namespace Zureduzad
