// Local-volatility finite-difference pricer of single-underlying equity
// products (barrier, bonus, express, knock-in and knock-out products, quanto
// and American options). The value V(t, x) in x = ln S solves backwards
//   V_t + diff V_xx + conv V_x + reac V + inhom = 0
// from the final payoff (the rates of the curves and the local volatility
// over each time step), with barrier windows as boundary conditions (rebates,
// or the nested price surface of the product a hit delivers), dividends as
// jump conditions at their ex-dates and early exercise as an obstacle.
// Sensitivities come from bump and reprice on the grids of the base solve,
// moved with the spot on a smile (Reprice::solveMoved).
//
// The members live in one unit per concern:
//   LocalVolPdePricer.cpp              pricing data, price and its results, the
//                                      price spline, Reprice, the shared helpers
//   LocalVolPdePricerSurfaces.cpp      the outer and inner solves, the Cache of
//                                      nested surfaces, and the memory of the
//                                      outer solve (Workspace, gridMatrices,
//                                      solveValues, keptGridValues,
//                                      releaseOtherGrids, requestMatrices,
//                                      requireGridMemory)
//   LocalVolPdePricerGrids.cpp         time and spot grids, kinks, sub-grids
//   LocalVolPdePricerCoefficients.cpp  coefficients, recovery term, exercise
//                                      windows and types
//   LocalVolPdePricerConditions.cpp    dividend jumps, barrier windows and
//                                      boundary conditions
//   LocalVolPdePricerDates.cpp         the conditions at the dates of the grid
//   LocalVolPdePricerSensitivities.cpp delta, gamma, vega, volga, vanna, rho,
//                                      theta
//   LocalVolPdePricerImpliedVol.cpp    the implied volatility
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/DayCounter.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/DividendTable.h"
#include "Finance/MarketData/ForwardCurve.h"
#include "Finance/MarketData/VolatilitySurface.h"
#include "Finance/Pricing/BasePricer.h"
#include "Finance/Pricing/PdePricingParameter.h"
#include "Finance/Pricing/PricingRequest.h"
#include "Finance/Pricing/PricingResults.h"
#include "Finance/Specification/BarrierDefinition.h"
#include "Finance/Specification/BarrierSchedule.h"
#include "Finance/Specification/BarrierSpecification.h"
#include "Finance/Specification/ExerciseSchedule.h"
#include "Finance/Specification/PayoffStructure.h"
#include "Numerics/FiniteDifference/BoundaryCondition1D.h"
#include "Numerics/FiniteDifference/ExplicitSliceModifier.h"
#include "Numerics/FiniteDifference/LUType.h"
#include "Numerics/FiniteDifference/ObservationModifier.h"
#include "Numerics/FiniteDifference/PdeStepRates.h"
#include "Numerics/Grid/Grid1D.h"
#include "Numerics/LinearAlgebra/Matrix.h"

namespace Zureduzad {
namespace Finance {

class MarketDataManager;
class ParameterManager;

class LocalVolPdePricer : public BasePricer {
public:
    typedef Numerics::LinearAlgebra::Matrix Matrix;
    typedef Numerics::Grid::Grid1D Grid1D;
    typedef std::vector<std::shared_ptr<const Numerics::FiniteDifference::ExplicitSliceModifier> > Modifiers;
    typedef std::map<std::size_t, std::shared_ptr<const Numerics::FiniteDifference::ExplicitSliceModifier> >
        CashflowMap;
    // The barriers observed at a time index, in the order they apply.
    typedef std::map<std::size_t,
                     std::vector<std::shared_ptr<const Numerics::FiniteDifference::ObservationModifier> > >
        ObservationMap;
    // Slices of a solve by time index.
    typedef std::map<std::size_t, std::vector<double> > Slices;
    struct ExerciseWindows;

    // Memo of the nested price surfaces of one outer solve: the products that
    // knock-in barriers deliver, solved on the outer solve's grids and
    // coefficients. A surface is kept under a key made of everything it
    // depends on (the payoff id, the payoff, its barriers and exercise
    // windows, the grids and the market's coefficients), so two products that
    // share a payoff id never read each other's surface.
    class Cache {
    public:
        Cache(const boost::posix_time::ptime& valDate, const Grid1D& timeGrid, const Grid1D& logSpotGrid,
              const Grid1D& spotGrid, const Matrix& diff, const Matrix& conv, const Matrix& reac, const Matrix& inhom,
              const Numerics::FiniteDifference::PdeStepRates& stepRates, const std::shared_ptr<const DiscountCurve>& dsc, const std::shared_ptr<const DayCounter>& dayCounter,
              const Modifiers& modifiers, std::size_t nEulerSteps, bool exceptionBarrierNotInGrid,
              double minEulerDomain);
        Cache(const Cache&) = delete;
        Cache& operator=(const Cache&) = delete;

        // The price surface of the product (barriers, exercise windows, final
        // payoff) paying under the id, solved on first demand.
        const Matrix& getPriceSurface(const std::string& id, const std::shared_ptr<const BarrierSchedule>& barriers,
                                      const std::shared_ptr<const ExerciseSchedule>& exercise,
                                      const std::shared_ptr<const PayoffStructure>& payoff);
        // The slices of that product's surface, at the times of a dividend,
        // just before the dividend's jump, after the product's own exercise,
        // observations and cash flows of that date: its value just after
        // the ex-date, which a knock-in into it takes on that date.
        const Slices& getSlicesBeforeDividends(const std::string& id,
                                               const std::shared_ptr<const BarrierSchedule>& barriers,
                                               const std::shared_ptr<const ExerciseSchedule>& exercise,
                                               const std::shared_ptr<const PayoffStructure>& payoff);
        // The memo key of such a product.
        std::string keyOf(const std::string& id, const BarrierSchedule* barriers, const ExerciseSchedule* exercise,
                          const PayoffStructure* payoff) const;
        std::size_t size() const { return surfaces_.size(); }

    private:
        boost::posix_time::ptime valDate_;
        const Grid1D& timeGrid_;
        const Grid1D& logSpotGrid_;
        Grid1D spotGrid_;
        const Matrix& diff_;
        const Matrix& conv_;
        const Matrix& reac_;
        const Matrix& inhom_;
        const Numerics::FiniteDifference::PdeStepRates& stepRates_;
        const Modifiers& modifiers_;
        std::shared_ptr<const DayCounter> dayCounter_;
        std::shared_ptr<const DiscountCurve> dsc_;
        std::size_t nEulerSteps_;
        bool exceptionBarrierNotInGrid_;
        double minEulerDomain_;
        std::map<std::string, std::shared_ptr<Matrix> > surfaces_;
        std::map<std::string, Slices> beforeDividends_;
    };

    std::string getClassName() const override { return "LocalVolPdePricer"; }
    std::unique_ptr<BasePricer> create() const override;
    std::shared_ptr<BasePricingData> getPricingData(CalibrationStorage& storage, const boost::posix_time::ptime& valDate,
                                                    std::shared_ptr<const BaseSpecification> spec,
                                                    const MarketDataManager& marketData,
                                                    const ParameterManager& parameters,
                                                    const std::shared_ptr<const PricingRequest>& request) const override;
    void priceImpl(PricingResults& results, const std::shared_ptr<const BasePricingData>& data) const override;
    // Delta and gamma, vega and volga, vanna, rho and theta (on the expiry day too).
    DeclaredGreeks declaredGreeks(const BasePricingData&) const override {
        return DeclaredGreeks(DeclaredGreeks::SENSITIVITIES);
    }

    // Price, market information, implied volatility, grid sizes, spline and
    // the requested sensitivities into the results, scaled by the share
    // ratio. On the expiry date the product is worth its payoff at the spot.
    static void price(PricingResults& results, const boost::posix_time::ptime& valDate,
                      const std::shared_ptr<const BarrierSpecification>& spec,
                      const std::shared_ptr<const VolatilitySurface>& vol,
                      const std::shared_ptr<const DiscountCurve>& dsc, const PricingRequest& request,
                      const PdePricingParameter& param, const std::shared_ptr<const VolatilitySurface>& fxVol,
                      double qtoCorr);

    // What an outer solve solves, and how: the product (expiry, barriers,
    // payoff, exercise) on its market (volatility, discount curve, and a
    // quanto's FX volatility and correlation) from a date and spot, on grids
    // of the pricing parameter's settings. The caller owns it and what id
    // refers to. plannedMatrices: for a pricing's base solve, the matrices
    // that every solve of its request holds at the peak (requestMatrices),
    // checked at once before the base solve allocates; 0 for the others.
    struct OuterSolve {
        const std::string& id;
        boost::posix_time::ptime valDate;
        double spot;
        boost::posix_time::ptime expiry;
        std::shared_ptr<const BarrierSchedule> barriers;
        std::shared_ptr<const PayoffStructure> payoff;
        std::shared_ptr<const ExerciseSchedule> exercise;
        std::shared_ptr<const VolatilitySurface> vol;
        std::shared_ptr<const DiscountCurve> dsc;
        std::shared_ptr<const VolatilitySurface> fxVol;
        double qtoCorr;
        std::size_t nTimeStepsPerYear;
        double nStdDev, nStdDevLimit;
        std::size_t nSpotSteps, nEulerStepsAfterSingularity;
        bool exceptionBarrierNotInGrid;
        double minEulerDomainAfterSingularity;
        double plannedMatrices;
    };
    // Outer solve: fills the grids that are empty, builds dividend jumps,
    // exercise types, coefficients and recovery term, then solves.
    static void computePriceSurface(const OuterSolve& solve, Matrix& priceSurface, Grid1D& logSpotGrid,
                                    Grid1D& spotGrid, Grid1D& timeGrid);
    // Inner solve on given grids and coefficients: the exercise types and
    // values of its steps as given, its conditions at dates put together by
    // conditionsAtDates from the dividends' jumps, its exercise windows read
    // for these grids (none without exercise) and its barriers. When
    // beforeTheJumps is given, it receives the slices at the dividends'
    // nodes just before their jumps (Cache::getSlicesBeforeDividends).
    static void computePriceSurface(const std::string& id, Matrix& priceSurface,
                                    const boost::posix_time::ptime& valDate, const Grid1D& logSpotGrid,
                                    const Grid1D& spotGrid, const Grid1D& timeGrid,
                                    const std::shared_ptr<const BarrierSchedule>& barriers,
                                    const std::shared_ptr<const PayoffStructure>& payoff, const Matrix& diff,
                                    const Matrix& conv, const Matrix& reac, const Matrix& inhom,
                                    const Numerics::FiniteDifference::PdeStepRates& stepRates,
                                    const Matrix& exerciseValues, const std::shared_ptr<const DiscountCurve>& dsc,
                                    const std::vector<Numerics::FiniteDifference::LUType::Type>& luTypes,
                                    const Modifiers& dividendModifiers,
                                    const std::shared_ptr<const DayCounter>& dayCounter, Cache& cache,
                                    std::size_t nEulerStepsAfterSingularity, bool exceptionBarrierNotInGrid,
                                    double minEulerDomainAfterSingularity, Slices* beforeTheJumps = nullptr,
                                    const ExerciseWindows* windows = nullptr);

    // ---- grids ----
    // A node on every event, refined before it; the steps uniform between
    // the events, or, on a surface whose implied volatility changes with the
    // strike, graded towards the valuation date (about as many nodes, steps
    // growing as the square of their count from there). The dates of
    // conditions (ex-dates, observations and rights of exercise on one date,
    // a delivered product's included) are put into that grid as nodes, each
    // after nEulerSteps nodes spanning eulerDomain (the implicit steps that
    // follow the condition backwards).
    static void computeTimeGrid(Grid1D& timeGrid, const boost::posix_time::ptime& valDate,
                                const boost::posix_time::ptime& expiry,
                                const std::shared_ptr<const BarrierSchedule>& barriers,
                                const std::shared_ptr<const VolatilitySurface>& vol, int nTimeStepsPerYear,
                                const std::shared_ptr<const ExerciseSchedule>& exercise, std::size_t nEulerSteps = 0,
                                double eulerDomain = 0.0);
    // Adds the dates of the barriers observed on one date (start = end), a
    // delivered product's included; whether there is one.
    static bool addObservationDates(std::vector<boost::posix_time::ptime>& dates,
                                    const std::shared_ptr<const BarrierSchedule>& barriers);
    // Adds the dates where the exercise in force changes: the dates of the
    // rights on one date (start = end) and the starts and ends of the
    // windows over time, a delivered product's included; whether there is
    // one.
    static bool addExerciseDates(std::vector<boost::posix_time::ptime>& dates,
                                 const std::shared_ptr<const BarrierSchedule>& barriers,
                                 const std::shared_ptr<const ExerciseSchedule>& exercise);
    // The nodes of conditions at dates (dividends, observations, rights of
    // exercise on one date) at the times given, each after the implicit
    // steps that damp its jump or kink (nEulerSteps of them over
    // dampingSpan) and the steps growing from theirs (by 1.5 at 60 steps a
    // year, less on finer grids); events: the grid's target locations, kept.
    static void insertConditionNodes(Grid1D& timeGrid, const std::vector<double>& times,
                                     const std::vector<double>& events, std::size_t nEulerSteps, double upperBound,
                                     int nTimeStepsPerYear);
    // The times (years from valDate) of the conditions at dates before the
    // expiry: ex-dates, observations on one date and the dates where the
    // exercise in force changes, a delivered product's included.
    static std::vector<double> conditionTimes(const boost::posix_time::ptime& valDate,
                                              const boost::posix_time::ptime& expiry,
                                              const std::shared_ptr<const BarrierSchedule>& barriers,
                                              const VolatilitySurface& vol,
                                              const std::shared_ptr<const ExerciseSchedule>& exercise);
    // The span of the implicit steps after a condition t years from the
    // valuation date: the share kDampingShareOfTheTimeToIt / nTimeStepsPerYear
    // of t, at most a sixtieth of the grid's step (1 / nTimeStepsPerYear) and
    // upperBound (minEulerDomainAfterSingularity), at least nEulerSteps of
    // the grid's shortest steps. Their error, of first order in
    // the span, reaches the valuation date damped by the square of the span
    // over t: a span of fixed length (0.1 day) left a right ending hours out
    // (a third of the time to it) with an error that no grid refined, where a
    // span shrinking with the grid's step relative to t keeps second order.
    static double dampingSpan(double upperBound, std::size_t nEulerSteps, int nTimeStepsPerYear, double t);
    // The shortest dampingSpan of the conditions of a solve (upperBound
    // without one): the implicit steps the solve takes after every other
    // change (Pde1D) span at least that.
    static double dampingSpan(const boost::posix_time::ptime& valDate, const boost::posix_time::ptime& expiry,
                              const std::shared_ptr<const BarrierSchedule>& barriers, const VolatilitySurface& vol,
                              int nTimeStepsPerYear, const std::shared_ptr<const ExerciseSchedule>& exercise,
                              std::size_t nEulerSteps, double upperBound);
    // See dampingSpan: 1.5 / 60 of the time to a condition at the default
    // grid (9 minutes of a window ending six hours out); from 4 days out the
    // sixtieth of the step binds, at every grid, and at 60 steps a year
    // minEulerDomainAfterSingularity with it.
    static constexpr double kDampingShareOfTheTimeToIt = 1.5;
    // The spot grid spans x0 -/+ (nStdDev standard deviations of the
    // volatility gridVolatility over T, plus the drift 0.5 (gridVolatility^2 -
    // kMinGridVolatility^2) T when positive), and takes as nodes the critical
    // spots within nStdDevLimit standard deviations of max(1, gridVolatility)
    // or on the grid, and the spots moreNodes likewise. On a smile (smile
    // true) the nodes stand closer around the spot and the spots moreNodes.
    static void computeLogSpotAndSpotGrid(Grid1D& logSpotGrid, Grid1D& spotGrid, double spot,
                                          const std::shared_ptr<const BarrierSchedule>& barriers,
                                          const std::shared_ptr<const PayoffStructure>& payoff, double T,
                                          double nStdDev, double nStdDevLimit, std::size_t nSpotSteps,
                                          double gridVolatility = kMinGridVolatility,
                                          const std::vector<double>& moreNodes = std::vector<double>(),
                                          bool smile = false,
                                          const std::vector<double>& exerciseKinks = std::vector<double>());
    // The spots where the value of exercise has a kink: the kinks of each
    // window's payoff, and the spots where a right to the shares (a
    // conversion) and a right to an amount (a call or a put) are worth the
    // same, whose larger (the holder's) or smaller (the issuer's, capped by
    // the conversion) bends there. Nodes there keep the rights' kinks off the
    // cells: sampled between nodes, a convertible with calls was 0.057 per
    // 100 off at the default grid, its error changing with where the call
    // prices fell among the nodes. With crossingsOnly, only the spots where
    // shares and an amount are worth the same.
    static std::vector<double> exerciseKinkSpots(const ExerciseSchedule& exercise, bool crossingsOnly = false);
    // The product's exercise schedule (none when null) and those of the
    // products its barriers deliver, at any depth: their solves share its
    // grids, which hold their dates and kinks.
    static std::vector<const ExerciseSchedule*> exerciseSchedulesOf(const BarrierSchedule* barriers,
                                                                    const ExerciseSchedule* exercise);
    // exerciseKinkSpots of every schedule of exerciseSchedulesOf.
    static std::vector<double> exerciseKinkSpots(const BarrierSchedule* barriers, const ExerciseSchedule* exercise,
                                                 bool crossingsOnly = false);
    // Where the valuation date's slice (row 0 of a surface) bends under the
    // rights in force on that date. nodes: where a right binds at one of its
    // kink spots held as a node (the value bends there, between the right's
    // value and the rest). cells: where a right exercised at that instant
    // alone (its window ends there) passes between two nodes from the value
    // left by the solve to its bound (today's exercise boundary); sign +1
    // for the holder's floor, -1 for the issuer's cap.
    struct ValuationDateKinks {
        struct Cell {
            std::size_t i;  // the cell from node i to node i + 1
            int sign;
        };
        std::vector<std::size_t> nodes;
        std::vector<Cell> cells;
    };
    static ValuationDateKinks valuationDateKinks(const ExerciseSchedule& exercise,
                                                 const boost::posix_time::ptime& valDate,
                                                 const DayCounter& dayCounter, const Grid1D& logSpotGrid,
                                                 const Grid1D& spotGrid, const Matrix& surface);
    // The volatility the spot grid must span up to T: kMinGridVolatility, or
    // more (up to kMaxGridVolatility) when the surface's implied volatility sigma(t, k) times sqrt(t / T)
    // (the spread of ln S at t measured against T) is larger anywhere within
    // two standard deviations of the forward at t <= T; or, when larger, the
    // implied volatility at T of a strike (a payoff's kink) within nStdDev
    // deviations of the forward at the volatility so found (strikes of no
    // finite volatility are passed over). A strike many deviations out on a
    // short smile lies where the wing's volatility is far above the one near
    // the forward: the grid's end, nStdDev deviations from the spot, stood
    // barely one of the strike's own deviations beyond it, and a one-month
    // put at 70 lost 3 % of its price and 5 % of its theta there.
    static double computeGridVolatility(const boost::posix_time::ptime& valDate, double T,
                                        const VolatilitySurface& vol,
                                        const std::vector<double>& strikes = std::vector<double>(),
                                        double nStdDev = 0.0);
    // The largest implied volatility at T of the strikes within halfWidth of
    // the forward in ln x (0 when there is none).
    static double strikeGridVolatility(const boost::posix_time::ptime& valDate, double T,
                                       const VolatilitySurface& vol, const std::vector<double>& strikes,
                                       double halfWidth);
    static constexpr double kMinGridVolatility = 0.4;
    // The largest grid volatility: that of the largest local variance the
    // engine takes (LocalVolParameters::kMaxLocalVariance, 1000 %).
    static constexpr double kMaxGridVolatility = 10.0;
    // The largest distance in ln S from the spot to a grid end, e^500 about
    // 1.4e217: far enough for any total variance, with every value finite.
    static constexpr double kMaxLogSpotHalfWidth = 500.0;
    // The spot grid of a solve whose spot moved from spot to movedTo (a bump
    // or a later date), as the base grid stands to its spot: every node moved
    // by ln(movedTo / spot) in ln S, but for the payoff's kinks farther than
    // 2 ell from the spot and the barrier levels, held in place: a kink with
    // its neighbourhood of width ell (ell 10 times the move, at least 0.05),
    // from which the nodes pass smoothly to the move; a level at distance d
    // from the spot with the nodes within (d - w) / 2 of it, w = min(ell, d),
    // from which they pass to the move over w. False when a level lies too
    // close to the spot for that; the base grid then serves.
    static bool moveLogSpotGrid(Grid1D& movedLog, Grid1D& movedSpot, const Grid1D& logSpotGrid, double spot,
                                double movedTo, const std::vector<double>& kinks, const std::vector<double>& levels);
    // Nodes whose control volume (midpoint to midpoint in ln S) holds a
    // payoff point take the payoff's mean over it, less that of the linear
    // piece through the node, so that a kink or a jump enters by its mass
    // wherever it lies between the nodes.
    static void averagePayoffAtItsPoints(std::vector<double>& g, const PayoffStructure& payoff,
                                         const Grid1D& logSpotGrid);
    // Whether the surface's implied volatility changes with the strike before
    // the expiry (the time grid is then graded, and spot moves move the grid).
    static bool hasSmile(const boost::posix_time::ptime& valDate, const boost::posix_time::ptime& expiry,
                         const VolatilitySurface& vol);
    static void createUniformIndexSubGrid(std::vector<std::size_t>& indices, double lower, double upper, std::size_t n,
                                          const Grid1D& spotGrid);
    static void getUniformSubIndizes(std::size_t lo, std::size_t hi, std::vector<std::size_t>& indices);

    // ---- coefficients, recovery term and exercise types ----
    // Over each step, one row per step: diff = sigma^2 / 2 (the local
    // volatility over the step's interval, from the growth of the total
    // variance over it, within the limits of LocalVolParameters, also for a
    // flat surface) and conv = -sigma^2 / 2 - rho sigma sigmaFx, one row for
    // all steps when they do not change (a flat surface, no quanto), and reac
    // empty; the engine reads a step's row in both its halves. Over each step, the
    // rates of the curves over the step, ln(D(t_k) / D(t_k+1)) / (t_k+1 - t_k):
    // the reaction -(d + h), the drift r + h - b, and the default intensity h
    // as the scale of the recovery term (none without a survival curve). The
    // convection is fitted on the spot grid (up to its O(h^2)), the drift by
    // its weights, so that the discrete operator grows S at exactly
    // r + h - b - rho sigma sigmaFx: values linear in the spot stay so.
    // localVol: storage for the local volatilities of a surface that is not
    // flat, kept for the next solve.
    static void computePdeCoefficients(Matrix& diff, Matrix& conv, Matrix& reac,
                                       Numerics::FiniteDifference::PdeStepRates& stepRates, Matrix& localVol,
                                       const boost::posix_time::ptime& valDate, double spot, const Grid1D& timeGrid,
                                       const Grid1D& spotGrid, const std::shared_ptr<const VolatilitySurface>& vol,
                                       const std::shared_ptr<const DiscountCurve>& dsc,
                                       const std::shared_ptr<const VolatilitySurface>& fxVol, double qtoCorr);
    // The recovery's value at every time point (the default intensity of the
    // steps scales it); empty (no source) when no intensity is non-zero.
    static void computeInhomogenuousTerm(Matrix& inhom, const boost::posix_time::ptime& valDate,
                                         const Grid1D& timeGrid, std::size_t nS,
                                         const std::shared_ptr<const BarrierSchedule>& barriers,
                                         const std::shared_ptr<const PayoffStructure>& payoff,
                                         const std::shared_ptr<const DayCounter>& dayCounter,
                                         const std::shared_ptr<const DiscountCurve>& dsc,
                                         const std::vector<double>& intensity);
    // The exercise type of every step and the exercise values: a row per
    // step, or one row for every step when the schedule has one window (the
    // windows read here; a solve reads them once for both uses below). A
    // step takes the rights in force over it (RightsAt::StepAfter of its
    // earlier node): the rights on one date before the final time take no
    // step, and a window takes none after its end; there they are
    // conditions at their dates (conditionsAtDates).
    static void setLUType(std::vector<Numerics::FiniteDifference::LUType::Type>& luTypes, Matrix& exerciseValues,
                          const boost::posix_time::ptime& valDate,
                          const std::shared_ptr<const ExerciseSchedule>& exercise,
                          const std::shared_ptr<const DayCounter>& dayCounter, const Grid1D& spotGrid,
                          const Grid1D& timeGrid);
    // The windows of an exercise schedule read once for a grid: each one's
    // times (years from valDate; a window ended before valDate is never in
    // force), whether its right is the holder's, whether it is a single date
    // (start = end), its exercise type and its exercise values at the spots.
    struct ExerciseWindows {
        std::vector<double> start, end;
        std::vector<char> live, holder, oneDate;
        std::vector<Numerics::FiniteDifference::LUType::Type> types;
        std::vector<std::vector<double> > values;
        // Whether window w ends before the final time T: its right is
        // exercised at its end's node (a condition at that date: a change of
        // the slice, then the damping steps) and taken by no step after it.
        bool endsInside(std::size_t w, double T) const;
    };
    static ExerciseWindows exerciseWindowsOf(const ExerciseSchedule& exercise, const boost::posix_time::ptime& valDate,
                                             const DayCounter& dayCounter, const Grid1D& spots);
    // setLUType on the windows of a schedule read for a grid of nS spots.
    static void setLUType(std::vector<Numerics::FiniteDifference::LUType::Type>& luTypes, Matrix& exerciseValues,
                          const ExerciseWindows& windows, std::size_t nS, const Grid1D& timeGrid);
    // When the rights at a time node t are asked for: at the node itself
    // (PdeTimeNodes::inForceAt), just before it (before a change of the slice
    // at t, a dividend's jump), or over the step that leaves it towards later
    // times, which a window ending at t no longer takes
    // (PdeTimeNodes::inForceOver).
    enum class RightsAt { Node, JustBefore, StepAfter };
    // The rights of exercise in force at the time node t as `when` says,
    // whatever the windows' order: the holder's
    // values (the best of their windows') as a floor and the issuer's (the
    // lowest) as a cap, each with the exercise type of its first window in
    // schedule order. Without bounds only the flags and types are set (floor
    // and cap stay empty).
    struct ExerciseRights {
        bool holder = false, issuer = false;
        Numerics::FiniteDifference::LUType::Type holderType = Numerics::FiniteDifference::LUType::Regular;
        Numerics::FiniteDifference::LUType::Type issuerType = Numerics::FiniteDifference::LUType::Regular;
        std::vector<double> floor, cap;
    };
    static ExerciseRights exerciseRightsAt(const ExerciseWindows& windows, double t, bool bounds = true,
                                           RightsAt when = RightsAt::Node);
    // Whether exercising the payoff raises the value to it (the holder's
    // rights: Call, LongStock, Put, Rebate) or lowers it (the issuer's).
    static bool exerciseRaises(const PayoffStructure& payoff);

    // ---- dividends and barriers ----
    // One jump per ex-date node; dividends sharing an ex-date are merged into
    // one jump that takes all of them.
    static void createDividendJumpConditions(Modifiers& modifiers, const boost::posix_time::ptime& valDate,
                                             const boost::posix_time::ptime& expiry, const Grid1D& timeGrid,
                                             const std::shared_ptr<const DayCounter>& dayCounter,
                                             const std::shared_ptr<const DividendTable>& dividends,
                                             const std::shared_ptr<const DiscountCurve>& ir,
                                             const std::shared_ptr<const DiscountCurve>& sc);
    static void computeBoundaryConditions(std::vector<Numerics::FiniteDifference::BoundaryCondition1D>& conditions,
                                          const boost::posix_time::ptime& valDate, const Grid1D& spotGrid,
                                          const Grid1D& timeGrid,
                                          const std::vector<std::shared_ptr<BarrierDefinition> >& barriers,
                                          const std::shared_ptr<const DiscountCurve>& dsc, bool lowerSide,
                                          const std::shared_ptr<const DayCounter>& dayCounter, Cache& cache,
                                          bool exceptionBarrierNotInGrid, CashflowMap& cashflows,
                                          ObservationMap& observations);
    // ---- what happens at a date ----
    // Everything that changes the slice at a time node is put together by
    // conditionsAtDate, in one order at every node (inside the grid and at
    // the final time alike), the order in which the backward solve applies
    // the parts:
    //  1. exercise: the exercise that no step's solve takes (at the final
    //     time the rights in force project the terminal slice,
    //     V = max(floor, min(V, cap)); inside the grid, where the holder's and
    //     the issuer's rights meet, the holder's floor after the step's solve
    //     has taken the issuer's cap);
    //  2. observed: the barriers observed at the date, in turn (lower side,
    //     then upper; on each side the level nearest the spot first);
    //  3. cashflow: the cash flows paid at the date, in turn;
    //  4. dividend: the jump of the dividends going ex at the node (on an
    //     ex-date the observations are read with it as one change,
    //     ObservedDividendJumpModifier, so that the jump they leave keeps the
    //     grid's order; the cash flows, constants, pass through it);
    //  5. beforeJump: the holder's rights just before that jump (at the
    //     final time too, where a window in force up to the expiry meets a
    //     dividend going ex at the expiry instant), under the issuer's cap
    //     where a call is in force too, as the mean over the cell where the
    //     projection crosses the slice.
    // Read forward in time: the exercise that takes the dividend, the
    // dividend, the date's cash flows and observations, then the exercise of
    // the date, so that every product pays its cash flows of the date to
    // whoever holds it then, exercised, called or knocked out there or not.
    typedef std::shared_ptr<const Numerics::FiniteDifference::ExplicitSliceModifier> Change;
    struct DateConditions {
        Change exercise;
        std::vector<std::shared_ptr<const Numerics::FiniteDifference::ObservationModifier> > observed;
        Change cashflow, dividend, beforeJump;
    };
    static Change conditionsAtDate(const DateConditions& date);
    // The date's own change, parts 1 to 3 (exercise, observations, cash
    // flows) in turn: what turns the slice before the node's whole change
    // into the one just before the dividend's jump, the value just after the
    // ex-date, which a knock-in delivering the product takes there.
    static Change changeBeforeTheJump(const DateConditions& date);
    // The changes of the slice at every node of the time grid: the
    // dividends' jumps (one slot per node, or none), the exercise of the
    // windows (none without), the observations and the cash flows. Only the
    // dividends' list itself when there is nothing else. When beforeTheJumps
    // is given, it receives changeBeforeTheJump at every node with a dividend
    // (a slot per node, null elsewhere and where the date has nothing else).
    static Modifiers conditionsAtDates(const Grid1D& timeGrid, const Modifiers& dividends,
                                       const ExerciseWindows* windows, const ObservationMap& observations,
                                       const CashflowMap& cashflows, Modifiers* beforeTheJumps = nullptr);
    // One barrier's window of time indices (first ... last, the first at its
    // start date or the valuation date, the last at its end date) at its
    // spot node.
    struct BarrierWindow {
        std::size_t first, last, barrier, node;
        bool lowerSide;
        // Observed on one date inside a grid of nT times.
        bool onOneDate(std::size_t nT) const { return first == last && first + 1 < nT; }
    };
    // The conditions of one window: Dirichlet conditions over its steps, or,
    // for a barrier observed on one date inside the grid, a change of the
    // slice at that date's node (in observations, after the date's others);
    // a cash flow of the date goes into cashflows.
    static void applyBarrierWindow(std::vector<Numerics::FiniteDifference::BoundaryCondition1D>& conditions,
                                   const BarrierWindow& window, const BarrierDefinition& barrier,
                                   const boost::posix_time::ptime& valDate, const Grid1D& spotGrid,
                                   const Grid1D& timeGrid, const std::shared_ptr<const DiscountCurve>& dsc,
                                   const std::shared_ptr<const DayCounter>& dayCounter, Cache& cache,
                                   CashflowMap& cashflows, ObservationMap& observations);

    // ---- implied volatility ----
    static double costImpliedVol(double target, const boost::posix_time::ptime& valDate, double vol,
                                 const std::shared_ptr<const BarrierSpecification>& spec,
                                 const std::shared_ptr<const ForwardCurve>& fwd,
                                 const std::shared_ptr<const DiscountCurve>& dsc, DayCounter::Type dcType,
                                 const PdePricingParameter& param);
    static double calcImpliedVol(double target, const boost::posix_time::ptime& valDate,
                                 const std::shared_ptr<const BarrierSpecification>& spec,
                                 const std::shared_ptr<const ForwardCurve>& fwd,
                                 const std::shared_ptr<const DiscountCurve>& dsc, const PdePricingParameter& param,
                                 DayCounter::Type dcType, double initialVol);
    static double calcImpliedVol(double target, const boost::posix_time::ptime& valDate,
                                 const std::shared_ptr<const BaseSpecification>& spec,
                                 const MarketDataManager& marketData, const ParameterManager& parameters,
                                 DayCounter::Type dcType);
    // Tolerance of the root search in volatility.
    static constexpr double kImpliedVolTolerance = 1e-8;

    // ---- storage kept for the next solves ----
    // The bytes of the grids' matrices that the process keeps for the next
    // solves, not in use now: the price surfaces, the outer solves'
    // workspaces and the total variances the next solve refills. Pricings
    // one after another keep one set, on whatever threads they ran.
    static double keptGridBytes();

private:
    // One pricing's product, settings and grids: solves the product on a
    // market (bumped or not) into the pricing's surface, on the grids of its
    // first solve, and reads prices off the surface.
    struct Reprice {
        const std::string& id;
        Matrix& surface;
        Grid1D& logSpotGrid;
        Grid1D& spotGrid;
        const BarrierSpecification& spec;
        const PdePricingParameter& param;
        const std::shared_ptr<const VolatilitySurface>& fxVol;
        double qtoCorr;

        // Solves into the surface; returns where a right in force on the
        // solve's valuation date bends row 0 (valuationDateKinks), which
        // priceAt reads row 0 beside.
        // plannedMatrices: see OuterSolve (the base solve's; 0 for the bumped ones).
        ValuationDateKinks solve(const boost::posix_time::ptime& date, double spot, Grid1D& timeGrid,
                                 const std::shared_ptr<const VolatilitySurface>& vol,
                                 const std::shared_ptr<const DiscountCurve>& dsc, double plannedMatrices = 0.0) const;
        // The price at spot x on a row of the surface (row 0: the solve's
        // valuation date, read on one side of each of the kinks that solve
        // returned); a spot outside the grid is refused.
        double priceAt(double x, const ValuationDateKinks& kinks, std::size_t row = 0) const;
        // The price at spot s of a solve on the base grids moved with the
        // spot from S to s (moveLogSpotGrid); the base grids are kept.
        double solveMoved(const boost::posix_time::ptime& date, double S, double s, Grid1D& timeGrid,
                          const std::shared_ptr<const VolatilitySurface>& vol,
                          const std::shared_ptr<const DiscountCurve>& dsc) const;
    };

    // The price spline of the request (after the base solve).
    static void computeSpline(PricingResults& results, const Reprice& reprice, Grid1D& timeGrid,
                              const boost::posix_time::ptime& valDate,
                              const std::shared_ptr<const VolatilitySurface>& vol,
                              const std::shared_ptr<const DiscountCurve>& dsc, double S);
    // Delta and gamma, vega and volga, vanna, rho and theta by bump and
    // reprice on the grids of the base solve (price p at spot S, forward F),
    // the spot bumps on them moved with the spot; theta (laterPrice) on a
    // time grid built from the later date as the base's was.
    static void computeSensitivities(PricingResults& results, const Reprice& reprice, Grid1D& timeGrid,
                                     const boost::posix_time::ptime& valDate,
                                     const std::shared_ptr<const VolatilitySurface>& vol,
                                     const std::shared_ptr<const DiscountCurve>& dsc, const PricingRequest& request,
                                     double S, double F, double p);
    // What every bump of computeSensitivities reprices from: the base solve's
    // grids, date and market, the request, the spot S and the price p.
    struct Bumps {
        const Reprice& reprice;
        Grid1D& timeGrid;
        const boost::posix_time::ptime& valDate;
        const std::shared_ptr<const VolatilitySurface>& vol;
        const std::shared_ptr<const DiscountCurve>& dsc;
        const PricingRequest& request;
        double S, p;
    };
    // Delta and gamma, with the relative spot shift taken and the prices at
    // the raised and the lowered spot, which vanna reuses.
    static void computeDeltaGamma(PricingResults& results, const Bumps& bumps, double& hRel, double& pUp,
                                  double& pDown);
    // Vega and volga; returns the price under the raised volatility and sets
    // pVolDown to the one under the lowered (vanna reuses both).
    static double computeVegaVolga(PricingResults& results, const Bumps& bumps, double& pVolDown);
    // The rates' rhos: of the forward's rate curve, of the discount curve and
    // of the borrow curve, each present.
    static void computeRho(PricingResults& results, const Bumps& bumps);
    // Theta over param.numDaysTimeShift days; on the last day, the price at
    // the expiry at the forward F less today's.
    static void computeTheta(PricingResults& results, const Bumps& bumps, double F);

    // The forward on the next ex-date before the expiry (none without one).
    static std::vector<double> spotsAfterTheNextDividend(const boost::posix_time::ptime& valDate,
                                                         const boost::posix_time::ptime& expiry,
                                                         const VolatilitySurface& vol);
    // The price a day (or days) later for theta, at the spot rolled along
    // its forward: on the base grids moved with the spot, but on the base
    // grids themselves when a dividend goes ex in between (the spot then
    // falls onto the base grid's node at the forward on the ex-date).
    static double laterPrice(const Reprice& reprice, const boost::posix_time::ptime& valDate,
                             const boost::posix_time::ptime& later, double S,
                             const std::shared_ptr<const VolatilitySurface>& vol,
                             const std::shared_ptr<const DiscountCurve>& dsc);
    // The surface moved onto a forward curve whose spot at valDate is spot.
    static std::shared_ptr<const VolatilitySurface> spotBumpedSurface(
        const std::shared_ptr<const VolatilitySurface>& vol, const boost::posix_time::ptime& valDate, double spot);
    // Diagnostic files of the FILE_OUTPUT level, written whole or not at all,
    // as regular files only; a failure is logged and the pricing goes on.
    static void writeDiagnosticFile(const char* name, const Matrix& m);
    static void writeDiagnosticFile(const char* name, const Grid1D& grid);
    // A product closer than this to its expiry is short: delta's spot shift
    // stays on the grid and barriers off the grid are not refused.
    static boost::posix_time::time_duration shortDuration() { return boost::posix_time::hours(12); }

    // ---- memory of the outer solve (LocalVolPdePricerSurfaces.cpp, beside it) ----
    // Storage of the matrices of an outer solve, kept by the process and
    // leased to the next one (on whatever thread it runs): a pricing makes
    // several solves on the same grids, and fresh matrices of this size would
    // cost more in page faults than the solve itself. Outer solves never nest
    // (nested products go through the inner function); solves on threads
    // running at once lease one each.
    // Coefficients of one row (a flat surface) have matrices of their own, so
    // that the solves of a pricing's bumps (on surfaces of a row per step)
    // and its base solve keep theirs.
    struct Workspace {
        Matrix diff, conv, diffOneRow, convOneRow, reac, inhom, exerciseValues, localVol;
        Numerics::FiniteDifference::PdeStepRates stepRates;
        // The grid (time points by spot points) the matrices were filled on.
        std::size_t timePoints = 0, spotPoints = 0;
        // The peak (in values of a double's size) of the outer solves on this
        // storage so far, of which what the storage keeps is the rest.
        double peak = 0.0;
    };
    // The matrices of time points by spot points that a solve holds at its
    // peak: the prices; off a flat surface the local volatilities and the
    // total variances they come from (a dividend period's rows, a column per
    // x-strike: the spot nodes' own and the few cells beyond them); the
    // diffusion and convection unless they are one row for every step; the
    // recovery term under a default intensity; and the exercise values
    // unless one window has one row for every step. Mapping the local
    // volatility onto the spots holds, besides, a period's local variances
    // over its steps, but only until it returns, before the diffusion,
    // convection and prices are allocated: one matrix then in the place of
    // three after, so that it does not raise the peak.
    static double gridMatrices(const VolatilitySurface& vol, const std::shared_ptr<const VolatilitySurface>& fxVol,
                               const std::shared_ptr<const ExerciseSchedule>& exercise);
    // The values of those matrices that a solve over nT time points refills
    // in storage the process keeps from an earlier solve: the price surface
    // and the workspace it leased, and the total variances' matrix, over the
    // same time grid. Storage over another grid is allocated anew.
    static double keptGridValues(const Workspace& work, const Matrix& priceSurface, std::size_t nT);
    // The values (of a double's size) that one solve on nT by nS points
    // holds beside its matrices until it returns: what the solver states it
    // holds (Pde1D::workingValues), the pricer's vectors along the spot grid
    // (the grids, the payoff, the coefficients' rows, a window's and a
    // boundary's values) and the entries of each time point (its two boundary
    // conditions, the time grid's copy and the slice changes).
    static double solveValues(std::size_t nT, std::size_t nS);
    // Gives back, before a solve on nT by nS points allocates, the storage
    // kept over another grid (the price surface's, the workspace's matrices'
    // and the total variances'), so that the solve never holds an old grid's
    // storage beside its own: a grid grown, shrunk or refilled holds its own
    // storage alone.
    static void releaseOtherGrids(Workspace& work, Matrix& priceSurface, std::size_t nT, std::size_t nS);
    // The matrices (counted as gridMatrices counts them) that the solves a
    // request needs on the base grids hold at their peak: the base solve's,
    // and each bumped solve's beside the storage the base solve keeps.
    static double requestMatrices(const PricingRequest& request, const PdePricingParameter& param,
                                  const std::shared_ptr<const VolatilitySurface>& vol,
                                  const std::shared_ptr<const VolatilitySurface>& fxVol,
                                  const std::shared_ptr<const ExerciseSchedule>& exercise,
                                  const boost::posix_time::ptime& valDate, double spot);
    // Checks, before a solve of nT time points by nS spot points allocates,
    // the memory of its `matrices` beyond the storage it reuses, and the
    // local variances it holds beside kept storage unless its coefficients
    // are constant in time. plannedMatrices (a base solve's: requestMatrices
    // on its grid, 0 for the others) checks first the room of every solve of
    // the request at once. The workspace's peak (that of the solves on its
    // storage so far) is raised to this solve's; a solve raises the need
    // only by what it holds beyond it.
    static void requireGridMemory(const std::string& id, Workspace& work, Matrix& priceSurface, std::size_t nT,
                                  std::size_t nS, double matrices, bool constantInTime, std::size_t nTimeStepsPerYear,
                                  std::size_t nSpotSteps, double plannedMatrices);
    // Whether the coefficients are the same over every step: a flat
    // surface without dividends and no quanto drift.
    static bool coefficientsConstantInTime(const VolatilitySurface& vol,
                                           const std::shared_ptr<const VolatilitySurface>& fxVol);
};

}  // namespace Finance
}  // namespace Zureduzad
