#include "Finance/Definition/UnderlyingNames.h"

#include <algorithm>
#include <sstream>

#include "Utilities/Exception.h"

namespace Zureduzad {
namespace Finance {

namespace {
const std::string kSpotPrefix = "SPOT_";
const std::string kVariancePrefix = "VARIANCE_";

bool startsWith(const std::string& name, const std::string& prefix) {
    return name.compare(0, prefix.size(), prefix) == 0;
}
}  // namespace

std::string UnderlyingNames::spotStateName(const std::string& id) { return kSpotPrefix + id; }

std::string UnderlyingNames::varianceStateName(const std::string& id) { return kVariancePrefix + id; }

UnderlyingNames::StateName UnderlyingNames::readStateName(const std::string& name) {
    if (startsWith(name, kSpotPrefix)) return {StateKind::Spot, name.substr(kSpotPrefix.size())};
    if (startsWith(name, kVariancePrefix)) return {StateKind::Variance, name.substr(kVariancePrefix.size())};
    return {StateKind::Other, std::string()};
}

std::string UnderlyingNames::listed(const std::vector<std::string>& names) {
    std::ostringstream out;
    for (std::size_t i = 0; i < names.size(); ++i) out << (i ? ", " : "") << '\'' << names[i] << '\'';
    return out.str();
}

std::vector<std::size_t> UnderlyingNames::positionsOf(const std::vector<std::string>& ids,
                                                      const std::vector<std::string>& names, const Role& role,
                                                      const std::string& product, const std::string& mend,
                                                      bool everyNameTaken) {
    std::vector<std::size_t> positions(ids.size());
    std::vector<bool> taken(names.size(), false);
    for (std::size_t k = 0; k < ids.size(); ++k) {
        const auto first = std::find(names.begin(), names.end(), ids[k]);
        if (first == names.end())
            ZUR_THROW(role.who << ": no " << role.one << " for underlying " << ids[k] << " of " << product << "; "
                               << role.listedAs << " " << listed(names) << mend);
        if (std::find(first + 1, names.end(), ids[k]) != names.end())
            ZUR_THROW(role.who << ": two " << role.many << " for underlying " << ids[k] << " of " << product);
        positions[k] = static_cast<std::size_t>(first - names.begin());
        taken[positions[k]] = true;
    }
    if (everyNameTaken)
        for (std::size_t i = 0; i < names.size(); ++i)
            if (!taken[i])
                ZUR_THROW(role.who << ": the " << role.one << " for '" << names[i] << "' belongs to no underlying of "
                                   << product);
    return positions;
}

}  // namespace Finance
}  // namespace Zureduzad
