import math
import os
import runpy

import pytest

import tessrin_swig as ts

EXAMPLE = os.path.join(os.path.dirname(__file__), "..", "..", "examples", "yield_curve_calibration.py")
CALC = ts.ptime(2024, 1, 2, 0, 0, 0)


@pytest.fixture(scope="module")
def example():
    return runpy.run_path(EXAMPLE, run_name="example")



def yf(a, b):
    return ts.DayCounter.yf_Act365Fixed(a, b)


def test_example_runs(capsys):
    runpy.run_path(EXAMPLE, run_name="__main__")
    out = capsys.readouterr().out
    assert "EUR_DSC" in out and "EUR_6M" in out
    assert "DF 1.0000000000" in out
    assert "Swaps on the bootstrapped curves" in out


def test_swaps_on_the_bootstrapped_curves(example):
    result, mids = example["calibrate"](CALC)
    dsc = result.getCurve("EUR_DSC")
    for years in (2, 5, 10):
        rate = mids["IRS6M_%dY" % years]
        # A quoted swap at its own rate is worth nothing (this curve's reprice within 2e-5 per 1e6).
        assert example["price_swap"](result, CALC, years, rate) == pytest.approx(0.0, abs=1e-4)
        # Off the market rate: the rate difference on the fixed leg's annuity.
        dates = [ts.ptime(2024 + i, 1, 2, 0, 0, 0) for i in range(years + 1)]
        annuity = sum(yf(a, b) * dsc.value(CALC, b) for a, b in zip(dates, dates[1:]))
        # (the bootstrap reprices its quotes to about 1e-11 in rate, 1e-4 here)
        assert example["price_swap"](result, CALC, years, 0.04) == pytest.approx(-(0.04 - rate) * annuity * 1e6,
                                                                                 abs=1e-4)


def calibrate_quotes(example, deposits, annual_swaps, six_month_swaps):
    """Curves bootstrapped at the default tolerance from deposits (tenor, rate), swaps against annual floating
    payments that extend the discount curve and swaps against 6-month payments that build the forward curve
    ((years, rate) each); returns the result and the quotes."""
    rows, swaps, quotes = [], [], {}
    for tenor, rate in deposits:
        rows.append(example["deposit"]("DEP_" + tenor, tenor))
        quotes["DEP_" + tenor] = rate
    for prefix, forward, period, listed in (("OIS", "EUR_DSC", "1Y", annual_swaps),
                                            ("IRS6M", "EUR_6M", "6M", six_month_swaps)):
        for years, rate in listed:
            name = "%s_%dY" % (prefix, years)
            swaps.append(example["swap"](name, "%dY" % years, forward, period))
            quotes[name] = rate
    text = example["text_table"]
    table = ts.IrQuoteTable("7", CALC, text("quotes", ["id", "bid", "ask"],
                                            [dict(id=n, bid=repr(q - 1e-4), ask=repr(q + 1e-4))
                                             for n, q in sorted(quotes.items())]),
                            text("swaps", example["SWAP_COLUMNS"], swaps),
                            text("deposits", example["DEPOSIT_COLUMNS"], rows), None, None, None, None, None)
    store = ts.InMemoryInterface(False)
    store.addObject(ts.SimpleHolidayCalendar("TARGET_FREE"))
    store.addObject(table)
    spots = example["NoSpots"]()
    request = ts.YieldCurveCalibRequest()
    request.calibrationSetId_ = 7
    request.paramId_ = "YieldCurveCalibrationParameter_DEFAULT"  # tolerance 1e-8
    for curve in ("EUR_DSC", "EUR_6M"):
        request.setCurve(curve, ts.DayCounterType.Act365Fixed, ts.InterpolationType.LINEARLOG,
                         ts.ExtrapolationType.LINEARLOG)
    result = ts.BaseCalibrator.calibrate(CALC, request, ts.MarketDataManager(store, ts.InMemoryInterface(False),
                                                                            spots, CALC),
                                         ts.ParameterManager(), ts.CalibrationStorage())
    return ts.YieldCurveCalibrationResult.create_from(result), {n: table.getMidQuote(n) for n in quotes}


def test_quoted_swaps_reprice_within_the_stated_bound(example):
    """docs/rates.md: each quoted swap at its quote prices to 0 within 1e-3 per 1,000,000 at the default
    tolerance. Three deposits and six 6-month swaps reprice the 5-year swap at -4.3e-4, the worst here."""
    result, quotes = calibrate_quotes(
        example, [("3M", 0.031), ("6M", 0.032), ("1Y", 0.033)], [(2, 0.0335), (3, 0.034), (5, 0.0355), (10, 0.0372)],
        [(2, 0.0345), (3, 0.035), (4, 0.0355), (5, 0.036), (7, 0.037), (10, 0.038)])
    for years in (2, 3, 4, 5, 7, 10):
        assert abs(example["price_swap"](result, CALC, years, quotes["IRS6M_%dY" % years])) < 1e-3, years


def test_curves_reprice_their_quotes(example):
    result, mids = example["calibrate"](CALC)
    assert result is not None
    assert result.getClassName() == "YieldCurveCalibrationResult"
    assert list(result.getCurveNames()) == ["EUR_6M", "EUR_DSC"]
    dsc = result.getCurve("EUR_DSC")
    assert dsc.getObjectId() == "EUR_DSC"
    # Deposits from the calculation date: (1 / DF - 1) / tau, Act/365.
    for tenor, month in (("1M", 2), ("3M", 4), ("6M", 7), ("9M", 10)):
        end = ts.ptime(2024, month, 2, 0, 0, 0)
        tau = yf(CALC, end)
        assert (1.0 / dsc.value(CALC, end) - 1.0) / tau == pytest.approx(mids["DEP_" + tenor], abs=2e-8)
    # Annual swaps on the discount curve alone: (1 - DF(T_n)) / sum tau_i DF(T_i).
    for years in (1, 2, 3, 5, 10):
        dates = [ts.ptime(2024 + i, 1, 2, 0, 0, 0) for i in range(years + 1)]
        annuity = sum(yf(a, b) * dsc.value(CALC, b) for a, b in zip(dates, dates[1:]))
        par = (1.0 - dsc.value(CALC, dates[-1])) / annuity
        assert par == pytest.approx(mids["OIS_%dY" % years], abs=2e-8)
    with pytest.raises(RuntimeError, match="No curve XXX in the result"):
        result.getCurve("XXX")


def test_dump_replays_to_the_same_curves(example, tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    store, _ = example["build_market"](CALC)
    spots = example["NoSpots"]()
    market = ts.MarketDataManager(store, ts.InMemoryInterface(False), spots, CALC)
    request = ts.YieldCurveCalibRequest()
    request.calibrationSetId_ = 7
    request.paramId_ = "YieldCurveCalibrationParameter_DEFAULT"
    request.setCurve("EUR_DSC", ts.DayCounterType.Act365Fixed, ts.InterpolationType.LINEARLOG,
                     ts.ExtrapolationType.LINEARLOG)
    request.setCurve("EUR_6M", ts.DayCounterType.Act365Fixed, ts.InterpolationType.LINEARLOG,
                     ts.ExtrapolationType.LINEARLOG)
    assert list(request.getCurveNames()) == ["EUR_6M", "EUR_DSC"]
    assert request.getClassName() == "YieldCurveCalibRequest"
    data = ts.BaseCalibrator.getCalibrationData(CALC, request, market, ts.ParameterManager(), ts.CalibrationStorage())
    typed = ts.YieldCurveCalibrationData.create_from(data)
    assert typed is not None
    assert typed.calibrator == "YieldCurveCalibrator"
    assert len(typed.getInstrumentIds()) == 12
    assert typed.quotes["DEP_3M"] == pytest.approx(0.031, abs=1e-15)
    ts.BaseCalibrationData.save("yc.json", data)
    loaded = ts.BaseCalibrationData.load("yc.json")
    first = ts.YieldCurveCalibrationResult.create_from(ts.BaseCalibrator.calibrate(data))
    again = ts.YieldCurveCalibrationResult.create_from(ts.BaseCalibrator.calibrate(loaded))
    for name in ("EUR_DSC", "EUR_6M"):
        assert list(again.getCurve(name).getNodeValues()) == list(first.getCurve(name).getNodeValues())


def test_failed_calibration_and_bad_settings(example):
    store, _ = example["build_market"](CALC)
    spots = example["NoSpots"]()
    market = ts.MarketDataManager(store, ts.InMemoryInterface(False), spots, CALC)
    request = ts.YieldCurveCalibRequest()
    request.calibrationSetId_ = 8  # no such quote table
    request.paramId_ = "YieldCurveCalibrationParameter_DEFAULT"
    request.setCurve("EUR_DSC", 2, 2, 3)
    with pytest.raises(RuntimeError, match="No object with id 8 and object type IR_QUOTE_TABLE"):
        ts.BaseCalibrator.calibrate(CALC, request, market, ts.ParameterManager(), ts.CalibrationStorage())
    assert ts.YieldCurveCalibrationResult.create_from(ts.CalibrationResult()) is None
    for args in ((0, 2, 3), (2, 6, 3), (2, 2, 5), (2, -1, 3)):
        with pytest.raises(RuntimeError, match="setCurve: no"):
            request.setCurve("X", *args)


def test_quote_table_mid_quotes(example):
    store, mids = example["build_market"](CALC)
    quotes = ts.DataTable("q")
    quotes.addStringColumn("id", ["A", "B", "C"])
    quotes.addStringColumn("bid", ["1.20", "", "x"])
    quotes.addStringColumn("ask", ["1.30", "1.3", "1.3"])
    table = ts.IrQuoteTable("T", CALC, quotes, None, None, None, None, None, None, None)
    assert table.getClassName() == "IrQuoteTable"
    assert table.hasMidQuote("A") and table.getMidQuote("A") == pytest.approx(1.25)
    assert not table.hasMidQuote("B") and not table.hasMidQuote("Z")
    assert table.hasMidQuote("C")
    for missing in ("B", "C", "Z"):
        with pytest.raises(RuntimeError, match="No quote found for " + missing):
            table.getMidQuote(missing)
    with pytest.raises(RuntimeError, match="the quote table must not be null"):
        ts.IrQuoteTable("T", CALC, None, None, None, None, None, None, None, None)
