// How well fitted market data matches the quotes it was fitted to: the
// objective the least-squares fit minimised (the sum of the squared weighted
// residuals) and their root mean square, over a number of quotes. A fit that
// reports convergence from quotes it cannot match shows it here. Not persisted.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace Zureduzad {
namespace Finance {

class MarketDataQualityScore {
public:
    MarketDataQualityScore(double objectiveValue, std::size_t nQuotes)
        : objectiveValue_(objectiveValue),
          rmsError_(nQuotes > 0 ? std::sqrt(objectiveValue / static_cast<double>(nQuotes)) : 0.0),
          nQuotes_(nQuotes) {}

    // The score of a vector of residuals.
    static MarketDataQualityScore fromResiduals(const std::vector<double>& residuals) {
        double sum = 0.0;
        for (double r : residuals) sum += r * r;
        return MarketDataQualityScore(sum, residuals.size());
    }

    // The sum of the squared residuals.
    double getObjectiveValue() const { return objectiveValue_; }
    // The root mean square of the residuals: sqrt(objective / number of quotes).
    double getRmsError() const { return rmsError_; }
    std::size_t getNumberOfQuotes() const { return nQuotes_; }

private:
    double objectiveValue_;
    double rmsError_;
    std::size_t nQuotes_;
};

}  // namespace Finance
}  // namespace Zureduzad
