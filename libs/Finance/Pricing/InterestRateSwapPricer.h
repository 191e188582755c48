// Values interest-rate swaps of any number of legs by discounting each leg's
// cash flows, listed in a table of one row per coupon and one per notional
// exchange. Besides the framework's road it offers the value of one leg or
// of a pay/receive swap straight from curves, and the quotes that curve
// bootstrapping solves for: par swap rate, swap spread and basis spread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "Finance/Definition/FixingMap.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/FxForwardCurve.h"
#include "Finance/Pricing/BasePricer.h"
#include "Finance/Pricing/InterestRateSwapLegPricingData.h"
#include "Finance/Pricing/InterestRateSwapPricingData.h"
#include "Finance/Pricing/InterestRateSwapPricingParameter.h"
#include "Finance/Specification/InterestRateSwapSpecification.h"
#include "Finance/Specification/IrFixedLegSpecification.h"
#include "Finance/Specification/IrFloatLegSpecification.h"
#include "Finance/Specification/IrSwapLegSpecification.h"
#include "Finance/Specification/NotionalStructure.h"

namespace Zureduzad {
namespace Finance {

class InterestRateSwapPricer : public BasePricer {
public:
    typedef boost::posix_time::ptime ptime;
    typedef boost::posix_time::time_duration time_duration;

    // One row of a leg's cash-flow table: a coupon, or a notional exchange
    // (then only payDate, cashFlow, discountFactor and presentValue are set).
    struct CashFlowTableEntry {
        double notional = 0.0;
        ptime startDate;
        ptime endDate;
        ptime payDate;
        double yearFraction = 0.0;
        double rate = 0.0;
        double amount = 0.0;
        double cashFlow = 0.0;
        double discountFactor = 0.0;
        double presentValue = 0.0;
    };
    typedef std::vector<CashFlowTableEntry> CashFlowTable;

    std::string getClassName() const override { return "InterestRateSwapPricer"; }
    std::unique_ptr<BasePricer> create() const override;
    // One leg pricing data per leg with its curves, FX factor and sign, and
    // the pricer's parameter.
    std::shared_ptr<BasePricingData> getPricingData(CalibrationStorage& storage, const ptime& valDate,
                                                    std::shared_ptr<const BaseSpecification> spec,
                                                    const MarketDataManager& marketData,
                                                    const ParameterManager& parameters,
                                                    const std::shared_ptr<const PricingRequest>& request) const override;
    // PRICE and CLEAN_PRICE: the legs' values times their weights and FX
    // factors, in the swap currency.
    void priceImpl(PricingResults& results, const std::shared_ptr<const BasePricingData>& data) const override;
    // Computes the price only.
    DeclaredGreeks declaredGreeks(const BasePricingData&) const override { return DeclaredGreeks(); }

    // The value of one leg from its pricing data, times its fxRate, as PRICE.
    static void priceLeg(PricingResults& results, const ptime& valDate,
                         const std::shared_ptr<const InterestRateSwapLegPricingData>& legData,
                         std::shared_ptr<const FixingMap> fixings,
                         std::shared_ptr<const InterestRateSwapPricingParameter> param);

    // Present value of one leg in its own currency, notional exchanges
    // included. With overrideRate the value replaces a fixed leg's rate, or
    // the spread of a floating or overnight leg.
    static double price(const ptime& valDate, const std::shared_ptr<const DiscountCurve>& discountCurve,
                        const std::shared_ptr<const DiscountCurve>& fixingCurve,
                        const std::shared_ptr<const FxForwardCurve>& fxForwardCurve,
                        const std::shared_ptr<const IrSwapLegSpecification>& leg, std::shared_ptr<const FixingMap> fixings,
                        const time_duration& fixingGracePeriod, bool overrideRate, double overrideValue);

    // The same, also handing back the leg's cash-flow table (rebuilt in
    // place: a table kept between calls keeps its storage).
    static double price(CashFlowTable& table, const ptime& valDate,
                        const std::shared_ptr<const DiscountCurve>& discountCurve,
                        const std::shared_ptr<const DiscountCurve>& fixingCurve,
                        const std::shared_ptr<const FxForwardCurve>& fxForwardCurve,
                        const std::shared_ptr<const IrSwapLegSpecification>& leg,
                        const std::shared_ptr<const FixingMap>& fixings, const time_duration& fixingGracePeriod,
                        bool overrideRate, double overrideValue);

    // Receive leg minus pay leg of a two-legged swap, each in its own curves
    // and times its FX rate, as PRICE. The request is not read.
    static void price(PricingResults& results, const ptime& valDate,
                      const std::shared_ptr<const DiscountCurve>& payDiscountCurve,
                      const std::shared_ptr<const DiscountCurve>& receiveDiscountCurve,
                      const std::shared_ptr<const DiscountCurve>& payFixingCurve,
                      const std::shared_ptr<const DiscountCurve>& receiveFixingCurve,
                      const std::shared_ptr<const FxForwardCurve>& payFxForwardCurve,
                      const std::shared_ptr<const FxForwardCurve>& receiveFxForwardCurve,
                      const std::shared_ptr<const InterestRateSwapSpecification>& spec, const PricingRequest& request,
                      std::shared_ptr<const InterestRateSwapPricingParameter> param,
                      std::shared_ptr<const FixingMap> fixings, double payFxRate, double receiveFxRate);

    // The par rate: the floating leg's value over the fixed leg's value at rate 1.
    static double computeSwapRate(const ptime& valDate, const std::shared_ptr<const DiscountCurve>& discountCurve,
                                  const std::shared_ptr<const DiscountCurve>& fixingCurve,
                                  const std::shared_ptr<const IrSwapLegSpecification>& floatLeg,
                                  const std::shared_ptr<const IrFixedLegSpecification>& fixedLeg,
                                  std::shared_ptr<const FixingMap> fixings,
                                  std::shared_ptr<const InterestRateSwapPricingParameter> param);
    // The rate or spread of leg2 at which factor2 x PV(leg2) meets factor1 x
    // PV(leg1), read off the line through leg2's values at 0 and 1.
    static double computeSwapSpread(const ptime& valDate, const std::shared_ptr<const DiscountCurve>& discountCurve1,
                                    const std::shared_ptr<const DiscountCurve>& fixingCurve1,
                                    const std::shared_ptr<const FxForwardCurve>& fxForwardCurve1,
                                    const std::shared_ptr<const DiscountCurve>& discountCurve2,
                                    const std::shared_ptr<const DiscountCurve>& fixingCurve2,
                                    const std::shared_ptr<const FxForwardCurve>& fxForwardCurve2,
                                    const std::shared_ptr<const IrSwapLegSpecification>& leg1,
                                    const std::shared_ptr<const IrSwapLegSpecification>& leg2,
                                    std::shared_ptr<const FixingMap> fixings,
                                    std::shared_ptr<const InterestRateSwapPricingParameter> param, double factor1,
                                    double factor2);
    // (PV(floatLeg1) - PV(floatLeg2)) over the spread leg's value at rate 1.
    static double computeBasisSpread(const ptime& valDate, const std::shared_ptr<const DiscountCurve>& discountCurve,
                                     const std::shared_ptr<const DiscountCurve>& fixingCurve1,
                                     const std::shared_ptr<const DiscountCurve>& fixingCurve2,
                                     const std::shared_ptr<const IrFloatLegSpecification>& floatLeg1,
                                     const std::shared_ptr<const IrFloatLegSpecification>& floatLeg2,
                                     const std::shared_ptr<const IrFixedLegSpecification>& spreadLeg,
                                     std::shared_ptr<const FixingMap> fixings,
                                     std::shared_ptr<const InterestRateSwapPricingParameter> param);

    // The notional of periods first to last - 1 into the pre-sized list: the
    // structure's amount, converted for a resetting notional at the FX
    // forward of the period's fixing date, or at the past FX fixing (by the
    // structure's FX fixing id) when that date lies before valDate. A period
    // whose payments are all paid by valDate needs no past FX fixing.
    static void getProjectedNotionals(std::vector<double>& notionals, const ptime& valDate,
                                      const std::shared_ptr<const NotionalStructure>& structure, unsigned long first,
                                      unsigned long last, const std::shared_ptr<const FxForwardCurve>& fxForwardCurve,
                                      const std::shared_ptr<const FixingMap>& fixings);

    // The cash-flow tables of the three kinds of leg. Rows paid on or before
    // valDate (a flow on valDate counts as paid, IrSwapLegSpecification::isOwed)
    // are listed with discount factor and present value 0; a fixing that such
    // a row lacks is not asked for. A coupon still to be paid whose
    // past fixing is missing beyond the grace period raises, naming it.
    static void populateCashFlowTableFix(CashFlowTable& table, const ptime& valDate,
                                         const std::shared_ptr<const DiscountCurve>& discountCurve,
                                         const std::shared_ptr<const FxForwardCurve>& fxForwardCurve,
                                         const std::shared_ptr<const IrSwapLegSpecification>& leg,
                                         const std::shared_ptr<const FixingMap>& fixings, bool overrideRate,
                                         double overrideValue);
    static void populateCashFlowTableFloat(CashFlowTable& table, const ptime& valDate,
                                           const std::shared_ptr<const DiscountCurve>& discountCurve,
                                           const std::shared_ptr<const DiscountCurve>& fixingCurve,
                                           const std::shared_ptr<const FxForwardCurve>& fxForwardCurve,
                                           const std::shared_ptr<const IrSwapLegSpecification>& leg,
                                           const std::shared_ptr<const FixingMap>& fixings,
                                           const time_duration& fixingGracePeriod, bool overrideRate,
                                           double overrideValue);
    static void populateCashFlowTableOIS(CashFlowTable& table, const ptime& valDate,
                                         const std::shared_ptr<const DiscountCurve>& discountCurve,
                                         const std::shared_ptr<const DiscountCurve>& fixingCurve,
                                         const std::shared_ptr<const FxForwardCurve>& fxForwardCurve,
                                         const std::shared_ptr<const IrSwapLegSpecification>& leg,
                                         const std::shared_ptr<const FixingMap>& fixings,
                                         const time_duration& fixingGracePeriod, bool overrideRate,
                                         double overrideValue);
};

}  // namespace Finance
}  // namespace Zureduzad
