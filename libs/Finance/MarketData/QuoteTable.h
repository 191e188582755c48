// Base of the quote tables that carry the quotes on one underlying: who
// issues the quoted instruments, whether the quotes are live or settlement
// quotes, and the quote rows themselves in a typed table whose columns each
// derived table defines.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/string.hpp>

#include "Finance/Definition/Currency.h"
#include "Finance/Definition/Issuer.h"
#include "Finance/MarketData/MarketDataObject.h"
#include "Finance/MarketData/QuoteCategory.h"
#include "Utilities/DataTable.h"

namespace Zureduzad {
namespace Finance {

class QuoteTable : public MarketDataObject {
public:
    // Archive target: empty texts and no table until read.
    QuoteTable();
    // Keeps the texts of the three enumerations and shares the table; a null
    // table and a reference spot that is not a finite number are refused.
    // Neither checks nor digests the rows: each concrete table does so once
    // its own members exist.
    QuoteTable(const std::string& objId, const boost::posix_time::ptime& refDate, double refSpot,
               const std::string& udlId, const std::string& issuer, const SecuritizationLevel& secLvl,
               const Currency& currency, QuoteCategory::Enum quoteCategory,
               const std::shared_ptr<const Utilities::DataTable>& data);
    ~QuoteTable() override;

    std::string getClassName() const override = 0;

    const std::string& getUdlId() const { return udlId_; }
    const std::string& getIssuer() const { return issuer_; }
    double getRefSpot() const { return refSpot_; }
    std::shared_ptr<const Utilities::DataTable> getDataTable() const { return data_; }
    // The stored texts parsed again; they raise when a text read from an
    // archive does not parse.
    Currency getCurrency() const;
    SecuritizationLevel getSecLevel() const;
    // The stored text of the quote category ("SETTLE" or "LIVE").
    const std::string& getQuoteCategoryText() const { return quoteCategory_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("MarketDataObject", cereal::base_class<MarketDataObject>(this)), CEREAL_NVP(udlId_),
           CEREAL_NVP(refSpot_), CEREAL_NVP(issuer_), CEREAL_NVP(secLvl_), CEREAL_NVP(currency_),
           CEREAL_NVP(quoteCategory_), CEREAL_NVP(data_));
        // A table read back has its reference spot checked as the constructor
        // checks it, and digests its rows (checking what init_ checks) before
        // its derived part is read.
        if (Archive::is_loading::value) {
            checkRefSpot();
            init_();
        }
    }

protected:
    // Raises unless refSpot_ is a finite number (any sign: the tables of
    // rates quote no spot).
    void checkRefSpot() const;
    // The three texts parse and the table has a column "EXPIRY".
    virtual void validate_() const;
    // Digests the rows into derived members; nothing here.
    virtual void init_();

    // The table, which must be there.
    const Utilities::DataTable& table_() const;
    // Number of rows: the values of the first column, 0 without columns.
    std::size_t rowCount_() const;
    // The column of that name, which must hold one value of the given type
    // per row (the missing-column error of the table first).
    const Utilities::DataTable::Column& column_(const std::string& name, Utilities::DataTable::DataType type) const;
    // The same for a column of doubles that must all be finite numbers.
    const Utilities::DataTable::Column& finiteColumn_(const std::string& name) const;

    std::string udlId_;
    double refSpot_;
    std::string issuer_;
    std::string secLvl_;
    std::string currency_;
    std::string quoteCategory_;
    std::shared_ptr<const Utilities::DataTable> data_;
};

}  // namespace Finance
}  // namespace Zureduzad
