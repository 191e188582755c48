#include "Finance/Calibration/YieldCurveBootstrapper.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <map>
#include <utility>

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Calibration/BootstrapInstrumentFromSpec.h"
#include "Finance/MarketData/DiscountCurveShifted.h"
#include "Finance/Pricing/DepositPricer.h"
#include "Finance/Pricing/FxSwapPricer.h"
#include "Finance/Pricing/InterestRateFuturePricer.h"
#include "Finance/Pricing/InterestRateSwapPricer.h"
#include "Finance/Specification/DepositSpecification.h"
#include "Finance/Specification/FxSwapSpecification.h"
#include "Finance/Specification/InterestRateBasisSwapSpecification.h"
#include "Finance/Specification/InterestRateFutureSpecification.h"
#include "Finance/Specification/InterestRateSwapSpecification.h"
#include "Numerics/Optimization/Brent.h"
#include "Utilities/Exception.h"
#include "Utilities/Log.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;
using Numerics::Extrapolation::ExtrapolationType;
using Numerics::Interpolation::InterpolationType;
using Numerics::Optimization::Brent;

namespace {

const double kBootstrapLowerNode = 1e-5;
const double kBootstrapUpperNode = 5.0;
const std::uint64_t kBootstrapMaxBrentIterations = 100;
const double kBootstrapFirstSweepTolerance = 1e-5;
const double kBootstrapMeasureBump = 1e-6;

// End date -> (quote, instrument or specification), ascending; a date occurs
// once and lies after the calculation date.
template <class Item>
std::map<ptime, std::pair<double, Item>> bootstrapPillars(const ptime& calcDate, const std::vector<Item>& items,
                                                          const std::vector<double>& quotes,
                                                          const std::function<ptime(const Item&)>& endDate) {
    ZUR_ASSERT(quotes.size() == items.size(), "Number of quotes does not equal number of instruments.");
    std::map<ptime, std::pair<double, Item>> pillars;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!items[i]) ZUR_THROW("Bootstrap input " << i << " is empty");
        if (!std::isfinite(quotes[i])) ZUR_THROW("Quote " << i << " for bootstrapping is not a finite number");
        const ptime date = endDate(items[i]);
        const std::string iso = boost::posix_time::to_iso_string(date);
        // A node on or before the calculation date cannot be fixed by a quote:
        // the curve is 1 there by construction.
        if (date.is_special() || date <= calcDate)
            ZUR_THROW("Bootstrapping with an instrument ending on or before the calculation date is not possible: "
                      << iso);
        if (pillars.count(date))
            ZUR_THROW("Bootstrapping with instruments having same end date is not implemented yet: " << iso);
        pillars.emplace(date, std::make_pair(quotes[i], items[i]));
        ZUR_LOG(DEBUG) << "Expiry " << iso << " added to the yield curve dates!";
    }
    return pillars;
}

// The curve under construction while its nodes are solved: one object whose
// node values are replaced for every trial, so that a trial builds no new
// curve (and draws no new UUID). The curve returned is a fresh DiscountCurve.
class BootstrapTrialCurve : public DiscountCurve {
public:
    using DiscountCurve::DiscountCurve;
    void setNodeValues(const std::vector<double>& values) {
        data_.data["DF"].dV = values;
        init();
    }
};

// Brent on [1e-5, 5] for f = 0; raises when it does not converge.
double bootstrapSolve(const boost::function<double(double)>& f, double tol, double start, std::uint64_t& nEval) {
    double root = start;
    std::uint64_t nIter = 0;
    if (Brent::solve(f, kBootstrapMaxBrentIterations, 0.0, kBootstrapLowerNode, kBootstrapUpperNode, tol, root, nIter,
                     nEval) != 0)
        ZUR_THROW("Could not bootstrap yield curve. Brent did not converge.");
    return root;
}

// The quote of one pillar's instrument as a function of the node being solved
// alone, on a log-linear curve: every discount factor of the built curve is
// then exp(a + w ln x), with a and w fixed by the other nodes. prepare reads the
// instrument's quote form once per solve; the root function evaluates
// (n0 + sum n_i x^(w_i)) / (d0 + sum d_j x^(v_j)) - quote and allocates nothing.
class PillarRoot {
public:
    // times: the years of the form's dates from the calculation date; nodeTimes
    // and nodeValues: the nodes 0 .. m of the curve; k the node solved.
    // False where a date lies outside what the interpolation reaches (before
    // the first node, or after the last without extrapolation) or the quote's
    // denominator cannot move away from 0: the instrument is then repriced in full.
    bool prepare(const BootstrapQuoteForm& form, const std::vector<double>& times,
                 const std::vector<double>& nodeTimes, const std::vector<double>& nodeValues, std::size_t m,
                 std::size_t k, ExtrapolationType extrapolation, double quote) {
        quote_ = quote;
        logs_.resize(m + 1);
        for (std::size_t i = 0; i <= m; ++i) logs_[i] = std::log(nodeValues[i]);
        const std::size_t nDates = times.size();
        dateA_.resize(nDates);
        dateW_.resize(nDates);
        for (std::size_t d = 0; d < nDates; ++d) {
            const double t = times[d];
            std::size_t i1 = 0, i2 = 0;
            double w1 = 1.0, w2 = 0.0;
            if (!(t >= 0.0)) return false;
            if (t < nodeTimes[m]) {
                // The cell [T_i1, T_i2] holding t.
                i2 = static_cast<std::size_t>(std::upper_bound(nodeTimes.begin(), nodeTimes.begin() + m + 1, t) -
                                              nodeTimes.begin());
                i1 = i2 - 1;
                const double inv = 1.0 / (nodeTimes[i2] - nodeTimes[i1]);
                w1 = (nodeTimes[i2] - t) * inv;
                w2 = (t - nodeTimes[i1]) * inv;
            } else if (t == nodeTimes[m]) {
                i1 = i2 = m;
            } else if (extrapolation == Numerics::Extrapolation::LINEARLOG) {
                i1 = m - 1;
                i2 = m;
                const double s = (t - nodeTimes[m - 1]) / (nodeTimes[m] - nodeTimes[m - 1]);
                w1 = 1.0 - s;
                w2 = s;
            } else if (extrapolation == Numerics::Extrapolation::CONSTANT_DF) {
                // The last node's zero rate held: ln P(t) = ln P(T_m) t / T_m.
                i1 = i2 = m;
                w1 = t / nodeTimes[m];
            } else {
                return false;
            }
            double a = 0.0, w = 0.0;
            (i1 == k ? w : a) += w1 * (i1 == k ? 1.0 : logs_[i1]);
            if (i2 != i1) (i2 == k ? w : a) += w2 * (i2 == k ? 1.0 : logs_[i2]);
            dateA_[d] = a;
            dateW_[d] = w;
        }
        num0_ = den0_ = 0.0;
        num_.clear();
        den_.clear();
        bool anyDenominator = false;
        for (const BootstrapQuoteForm::Term& term : form.getTerms()) {
            double a = 0.0, w = 0.0;
            for (std::uint32_t j = 0; j < term.count; ++j) {
                a += term.factors[j].power * dateA_[term.factors[j].date];
                w += term.factors[j].power * dateW_[term.factors[j].date];
            }
            const double c = term.count == 0 ? term.coefficient : term.coefficient * std::exp(a);
            anyDenominator = anyDenominator || term.denominator;
            if (w == 0.0)
                (term.denominator ? den0_ : num0_) += c;
            else
                (term.denominator ? den_ : num_).push_back(Power{c, w});
        }
        if (!anyDenominator) den0_ = 1.0;
        return den_.size() > 0 || (std::fabs(den0_) > 0.0 && std::isfinite(den0_));
    }

    double operator()(double x) const {
        const double l = std::log(x);
        double num = num0_, den = den0_;
        for (const Power& p : num_) num += p.c * std::exp(p.w * l);
        for (const Power& p : den_) den += p.c * std::exp(p.w * l);
        return num / den - quote_;
    }

    // Room for the largest form, so that no solve allocates.
    void reserve(std::size_t dates, std::size_t terms, std::size_t nodes) {
        dateA_.reserve(dates);
        dateW_.reserve(dates);
        num_.reserve(terms);
        den_.reserve(terms);
        logs_.reserve(nodes);
    }

private:
    struct Power {
        double c, w;
    };
    std::vector<double> logs_, dateA_, dateW_;
    std::vector<Power> num_, den_;
    double num0_ = 0.0, den0_ = 1.0, quote_ = 0.0;
};

typedef std::shared_ptr<const BootstrapInstrument> BootstrapInstrumentPtr;
typedef YieldCurveBootstrapper::CurveBuilder CurveBuilder;

// One bootstrap of the instrument form: the pillars in date order with their
// quotes, the curves the instruments read besides the one being built, the
// quote forms that let a node be solved without repricing, and the nodes
// found so far. The sweeps move the node values in place.
class BootstrapSweeps {
public:
    BootstrapSweeps(const ptime& calcDate, const std::string& curveId, DayCounter::Type dcType,
                    std::shared_ptr<const DiscountCurve> baseCurve, const YieldCurveBootstrapper::Curves& curves,
                    const std::map<ptime, std::pair<double, BootstrapInstrumentPtr>>& pillars)
        : calcDate_(calcDate),
          curveId_(curveId),
          dcType_(dcType),
          baseCurve_(std::move(baseCurve)),
          pillarList_(pillars.begin(), pillars.end()),
          n_(pillarList_.size()) {
        // The instruments find their curves by id, the first of an id winning: a
        // curve of the id being built must not hide the trial curve.
        for (const auto& curve : curves)
            if (curve && curve->getObjectId() != curveId) others_.push_back(curve);
        const DayCounter dc(dcType);
        yfs_.assign(n_ + 1, 0.0);
        for (std::size_t k = 1; k <= n_; ++k) yfs_[k] = dc.yf(calcDate, pillarList_[k - 1].first);
        readQuoteForms(dc);
    }

    // The curve of the id being built from node values and dates, over the base curve when there is one.
    std::shared_ptr<DiscountCurve> build(const std::vector<double>& nodeValues, const std::vector<ptime>& nodeDates,
                                         InterpolationType it, ExtrapolationType et) const {
        auto own = std::make_shared<DiscountCurve>(curveId_, calcDate_, nodeDates, nodeValues, dcType_, it, et);
        if (!baseCurve_) return own;
        return std::make_shared<DiscountCurveShifted>(curveId_, own, baseCurve_);
    }
    std::shared_ptr<DiscountCurve> build(InterpolationType it, ExtrapolationType et) const {
        return build(values_, dates_, it, et);
    }

    // Without a base curve the trials reuse one curve object per node layout.
    CurveBuilder trialBuilder(const std::vector<ptime>& nodeDates, InterpolationType it, ExtrapolationType et) const {
        if (baseCurve_)
            return [this, nodeDates, it, et](const std::vector<double>& v) { return build(v, nodeDates, it, et); };
        auto trial = std::make_shared<BootstrapTrialCurve>(curveId_, calcDate_, nodeDates,
                                                           std::vector<double>(nodeDates.size(), 1.0), dcType_, it, et);
        return [trial](const std::vector<double>& v) -> std::shared_ptr<DiscountCurve> {
            trial->setNodeValues(v);
            return trial;
        };
    }
    CurveBuilder trialBuilder(InterpolationType it, ExtrapolationType et) const { return trialBuilder(dates_, it, et); }

    // First sweep: each node solved log-linearly on the nodes up to it.
    void firstSweep() {
        const boost::function<double(double)> rootFunction = [this](double x) { return root_(x); };
        for (std::size_t k = 1; k <= n_; ++k) {
            dates_.push_back(pillarList_[k - 1].first);
            values_.push_back(values_.back());
            std::uint64_t nEval = 0;
            if (prepare(k, k, Numerics::Extrapolation::LINEARLOG)) {
                values_[k] = bootstrapSolve(rootFunction, kBootstrapFirstSweepTolerance, values_[k], nEval);
                continue;
            }
            const std::vector<ptime> datesNow(dates_);
            const CurveBuilder builder =
                trialBuilder(datesNow, Numerics::Interpolation::LINEARLOG, Numerics::Extrapolation::LINEARLOG);
            const std::vector<double> valuesNow(values_);
            const BootstrapInstrumentPtr& instrument = pillarList_[k - 1].second.second;
            const double quote = pillarList_[k - 1].second.first;
            values_[k] = bootstrapSolve(
                [&](double x) {
                    return YieldCurveBootstrapper::computeError2(x, calcDate_, builder, others_, valuesNow, k,
                                                                 instrument, quote);
                },
                kBootstrapFirstSweepTolerance, values_[k], nEval);
        }
    }

    // One refinement pass: every node solved again on the full curve; the
    // number of evaluations of the quotes.
    std::uint64_t refine(const CurveBuilder& fullBuilder, bool passesLogLinear, ExtrapolationType extraType,
                         double tolerance) {
        const boost::function<double(double)> rootFunction = [this](double x) { return root_(x); };
        std::uint64_t evaluations = 0;
        for (std::size_t k = 1; k <= n_; ++k) {
            const BootstrapInstrumentPtr& instrument = pillarList_[k - 1].second.second;
            const double quote = pillarList_[k - 1].second.first;
            const double tol = 0.1 * tolerance * values_[k] * yfs_[k];
            std::uint64_t nEval = 0;
            if (passesLogLinear && prepare(k, n_, extraType)) {
                values_[k] = bootstrapSolve(rootFunction, tol, values_[k], nEval);
                evaluations += nEval;
                continue;
            }
            const std::vector<double> valuesNow(values_);
            values_[k] = bootstrapSolve(
                [&](double x) {
                    return YieldCurveBootstrapper::computeError2(x, calcDate_, fullBuilder, others_, valuesNow, k,
                                                                 instrument, quote);
                },
                tol, values_[k], nEval);
            evaluations += nEval;
        }
        return evaluations;
    }

    // The largest change of a zero rate that one Newton step on its
    // node would make. A value that is not a number (a flat or broken
    // model quote) is no convergence.
    double measure(const CurveBuilder& fullBuilder, bool passesLogLinear, ExtrapolationType extraType) {
        double measure = 0.0;
        for (std::size_t k = 1; k <= n_; ++k) {
            const BootstrapInstrumentPtr& instrument = pillarList_[k - 1].second.second;
            const double quote = pillarList_[k - 1].second.first;
            const bool fast = passesLogLinear && prepare(k, n_, extraType);
            const double e0 = fast ? root_(values_[k])
                                   : YieldCurveBootstrapper::computeError2(values_[k], calcDate_, fullBuilder, others_,
                                                                           values_, k, instrument, quote);
            const double e1 =
                fast ? root_(values_[k] + kBootstrapMeasureBump)
                     : YieldCurveBootstrapper::computeError2(values_[k] + kBootstrapMeasureBump, calcDate_, fullBuilder,
                                                             others_, values_, k, instrument, quote);
            const double d = (e1 - e0) / kBootstrapMeasureBump;
            const double e = std::fabs(-e0 / (yfs_[k] * d * values_[k]));
            if (std::isnan(e) || std::isinf(e)) return std::numeric_limits<double>::infinity();
            if (e > measure) measure = e;
        }
        return measure;
    }

private:
    // The instruments' quotes written out in this curve's discount factors, read
    // once: a node is then solved on its own instrument alone. Without a base
    // curve only; an instrument that has no form, or whose form raises, is
    // repriced in full (and raises there as it always did).
    void readQuoteForms(const DayCounter& dc) {
        forms_.resize(n_ + 1);
        formTimes_.resize(n_ + 1);
        std::size_t maxDates = 0, maxTerms = 0;
        for (std::size_t k = 1; k <= n_; ++k) {
            BootstrapQuoteForm& form = forms_[k];
            form.reset(calcDate_);
            if (baseCurve_) {
                form.refuse();
                continue;
            }
            try {
                pillarList_[k - 1].second.second->getQuoteForm(calcDate_, others_, curveId_, form);
            } catch (const std::exception&) {
                form.refuse();
            }
            if (!form.isUsable()) continue;
            for (const ptime& d : form.getDates()) formTimes_[k].push_back(dc.yf(calcDate_, d));
            maxDates = std::max(maxDates, form.getDates().size());
            maxTerms = std::max(maxTerms, form.getTerms().size());
        }
        nodeTimes_.assign(1, 0.0);
        nodeTimes_.insert(nodeTimes_.end(), yfs_.begin() + 1, yfs_.end());
        root_.reserve(maxDates, maxTerms, n_ + 1);
    }

    // Node k solved on the nodes 0 .. m of the log-linear curve with the given extrapolation.
    bool prepare(std::size_t k, std::size_t m, ExtrapolationType extrapolation) {
        return forms_[k].isUsable() && root_.prepare(forms_[k], formTimes_[k], nodeTimes_, values_, m, k, extrapolation,
                                                     pillarList_[k - 1].second.first);
    }

    const ptime& calcDate_;
    const std::string& curveId_;
    DayCounter::Type dcType_;
    std::shared_ptr<const DiscountCurve> baseCurve_;
    std::vector<std::pair<ptime, std::pair<double, BootstrapInstrumentPtr>>> pillarList_;
    std::size_t n_;
    YieldCurveBootstrapper::Curves others_;
    std::vector<double> yfs_;
    std::vector<BootstrapQuoteForm> forms_;
    std::vector<std::vector<double>> formTimes_;
    std::vector<double> nodeTimes_;
    PillarRoot root_;
    std::vector<ptime> dates_{calcDate_};
    std::vector<double> values_{1.0};
};

}  // namespace

double YieldCurveBootstrapper::computeError2(double x, const ptime& calcDate, const CurveBuilder& builder,
                                             Curves curves, const std::vector<double>& nodeValues, std::size_t index,
                                             const std::shared_ptr<const BootstrapInstrument>& instrument,
                                             double quote) {
    std::vector<double> values(nodeValues);
    values.at(index) = x;
    curves.push_back(builder(values));
    return instrument->getQuote(calcDate, std::move(curves)) - quote;
}

std::shared_ptr<DiscountCurve> YieldCurveBootstrapper::compute(const ptime& calcDate, const std::string& curveId,
                                                               const Instruments& instruments,
                                                               const std::vector<double>& quotes, const Curves& curves,
                                                               DayCounter::Type dcType, InterpolationType interType,
                                                               ExtrapolationType extraType,
                                                               const std::string& baseCurveName, double tolerance,
                                                               std::uint64_t maxPasses, std::uint64_t* passesRun) {
    typedef std::shared_ptr<const BootstrapInstrument> Instrument;
    const auto pillars = bootstrapPillars<Instrument>(calcDate, instruments, quotes,
                                                      [](const Instrument& i) { return i->getEndDate(); });
    // The refinement passes stop once the measure is at or below the
    // tolerance; with a tolerance of 0 or below (or not a number) they would
    // run to "no convergence" in all but exact cases, so it is refused here,
    // also when no pass is asked for.
    if (!(tolerance > 0.0) || !std::isfinite(tolerance))
        ZUR_THROW("Bootstrap tolerance must be a finite number above 0, not " << tolerance);

    std::shared_ptr<const DiscountCurve> baseCurve;
    if (!baseCurveName.empty()) {
        for (const auto& curve : curves)
            if (curve && curve->getObjectId() == baseCurveName) baseCurve = curve;
        if (!baseCurve) ZUR_THROW("Base curve " << baseCurveName << " not provided to bootstrapper");
    }
    BootstrapSweeps sweeps(calcDate, curveId, dcType, baseCurve, curves, pillars);
    sweeps.firstSweep();

    const bool passesLogLinear = interType == Numerics::Interpolation::LINEARLOG;
    const CurveBuilder fullBuilder = sweeps.trialBuilder(interType, extraType);
    double measure = 0.0;
    std::uint64_t pass = 0;
    if (maxPasses != 0) {
        for (;;) {
            if (!(measure > tolerance) && pass != 0) break;
            const std::uint64_t evaluations = sweeps.refine(fullBuilder, passesLogLinear, extraType, tolerance);
            measure = sweeps.measure(fullBuilder, passesLogLinear, extraType);
            ZUR_LOG(DEBUG) << "pass " << pass << ", max diff: " << measure << ", evaluations: " << evaluations;
            ++pass;
            if (pass == maxPasses) break;
        }
    }
    if (passesRun) *passesRun = pass;
    if (measure > tolerance) ZUR_THROW("Could not bootstrap yield curve - no convergence");
    return sweeps.build(interType, extraType);
}

// ---- specification form ----

ptime YieldCurveBootstrapper::getEndDate(const std::shared_ptr<const BaseSpecification>& specification) {
    if (std::dynamic_pointer_cast<const InterestRateSwapSpecification>(specification) ||
        std::dynamic_pointer_cast<const DepositSpecification>(specification) ||
        std::dynamic_pointer_cast<const FxSwapSpecification>(specification))
        return specification->getExpiry();
    if (const auto future = std::dynamic_pointer_cast<const InterestRateFutureSpecification>(specification))
        return future->getRateEndDate();
    ZUR_THROW("Unknown Product");
}

double YieldCurveBootstrapper::getQuote(const ptime& calcDate,
                                        const std::shared_ptr<const BaseSpecification>& specification,
                                        const std::shared_ptr<const DiscountCurve>& curve,
                                        const std::shared_ptr<const DiscountCurve>& discountCurve,
                                        const std::shared_ptr<const DiscountCurve>& basisCurve) {
    const auto& param = BootstrapInstrumentFromSpec::defaultSwapParameter();
    const auto& fixings = BootstrapInstrumentFromSpec::noFixings();
    const auto& discounting = discountCurve ? discountCurve : curve;
    if (const auto basis = std::dynamic_pointer_cast<const InterestRateBasisSwapSpecification>(specification)) {
        if (!basisCurve) ZUR_THROW("Missing basis curve for pricing basis swap");
        return InterestRateSwapPricer::computeBasisSpread(calcDate, discounting, curve, basisCurve,
                                                          basis->getReceiveLeg(), basis->getPayLeg(),
                                                          basis->getSpreadLeg(), fixings, param);
    }
    if (const auto swap = std::dynamic_pointer_cast<const InterestRateSwapSpecification>(specification))
        return InterestRateSwapPricer::computeSwapRate(calcDate, discounting, curve, swap->getFloatLeg(),
                                                       swap->getFixedLeg(), fixings, param);
    if (const auto fxSwap = std::dynamic_pointer_cast<const FxSwapSpecification>(specification)) {
        if (!discountCurve) ZUR_THROW("Missing domestic discount curve for fx swap");
        return FxSwapPricer::computeFxSwapSpread(calcDate, discountCurve, curve, fxSwap);
    }
    if (const auto deposit = std::dynamic_pointer_cast<const DepositSpecification>(specification))
        return DepositPricer::impliedSimplyCompoundedRate(calcDate, curve, nullptr, deposit);
    if (const auto future = std::dynamic_pointer_cast<const InterestRateFutureSpecification>(specification))
        return InterestRateFuturePricer::impliedSimplyCompoundedRate(calcDate, curve, nullptr, future);
    ZUR_THROW("Unknown Product");
}

double YieldCurveBootstrapper::computeError(double x, const ptime& calcDate,
                                            const std::shared_ptr<const DiscountCurve>& discountCurve,
                                            const std::shared_ptr<const DiscountCurve>& basisCurve,
                                            const std::vector<ptime>& nodeDates, const std::vector<double>& nodeValues,
                                            DayCounter::Type dcType,
                                            const std::shared_ptr<const BaseSpecification>& specification,
                                            double quote) {
    std::vector<double> values(nodeValues);
    values.back() = x;
    const auto curve = std::make_shared<const DiscountCurve>("bootstrappedYC", calcDate, nodeDates, values, dcType,
                                                             Numerics::Interpolation::LINEARLOG,
                                                             Numerics::Extrapolation::NONE);
    return getQuote(calcDate, specification, curve, discountCurve, basisCurve) - quote;
}

std::shared_ptr<DiscountCurve> YieldCurveBootstrapper::compute(const ptime& calcDate, const std::string& curveId,
                                                               DayCounter::Type dcType,
                                                               const Specifications& specifications,
                                                               const std::vector<double>& quotes,
                                                               const std::shared_ptr<const DiscountCurve>& discountCurve,
                                                               const std::shared_ptr<const DiscountCurve>& basisCurve) {
    typedef std::shared_ptr<const BaseSpecification> Specification;
    const auto pillars =
        bootstrapPillars<Specification>(calcDate, specifications, quotes, [](const Specification& s) { return getEndDate(s); });
    // Without a pillar there is no rate to extrapolate.
    if (pillars.empty()) ZUR_THROW("Bootstrapping needs at least one specification");
    const DayCounter dc(dcType);
    std::vector<ptime> dates{calcDate};
    std::vector<double> values{1.0};
    for (const auto& pillar : pillars) {
        dates.push_back(pillar.first);
        values.push_back(values.back());
        const std::vector<ptime> datesNow(dates);
        const std::vector<double> valuesNow(values);
        const Specification& spec = pillar.second.second;
        const double quote = pillar.second.first;
        std::uint64_t nEval = 0;
        values.back() = bootstrapSolve(
            [&](double x) {
                return computeError(x, calcDate, discountCurve, basisCurve, datesNow, valuesNow, dcType, spec, quote);
            },
            kBootstrapFirstSweepTolerance, values.back(), nEval);
        if (Log<Output2FILE>::messageLevel_ >= DEBUG) {
            const auto tmp = std::make_shared<const DiscountCurve>("tmp", calcDate, dates, values, dcType,
                                                                   Numerics::Interpolation::LINEARLOG,
                                                                   Numerics::Extrapolation::NONE);
            const double fitted = getQuote(calcDate, spec, tmp, discountCurve, basisCurve);
            ZUR_LOG(DEBUG) << "Bootstrapping for Expiry " << boost::posix_time::to_iso_string(pillar.first)
                           << " successful!";
            ZUR_LOG(DEBUG) << "DF: " << values.back() << " ClassName: " << spec->getClassName() << " Quote: " << quote
                           << " Fitted Value: " << fitted;
        }
    }
    // A flat continuously compounded zero rate beyond the last pillar, to 150 years.
    const double rate = -std::log(values.back()) / dc.yf(calcDate, dates.back());
    const ptime far(calcDate.date() + boost::gregorian::months(1800), calcDate.time_of_day());
    dates.push_back(far);
    values.push_back(std::exp(-dc.yf(calcDate, far) * rate));
    if (!basisCurve)
        return std::make_shared<DiscountCurve>(curveId, calcDate, dates, values, dcType,
                                               Numerics::Interpolation::LINEARLOG, Numerics::Extrapolation::NONE);
    for (std::size_t i = 0; i < dates.size(); ++i) {
        const double basisFactor = basisCurve->value(calcDate, dates[i]);
        if (basisFactor == 0.0) ZUR_THROW("Basis Cureve discount factor is equal to zero.");
        values[i] /= basisFactor;
    }
    const auto divided = std::make_shared<const DiscountCurve>(curveId, calcDate, dates, values, dcType,
                                                               Numerics::Interpolation::LINEARLOG,
                                                               Numerics::Extrapolation::NONE);
    return std::make_shared<DiscountCurveShifted>(curveId, basisCurve, divided);
}

}  // namespace Finance
}  // namespace Zureduzad
