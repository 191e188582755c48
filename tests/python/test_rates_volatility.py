import datetime
import json
import math

import pytest

import tessrin_swig as ts


def at(y, m, d, hh=0):
    return ts.ptime(y, m, d, hh, 0, 0)


def act365_between(a, b):
    """Act/365 Fixed between two (year, month, day) dates at midnight."""
    return (datetime.date(*b) - datetime.date(*a)).days / 365.0


REF_DAY = (2024, 1, 15)
REF = at(*REF_DAY)
NODE_DAYS = [(2025, 1, 15), (2026, 1, 15), (2029, 1, 15), (2034, 1, 15)]


def discount_curve(rate=0.03, name="EUR-OIS"):
    dfs = [math.exp(-rate * act365_between(REF_DAY, d)) for d in NODE_DAYS]
    return ts.DiscountCurve(name, REF, [at(*d) for d in NODE_DAYS], dfs, ts.DayCounterType.Act365Fixed)


def curves(rate=0.03):
    curve = discount_curve(rate)
    index = ts.LiborIndex("EURIBOR6M", ts.Period(0, 6, 0), ts.DayCounterType.Act360,
                          ts.RollConvention(ts.RollConventionType.ModifiedFollowing), 2, None)
    swap_index = ts.SwapIndex("EUR-SWAP", index, ts.Period(1, 0, 0), ts.DayCounterType.ThirtyU360,
                              ts.RollConvention(ts.RollConventionType.ModifiedFollowing), ts.Period(0, 6, 0),
                              ts.DayCounterType.Act360, ts.RollConvention(ts.RollConventionType.ModifiedFollowing),
                              None)
    libor = ts.LiborCurve("LiborCurve:EUR6M", REF, curve, index)
    swap = ts.SwapCurve("SwapCurve:EUR", REF, libor, curve, swap_index)
    return libor, swap


def act365():
    return ts.DayCounter(ts.DayCounterType.Act365Fixed)


# Normal smiles 1% + 0.1 * (strike - forward) at 1 and 5 years, for 2- and 10-year swaps.
def normal_cube_param():
    m = [-0.05, 0.0, 0.05]
    vols = lambda level: [level + 0.1 * x for x in m]
    return ts.RatesVolatilityCubeParametrizationTimeSlice(
        "NORMAL", [1.0, 5.0], [2.0, 10.0], [[m, m], [m, m]],
        [[vols(0.01), vols(0.011)], [vols(0.009), vols(0.01)]], "LINEAR")


def test_flat_parametrizations_answer_their_volatility():
    cube = ts.RatesVolatilityCubeParametrizationFlat(0.25)
    surface = ts.RatesVolatilitySurfaceParametrizationFlat(0.0075)
    assert cube.calcImpliedVol(0.0, -1.0, 0.03, float("nan")) == 0.25
    assert surface.calcImpliedVol(1.0, 0.03, 0.02) == 0.0075
    assert surface.getClassName() == "RatesFlatVolatilitySurfaceParametrization"
    assert cube.getVolatilityType() == "UNDEFINED" and cube.getVol() == 0.25


def test_time_slices_interpolate_total_variance_and_refuse_bad_input():
    flat = lambda v: [v, v]
    surface = ts.RatesVolatilitySurfaceParametrizationTimeSlice(
        "lognormal", [1.0, 2.0], [[0.5, 1.5], [0.5, 1.5]], [flat(0.2), flat(0.3)], "LINEAR")
    assert surface.getVolatilityType() == "LOGNORMAL"
    assert surface.calcImpliedVol(1.5, 0.02, 0.02) == pytest.approx(math.sqrt(0.11 / 1.5), abs=1e-15)
    assert surface.calcImpliedVol(0.0, 0.02, 0.02) == pytest.approx(0.2, abs=1e-15)
    assert surface.calcImpliedVol(3.0, 0.02, 0.02) == pytest.approx(0.3, abs=1e-15)
    cube = ts.RatesVolatilityCubeParametrizationTimeSlice(
        "LOGNORMAL", [1.0, 2.0], [5.0], [[[0.5, 1.5]], [[0.5, 1.5]]], [[flat(0.2)], [flat(0.3)]], "LINEAR")
    assert cube.calcImpliedVol(1.5, 5.0, 0.02, 0.02) == pytest.approx(math.sqrt(0.11 / 1.5), abs=1e-15)
    assert cube.calcImpliedVol(0.0, 5.0, 0.02, 0.02) == pytest.approx(0.2, abs=1e-15)
    assert list(cube.getSwapMaturities()) == [5.0]
    with pytest.raises(RuntimeError, match="not-a-number among ttm nan"):
        surface.calcImpliedVol(float("nan"), 0.02, 0.02)

    with pytest.raises(RuntimeError, match="Error: wrong array dimensions"):
        ts.RatesVolatilitySurfaceParametrizationTimeSlice("NORMAL", [1.0, 2.0], [[0.0, 1.0]], [[0.1, 0.1]])
    with pytest.raises(RuntimeError, match="no slice parametrizations given!"):
        ts.RatesVolatilitySurfaceParametrizationTimeSlice("NORMAL", [], [], [])
    with pytest.raises(RuntimeError, match="no swapMaturities given!"):
        ts.RatesVolatilityCubeParametrizationTimeSlice("NORMAL", [1.0], [], [[]], [[]])
    with pytest.raises(RuntimeError, match="Unknown volatility type!"):
        ts.RatesVolatilitySurfaceParametrizationTimeSlice("UNDEFINED", [1.0], [[0.0, 1.0]], [[0.1, 0.1]], "LINEAR")
    with pytest.raises(RuntimeError, match="Error: could not parse VolatilityType BLACK"):
        ts.RatesVolatilitySurfaceParametrizationTimeSlice("BLACK", [1.0], [[0.0, 1.0]], [[0.1, 0.1]], "LINEAR")
    with pytest.raises(TypeError):
        ts.RatesVolatilitySurfaceParametrizationTimeSlice("NORMAL", [1.0], [[0.0, "x"]], [[0.1, 0.1]])


def test_cube_reads_volatilities_by_dates_and_tenors():
    libor, swap = curves()
    cube = ts.SwaptionVolatilityCube("CUBE:EUR", REF, "normal", act365(), swap, normal_cube_param())
    assert cube.getClassName() == "SwaptionVolatilityCube"
    assert cube.getType() == "SWAPTION_VOLATILITY" and cube.getCategory() == "MARKET_DATA"
    assert cube.getVolatilityType() == "NORMAL"
    assert isinstance(cube, ts.AbstractSwaptionVolatilityCube) and isinstance(cube, ts.MarketDataObject)
    assert cube.getSwapCurve().getObjectId() == "SwapCurve:EUR"
    assert cube.getVolParametrization().getClassName() == "RatesVolatilityCubeParametrizationTimeSlice"

    expiry = at(2024, 12, 1)
    forward = swap.getSwapRate(REF, expiry, ts.Period(5, 0, 0))
    ttm = act365_between(REF_DAY, (2024, 12, 1))
    tenor = act365_between((2024, 12, 1), (2029, 12, 1))
    u = (10.0 - tenor) / 8.0
    for strike in (forward - 0.01, forward, forward + 0.005):
        m = strike - forward
        expected = math.sqrt(u * (0.01 + 0.1 * m) ** 2 + (1 - u) * (0.011 + 0.1 * m) ** 2)
        assert cube.calcImpliedVol(REF, expiry, ts.Period(5, 0, 0), strike) == pytest.approx(expected, abs=1e-15)
        assert cube.calcImpliedVol(REF, expiry, ts.Period(5, 0, 0), strike) == \
            cube.calcImpliedVol(ttm, tenor, strike, forward)
    by_dates = cube.calcImpliedVol(REF, expiry, at(2024, 12, 3), at(2029, 12, 3), forward)
    assert 0.009 < by_dates < 0.011


def test_caplet_surface_reads_volatilities_at_the_libor_forward():
    libor, swap = curves()
    param = ts.RatesVolatilitySurfaceParametrizationTimeSlice(
        "LOGNORMAL", [1.0, 3.0], [[0.25, 1.0, 4.0]] * 2,
        [[0.3 - 0.02 * x for x in (0.25, 1.0, 4.0)], [0.25 - 0.02 * x for x in (0.25, 1.0, 4.0)]], "LINEAR")
    surface = ts.CapletVolatilitySurface("CAPLET:EUR6M", REF, "LOGNORMAL", act365(), libor, param)
    assert surface.getType() == "CAPLET_VOLATILITY"
    assert surface.getLiborCurve().getObjectId() == "LiborCurve:EUR6M"
    assert surface.calcImpliedVol(0.0, 0.0075, 0.03) == pytest.approx(0.295, abs=1e-15)  # moneyness 0.25
    expiry = at(2026, 1, 15)
    t = act365_between(REF_DAY, (2026, 1, 15))
    vol_far = surface.calcImpliedVol(REF, expiry, 1.0)  # moneyness far above 4: the right wing
    assert 0 < vol_far < 0.23
    a360 = ts.DayCounter(ts.DayCounterType.Act360)
    a365 = act365()
    v1 = surface.calcImpliedVol(REF, expiry, at(2026, 1, 19), at(2026, 7, 20), a360, 0.03)
    v2 = surface.calcImpliedVol(REF, expiry, at(2026, 1, 19), at(2026, 7, 20), a365, 0.03)
    assert v1 != v2
    assert surface.calcImpliedVol(t, 0.03, 0.03) == pytest.approx(
        math.sqrt((0.28 ** 2 + (3 * 0.23 ** 2 - 0.28 ** 2) * (t - 1.0) / 2.0) / t), abs=1e-15)


def test_members_are_checked():
    libor, swap = curves()
    flat = ts.RatesVolatilityCubeParametrizationFlat(0.01)
    with pytest.raises(RuntimeError, match="SwaptionVolatilityCube C: the day counter must not be empty"):
        ts.SwaptionVolatilityCube("C", REF, "NORMAL", None, swap, flat)
    with pytest.raises(RuntimeError, match="SwaptionVolatilityCube C: the swap curve must not be empty"):
        ts.SwaptionVolatilityCube("C", REF, "NORMAL", act365(), None, flat)
    with pytest.raises(RuntimeError, match="volatility type LOGNORMAL differs from the type NORMAL"):
        ts.SwaptionVolatilityCube("C", REF, "LOGNORMAL", act365(), swap, normal_cube_param())
    with pytest.raises(RuntimeError, match="CapletVolatilitySurface S: the parametrization must not be empty"):
        ts.CapletVolatilitySurface("S", REF, "NORMAL", act365(), libor, None)
    with pytest.raises(RuntimeError, match="could not parse VolatilityType black"):
        ts.CapletVolatilitySurface("S", REF, "black", act365(), libor,
                                   ts.RatesVolatilitySurfaceParametrizationFlat(0.2))
    with pytest.raises(RuntimeError, match="the base cube must not be empty"):
        ts.SwaptionVolatilityCubeShiftedCurve(None, swap)


def test_shifted_curve_wrappers_read_the_base_at_the_new_forward():
    libor, swap = curves(0.03)
    libor_hi, swap_hi = curves(0.05)
    cube = ts.SwaptionVolatilityCube("CUBE:EUR", REF, "NORMAL", act365(), swap, normal_cube_param())
    shifted = ts.SwaptionVolatilityCubeShiftedCurve(cube, swap_hi)
    assert shifted.getObjectId() == "CUBE:EUR" and shifted.getRefDate() == REF
    assert shifted.getVolatilityType() == "NORMAL"
    assert shifted.getBaseVolaCube().getClassName() == "SwaptionVolatilityCube"
    assert shifted.getSwapCurve().getObjectId() == "SwapCurve:EUR"
    expiry = at(2025, 6, 16)
    ttm = act365_between(REF_DAY, (2025, 6, 16))
    tenor = act365_between((2025, 6, 16), (2030, 6, 16))
    forward_hi = swap_hi.getSwapRate(REF, expiry, ts.Period(5, 0, 0))
    assert shifted.calcImpliedVol(REF, expiry, ts.Period(5, 0, 0), 0.04) == \
        cube.calcImpliedVol(ttm, tenor, 0.04, forward_hi)

    surface = ts.CapletVolatilitySurface("CAPLET", REF, "NORMAL", act365(), libor,
                                         ts.RatesVolatilitySurfaceParametrizationFlat(0.007))
    wrapped = ts.CapletVolatilitySurfaceShiftedCurve(surface, libor_hi)
    assert wrapped.getClassName() == "CapletVolatilitySurfaceShiftedCurve"
    assert wrapped.calcImpliedVol(REF, expiry, 0.02) == 0.007


def test_json_text_names_the_classes_and_the_type():
    libor, swap = curves()
    cube = ts.SwaptionVolatilityCube("CUBE:EUR", REF, "normal", act365(), swap, normal_cube_param())
    text = ts.Clonable.getString(ts.SwaptionVolatilityCubeShiftedCurve(cube, swap))
    assert "Finance::SwaptionVolatilityCubeShiftedCurve" in text
    assert "Finance::RatesVolatilityCubeParametrizationTimeSlice" in text
    assert '"volatilityType": "NORMAL"' in text
    json.loads(text)


def test_store_returns_cubes_and_surfaces():
    libor, swap = curves()
    cube = ts.SwaptionVolatilityCube("CUBE:EUR", REF, "NORMAL", act365(), swap,
                                     ts.RatesVolatilityCubeParametrizationFlat(0.01))
    store = ts.InMemoryInterface(False)
    store.addObject(cube)
    found = store.getObject("CUBE:EUR", "SWAPTION_VOLATILITY", at(2024, 6, 1))
    assert found.getObjectId() == "CUBE:EUR"
