// The fit method of a volatility calibration, as its parameter reports it.
#pragma once

namespace Zureduzad {
namespace Finance {

struct VolCalibType {
    enum Enum { GRID = 0, SSVI = 1, BACKBONE = 4 };
};

}  // namespace Finance
}  // namespace Zureduzad
