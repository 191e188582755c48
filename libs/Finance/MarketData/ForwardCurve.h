// Forward of an equity or an exchange rate seen from a calculation date: the
// spot at the reference date grown by an interest-rate curve, shrunk by a
// borrow curve, grown by a survival curve, and reduced by discrete cash and
// proportional dividends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <cereal/types/memory.hpp>
#include <cereal/types/polymorphic.hpp>

#include "Finance/MarketData/BaseDatedCurve.h"
#include "Finance/MarketData/DiscountCurve.h"
#include "Finance/MarketData/DividendTable.h"

namespace Zureduzad {
namespace Finance {

class ForwardCurveDescription;

class ForwardCurve : public BaseDatedCurve {
public:
    // Archive target: empty id, no dates, no curves; spot 0 until read.
    ForwardCurve();
    // Any curve and the table may be empty; an empty curve contributes the
    // factor 1. A survival curve (sc) is held as a discount curve whose values
    // are survival factors. Unless skipFutureDividendCheck, the cash dividends
    // that go ex after the reference date must not exceed 30% of the spot.
    ForwardCurve(const std::string& objId, const boost::posix_time::ptime& refDate, double spot,
                 std::shared_ptr<const DiscountCurve> ir, std::shared_ptr<const DiscountCurve> bc,
                 std::shared_ptr<const DividendTable> div, std::shared_ptr<const DiscountCurve> sc,
                 bool skipFutureDividendCheck);
    // The id becomes "FwdCurveDummyId_" + the basic ISO form of refDate.
    ForwardCurve(const boost::posix_time::ptime& refDate, double spot, std::shared_ptr<const DiscountCurve> ir,
                 std::shared_ptr<const DiscountCurve> bc, std::shared_ptr<const DividendTable> div,
                 std::shared_ptr<const DiscountCurve> sc, bool skipFutureDividendCheck);
    ~ForwardCurve() override;

    Utilities::ObjectType::Enum getObjectType() const override;  // FORWARD_CURVE

    // The forward for date seen from calcDate (validFrom_ <= calcDate <= date).
    double value(const boost::posix_time::ptime& calcDate, const boost::posix_time::ptime& date) const override;
    // Ascending dates, none before calcDate; result is resized.
    void value(std::vector<double>& result, const boost::posix_time::ptime& calcDate,
               const std::vector<boost::posix_time::ptime>& dates) const override;
    // The forward at the date t years after calcDate under dayCounter.
    double value(const boost::posix_time::ptime& calcDate, const std::shared_ptr<const DayCounter>& dayCounter,
                 double t) const override;
    void value(std::vector<double>& result, const boost::posix_time::ptime& calcDate,
               const std::shared_ptr<const DayCounter>& dayCounter, const Numerics::Grid::Grid1D& grid) const override;

    // A light record of the curve; this class raises "Not yet implemented!".
    virtual std::shared_ptr<ForwardCurveDescription> getForwardCurveDescription() const;
    // Completes construction: id, reference date and the future-dividend check.
    virtual void init(bool skipFutureDividendCheck);

    // The forward of one unit of spot when only proportional dividends are paid.
    double proportionalGrowthFactor(const boost::posix_time::ptime& calcDate, const boost::posix_time::ptime& T) const;
    // Entries from startIndex on; the dates from there must be ascending.
    // Entries before startIndex keep what Result held.
    void proportionalGrowthFactor(std::vector<double>& Result, const boost::posix_time::ptime& calcDate,
                                  const std::vector<boost::posix_time::ptime>& T, std::size_t startIndex = 0) const;
    void proportionalGrowthFactor(std::vector<double>& Result, const boost::posix_time::ptime& calcDate,
                                  const std::shared_ptr<const DayCounter>& dayCounter,
                                  const Numerics::Grid::Grid1D& grid) const;

    // The value at T of the cash dividends that go ex after T.
    double discountedFutureCashDivs(const boost::posix_time::ptime& calcDate, const boost::posix_time::ptime& T) const;
    // Ascending dates; one value per date.
    void discountedFutureCashDivs(std::vector<double>& Result, const boost::posix_time::ptime& calcDate,
                                  const std::vector<boost::posix_time::ptime>& T) const;
    void discountedFutureCashDivs(std::vector<double>& Result, const boost::posix_time::ptime& calcDate,
                                  const std::shared_ptr<const DayCounter>& dayCounter,
                                  const Numerics::Grid::Grid1D& grid) const;

    // Survival factor from calcDate to d; 1 without a survival curve.
    double SV(const boost::posix_time::ptime& calcDate, const boost::posix_time::ptime& d) const;

    double getRefSpot() const { return refSpot_; }
    std::shared_ptr<const DiscountCurve> getIR() const { return ir_; }
    std::shared_ptr<const DiscountCurve> getBC() const { return bc_; }
    std::shared_ptr<const DiscountCurve> getSC() const { return hr_; }
    std::shared_ptr<const DividendTable> getDIV() const { return div_; }
    // Whether construction skipped the future-dividend check; a curve read
    // from an archive was not checked again and answers true.
    bool skipsFutureDividendCheck() const { return skipFutureDividendCheck_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(cereal::make_nvp("BaseDatedCurve", cereal::base_class<BaseDatedCurve>(this)), CEREAL_NVP(refSpot_),
           CEREAL_NVP(ir_), CEREAL_NVP(bc_), CEREAL_NVP(div_), CEREAL_NVP(hr_));
        if (Archive::is_loading::value) {
            checkedSpot(refSpot_, "a forward curve");
            skipFutureDividendCheck_ = true;
        }
    }

protected:
    // UID_ of a part, "" for an absent one.
    static std::string uidOf(const std::shared_ptr<const MarketDataObject>& part);
    // The spot, refused unless it is a finite number of at least 0 (a
    // negative spot makes every forward negative, and options on it price
    // 0); owner names the curve in the error, e.g. "an EquityForwardCurve".
    // Also checked on reading.
    static double checkedSpot(double spot, const char* owner);
    // Spot at the calculation date.
    double spotAt(const boost::posix_time::ptime& calcDate) const;
    // Pay-date weight of dividend i: the forward discount factors of ir_ and
    // hr_ from its ex date to its pay date, 1 for ex dates before calcDate.
    double payWeight(const boost::posix_time::ptime& calcDate, std::size_t i) const;
    // Checks of the scalar growth factor, then the factor itself.
    double growthFactor(const boost::posix_time::ptime& calcDate, const boost::posix_time::ptime& T) const;

    double refSpot_ = 0.0;
    std::shared_ptr<const DiscountCurve> ir_;
    std::shared_ptr<const DiscountCurve> bc_;
    std::shared_ptr<const DiscountCurve> hr_;
    std::shared_ptr<const DividendTable> div_;
    bool skipFutureDividendCheck_ = true;  // never persisted
};

}  // namespace Finance
}  // namespace Zureduzad

CEREAL_CLASS_VERSION(Zureduzad::Finance::ForwardCurve, 0)
