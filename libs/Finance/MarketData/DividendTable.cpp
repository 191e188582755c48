#include "Finance/MarketData/DividendTable.h"

#include <algorithm>
#include <cmath>

#include "Finance/Definition/DayCounter.h"
#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;
using Utilities::DataTable;

namespace {

const char* const kExDate = "EXDATE";
const char* const kPayDate = "PAYDATE";
const char* const kYDiv = "YDIV";
const char* const kCDiv = "CDIV";
const char* const kTaxFactor = "TAXFACTOR";

void requireType(const DataTable& table, const char* name, DataTable::DataType type) {
    if (table[name].type != type) ZUR_THROW(name << " has wrong datatype.");
}

}  // namespace

DividendTable::Data::Data() : data("DataTable_DEFAULT") {}

DividendTable::Data::Data(const std::vector<ptime>& exDates, const std::vector<double>& yDivs,
                          const std::vector<double>& cashDivs, const std::vector<double>& taxFactors,
                          const std::vector<ptime>& payDates)
    : data("DataTable_DEFAULT") {
    set(exDates, yDivs, cashDivs, taxFactors, payDates);
}

void DividendTable::Data::set(const std::vector<ptime>& exDates, const std::vector<double>& yDivs,
                              const std::vector<double>& cashDivs, const std::vector<double>& taxFactors,
                              const std::vector<ptime>& payDates) {
    DataTable table("DIVIDEND_TABLE");
    table.addColumn(kExDate, DataTable::DATE);
    table.addColumn(kPayDate, DataTable::DATE);
    table.addColumn(kYDiv, DataTable::DOUBLE);
    table.addColumn(kCDiv, DataTable::DOUBLE);
    table.addColumn(kTaxFactor, DataTable::DOUBLE);
    table[kExDate].dateV = exDates;
    table[kPayDate].dateV = payDates;
    table[kYDiv].dV = yDivs;
    table[kCDiv].dV = cashDivs;
    table[kTaxFactor].dV = taxFactors;
    data = std::move(table);
}

void DividendTable::NonPersistent::init(const Data& d) {
    lastCashDivIndex = -1;
    const std::vector<double>& cash = d.data[kCDiv].dV;
    for (std::size_t i = 0; i < cash.size(); ++i)
        if (cash[i] > 0.0) lastCashDivIndex = static_cast<std::int32_t>(i);
}

DividendTable::DividendTable() = default;

DividendTable::DividendTable(const std::string& objId, const ptime& refDate, const std::vector<ptime>& exDates,
                             const std::vector<double>& yDivs, const std::vector<double>& cashDivs,
                             const std::vector<double>& taxFactors, const std::vector<ptime>& payDates)
    : MarketDataObject(objId, refDate), data_(exDates, yDivs, cashDivs, taxFactors, payDates) {
    init();
}

DividendTable::~DividendTable() = default;

std::string DividendTable::getClassName() const { return "DividendTable"; }

Utilities::ObjectType::Enum DividendTable::getObjectType() const { return Utilities::ObjectType::DIVIDEND_TABLE; }

void DividendTable::init() {
    DataTable& table = data_.data;
    // A column of another type would read as empty and be filled or skipped.
    requireType(table, kExDate, DataTable::DATE);
    requireType(table, kPayDate, DataTable::DATE);
    requireType(table, kYDiv, DataTable::DOUBLE);
    requireType(table, kCDiv, DataTable::DOUBLE);
    requireType(table, kTaxFactor, DataTable::DOUBLE);
    const std::vector<ptime>& exDates = table[kExDate].dateV;
    std::vector<ptime>& payDates = table[kPayDate].dateV;
    std::vector<double>& yDivs = table[kYDiv].dV;
    std::vector<double>& cashDivs = table[kCDiv].dV;
    std::vector<double>& taxFactors = table[kTaxFactor].dV;
    const std::size_t n = exDates.size();
    // Cash amounts are placed in time by the ex date of their row, so every
    // amount needs one, also when there are no ex dates at all.
    if (cashDivs.size() != n) ZUR_THROW("exdates and cashdivs must be of the same length.");
    if (!yDivs.empty() && yDivs.size() != n) ZUR_THROW("exdates and prop. divs must be of the same length.");
    if (payDates.empty())
        payDates = exDates;
    else if (payDates.size() != n)
        ZUR_THROW("exdates and pay dates must be of the same length.");
    if (taxFactors.empty())
        taxFactors.assign(n, 1.0);
    else if (taxFactors.size() != n)
        ZUR_THROW("exdates and tax factors must be of the same length.");
    // Readers take one proportional amount per dividend: none given means none paid.
    if (yDivs.empty()) yDivs.assign(n, 0.0);
    for (std::size_t i = 1; i < n; ++i) ZUR_ASSERT(exDates[i - 1] < exDates[i], "exDates must be ordered.");
    for (std::size_t i = 0; i < n; ++i) ZUR_ASSERT(!(payDates[i] < exDates[i]), "payDates must be after exDates");
    for (double v : cashDivs) ZUR_ASSERT(v >= 0.0, "cash Dividends must be nonnegative");
    for (double v : yDivs) ZUR_ASSERT(v >= 0.0, "proportional Dividends must be nonnegative");
    for (double v : taxFactors) ZUR_ASSERT(v >= 0.0, "tax factors must be nonnegative");
    // An infinite amount passes the sign checks and turns every forward into NaN.
    for (double v : cashDivs) ZUR_ASSERT(std::isfinite(v), "cash Dividends must be finite");
    for (double v : yDivs) ZUR_ASSERT(std::isfinite(v), "proportional Dividends must be finite");
    for (double v : taxFactors) ZUR_ASSERT(std::isfinite(v), "tax factors must be finite");
    nonPersistent_.init(data_);
}

const std::vector<ptime>& DividendTable::getExDates() const { return data_.data[kExDate].dateV; }

ptime DividendTable::lastExDateOfItsSecond(const ptime& calcDate, const ptime& date, double t,
                                           const DayCounter& dayCounter, const ptime& bound) const {
    const std::vector<ptime>& exDates = getExDates();
    ptime last = date;
    for (auto it = std::upper_bound(exDates.begin(), exDates.end(), date);
         it != exDates.end() && *it < bound && !(t < dayCounter.yf(calcDate, *it)); ++it)
        last = *it;
    return last;
}
const std::vector<ptime>& DividendTable::getPayDates() const { return data_.data[kPayDate].dateV; }
const std::vector<double>& DividendTable::getCashDivs() const { return data_.data[kCDiv].dV; }
const std::vector<double>& DividendTable::getYieldDivs() const { return data_.data[kYDiv].dV; }
const std::vector<double>& DividendTable::getTaxFactors() const { return data_.data[kTaxFactor].dV; }

std::shared_ptr<const DataTable> DividendTable::getDataTable() const {
    auto table = std::make_shared<DataTable>("DIVIDEND_TABLE");
    for (const char* name : {kExDate, kPayDate, kYDiv, kCDiv, kTaxFactor}) {
        const DataTable::Column& c = data_.data[name];
        if (c.type == DataTable::DATE)
            table->addColumn(name, c.dateV);
        else
            table->addColumn(name, c.dV);
    }
    return table;
}

}  // namespace Finance
}  // namespace Zureduzad
