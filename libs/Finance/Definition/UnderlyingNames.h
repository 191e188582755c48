// Matching what belongs to a product's underlyings (volatility surfaces,
// models, the rows of a correlation model) to its underlying ids by name,
// whatever order each list comes in, with refusals that name both sides;
// and the one rule that names a process's spot and variance states after
// the underlying they are for.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Zureduzad {
namespace Finance {

class UnderlyingNames {
public:
    // What is matched, for the messages: who refuses, one and many of the
    // things matched, and the words that list their names.
    struct Role {
        std::string who;       // "LocalVolMonteCarloPricingData"
        std::string one;       // "volatility surface"
        std::string many;      // "volatility surfaces"
        std::string listedAs;  // "the surfaces are for"
    };

    // The position in `names` of the entry of each of `ids`. Refuses an id
    // without an entry (the message ends with `mend`) and an id with two;
    // with everyNameTaken also a name that no id takes.
    static std::vector<std::size_t> positionsOf(const std::vector<std::string>& ids,
                                                const std::vector<std::string>& names, const Role& role,
                                                const std::string& product, const std::string& mend,
                                                bool everyNameTaken);
    // The names quoted and separated by commas: 'A', 'B'.
    static std::string listed(const std::vector<std::string>& names);

    // What a process's state name says: a spot or a variance of an
    // underlying, or neither (then `underlying` is empty).
    enum class StateKind { Spot, Variance, Other };
    struct StateName {
        StateKind kind;
        std::string underlying;
    };
    // The name of the spot ("SPOT_" and the id) and of the variance
    // ("VARIANCE_" and the id) of underlying `id`.
    static std::string spotStateName(const std::string& id);
    static std::string varianceStateName(const std::string& id);
    // The kind and underlying of a state name built by the two above.
    static StateName readStateName(const std::string& name);
};

}  // namespace Finance
}  // namespace Zureduzad
