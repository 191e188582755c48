#include "Finance/Pricing/LocalVolPdePricer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <typeinfo>

#include <boost/bind/bind.hpp>

#include "Finance/Definition/Currency.h"
#include "Finance/Definition/Issuer.h"
#include "Finance/MarketData/DiscountCurveShifted.h"
#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/MarketData/VolatilityParametrizationFlat.h"
#include "Finance/MarketData/VolatilitySurfaceShifted.h"
#include "Finance/Model/LocalVolParametersFromImpliedVol.h"
#include "Finance/Pricing/GlobalSettings.h"
#include "Finance/Pricing/LocalVolPdePricingData.h"
#include "Finance/Pricing/MarketDataManager.h"
#include "Finance/Pricing/ParameterManager.h"
#include "Finance/Pricing/SpotBumpedMarket.h"
#include "Finance/Specification/BarrierPayoff.h"
#include "Finance/Specification/EuropeanVanillaSpecification.h"
#include "Finance/Specification/OptionType.h"
#include "Numerics/FiniteDifference/CashflowModifier.h"
#include "Numerics/FiniteDifference/CombiningModifier.h"
#include "Numerics/FiniteDifference/DividendJumpModifier.h"
#include "Numerics/FiniteDifference/Pde1D.h"
#include "Numerics/Grid/GridGenerator1D.h"
#include "Numerics/LinearAlgebra/MatrixIO.h"
#include "Numerics/Optimization/Brent.h"
#include "Utilities/AtomicFileWriter.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"
#include "Utilities/ThreadLocalLease.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;
using Numerics::FiniteDifference::BoundaryCondition1D;
using Numerics::FiniteDifference::BoundaryConditionType;
using Numerics::FiniteDifference::LUType;
using Numerics::Grid::GridGenerator1D;
using Numerics::Grid::TargetGridPoint;

namespace {

typedef LocalVolPdePricer::Matrix LvPdeMatrix;
typedef LocalVolPdePricer::Grid1D LvPdeGrid;

const boost::posix_time::time_duration kLvPdeShortDuration = boost::posix_time::hours(12);

// Price at spot x: a row of the surface (row 0 unless said otherwise), read
// in ln x by the cubic through the four nodes around it (the three nearest at
// either end), so that the reading error is of higher order than the scheme's
// and a difference quotient over bumps smaller than the grid spacing keeps its
// accuracy. A spot outside the grid is refused.
double lvPdePriceAt(const LvPdeMatrix& surface, const LvPdeGrid& logSpotGrid, double x, std::size_t row = 0) {
    const std::vector<double>& g = logSpotGrid.getGridPoints();
    const std::size_t n = g.size();
    const double xv = std::log(x);
    if (n == 0 || !(g[0] <= xv && xv <= g[n - 1]))
        ZUR_THROW("Error: Extrapolation::NONE: x value "
                  << xv << " for interpolation must lie within the domain defined by the interpolation points "
                  << (n ? g[0] : 0.0) << " " << (n ? g[n - 1] : 0.0));
    const double* v = &surface.data()[row * surface.size2()];
    if (n < 4) {
        const std::size_t i = std::min<std::size_t>(std::upper_bound(g.begin(), g.end(), xv) - g.begin(), n - 1);
        if (i == 0) return v[0];
        const double w = (xv - g[i - 1]) / (g[i] - g[i - 1]);
        return (1.0 - w) * v[i - 1] + w * v[i];
    }
    // Cell [g[i], g[i + 1]] holding xv, stencil i - 1 ... i + 2 kept inside.
    std::size_t i = static_cast<std::size_t>(std::upper_bound(g.begin(), g.end(), xv) - g.begin());
    i = i == 0 ? 0 : i - 1;
    const std::size_t first = std::min(i > 0 ? i - 1 : 0, n - 4);
    double value = 0.0;
    for (std::size_t a = first; a < first + 4; ++a) {
        double weight = 1.0;
        for (std::size_t b = first; b < first + 4; ++b)
            if (b != a) weight *= (xv - g[b]) / (g[a] - g[b]);
        value += weight * v[a];
    }
    return value;
}

// Interval rates ln(P(t_i) / P(t_i+1)) / (t_i+1 - t_i) of a curve on the time grid.
void lvPdeIntervalRates(std::vector<double>& rates, const DiscountCurve& curve, const ptime& valDate,
                        const std::shared_ptr<const DayCounter>& dayCounter, const LvPdeGrid& timeGrid) {
    const std::size_t nT = timeGrid.size();
    rates.assign(nT, 0.0);
    if (nT < 2) return;
    std::vector<double> df;
    curve.value(df, valDate, dayCounter, timeGrid);
    for (std::size_t i = 0; i + 1 < nT; ++i) rates[i] = std::log(df[i] / df[i + 1]) / (timeGrid[i + 1] - timeGrid[i]);
}

// Per spot node, the engine's three-point first and second derivatives in
// x = ln S of e^x, over e^x: 1 + O(h^2), but far from 1 where the grid is
// coarse (a call at 250 % over ten years lives where the spacing is 0.6).
// The convection is fitted with them so that the discrete operator takes
// S itself exactly: the stock grows at its drift however coarse the grid,
// and with it every value linear in the spot (forward contracts, deep
// in-the-money options, put-call parity) stays on its line.
void lvPdeSpotStencilFactors(std::vector<double>& inverseSlope, std::vector<double>& curvature,
                             const LvPdeGrid& spotGrid) {
    const std::size_t n = spotGrid.size();
    inverseSlope.assign(n, 1.0);
    curvature.assign(n, 1.0);
    if (n < 2) return;
    for (std::size_t j = 0; j < n; ++j) {
        const double hMinus = std::log(j == 0 ? spotGrid[1] / spotGrid[0] : spotGrid[j] / spotGrid[j - 1]);
        const double hPlus =
            std::log(j == n - 1 ? spotGrid[n - 1] / spotGrid[n - 2] : spotGrid[j + 1] / spotGrid[j]);
        const double span = hMinus + hPlus;
        inverseSlope[j] = span / (std::expm1(hPlus) - std::expm1(-hMinus));
        curvature[j] = 2.0 / span * (std::expm1(-hMinus) / hMinus + std::expm1(hPlus) / hPlus);
    }
}

// The surface's forward curve moved onto another spot, and the surface on it.
std::shared_ptr<const VolatilitySurface> lvPdeSpotBumpedSurface(const std::shared_ptr<const VolatilitySurface>& vol,
                                                                double spot) {
    return VolatilitySurface::createVolatilitySurfaceShiftedFwd(vol, SpotBumpedMarket::movedForwardCurve(*vol, spot));
}

// The number of nodes the generator gives for n wanted nodes with two
// critical points apart (a spot and a strike, say): every spot grid of that
// nominal size gets this many, so that the matrices of one pricing fit the
// next whatever its spot, strike or volatility.
std::size_t lvPdeSpotNodeCount(unsigned int n) {
    thread_local std::map<unsigned int, std::size_t> counts;
    const auto found = counts.find(n);
    if (found != counts.end()) return found->second;
    std::vector<TargetGridPoint> targets(4);
    targets[0].location = -1.0;
    targets[0].factor = 0.0;
    targets[1].location = 1.0;
    targets[1].factor = 0.0;
    for (std::size_t i = 2; i < 4; ++i) {
        targets[i].location = 0.25 * static_cast<double>(i - 2);
        targets[i].width = 0.2;
        targets[i].base = 0.1;
    }
    LvPdeGrid grid;
    GridGenerator1D::generate(grid, targets, n, GridGenerator1D::BOTH_SIDES);
    if (counts.size() > 64) counts.clear();
    counts[n] = grid.size();
    return grid.size();
}

// The generator's grid for the targets with exactly lvPdeSpotNodeCount(n)
// nodes: generated with a base count scaled until it gives no more, then the
// widest cells halved until the count is reached. Targets so many that even
// the coarsest base gives more keep the generator's grid.
void lvPdeGenerateSpotGrid(LvPdeGrid& grid, const std::vector<TargetGridPoint>& targets, unsigned int n) {
    const std::size_t count = lvPdeSpotNodeCount(n);
    auto generate = [&](unsigned int k) {
        std::vector<TargetGridPoint> t(targets);
        GridGenerator1D::generate(grid, t, k, GridGenerator1D::BOTH_SIDES);
        return grid.size();
    };
    std::size_t size = generate(n);
    if (size == count) return;
    unsigned int k = n;
    // Fewer nodes than wanted: one proportional step up, kept when it fits.
    if (size < count) {
        const unsigned int up = static_cast<unsigned int>(
            std::floor(static_cast<double>(k) * static_cast<double>(count) / static_cast<double>(size)));
        if (up > k && generate(up) <= count) k = up;
        size = generate(k);
    }
    for (int attempt = 0; attempt < 16 && size > count && k > 4; ++attempt) {
        const double scaled = std::floor(static_cast<double>(k) * static_cast<double>(count) / static_cast<double>(size));
        k = std::max(4u, std::min(k - 1, static_cast<unsigned int>(scaled)));
        size = generate(k);
    }
    if (size > count) return;
    std::vector<double> x(grid.getGridPoints());
    while (x.size() < count) {
        std::size_t widest = 0;
        for (std::size_t i = 1; i + 1 < x.size(); ++i)
            if (x[i + 1] - x[i] > x[widest + 1] - x[widest]) widest = i;
        x.insert(x.begin() + static_cast<std::ptrdiff_t>(widest) + 1, 0.5 * (x[widest] + x[widest + 1]));
    }
    grid = LvPdeGrid(x);
}

// The local volatility of a surface that is flat in strike and time and
// whose forward curve has no dividends (the volatility of S itself then
// equals that of S - D): its one volatility; not-a-number for any other
// surface, derived classes included.
double lvPdeFlatLocalVolatility(const VolatilitySurface& vol) {
    const double none = std::numeric_limits<double>::quiet_NaN();
    if (typeid(vol) != typeid(VolatilitySurface) || vol.getBackBone()) return none;
    if (!vol.getForwardCurve() || vol.getForwardCurve()->getDIV()) return none;
    const auto* flat = dynamic_cast<const VolatilityParametrizationFlat*>(vol.getVolParametrization().get());
    return flat && typeid(*flat) == typeid(VolatilityParametrizationFlat) ? flat->getVol() : none;
}

LUType::Type lvPdeLuTypeOf(const PayoffStructure& payoff) {
    switch (OptionType::fromString(payoff.getOptionType())) {
        case OptionType::Call:
        case OptionType::LongStock:
            return LUType::AmericanCall;
        case OptionType::Put:
        case OptionType::Rebate:
            return LUType::AmericanPut;
        case OptionType::ShortStock:
            return static_cast<LUType::Type>(3);
        case OptionType::ShortRebate:
            return static_cast<LUType::Type>(4);
        default:
            ZUR_THROW("Solver for early exercise for products different to Call or Put not implemented");
    }
}

bool lvPdeIsRebate(const PayoffStructure& payoff) {
    return OptionType::fromString(payoff.getOptionType()) == OptionType::Rebate;
}

std::string lvPdeNumber17(double x) {
    std::ostringstream out;
    out.precision(17);
    out << x;
    return out.str();
}

// A diagnostic file of the FILE_OUTPUT level: written whole or not at all,
// as a regular file only (a link, a folder or a device of that name is left
// alone), and a file that cannot be written is logged without stopping the
// pricing.
void lvPdeWriteDiagnosticFile(const char* name, const std::function<void(std::ostream&)>& write) {
    try {
        Utilities::AtomicFileWriter::writeRegular(name, write);
        ZUR_LOG(FILE_OUTPUT) << name;
    } catch (const std::exception& e) {
        ZUR_LOG(ERROR) << "LocalVolPdePricer: " << e.what();
    }
}

void lvPdeWriteDiagnosticFile(const char* name, const LvPdeMatrix& m) {
    lvPdeWriteDiagnosticFile(name, [&m](std::ostream& os) { Numerics::LinearAlgebra::writeMatlab(os, m); });
}

void lvPdeWriteDiagnosticFile(const char* name, const LvPdeGrid& grid) {
    lvPdeWriteDiagnosticFile(
        name, [&grid](std::ostream& os) { Numerics::LinearAlgebra::writeMatlab(os, grid.getGridPoints(), false); });
}

// Storage of the matrices of an outer solve, reused by the next one on the
// same thread.
struct LvPdeWorkspace {
    LvPdeMatrix diff, conv, reac, inhom, exerciseValues, localVol;
};

LvPdeWorkspace& lvPdeWorkspace() {
    thread_local LvPdeWorkspace workspace;
    return workspace;
}

// Price-surface matrices of the pricings running on this thread. A pricing
// may run others while it holds its surface (the implied volatility prices
// the product again), so each leases a matrix of its own.
struct LvPdeSurfaceTag {};
typedef Utilities::ThreadLocalLease<LvPdeMatrix, LvPdeSurfaceTag> LvPdeSurfaceLease;

}  // namespace

#define LVPDE_HEAD "LocalVolPdePricer::price: " << id

// ---------------------------------------------------------------------------
// Framework
// ---------------------------------------------------------------------------

std::unique_ptr<BasePricer> LocalVolPdePricer::create() const { return std::make_unique<LocalVolPdePricer>(); }

std::shared_ptr<BasePricingData> LocalVolPdePricer::getPricingData(CalibrationStorage& /*storage*/,
                                                                   const ptime& valDate,
                                                                   std::shared_ptr<const BaseSpecification> spec,
                                                                   const MarketDataManager& marketData,
                                                                   const ParameterManager& parameters,
                                                                   const std::shared_ptr<const PricingRequest>& request) const {
    ZUR_ASSERT(spec, "spec must not be null!");
    auto data = std::make_shared<LocalVolPdePricingData>();
    data->valDate = valDate;
    data->pricingRequest = request;
    if (auto barrier = std::dynamic_pointer_cast<const BarrierSpecification>(spec)) {
        data->spec = barrier;
    } else if (auto vanilla = std::dynamic_pointer_cast<const EuropeanVanillaSpecification>(spec)) {
        data->spec = vanilla->convertIntoBarrierSpecification(std::shared_ptr<const DividendTable>());
    }
    ZUR_REQUIRE(!spec->getUdlIds().empty(),
                "LocalVolPdePricer::getPricingData(): " << spec->getObjectId() << " has no underlying.");
    const std::string& udl = spec->getUdlIds().begin()->first;
    data->vol = marketData.getVolatilitySurface(udl);
    const SecuritizationLevel secLvl(SecuritizationLevel::fromString(spec->getSecuritizationLevel()));
    const Currency instrumentCurrency(spec->getCurrencyText());
    data->dsc = marketData.getDiscountCurve(spec->getIssuer(), instrumentCurrency, secLvl);

    const Currency udlCurrency = marketData.getCurrency(udl);
    if (udlCurrency.toString() != instrumentCurrency.toString()) {
        ZUR_LOG(DEBUG) << "LocalVolPdePricer::getPricingData(): " << spec->getObjectId() << " Instrument Currency "
                       << instrumentCurrency.toString() << " unequal to UnderlyingCurrency " << udlCurrency.toString();
        data->fxVol = marketData.getVolatilityTermStructure(udlCurrency, instrumentCurrency);
        // The stored correlation data decides; the manager falls back to its
        // fixed value with a WARNING naming the underlying and currency.
        std::vector<double> correlations;
        marketData.getQuantoCorrelations(correlations, std::vector<std::string>{udl}, instrumentCurrency.toString());
        ZUR_REQUIRE(correlations.size() == 1, "LocalVolPdePricer::getPricingData(): no quanto correlation for "
                                                  << udl << " and " << instrumentCurrency.toString());
        data->qtoCorr = correlations.front();
    } else {
        ZUR_LOG(DEBUG) << "LocalVolPdePricer::getPricingData(): " << spec->getObjectId()
                       << " Instrument Currency equals UnderlyingCurrency " << instrumentCurrency.toString()
                       << ", non-quanto calculation started...";
    }
    data->param = std::dynamic_pointer_cast<const PdePricingParameter>(
        parameters.getPricingParameter(getClassName(), spec->getProductType()));
    if (!data->param) ZUR_THROW("Cannot cast parameter to PdePricingParameter.");
    return data;
}

void LocalVolPdePricer::priceImpl(PricingResults& results, const std::shared_ptr<const BasePricingData>& data) const {
    const auto lv = std::dynamic_pointer_cast<const LocalVolPdePricingData>(data);
    if (!lv) ZUR_THROW("Pricing data does not have correct type.");
    ZUR_REQUIRE(lv->pricingRequest, "pricingRequest must not be null!");
    ZUR_REQUIRE(lv->param, "param must not be null!");
    price(results, lv->valDate, lv->spec, lv->vol, lv->dsc, *lv->pricingRequest, *lv->param, lv->fxVol, lv->qtoCorr);
}

// ---------------------------------------------------------------------------
// Pricing
// ---------------------------------------------------------------------------

namespace {

// Value on the expiry date: the final payoff at the spot, replaced by what a
// callable barrier active on that date delivers when the spot breaches it,
// and at least what an exercise window open on that date pays.
double lvPdeValueAtExpiry(const BarrierSpecification& spec, const ptime& date, double S) {
    double value = spec.getPayoff()->value(S);
    if (const auto& barriers = spec.getBarriers()) {
        auto hit = [&](const std::vector<std::shared_ptr<BarrierDefinition> >& list, bool up) {
            for (const auto& b : list) {
                if (!b || !b->isCallable() || b->getStartDate() > date || b->getEndDate() < date) continue;
                if (up ? S >= b->getLevel() : S <= b->getLevel()) {
                    value = b->getBarrierPayoff()->getPayoff()->value(S);
                    return true;
                }
            }
            return false;
        };
        if (!hit(barriers->getUpBarriers(), true)) hit(barriers->getDownBarriers(), false);
    }
    if (const auto& exercise = spec.getExerciseSchedule()) {
        for (std::size_t w = 0; w < exercise->getStartDates().size(); ++w) {
            if (exercise->getStartDates()[w] <= date && date <= exercise->getEndDates()[w])
                value = std::max(value, exercise->getPayoffs()[w]->value(S));
        }
    }
    return value;
}

}  // namespace

void LocalVolPdePricer::price(PricingResults& results, const ptime& valDate,
                              const std::shared_ptr<const BarrierSpecification>& spec,
                              const std::shared_ptr<const VolatilitySurface>& vol,
                              const std::shared_ptr<const DiscountCurve>& dsc, const PricingRequest& request,
                              const PdePricingParameter& param, const std::shared_ptr<const VolatilitySurface>& fxVol,
                              double qtoCorr) {
    if (!spec) ZUR_THROW("LocalVolPdePricer::price: Null Pointer for BarrierSpecification - don't know what to calculate!");
    const std::string& id = spec->getObjectId();
    if (!vol)
        ZUR_THROW("LocalVolPdePricer::price: " << id << " Null Pointer for VolatilitySurface - don't know how to calculate!");
    const std::shared_ptr<const ForwardCurve> fwd = vol->getForwardCurve();
    ZUR_REQUIRE(fwd, "LocalVolPdePricer::price: " << id << " the volatility surface has no forward curve.");
    ZUR_REQUIRE(spec->getPayoff(), "LocalVolPdePricer::price: " << id << " has no payoff.");
    ZUR_REQUIRE(!spec->getUdlIds().empty(), "LocalVolPdePricer::price: " << id << " has no underlying.");
    // The quanto drift takes -rho sigma sigmaFx: a correlation outside
    // [-1, 1] gives a price of no market.
    ZUR_REQUIRE(std::isfinite(qtoCorr) && qtoCorr >= -1.0 && qtoCorr <= 1.0,
                "LocalVolPdePricer::price: " << id << " the quanto correlation must be a finite number in [-1, 1], is "
                                             << qtoCorr);
    // Rho divides by the rate shift.
    ZUR_REQUIRE(!request.rho_ || (param.rateShift > 0.0 && std::isfinite(param.rateShift)),
                "LocalVolPdePricer::price: " << id << " rateShift must be a positive finite number when rho is "
                                                      "requested, got "
                                             << param.rateShift << ".");
    const ptime& expiry = spec->getExpiry();
    const std::string& udl = spec->getUdlIds().begin()->first;

    if (expiry < valDate) {
        ZUR_LOG(INFO) << "LocalVolPdePricer::price(): " << id << " ValuationDate " << valDate
                      << " is after the instrument expiry: " << expiry;
        return;
    }
    const double S = fwd->value(valDate, valDate);
    ZUR_REQUIRE(S > 0.0 && std::isfinite(S),
                "LocalVolPdePricer::price: " << id << " the spot must be a positive finite number, got " << S);
    ZUR_LOG(INFO) << "LocalVolPdePricer::price(): InstrumentId: " << id << ", ValDate: " << valDate
                  << ", Spot: " << S;
    if (expiry == valDate) {
        // Nothing left to solve: the product is worth what it pays today.
        results.set(PricingResults::SPOT, udl, "", S);
        results.set(PricingResults::FORWARD, udl, "", S);
        results.volCalibDate_ = vol->getCalibrationDate();
        results.setPrice(lvPdeValueAtExpiry(*spec, valDate, S));
        results.applyShareRatio(spec->getShareRatio());
        return;
    }
    const double F = fwd->value(valDate, expiry);
    const auto start = boost::posix_time::microsec_clock::local_time();

    LvPdeSurfaceLease lease;
    Matrix& surface = lease.get();
    Grid1D logSpotGrid, spotGrid, timeGrid;
    const auto& barriers = spec->getBarriers();
    const auto& payoff = spec->getPayoff();
    const auto& exercise = spec->getExerciseSchedule();
    auto solve = [&](const ptime& date, double spot, Grid1D& tGrid, const std::shared_ptr<const VolatilitySurface>& v,
                     const std::shared_ptr<const DiscountCurve>& d) {
        computePriceSurface(id, surface, logSpotGrid, spotGrid, tGrid, date, spot, expiry, barriers, payoff, exercise,
                            v, d, param.nTimeStepsPerYear, param.nStdDev, param.nStdDevLimit, param.nSpotSteps,
                            param.nEulerStepsAfterSingularity, fxVol, qtoCorr, param.exceptionBarrierNotInGrid,
                            param.minEulerDomainAfterSingularity);
    };
    auto priceAt = [&](double x) { return lvPdePriceAt(surface, logSpotGrid, x); };

    solve(valDate, S, timeGrid, vol, dsc);
    const double p = priceAt(S);
    results.set(PricingResults::SPOT, udl, "", S);
    results.set(PricingResults::FORWARD, udl, "", F);
    results.volCalibDate_ = vol->getCalibrationDate();
    results.setPrice(p);

    if (request.additionalInformation_) {
        ZUR_LOG(INFO) << "Adding additional pricing information.";
        const double T = DayCounter::yf_Act365Fixed(valDate, expiry);
        const double r = fwd->getIR() ? -std::log(fwd->getIR()->value(valDate, expiry)) / T : 0.0;
        const double b = fwd->getBC() ? -std::log(fwd->getBC()->value(valDate, expiry)) / T : 0.0;
        const double q = (r - b) - std::log(F / S) / T;
        results.set(PricingResults::DIV_RATE, udl, "", q);
        results.set(PricingResults::FUNDING_RATE, udl, "", r);
        results.set(PricingResults::BORROW_RATE, udl, "", b);
        if (dsc) results.set(PricingResults::DISCOUNT_FACTOR, "", "", dsc->value(valDate, expiry));
    }
    if (request.impliedVol_) {
        try {
            const double iv = calcImpliedVol(p * spec->getShareRatio(), valDate, spec, fwd, dsc, param,
                                             vol->getDayCounter()->getType(), 0.25);
            results.set(PricingResults::IMPLIED_VOL, "", "", iv);
        } catch (const std::exception&) {
            ZUR_LOG(ERROR) << "Implied Vol calculation failed for product with id " << id;
        }
    }
    if (request.gridSizes_) {
        results.setNSpotPoints(spotGrid.size());
        results.setNTimePoints(timeGrid.size());
    }
    if (request.spline_) {
        ZUR_LOG(DEBUG) << "Computing spline";
        auto spline = std::make_shared<PricingResults::SplineResults>();
        std::vector<std::size_t> k;
        createUniformIndexSubGrid(k, param.spotMinSpline * S, S * param.spotMaxSpline, param.nSplinePoints, spotGrid);
        const std::size_t n = k.size();
        spline->x.resize(n);
        spline->y.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            spline->x[i] = spotGrid[k[i]];
            spline->y[i] = surface(0, k[i]);
        }
        if (param.splineLambda > 0.0) {
            ZUR_LOG(DEBUG) << "Using volatility adjustment in spline computation.";
            const double sL = spotGrid[spotGrid.getLeftIndex(S, 0)];
            const double sMax = spline->x[n - 1], sMin = spline->x[0];
            solve(valDate, sMax, timeGrid, lvPdeSpotBumpedSurface(vol, sMax), dsc);
            for (std::size_t i = 0; i < n; ++i) {
                if (spline->x[i] < sL || sMax <= sL) continue;
                const double w = std::pow((spline->x[i] - sL) / (sMax - sL), param.splineLambda);
                spline->y[i] += w * (surface(0, k[i]) - spline->y[i]);
            }
            solve(valDate, sMin, timeGrid, lvPdeSpotBumpedSurface(vol, sMin), dsc);
            for (std::size_t i = 0; i < n; ++i) {
                if (spline->x[i] > sL || sL <= sMin) continue;
                const double w = std::pow((sL - spline->x[i]) / (sL - sMin), param.splineLambda);
                spline->y[i] += w * (surface(0, k[i]) - spline->y[i]);
            }
        }
        results.splineResults_ = spline;
        ZUR_LOG(DEBUG) << "Spline computed, nPoints=" << n;
    }
    const auto end = boost::posix_time::microsec_clock::local_time();
    if (Log<Output2FILE>::messageLevel_ >= FILE_OUTPUT) {
        lvPdeWriteDiagnosticFile("price.txt", surface);
    }
    ZUR_LOG(INFO) << LVPDE_HEAD << " price " << results.getPrice() << ", Calculation time: " << (end - start);

    // ---- sensitivities by bump and reprice on the grids of the base solve ----
    double hRel = param.spotShift, h = 0.0, pUp = 0.0, k = param.volShift, pVolUp = 0.0;
    if (request.delta_) {
        if (spotGrid.size() >= 2 && expiry - valDate < kLvPdeShortDuration) {
            const double w = (spotGrid[spotGrid.size() - 1] - spotGrid[0]) * 0.5;
            if (w > 1e-9) {
                hRel = std::min(hRel, 0.75 * w / S);
                ZUR_LOG(DEBUG) << LVPDE_HEAD << " delta Spot Shift reduced to " << hRel;
            }
        }
        const double sUp = (1.0 + hRel) * S, sDown = (1.0 - hRel) * S;
        solve(valDate, sUp, timeGrid, lvPdeSpotBumpedSurface(vol, sUp), dsc);
        pUp = priceAt(sUp);
        solve(valDate, sDown, timeGrid, lvPdeSpotBumpedSurface(vol, sDown), dsc);
        const double pDown = priceAt(sDown);
        h = hRel * S;
        const double delta = (pUp - pDown) / (2.0 * h);
        const double gamma = (pUp - 2.0 * p + pDown) / (h * h);
        results.set(PricingResults::DELTA, udl, "", delta);
        results.set(PricingResults::GAMMA, udl, udl, gamma);
        ZUR_LOG(INFO) << LVPDE_HEAD << " delta: " << delta << " gamma: " << gamma;
    }
    const std::string& volId = vol->getObjectId();
    if (request.vega_) {
        solve(valDate, S, timeGrid, std::make_shared<VolatilitySurfaceShifted>(vol, k), dsc);
        pVolUp = priceAt(S);
        solve(valDate, S, timeGrid, std::make_shared<VolatilitySurfaceShifted>(vol, -k), dsc);
        const double pVolDown = priceAt(S);
        const double vega = request.vegaScale_ * (pVolUp - pVolDown) / (2.0 * k);
        const double volga = (pVolDown + pVolUp - 2.0 * p) / (k * k) * request.vegaScale_ * request.vegaScale_;
        results.set(PricingResults::VEGA, volId, "", vega);
        results.set(PricingResults::VOLGA, volId, volId, volga);
        ZUR_LOG(INFO) << LVPDE_HEAD << " vega: " << vega << " volga: " << volga;
    }
    if (request.vanna_) {
        if (!request.delta_ || !request.vega_)
            ZUR_THROW("Vanna calculation aborted! Vanna calculation needs delta/gamma and vega calculation!");
        const double sUp = (1.0 + hRel) * S;
        const auto bumped = std::make_shared<VolatilitySurfaceShifted>(lvPdeSpotBumpedSurface(vol, sUp), k);
        solve(valDate, sUp, timeGrid, bumped, dsc);
        const double pUU = priceAt(sUp);
        const double vanna = request.vegaScale_ * (pUU - pVolUp - pUp + p) / (h * k);
        results.set(PricingResults::VANNA, udl, volId, vanna);
        ZUR_LOG(INFO) << LVPDE_HEAD << " vanna: " << vanna;
    }
    if (request.rho_) {
        const double m = param.rateShift;
        double rhoFwd = 0.0, rhoDsc = 0.0;
        if (fwd->getIR()) {
            const auto shiftedIr = std::make_shared<DiscountCurveShifted>("", fwd->getIR(), m);
            const auto moved = SpotBumpedMarket::movedForwardCurve(*vol, S, shiftedIr);
            solve(valDate, S, timeGrid, VolatilitySurface::createVolatilitySurfaceShiftedFwd(vol, moved), dsc);
            rhoFwd = (priceAt(S) - p) / m * request.rhoScale_;
        } else {
            ZUR_LOG(WARNING) << LVPDE_HEAD << " RhoFwd Requested for Specification << " << id
                             << ", but fwdCurve()->getIR() == nullptr -> rhoFwd is set to 0.0";
        }
        if (dsc) {
            solve(valDate, S, timeGrid, vol, std::make_shared<DiscountCurveShifted>("", dsc, m));
            rhoDsc = (priceAt(S) - p) / m * request.rhoScale_;
        } else {
            ZUR_LOG(WARNING) << LVPDE_HEAD << " RhoDsc Requested for Specification << " << id
                             << ", but dsc == nullptr -> rhoDsc is set to 0.0";
        }
        // The borrow curve raised on its own: a higher borrow rate lowers the
        // forward.
        double rhoBorrow = 0.0;
        if (fwd->getBC()) {
            const auto shiftedBc = std::make_shared<DiscountCurveShifted>("", fwd->getBC(), m);
            const auto moved = std::make_shared<EquityForwardCurve>(fwd->getRefDate(), S, fwd->getIR(), shiftedBc,
                                                                    fwd->getDIV(), fwd->getSC(), false);
            solve(valDate, S, timeGrid, VolatilitySurface::createVolatilitySurfaceShiftedFwd(vol, moved), dsc);
            rhoBorrow = (priceAt(S) - p) / m * request.rhoScale_;
        }
        if (fwd->getIR()) results.setRho(fwd->getIR()->getObjectId(), rhoFwd);
        if (fwd->getBC()) results.setRho(fwd->getBC()->getObjectId(), rhoBorrow);
        if (dsc) results.setRho(dsc->getObjectId(), rhoDsc);
        ZUR_LOG(INFO) << LVPDE_HEAD << " fwdRho: " << rhoFwd;
        ZUR_LOG(INFO) << LVPDE_HEAD << " borrowRho: " << rhoBorrow;
        ZUR_LOG(INFO) << LVPDE_HEAD << " dscRho: " << rhoDsc;
    }
    if (request.theta_) {
        const std::size_t n = param.numDaysTimeShift;
        const ptime d = valDate + boost::gregorian::days(static_cast<long>(n));
        double theta = 0.0;
        if (d < expiry) {
            const double Sd = fwd->value(d, d);
            const double delta = vol->getDayCounter()->yf(valDate, d);
            std::vector<double> shifted;
            for (std::size_t i = 0; i < timeGrid.size(); ++i)
                if (timeGrid[i] > delta) shifted.push_back(timeGrid[i] - delta);
            if (shifted.empty() || shifted.front() > 1e-10) shifted.insert(shifted.begin(), 0.0);
            Grid1D shiftedGrid(shifted);
            solve(d, Sd, shiftedGrid, vol, dsc);
            const double pT = priceAt(Sd);
            theta = (pT - p) / static_cast<double>(n) * request.thetaScale_;
            ZUR_LOG(INFO) << LVPDE_HEAD << " price time shifted: " << pT;
        } else {
            theta = lvPdePriceAt(surface, logSpotGrid, F, surface.size1() - 1) - p;
        }
        results.setTheta(theta);
    }
    ZUR_LOG(DEBUG) << LVPDE_HEAD << " Apply share ratio " << spec->getShareRatio();
    results.applyShareRatio(spec->getShareRatio());
}

// ---------------------------------------------------------------------------
// Price surfaces
// ---------------------------------------------------------------------------

void LocalVolPdePricer::computePriceSurface(
    const std::string& id, Matrix& priceSurface, Grid1D& logSpotGrid, Grid1D& spotGrid, Grid1D& timeGrid,
    const ptime& valDate, double spot, const ptime& expiry, const std::shared_ptr<const BarrierSchedule>& barriers,
    const std::shared_ptr<const PayoffStructure>& payoff, const std::shared_ptr<const ExerciseSchedule>& exercise,
    const std::shared_ptr<const VolatilitySurface>& vol, const std::shared_ptr<const DiscountCurve>& dsc,
    std::size_t nTimeStepsPerYear, double nStdDev, double nStdDevLimit, std::size_t nSpotSteps,
    std::size_t nEulerStepsAfterSingularity, const std::shared_ptr<const VolatilitySurface>& fxVol, double qtoCorr,
    bool exceptionBarrierNotInGrid, double minEulerDomainAfterSingularity) {
    ZUR_REQUIRE(vol && vol->getForwardCurve(), "LocalVolPdePricer::computePriceSurface: " << id
                                                                                          << " needs a volatility surface with a forward curve");
    ZUR_REQUIRE(payoff, "LocalVolPdePricer::computePriceSurface: " << id << " needs a payoff");
    const auto& dayCounter = vol->getDayCounter();
    if (timeGrid.empty()) {
        computeTimeGrid(timeGrid, valDate, expiry, barriers, vol, static_cast<int>(nTimeStepsPerYear), exercise);
        ZUR_LOG(DEBUG) << "LocalVolPdePricer::computePriceSurface: " << id
                       << ": Time grid computed, size() = " << timeGrid.size();
    }
    if (expiry - valDate < kLvPdeShortDuration && exceptionBarrierNotInGrid) {
        exceptionBarrierNotInGrid = false;
        ZUR_LOG(DEBUG) << "LocalVolPdePricer::computePriceSurface: " << id
                       << ": exceptionBarrierNotInGrid set to false due to a short duration ";
    }
    if (logSpotGrid.empty()) {
        const double T = timeGrid[timeGrid.size() - 1];
        computeLogSpotAndSpotGrid(logSpotGrid, spotGrid, spot, barriers, payoff, T, nStdDev, nStdDevLimit, nSpotSteps,
                                  computeGridVolatility(valDate, T, *vol));
        ZUR_LOG(DEBUG) << "LocalVolPdePricer::computePriceSurface: " << id
                       << ": LogSpotGrid computed, size() = " << logSpotGrid.size() << ", spotMin: " << spotGrid[0]
                       << ", spotMax: " << spotGrid[spotGrid.size() - 1] << ", nStdDev: " << nStdDev
                       << ", nStdDevLimit: " << nStdDevLimit;
    }
    const auto& fwd = vol->getForwardCurve();
    Modifiers dividendModifiers;
    if (fwd->getDIV()) {
        createDividendJumpConditions(dividendModifiers, valDate, expiry, timeGrid, dayCounter, fwd->getDIV(),
                                     fwd->getIR(), fwd->getSC());
        ZUR_LOG(DEBUG) << "LocalVolPdePricer::computePriceSurface: " << id << ": DividendJumpConditions created";
    }
    // The matrices of one outer solve live in storage kept per thread: a
    // pricing makes several solves on the same grids, and fresh matrices of
    // this size would cost more in page faults than the solve itself. Outer
    // solves never nest (nested products go through the inner function).
    LvPdeWorkspace& work = lvPdeWorkspace();
    std::vector<LUType::Type> luTypes;
    Matrix& exerciseValues = work.exerciseValues;
    if (exercise) {
        setLUType(luTypes, exerciseValues, valDate, exercise, dayCounter, spotGrid, timeGrid);
        ZUR_LOG(DEBUG) << "LocalVolPdePricer::computePriceSurface: " << id << ": LUTypes set";
    } else {
        exerciseValues.resize(0, 0, false);
    }
    Matrix& diff = work.diff;
    Matrix& conv = work.conv;
    Matrix& reac = work.reac;
    Matrix& inhom = work.inhom;
    std::vector<double> intensity;
    computePdeCoefficients(diff, conv, reac, intensity, valDate, spot, timeGrid, spotGrid, vol, dsc, fxVol, qtoCorr);
    ZUR_LOG(DEBUG) << "LocalVolPdePricer::computePriceSurface: " << id << ": PdeCoefficients computed";
    computeInhomogenuousTerm(inhom, valDate, timeGrid, spotGrid.size(), barriers, payoff, dayCounter, dsc, intensity);
    ZUR_LOG(DEBUG) << "LocalVolPdePricer::computePriceSurface: " << id << ": inhomogeneousTerm computed";

    Cache cache(valDate, timeGrid, logSpotGrid, spotGrid, diff, conv, reac, inhom, dsc, dayCounter, dividendModifiers,
                nEulerStepsAfterSingularity, exceptionBarrierNotInGrid, minEulerDomainAfterSingularity);
    computePriceSurface(id, priceSurface, valDate, logSpotGrid, spotGrid, timeGrid, barriers, payoff, diff, conv, reac,
                        inhom, exerciseValues, dsc, luTypes, dividendModifiers, dayCounter, cache,
                        nEulerStepsAfterSingularity, exceptionBarrierNotInGrid, minEulerDomainAfterSingularity);
}

void LocalVolPdePricer::computePriceSurface(
    const std::string& id, Matrix& priceSurface, const ptime& valDate, const Grid1D& logSpotGrid,
    const Grid1D& spotGrid, const Grid1D& timeGrid, const std::shared_ptr<const BarrierSchedule>& barriers,
    const std::shared_ptr<const PayoffStructure>& payoff, const Matrix& diff, const Matrix& conv, const Matrix& reac,
    const Matrix& inhom, const Matrix& exerciseValues, const std::shared_ptr<const DiscountCurve>& dsc,
    const std::vector<LUType::Type>& luTypes, const Modifiers& dividendModifiers,
    const std::shared_ptr<const DayCounter>& dayCounter, Cache& cache, std::size_t nEulerStepsAfterSingularity,
    bool exceptionBarrierNotInGrid, double minEulerDomainAfterSingularity) {
    const std::vector<std::shared_ptr<BarrierDefinition> > none;
    std::vector<BoundaryCondition1D> lower, upper;
    CashflowMap cashflows;
    computeBoundaryConditions(lower, valDate, spotGrid, timeGrid, barriers ? barriers->getDownBarriers() : none, dsc,
                              true, dayCounter, cache, exceptionBarrierNotInGrid, cashflows);
    ZUR_LOG(DEBUG) << "LocalVolPdePricer::computePriceSurface: " << id << " lower boundary conditions computed";
    computeBoundaryConditions(upper, valDate, spotGrid, timeGrid, barriers ? barriers->getUpBarriers() : none, dsc,
                              false, dayCounter, cache, exceptionBarrierNotInGrid, cashflows);
    ZUR_LOG(DEBUG) << "LocalVolPdePricer::computePriceSurface: " << id << " upper boundary conditions computed";
    std::vector<double> g;
    payoff->value(g, spotGrid);
    ZUR_LOG(DEBUG) << "LocalVolPdePricer::computePriceSurface: " << id << " finalPayoff computed";

    const std::size_t nT = timeGrid.size();
    Modifiers combined;
    const Modifiers* modifiers = &dividendModifiers;
    if (!cashflows.empty()) {
        combined = dividendModifiers.empty() ? Modifiers(nT) : dividendModifiers;
        combined.resize(nT);
        for (const auto& entry : cashflows) {
            auto& slot = combined[entry.first];
            slot = slot ? std::make_shared<Numerics::FiniteDifference::CombiningModifier>(slot, entry.second)
                        : entry.second;
        }
        modifiers = &combined;
    }
    Numerics::FiniteDifference::Pde1D::BackwardPde1DSolve(priceSurface, timeGrid, logSpotGrid, reac, conv, diff,
                                                          exerciseValues, inhom, g, lower, upper, luTypes, *modifiers,
                                                          nEulerStepsAfterSingularity, minEulerDomainAfterSingularity);
}

LocalVolPdePricer::Cache::Cache(const ptime& valDate, const Grid1D& timeGrid, const Grid1D& logSpotGrid,
                                const Grid1D& spotGrid, const Matrix& diff, const Matrix& conv, const Matrix& reac,
                                const Matrix& inhom, const std::shared_ptr<const DiscountCurve>& dsc,
                                const std::shared_ptr<const DayCounter>& dayCounter, const Modifiers& modifiers,
                                std::size_t nEulerSteps, bool exceptionBarrierNotInGrid, double minEulerDomain)
    : valDate_(valDate),
      timeGrid_(timeGrid),
      logSpotGrid_(logSpotGrid),
      spotGrid_(spotGrid),
      diff_(diff),
      conv_(conv),
      reac_(reac),
      inhom_(inhom),
      modifiers_(modifiers),
      dayCounter_(dayCounter),
      dsc_(dsc),
      nEulerSteps_(nEulerSteps),
      exceptionBarrierNotInGrid_(exceptionBarrierNotInGrid),
      minEulerDomain_(minEulerDomain) {}

std::string LocalVolPdePricer::Cache::keyOf(const std::string& id, const BarrierSchedule* barriers,
                                            const ExerciseSchedule* exercise, const PayoffStructure* payoff) const {
    // The objects are alive for the whole outer solve, so their addresses
    // identify them; the grids and coefficient matrices name the market.
    std::ostringstream key;
    key << id << '|' << static_cast<const void*>(payoff) << '|' << static_cast<const void*>(barriers) << '|'
        << static_cast<const void*>(exercise) << '|' << static_cast<const void*>(&timeGrid_) << '|'
        << static_cast<const void*>(&logSpotGrid_) << '|' << static_cast<const void*>(&diff_) << '|'
        << static_cast<const void*>(&conv_) << '|' << static_cast<const void*>(&reac_) << '|'
        << static_cast<const void*>(&inhom_) << '|' << static_cast<const void*>(dsc_.get());
    return key.str();
}

const LocalVolPdePricer::Matrix& LocalVolPdePricer::Cache::getPriceSurface(
    const std::string& id, const std::shared_ptr<const BarrierSchedule>& barriers,
    const std::shared_ptr<const ExerciseSchedule>& exercise, const std::shared_ptr<const PayoffStructure>& payoff) {
    const std::string key = keyOf(id, barriers.get(), exercise.get(), payoff.get());
    const auto found = surfaces_.find(key);
    if (found != surfaces_.end()) {
        ZUR_LOG(DEBUG) << "LocalVolPdePricer::Cache::getPriceSurface: " << id << " found in cache.";
        return *found->second;
    }
    ZUR_LOG(DEBUG) << "LocalVolPdePricer::Cache::getPriceSurface: " << id
                   << " not found in cache, surface will be computed.";
    auto surface = std::make_shared<Matrix>();
    std::vector<LUType::Type> luTypes;
    Matrix exerciseValues;
    if (exercise) setLUType(luTypes, exerciseValues, valDate_, exercise, dayCounter_, spotGrid_, timeGrid_);
    computePriceSurface(id, *surface, valDate_, logSpotGrid_, spotGrid_, timeGrid_, barriers, payoff, diff_, conv_,
                        reac_, inhom_, exerciseValues, dsc_, luTypes, modifiers_, dayCounter_, *this, nEulerSteps_,
                        exceptionBarrierNotInGrid_, minEulerDomain_);
    surfaces_[key] = surface;
    return *surface;
}

// ---------------------------------------------------------------------------
// Grids
// ---------------------------------------------------------------------------

void LocalVolPdePricer::computeTimeGrid(Grid1D& timeGrid, const ptime& valDate, const ptime& expiry,
                                        const std::shared_ptr<const BarrierSchedule>& barriers,
                                        const std::shared_ptr<const VolatilitySurface>& vol, int nTimeStepsPerYear,
                                        const std::shared_ptr<const ExerciseSchedule>& exercise) {
    const auto& dc = vol->getDayCounter();
    auto t = [&](const ptime& d) { return dc->yf(valDate, d); };
    const double T = t(expiry);
    const double w = std::min(0.5, 0.5 * T);
    std::vector<TargetGridPoint> targets;
    auto add = [&](double location, double width, double base, double factor, double exponent) {
        TargetGridPoint p;
        p.location = location;
        p.width = width;
        p.base = base;
        p.factor = factor;
        p.exponent = exponent;
        targets.push_back(p);
    };
    add(0.0, 1.0, 1.0, 0.0, 1.0);
    if (const auto& div = vol->getForwardCurve()->getDIV()) {
        for (const ptime& d : div->getExDates())
            if (valDate < d && d < expiry) add(t(d), 0.05, 0.5, 1.0, 1.0);
    }
    if (barriers) {
        std::set<ptime> starts, ends;
        barriers->getDates(starts, ends);
        for (const ptime& d : starts)
            if (d > valDate) add(t(d), w, 0.2, 1.0, 1.0);
        for (const ptime& d : ends)
            if (valDate < d && d <= expiry) add(t(d), w, 0.2, 1.0, 1.0);
    }
    if (exercise) {
        for (const ptime& d : exercise->getStartDates())
            if (d >= valDate) add(t(d), 1.0, 1.0, 1.0, 1.0);
        for (const ptime& d : exercise->getEndDates())
            if (valDate < d && d < expiry) add(t(d), 1.0, 1.0, 1.0, 1.0);
    }
    add(T, T > 1.0 ? 0.25 : 0.25 * T, 0.1, 1.0, 1.0);
    const unsigned int n = T > 1.0 ? static_cast<unsigned int>(nTimeStepsPerYear * T)
                                   : static_cast<unsigned int>(nTimeStepsPerYear);
    ZUR_LOG(DEBUG) << "LocalVolPdePricer::computeTimeGrid: Compute timegrid with " << targets.size()
                   << " targetpoints and " << n << " nTimePoints";
    GridGenerator1D::generate(timeGrid, targets, n, GridGenerator1D::LEFT_SIDE);
}

void LocalVolPdePricer::computeLogSpotAndSpotGrid(Grid1D& logSpotGrid, Grid1D& spotGrid, double spot,
                                                  const std::shared_ptr<const BarrierSchedule>& barriers,
                                                  const std::shared_ptr<const PayoffStructure>& payoff, double T,
                                                  double nStdDev, double nStdDevLimit, std::size_t nSpotSteps,
                                                  double gridVolatility) {
    const double x0 = std::log(spot);
    const double s = std::sqrt(T);
    // Above the minimum volatility the means of ln S under the pricing and
    // the share measure move apart by sigma^2 T: the grid takes that drift
    // beyond what the minimum's deviations cover, so that a call's upper and
    // a put's lower tail stay nStdDev deviations inside.
    const double drift =
        0.5 * std::max(0.0, gridVolatility * gridVolatility - kMinGridVolatility * kMinGridVolatility) * T;
    const double halfWidth = gridVolatility * nStdDev * s + drift;
    const double lo = x0 - halfWidth, hi = x0 + halfWidth;
    std::vector<TargetGridPoint> targets(2);
    targets[0].location = lo;
    targets[0].factor = 0.0;
    targets[1].location = hi;
    targets[1].factor = 0.0;
    std::set<double> critical{spot};
    for (double p : payoff->getPayoffSpots())
        if (p > 0.0) critical.insert(p);
    if (barriers) barriers->getCriticalSpotPoints(critical);
    // The band grows with a grid wider than it, so that every critical spot
    // on the grid is a node.
    const double band = std::max(nStdDevLimit * s * std::max(1.0, gridVolatility), halfWidth);
    const double bandLo = x0 - band, bandHi = x0 + band;
    for (double p : critical) {
        if (!(p > 0.0)) continue;
        const double x = std::log(p);
        if (x < bandLo || x > bandHi) continue;
        TargetGridPoint target;
        target.location = x;
        target.width = 0.1 * (hi - lo);
        target.base = 0.1;
        target.factor = 1.0;
        target.exponent = 1.0;
        targets.push_back(target);
    }
    ZUR_LOG(DEBUG) << "Generating spotgrid, nTargetPoints: " << targets.size() << ", nSpotSteps: " << nSpotSteps;
    lvPdeGenerateSpotGrid(logSpotGrid, targets, static_cast<unsigned int>(nSpotSteps));
    std::vector<double> spots(logSpotGrid.getGridPoints());
    for (double& x : spots) x = std::exp(x);
    spotGrid = Grid1D(spots);
}

double LocalVolPdePricer::computeGridVolatility(const ptime& valDate, double T, const VolatilitySurface& vol) {
    double sigma = kMinGridVolatility;
    if (!(T > 0.0) || !std::isfinite(T)) return sigma;
    const auto& dc = vol.getDayCounter();
    // A wider grid reaches further strikes: look again until it stops growing.
    for (int pass = 0; pass < 4; ++pass) {
        double largest = sigma;
        for (double f : {0.125, 0.25, 0.5, 0.75, 1.0}) {
            const ptime date = dc->date(valDate, f * T);
            if (!(date > valDate)) continue;
            const double sd = sigma * std::sqrt(f * T);
            for (int k = -4; k <= 4; ++k) {
                const double s = vol.calcImpliedVol(valDate, date, std::exp(0.5 * k * sd)) * std::sqrt(f);
                if (std::isfinite(s)) largest = std::max(largest, s);
            }
        }
        if (!(largest > sigma * (1.0 + 1e-9))) break;
        sigma = largest;
    }
    return sigma;
}

void LocalVolPdePricer::createUniformIndexSubGrid(std::vector<std::size_t>& indices, double lower, double upper,
                                                  std::size_t n, const Grid1D& spotGrid) {
    std::size_t iLow = spotGrid.getLeftIndex(lower, 0);
    if (iLow >= spotGrid.size()) iLow = 0;
    std::size_t iHigh = spotGrid.getLeftIndex(upper, 0);
    // An upper level below the first node names no node: take the first.
    if (iHigh >= spotGrid.size()) iHigh = 0;
    indices.resize(n);
    if (n <= 1) ZUR_THROW("Can only create subgrid with at least two points.");
    indices[0] = iLow;
    indices[n - 1] = iHigh;
    getUniformSubIndizes(0, n - 1, indices);
}

void LocalVolPdePricer::getUniformSubIndizes(std::size_t lo, std::size_t hi, std::vector<std::size_t>& indices) {
    if (lo + 1 >= hi) return;
    const std::size_t mid = (lo + hi) / 2;
    indices[mid] = (indices[lo] + indices[hi]) / 2;
    getUniformSubIndizes(lo, mid, indices);
    getUniformSubIndizes(mid, hi, indices);
}

// ---------------------------------------------------------------------------
// Coefficients
// ---------------------------------------------------------------------------

void LocalVolPdePricer::computePdeCoefficients(Matrix& diff, Matrix& conv, Matrix& reac,
                                               std::vector<double>& intensity, const ptime& valDate, double /*spot*/,
                                               const Grid1D& timeGrid, const Grid1D& spotGrid,
                                               const std::shared_ptr<const VolatilitySurface>& vol,
                                               const std::shared_ptr<const DiscountCurve>& dsc,
                                               const std::shared_ptr<const VolatilitySurface>& fxVol, double qtoCorr) {
    const auto& dc = vol->getDayCounter();
    const auto& fwd = vol->getForwardCurve();
    const std::size_t nT = timeGrid.size(), nS = spotGrid.size();
    Matrix& sigma = lvPdeWorkspace().localVol;
    // A flat surface without dividends has its one volatility as local
    // volatility everywhere: no total-variance grid and no differencing.
    const double flatVol = lvPdeFlatLocalVolatility(*vol);
    const bool flat = !std::isnan(flatVol);
    std::vector<double> flatRow;
    if (flat) {
        // The limits of the general path, so that a volatility prices the
        // same whichever form of surface holds it.
        const double variance = flatVol * flatVol;
        if (variance > LocalVolParameters::kMaxLocalVariance)
            LocalVolParameters::warnLocalVarianceCapped("LocalVolPdePricer::computePdeCoefficients",
                                                        vol->getObjectId(), nT * nS, nT * nS, variance);
        flatRow.assign(nS, std::sqrt(std::min(std::max(variance, LocalVolParameters::kMinLocalVariance),
                                              LocalVolParameters::kMaxLocalVariance)));
    } else {
        const LocalVolParametersFromImpliedVol localVol(valDate, dc, vol);
        localVol.computeLocalVolatilitySminusDdivS(sigma, timeGrid, spotGrid, fwd, false);
    }
    ZUR_LOG(DEBUG) << "LocalVolPdePricer::computePdeCoefficients: local-volatility grid computed";

    std::vector<double> r(nT, 0.0), d(nT, 0.0), b(nT, 0.0);
    if (fwd->getIR()) {
        lvPdeIntervalRates(r, *fwd->getIR(), valDate, dc, timeGrid);
        ZUR_LOG(DEBUG) << "LocalVolPdePricer::computePdeCoefficients: fwd rate grid computed";
    } else {
        ZUR_LOG(DEBUG) << "LocalVolPdePricer::computePdeCoefficients: Empty UdlDiscountCurve, assuming trivial Curve";
    }
    if (dsc) {
        lvPdeIntervalRates(d, *dsc, valDate, dc, timeGrid);
        ZUR_LOG(DEBUG) << "LocalVolPdePricer::computePdeCoefficients: cpy discount rate grid computed";
    } else {
        ZUR_LOG(DEBUG)
            << "LocalVolPdePricer::computePdeCoefficients: Empty counterparty discount curve, assuming trivial Curve";
    }
    if (fwd->getBC()) {
        lvPdeIntervalRates(b, *fwd->getBC(), valDate, dc, timeGrid);
        ZUR_LOG(DEBUG) << "LocalVolPdePricer::computePdeCoefficients: borrow rate grid computed";
    } else {
        ZUR_LOG(DEBUG) << "LocalVolPdePricer::computePdeCoefficients: Empty borrowCurve, assuming trivial Curve";
    }
    intensity.assign(nT, 0.0);
    if (fwd->getSC()) {
        lvPdeIntervalRates(intensity, *fwd->getSC(), valDate, dc, timeGrid);
        if (nT > 0) intensity[nT - 1] = 0.0;
        ZUR_LOG(DEBUG) << "LocalVolPdePricer::computePdeCoefficients: hazard rate grid computed";
    } else {
        ZUR_LOG(DEBUG) << "LocalVolPdePricer::computePdeCoefficients: Empty survival Curve, assuming trivial Curve";
    }
    std::vector<double> v(nT, 0.0);
    if (fxVol) {
        std::vector<double> var(nT, 0.0);
        for (std::size_t i = 1; i < nT; ++i) {
            const double s = fxVol->calcImpliedVol(valDate, dc->date(valDate, timeGrid[i]), 1.0);
            var[i] = s * s * timeGrid[i];
        }
        for (std::size_t i = 0; i + 1 < nT; ++i) {
            const double radicand = (var[i + 1] - var[i]) / (timeGrid[i + 1] - timeGrid[i]);
            // A total variance that falls between two nodes has no forward
            // volatility: the interval takes none rather than a NaN.
            v[i] = radicand > 0.0 ? std::sqrt(radicand) : 0.0;
        }
        ZUR_LOG(DEBUG) << "LocalVolPdePricer::computePdeCoefficients: fx volatility grid computed";
    } else {
        ZUR_LOG(DEBUG) << "LocalVolPdePricer::computePdeCoefficients: Empty fxVol -> no quanto product";
    }
    diff.resize(nT, nS, false);
    conv.resize(nT, nS, false);
    reac.resize(nT, nS, false);
    std::vector<double> inverseSlope, curvature;
    lvPdeSpotStencilFactors(inverseSlope, curvature, spotGrid);
    // Row-major storage: one contiguous row per time node.
    for (std::size_t i = 0; i + 1 < nT; ++i) {
        const double drift = r[i] + intensity[i] - b[i];
        const double discount = -(d[i] + intensity[i]);
        const double quanto = qtoCorr * v[i];
        const double* sigmaRow = flat ? flatRow.data() : &sigma.data()[i * nS];
        double* diffRow = &diff.data()[i * nS];
        double* convRow = &conv.data()[i * nS];
        double* reacRow = &reac.data()[i * nS];
        for (std::size_t j = 0; j < nS; ++j) {
            const double s = sigmaRow[j];
            const double halfVar = 0.5 * s * s;
            diffRow[j] = halfVar;
            // drift - halfVar - quanto s, fitted: conv D1(e^x) + diff D2(e^x)
            // = (drift - quanto s) e^x on the grid.
            convRow[j] = (drift - quanto * s - halfVar * curvature[j]) * inverseSlope[j];
            reacRow[j] = discount;
        }
    }
    // The last row is read by no step; keep it defined.
    if (nT > 0) {
        for (std::size_t j = 0; j < nS; ++j) {
            diff(nT - 1, j) = nT > 1 ? diff(nT - 2, j) : 0.0;
            conv(nT - 1, j) = nT > 1 ? conv(nT - 2, j) : 0.0;
            reac(nT - 1, j) = nT > 1 ? reac(nT - 2, j) : 0.0;
        }
    }
    if (Log<Output2FILE>::messageLevel_ >= FILE_OUTPUT) {
        lvPdeWriteDiagnosticFile("diff.txt", diff);
        lvPdeWriteDiagnosticFile("conv.txt", conv);
        lvPdeWriteDiagnosticFile("reac.txt", reac);
        lvPdeWriteDiagnosticFile("timeGrid.txt", timeGrid);
        lvPdeWriteDiagnosticFile("spotGrid.txt", spotGrid);
    }
}

void LocalVolPdePricer::computeInhomogenuousTerm(Matrix& inhom, const ptime& valDate, const Grid1D& timeGrid,
                                                 std::size_t nS, const std::shared_ptr<const BarrierSchedule>& barriers,
                                                 const std::shared_ptr<const PayoffStructure>& payoff,
                                                 const std::shared_ptr<const DayCounter>& dayCounter,
                                                 const std::shared_ptr<const DiscountCurve>& dsc,
                                                 const std::vector<double>& intensity) {
    const std::size_t nT = timeGrid.size();
    // Every row is written below.
    inhom.resize(nT, nS, false);
    if (nT == 0) return;
    const bool anyIntensity = std::any_of(intensity.begin(), intensity.end(), [](double h) { return h != 0.0; });
    if (!anyIntensity) {
        // Without default intensity there is no recovery term.
        std::fill(inhom.data().begin(), inhom.data().end(), 0.0);
        return;
    }
    const ptime last = dayCounter->date(valDate, timeGrid[nT - 1]);
    const double recovery = payoff->value(0.0);
    for (std::size_t i = 0; i < nT; ++i) {
        const ptime ti = dayCounter->date(valDate, timeGrid[i]);
        const double R = dsc ? recovery * dsc->valueFwd(valDate, ti, last) : recovery;
        for (std::size_t j = 0; j < nS; ++j) inhom(i, j) = intensity[i] * R;
    }
    if (!barriers) return;
    for (std::size_t m = 0; m < nT; ++m) {
        const ptime tm = dayCounter->date(valDate, timeGrid[m]);
        for (const auto& b : barriers->getDownBarriers()) {
            if (!(b->getStartDate() <= tm && tm <= b->getEndDate())) continue;
            const auto& bp = b->getBarrierPayoff();
            if (bp->getBarriers())
                ZUR_THROW("Survival curve for barrier instruments that knock into a new barrier instrument is not yet "
                          "supported");
            double R = bp->getPayoff()->value(0.0);
            if (dsc && !bp->getExpiry().is_not_a_date_time()) R *= dsc->valueFwd(valDate, tm, bp->getExpiry());
            for (std::size_t j = 0; j < nS; ++j) inhom(m, j) = intensity[m] * R;
        }
    }
}

void LocalVolPdePricer::setLUType(std::vector<LUType::Type>& luTypes, Matrix& exerciseValues, const ptime& valDate,
                                  const std::shared_ptr<const ExerciseSchedule>& exercise,
                                  const std::shared_ptr<const DayCounter>& dayCounter, const Grid1D& spotGrid,
                                  const Grid1D& timeGrid) {
    if (!exercise) {
        luTypes.clear();
        return;
    }
    const std::size_t nT = timeGrid.size(), nS = spotGrid.size();
    luTypes.assign(nT > 0 ? nT - 1 : 0, LUType::Regular);
    // Rows outside the exercise windows are read by no step.
    exerciseValues.resize(nT > 0 ? nT - 1 : 0, nS, false);
    std::size_t i = 0;
    std::vector<double> values;
    for (std::size_t w = 0; w < exercise->getStartDates().size(); ++w) {
        const ptime& startDate = exercise->getStartDates()[w];
        const ptime& endDate = exercise->getEndDates()[w];
        if (endDate < valDate) continue;
        const double tEnd = dayCounter->yf(valDate, endDate);
        const double tStart = startDate < valDate ? 0.0 : dayCounter->yf(valDate, startDate);
        const PayoffStructure& payoff = *exercise->getPayoffs()[w];
        payoff.value(values, spotGrid);
        const LUType::Type type = lvPdeLuTypeOf(payoff);
        for (; i + 1 < nT; ++i) {
            if (timeGrid[i] > tEnd) break;
            if (timeGrid[i] >= tStart) {
                for (std::size_t j = 0; j < nS; ++j) exerciseValues(i, j) = values[j];
                luTypes[i] = type;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Dividends and barriers
// ---------------------------------------------------------------------------

void LocalVolPdePricer::createDividendJumpConditions(Modifiers& modifiers, const ptime& valDate, const ptime& expiry,
                                                     const Grid1D& timeGrid,
                                                     const std::shared_ptr<const DayCounter>& dayCounter,
                                                     const std::shared_ptr<const DividendTable>& dividends,
                                                     const std::shared_ptr<const DiscountCurve>& ir,
                                                     const std::shared_ptr<const DiscountCurve>& sc) {
    const std::size_t nT = timeGrid.size();
    modifiers.assign(nT, nullptr);
    if (!dividends) return;
    const auto& exDates = dividends->getExDates();
    const auto& payDates = dividends->getPayDates();
    const auto& cash = dividends->getCashDivs();
    const auto& yield = dividends->getYieldDivs();
    const auto& tax = dividends->getTaxFactors();
    // Per node: the total cash amount and the product of the factors (1 - q)
    // of every dividend going ex there, so that dividends sharing an ex-date
    // all apply: S -> (1 - q1)(1 - q2) S - D1 - D2.
    std::vector<double> nodeCash(nT, 0.0), nodeKeep(nT, 1.0);
    std::vector<bool> used(nT, false);
    std::size_t k = 0;
    for (std::size_t row = 0; row < exDates.size(); ++row) {
        const ptime& ex = exDates[row];
        if (!(valDate < ex && ex <= expiry)) continue;
        const double tau = dayCounter->yf(valDate, ex);
        double F = ir ? ir->valueFwd(valDate, ex, payDates[row]) : 1.0;
        if (sc) F *= sc->valueFwd(valDate, ex, payDates[row]);
        k = timeGrid.getLeftIndex(tau, k);
        bool found = k < nT;
        if (found && std::fabs(timeGrid[k] - tau) > 1e-10) {
            if (k + 1 < nT && std::fabs(timeGrid[k + 1] - tau) <= 1e-10) {
                ++k;
            } else {
                found = false;
            }
        }
        if (!found) {
            ZUR_THROW("LocalVolPdePricer::createDividendJumpConditions: Could not find divTime "
                      << tau << " in timeGrid. This error occurs e.g. if the dividend table contains multiple "
                                "dividends for the same exDate!");
        }
        nodeCash[k] += cash[row] * tax[row] * F;
        nodeKeep[k] *= 1.0 - yield[row] * tax[row] * F;
        used[k] = true;
    }
    for (std::size_t i = 0; i < nT; ++i) {
        if (used[i])
            modifiers[i] =
                std::make_shared<Numerics::FiniteDifference::DividendJumpModifier>(nodeCash[i], 1.0 - nodeKeep[i]);
    }
}

void LocalVolPdePricer::computeBoundaryConditions(std::vector<BoundaryCondition1D>& conditions, const ptime& valDate,
                                                  const Grid1D& spotGrid, const Grid1D& timeGrid,
                                                  const std::vector<std::shared_ptr<BarrierDefinition> >& barriers,
                                                  const std::shared_ptr<const DiscountCurve>& dsc, bool lowerSide,
                                                  const std::shared_ptr<const DayCounter>& dayCounter, Cache& cache,
                                                  bool exceptionBarrierNotInGrid, CashflowMap& cashflows) {
    ZUR_LOG(DEBUG) << "LocalVolPdePricer::computeBoundaryConditions: Compute boundary conditions for "
                   << (lowerSide ? "lower" : "upper");
    const std::size_t nT = timeGrid.size(), nS = spotGrid.size();
    // Away from barriers the value is linear in the spot at the grid ends,
    // as every payoff is far out (a forward contract, a call deep in the
    // money); a zero second derivative in ln S would bend it there.
    const BoundaryCondition1D plain(BoundaryConditionType::LinearInSpot, std::vector<double>{0.0},
                                    lowerSide ? 0 : nS - 1);
    conditions.assign(nT > 0 ? nT - 1 : 0, plain);
    if (nT < 2) return;

    struct Window {
        std::size_t first, last, barrier;
    };
    std::vector<Window> windows;
    std::size_t cursor = nT - 1;
    for (std::size_t pos = 0; pos < barriers.size(); ++pos) {
        const BarrierDefinition& b = *barriers[pos];
        if (!exceptionBarrierNotInGrid) {
            if (lowerSide && b.getLevel() < spotGrid[0]) continue;
            if (!lowerSide && b.getLevel() > spotGrid[nS - 1]) continue;
        }
        if (b.getEndDate() < valDate) break;
        const double tStart = b.getStartDate() > valDate ? dayCounter->yf(valDate, b.getStartDate()) : 0.0;
        const double tEnd = dayCounter->yf(valDate, b.getEndDate());
        for (std::size_t n = cursor + 1; n-- > 0;) {
            if (std::fabs(timeGrid[n] - tEnd) < 1e-10) windows.push_back(Window{n, n, pos});
            if (std::fabs(timeGrid[n] - tStart) < 1e-10) {
                if (!windows.empty()) windows.back().first = n;
                cursor = n;
                break;
            }
        }
    }

    for (Window& w : windows) {
        const BarrierDefinition& b = *barriers[w.barrier];
        const double L = b.getLevel();
        std::size_t jb = nS;
        if (!lowerSide && L < spotGrid[0]) {
            jb = 0;
        } else if (lowerSide && L > spotGrid[nS - 1]) {
            jb = nS - 1;
        } else {
            for (std::size_t j = 0; j < nS; ++j) {
                if (std::fabs(spotGrid[j] - L) < 1e-10) {
                    jb = j;
                    break;
                }
            }
        }
        if (jb == nS) {
            if (exceptionBarrierNotInGrid) ZUR_THROW("Barrier level " << lvPdeNumber17(L) << " not included in spot grid");
            ZUR_LOG(INFO) << "Barrier level " << L << " not included in spot grid";
            continue;
        }
        const std::size_t c = lowerSide ? jb + 1 : nS - jb;
        const auto& bp = b.getBarrierPayoff();
        const PayoffStructure& bpPayoff = *bp->getPayoff();
        const bool rebate = lvPdeIsRebate(bpPayoff);
        if (b.isCallable() && rebate && !bp->getBarriers()) {
            ZUR_LOG(DEBUG) << "Simple rebate boundarycondition for barrier " << w.barrier << " with level "
                           << lvPdeNumber17(L);
            const std::vector<double> points = bpPayoff.getPayoffValues();
            const double A = points.empty() ? bpPayoff.value(0.0) : points.front();
            for (std::size_t m = w.first; m <= std::min(w.last, nT - 2); ++m) {
                double D = 1.0;
                if (!bp->getExpiry().is_not_a_date_time()) {
                    ZUR_REQUIRE(dsc, "LocalVolPdePricer::computeBoundaryConditions: a rebate with a pay date needs a "
                                     "discount curve");
                    D = dsc->valueFwd(valDate, dayCounter->date(valDate, timeGrid[m]), bp->getExpiry());
                }
                conditions[m] = BoundaryCondition1D(BoundaryConditionType::Dirichlet, std::vector<double>(c, A * D), jb);
            }
        } else if (b.isCallable()) {
            ZUR_LOG(DEBUG) << "Need to solve PDE for boundarycondition for barrier " << w.barrier
                           << "  payoff-id: " << bp->getId();
            const Matrix& P = cache.getPriceSurface(bp->getId(), bp->getBarriers(), bp->getExerciseSchedule(),
                                                    bp->getPayoff());
            for (std::size_t m = w.first; m < w.last; ++m) {
                std::vector<double> values(c);
                for (std::size_t q = 0; q < c; ++q) values[q] = P(m, lowerSide ? q : jb + q);
                conditions[m] = BoundaryCondition1D(BoundaryConditionType::Dirichlet, values, jb);
            }
        } else if (!lowerSide && L == 0.0 && b.getStartDate() == b.getEndDate() && rebate && !bp->getBarriers() &&
                   !bp->getExerciseSchedule()) {
            cashflows[w.first] = std::make_shared<Numerics::FiniteDifference::CashflowModifier>(bpPayoff.value(0.0));
        } else {
            ZUR_THROW("Non-Callable barriers are not yet implemented");
        }
    }
}

// ---------------------------------------------------------------------------
// Implied volatility
// ---------------------------------------------------------------------------

double LocalVolPdePricer::costImpliedVol(double /*target*/, const ptime& valDate, double vol,
                                         const std::shared_ptr<const BarrierSpecification>& spec,
                                         const std::shared_ptr<const ForwardCurve>& fwd,
                                         const std::shared_ptr<const DiscountCurve>& dsc, DayCounter::Type dcType,
                                         const PdePricingParameter& param) {
    PricingResults results;
    const PricingRequest request;
    const auto surface = std::make_shared<VolatilitySurface>("", valDate, fwd, dcType, vol);
    price(results, valDate, spec, surface, dsc, request, param, nullptr, 0.0);
    return results.getPrice();
}

double LocalVolPdePricer::calcImpliedVol(double target, const ptime& valDate,
                                         const std::shared_ptr<const BarrierSpecification>& spec,
                                         const std::shared_ptr<const ForwardCurve>& fwd,
                                         const std::shared_ptr<const DiscountCurve>& dsc,
                                         const PdePricingParameter& param, DayCounter::Type dcType,
                                         double initialVol) {
    ZUR_ASSERT(spec, "LocalVolPdePricer::calcImpliedVol(): spec must not be NULL");
    ZUR_ASSERT(fwd, "LocalVolPdePricer::calcImpliedVol(): fwd must not be NULL, spec with id: " << spec->getObjectId());
    ZUR_ASSERT(std::isfinite(target), "LocalVolPdePricer::calcImpliedVol(): the target price must be finite, spec with id: "
                                          << spec->getObjectId());
    ZUR_ASSERT(initialVol > 0.0 && std::isfinite(initialVol),
               "LocalVolPdePricer::calcImpliedVol(): the initial volatility must be positive, spec with id: "
                   << spec->getObjectId());
    auto f = [&](double sigma) {
        return costImpliedVol(target, valDate, sigma, spec, fwd, dsc, dcType, param) - target;
    };
    double lo = 0.75 * initialVol, hi = 1.25 * initialVol;
    for (int step = 0; step < 10; ++step) {
        const double fLo = f(lo), fHi = f(hi);
        if (fLo * fHi < 0.0) break;
        if ((fLo > 0.0 && fLo < fHi) || (fLo < 0.0 && fLo > fHi)) {
            hi = lo;
            lo = 0.75 * lo;
        } else {
            lo = hi;
            hi = 1.25 * hi;
        }
    }
    boost::function<double(double)> objective = [&](double sigma) {
        return costImpliedVol(target, valDate, sigma, spec, fwd, dsc, dcType, param);
    };
    double root = 0.0;
    std::uint64_t nIter = 0, nEval = 0;
    const std::int32_t status =
        Numerics::Optimization::Brent::solve(objective, 200, target, lo, hi, kImpliedVolTolerance, root, nIter, nEval);
    if (status == 1) ZUR_THROW("Implied vol calculation for " << spec->getObjectId() << " failed, Brent did not converge.");
    return root;
}

double LocalVolPdePricer::calcImpliedVol(double target, const ptime& valDate,
                                         const std::shared_ptr<const BaseSpecification>& spec,
                                         const MarketDataManager& marketData, const ParameterManager& parameters,
                                         DayCounter::Type dcType) {
    const auto barrier = std::dynamic_pointer_cast<const BarrierSpecification>(spec);
    if (!barrier) ZUR_THROW("LocalVolPdePricer::calcImpliedVol(): Failed to cast specification into BarrierSpecification");
    ZUR_REQUIRE(!barrier->getUdlIds().empty(), "LocalVolPdePricer::calcImpliedVol(): " << barrier->getObjectId()
                                                                                        << " has no underlying.");
    const auto fwd = marketData.getForwardCurve(barrier->getUdlIds().begin()->first, -1.0);
    const SecuritizationLevel secLvl(SecuritizationLevel::fromString(barrier->getSecuritizationLevel()));
    const Currency currency(barrier->getCurrencyText());
    const auto dsc = marketData.getDiscountCurve(barrier->getIssuer(), currency, secLvl);
    const auto param = std::dynamic_pointer_cast<const PdePricingParameter>(
        parameters.getPricingParameter("PdePricingParameter_ImpliedVol"));
    if (!param) ZUR_THROW("Failed to retrieve the implied vol pricing parameter!");
    return calcImpliedVol(target, valDate, barrier, fwd, dsc, *param, dcType, 0.25);
}

}  // namespace Finance
}  // namespace Zureduzad
