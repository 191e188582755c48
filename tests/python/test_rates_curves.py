import pytest

import tessrin_swig as ts


def at(y, m, d, hh=0):
    return ts.ptime(y, m, d, hh, 0, 0)


REF = at(2024, 1, 15)
NODES = [at(2025, 1, 15), at(2026, 1, 15), at(2029, 1, 15), at(2034, 1, 15)]
DFS = [0.975, 0.948, 0.86, 0.68]


def discount_curve():
    return ts.DiscountCurve("EUR-OIS", REF, NODES, DFS, ts.DayCounterType.Act365Fixed)


def libor_index(calendar=None):
    return ts.LiborIndex("EURIBOR6M", ts.Period(0, 6, 0), ts.DayCounterType.Act360,
                         ts.RollConvention(ts.RollConventionType.ModifiedFollowing), 2, calendar)


def swap_index(libor, calendar=None):
    return ts.SwapIndex("EUR-SWAP", libor, ts.Period(1, 0, 0), ts.DayCounterType.ThirtyU360,
                        ts.RollConvention(ts.RollConventionType.ModifiedFollowing), ts.Period(0, 6, 0),
                        ts.DayCounterType.Act360, ts.RollConvention(ts.RollConventionType.ModifiedFollowing),
                        calendar)


def curves(calendar=None):
    curve = discount_curve()
    index = libor_index(calendar)
    libor = ts.LiborCurve("LiborCurve:EUR6M", REF, curve, index)
    swap = ts.SwapCurve("SwapCurve:EUR", REF, libor, curve, swap_index(index, calendar))
    return curve, libor, swap


def test_classes_and_types():
    curve, libor, swap = curves()
    assert libor.getClassName() == "LiborCurve"
    assert swap.getClassName() == "SwapCurve"
    assert libor.getType() == "LIBOR_CURVE" and libor.getCategory() == "MARKET_DATA"
    assert swap.getType() == "SWAP_CURVE"
    assert swap.getRefDate() == REF
    assert isinstance(swap, ts.MarketDataObject)


def test_none_and_inconsistent_members_are_refused():
    curve = discount_curve()
    index = libor_index()
    with pytest.raises(RuntimeError, match="LiborCurve L: the discount curve must not be empty"):
        ts.LiborCurve("L", REF, None, index)
    with pytest.raises(RuntimeError, match="LiborCurve L: the Libor index must not be empty"):
        ts.LiborCurve("L", REF, curve, None)
    libor = ts.LiborCurve("L", REF, curve, index)
    with pytest.raises(RuntimeError, match="SwapCurve S: the Libor curve must not be empty"):
        ts.SwapCurve("S", REF, None, curve, swap_index(index))
    with pytest.raises(RuntimeError, match="SwapCurve S: the discount curve must not be empty"):
        ts.SwapCurve("S", REF, libor, None, swap_index(index))
    with pytest.raises(RuntimeError, match="SwapCurve S: the swap index must not be empty"):
        ts.SwapCurve("S", REF, libor, curve, None)
    # An equal index built a second time is another index.
    with pytest.raises(RuntimeError, match="^Exception Inconsistent swap curve: "):
        ts.SwapCurve("S", REF, libor, curve, swap_index(libor_index()))


def test_swap_rate_against_independent_sums():
    # Without a calendar no date rolls: annual 30/360 periods on the 17th, and
    # a floating leg on one curve that is worth P(start) - P(end).
    curve, _, swap = curves()
    start = at(2024, 1, 17)
    for years in (1, 2, 5, 9):
        ends = [at(2024 + k, 1, 17) for k in range(0, years + 1)]
        annuity = sum(curve.value(REF, ends[k]) for k in range(1, years + 1))  # 30/360: one year each
        expected = (curve.value(REF, ends[0]) - curve.value(REF, ends[-1])) / annuity
        assert swap.getSwapRate(REF, start, ts.Period(years, 0, 0)) == pytest.approx(expected, rel=1e-13)
    # The time of day of the start does not matter.
    assert swap.getSwapRate(REF, at(2024, 1, 17, 15), ts.Period(5, 0, 0)) == \
        swap.getSwapRate(REF, start, ts.Period(5, 0, 0))


def test_swap_rate_errors():
    _, _, swap = curves()
    with pytest.raises(RuntimeError, match="has no period"):
        swap.getSwapRate(REF, at(2024, 1, 17), ts.Period(0, 0, 0))
    with pytest.raises(RuntimeError, match=r"calcDate \(20240101T000000\) < refDate"):
        swap.getSwapRate(at(2024, 1, 1), at(2024, 1, 17), ts.Period(2, 0, 0))
    with pytest.raises(TypeError):
        swap.getSwapRate(REF, at(2024, 1, 17), "2Y")


def test_json_text():
    _, libor, swap = curves(ts.SimpleHolidayCalendar("TARGET"))
    text = ts.Clonable.getString(libor)
    assert '"polymorphic_name": "Finance::LiborCurve"' in text
    assert text.index('"curve_"') < text.index('"liborIndex_"')
    # The swap curve has no registered name and cannot be written as a Clonable.
    with pytest.raises(RuntimeError):
        ts.Clonable.getString(swap)
