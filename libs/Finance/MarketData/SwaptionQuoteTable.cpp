#include "Finance/MarketData/SwaptionQuoteTable.h"

#include <cmath>

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/lexical_cast.hpp>

#include "Finance/Utils/RollConvention.h"
#include "Finance/Utils/ScheduleGenerator.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

using Utilities::DataTable;
using Utilities::Period;

namespace {

// A decimal cell of the swaption table; a text that is no finite number raises.
double swaptionTableNumber(const DataTable::Column& column, std::size_t row, const std::string& id) {
    double value = 0.0;
    try {
        value = boost::lexical_cast<double>(column.sV[row]);
    } catch (const boost::bad_lexical_cast&) {
        ZUR_THROW("SwaptionQuoteTable::getSwaptions(): swaption " << id << ": " << column.name << " '"
                                                                   << column.sV[row] << "' is not a number");
    }
    ZUR_REQUIRE(std::isfinite(value), "SwaptionQuoteTable::getSwaptions(): swaption "
                                          << id << ": " << column.name << " '" << column.sV[row]
                                          << "' is not a finite number");
    return value;
}

// The quote table, which must be given.
const SwaptionQuoteTable::TablePtr& requiredSwaptionQuotes(const SwaptionQuoteTable::TablePtr& quotes) {
    ZUR_REQUIRE(quotes, "SwaptionQuoteTable(): the quote table must not be null!");
    return quotes;
}

}  // namespace

SwaptionQuoteTable::SwaptionQuoteTable(const std::string& objId, const boost::posix_time::ptime& refDate,
                                       const TablePtr& quotes, const TablePtr& swaptions)
    : MarketDataObject(objId, refDate),
      swaptionTable_(swaptions),
      quotes_(objId, refDate, requiredSwaptionQuotes(quotes), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) {
    ZUR_REQUIRE(swaptionTable_, "SwaptionQuoteTable(): the swaption table must not be null!");
    swaptionTable_->checkColumnLengths();
}

SwaptionQuoteTable::~SwaptionQuoteTable() = default;

std::string SwaptionQuoteTable::getClassName() const { return "SwaptionQuoteTable"; }

Utilities::ObjectType::Enum SwaptionQuoteTable::getObjectType() const {
    return Utilities::ObjectType::SWAPTION_QUOTE_TABLE;
}

bool SwaptionQuoteTable::hasMidQuote(const std::string& id) const { return quotes_.hasMidQuote(id); }

double SwaptionQuoteTable::getMidQuote(const std::string& id) const { return quotes_.getMidQuote(id); }

std::shared_ptr<SwaptionQuoteTable::Swaptions> SwaptionQuoteTable::getSwaptions(
    const boost::posix_time::ptime& valuationDate, const SwapCurves& swapCurves) const {
    auto result = std::make_shared<Swaptions>();
    if (swaptionTable_->nColumns() == 0) return result;
    const DataTable& table = *swaptionTable_;
    const DataTable::Column& ids = table["id"];
    const DataTable::Column& floatFreqs = table["float_freq"];
    const DataTable::Column& expiries = table["option_expiry"];
    const DataTable::Column& lengths = table["swap_length"];
    const DataTable::Column& rates = table["swap_rate"];
    const DataTable::Column& weights = table["weight"];
    for (const DataTable::Column* column : {&ids, &floatFreqs, &expiries, &lengths, &rates, &weights})
        ZUR_REQUIRE(column->type == DataTable::STRING,
                    "SwaptionQuoteTable::getSwaptions(): column " << column->name << " must hold texts!");
    const RollConvention following(RollConvention::Following);
    const std::size_t n = table.nRows();
    for (std::size_t r = 0; r < n; ++r) {
        const Period floatFreq = Period::buildFromString(floatFreqs.sV[r]);
        const Period optionExpiry = Period::buildFromString(expiries.sV[r]);
        const Period swapLength = Period::buildFromString(lengths.sV[r]);
        boost::gregorian::date expiry = optionExpiry.calcBoostEndDate(valuationDate.date());

        const auto found = swapCurves.find(floatFreq);
        if (found == swapCurves.end() || !found->second)
            ZUR_THROW("SwaptionQuoteTable::getSwaptions(): no swap curve given for the floating tenor "
                      << floatFreqs.sV[r] << " of swaption " << ids.sV[r]);
        const SwapCurve& curve = *found->second;
        ZUR_REQUIRE(curve.getSwapIndex(), "SwaptionQuoteTable::getSwaptions(): swap curve " << curve.getObjectId()
                                                                                          << " has no swap index");
        const SwapIndex& index = *curve.getSwapIndex();
        ScheduleGenerator::rollDate(expiry, index.holidays_, following, expiry);
        const double forward = curve.getSwapRateAndAnnuity(valuationDate, expiry, swapLength).first;
        const double strike = swaptionTableNumber(rates, r, ids.sV[r]) + forward;
        const auto swaption =
            CalibrationSwaption::createSwaption(valuationDate, index, true, optionExpiry, swapLength, strike);
        const double weight = swaptionTableNumber(weights, r, ids.sV[r]);
        (*result)[ids.sV[r]] = std::make_pair(std::shared_ptr<const CalibrationSwaption>(swaption), weight);
    }
    return result;
}

}  // namespace Finance
}  // namespace Zureduzad
