#include "Finance/MarketData/IrQuoteTable.h"

#include <cmath>

#include <boost/lexical_cast.hpp>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

using Utilities::DataTable;

namespace {

// A text column of the quote table, where present.
void requireText(const DataTable& table, const char* name) {
    for (std::size_t i = 0; i < table.nColumns(); ++i) {
        const DataTable::Column& column = table.getColumn(i);
        if (column.name == name && column.type != DataTable::STRING)
            ZUR_THROW("IrQuoteTable(): column " << name << " of the quote table must hold texts!");
    }
}

}  // namespace

IrQuoteTable::IrQuoteTable(const std::string& objId, const boost::posix_time::ptime& refDate, const TablePtr& quotes,
                           const TablePtr& swaps, const TablePtr& deposits, const TablePtr& basisSwaps,
                           const TablePtr& fras, const TablePtr& other, const TablePtr& fxForwards,
                           const TablePtr& crossCurrencySwaps)
    : MarketDataObject(objId, refDate),
      quoteTable_(quotes),
      swapTable_(swaps),
      depositTable_(deposits),
      basisSwapTable_(basisSwaps),
      fraTable_(fras),
      otherTable_(other),
      fxForwardTable_(fxForwards),
      crossCurrencySwapTable_(crossCurrencySwaps) {
    ZUR_REQUIRE(quoteTable_, "IrQuoteTable(): the quote table must not be null!");
    for (const TablePtr& table : {quoteTable_, swapTable_, depositTable_, basisSwapTable_, fraTable_, otherTable_,
                                  fxForwardTable_, crossCurrencySwapTable_})
        if (table) table->checkColumnLengths();
    if (quoteTable_->nColumns() == 0) return;
    const DataTable::Column& ids = (*quoteTable_)["id"];
    requireText(*quoteTable_, "id");
    requireText(*quoteTable_, "bid");
    requireText(*quoteTable_, "ask");
    const std::size_t n = quoteTable_->nRows();
    for (std::size_t r = 0; r < n; ++r) quoteIndex_[ids.sV[r]] = r;
}

IrQuoteTable::~IrQuoteTable() = default;

std::string IrQuoteTable::getClassName() const { return "IrQuoteTable"; }

Utilities::ObjectType::Enum IrQuoteTable::getObjectType() const { return Utilities::ObjectType::IR_QUOTE_TABLE; }

bool IrQuoteTable::hasMidQuote(const std::string& id) const {
    const auto found = quoteIndex_.find(id);
    if (found == quoteIndex_.end()) return false;
    const std::string& bid = (*quoteTable_)["bid"].sV[found->second];
    const std::string& ask = (*quoteTable_)["ask"].sV[found->second];
    return !bid.empty() && !ask.empty();
}

double IrQuoteTable::getMidQuote(const std::string& id) const {
    double mid = 0.0;
    try {
        const std::size_t row = quoteIndex_.at(id);
        const double bid = boost::lexical_cast<double>((*quoteTable_)["bid"].sV[row]);
        const double ask = boost::lexical_cast<double>((*quoteTable_)["ask"].sV[row]);
        mid = (bid + ask) * 0.5;
    } catch (...) {
        ZUR_THROW("No quote found for " << id);
    }
    // "nan" and "inf" parse, but are no quote.
    if (!std::isfinite(mid)) ZUR_THROW("No quote found for " << id);
    return mid;
}

}  // namespace Finance
}  // namespace Zureduzad
