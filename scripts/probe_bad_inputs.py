#!/usr/bin/python3
"""Bad-input probe: every numeric field of the pricing and calibration
parameters set to values without meaning (NaN, the infinities, 1e300, 0, -1,
...), extreme market inputs handed to the pricers, and the inputs whose
errors once named nothing. Each case runs in a forked child (see
input_probe_support.py) and must end refused with a message that names what
it refuses, or with finite results that the case does not know to be wrong.

    PYTHONPATH=build/python /usr/bin/python3 scripts/probe_bad_inputs.py [-v] [--every N] [--folder DIR]

--every N runs every N-th case (default 1: all of them).
--folder DIR is the working folder of the cases (failure dumps land there,
and stay); without it they work in a temporary folder removed at the end.

Prints the counts of each outcome and every fault; exits 1 when there is one.
"""
import math
import os
import sys

import input_probe_support as support

sys.path.insert(0, os.path.join(support.HERE, "..", "tests", "python"))

import tessrin_swig as ts  # noqa: E402

import test_asian_risk_control as asian  # noqa: E402
import test_black76 as black76  # noqa: E402
import test_bond_pricers as bonds  # noqa: E402
import test_hull_white_calibration as hw  # noqa: E402
import test_local_vol_pde_pricer as lv_pde  # noqa: E402

BAD_NUMBERS = [math.nan, math.inf, -math.inf, 1e300, -1e300, 1e6, 0.0, -1.0, 5e-324]
BAD_COUNTS = [0, 1, -1, 10 ** 9, 2 ** 64]
# A setting of the numerics may move a price by its discretisation error,
# never by more than this.
PRICE_TOLERANCE = 0.02


def american_put_data():
    _, vol, dsc = lv_pde.market(spot=100.0, rate=0.02, sigma=0.22)
    put = ts.AmericanVanillaSpecification("A", "ISS", "NONE", "EUR", "UDL", "PUT", lv_pde.EXPIRY, 95.0)
    return lv_pde.pde_data(put.convertIntoBarrierSpecification(), vol, dsc)


def black76_data():
    return black76.pricing_data(100.0, "C", black76.full_request())


def mc_data():
    data = asian.data()
    data.param.mcParam.numberOfSimulations = 2000
    return data


# Parameter class, the pricing data it prices with, and how the data takes it.
PRICED_PARAMETERS = [
    (ts.PdePricingParameter, american_put_data),
    (ts.PricingParameter, black76_data),
    (ts.BondPricingParameter, bonds.bond_data),
    (ts.MonteCarloPricingParameter, mc_data),
]
# Parameters checked where they are set only (their runs need more setting
# up): how to make one, and whether its counts are probed too.
SET_ONLY_PARAMETERS = [(ts.PreprocessingParameter, False), (ts.ForwardCalibratorParameter, False),
                       (ts.VolatilityCalibratorGridParameter, False), (ts.CallableBondPdePricingParameter, False),
                       (ts.PathGeneratorParameter, True), (ts.LevenbergMarquardtParameter, True),
                       (ts.VolatilityCalibratorSSVIParameter, True),
                       (lambda: ts.CubicSplineRegressionParameter("R", 0.5), True),
                       (lambda: ts.PiecewiseLinearRegression1DParameter("R"), True),
                       (lambda: ts.RBFRegressionParameter("R"), True)]


def numeric_fields(make):
    obj = make()
    cls = type(obj)
    fields = []
    for name in dir(cls):
        if name.startswith("_") or name == "thisown" or not isinstance(getattr(cls, name, None), property):
            continue
        value = getattr(obj, name)
        if isinstance(value, bool) or not isinstance(value, (int, float)):
            continue
        fields.append((name, isinstance(value, int)))
    return fields


def priced_case(cls, make_data, field, value, reference):
    def call():
        param = make_data().param
        param = cls(param.getObjectId()) if cls is not ts.MonteCarloPricingParameter else param
        setattr(param, field, value)
        data = make_data()
        if cls is ts.MonteCarloPricingParameter:
            param.mcParam.numberOfSimulations = 2000
        data.param = param
        price = ts.BasePricer.price(data).getPrice()
        moved = abs(price - reference) > PRICE_TOLERANCE * abs(reference)
        return [price], ("%s = %r moved the price from %.6g to %.6g" % (field, value, reference, price)
                         if moved and math.isfinite(price) else None)
    return call


def set_only_case(make, field, value):
    def call():
        obj = make()
        setattr(obj, field, value)
        # Taken: a value that is no finite number must not have been.
        return [float(getattr(obj, field))]
    return call


def parameter_cases():
    for cls, make_data in PRICED_PARAMETERS:
        reference = ts.BasePricer.price(make_data()).getPrice()
        for field, integral in numeric_fields(cls):
            for value in (BAD_COUNTS if integral else BAD_NUMBERS):
                yield ("%s.%s = %r" % (cls.__name__, field, value), priced_case(cls, make_data, field, value, reference),
                       [field])
    for make, counts in SET_ONLY_PARAMETERS:
        name = type(make()).__name__
        for field, integral in numeric_fields(make):
            if integral and not counts:
                continue
            for value in (BAD_COUNTS if integral else (math.nan, math.inf, -math.inf)):
                yield "%s.%s = %r" % (name, field, value), set_only_case(make, field, value), [field]


def market_cases():
    """Extreme inputs of the market and the products, priced on each road."""
    for spot in (1e300, 1e-300, 5e-324):
        def call(spot=spot):
            _, vol, dsc = lv_pde.market(spot=spot)
            put = ts.AmericanVanillaSpecification("A", "ISS", "NONE", "EUR", "UDL", "PUT", lv_pde.EXPIRY, 95.0)
            return [ts.BasePricer.price(lv_pde.pde_data(put.convertIntoBarrierSpecification(), vol, dsc)).getPrice()]
        yield "American put at spot %r" % spot, call, ["spot", "Spot", "The forward is", "not finite numbers"]
    for strike in (1e300, 5e-324, 0.0, -1.0, math.nan):
        def call(strike=strike):
            return [ts.BasePricer.price(black76.pricing_data(strike, "C", black76.full_request())).getPrice()]
        yield "Black-76 call at strike %r" % strike, call, ["strike", "Strike", "not finite numbers"]
    for base in (5e-324, 1e-300, 0.0, -1.0, math.inf):
        def call(base=base):
            res = ts.PricingResults()
            ts.InflationLinkedBondPricer.price(res, bonds.VAL, bonds.linker(), bonds.flat("DSC", 0.03),
                                               ts.PricingRequest(), bonds.index_curve(110.0), base, base, -1000.0,
                                               -1000.0)
            return [res.getPrice()]
        yield "linker direct at base index %r" % base, call, ["not finite numbers", "index", "Index", "fixing"]
    for quote in (1e200, 1e300):
        def call(quote=quote):
            curve, swap_index, swap, curves = hw.market()
            s = hw.swaptions(swap_index, swap)
            quotes = [0.0075] * len(s)
            quotes[1] = quote
            r = ts.HullWhiteCalibrator().calibrateImpl(0, hw.REF, s, quotes, [1.0] * len(s), curve, curves,
                                                       ts.HullWhiteCalibrationParameter())
            return [r.getR2()] + [r.getSwaptionCalibratedPrice(i) for i in range(r.getNSwaptions())]
        yield "Hull-White quote %r" % quote, call, ["not a finite number", "volatility quote"]


def message_cases():
    """Errors that once named nothing, or only the library's internals."""
    def log_level():
        ts.Logger.setLogLevel("LOUD")
    yield "log level LOUD", log_level, ["VERBOSE, ERROR"]

    def frequency():
        ts.IrUnderlying("EUR", "EUR-OIS", "1D", "Act360", "ModifiedFollowing")
    yield "frequency 1D", frequency, ['"1D"']

    def option_type():
        ts.EuropeanVanillaSpecification("E", "ISS", "NONE", "EUR", "UDL", "", lv_pde.EXPIRY, 100.0)
    yield "empty option type", option_type, ["empty option type"]

    def short_curve():
        data = bonds.bond_data()
        data.discountCurve = ts.DiscountCurve("SHORT", bonds.VAL, [bonds.VAL, bonds.d(2025, 1, 1)], [1.0, 0.97],
                                              ts.DayCounterType.Act365Fixed, ts.InterpolationType.LINEAR,
                                              ts.ExtrapolationType.NONE)
        return [ts.BasePricer.price(data).getPrice()]
    yield "bond beyond its curve", short_curve, ["DiscountCurve SHORT"]

    def no_pricer():
        data = bonds.bond_data()
        data.pricer = ""
        return [ts.BasePricer.price(data).getPrice()]
    yield "bond data without a pricer", no_pricer, ["pricer is empty"]

    def floating_without_rate():
        ts.BondSpecification("FRN", "ISS", "SENIOR_UNSECURED", "EUR", bonds.PAY[-1], bonds.ISSUE, 100.0,
                             "Act365Fixed", [], [], "", [bonds.ISSUE] + bonds.PAY, [0.01] * 3)
    yield "floating bond without its rate", floating_without_rate, ["floatingRateUnderlying"]

    def european_on_the_grid():
        lv_pde.pde_data(None, None, None).spec = ts.EuropeanVanillaSpecification(
            "E", "ISS", "NONE", "EUR", "UDL", "CALL", lv_pde.EXPIRY, 100.0)
    yield "European handed to the grid's data", european_on_the_grid, ["convertIntoBarrierSpecification"]

    def hull_white_list():
        curve, swap_index, swap, curves = hw.market()
        s = list(hw.swaptions(swap_index, swap)) + ["x"]
        ts.HullWhiteCalibrator().calibrateImpl(0, hw.REF, s, [0.0075] * len(s), [1.0] * len(s), curve, curves,
                                               ts.HullWhiteCalibrationParameter())
    yield "Hull-White list with a text in it", hull_white_list, ["entry 5 is a str"]


def main(argv):
    every = int(support.option_value(argv, "--every", 1))
    with support.working_folder(argv, "tessrin-probe-"):
        return probe(every, "-v" in argv)


def probe(every, verbose):
    ts.Logger.setLogLevel("VERBOSE")  # the errors are counted, not logged
    tally = support.Tally()
    cases = [c for group in (parameter_cases, market_cases, message_cases) for c in group()]
    for i, (label, call, names) in enumerate(cases):
        if i % every == 0:
            outcome = support.run_forked(label, call, names)
            if verbose:
                print("%-10s %s" % (outcome[1], label))
            tally.add(outcome)
    return tally.report("bad-input probe")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
