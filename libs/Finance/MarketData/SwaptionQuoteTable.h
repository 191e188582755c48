// Swaption quotes and the definitions of the quoted swaptions. The quote table
// has the text columns "id", "bid" and "ask" (an empty text is a missing
// side); the swaption table has the text columns "id", "float_freq",
// "option_expiry", "swap_length" (tenors), "swap_rate" (spread of the strike
// over the forward swap rate) and "weight", one row per swaption, and a
// swaption's "id" is the "id" of its quote. Not persisted.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "Finance/Calibration/CalibrationSwaption.h"
#include "Finance/Definition/Period.h"
#include "Finance/MarketData/IrQuoteTable.h"
#include "Finance/MarketData/MarketDataObject.h"
#include "Finance/MarketData/SwapCurve.h"
#include "Utilities/DataTable.h"

namespace Zureduzad {
namespace Finance {

class SwaptionQuoteTable : public MarketDataObject {
public:
    typedef std::shared_ptr<const Utilities::DataTable> TablePtr;
    typedef std::unordered_map<Utilities::Period, std::shared_ptr<const SwapCurve>> SwapCurves;
    // Swaption id to (swaption, calibration weight), ids in byte order.
    typedef std::map<std::string, std::pair<std::shared_ptr<const CalibrationSwaption>, double>> Swaptions;

    // Both tables must be given; their columns must be of equal length. The
    // quote table, when it has columns, needs a text column "id".
    SwaptionQuoteTable(const std::string& objId, const boost::posix_time::ptime& refDate, const TablePtr& quotes,
                       const TablePtr& swaptions);
    ~SwaptionQuoteTable() override;

    std::string getClassName() const override;
    Utilities::ObjectType::Enum getObjectType() const override;  // SWAPTION_QUOTE_TABLE

    // Whether the last quote row of that id has a bid and an ask text;
    // false for an unknown id.
    bool hasMidQuote(const std::string& id) const;
    // (bid + ask) / 2 of the last quote row of that id; "No quote found for "
    // + id when the id is unknown or a side is not a finite number.
    double getMidQuote(const std::string& id) const;

    // One payer swaption per row of the swaption table (a later row replaces
    // an earlier one of the same id): expiring "option_expiry" after
    // valuationDate, on the swap index of the swap curve of its "float_freq",
    // struck "swap_rate" above the forward swap rate of that curve at the
    // expiry rolled Following. A floating tenor without a swap curve raises.
    std::shared_ptr<Swaptions> getSwaptions(const boost::posix_time::ptime& valuationDate,
                                            const SwapCurves& swapCurves) const;

private:
    TablePtr swaptionTable_;
    // Quote lookup and mid quotes, shared with the interest-rate quote table.
    IrQuoteTable quotes_;
};

}  // namespace Finance
}  // namespace Zureduzad
