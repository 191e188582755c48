#include "Finance/MarketData/IrQuoteTable.h"

#include <cmath>

#include <boost/lexical_cast.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "Finance/Calibration/BootstrapBasisSwap.h"
#include "Finance/Calibration/BootstrapCrossCurrencySwap.h"
#include "Finance/Calibration/BootstrapDeposit.h"
#include "Finance/Calibration/BootstrapForwardRateAgreement.h"
#include "Finance/Calibration/BootstrapFxForward.h"
#include "Finance/Calibration/BootstrapSwap.h"
#include "Finance/Definition/CombinedHolidayCalendar.h"
#include "Finance/Definition/Currency.h"
#include "Finance/Definition/DayCounter.h"
#include "Finance/Definition/Issuer.h"
#include "Finance/Definition/Period.h"
#include "Finance/Definition/SimpleHolidayCalendar.h"
#include "Finance/Specification/DepositSpecification.h"
#include "Finance/Specification/ForwardRateAgreementSpecification.h"
#include "Finance/Specification/InterestRateBasisSwapSpecification.h"
#include "Finance/Specification/InterestRateSwapSpecification.h"
#include "Finance/Specification/IrLegType.h"
#include "Finance/Utils/RollConvention.h"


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

// ---- bootstrap instruments from the instrument tables ----

namespace Zureduzad {
namespace Finance {

namespace {

// One row of an instrument table, read cell by cell as texts and parsed.
class IrInstrumentRowReader {
public:
    IrInstrumentRowReader(const DataTable& table, const char* tableName, std::size_t row,
                          const boost::gregorian::date& date, const Utilities::BaseInterface& store)
        : table_(table), tableName_(tableName), row_(row), date_(date), store_(store) {}

    const std::string& text(const char* column) const {
        const DataTable::Column& c = table_[column];
        if (c.type != DataTable::STRING)
            ZUR_THROW("Column " << column << " of the " << tableName_ << " table must hold texts!");
        if (row_ >= c.sV.size())
            ZUR_THROW("Column " << column << " of the " << tableName_ << " table has no row " << row_);
        return c.sV[row_];
    }
    int integer(const char* column) const { return boost::lexical_cast<int>(text(column)); }
    double decimal(const char* column) const {
        const double value = boost::lexical_cast<double>(text(column));
        if (!std::isfinite(value))
            ZUR_THROW("Column " << column << " of the " << tableName_ << " table: " << text(column)
                                << " is not a finite number");
        return value;
    }
    bool flag(const char* column) const { return boost::lexical_cast<bool>(text(column)); }
    Utilities::Period tenor(const char* column) const { return Utilities::Period::buildFromString(text(column)); }
    RollConvention roll(const char* column) const { return RollConvention(RollConvention::fromString(text(column))); }
    DayCounter::Type dayCounter(const char* column) const { return DayCounter::fromString(text(column)); }
    Currency currency(const char* column) const { return Currency(text(column)); }
    std::shared_ptr<const HolidayCalendar> calendar(const std::string& id) const {
        return store_.getObject<HolidayCalendar>(id, Utilities::ObjectType::CALENDAR,
                                                 boost::posix_time::ptime(date_), true);
    }
    std::shared_ptr<const HolidayCalendar> calendar(const char* column) const { return calendar(text(column)); }

private:
    const DataTable& table_;
    const char* tableName_;
    std::size_t row_;
    const boost::gregorian::date& date_;
    const Utilities::BaseInterface& store_;
};

typedef std::map<std::string, std::string> IrInstrumentCurveRoles;

// The conventions of a leg or a rate: roll, day counter and tenor, read in
// this order from the columns prefix + "_roll", "_dcc" and "_freq".
struct IrLegConventions {
    RollConvention roll;
    DayCounter::Type dc = DayCounter::UNDEF;
    Utilities::Period freq;
};

IrLegConventions irLegConventions(const IrInstrumentRowReader& row, const std::string& prefix) {
    IrLegConventions c;
    c.roll = row.roll((prefix + "_roll").c_str());
    c.dc = row.dayCounter((prefix + "_dcc").c_str());
    c.freq = row.tenor((prefix + "_freq").c_str());
    return c;
}

// The bootstrap instruments have no issuer: no securitization level and no texts where a specification takes one.
const SecuritizationLevel kIrInstrumentLevel(SecuritizationLevel::NONE);
const std::string kIrNoText;

// A swap of the swap table against its discount and forward curves.
void bootstrapSwapOfRow(IrQuoteTable::BootstrapInstruments& result, const IrInstrumentRowReader& row,
                        const boost::gregorian::date& date) {
    IrInstrumentCurveRoles roles;
    roles[BootstrapSwap::CRV_DISCOUNT] = row.text("crv_discount");
    roles[BootstrapSwap::CRV_FORWARD] = row.text("crv_forward");
    const auto calendar = row.calendar("calendar");
    const std::string& floatType = row.text("float_type");
    IrLegType::Type legType = IrLegType::FLOAT;
    if (floatType == "IBOR")
        legType = IrLegType::FLOAT;
    else if (floatType == "OIS")
        legType = IrLegType::OIS;
    else
        ZUR_THROW("Invalid float leg type:  " << floatType << ", allowed values: IBOR, OIS");
    const int payLag = row.integer("pay_lag");
    const int fixingLag = row.integer("fixing_lag");
    const IrLegConventions rate = irLegConventions(row, "rate");
    const IrLegConventions floating = irLegConventions(row, "float");
    const IrLegConventions fixed = irLegConventions(row, "fix");
    const Utilities::Period maturity = row.tenor("maturity");
    const int spotDays = row.integer("spot_days");
    const Currency ccy = row.currency("ccy");
    const std::string& name = row.text("name");
    auto spec = InterestRateSwapSpecification::makeSpecification(
        name, kIrNoText, kIrInstrumentLevel, ccy, date, spotDays, maturity, 1.0, 0.0, kIrNoText, kIrNoText, calendar,
        calendar, fixed.freq, fixed.dc, fixed.roll, legType, floating.freq, floating.dc, floating.roll, rate.freq,
        rate.dc, rate.roll, fixingLag, payLag, true);
    result[name] = std::make_shared<const BootstrapSwap>(spec, roles);
}

// A basis swap of the basis swap table: a spread leg against two floating legs.
void bootstrapBasisSwapOfRow(IrQuoteTable::BootstrapInstruments& result, const IrInstrumentRowReader& row,
                             const boost::gregorian::date& date) {
    IrInstrumentCurveRoles roles;
    roles[BootstrapBasisSwap::CRV_DISCOUNT] = row.text("crv_discount");
    roles[BootstrapBasisSwap::CRV_FORWARD_PAY] = row.text("crv_fwd_pay");
    roles[BootstrapBasisSwap::CRV_FORWARD_RECEIVE] = row.text("crv_fwd_rec");
    const auto calendar = row.calendar("calendar");
    const IrLegConventions recIndex = irLegConventions(row, "rec_index");
    const IrLegConventions rec = irLegConventions(row, "rec");
    const IrLegConventions payIndex = irLegConventions(row, "pay_index");
    const IrLegConventions pay = irLegConventions(row, "pay");
    const IrLegConventions spread = irLegConventions(row, "spread");
    const Utilities::Period maturity = row.tenor("maturity");
    const int spotDays = row.integer("spot_days");
    const Currency ccy = row.currency("ccy");
    const std::string& name = row.text("name");
    auto spec = InterestRateBasisSwapSpecification::makeSpecification(
        name, kIrNoText, kIrInstrumentLevel, ccy, date, spotDays, maturity, 1.0, 0.0, kIrNoText, kIrNoText, kIrNoText,
        kIrNoText, calendar, spread.freq, spread.dc, spread.roll, pay.freq, pay.dc, pay.roll, payIndex.freq,
        payIndex.dc, payIndex.roll, rec.freq, rec.dc, rec.roll, recIndex.freq, recIndex.dc, recIndex.roll);
    result[name] = std::make_shared<const BootstrapBasisSwap>(spec, roles);
}

// A deposit of the deposit table.
void bootstrapDepositOfRow(IrQuoteTable::BootstrapInstruments& result, const IrInstrumentRowReader& row,
                           const boost::gregorian::date& date) {
    IrInstrumentCurveRoles roles;
    roles[BootstrapDeposit::CRV_DISCOUNT] = row.text("crv_discount");
    const auto calendar = row.calendar("calendar");
    const RollConvention roll = row.roll("roll");
    const DayCounter::Type dc = row.dayCounter("dcc");
    const Utilities::Period maturity = row.tenor("maturity");
    const int spotDays = row.integer("spot_days");
    const Currency ccy = row.currency("ccy");
    const std::string& name = row.text("name");
    auto spec = DepositSpecification::makeSpecification(name, kIrNoText, kIrInstrumentLevel, ccy, date, spotDays,
                                                        maturity, 1.0, 0.0, calendar, dc, roll);
    result[name] = std::make_shared<const BootstrapDeposit>(spec, roles);
}

// A forward rate agreement of the FRA table.
void bootstrapFraOfRow(IrQuoteTable::BootstrapInstruments& result, const IrInstrumentRowReader& row,
                       const boost::gregorian::date& date) {
    IrInstrumentCurveRoles roles;
    roles[BootstrapForwardRateAgreement::CRV_FORWARD] = row.text("crv_forward");
    const auto calendar = row.calendar("calendar");
    const DayCounter::Type indexDc = row.dayCounter("index_dcc");
    const RollConvention indexRoll = row.roll("index_roll");
    const DayCounter::Type dc = row.dayCounter("dcc");
    const RollConvention roll = row.roll("roll");
    const Utilities::Period freq = row.tenor("freq");
    const Utilities::Period start = row.tenor("start");
    const int spotDays = row.integer("spot_days");
    const Currency ccy = row.currency("ccy");
    const std::string& name = row.text("name");
    auto spec = ForwardRateAgreementSpecification::makeSpecification(name, kIrNoText, kIrInstrumentLevel, ccy,
                                                                     kIrNoText, date, spotDays, start, freq, 1.0, 0.0,
                                                                     calendar, roll, dc, indexRoll, indexDc, true);
    result[name] = std::make_shared<const BootstrapForwardRateAgreement>(spec, roles);
}

// An FX forward of the FX forward table at the mid quote of its FX spot.
void bootstrapFxForwardOfRow(IrQuoteTable::BootstrapInstruments& result, const IrInstrumentRowReader& row,
                             const boost::gregorian::date& date, const IrQuoteTable& quotes) {
    IrInstrumentCurveRoles roles;
    roles[BootstrapFxForward::CRV_DOMESTIC] = row.text("crv_quote");
    roles[BootstrapFxForward::CRV_FOREIGN] = row.text("crv_base");
    std::vector<std::shared_ptr<const HolidayCalendar>> members;
    for (const char* column : {"cal_base", "cal_quote", "cal_third"}) {
        const std::string& id = row.text(column);
        if (!id.empty()) members.push_back(row.calendar(id));
    }
    const double fxSpot = quotes.getMidQuote(row.text("spot_id"));
    const double pointValue = row.decimal("point_value");
    const RollConvention roll = row.roll("roll");
    const Utilities::Period maturity = row.tenor("maturity");
    const int spotDays = row.integer("spot_days");
    const std::string& name = row.text("name");
    const auto calendar = std::make_shared<const CombinedHolidayCalendar>("calendar", members);
    result[name] =
        std::make_shared<const BootstrapFxForward>(roles, date, spotDays, maturity, roll, fxSpot, calendar, pointValue);
}

// A cross-currency swap of its table: a flat leg against a spread leg.
void bootstrapCrossCurrencySwapOfRow(IrQuoteTable::BootstrapInstruments& result, const IrInstrumentRowReader& row,
                                     const boost::gregorian::date& date) {
    IrInstrumentCurveRoles roles;
    roles[BootstrapCrossCurrencySwap::CRV_DISCOUNT_FLAT] = row.text("crv_discount_flat");
    roles[BootstrapCrossCurrencySwap::CRV_FORWARD_FLAT] = row.text("crv_forward_flat");
    roles[BootstrapCrossCurrencySwap::CRV_DISCOUNT_SPREAD] = row.text("crv_discount_spread");
    roles[BootstrapCrossCurrencySwap::CRV_FORWARD_SPREAD] = row.text("crv_forward_spread");
    // Without a named calendar a leg has every day as a business day.
    std::shared_ptr<const HolidayCalendar> flatCalendar = std::make_shared<const SimpleHolidayCalendar>("");
    std::shared_ptr<const HolidayCalendar> spreadCalendar = std::make_shared<const SimpleHolidayCalendar>("");
    std::vector<std::shared_ptr<const HolidayCalendar>> members;
    if (!row.text("flat_cal").empty()) {
        flatCalendar = row.calendar("flat_cal");
        members.push_back(flatCalendar);
    }
    if (!row.text("spread_cal").empty()) {
        spreadCalendar = row.calendar("spread_cal");
        members.push_back(spreadCalendar);
    }
    const bool rebalancing = row.flag("rebalancing");
    const int spreadFixingLag = row.integer("spread_fixing_lag");
    const IrLegConventions spreadRate = irLegConventions(row, "spread_rate");
    const IrLegConventions spread = irLegConventions(row, "spread");
    const Currency spreadCcy = row.currency("spread_ccy");
    const int flatFixingLag = row.integer("flat_fixing_lag");
    const IrLegConventions flatRate = irLegConventions(row, "flat_rate");
    const IrLegConventions flat = irLegConventions(row, "flat");
    const Currency flatCcy = row.currency("flat_ccy");
    const Utilities::Period maturity = row.tenor("maturity");
    const int spotDays = row.integer("spot_days");
    const std::string& name = row.text("name");
    const auto joint = std::make_shared<const CombinedHolidayCalendar>("calendar", members);
    auto spec = InterestRateSwapSpecification::makeCCSSpecification(
        name, kIrNoText, kIrInstrumentLevel, flatCcy, date, spotDays, maturity, joint, 1.0, flatCcy, kIrNoText,
        flatCalendar, flat.freq, flat.dc, flat.roll, flatRate.freq, flatRate.dc, flatRate.roll, flatFixingLag,
        spreadCcy, kIrNoText, spreadCalendar, 0.0, spread.freq, spread.dc, spread.roll, spreadRate.freq, spreadRate.dc,
        spreadRate.roll, spreadFixingLag, rebalancing, true);
    result[name] = std::make_shared<const BootstrapCrossCurrencySwap>(spec, roles);
}

}  // namespace

std::shared_ptr<IrQuoteTable::BootstrapInstruments> IrQuoteTable::getBootstrapInstruments(
    const boost::gregorian::date& date, const Utilities::BaseInterface& store) const {
    auto result = std::make_shared<BootstrapInstruments>();

    // Calls rowFn(reader) for each row of a table that is there and has columns.
    const auto eachRow = [&](const TablePtr& table, const char* tableName, const auto& rowFn) {
        if (!table || table->nColumns() == 0) return;
        const std::size_t n = table->getColumn(0).size();
        for (std::size_t r = 0; r < n; ++r) rowFn(IrInstrumentRowReader(*table, tableName, r, date, store));
    };

    eachRow(swapTable_, "swap", [&](const IrInstrumentRowReader& row) { bootstrapSwapOfRow(*result, row, date); });
    eachRow(basisSwapTable_, "basis swap",
            [&](const IrInstrumentRowReader& row) { bootstrapBasisSwapOfRow(*result, row, date); });
    eachRow(depositTable_, "deposit",
            [&](const IrInstrumentRowReader& row) { bootstrapDepositOfRow(*result, row, date); });
    eachRow(fraTable_, "FRA", [&](const IrInstrumentRowReader& row) { bootstrapFraOfRow(*result, row, date); });
    eachRow(fxForwardTable_, "FX forward",
            [&](const IrInstrumentRowReader& row) { bootstrapFxForwardOfRow(*result, row, date, *this); });
    eachRow(crossCurrencySwapTable_, "cross-currency swap",
            [&](const IrInstrumentRowReader& row) { bootstrapCrossCurrencySwapOfRow(*result, row, date); });
    return result;
}

}  // namespace Finance
}  // namespace Zureduzad
