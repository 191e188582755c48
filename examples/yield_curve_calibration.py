"""Bootstraps a discount curve and a forward curve from deposit and swap quotes,
then prices swaps on them.

The quotes and the descriptions of the quoted instruments are tables of texts
in an interest-rate quote table; a yield-curve calibration request names the
curves to build with their day count, interpolation and extrapolation, and the
calibration road returns the curves by name. The curves then go into a store
with the mappings the swap pricer reads: a quoted swap at its quoted rate
prices to zero, and a swap off the market rate has the value of the rate
difference on the fixed leg's annuity.
"""
import tessrin_swig as ts


def text_table(name, columns, rows):
    """A table of text columns from a list of rows (dicts of column -> text)."""
    table = ts.DataTable(name)
    for column in columns:
        table.addStringColumn(column, [row.get(column, "") for row in rows])
    return table


DEPOSIT_COLUMNS = ["crv_discount", "calendar", "roll", "dcc", "maturity", "spot_days", "ccy", "name"]
SWAP_COLUMNS = ["crv_discount", "crv_forward", "calendar", "float_type", "pay_lag", "fixing_lag",
                "rate_roll", "rate_dcc", "rate_freq", "float_roll", "float_dcc", "float_freq",
                "fix_roll", "fix_dcc", "fix_freq", "maturity", "spot_days", "ccy", "name"]


def deposit(name, maturity):
    return dict(crv_discount="EUR_DSC", calendar="TARGET_FREE", roll="Unadjusted", dcc="Act365Fixed",
                maturity=maturity, spot_days="0", ccy="EUR", name=name)


def swap(name, maturity, forward, float_freq):
    row = dict(crv_discount="EUR_DSC", crv_forward=forward, calendar="TARGET_FREE", float_type="IBOR",
               pay_lag="0", fixing_lag="0", maturity=maturity, spot_days="0", ccy="EUR", name=name,
               fix_freq="1Y", rate_freq=float_freq, float_freq=float_freq)
    for leg in ("rate", "float", "fix"):
        row[leg + "_roll"] = "Unadjusted"
        row[leg + "_dcc"] = "Act365Fixed"
    return row


def build_market(calc_date):
    """A store with a calendar and the quote table "7"; returns (store, quotes by instrument)."""
    mids = {}
    deposits, swaps, quotes = [], [], []
    for tenor, rate in [("1M", 0.0300), ("3M", 0.0310), ("6M", 0.0320), ("9M", 0.0325)]:
        deposits.append(deposit("DEP_" + tenor, tenor))
        mids["DEP_" + tenor] = rate
    # Annual swaps against annual floating payments on the discount curve
    # itself extend it; swaps against 6-monthly payments build the forward curve.
    for years, rate in [(1, 0.0330), (2, 0.0335), (3, 0.0340), (5, 0.0355), (10, 0.0372)]:
        name = "OIS_%dY" % years
        swaps.append(swap(name, "%dY" % years, "EUR_DSC", "1Y"))
        mids[name] = rate
    for years, rate in [(2, 0.0345), (5, 0.0365), (10, 0.0382)]:
        name = "IRS6M_%dY" % years
        swaps.append(swap(name, "%dY" % years, "EUR_6M", "6M"))
        mids[name] = rate
    for name, mid in sorted(mids.items()):
        quotes.append(dict(id=name, bid=repr(mid - 0.0001), ask=repr(mid + 0.0001)))

    store = ts.InMemoryInterface(False)
    store.addObject(ts.SimpleHolidayCalendar("TARGET_FREE"))  # no holidays
    table = ts.IrQuoteTable("7", calc_date, text_table("quotes", ["id", "bid", "ask"], quotes),
                            text_table("swaps", SWAP_COLUMNS, swaps),
                            text_table("deposits", DEPOSIT_COLUMNS, deposits), None, None, None, None, None)
    store.addObject(table)
    return store, {name: table.getMidQuote(name) for name in mids}


class NoSpots(ts.SpotInterface):
    def getReferenceSpot(self, udlKey, timeStamp):
        return -1.0


def calibrate(calc_date):
    """Runs the calibration; returns (result, quotes by instrument)."""
    store, mids = build_market(calc_date)
    spots = NoSpots()
    market = ts.MarketDataManager(store, ts.InMemoryInterface(False), spots, calc_date)
    request = ts.YieldCurveCalibRequest()
    request.calibrationSetId_ = 7  # the quote table "7"
    request.paramId_ = "YieldCurveCalibrationParameter_DEFAULT"
    for curve, base in (("EUR_DSC", ""), ("EUR_6M", "")):
        request.setCurve(curve, ts.DayCounterType.Act365Fixed, ts.InterpolationType.LINEARLOG,
                         ts.ExtrapolationType.LINEARLOG, base)
    result = ts.BaseCalibrator.calibrate(calc_date, request, market, ts.ParameterManager(),
                                         ts.CalibrationStorage())
    return ts.YieldCurveCalibrationResult.create_from(result), mids


def annual_dates(start, years, months_per_period):
    """Period starts and ends from start, every months_per_period months, over years years."""
    dates = [start] + [ts.Period(0, k * months_per_period, 0).calcBoostEndDate(start)
                       for k in range(1, years * 12 // months_per_period + 1)]
    return dates[:-1], dates[1:]


def price_swap(result, calc_date, years, fixed_rate, notional=1e6):
    """Value of receiving 6-month floating against paying fixed_rate annually for years years."""
    market, environment = ts.InMemoryInterface(False), ts.InMemoryInterface(False)
    for name in result.getCurveNames():
        market.addObject(result.getCurve(name))
    environment.addObject(ts.DefaultCurrencyMapping("DefaultDiscountMapping_DEFAULT", {"EUR": "EUR_DSC"}))
    environment.addObject(ts.LiborIndex("LiborIndex:EUR6M", ts.Period(0, 6, 0), ts.DayCounterType.Act365Fixed,
                                        ts.RollConvention(ts.RollConventionType.Unadjusted), 0, None))
    environment.addObject(ts.IssuerLiborCurveMapping(":EUR6M:", "EUR_6M"))
    fixed_starts, fixed_ends = annual_dates(calc_date, years, 12)
    float_starts, float_ends = annual_dates(calc_date, years, 6)
    fixed = ts.IrFixedLegSpecification(fixed_rate, [notional], fixed_starts, fixed_ends, fixed_ends, "EUR",
                                       "Act365Fixed")
    floating = ts.IrFloatLegSpecification([notional], float_starts, float_starts, float_ends, float_ends, "EUR",
                                          "EUR6M", "Act365Fixed", 0.0)
    swap = ts.InterestRateSwapSpecification("IRS_%dY" % years, "", "NONE", "EUR", fixed_ends[-1], fixed, floating)
    spots = NoSpots()
    manager = ts.MarketDataManager(market, environment, spots, calc_date)
    results = ts.BasePricer.price(swap, calc_date, ts.PricingRequest(), manager, ts.ParameterManager(),
                                  ts.CalibrationStorage())
    return results.getPrice()


def main():
    calc_date = ts.ptime(2024, 1, 2, 0, 0, 0)
    result, mids = calibrate(calc_date)
    if result is None:
        print("calibration failed: see the log")
        return
    for name in result.getCurveNames():
        curve = result.getCurve(name)
        print(name)
        for date, df in zip(curve.getNodeDates(), curve.getNodeValues()):
            print("  %s  DF %.10f  zero %.6f" % (date, df, curve.zeroRate(calc_date, date) if date != calc_date
                                                 else 0.0))
    print("Swaps on the bootstrapped curves (receive 6M floating, pay fixed, notional 1,000,000):")
    for years in (2, 5, 10):
        rate = mids["IRS6M_%dY" % years]
        print("  %2dY at the quoted %.4f%%: %12.6f" % (years, 100.0 * rate, price_swap(result, calc_date, years, rate)))
        print("  %2dY at 4.0000%%:         %12.2f" % (years, price_swap(result, calc_date, years, 0.04)))


if __name__ == "__main__":
    main()
