// Option quotes generated from a known SSVI surface, written out here on its
// own: the smile w(k) = theta / 2 (1 + rho phi k + sqrt((phi k + rho)^2 + 1 -
// rho^2)), phi = eta / (theta^gamma (1 + theta)^(1 - gamma)), and Black-76
// prices of calls (strike above the forward) and puts (below), on a market
// without dividends so that the x-strike is K / F.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/Currency.h"
#include "Finance/Definition/DayCounter.h"
#include "Finance/Definition/Issuer.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/EquityForwardCurve.h"
#include "Finance/MarketData/EquityOptionQuoteTable.h"
#include "Finance/MarketData/QuoteCategory.h"
#include "Utilities/DataTable.h"

namespace SsviQuoteFixture {

namespace ZF = Zureduzad::Finance;
using boost::posix_time::ptime;

inline ptime calDate() { return boost::posix_time::time_from_string("2025-01-06 00:00:00"); }

inline double normCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }
inline double black(double K, double T, double F, double sigma, bool call) {
    const double sd = sigma * std::sqrt(T);
    const double d1 = std::log(F / K) / sd + 0.5 * sd, d2 = d1 - sd;
    return call ? F * normCdf(d1) - K * normCdf(d2) : K * normCdf(-d2) - F * normCdf(-d1);
}

struct Ssvi {
    double rho = -0.4, eta = 0.8, gamma = 0.45;
    std::vector<double> atmVols{0.24, 0.22, 0.21, 0.2};
    std::vector<int> days{91, 182, 365, 730};

    double phi(double theta) const { return eta / (std::pow(theta, gamma) * std::pow(1.0 + theta, 1.0 - gamma)); }
    // Total implied variance at log x-strike k of expiry i (years T).
    double w(std::size_t i, double T, double k) const {
        const double theta = atmVols[i] * atmVols[i] * T;
        const double p = phi(theta);
        return theta / 2.0 * (1.0 + rho * p * k + std::sqrt((p * k + rho) * (p * k + rho) + 1.0 - rho * rho));
    }
};

struct Market {
    std::shared_ptr<ZF::EquityForwardCurve> fwd;
    std::shared_ptr<ZF::DiscountCurve> dsc;
};

inline Market market(double spot = 100.0) {
    Market m;
    auto ir = std::make_shared<ZF::DiscountCurve>("IR", calDate(), 0.03, ZF::DayCounter::Act365Fixed);
    auto bc = std::make_shared<ZF::DiscountCurve>("BC", calDate(), 0.01, ZF::DayCounter::Act365Fixed);
    m.fwd = std::make_shared<ZF::EquityForwardCurve>(calDate(), spot, ir, bc, nullptr, nullptr, false);
    m.dsc = std::make_shared<ZF::DiscountCurve>("DSC", calDate(), 0.025, ZF::DayCounter::Act365Fixed);
    return m;
}

inline std::vector<ptime> expiries(const Ssvi& s) {
    std::vector<ptime> e;
    for (int d : s.days) e.push_back(calDate() + boost::posix_time::hours(24 * d));
    return e;
}

// The rows of a quote table: per expiry the moneyness grid, bid = price -
// halfSpread and ask = price + halfSpread (halfSpread 0: bid = ask = price).
struct Rows {
    std::vector<ptime> expiry;
    std::vector<double> strike, isCall, isEuropean, bid, ask, calib;

    void add(const ptime& e, double K, bool call, double price, double halfSpread, double european = 1.0,
             double calibQuote = 1.0) {
        expiry.push_back(e);
        strike.push_back(K);
        isCall.push_back(call ? 1.0 : 0.0);
        isEuropean.push_back(european);
        bid.push_back(price - halfSpread);
        ask.push_back(price + halfSpread);
        calib.push_back(calibQuote);
    }
    std::shared_ptr<ZF::EquityOptionQuoteTable> table(const std::string& id = "QUOTES") const {
        auto t = std::make_shared<Zureduzad::Utilities::DataTable>(id);
        t->addColumn("EXPIRY", expiry);
        t->addColumn("STRIKE", strike);
        t->addColumn("IS_CALL", isCall);
        t->addColumn("IS_EUROPEAN", isEuropean);
        t->addColumn("BID", bid);
        t->addColumn("ASK", ask);
        t->addColumn("CALIB_QUOTE", calib);
        return std::make_shared<ZF::EquityOptionQuoteTable>(id, calDate(), 100.0, "UDL", "ISSUER",
                                                            ZF::SecuritizationLevel::SENIOR_UNSECURED,
                                                            ZF::Currency("EUR"), ZF::QuoteCategory::SETTLE, t);
    }
};

// The European price of strike K at expiry i under the SSVI surface.
inline double ssviPrice(const Ssvi& s, const Market& m, std::size_t i, double K, bool call) {
    const ptime e = expiries(s)[i];
    const double T = ZF::DayCounter(ZF::DayCounter::Act365Fixed).yf(calDate(), e);
    const double F = m.fwd->value(calDate(), e), DF = m.dsc->value(calDate(), e);
    const double sigma = std::sqrt(s.w(i, T, std::log(K / F)) / T);
    return DF * black(K, T, F, sigma, call);
}

// nStrikes European quotes per expiry with moneyness from lo to hi: calls
// at and above the forward, puts below.
inline Rows ssviRows(const Ssvi& s, const Market& m, std::size_t nStrikes = 9, double lo = 0.7, double hi = 1.3,
                     double halfSpread = 0.0) {
    Rows rows;
    const auto e = expiries(s);
    for (std::size_t i = 0; i < e.size(); ++i) {
        const double F = m.fwd->value(calDate(), e[i]);
        for (std::size_t j = 0; j < nStrikes; ++j) {
            const double K = F * (lo + (hi - lo) * static_cast<double>(j) / static_cast<double>(nStrikes - 1));
            const bool call = K >= F;
            rows.add(e[i], K, call, ssviPrice(s, m, i, K, call), halfSpread);
        }
    }
    return rows;
}

}  // namespace SsviQuoteFixture
