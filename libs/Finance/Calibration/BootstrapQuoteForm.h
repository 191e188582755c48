// The model quote of a bootstrap instrument written out in the discount
// factors of the curve being built, every other curve of its roles held fixed:
//
//     quote = (sum of the numerator terms) / (sum of the denominator terms),
//
// each term a coefficient times a product of powers of the built curve's
// discount factors at dates (a denominator without terms is 1). The factors of
// the fixed curves are folded into the coefficients when a term is added, and
// terms of one product of factors are merged, so that a leg whose rate periods
// chain telescopes. The bootstrapper reads the form once per curve and solves
// each node on it without building curves or repricing the instrument.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>

#include "Finance/MarketData/DiscountCurve.h"

namespace Zureduzad {
namespace Finance {

class IrSwapLegSpecification;
class IrFixedLegSpecification;

class BootstrapQuoteForm {
public:
    typedef boost::posix_time::ptime ptime;
    static constexpr std::size_t kMaxFactors = 6;

    // A discount factor in a term: of a fixed curve, or of the curve being
    // built when `curve` is null, at `date`, raised to `power`.
    struct Discount {
        const DiscountCurve* curve;
        ptime date;
        int power;
    };
    // A factor of the built curve: the index of its date in dates() and its power.
    struct Factor {
        std::uint32_t date;
        int power;
    };
    struct Term {
        double coefficient;
        bool denominator;
        std::uint32_t count;
        std::array<Factor, kMaxFactors> factors;
    };

    // Empties the form for an instrument valued at calcDate; the form is usable again.
    void reset(const ptime& calcDate);
    const ptime& getCalcDate() const { return calcDate_; }

    // Adds coefficient x the product of the discount factors to the numerator
    // or the denominator. A product of more than kMaxFactors dates of the built
    // curve makes the form unusable.
    void add(bool denominator, double coefficient, std::initializer_list<Discount> factors);
    // Marks the form unusable: the instrument is then repriced in full.
    void refuse() { usable_ = false; }
    bool isUsable() const { return usable_; }

    // The distinct dates of the built curve's factors, and the terms.
    const std::vector<ptime>& getDates() const { return dates_; }
    const std::vector<Term>& getTerms() const { return terms_; }

    // The quote with the built curve's factors read from `curve`.
    double evaluate(const DiscountCurve& curve) const;

    // The simple rate (P(start) / P(end) - 1) / tau on `curve` (null: the built curve).
    void addSimpleRate(const DiscountCurve* curve, const ptime& start, const ptime& end, double tau);
    // The present value of a swap leg times `sign`, added to the numerator:
    // discounted on `discount`, a floating or overnight leg projected on
    // `forward` with its own spread (null curves are the built curve). Refuses
    // legs with a resetting notional, an overnight leg with a spread, and any
    // leg with a date before the calculation date.
    void addLeg(const IrSwapLegSpecification& leg, const DiscountCurve* discount, const DiscountCurve* forward,
                double sign);
    // The value of a fixed leg at a rate of 1, added to the denominator.
    void addAnnuity(const IrFixedLegSpecification& leg, const DiscountCurve* discount);

private:
    // The index of date in dates_, appended when new.
    std::uint32_t dateIndex(const ptime& date);
    void addLegTerms(const IrSwapLegSpecification& leg, const DiscountCurve* discount, const DiscountCurve* forward,
                     double sign, bool annuity);
    // Notional exchanges of period i of a leg, with their sign.
    void addExchanges(const IrSwapLegSpecification& leg, std::size_t i, double notional,
                      const DiscountCurve* discount, double sign, bool denominator);

    ptime calcDate_;
    bool usable_ = true;
    std::vector<ptime> dates_;
    std::vector<Term> terms_;
};

}  // namespace Finance
}  // namespace Zureduzad
