#include "Finance/MarketData/FxOptionQuoteTable.h"

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

using boost::posix_time::ptime;
using Utilities::DataTable;

namespace {
const char* const kQuoteColumns[] = {"ATM_BID",      "ATM_ASK",      "25D-SKEW-BID", "25D-SKEW-ASK", "25D-CONV-BID",
                                     "25D-CONV-ASK", "10D-SKEW-BID", "10D-SKEW-ASK", "10D-CONV-BID", "10D-CONV-ASK"};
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
    if (deltaType_ != "RAW" && deltaType_ != "PA") ZUR_THROW("FxOptionQuoteTable(): deltaType must be either RAW or PA!");
    if (table_().nColumns() != 11) ZUR_THROW("FxOptionQuoteTable(): dataTable must have 11 columns!");
    for (const char* name : kQuoteColumns) table_()[name];
    // Every quote enters the strikes and prices of the options built from a row.
    column_("EXPIRY", DataTable::DATE);
    for (const char* name : kQuoteColumns) finiteColumn_(name);
}

}  // namespace Finance
}  // namespace Zureduzad
