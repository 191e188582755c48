#include "Finance/MarketData/VolSliceParametrization.h"

namespace Zureduzad {
namespace Finance {

VolSliceParametrization::~VolSliceParametrization() = default;

void VolSliceParametrization::calcVol(std::vector<double>& vols, const std::vector<double>& xs) const {
    vols.resize(xs.size());
    for (std::size_t i = 0; i < xs.size(); ++i) vols[i] = calcVol(xs[i]);
}

void VolSliceParametrization::calcVar(std::vector<double>& vars, const std::vector<double>& xs) const {
    vars.resize(xs.size());
    for (std::size_t i = 0; i < xs.size(); ++i) vars[i] = calcVar(xs[i]);
}

}  // namespace Finance
}  // namespace Zureduzad
