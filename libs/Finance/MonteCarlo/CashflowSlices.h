// The cash flows of a simulation, one slice of values per simulation date.
// A results record carries them without looking inside.
#pragma once

#include <vector>

namespace Zureduzad {
namespace Finance {

class CashflowSlices {
public:
    std::vector<std::vector<double> > cashflowSlices;
};

}  // namespace Finance
}  // namespace Zureduzad
