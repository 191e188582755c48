"""A European payer swaption beside Black's formula on the forward swap rate.

A one-year option, exercised on 2025-01-15, into a one-year swap paying 3 %
annually (Act/365) against EURIBOR6M, notional 1,000,000, valued on
2024-10-15 on the market of `cap_after_first_fixing.py` (a flat 3 % curve)
with a lognormal swaption cube of 20 % added.

A swaption is described by tables of texts (the layout of a trade store):
the instrument, the option, its exercise dates, the legs and their periods
and notionals, each a `DataTableView`. The swaption cube is stored under the
swap index's name ("EUR5Y"), the swap index under "SwapIndex:EUR5Y", and the
mapping ":EUR5Y:" names the curve of the swap; the discount curve comes
from "DefaultDiscountMapping_DEFAULT".
"""
import math

import tessrin_swig as ts

import cap_after_first_fixing as market_example

at, REF, VALUATION = market_example.at, market_example.REF, market_example.VALUATION
VOL, STRIKE, NOTIONAL = 0.20, 0.03, 1e6
EXERCISE, END = at(2025, 1, 15), at(2026, 1, 15)


def market():
    """The cap example's market with a swap index, its curve mapping and a 20 % cube."""
    mkt, env, curve, index = market_example.market()
    roll = ts.RollConvention(ts.RollConventionType.ModifiedFollowing)
    swap_index = ts.SwapIndex("SwapIndex:EUR5Y", index, ts.Period(1, 0, 0), ts.DayCounterType.ThirtyU360, roll,
                              ts.Period(0, 6, 0), ts.DayCounterType.Act360, roll, None)
    env.addObject(swap_index)
    env.addObject(ts.IssuerSwapCurveMapping(":EUR5Y:", "EUR-OIS"))
    libor = ts.LiborCurve("EURIBOR6M-CURVE", REF, curve, index)
    mkt.addObject(ts.SwaptionVolatilityCube("EUR5Y", REF, "LOGNORMAL", market_example.ACT365,
                                            ts.SwapCurve("EUR5Y-CURVE", REF, libor, curve, swap_index),
                                            ts.RatesVolatilityCubeParametrizationFlat(VOL)))
    return mkt, env


def view(columns):
    table = ts.DataTable("T")
    for name, cells in columns:
        table.addStringColumn(name, list(cells))
    return ts.DataTableView(table)


def payer_swaption():
    """The option's tables: exercise into a swap whose fixed leg (id 10) is paid and floating leg (11) received."""
    start, mid, end = "2025-01-15 00:00:00", "2025-07-15 00:00:00", "2026-01-15 00:00:00"
    legs = [("id", ["10", "11"]), ("curr", ["EUR", "EUR"]), ("dc", ["Act365Fixed", "Act360"]),
            ("notional_id", ["1", "1"]), ("leg_type", ["FIXED", "FLOAT"]), ("pay", ["1", "0"])]
    fixed = [("leg_id", ["10"]), ("rate", [repr(STRIKE)])]
    floats = [("leg_id", ["11"]), ("spread", ["0"]), ("udl", ["EURIBOR6M"]), ("rate_dc", ["Act360"]),
              ("rate_frequency", ["6M"]), ("rate_fixing_lag", ["0"]), ("rate_roll_conv", ["Following"])]
    periods = [("leg_id", ["10", "11", "11"]), ("accr_start_date", [start, start, mid]),
               ("accr_end_date", [end, mid, end])]
    notionals = [("id", ["1"]), ("type", ["CONST"]), ("amount", [repr(NOTIONAL)]), ("ref_curr", [""])]
    return ts.SwaptionSpecification(
        view([("id_internal", ["SWO"]), ("currency", ["EUR"])]),
        view([("settlement_method", ["PHYSICAL"]), ("long", ["1"]), ("ul", ["EUR5Y"]), ("fixing_spec_id", [""])]),
        None,
        view([("exercise_id", ["1", "1"]), ("exercise_date", [start] * 2), ("swap_start_date", [start] * 2),
              ("swap_leg_id", ["10", "11"])]),
        view(legs), view(fixed), view(floats), view(periods), None, view(notionals), None)


def by_hand():
    """Black's formula: annuity times the call on the forward swap rate of the single curve."""
    act365 = market_example.ACT365
    annuity = act365.yf(EXERCISE, END) * market_example.discount(END)
    rate = (market_example.discount(EXERCISE) - market_example.discount(END)) / annuity
    s = VOL * math.sqrt(act365.yf(VALUATION, EXERCISE))
    d1 = math.log(rate / STRIKE) / s + 0.5 * s
    norm = market_example.norm_cdf
    return NOTIONAL * annuity * (rate * norm(d1) - STRIKE * norm(d1 - s)), rate


def main():
    mkt, env = market()
    spots = market_example.NoSpots()
    manager = ts.MarketDataManager(mkt, env, spots, VALUATION)
    results = ts.BasePricer.price(payer_swaption(), VALUATION, ts.PricingRequest(), manager, ts.ParameterManager(),
                                  ts.CalibrationStorage())
    expected, rate = by_hand()
    print("forward swap rate: %.6f%%" % (100.0 * rate))
    print("payer swaption   : %.6f" % results.getPrice())
    print("Black by hand    : %.6f" % expected)


if __name__ == "__main__":
    main()
