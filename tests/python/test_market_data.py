import math

import pytest

import tessrin_swig as ts


def at(y, m, d, hh=0, mm=0, ss=0):
    return ts.ptime(y, m, d, hh, mm, ss)


REF = at(2020, 1, 1)
NODES = [at(2020, 7, 1), at(2021, 1, 1), at(2025, 1, 1)]
DFS = [0.99, 0.975, 0.88]


def curve(*extra):
    return ts.DiscountCurve("EUR", REF, NODES, DFS, ts.DayCounterType.Act365Fixed, *extra)


def days(a, b):
    return ts.DayCounter(ts.DayCounterType.Act365Fixed).yf(a, b) * 365.0


def test_discount_curve_defaults_and_enum_results():
    c = curve()
    assert c.getInterpolationType() is ts.InterpolationType.LINEARLOG
    assert c.getExtrapolationType() is ts.ExtrapolationType.NONE
    six = curve(ts.InterpolationType.LINEAR)
    assert six.getInterpolationType() is ts.InterpolationType.LINEAR
    assert six.getExtrapolationType() is ts.ExtrapolationType.NONE
    # Names in any case; the converters stay alive after the module is loaded.
    import gc
    gc.collect()
    seven = curve("linearlog", "LINEARLOG")
    assert seven.getInterpolationType() is ts.InterpolationType.LINEARLOG
    assert seven.getExtrapolationType() is ts.ExtrapolationType.LINEARLOG
    assert c.getType() == "DISCOUNT_CURVE" and c.getCategory() == "MARKET_DATA"
    assert c.getClassName() == "DiscountCurve"
    assert c.getDayCounterType() == "Act365Fixed"
    assert c.getDayCounter().getType() is ts.DayCounterType.Act365Fixed
    assert list(c.getNodeDates()) == NODES and list(c.getNodeValues()) == DFS
    assert c.getRefDate() == REF
    out = ts.ptime()
    c.getRefDate(out)
    assert out == REF
    assert c.isValid(REF) and not c.isValid(at(2019, 12, 31))


def test_discount_curve_constructor_errors():
    with pytest.raises(TypeError, match="Wrong number or type of arguments for overloaded function 'new_DiscountCurve'"):
        ts.DiscountCurve("EUR", REF, NODES, DFS)
    with pytest.raises(TypeError, match="Wrong number or type of arguments"):
        ts.DiscountCurve("EUR", REF, [1.0, 2.0], DFS, ts.DayCounterType.Act365Fixed)
    with pytest.raises(TypeError, match="Wrong number or type of arguments"):
        ts.DiscountCurve("EUR", None, NODES, DFS, ts.DayCounterType.Act365Fixed)
    with pytest.raises(RuntimeError, match="Dates must be sorted: 2021-Jan-01 00:00:00 >= 2020-Jul-01 00:00:00"):
        ts.DiscountCurve("EUR", REF, [NODES[1], NODES[0]], DFS[:2], ts.DayCounterType.Act365Fixed)
    with pytest.raises(RuntimeError, match="Interpolationtype HAGAN not possible for DiscountCurve. Use HAGAN_DF!"):
        curve(ts.InterpolationType.HAGAN)
    with pytest.raises(RuntimeError, match="Number of dates and discountfactors must be the same"):
        ts.DiscountCurve("EUR", REF, NODES, DFS[:2], ts.DayCounterType.Act365Fixed)
    with pytest.raises(RuntimeError, match="Discount factor -0.975 at 2021-Jan-01 00:00:00 must be positive for "
                                           "interpolation LINEAR"):
        ts.DiscountCurve("EUR", REF, NODES, [0.99, -0.975, 0.88], ts.DayCounterType.Act365Fixed,
                         ts.InterpolationType.LINEAR)


@pytest.mark.parametrize("interpolation", ["LINEAR", "LINEARLOG", "HAGAN_DF"])
def test_first_node_at_the_reference_date_keeps_its_factor(interpolation):
    dates = [REF] + NODES
    dfs = [1.0, 0.985, 0.97, 0.88]
    c = ts.DiscountCurve("EUR", REF, dates, dfs, ts.DayCounterType.Act365Fixed, interpolation)
    for d, df in zip(dates, dfs):
        assert c.value(REF, d) == pytest.approx(df, abs=1e-10)
    # Any other factor at the reference date would scale every price.
    with pytest.raises(RuntimeError, match=r"DiscountCurve EUR: the discount factor at the reference date "
                                           r"2020-Jan-01 00:00:00 must be 1, is 0.99"):
        ts.DiscountCurve("EUR", REF, dates, [0.99] + dfs[1:], ts.DayCounterType.Act365Fixed, interpolation)


def test_discount_factors_rates_and_forwards():
    c = curve()
    d = at(2022, 3, 15)
    t1, t2 = days(REF, NODES[1]) / 365.0, days(REF, NODES[2]) / 365.0
    t = days(REF, d) / 365.0
    expected = math.exp(math.log(0.975) + (t - t1) / (t2 - t1) * (math.log(0.88) - math.log(0.975)))
    assert c.value(REF, d) == pytest.approx(expected, abs=1e-15)
    assert c.zeroRate(REF, d) == pytest.approx(-math.log(expected) / t, abs=1e-14)
    assert c.valueFwd(REF, NODES[1], d) == pytest.approx(expected / 0.975, abs=1e-15)
    assert c.forwardShortRate(REF, d) == pytest.approx(-math.log(0.88 / 0.975) / (t2 - t1), abs=1e-14)
    dates = [at(2020, 3, 1), d, NODES[2]]
    v = ts.vectorDouble()
    c.value(v, REF, dates)
    assert list(v) == [c.value(REF, x) for x in dates]
    z = ts.vectorDouble()
    c.zeroRate(z, REF, dates)
    assert z[1] == pytest.approx(c.zeroRate(REF, d), abs=1e-15)
    f = ts.vectorDouble()
    c.valueFwd(f, REF, NODES[0], [NODES[0], d])
    assert f[0] == 1.0 and f[1] == pytest.approx(c.valueFwd(REF, NODES[0], d), abs=1e-15)
    with pytest.raises(TypeError):
        c.value([], REF, dates)
    # After the reference date the curve moves by the forward-consistent rule.
    C = at(2020, 9, 1)
    assert c.value(C, C) == 1.0
    assert c.value(C, d) == pytest.approx(c.value(REF, d) / c.value(REF, C), abs=1e-15)
    with pytest.raises(RuntimeError, match=r"calcDate \(20191231T000000\) < refDate \(20200101T000000\) not possible! "
                                           r"DiscountCurve '"):
        c.value(at(2019, 12, 31), d)
    with pytest.raises(RuntimeError, match="first date 20220315T000000 must be less or equal to the second date "
                                           "20210101T000000"):
        c.valueFwd(REF, d, NODES[1])


def test_discount_curve_table_and_json_text():
    c = curve()
    table = c.getDataTable()
    assert table.getObjectId() == "DISCOUNT_CURVE_EUR"
    assert table.getHeaderInformations() == "DATE;DF;RATE"
    assert table.nRows() == 3
    assert float(table.getCellInformation(0, 2)) == 0.0
    text = ts.Clonable.getString(c)
    assert '"polymorphic_name": "Finance::DiscountCurve"' in text
    assert '"intType": "LINEARLOG"' in text and '"BaseDatedCurve"' in text


def test_dated_curve_from_names():
    dates = [at(2021, 1, 1), at(2022, 1, 1)]
    c = ts.DatedCurve("REC", REF, dates, [0.4, 0.6], "act365fixed", "linear")
    assert c.getInterpolationType() == "LINEAR"
    assert c.getExtrapolationType() == "NONE"
    assert c.getDayCounterType() == "Act365Fixed"
    assert c.getDayCounter().getType() is ts.DayCounterType.Act365Fixed
    assert c.getType() == "RECOVERY_CURVE" and c.getClassName() == "DatedCurve"
    mid = at(2021, 7, 2, 12)
    assert c.value(REF, mid) == pytest.approx(0.4 + 0.2 * days(dates[0], mid) / 365.0, abs=1e-15)
    out = ts.vectorDouble()
    c.value(out, REF, [dates[0], mid])
    assert list(out) == [0.4, c.value(REF, mid)]
    # The vector form checks the calculation date as the single form does.
    with pytest.raises(RuntimeError, match="REC: given calcdate must equal refdate of curve"):
        c.value(out, at(2020, 1, 2), [mid])
    flat = ts.DatedCurve("REC", REF, dates, [0.4, 0.6], "Act360", "constant", "constant")
    assert flat.getExtrapolationType() == "CONSTANT" and flat.value(REF, at(2030, 1, 1)) == 0.6
    assert list(flat.getNodeValues()) == [0.4, 0.6] and list(flat.getNodeDates()) == dates


@pytest.mark.parametrize("args, message", [
    (("bad", "bad"), "Error: could not parse InterpolationType bad"),
    (("linear", "bad"), "Error: could not parse ExtrapolationType bad"),
])
def test_dated_curve_name_errors_in_order(args, message):
    with pytest.raises(RuntimeError, match=message):
        ts.DatedCurve("REC", REF, [at(2021, 1, 1)], [0.4], "Act999", *args)
    with pytest.raises(RuntimeError, match="Error: could not parse DayCounter::Type Act999"):
        ts.DatedCurve("REC", REF, [at(2021, 1, 1)], [0.4], "Act999", "linear")


def test_dividend_table():
    ex = [at(2020, 5, 4), at(2021, 5, 3)]
    t = ts.DividendTable("DIV", REF, ex, [], [1.2, 0.0], [], [])
    assert list(t.getPayDates()) == ex
    assert list(t.getTaxFactors()) == [1.0, 1.0]
    assert list(t.getYieldDivs()) == [0.0, 0.0]
    assert list(t.getCashDivs()) == [1.2, 0.0]
    assert list(t.getExDates()) == ex
    assert t.getType() == "DIVIDEND_TABLE" and t.getClassName() == "DividendTable"
    assert t.getDataTable().getHeaderInformations() == "EXDATE;PAYDATE;YDIV;CDIV;TAXFACTOR"
    assert ts.DividendTable().getClassName() == "DividendTable"
    with pytest.raises(RuntimeError, match="exdates and cashdivs must be of the same length."):
        ts.DividendTable("DIV", REF, [], [], [1.0], [], [])
    with pytest.raises(RuntimeError, match="exDates must be ordered."):
        ts.DividendTable("DIV", REF, [ex[1], ex[0]], [], [1.0, 1.0], [], [])
    with pytest.raises(RuntimeError, match="Column with name EXDATE not found!"):
        ts.DividendTable().getExDates()


def test_market_data_in_a_store():
    store = ts.InMemoryInterface(False)
    c = curve()
    store.addObject(c)
    found = store.getObject("EUR", "DISCOUNT_CURVE", REF)
    assert found.getObjectId() == "EUR"
    assert c.getScore() is None
    c.setScore(None)
