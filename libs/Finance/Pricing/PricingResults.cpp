#include "Finance/Pricing/PricingResults.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include <boost/algorithm/string/case_conv.hpp>

#include "Numerics/Grid/Grid1D.h"
#include "Numerics/Interpolation/InterpolationMonotoneSpline1D.h"
#include "Utilities/Exception.h"
#include "Utilities/TextCase.h"
#include "Utilities/Log.h"

namespace Zureduzad {
namespace Finance {

using Utilities::DataTable;

namespace {

const char* const kTypeNames[] = {"PRICE",           "CLEAN_PRICE",      "DELTA",           "GAMMA",
                                  "VEGA",            "VOLGA",            "VANNA",           "RHO",
                                  "THETA",           "SPOT",             "FORWARD",         "DIV_RATE",
                                  "BORROW_RATE",     "FUNDING_RATE",     "DISCOUNT_FACTOR", "IMPLIED_VOL",
                                  "N_SPOT_POINTS",   "N_TIME_POINTS",    "TRAILING_MIN_BID", "TRAILING_MAX_ASK",
                                  "MACAULAY_DURATION", "YTM",            "CONVEXITY"};
constexpr int kTypeCount = sizeof(kTypeNames) / sizeof(kTypeNames[0]);

const std::string kSeparator = "__";

// " for A, B" naming the factors of an entry, leaving out the empty ones, so
// that a missing price reads "PRICE found" and a missing rho "RHO for EUR-OIS".
std::string forFactors(const std::string& factor1, const std::string& factor2) {
    if (factor1.empty() || factor2.empty()) {
        const std::string& named = factor1.empty() ? factor2 : factor1;
        return named.empty() ? "" : " for " + named;
    }
    return " for " + factor1 + ", " + factor2;
}

// The first five cells shared by both export tables.
void addIdentityColumns(DataTable& table) {
    table.addColumn("listentry_id", DataTable::STRING);
    table.addColumn("request_id", DataTable::STRING);
    table.addColumn("val_date", DataTable::DATE);
    table.addColumn("currency", DataTable::STRING);
    table.addColumn("isin", DataTable::STRING);
}

}  // namespace

PricingResults::ResultKey::ResultKey(const std::string& key) {
    const auto p1 = key.find(kSeparator);
    type = fromString(key.substr(0, p1));
    if (p1 == std::string::npos) return;
    const auto p2 = key.find(kSeparator, p1 + 2);
    factor1 = key.substr(p1 + 2, p2 == std::string::npos ? std::string::npos : p2 - p1 - 2);
    factor2 = p2 == std::string::npos ? std::string() : key.substr(p2 + 2);
}

PricingResults::PricingResults() = default;

std::string PricingResults::toString(const ResultType& type) {
    const int n = static_cast<int>(type);
    if (n < 0 || n >= kTypeCount) ZUR_THROW("Unknown ResultType");
    return kTypeNames[n];
}

PricingResults::ResultType PricingResults::fromString(const std::string& text) {
    const std::string upper = boost::algorithm::to_upper_copy(text);
    for (int i = 0; i < kTypeCount; ++i)
        if (upper == kTypeNames[i]) return static_cast<ResultType>(i);
    ZUR_THROW("Cannot interpret " << upper << " as ResultType" << Utilities::acceptedValues(kTypeNames, true));
}

std::string PricingResults::makeKey(ResultType type, const std::string& factor1, const std::string& factor2) {
    return toString(type) + kSeparator + factor1 + kSeparator + factor2;
}

void PricingResults::set(ResultType type, const std::string& factor1, const std::string& factor2, double value) {
    const std::string key = makeKey(type, factor1, factor2);
    const auto found = results_.find(key);
    if (type == RHO && found != results_.end()) {
        found->second.first += value;
        return;
    }
    results_[key] = ValueError(value, 0.0);
}

void PricingResults::set(ResultType type, const std::string& factor1, const std::string& factor2,
                         const ValueError& value) {
    const std::string key = makeKey(type, factor1, factor2);
    const auto found = results_.find(key);
    if (type == RHO && found != results_.end()) {
        found->second.first += value.first;
        found->second.second += std::abs(value.second);
        return;
    }
    results_[key] = value;
}

PricingResults::ValueError PricingResults::getFull(ResultType type, const std::string& factor1,
                                                   const std::string& factor2) const {
    const auto found = results_.find(makeKey(type, factor1, factor2));
    if (found == results_.end()) {
        const std::string why = whyMissing();
        const std::string factors = forFactors(factor1, factor2);
        if (why.empty()) ZUR_THROW("No result of type " << toString(type) << factors << " found.");
        // The reason the record has no such entry comes first: a failed
        // pricing's cause, an expired instrument.
        ZUR_THROW(why.substr(1) << " So there is no result of type " << toString(type) << factors << ".");
    }
    return found->second;
}

std::string PricingResults::whyMissing() const {
    if (message_.empty()) return "";
    return " " + (insId_.empty() ? std::string() : insId_ + ": ") + message_;
}

double PricingResults::get(ResultType type, const std::string& factor1, const std::string& factor2) const {
    return getFull(type, factor1, factor2).first;
}

void PricingResults::setPrice(double price) {
    set(PRICE, "", "", price);
    set(CLEAN_PRICE, "", "", price);
}
void PricingResults::setCleanPrice(double price) { set(CLEAN_PRICE, "", "", price); }
void PricingResults::setTheta(double theta) { set(THETA, "", "", theta); }
void PricingResults::setImpliedVol(double vol) { set(IMPLIED_VOL, "", "", vol); }
void PricingResults::setDiscountFactor(double df) { set(DISCOUNT_FACTOR, "", "", df); }
void PricingResults::setMacaulayDuration(double duration) { set(MACAULAY_DURATION, "", "", duration); }
void PricingResults::setNSpotPoints(std::size_t n) { set(N_SPOT_POINTS, "", "", static_cast<double>(n)); }
void PricingResults::setNTimePoints(std::size_t n) { set(N_TIME_POINTS, "", "", static_cast<double>(n)); }
void PricingResults::setForward(const std::string& udlId, double forward) { set(FORWARD, udlId, "", forward); }
void PricingResults::setDelta(const std::string& udlId, double delta) { set(DELTA, udlId, "", delta); }
void PricingResults::setRho(const std::string& curveId, double rho) { set(RHO, curveId, "", rho); }

double PricingResults::getPrice() const { return get(PRICE, "", ""); }
double PricingResults::getPriceStdError() const { return getFull(PRICE, "", "").second; }
double PricingResults::getCleanPrice() const { return get(CLEAN_PRICE, "", ""); }
double PricingResults::getTheta() const { return get(THETA, "", ""); }
double PricingResults::getMacaulayDuration() const { return get(MACAULAY_DURATION, "", ""); }
double PricingResults::getYTM() const { return get(YTM, "", ""); }
double PricingResults::getConvexity() const { return get(CONVEXITY, "", ""); }
double PricingResults::getForward(const std::string& udlId) const { return get(FORWARD, udlId, ""); }
double PricingResults::getRho(const std::string& curveId) const { return get(RHO, curveId, ""); }
double PricingResults::getSpot() const { return get(SPOT, "", ""); }
double PricingResults::getSpot(const std::string& udlId) const { return get(SPOT, udlId, ""); }

void PricingResults::multiply(ValueError& entry, double factor, ResultType type) {
    const int n = static_cast<int>(type);
    if (n <= THETA) {
        entry.first *= factor;
        entry.second *= std::abs(factor);
    } else if (n >= MACAULAY_DURATION) {
        ZUR_LOG(WARNING) << "PricingResults::multiplyFactor: Unknown result type: " << n;
    }
}

void PricingResults::add(ValueError& target, const ValueError& source, double weight, ResultType type) {
    const int n = static_cast<int>(type);
    if (n <= THETA) {
        target.first += weight * source.first;
        target.second += std::abs(weight) * source.second;
    } else if (n <= IMPLIED_VOL) {
        if (std::abs(target.first) < 1e-10)
            target.first = source.first;
        else if (std::abs(target.first - source.first) > 1e-10)
            target.first = -1.0;
        target.second = 0.0;
    } else if (n <= N_TIME_POINTS) {
        target = ValueError(-1.0, 0.0);
    } else {
        ZUR_LOG(WARNING) << "PricingResults::add: Unknown result type: " << n;
    }
}

void PricingResults::applyShareRatio(double ratio) {
    for (auto& entry : results_) multiply(entry.second, ratio, ResultKey(entry.first).type);
    if (splineResults_) {
        auto scaled = std::make_shared<SplineResults>(*splineResults_);
        for (double& y : scaled->y) y *= ratio;
        splineResults_ = scaled;
    }
}

void PricingResults::aggregateResults(const std::vector<double>& weights, const std::vector<PricingResults>& results) {
    if (results.empty()) return;
    ZUR_ASSERT(weights.size() == results.size(), "PricingResults::aggregateResults(): " << results.size()
                                                     << " results need as many weights, got " << weights.size());
    for (const auto& r : results) {
        ZUR_ASSERT(Currency(r.curr_).toString() == curr_,
                   "PricingResults::aggregateResults(): Equal currencies are required!");
        for (const auto& s : r.results_) ResultKey(s.first);  // a key that names no type fails before any change
    }
    // A record without a spline enters the sum of splines with its price.
    const auto hasSpline = [](const PricingResults& r) { return r.splineResults_ && !r.splineResults_->x.empty(); };
    if (std::any_of(results.begin(), results.end(), hasSpline))
        for (const auto& r : results)
            if (!hasSpline(r)) r.getPrice();

    for (std::size_t i = 0; i < results.size(); ++i) {
        volCalibDate_ = results[i].volCalibDate_;
        for (const auto& s : results[i].results_) {
            auto& target = results_.emplace(s.first, ValueError(0.0, 0.0)).first->second;
            add(target, s.second, weights[i], ResultKey(s.first).type);
        }
    }

    double lower = -1.0;
    double upper = 1e11;
    std::size_t n = 0;
    for (const auto& r : results) {
        if (!hasSpline(r)) continue;
        lower = std::max(lower, r.splineResults_->x.front());
        upper = std::min(upper, r.splineResults_->x.back());
        n = r.splineResults_->x.size();
    }
    if (n == 0) return;

    const Numerics::Grid::Grid1D grid(n, lower + 1e-10, upper - 1e-10);
    std::vector<double> sum(n, 0.0);
    for (std::size_t i = 0; i < results.size(); ++i) {
        const auto& spline = results[i].splineResults_;
        if (hasSpline(results[i])) {
            const Numerics::Interpolation::InterpolationMonotoneSpline1D interp(spline->x, spline->y);
            for (std::size_t k = 0; k < n; ++k) sum[k] += weights[i] * interp.compute(grid[k]);
        } else {
            const double price = results[i].getPrice();
            for (double& s : sum) s += weights[i] * price;
        }
    }
    auto aggregated = std::make_shared<SplineResults>();
    aggregated->x.resize(n);
    for (std::size_t k = 0; k < n; ++k) aggregated->x[k] = grid[k];
    aggregated->y = sum;
    splineResults_ = aggregated;
}

void PricingResults::get1stD(std::map<std::string, ValueError>& out, ResultType type) const {
    out.clear();
    for (const auto& e : results_) {
        const ResultKey key(e.first);
        if (key.type == type) out[key.factor1] = e.second;
    }
}

void PricingResults::get1stD(std::map<std::string, double>& out, ResultType type) const {
    out.clear();
    for (const auto& e : results_) {
        const ResultKey key(e.first);
        if (key.type == type) out[key.factor1] = e.second.first;
    }
}

void PricingResults::get2ndD(std::map<std::pair<std::string, std::string>, double>& out, ResultType type) const {
    out.clear();
    for (const auto& e : results_) {
        const ResultKey key(e.first);
        if (key.type == type) out[std::make_pair(key.factor1, key.factor2)] = e.second.first;
    }
}

void PricingResults::get2ndD(std::map<std::pair<std::string, std::string>, ValueError>& out, ResultType type) const {
    out.clear();
    for (const auto& e : results_) {
        const ResultKey key(e.first);
        if (key.type == type) out[std::make_pair(key.factor1, key.factor2)] = e.second;
    }
}

std::shared_ptr<DataTable> PricingResults::getResultData(const std::string& requestId) const {
    auto table = std::make_shared<DataTable>();
    addIdentityColumns(*table);
    table->addColumn("result_type", DataTable::STRING);
    table->addColumn("factor1", DataTable::STRING);
    table->addColumn("factor2", DataTable::STRING);
    table->addColumn("val", DataTable::DOUBLE);
    table->addColumn("message", DataTable::STRING);
    auto row = [&](const std::string& type, const std::string& f1, const std::string& f2, double value) {
        table->addRow({objId_, requestId, calcDate_, curr_, insId_, type, f1, f2, value, message_});
    };
    if (results_.empty()) {
        row("NULL", "NULL", "NULL", std::numeric_limits<double>::max());
        return table;
    }
    for (const auto& e : results_) {
        const ResultKey key(e.first);
        row(toString(key.type), key.factor1, key.factor2, e.second.first);
    }
    row("FX_SPOT", "NULL", "NULL", fxRate_);
    return table;
}

std::shared_ptr<DataTable> PricingResults::getSplineResultData(const std::string& requestId) const {
    auto table = std::make_shared<DataTable>();
    addIdentityColumns(*table);
    table->addColumn("file_content", DataTable::STRING);
    if (!splineResults_) return table;
    const auto& spline = *splineResults_;
    ZUR_ASSERT(spline.x.size() == spline.y.size(), "PricingResults: the price spline has " << spline.x.size()
                                                       << " spot levels but " << spline.y.size() << " prices");
    const std::size_t n = spline.x.size();

    auto firstOf = [this](ResultType type) {
        for (const auto& e : results_)
            if (ResultKey(e.first).type == type) return e.second.first;
        return -1.0;
    };
    const double fwdSpotDiff = firstOf(FORWARD) - firstOf(SPOT);

    DataTable splineTable;
    splineTable.addColumn("ISIN", DataTable::STRING);
    splineTable.addColumn("VOL_CALIB_DATE", DataTable::DATE);
    splineTable.addColumn("FWD_SPOT_DIFF", DataTable::DOUBLE);
    splineTable.addColumn("n", DataTable::DOUBLE);
    for (std::size_t i = 0; i < n; ++i) splineTable.addColumn("x" + std::to_string(i), DataTable::DOUBLE);
    for (std::size_t i = 0; i < n; ++i) splineTable.addColumn("y" + std::to_string(i), DataTable::DOUBLE);
    std::vector<boost::any> cells{insId_, volCalibDate_, fwdSpotDiff, static_cast<double>(n)};
    cells.insert(cells.end(), spline.x.begin(), spline.x.end());
    cells.insert(cells.end(), spline.y.begin(), spline.y.end());
    splineTable.addRow(cells);
    std::ostringstream csv;
    splineTable.writeCSV(csv, ";", false, "%Y-%m-%d %H:%M:%S");

    table->addRow({objId_, requestId, calcDate_, curr_, insId_, csv.str()});
    return table;
}

void PricingResults::requireFinite(const std::string& what) {
    std::size_t bad = 0;
    std::string firstKey;
    ValueError firstValue;
    for (auto entry = results_.begin(); entry != results_.end();) {
        if (std::isfinite(entry->second.first) && std::isfinite(entry->second.second)) {
            ++entry;
            continue;
        }
        if (bad++ == 0 || entry->first == makeKey(PRICE, "", "")) {
            firstKey = entry->first;
            firstValue = entry->second;
        }
        entry = results_.erase(entry);
    }
    if (bad == 0) return;
    ZUR_THROW(what << " gave results that are not finite numbers: " << firstKey << " = " << firstValue.first
                   << " (standard error " << firstValue.second << ")"
                   << (bad > 1 ? " and " + std::to_string(bad - 1) + " more" : std::string())
                   << "; an input of extreme magnitude leaves the pricing without meaning, and no such result is "
                      "returned.");
}

void PricingResults::checkKeys() const {
    for (const auto& entry : results_) ResultKey{entry.first};
}

void PricingResults::checkFinite() const {
    for (const auto& entry : results_) {
        ZUR_REQUIRE(std::isfinite(entry.second.first) && std::isfinite(entry.second.second),
                    "PricingResults " << objId_ << ": the result " << entry.first << " holds " << entry.second.first
                                      << " (standard error " << entry.second.second
                                      << "); a result must be a finite number");
    }
    ZUR_REQUIRE(std::isfinite(fxRate_),
                "PricingResults " << objId_ << ": fxRate_ holds " << fxRate_ << "; it must be a finite number");
}

}  // namespace Finance
}  // namespace Zureduzad
