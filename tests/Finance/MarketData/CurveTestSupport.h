// Helpers shared by the curve tests.
#pragma once

#include <memory>
#include <string>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Finance/Definition/DayCounter.h"
#include "Finance/Pricing/GlobalSettings.h"
#include "Utilities/BaseInterfaceTestObjects.h"  // day(y, m, d)

namespace TessrinTest {

inline std::shared_ptr<const Zureduzad::Finance::DayCounter> dayCounter(Zureduzad::Finance::DayCounter::Type t) {
    return std::make_shared<const Zureduzad::Finance::DayCounter>(t);
}

// The "BaseDatedCurve" node, followed by its comma, of the first dated curve of
// a JSON archive that holds the curve in a pointer wrapper at the top level.
inline std::string baseDatedCurveNode(const std::string& id, const std::string& uid, const std::string& validFrom) {
    return R"(                "BaseDatedCurve": {
                    "cereal_class_version": 0,
                    "BaseObject": {
                        "cereal_class_version": 0,
                        "Clonable": {
                            "cereal_class_version": 0
                        },
                        "objId_": ")" +
           id + R"(",
                        "UID_": ")" +
           uid + R"("
                    },
                    "validFrom_": {
                        "Date": ")" +
           validFrom + R"("
                    },
                    "validTo_": {
                        "Date": "99991231T235959.999999"
                    }
                },
)";
}

// Sets the process-wide time-shift rule of discount curves for one test and restores it.
class TimeShiftRule {
public:
    explicit TimeShiftRule(Zureduzad::Finance::DiscountCurveTimeShiftType::Type rule)
        : saved_(Zureduzad::Finance::GlobalSettings::discountCurveTimeShiftType) {
        Zureduzad::Finance::GlobalSettings::discountCurveTimeShiftType =
            Zureduzad::Finance::DiscountCurveTimeShiftType(rule);
    }
    ~TimeShiftRule() { Zureduzad::Finance::GlobalSettings::discountCurveTimeShiftType = saved_; }
    TimeShiftRule(const TimeShiftRule&) = delete;
    TimeShiftRule& operator=(const TimeShiftRule&) = delete;

private:
    Zureduzad::Finance::DiscountCurveTimeShiftType saved_;
};

}  // namespace TessrinTest
