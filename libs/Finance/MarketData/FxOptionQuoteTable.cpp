#include "Finance/MarketData/FxOptionQuoteTable.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include <boost/date_time/gregorian/gregorian.hpp>

#include "Finance/Definition/DayCounter.h"
#include "Finance/MarketData/VolatilitySurface.h"
#include "Finance/Pricing/Black76Pricer.h"
#include "Finance/Pricing/PricingParameter.h"
#include "Finance/Pricing/PricingRequest.h"
#include "Finance/Pricing/PricingResults.h"
#include "Finance/Specification/EuropeanVanillaSpecification.h"
#include "Finance/Utils/FxOptionTools.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;
using Utilities::DataTable;

namespace {
const char* const kQuoteColumns[] = {"ATM_BID",      "ATM_ASK",      "25D-SKEW-BID", "25D-SKEW-ASK", "25D-CONV-BID",
                                     "25D-CONV-ASK", "10D-SKEW-BID", "10D-SKEW-ASK", "10D-CONV-BID", "10D-CONV-ASK"};

// The id of an FX option: underlying, expiry date, kind suffix and strike.
std::string fxOptionInstrumentId(const std::string& udlId, const ptime& expiry, const char* suffix, double strike) {
    char strikeText[64];
    std::snprintf(strikeText, sizeof strikeText, "%.*g", 17, strike);
    return udlId + "_" + boost::gregorian::to_iso_string(expiry.date()) + suffix + strikeText;
}

// Discount factor of a curve of the forward curve; 1 without the curve.
double fxCurveFactor(const std::shared_ptr<const DiscountCurve>& curve, const ptime& from, const ptime& to) {
    return curve ? curve->value(from, to) : 1.0;
}

// The quote columns of the table, read once for all rows.
struct FxQuoteColumns {
    const DataTable::Column& atmBid;
    const DataTable::Column& atmAsk;
    const DataTable::Column& skew25Bid;
    const DataTable::Column& skew25Ask;
    const DataTable::Column& conv25Bid;
    const DataTable::Column& conv25Ask;
    const DataTable::Column& skew10Bid;
    const DataTable::Column& skew10Ask;
    const DataTable::Column& conv10Bid;
    const DataTable::Column& conv10Ask;
};

FxQuoteColumns fxQuoteColumns(const DataTable& table) {
    return FxQuoteColumns{table["ATM_BID"],      table["ATM_ASK"],      table["25D-SKEW-BID"], table["25D-SKEW-ASK"],
                          table["25D-CONV-BID"], table["25D-CONV-ASK"], table["10D-SKEW-BID"], table["10D-SKEW-ASK"],
                          table["10D-CONV-BID"], table["10D-CONV-ASK"]};
}

struct FxQuotedOption {
    OptionType::Type type;
    double delta;  // 0: at the money
    double strikeVol;
    double bidVol;
    double askVol;
};

// The six options quoted by row i: the at-the-money call and put, and the
// 25- and 10-delta calls and puts of the risk reversals and the butterflies
// (spreads over the at-the-money volatility) or strangles (the wing levels).
std::array<FxQuotedOption, 6> fxQuotedOptions(const FxQuoteColumns& c, std::size_t i, bool butterflies) {
    const double atmMid = (c.atmBid.dV[i] + c.atmAsk.dV[i]) * 0.5;
    // The at-the-money part of the wing volatilities: of the strikes
    // (mid), of the bid and of the ask prices.
    const double wingAtm = butterflies ? atmMid : 0.0;
    const double wingAtmBid = butterflies ? c.atmBid.dV[i] : 0.0;
    const double wingAtmAsk = butterflies ? c.atmAsk.dV[i] : 0.0;
    const double h25 = (c.skew25Bid.dV[i] + c.skew25Ask.dV[i]) * 0.5 * 0.5;
    const double c25 = (c.conv25Bid.dV[i] + c.conv25Ask.dV[i]) * 0.5;
    const double h10 = (c.skew10Bid.dV[i] + c.skew10Ask.dV[i]) * 0.5 * 0.5;
    const double c10 = (c.conv10Bid.dV[i] + c.conv10Ask.dV[i]) * 0.5;
    return {{
        {OptionType::Call, 0.0, atmMid, c.atmBid.dV[i], c.atmAsk.dV[i]},
        {OptionType::Put, 0.0, atmMid, c.atmBid.dV[i], c.atmAsk.dV[i]},
        {OptionType::Call, 0.25, wingAtm + h25 + c25, wingAtmBid + 0.5 * c.skew25Bid.dV[i] + c.conv25Bid.dV[i],
         wingAtmAsk + 0.5 * c.skew25Ask.dV[i] + c.conv25Ask.dV[i]},
        {OptionType::Put, -0.25, wingAtm - h25 + c25, wingAtmBid - 0.5 * c.skew25Ask.dV[i] + c.conv25Bid.dV[i],
         wingAtmAsk - 0.5 * c.skew25Bid.dV[i] + c.conv25Ask.dV[i]},
        {OptionType::Call, 0.1, wingAtm + h10 + c10, wingAtmBid + 0.5 * c.skew10Bid.dV[i] + c.conv10Bid.dV[i],
         wingAtmAsk + 0.5 * c.skew10Ask.dV[i] + c.conv10Ask.dV[i]},
        {OptionType::Put, -0.1, wingAtm - h10 + c10, wingAtmBid - 0.5 * c.skew10Ask.dV[i] + c.conv10Bid.dV[i],
         wingAtmAsk - 0.5 * c.skew10Bid.dV[i] + c.conv10Ask.dV[i]},
    }};
}

}  // namespace

FxOptionQuoteTable::FxOptionQuoteTable() : spotDeltaBoundary_(0.0) {}

FxOptionQuoteTable::FxOptionQuoteTable(const std::string& objId, const ptime& refDate, double refSpot,
                                       const std::string& udlId, const std::string& issuer,
                                       const SecuritizationLevel& secLvl, const Currency& currency,
                                       QuoteCategory::Enum quoteCategory, const std::string& convexityType,
                                       const std::string& deltaType, const double& spotDeltaBoundary,
                                       const std::shared_ptr<const DataTable>& data)
    : QuoteTable(objId, refDate, refSpot, udlId, issuer, secLvl, currency, quoteCategory, data),
      convexityType_(convexityType),
      deltaType_(deltaType),
      spotDeltaBoundary_(spotDeltaBoundary) {
    validate_();
}

FxOptionQuoteTable::~FxOptionQuoteTable() = default;

std::string FxOptionQuoteTable::getClassName() const { return "FxOptionQuoteTable"; }

Utilities::ObjectType::Enum FxOptionQuoteTable::getObjectType() const {
    return Utilities::ObjectType::FX_OPTION_QUOTE_TABLE;
}

void FxOptionQuoteTable::validate_() const {
    QuoteTable::validate_();
    if (convexityType_ != "STG" && convexityType_ != "BUT")
        ZUR_THROW("FxOptionQuoteTable(): convType must be either BUT or STG!");
    if (deltaType_ != "RAW" && deltaType_ != "PA")
        ZUR_THROW("FxOptionQuoteTable(): deltaType must be either RAW or PA!");
    if (table_().nColumns() != 11) ZUR_THROW("FxOptionQuoteTable(): dataTable must have 11 columns!");
    for (const char* name : kQuoteColumns) table_()[name];
    // Every quote enters the strikes and prices of the options built from a row.
    column_("EXPIRY", DataTable::DATE);
    for (const char* name : kQuoteColumns) finiteColumn_(name);
}

void FxOptionQuoteTable::getQuoteData(std::vector<std::pair<double, double> >& quotes,
                                      std::vector<std::shared_ptr<const BaseSpecification> >& specs,
                                      const std::shared_ptr<const DiscountCurve>& dsc,
                                      const std::shared_ptr<const ForwardCurve>& fwd) const {
    quotes.clear();
    specs.clear();
    ZUR_REQUIRE(dsc, "FxOptionQuoteTable::getQuoteData(): no discount curve given!");
    ZUR_REQUIRE(fwd, "FxOptionQuoteTable::getQuoteData(): no forward curve given!");
    const DataTable& table = table_();
    const DataTable::Column& expiry = table["EXPIRY"];
    const FxQuoteColumns columns = fxQuoteColumns(table);
    // A table read from an archive was not checked: the same checks as at construction.
    column_("EXPIRY", DataTable::DATE);
    for (const char* name : kQuoteColumns) finiteColumn_(name);

    const PricingRequest request;
    PricingResults results;
    const PricingParameter parameter;
    const DayCounter dayCounter(DayCounter::Act365Fixed);
    const ptime t0 = validFrom_;
    const bool premiumAdjusted = deltaType_ == "PA";
    // Butterflies are spreads over the at-the-money volatility; strangles are
    // the level of the wing volatilities themselves.
    const bool butterflies = convexityType_ != "STG";

    const std::size_t n = expiry.size();
    for (std::size_t i = 0; i < n; ++i) {
        const ptime T = expiry.dateV[i];
        const double F = fwd->value(t0, T) * fwd->SV(t0, T);
        const double dfIr = fxCurveFactor(fwd->getIR(), t0, T);
        const double dfBc = fxCurveFactor(fwd->getBC(), t0, T);
        const double tau = dayCounter.yf(t0, T);
        const bool spotDelta = spotDeltaBoundary_ > tau;
        const double atmMid = (columns.atmBid.dV[i] + columns.atmAsk.dV[i]) * 0.5;
        const double strikeAtm = FxOptionTools::calcATMStrike(F, tau, atmMid, premiumAdjusted);
        for (const FxQuotedOption& option : fxQuotedOptions(columns, i, butterflies)) {
            const double strike =
                option.delta == 0.0 ? strikeAtm
                                    : FxOptionTools::calcFxOptionStrike(option.delta, tau, dfIr, F, option.strikeVol,
                                                                        dfBc, option.type, premiumAdjusted, spotDelta);
            const char* suffix = option.type == OptionType::Call ? "_EC" : "_EP";
            const auto spec = std::make_shared<const EuropeanVanillaSpecification>(
                fxOptionInstrumentId(udlId_, T, suffix, strike), issuer_,
                SecuritizationLevel(SecuritizationLevel::fromString(secLvl_)),
                Currency(Currency::fromString(currency_)), udlId_, option.type, T, strike, 1.0, "", 0, 0,
                EuropeanVanillaSpecification::StringMap(), "EUROPEAN_PV");
            const auto priceAt = [&](double vol) {
                const auto surface = std::make_shared<const VolatilitySurface>(
                    "dummy", t0, fwd, DayCounter::Act365Fixed, std::max(1e-10, vol));
                Black76Pricer::price(results, t0, spec, surface, dsc, request, parameter);
                return results.getPrice();
            };
            const double bid = priceAt(option.bidVol);
            const double ask = priceAt(option.askVol);
            quotes.emplace_back(bid, ask);
            specs.push_back(spec);
        }
    }
}

}  // namespace Finance
}  // namespace Zureduzad
