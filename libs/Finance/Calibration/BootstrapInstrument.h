// A quoted market instrument prepared for curve bootstrapping: the date of the
// curve node it fixes, its model quote (in the units of its market quote) on a
// list of curves, and the curves it needs, as a map from curve role to curve
// id. Instruments have no id of their own; the maps that hold them key them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>
#include <cereal/types/map.hpp>
#include <cereal/types/string.hpp>

#include "Finance/Calibration/BootstrapQuoteForm.h"
#include "Finance/MarketData/DiscountCurve.h"

namespace Zureduzad {
namespace Finance {

class BootstrapInstrument {
public:
    typedef std::map<std::string, std::string> CurveMapping;
    typedef std::vector<std::shared_ptr<DiscountCurve>> Curves;
    typedef std::map<std::string, std::shared_ptr<DiscountCurve>> CurvesById;

    BootstrapInstrument() = default;
    explicit BootstrapInstrument(const CurveMapping& curveMapping) : curveMapping_(curveMapping) {}
    // Virtual so that an instrument held through its base is released whole.
    virtual ~BootstrapInstrument() = default;

    // The date of the curve node this instrument fixes.
    virtual boost::posix_time::ptime getEndDate() const = 0;
    // The model quote on the curves of the instrument's roles, found by curve
    // id (objId_) among the given curves.
    virtual double getQuote(const boost::posix_time::ptime& calcDate, Curves curves) const = 0;
    // The same quote written out in the discount factors of the curve curveId,
    // the curves of the other roles found among the given curves as getQuote
    // finds them, into form (reset first). An instrument that cannot be
    // written so leaves the form unusable; this one always does.
    virtual void getQuoteForm(const boost::posix_time::ptime& calcDate, const Curves& curves,
                              const std::string& curveId, BootstrapQuoteForm& form) const;

    // The curve that plays role: "no " + role + " curve given" without a
    // mapping for the role, "curve " + id + " not provided" when the mapped id
    // is not among curvesById.
    std::shared_ptr<DiscountCurve> getCurve(const std::string& role, const CurvesById& curvesById) const;

    // The curves by id; the first curve of an id wins.
    static CurvesById byId(const Curves& curves);
    // The first curve of the id in the list; "curve " + id + " not provided" when there is none.
    static std::shared_ptr<DiscountCurve> findCurve(const std::string& id, const Curves& curves);
    // The curve id mapped to role, "no " + role + " curve given" when there is none.
    const std::string& curveIdOf(const std::string& role) const;
    // The curve of role for a quote form: null for the curve curveId being
    // built, else the first of its id among curves.
    const DiscountCurve* formCurve(const std::string& role, const Curves& curves, const std::string& curveId) const;

    const CurveMapping& getCurveMapping() const { return curveMapping_; }

    template <class Archive>
    void serialize(Archive& ar, const std::uint32_t /*version*/) {
        ar(CEREAL_NVP(curveMapping_));
    }

protected:
    CurveMapping curveMapping_;
};

}  // namespace Finance
}  // namespace Zureduzad
