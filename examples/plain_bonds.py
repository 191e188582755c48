"""A plain fixed-rate bond and a plain floating-rate note priced by the bond
pricer, each beside the sum of its discounted cash flows.

Bonds are priced through `BondPricingData` with `pricer = "BondPricer"`: the
data holds the bond, the discount curve and, for a floating note, the curve
its forward rates are read from (`fixingCurve`) and the rate already fixed
for the period under way (`pastFixing`). Conventions in force:

- a coupon period whose fixing date lies before the valuation date pays the
  past fixing plus the spread, over the period's accrual; later periods pay
  the forward rate of the fixing curve over the period, (1 / P - 1) / tau,
  plus the spread;
- a flow on the valuation date counts as paid: it is no longer in the price;
- the price is dirty (`getPrice`), the clean price less the accrued coupon
  (`getCleanPrice`).
"""
import math

import tessrin_swig as ts

VALUATION = ts.ptime(2026, 12, 14, 0, 0, 0)
ACT365 = ts.DayCounter(ts.DayCounterType.Act365Fixed)


def at(y, m, d):
    return ts.ptime(y, m, d, 0, 0, 0)


def flat_curve(obj_id, rate):
    end = at(2060, 1, 1)
    return ts.DiscountCurve(obj_id, VALUATION, [VALUATION, end], [1.0, math.exp(-rate * ACT365.yf(VALUATION, end))],
                            ts.DayCounterType.Act365Fixed)


def bond_data(spec, curve, fixing_curve=None, past_fixing=0.0):
    data = ts.BondPricingData()
    data.pricer = "BondPricer"
    data.valDate = VALUATION
    data.pricingRequest = ts.PricingRequest()
    data.spec = spec
    data.discountCurve = curve
    data.param = ts.BondPricingParameter()
    if fixing_curve is not None:
        data.fixingCurve = fixing_curve
        data.pastFixing = past_fixing
    return data


def fixed_bond():
    """100 nominal, 4 % a year from 2025-06-15 to 2029-06-15, Act/365."""
    pay = [at(y, 6, 15) for y in range(2026, 2030)]
    return ts.BondSpecification("FIXED_4", "ISS", "SENIOR_UNSECURED", "EUR", pay[-1], at(2025, 6, 15), 100.0,
                                "Act365Fixed", pay, [0.04] * len(pay), "", [], [])


def floating_note():
    """100 nominal, six-month periods on EURIBOR6M flat, 2026-09-15 to 2029-09-15."""
    periods = [at(2026 + (m // 12), m % 12 + 1, 15) for m in range(8, 8 + 37, 6)]
    return ts.BondSpecification("FRN", "ISS", "SENIOR_UNSECURED", "EUR", periods[-1], periods[0], 100.0,
                                "Act365Fixed", [], [], "EURIBOR6M", periods, [0.0] * (len(periods) - 1)), periods


def main():
    curve = flat_curve("EUR-OIS", 0.03)

    bond = fixed_bond()
    result = ts.BasePricer.price(bond_data(bond, curve))
    starts = [at(2025, 6, 15)] + [at(y, 6, 15) for y in range(2026, 2029)]
    ends = [at(y, 6, 15) for y in range(2026, 2030)]
    # The coupon paid on 2026-06-15 lies before the valuation date.
    flows = [(e, 100.0 * 0.04 * ACT365.yf(s, e) + (100.0 if k == len(ends) - 1 else 0.0))
             for k, (s, e) in enumerate(zip(starts, ends)) if ACT365.yf(VALUATION, e) > 0.0]
    by_hand = sum(amount * curve.value(VALUATION, e) for e, amount in flows)
    print("fixed bond       : dirty %.6f, clean %.6f, flows discounted by hand %.6f"
          % (result.getPrice(), result.getCleanPrice(), by_hand))

    # The period under way started on 2026-09-15 and fixed at 2.5 %; the
    # later periods pay the forward of the same curve they are discounted on,
    # so that together with the redemption they are worth 100 at the end of
    # the current period: the note is 100 (1 + tau 2.5 %) discounted from then.
    note, periods = floating_note()
    result = ts.BasePricer.price(bond_data(note, curve, fixing_curve=curve, past_fixing=0.025))
    tau = ACT365.yf(periods[0], periods[1])
    by_hand = 100.0 * (1.0 + tau * 0.025) * curve.value(VALUATION, periods[1])
    print("floating note    : dirty %.6f, clean %.6f, closed form %.6f"
          % (result.getPrice(), result.getCleanPrice(), by_hand))


if __name__ == "__main__":
    main()
