// The raw interest-rate market data from which yield curves are bootstrapped:
// a table of quotes (texts "id", "bid", "ask"; an empty text is a missing
// side) and the tables that describe the quoted deposits, FRAs, swaps, basis
// swaps, FX forwards and cross-currency swaps, one text row per instrument.
// The "name" of an instrument row is the "id" of its quote. Not persisted.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include <boost/date_time/gregorian/gregorian_types.hpp>

#include "Finance/MarketData/MarketDataObject.h"
#include "Utilities/BaseInterface.h"
#include "Utilities/DataTable.h"

namespace Zureduzad {
namespace Finance {

class BootstrapInstrument;

class IrQuoteTable : public MarketDataObject {
public:
    typedef std::shared_ptr<const Utilities::DataTable> TablePtr;

    // The tables are shared, never copied or changed. The quote table must be
    // given; with columns it needs a text column "id", and "bid" and "ask",
    // where present, are text columns. Every table given must have columns of
    // equal length. `other` is kept but not read.
    IrQuoteTable(const std::string& objId, const boost::posix_time::ptime& refDate, const TablePtr& quotes,
                 const TablePtr& swaps, const TablePtr& deposits, const TablePtr& basisSwaps, const TablePtr& fras,
                 const TablePtr& other, const TablePtr& fxForwards, const TablePtr& crossCurrencySwaps);
    ~IrQuoteTable() override;

    std::string getClassName() const override;
    Utilities::ObjectType::Enum getObjectType() const override;  // IR_QUOTE_TABLE

    // Whether the last quote row of that id has a bid and an ask text;
    // false for an unknown id.
    bool hasMidQuote(const std::string& id) const;
    // (bid + ask) / 2 of the last quote row of that id; "No quote found for "
    // + id when the id is unknown or a side is not a finite number.
    double getMidQuote(const std::string& id) const;

    typedef std::map<std::string, std::shared_ptr<const BootstrapInstrument>> BootstrapInstruments;
    // One bootstrap instrument per row of the swap, basis-swap, deposit, FRA,
    // FX-forward and cross-currency-swap tables (in this order; a later row of
    // the same "name" replaces an earlier one), traded on date, with its
    // calendars from store. Every cell read is a text, parsed where used; the
    // first bad cell ends the call.
    std::shared_ptr<BootstrapInstruments> getBootstrapInstruments(const boost::gregorian::date& date,
                                                                  const Utilities::BaseInterface& store) const;

private:
    TablePtr quoteTable_;
    TablePtr swapTable_;
    TablePtr depositTable_;
    TablePtr basisSwapTable_;
    TablePtr fraTable_;
    TablePtr otherTable_;
    TablePtr fxForwardTable_;
    TablePtr crossCurrencySwapTable_;
    std::map<std::string, std::size_t> quoteIndex_;
};

}  // namespace Finance
}  // namespace Zureduzad
