// Volatility quotes of one currency pair as FX option markets quote them: per
// expiry an at-the-money volatility and, at 25 and 10 delta, a risk reversal
// (skew) and a butterfly or strangle (convexity), each bid and ask, together
// with the conventions under which the deltas are read.
//
// Columns, exactly these eleven in any order: EXPIRY (dates), ATM_BID,
// ATM_ASK, 25D-SKEW-BID, 25D-SKEW-ASK, 25D-CONV-BID, 25D-CONV-ASK,
// 10D-SKEW-BID, 10D-SKEW-ASK, 10D-CONV-BID, 10D-CONV-ASK (doubles, absolute
// volatilities).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <cereal/cereal.hpp>
#include <cereal/types/base_class.hpp>
#include <cereal/types/string.hpp>

#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/ForwardCurve.h"
#include "Finance/MarketData/QuoteTable.h"
#include "Finance/Specification/BaseSpecification.h"

namespace Zureduzad {
namespace Finance {

class FxOptionQuoteTable : public QuoteTable {
public:
    FxOptionQuoteTable();
    // convexityType "BUT" (butterflies) or "STG" (strangles); deltaType "RAW"
    // (plain) or "PA" (premium adjusted); below spotDeltaBoundary years from
    // the reference date the deltas are spot deltas, from it on forward
    // deltas. Checks the table.
    FxOptionQuoteTable(const std::string& objId, const boost::posix_time::ptime& refDate, double refSpot,
                       const std::string& udlId, const std::string& issuer, const SecuritizationLevel& secLvl,
                       const Currency& currency, QuoteCategory::Enum quoteCategory, const std::string& convexityType,
                       const std::string& deltaType, const double& spotDeltaBoundary,
                       const std::shared_ptr<const Utilities::DataTable>& data);
    ~FxOptionQuoteTable() override;

    std::string getClassName() const override;
    Utilities::ObjectType::Enum getObjectType() const override;  // FX_OPTION_QUOTE_TABLE

    const std::string& getConvexityType() const { return convexityType_; }
    const std::string& getDeltaType() const { return deltaType_; }
    double getSpotDeltaBoundary() const { return spotDeltaBoundary_; }

    // Six European options per row, in table order: the at-the-money call
    // and put, the 25-delta call and put and the 10-delta call and put, with
    // their (bid, ask) Black-76 prices at the same index of quotes. Strikes
    // follow the table's delta conventions on the forward of fwd (its spread
    // factor taken out) and the discount factors of its two rate curves;
    // prices are discounted on dsc and use a flat volatility of at least
    // 1e-10. Ids: underlying "_" YYYYMMDD "_EC" or "_EP" and the strike as
    // by "%.17g". Butterfly quotes are spreads over the at-the-money
    // volatility (wing volatility = ATM + risk reversal / 2 + butterfly);
    // strangle quotes are the strangle's volatility itself (wing volatility
    // = strangle + risk reversal / 2). Both curves must be given.
    void getQuoteData(std::vector<std::pair<double, double> >& quotes,
                      std::vector<std::shared_ptr<const BaseSpecification> >& specs,
                      const std::shared_ptr<const DiscountCurve>& dsc,
                      const std::shared_ptr<const ForwardCurve>& fwd) const;

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("QuoteTable", cereal::base_class<QuoteTable>(this)), CEREAL_NVP(convexityType_),
           CEREAL_NVP(deltaType_), CEREAL_NVP(spotDeltaBoundary_));
    }

protected:
    void validate_() const override;

private:
    std::string convexityType_;
    std::string deltaType_;
    double spotDeltaBoundary_;
};

}  // namespace Finance
}  // namespace Zureduzad
