// FX option quotes turned into priced European options: strikes against the
// closed forms of the FX delta conventions, Black-76 prices by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/FxForwardCurve.h"
#include "Finance/MarketData/QuoteTableFixtures.h"
#include "Finance/Specification/EuropeanVanillaSpecification.h"
#include "support/ErrorText.h"

// Everything below is local to this file, also when files are compiled in batches.
namespace {
namespace FxOptionInstrumentsTestUnit {

using namespace TessrinTest;
using ZF::EuropeanVanillaSpecification;
using ZF::FxOptionQuoteTable;
typedef std::vector<std::pair<double, double>> Quotes;
typedef std::vector<std::shared_ptr<const ZF::BaseSpecification>> Specs;

const ptime t0 = at(2021, 1, 4);
const double spot = 1.2, rDom = 0.02, rFor = 0.01, rDsc = 0.015;

double normCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }
// The inverse of normCdf by bisection, to the last bit.
double normInv(double p) {
    double lo = -40.0, hi = 40.0;
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        (normCdf(mid) < p ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}
double tau(const ptime& T) { return static_cast<double>((T - t0).total_seconds()) / 86400.0 / 365.0; }

// The quote-currency (domestic) curve as the rates curve, the base-currency
// (foreign) curve as the borrow curve: F = S exp((rDom - rFor) tau).
struct FxMarket {
    std::shared_ptr<const ZF::DiscountCurve> dom =
        std::make_shared<ZF::DiscountCurve>("USD", t0, rDom, ZF::DayCounter::Act365Fixed);
    std::shared_ptr<const ZF::DiscountCurve> fgn =
        std::make_shared<ZF::DiscountCurve>("EUR", t0, rFor, ZF::DayCounter::Act365Fixed);
    std::shared_ptr<const ZF::DiscountCurve> dsc =
        std::make_shared<ZF::DiscountCurve>("DSC", t0, rDsc, ZF::DayCounter::Act365Fixed);
    std::shared_ptr<const ZF::ForwardCurve> fwd(const std::shared_ptr<const ZF::DiscountCurve>& spread = nullptr) const {
        // quote currency, base currency, survival (spread) curve
        return std::make_shared<ZF::FxForwardCurve>(t0, spot, dom, fgn, spread);
    }
    double forward(const ptime& T) const { return spot * std::exp((rDom - rFor) * tau(T)); }
};

// One row of quotes, in the column order of the table.
struct FxRow {
    ptime expiry;
    double atmBid, atmAsk, rr25Bid, rr25Ask, c25Bid, c25Ask, rr10Bid, rr10Ask, c10Bid, c10Ask;
};

std::shared_ptr<DataTable> rows(const std::vector<FxRow>& rs) {
    auto t = std::make_shared<DataTable>("FX_VOL_QUOTES");
    std::vector<ptime> expiries;
    std::vector<std::vector<double>> cols(10);
    for (const FxRow& r : rs) {
        expiries.push_back(r.expiry);
        const double v[] = {r.atmBid, r.atmAsk, r.rr25Bid, r.rr25Ask, r.c25Bid,
                            r.c25Ask, r.rr10Bid, r.rr10Ask, r.c10Bid,  r.c10Ask};
        for (int k = 0; k < 10; ++k) cols[k].push_back(v[k]);
    }
    t->addColumn("EXPIRY", expiries);
    for (int k = 0; k < 10; ++k) t->addColumn(fxOptionQuoteColumns()[k], cols[k]);
    return t;
}

std::shared_ptr<FxOptionQuoteTable> table(const std::shared_ptr<DataTable>& data, const std::string& convexity,
                                          const std::string& delta, double boundary = 0.5,
                                          double refSpot = spot) {
    return std::make_shared<FxOptionQuoteTable>("FX_VOL", t0, refSpot, "EURUSD", "ISSUER",
                                                ZF::SecuritizationLevel::NONE, ZF::Currency(ZF::Currency::USD),
                                                ZF::QuoteCategory::SETTLE, convexity, delta, boundary, data);
}

const EuropeanVanillaSpecification& vanilla(const Specs& specs, std::size_t i) {
    return dynamic_cast<const EuropeanVanillaSpecification&>(*specs.at(i));
}

// Black-76 on the forward, discounted at rDsc.
double black(bool call, double f, double k, double vol, double t) {
    const double s = vol * std::sqrt(t), d1 = std::log(f / k) / s + 0.5 * s, d2 = d1 - s, w = call ? 1.0 : -1.0;
    return std::exp(-rDsc * t) * w * (f * normCdf(w * d1) - k * normCdf(w * d2));
}

const FxRow kRow1Y = {t0 + boost::gregorian::days(365), 0.100, 0.104, 0.010, 0.014, 0.003, 0.004,
                      0.020, 0.026, 0.008, 0.010};

// Plain deltas: the at-the-money strike of the delta-neutral straddle and the
// wing strikes of N(d1) = delta (forward) or exp(-rFor t) N(d1) = delta
// (spot), solved for the strike in closed form.
TEST(FxOptionInstruments, PlainDeltaStrikesMatchTheClosedForms) {
    const FxMarket m;
    struct Case {
        int days;
        double boundary;
        bool spotDelta;
    };
    const Case cases[] = {{365, 0.5, false}, {182, 1.0, true}, {365, 1.0, false}, {730, 3.0, true}};
    for (const Case& c : cases) {
        FxRow row = kRow1Y;
        row.expiry = t0 + boost::gregorian::days(c.days);
        Quotes quotes;
        Specs specs;
        table(rows({row}), "BUT", "RAW", c.boundary)->getQuoteData(quotes, specs, m.dsc, m.fwd());
        ASSERT_EQ(specs.size(), 6u);
        const double t = tau(row.expiry), f = m.forward(row.expiry), df = std::exp(-rFor * t);
        const double atm = 0.5 * (row.atmBid + row.atmAsk);
        EXPECT_NEAR(vanilla(specs, 0).getStrike(), f * std::exp(0.5 * atm * atm * t), 1e-10 * f);
        EXPECT_EQ(vanilla(specs, 1).getStrike(), vanilla(specs, 0).getStrike());
        const double h25 = 0.25 * (row.rr25Bid + row.rr25Ask), c25 = 0.5 * (row.c25Bid + row.c25Ask);
        const double h10 = 0.25 * (row.rr10Bid + row.rr10Ask), c10 = 0.5 * (row.c10Bid + row.c10Ask);
        const double scale = c.spotDelta ? df : 1.0;
        struct Wing {
            double delta, vol;
        };
        const Wing wings[] = {{0.25, atm + h25 + c25}, {-0.25, atm - h25 + c25}, {0.1, atm + h10 + c10},
                              {-0.1, atm - h10 + c10}};
        for (int w = 0; w < 4; ++w) {
            const double s = wings[w].vol * std::sqrt(t);
            // Call: N(d1) = delta/scale; put: N(-d1) = -delta/scale.
            const double d1 = wings[w].delta > 0 ? normInv(wings[w].delta / scale) : -normInv(-wings[w].delta / scale);
            const double strike = f * std::exp(-d1 * s + 0.5 * s * s);
            EXPECT_NEAR(vanilla(specs, 2 + w).getStrike(), strike, 1e-10 * f)
                << "days " << c.days << " wing " << w;
        }
    }
}

// Premium-adjusted deltas: K/F N(d2) (call) and -K/F N(-d2) (put), times
// exp(-rFor t) for spot deltas, are the quoted deltas at the strikes made.
TEST(FxOptionInstruments, PremiumAdjustedStrikesHaveTheQuotedDeltas) {
    const FxMarket m;
    for (int days : {182, 365}) {
        FxRow row = kRow1Y;
        row.expiry = t0 + boost::gregorian::days(days);
        Quotes quotes;
        Specs specs;
        table(rows({row}), "BUT", "PA", 1.0)->getQuoteData(quotes, specs, m.dsc, m.fwd());
        const double t = tau(row.expiry), f = m.forward(row.expiry);
        const double scale = t < 1.0 ? std::exp(-rFor * t) : 1.0;
        const double atm = 0.5 * (row.atmBid + row.atmAsk);
        EXPECT_NEAR(vanilla(specs, 0).getStrike(), f * std::exp(-0.5 * atm * atm * t), 1e-10 * f);
        const double h25 = 0.25 * (row.rr25Bid + row.rr25Ask), c25 = 0.5 * (row.c25Bid + row.c25Ask);
        const double h10 = 0.25 * (row.rr10Bid + row.rr10Ask), c10 = 0.5 * (row.c10Bid + row.c10Ask);
        const double deltas[] = {0.25, -0.25, 0.1, -0.1};
        const double vols[] = {atm + h25 + c25, atm - h25 + c25, atm + h10 + c10, atm - h10 + c10};
        for (int w = 0; w < 4; ++w) {
            const double k = vanilla(specs, 2 + w).getStrike(), s = vols[w] * std::sqrt(t);
            const double d2 = std::log(f / k) / s - 0.5 * s;
            const double delta = deltas[w] > 0 ? k / f * normCdf(d2) : -k / f * normCdf(-d2);
            EXPECT_NEAR(scale * delta, deltas[w], 1e-10) << "days " << days << " wing " << w;
            // The call strike is the one above the strike of the largest delta.
            if (deltas[w] > 0) {
                EXPECT_GT(k, f * std::exp(-0.5 * s * s));
            }
        }
    }
}

// The six options of a row in order, their ids, and Black-76 bid and ask
// prices at the quoted volatilities; rows in table order.
TEST(FxOptionInstruments, OptionsIdsAndPrices) {
    const FxMarket m;
    FxRow second = kRow1Y;
    second.expiry = at(2021, 7, 5);
    Quotes quotes(3, {1.0, 1.0});
    Specs specs(2);
    table(rows({kRow1Y, second}), "BUT", "RAW")->getQuoteData(quotes, specs, m.dsc, m.fwd());
    ASSERT_EQ(specs.size(), 12u);
    ASSERT_EQ(quotes.size(), 12u);
    const bool calls[] = {true, false, true, false, true, false};
    for (std::size_t r = 0; r < 2; ++r) {
        const FxRow& row = r == 0 ? kRow1Y : second;
        const double t = tau(row.expiry), f = m.forward(row.expiry);
        const double bidVols[] = {row.atmBid,
                                  row.atmBid,
                                  row.atmBid + 0.5 * row.rr25Bid + row.c25Bid,
                                  row.atmBid - 0.5 * row.rr25Ask + row.c25Bid,
                                  row.atmBid + 0.5 * row.rr10Bid + row.c10Bid,
                                  row.atmBid - 0.5 * row.rr10Ask + row.c10Bid};
        const double askVols[] = {row.atmAsk,
                                  row.atmAsk,
                                  row.atmAsk + 0.5 * row.rr25Ask + row.c25Ask,
                                  row.atmAsk - 0.5 * row.rr25Bid + row.c25Ask,
                                  row.atmAsk + 0.5 * row.rr10Ask + row.c10Ask,
                                  row.atmAsk - 0.5 * row.rr10Bid + row.c10Ask};
        const std::string prefix = "EURUSD_" + boost::gregorian::to_iso_string(row.expiry.date());
        for (std::size_t o = 0; o < 6; ++o) {
            const auto& spec = vanilla(specs, 6 * r + o);
            const double k = spec.getStrike();
            EXPECT_EQ(spec.getOptionType(), calls[o] ? ZF::OptionType::Call : ZF::OptionType::Put);
            EXPECT_EQ(spec.getExpiry(), row.expiry);
            const std::string head = prefix + (calls[o] ? "_EC" : "_EP");
            const std::string& id = spec.getObjectId();
            ASSERT_EQ(id.compare(0, head.size(), head), 0) << id;
            EXPECT_EQ(std::strtod(id.c_str() + head.size(), nullptr), k) << id;  // 17 digits give the double back
            EXPECT_NEAR(quotes[6 * r + o].first, black(calls[o], f, k, bidVols[o], t), 1e-13);
            EXPECT_NEAR(quotes[6 * r + o].second, black(calls[o], f, k, askVols[o], t), 1e-13);
            EXPECT_LT(quotes[6 * r + o].first, quotes[6 * r + o].second);
        }
    }
}

// The worked id: EURUSD, expiry 15 January 2021, a call at 1.25; with no
// rate curves and a zero at-the-money volatility the strike is the spot.
TEST(FxOptionInstruments, WorkedIdAndVolatilityFloor) {
    const FxMarket m;
    const auto flatFwd = std::make_shared<ZF::FxForwardCurve>(t0, 1.25, nullptr, nullptr, nullptr);
    FxRow row{at(2021, 1, 15), 0.0, 0.0, 0.0, 0.0, 0.05, 0.05, 0.0, 0.0, 0.05, 0.05};
    Quotes quotes;
    Specs specs;
    table(rows({row}), "BUT", "RAW", 0.5, 1.25)->getQuoteData(quotes, specs, m.dsc, flatFwd);
    EXPECT_EQ(specs[0]->getObjectId(), "EURUSD_20210115_EC1.25");
    EXPECT_EQ(specs[1]->getObjectId(), "EURUSD_20210115_EP1.25");
    // A zero volatility is priced at the floor 1e-10.
    EXPECT_NEAR(quotes[0].first, black(true, 1.25, 1.25, 1e-10, tau(row.expiry)), 1e-15);
    EXPECT_GT(quotes[0].first, 0.0);

    // A negative bid volatility of the 25-delta put is priced at 1e-10: its
    // discounted intrinsic value.
    FxRow skewed = kRow1Y;
    skewed.atmBid = 0.02;
    skewed.rr25Ask = 0.06;
    table(rows({skewed}), "BUT", "RAW")->getQuoteData(quotes, specs, m.dsc, m.fwd());
    const double k = vanilla(specs, 3).getStrike(), t = tau(skewed.expiry), f = m.forward(skewed.expiry);
    ASSERT_LT(skewed.atmBid - 0.5 * skewed.rr25Ask + skewed.c25Bid, 0.0);
    EXPECT_NEAR(quotes[3].first, std::exp(-rDsc * t) * std::max(k - f, 0.0), 1e-15);
}

// Zero risk reversals and convexities: every wing is priced at the ATM
// volatilities; a spread curve changes no strike.
TEST(FxOptionInstruments, FlatSmileAndSpreadCurve) {
    const FxMarket m;
    const FxRow flat{kRow1Y.expiry, 0.09, 0.11, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    Quotes quotes, spreadQuotes;
    Specs specs, spreadSpecs;
    const auto t = table(rows({flat}), "BUT", "RAW");
    t->getQuoteData(quotes, specs, m.dsc, m.fwd());
    const double tt = tau(flat.expiry), f = m.forward(flat.expiry);
    for (std::size_t o = 2; o < 6; ++o) {
        const double k = vanilla(specs, o).getStrike();
        const bool call = o % 2 == 0;
        EXPECT_NEAR(quotes[o].first, black(call, f, k, 0.09, tt), 1e-13);
        EXPECT_NEAR(quotes[o].second, black(call, f, k, 0.11, tt), 1e-13);
    }
    const auto spread = std::make_shared<ZF::DiscountCurve>("SPREAD", t0, 0.03, ZF::DayCounter::Act365Fixed);
    t->getQuoteData(spreadQuotes, spreadSpecs, m.dsc, m.fwd(spread));
    for (std::size_t o = 0; o < 6; ++o)
        EXPECT_NEAR(vanilla(spreadSpecs, o).getStrike(), vanilla(specs, o).getStrike(), 1e-14);
}

// Strangle quotes are the strangle's volatility itself; butterflies are
// spreads over the at-the-money volatility. A strangle table quoting
// ATM + butterfly therefore makes the options of the butterfly table.
TEST(FxOptionInstruments, StranglesAreReadAsStrangles) {
    const FxMarket m;
    FxRow strangles = kRow1Y;
    strangles.c25Bid += kRow1Y.atmBid;
    strangles.c25Ask += kRow1Y.atmAsk;
    strangles.c10Bid += kRow1Y.atmBid;
    strangles.c10Ask += kRow1Y.atmAsk;
    Quotes butQuotes, stgQuotes, sameNumbers;
    Specs butSpecs, stgSpecs, sameSpecs;
    for (const char* delta : {"RAW", "PA"}) {
        table(rows({kRow1Y}), "BUT", delta)->getQuoteData(butQuotes, butSpecs, m.dsc, m.fwd());
        table(rows({strangles}), "STG", delta)->getQuoteData(stgQuotes, stgSpecs, m.dsc, m.fwd());
        table(rows({strangles}), "BUT", delta)->getQuoteData(sameNumbers, sameSpecs, m.dsc, m.fwd());
        for (std::size_t o = 0; o < 6; ++o) {
            EXPECT_NEAR(vanilla(stgSpecs, o).getStrike(), vanilla(butSpecs, o).getStrike(), 1e-13) << delta << o;
            EXPECT_NEAR(stgQuotes[o].first, butQuotes[o].first, 1e-13);
            EXPECT_NEAR(stgQuotes[o].second, butQuotes[o].second, 1e-13);
        }
        // The same numbers read as butterflies give other wing strikes.
        for (std::size_t o = 2; o < 6; ++o) EXPECT_NE(sameSpecs[o]->getObjectId(), butSpecs[o]->getObjectId());
    }
}

TEST(FxOptionInstruments, EmptyTablesAndMissingCurves) {
    const FxMarket m;
    Quotes quotes(2);
    Specs specs(2);
    table(rows({}), "BUT", "RAW")->getQuoteData(quotes, specs, m.dsc, m.fwd());
    EXPECT_TRUE(quotes.empty());
    EXPECT_TRUE(specs.empty());
    const auto t = table(rows({kRow1Y}), "BUT", "RAW");
    EXPECT_EQ(messageOf([&] { t->getQuoteData(quotes, specs, nullptr, m.fwd()); }),
              "Exception FxOptionQuoteTable::getQuoteData(): no discount curve given!");
    EXPECT_EQ(messageOf([&] { t->getQuoteData(quotes, specs, m.dsc, nullptr); }),
              "Exception FxOptionQuoteTable::getQuoteData(): no forward curve given!");
}

}  // namespace FxOptionInstrumentsTestUnit
}  // namespace
