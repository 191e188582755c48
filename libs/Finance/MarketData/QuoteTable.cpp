#include "Finance/MarketData/QuoteTable.h"

#include <cmath>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

using Utilities::DataTable;

QuoteTable::QuoteTable() : refSpot_(0.0) {}

QuoteTable::QuoteTable(const std::string& objId, const boost::posix_time::ptime& refDate, double refSpot,
                       const std::string& udlId, const std::string& issuer, const SecuritizationLevel& secLvl,
                       const Currency& currency, QuoteCategory::Enum quoteCategory,
                       const std::shared_ptr<const DataTable>& data)
    : MarketDataObject(objId, refDate),
      udlId_(udlId),
      refSpot_(refSpot),
      issuer_(issuer),
      secLvl_(secLvl.toString()),
      currency_(currency.toString()),
      quoteCategory_(QuoteCategory::toString(quoteCategory)),
      data_(data) {
    ZUR_REQUIRE(data_, "QuoteTable(): the data table must not be null!");
    checkRefSpot();
}

void QuoteTable::checkRefSpot() const {
    ZUR_REQUIRE(std::isfinite(refSpot_),
                "QuoteTable " << objId_ << ": refSpot must be a finite number, not " << refSpot_ << "!");
}

QuoteTable::~QuoteTable() = default;

Currency QuoteTable::getCurrency() const { return Currency(Currency::fromString(currency_)); }

SecuritizationLevel QuoteTable::getSecLevel() const { return SecuritizationLevel::fromString(secLvl_); }

void QuoteTable::validate_() const {
    SecuritizationLevel::fromString(secLvl_);
    Currency::fromString(currency_);
    QuoteCategory::fromString(quoteCategory_);
    table_()["EXPIRY"];
}

void QuoteTable::init_() {}

const DataTable& QuoteTable::table_() const {
    if (!data_) ZUR_THROW(getClassName() << "(): the data table must not be null!");
    return *data_;
}

std::size_t QuoteTable::rowCount_() const { return table_().nRows(); }

const DataTable::Column& QuoteTable::column_(const std::string& name, DataTable::DataType type) const {
    const DataTable::Column& column = table_()[name];
    if (column.type != type)
        ZUR_THROW(getClassName() << "(): column " << name << " must hold " << DataTable::toString(type)
                                 << " values but holds " << DataTable::toString(column.type) << " values!");
    const std::size_t rows = rowCount_();
    if (column.size() != rows)
        ZUR_THROW(getClassName() << "(): column " << name << " has " << column.size() << " values but the table has "
                                 << rows << " rows!");
    return column;
}

const DataTable::Column& QuoteTable::finiteColumn_(const std::string& name) const {
    const DataTable::Column& column = column_(name, DataTable::DOUBLE);
    for (std::size_t i = 0; i < column.dV.size(); ++i)
        if (!std::isfinite(column.dV[i]))
            ZUR_THROW(getClassName() << "(): column " << name << " holds " << column.dV[i] << " in row " << i
                                     << ", not a finite number!");
    return column;
}

}  // namespace Finance
}  // namespace Zureduzad
