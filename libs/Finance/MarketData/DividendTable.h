// The discrete dividends of an underlying: ex date, pay date, proportional and
// cash amount and a tax factor per dividend, kept in a typed table.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Finance/MarketData/MarketDataObject.h"
#include "Utilities/DataTable.h"

namespace Zureduzad {
namespace Finance {

class DayCounter;

class DividendTable : public MarketDataObject {
public:
    // The table "DIVIDEND_TABLE" with the columns EXDATE, PAYDATE (dates),
    // YDIV, CDIV and TAXFACTOR (doubles), one row per dividend.
    struct Data {
        Data();
        Data(const std::vector<boost::posix_time::ptime>& exDates, const std::vector<double>& yDivs,
             const std::vector<double>& cashDivs, const std::vector<double>& taxFactors,
             const std::vector<boost::posix_time::ptime>& payDates);

        // Refills the five columns; checks nothing (init does).
        void set(const std::vector<boost::posix_time::ptime>& exDates, const std::vector<double>& yDivs,
                 const std::vector<double>& cashDivs, const std::vector<double>& taxFactors,
                 const std::vector<boost::posix_time::ptime>& payDates);

        Utilities::DataTable data;

        template <class Archive>
        void serialize(Archive& ar, const std::uint32_t /*version*/) {
            ar(CEREAL_NVP(data));
        }
    };

    struct NonPersistent {
        // Row of the last cash dividend above 0; -1 when there is none.
        std::int32_t lastCashDivIndex = -1;

        void init(const Data& data);
    };

    // Archive target: no columns until read.
    DividendTable();
    // Empty pay dates become the ex dates, empty tax factors 1 and empty
    // proportional dividends 0; then the table is checked.
    DividendTable(const std::string& objId, const boost::posix_time::ptime& refDate,
                  const std::vector<boost::posix_time::ptime>& exDates, const std::vector<double>& yDivs,
                  const std::vector<double>& cashDivs, const std::vector<double>& taxFactors,
                  const std::vector<boost::posix_time::ptime>& payDates);
    ~DividendTable() override;

    std::string getClassName() const override;
    Utilities::ObjectType::Enum getObjectType() const override;  // DIVIDEND_TABLE

    // Completes and checks the columns, then rebuilds nonPersistent_.
    virtual void init();

    const std::vector<boost::posix_time::ptime>& getExDates() const;
    // The last ex-date after `date` and before `bound` going ex within the
    // second that the year fraction t from calcDate stands for (its year
    // fraction under dayCounter not above t); `date` when none does. Dividends
    // under a second apart share the year fraction, so one node of a grid in
    // time takes them all.
    boost::posix_time::ptime lastExDateOfItsSecond(const boost::posix_time::ptime& calcDate,
                                                   const boost::posix_time::ptime& date, double t,
                                                   const DayCounter& dayCounter,
                                                   const boost::posix_time::ptime& bound) const;
    const std::vector<boost::posix_time::ptime>& getPayDates() const;
    const std::vector<double>& getCashDivs() const;
    const std::vector<double>& getYieldDivs() const;
    const std::vector<double>& getTaxFactors() const;
    std::int32_t getLastCashDivIndex() const { return nonPersistent_.lastCashDivIndex; }
    // A copy of the table, with the id "DIVIDEND_TABLE".
    std::shared_ptr<const Utilities::DataTable> getDataTable() const;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("MarketDataObject", cereal::base_class<MarketDataObject>(this)), CEREAL_NVP(data_));
        if (Archive::is_loading::value) init();
    }

protected:
    Data data_;
    NonPersistent nonPersistent_;
};

}  // namespace Finance
}  // namespace Zureduzad
