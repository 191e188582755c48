// The quotes of one strike of one option expiry: bid and ask of the call and
// of the put side by side. A price that is not positive counts as missing.
#pragma once

namespace Zureduzad {
namespace Finance {

struct OptionQuote {
    // The marker of a missing price, initially -1.0. It may be changed; every
    // operation reads its value at the time of the call.
    static double UNDEFINED;

    // All five fields UNDEFINED.
    OptionQuote();

    // 0 < x < inf (a not-a-number or infinite price is missing).
    static bool isValid(double x);
    // All four prices are positive and finite.
    bool isValid() const;
    // The mean of bid and ask when both are valid prices, else UNDEFINED.
    double midCall() const;
    double midPut() const;

    double bidCall;
    double bidPut;
    double askCall;
    double askPut;
    double strike;
};

}  // namespace Finance
}  // namespace Zureduzad
