// Bid and ask prices of listed options on one equity underlying, one row per
// option, grouped by expiry (ascending) and strike so that the call and the
// put of a strike stand side by side.
//
// Columns: EXPIRY (dates), STRIKE, IS_CALL (1 for a call, 0 for a put),
// IS_EUROPEAN (1, or 0 for American), BID, ASK (doubles); BID_IV and ASK_IV
// (doubles, -1.0 for none) are added when absent; CALIB_QUOTE (1, or 0: not
// for calibration) is optional. The three flags hold 0 or 1 only, in a table
// made and in one read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>

#include "Finance/MarketData/OptionQuote.h"
#include "Finance/MarketData/PlainVanillaMarketQuote.h"
#include "Finance/MarketData/QuoteTable.h"

namespace Zureduzad {
namespace Finance {

class BaseSpecification;

class EquityOptionQuoteTable : public QuoteTable {
public:
    EquityOptionQuoteTable();
    // Groups the rows, then checks the table. When BID_IV or ASK_IV is missing
    // the table keeps a copy of the given one with the column added: the
    // caller's table is never changed.
    EquityOptionQuoteTable(const std::string& objId, const boost::posix_time::ptime& refDate, double refSpot,
                           const std::string& udlId, const std::string& issuer, const SecuritizationLevel& secLvl,
                           const Currency& currency, QuoteCategory::Enum quoteCategory,
                           const std::shared_ptr<const Utilities::DataTable>& data);
    ~EquityOptionQuoteTable() override;

    std::string getClassName() const override;
    Utilities::ObjectType::Enum getObjectType() const override;  // EQ_OPTION_QUOTE_TABLE

    // The distinct expiries, ascending.
    std::vector<boost::posix_time::ptime> getExpiries() const { return expiries_; }
    // The quotes of the i-th expiry, in the order their strikes first appear
    // in the rows; i must name an expiry.
    const std::vector<OptionQuote>& operator[](std::size_t i) const;
    // "AMERICAN" when a row has |IS_EUROPEAN| < 1e-10, else "EUROPEAN".
    const std::string& getExerciseType() const { return exerciseType_; }

    // The rows as calibration instruments, in table order: one vanilla
    // specification per row (European unless IS_EUROPEAN is exactly 0, with
    // the product type "EUROPEAN_PV" or "AMERICAN_PV") in `specs`, and the
    // row's (BID, ASK) at the same index in `quotes`. Both are cleared first.
    // With `calibQuotesOnly` a row whose CALIB_QUOTE is 0 is left out (a
    // table without that column fails at its first row).
    void getQuoteData(std::vector<std::pair<double, double> >& quotes,
                      std::vector<std::shared_ptr<const BaseSpecification> >& specs, bool calibQuotesOnly) const;
    // The rows as flat records, in table order, filtered as getQuoteData.
    void getPlainVanillaMarketQuotes(std::vector<PlainVanillaMarketQuote>& quotes, bool calibQuotesOnly) const;

    // The id of a quoted option: udlId + "_" + expiry date as YYYYMMDD +
    // "E" or "A" + "C" or "P" + the strike printed by "%.*g" with 17 digits,
    // e.g. "UDL1_20210319EC3250".
    static std::string instrumentId(const std::string& udlId, const boost::posix_time::ptime& expiry, bool isEuropean,
                                    bool isCall, double strike);

    // Only the base node: the groups are rebuilt from the rows.
    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("QuoteTable", cereal::base_class<QuoteTable>(this)));
    }

protected:
    void validate_() const override;
    void init_() override;

private:
    // Raises unless every value of the flag column `name` is 0 or 1.
    void requireFlags_(const char* name) const;
    std::size_t getExpiryIndex_(const boost::posix_time::ptime& expiry);
    OptionQuote& getQuote_(const boost::posix_time::ptime& expiry, double strike);
    void sortExpiries_();
    // The indices of the rows to use, in table order: all, or with
    // calibQuotesOnly those whose CALIB_QUOTE is not 0.
    std::vector<std::size_t> rowsToUse_(bool calibQuotesOnly) const;

    std::vector<std::vector<OptionQuote> > quotes_;
    std::vector<boost::posix_time::ptime> expiries_;
    std::string exerciseType_;
};

}  // namespace Finance
}  // namespace Zureduzad
