"""Inputs that used to change a result silently, results that were no numbers,
and errors that did not say what to do: each is refused where it enters,
naming the object, the field, what it got and what it takes."""
import json
import math
import os
import re
import runpy

import pytest

import tessrin_swig as ts

import test_black76 as black76
import test_bond_pricers as bonds
import test_hull_white_calibration as hw
import test_local_vol_pde_pricer as lv_pde


def american_put_data(n_std_dev=None):
    """The American put of S 100, K 95, one year, 22 %, r 2 % on the grid."""
    _, vol, dsc = lv_pde.market(spot=100.0, rate=0.02, sigma=0.22)
    put = ts.AmericanVanillaSpecification("A", "ISS", "NONE", "EUR", "UDL", "PUT", lv_pde.EXPIRY, 95.0)
    data = lv_pde.pde_data(put.convertIntoBarrierSpecification(), vol, dsc)
    if n_std_dev is not None:
        data.param.nStdDev = n_std_dev
    return data


@pytest.mark.parametrize("field, value, words", [
    ("nStdDev", 1e6, r"nStdDev 1e\+06 must be a finite number in \[1, 20\]"),
    ("nStdDev", math.inf, r"nStdDev inf must be a finite number in \[1, 20\]"),
    ("nStdDevLimit", math.nan, r"nStdDevLimit nan must be a finite number in \[0, 50\]"),
    ("minEulerDomainAfterSingularity", math.nan,
     "minEulerDomainAfterSingularity nan must be a finite number of at least 0"),
    ("minEulerDomainAfterSingularity", math.inf,
     "minEulerDomainAfterSingularity inf must be a finite number of at least 0"),
])
def test_grid_fields_are_refused_where_set_and_where_loaded(tmp_path, field, value, words):
    """nStdDev 1e6 priced the American put at 2.3484 instead of 5.5636; NaN in the Euler span or the band moved
    prices. Set from Python or read from a file, each is refused with the field and its range."""
    param = ts.PdePricingParameter("P")
    before = getattr(param, field)
    with pytest.raises(RuntimeError, match="^Assertion failed PdePricingParameter P: " + words):
        setattr(param, field, value)
    assert getattr(param, field) == before

    data = american_put_data()
    path = str(tmp_path / "pde.json")
    ts.BasePricingData.save(path, data)
    with open(path) as f:
        text = f.read()
    stored = {math.inf: "Infinity", 1e6: "1e6"}.get(value, "NaN")
    edited = re.sub(r'("%s": )[^,\n]+' % field, r"\g<1>" + stored, text, count=1)
    assert edited != text
    with open(path, "w") as f:
        f.write(edited)
    with pytest.raises(RuntimeError, match="^JSON file '" + re.escape(path) + "': Assertion failed PdePricingParameter "
                                           r"\S+: " + words):
        ts.BasePricingData.load(path)


def test_the_widest_grid_accepted_still_prices_the_american_put():
    """At the widest grid taken (20 deviations of the grid's volatility at the default 200 spot steps) the put stays
    within 1 % of QuantLib's finite-difference value 5.5648, and above the European (5.4554), its lower bound; the
    capped grid of 10^6 deviations had given 2.3484."""
    for n in (4.0, 20.0):
        price = ts.BasePricer.price(american_put_data(n)).getPrice()
        assert price == pytest.approx(5.5648, rel=0.01), n
        assert price > 5.4554


def test_calibration_parameters_are_checked_where_set():
    prep = ts.PreprocessingParameter()
    with pytest.raises(RuntimeError, match="wingVolSpread inf must be a finite number"):
        prep.wingVolSpread = math.inf
    # Bounds in any order are a filter (one that keeps nothing): still taken.
    prep.minExpiry = 9.0
    assert prep.minExpiry == 9.0


def test_hull_white_fit_with_an_overflowing_quote_returns_no_infinite_r2():
    """One quote of 1e200 returned the start values with R2 = inf, directly and through the road."""
    curve, swap_index, swap, curves = hw.market()
    s = hw.swaptions(swap_index, swap)
    quotes = [0.0075] * len(s)
    quotes[1] = 1e200
    for method in (0, 1):
        with pytest.raises(RuntimeError, match="^Exception HullWhiteCalibrator: the calibration gave a result that is "
                                               "not a finite number: "):
            ts.HullWhiteCalibrator().calibrateImpl(method, hw.REF, s, quotes, [1.0] * len(s), curve, curves,
                                                   ts.HullWhiteCalibrationParameter())
    example = runpy.run_path(hw.EXAMPLE_PATH, run_name="example")
    vols = dict(example["QUOTED_VOLS"])
    vols[sorted(vols)[0]] = 1e200
    result = example["calibrate"](hw.VAL, vols, 0)
    # The road gives the empty result of a failed calibration, never an infinite fit.
    assert not isinstance(result, ts.HullWhiteCalibrationResult)


def test_a_pricers_own_price_returns_no_infinite_result():
    """InflationLinkedBondPricer.price called directly returned inf for a base index of 5e-324."""
    res = ts.PricingResults()
    with pytest.raises(RuntimeError, match="gave results that are not finite numbers: PRICE____ = inf"):
        ts.InflationLinkedBondPricer.price(res, bonds.VAL, bonds.linker(), bonds.flat("DSC", 0.03),
                                           ts.PricingRequest(), bonds.index_curve(110.0), 5e-324, 5e-324,
                                           -1000.0, -1000.0)
    # The infinite entries are taken out: none is left to read.
    with pytest.raises(RuntimeError):
        res.getPrice()


@pytest.mark.parametrize("stored, words", [("NaN", "holds nan"), ("Infinity", "holds inf")])
def test_a_results_file_holding_no_number_is_refused(tmp_path, stored, words):
    data = bonds.bond_data()
    results = ts.BasePricer.price(data)
    path = str(tmp_path / "results.json")
    ts.PricingResults.save(path, results)
    with open(path) as f:
        doc = json.load(f)
    entries = doc["value0"]["ptr_wrapper"]["data"]["results_"]
    price = next(e for e in entries if e["key"] == "PRICE____")
    price["value"]["first"] = "@"
    text = json.dumps(doc).replace('"@"', stored)
    with open(path, "w") as f:
        f.write(text)
    with pytest.raises(RuntimeError, match="^JSON file '" + re.escape(path) + "': Exception PricingResults .*: the "
                                           "result PRICE____ " + words):
        ts.PricingResults.load(path)


def test_a_floating_bond_without_its_rate_is_refused():
    """Floating periods and spreads without floatingRateUnderlying priced as a zero-coupon bond."""
    periods = [bonds.ISSUE] + bonds.PAY
    with pytest.raises(RuntimeError, match="BondSpecification FRN: floatingRateUnderlying is empty, but 3 floating "
                                           "periods are given; name the rate that fixes their coupons"):
        ts.BondSpecification("FRN", "ISS", "SENIOR_UNSECURED", "EUR", bonds.PAY[-1], bonds.ISSUE, 100.0,
                             "Act365Fixed", [], [], "", periods, [0.01] * 3)


def test_data_without_a_pricer_lists_the_pricers_that_price_it():
    data = bonds.bond_data()
    data.pricer = ""
    with pytest.raises(RuntimeError, match=r"^Exception BondPricingData of BondSpecification B: pricer is empty; set it "
                                           r"to the pricer that prices the data \(BondPricer for the product type "
                                           r"BOND\)"):
        ts.BasePricer.price(data)


def test_messages_say_what_is_accepted():
    with pytest.raises(RuntimeError, match="^Exception Unknown logLevel LOUD; accepted values: VERBOSE, ERROR, "
                                           "WARNING, INFO, DEBUG, FILE_OUTPUT"):
        ts.Logger.setLogLevel("LOUD")
    with pytest.raises(RuntimeError, match='^Exception Conversion to Frequency was not possible for "1D"; accepted'):
        ts.IrUnderlying("EUR", "EUR-OIS", "1D", "Act360", "ModifiedFollowing")
    with pytest.raises(RuntimeError, match="^Exception Error: could not parse an empty option type; accepted"):
        ts.EuropeanVanillaSpecification("E", "ISS", "NONE", "EUR", "UDL", "", lv_pde.EXPIRY, 100.0)


def test_a_bond_longer_than_its_curve_names_the_curve():
    data = bonds.bond_data()
    short_end = bonds.d(2025, 1, 1)
    data.discountCurve = ts.DiscountCurve("SHORT", bonds.VAL, [bonds.VAL, short_end], [1.0, 0.97],
                                          ts.DayCounterType.Act365Fixed, ts.InterpolationType.LINEAR,
                                          ts.ExtrapolationType.NONE)
    with pytest.raises(RuntimeError, match=r"^Exception DiscountCurve SHORT \(nodes up to 20250101T000000\) gives no "
                                           r"discount factor for 20250701T000000; extend the curve or give it an "
                                           r"extrapolation: "):
        ts.BasePricer.price(data)


def test_a_european_for_the_grid_says_how_to_convert_it():
    _, vol, dsc = lv_pde.market()
    data = lv_pde.pde_data(
        ts.AmericanVanillaSpecification("A", "ISS", "NONE", "EUR", "UDL", "PUT", lv_pde.EXPIRY, 95.0)
        .convertIntoBarrierSpecification(), vol, dsc)
    european = ts.EuropeanVanillaSpecification("E", "ISS", "NONE", "EUR", "UDL", "CALL", lv_pde.EXPIRY, 100.0)
    with pytest.raises(TypeError, match="^LocalVolPdePricingData.spec takes a BarrierSpecification, got "
                                        "EuropeanVanillaSpecification E; convert it with its "
                                        r"convertIntoBarrierSpecification\(\) first"):
        data.spec = european
    data.spec = european.convertIntoBarrierSpecification()
    assert math.isfinite(ts.BasePricer.price(data).getPrice())


def test_a_product_given_without_its_conversion_says_which_conversion_to_call():
    """SWIG's own TypeError named C++ types; each says the conversion."""
    import test_memory_express_roads as roads
    import test_structured_products as structured
    express, plus = roads.certificate(), structured.simple_express()
    cases = [
        (lambda: setattr(ts.LocalVolMonteCarloPricingData(), "spec", express),
         "LocalVolMonteCarloPricingData.spec takes a LocalVolMonteCarloSpecification, got MemoryExpressSpecification "
         r"ME; convert it with its convertIntoRainbowSpecification\(fixingTable\) first"),
        (lambda: setattr(ts.LocalVolPdePricingData(), "spec", express),
         "LocalVolPdePricingData.spec takes a BarrierSpecification, got MemoryExpressSpecification ME; convert it "
         r"with its convertIntoComboSpecification\(fixingTable, valuationDate\) and price the combination with "
         "ComboPricingData"),
        (lambda: ts.ComboPricingData(express, []),
         "ComboPricingData takes a ComboSpecification, got MemoryExpressSpecification ME; convert it with its "
         r"convertIntoComboSpecification\(fixingTable, valuationDate\) first"),
        (lambda: setattr(ts.Black76PricingData(), "spec", plus),
         "Black76PricingData.spec takes a EuropeanVanillaSpecification, got ExpressPlusSpecification XP1; its "
         "conversions: convertIntoRainbowSpecification"),
    ]
    for set_it, text in cases:
        with pytest.raises(TypeError, match="^" + text + "$"):
            set_it()
    # What each takes is taken as before.
    data = ts.LocalVolMonteCarloPricingData()
    data.spec = express.convertIntoRainbowSpecification()
    data.spec = plus
    data.spec = None
    assert data.spec is None


def test_the_hull_white_fit_takes_plain_lists_and_dicts():
    curve, swap_index, swap, curves = hw.market()
    s = list(hw.swaptions(swap_index, swap))
    # Iterating the container gives each swaption as itself (it gave objects of no known type).
    assert all(isinstance(x, ts.CalibrationSwaption) for x in s)
    plain_curves = {ts.Period(0, 6, 0): swap}
    result = ts.HullWhiteCalibrator().calibrateImpl(0, hw.REF, s, [0.0075] * len(s), [1.0] * len(s), curve,
                                                    plain_curves, ts.HullWhiteCalibrationParameter())
    assert result.getNSwaptions() == len(s)
    with pytest.raises(TypeError, match="swaptions: entry 1 is a str, not a CalibrationSwaption"):
        ts.HullWhiteCalibrator().calibrateImpl(0, hw.REF, [s[0], "x"], [0.0075] * 2, [1.0] * 2, curve, curves,
                                               ts.HullWhiteCalibrationParameter())


def test_a_correlation_matrix_of_the_wrong_size_names_the_sizes():
    """The local-volatility Monte Carlo said only that "the sum of process rnd dimensions and the dimension of the
    rng does not agree"."""
    import test_lv_monte_carlo_pricer as lvmc
    data = lvmc.call_data(0.2, ts.PricingRequest(), 1000)
    data.setCorrelations([[1.0, 0.5], [0.5, 1.0]])
    with pytest.raises(RuntimeError, match=r"^Exception LocalVolMonteCarloPricer: the correlation matrix corr is 2 x 2 "
                                           r"for 1 underlyings; it needs one row and column per underlying"):
        ts.BasePricer.price(data)


def _mc_param():
    return ts.MonteCarloPricingParameter("MC").mcParam


def _ssvi_lm():
    return ts.VolatilityCalibratorSSVIParameter().lmParam


def _hull_white_lm():
    return ts.HullWhiteCalibrationParameter().lmParams_


PGP = "PathGeneratorParameter PathGeneratorParameter_DEFAULT: "
LMP = "LevenbergMarquardtParameter LevenbergMarquardtParameter_DEFAULT: "
SSVI_LM = "LevenbergMarquardtParameter VolatilityCalibratorSSVIParameter_DEFAULT: "
REG = "RegressionBaseParameter R: "
SSVI = "VolatilityCalibratorSSVIParameter VolatilityCalibratorSSVIParameter_DEFAULT: "


@pytest.mark.parametrize("make, field, value, words", [
    # The Monte Carlo settings: paths, steps, threads and checkpoints.
    (_mc_param, "numberOfSimulations", 0, PGP + "numberOfSimulations 0 must be from 1 to 100000000"),
    (_mc_param, "numberOfSimulations", 2 ** 63, PGP + "numberOfSimulations 9223372036854775808 must be from 1 to "
                                                      "100000000"),
    (_mc_param, "numberOfTimeStepsPerYear", 0, PGP + "numberOfTimeStepsPerYear 0 must be from 1 to 1000000"),
    (_mc_param, "numberOfTimeStepsPerYear", 2 ** 63, PGP + "numberOfTimeStepsPerYear 9223372036854775808 must be"),
    (_mc_param, "maxNumThreads", 0, PGP + "maxNumThreads 0 must be from 1 to 4096"),
    (_mc_param, "maxNumThreads", 2 ** 63, PGP + "maxNumThreads 9223372036854775808 must be from 1 to 4096"),
    (_mc_param, "numberOfCheckpoints", 0, PGP + "numberOfCheckpoints 0 must be from 1 to 100000000"),
    (_mc_param, "numberOfCheckpoints", 2 ** 63, PGP + "numberOfCheckpoints 9223372036854775808 must be"),
    # The optimiser settings on their own, and as the SSVI's and the Hull-White fit's.
    (ts.LevenbergMarquardtParameter, "maxIter", -1, LMP + "maxIter -1 must be at least 1"),
    (ts.LevenbergMarquardtParameter, "maxFEval", 0, LMP + "maxFEval 0 must be at least 1"),
    (ts.LevenbergMarquardtParameter, "fTol", math.nan, LMP + "fTol nan must be a finite number of at least 0"),
    (ts.LevenbergMarquardtParameter, "xTol", math.inf, LMP + "xTol inf must be a finite number of at least 0"),
    (ts.LevenbergMarquardtParameter, "gTol", -1e-3, LMP + "gTol -0.001 must be a finite number of at least 0"),
    (ts.LevenbergMarquardtParameter, "epsfcn", -math.inf, LMP + "epsfcn -inf must be a finite number of at least 0"),
    (_ssvi_lm, "maxIter", -1, SSVI_LM + "maxIter -1 must be at least 1"),
    (_ssvi_lm, "fTol", math.nan, SSVI_LM + "fTol nan must be a finite number of at least 0"),
    (_hull_white_lm, "maxIter", -1, LMP + "maxIter -1 must be at least 1"),
    (_hull_white_lm, "xTol", -1.0, LMP + "xTol -1 must be a finite number of at least 0"),
    # The regression settings.
    (lambda: ts.CubicSplineRegressionParameter("R", 0.5), "alpha", math.nan, REG + "alpha nan must be a finite number"),
    (lambda: ts.PiecewiseLinearRegression1DParameter("R"), "smoothnessPenalty", math.inf,
     REG + "smoothnessPenalty inf must be a finite number"),
    (lambda: ts.RBFRegressionParameter("R"), "scalingFactor", -math.inf,
     REG + "scalingFactor -inf must be a finite number"),
    # The grid with which the SSVI fit values American quotes.
    (ts.VolatilityCalibratorSSVIParameter, "nSpotStepsImpliedVol", -1,
     SSVI + "nSpotStepsImpliedVol -1 must be from 2 to 1000000"),
    (ts.VolatilityCalibratorSSVIParameter, "nTimeStepsPerYearImpliedVol", 10 ** 9,
     SSVI + "nTimeStepsPerYearImpliedVol 1000000000 must be from 2 to 1000000"),
])
def test_settings_are_refused_where_set_and_keep_their_value(make, field, value, words):
    """Each of these took any number (the Monte Carlo counts were refused only at pricing, the optimiser's
    and the regressions' not at all): set from Python, each is refused naming the field and its range, and the
    object keeps the value it had."""
    obj = make()
    before = getattr(obj, field)
    with pytest.raises(RuntimeError, match="^Assertion failed " + re.escape(words)):
        setattr(obj, field, value)
    assert getattr(obj, field) == before
    # The ends of the ranges are taken.
    for edge in {"numberOfSimulations": (1, 100000000), "maxNumThreads": (1, 4096), "maxIter": (1,),
                 "nSpotStepsImpliedVol": (2, 1000000), "fTol": (0.0,)}.get(field, ()):
        setattr(obj, field, edge)
        assert getattr(obj, field) == edge


def test_regression_settings_are_refused_when_made():
    with pytest.raises(RuntimeError, match=r"^Assertion failed RegressionBaseParameter C: alpha inf must be a finite"):
        ts.CubicSplineRegressionParameter("C", math.inf)
    with pytest.raises(RuntimeError, match="smoothnessPenalty nan must be a finite number"):
        ts.PiecewiseLinearRegression1DParameter("P", math.nan, 20)


def _spline_of(results):
    x, y = ts.vectorDouble(), ts.vectorDouble()
    results.getSplineX(x)
    results.getSplineY(y)
    return list(x), list(y)


def _with_spline_range(path, lo, hi):
    """The file at `path` with the price spline's range set to [lo, hi] and 21 points, as a file of the earlier
    release holds it."""
    with open(path) as f:
        text = f.read()
    for field, value in (("spotMinSpline", lo), ("spotMaxSpline", hi), ("nSplinePoints", 21)):
        text, n = re.subn(r'("%s": )[^,\n]+' % field, r"\g<1>" + repr(value), text, count=1)
        assert n == 1, field
    with open(path, "w") as f:
        f.write(text)


@pytest.mark.parametrize("lo, hi", [(0.9, 0.95), (1.05, 1.2)])
def test_a_spline_range_beside_the_spot_loads_and_prices(tmp_path, lo, hi):
    """A spline on [0.9, 0.95] or [1.05, 1.2] of the spot was refused on loading once the range had to hold the
    spot. Read from a file it prices again: on Black-76 each point is the closed form at its spot, on the
    grid each point is a spot node at or left of its level, priced within the grid's error of Black-Scholes."""
    request = ts.PricingRequest()
    request.setSpline(True)
    black = black76.pricing_data(100.0, "C", request)
    path = str(tmp_path / "black76.json")
    ts.BasePricingData.save(path, black)
    _with_spline_range(path, lo, hi)
    x, y = _spline_of(ts.BasePricer.price(ts.BasePricingData.load(path)))
    assert len(x) == len(y) == 21
    for i in range(21):
        assert x[i] == pytest.approx(100.0 * (lo + i * (hi - lo) / 20), rel=1e-12)
        assert y[i] == pytest.approx(black76.reference(x[i], 100.0, True), rel=1e-9)

    spot, sigma, rate = 100.0, 0.3, 0.05
    _, vol, ir = lv_pde.market(spot=spot, rate=rate, sigma=sigma)
    call = ts.PayoffStructure([0.0, 100.0, 200.0], [0.0, 0.0, 100.0])
    spec = ts.BarrierSpecification("EC", "ISS", "NONE", "EUR", "UDL", lv_pde.EXPIRY, ts.BarrierSchedule([], []), call)
    path = str(tmp_path / "pde.json")
    ts.BasePricingData.save(path, lv_pde.pde_data(spec, vol, ir))
    _with_spline_range(path, lo, hi)
    x, y = _spline_of(ts.BasePricer.price(ts.BasePricingData.load(path)))
    assert len(x) == len(y) == 21
    step = x[-1] - x[-2] if x[-1] > x[-2] else 1.0
    assert lo * spot - 2 * step < x[0] <= lo * spot and hi * spot - 2 * step < x[-1] <= hi * spot
    for xi, yi in zip(x, y):
        assert yi == pytest.approx(lv_pde.black_scholes_call(xi, sigma, rate, 0), rel=2e-3)


@pytest.mark.parametrize("lo, hi, words", [
    (1.2, 1.1, "spotMinSpline 1.2 must not be above spotMaxSpline 1.1"),
    (0.0, 1.1, r"spotMinSpline 0 must be a finite number above 0"),
    (0.9, math.nan, r"spotMaxSpline nan must be a finite number above 0"),
    (0.9, math.inf, r"spotMaxSpline inf must be a finite number above 0"),
])
def test_a_spline_range_that_is_no_range_is_refused(tmp_path, lo, hi, words):
    """What is refused: an end at or below spot 0, one that is no finite number, and ends out of order; set from
    Python (the parameter keeps its values) or read from a file."""
    param = ts.PricingParameter("P")
    with pytest.raises(RuntimeError, match="^Assertion failed PricingParameter P: " + words):
        param.spotMinSpline = lo
        param.spotMaxSpline = hi
    assert (param.spotMinSpline, param.spotMaxSpline) in ((0.9, 1.1), (lo, 1.1))
    path = str(tmp_path / "black76.json")
    ts.BasePricingData.save(path, black76.pricing_data(100.0, "C", ts.PricingRequest()))
    with open(path) as f:
        text = f.read()
    for field, value in (("spotMinSpline", lo), ("spotMaxSpline", hi)):
        stored = {math.inf: "Infinity"}.get(value, "NaN" if value != value else repr(value))
        text = re.sub(r'("%s": )[^,\n]+' % field, r"\g<1>" + stored, text, count=1)
    with open(path, "w") as f:
        f.write(text)
    with pytest.raises(RuntimeError, match=words):
        ts.BasePricingData.load(path)
