// The store of calibrated models that the pricing road hands, unchanged, to a
// pricer's data gathering. Pricers that price with a calibrated model read it
// from here; the framework itself neither reads nor writes it.
#pragma once

namespace Zureduzad {
namespace Finance {

class CalibrationStorage {
public:
    CalibrationStorage();
    virtual ~CalibrationStorage();
};

}  // namespace Finance
}  // namespace Zureduzad
