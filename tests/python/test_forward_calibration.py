"""Forward calibration from Python: equity forwards from put-call parity on
quotes made from Black prices with a known forward, FX forwards from forward
points, the settings, and the data, request and result saved, loaded and
calibrated through the calibration road."""
import json
import math

import pytest

import tessrin_swig as ts
from test_quote_tables import column, date_node, quote_table_node, saved

REF = ts.ptime(2021, 1, 4, 0, 0, 0)
SPOT, RATE, BORROW = 3200.0, 0.02, 0.015
EXPIRIES = [(2021, 3, 19), (2021, 12, 17), (2022, 12, 16)]
STRIKES = [2600.0, 2900.0, 3100.0, 3200.0, 3300.0, 3500.0, 3900.0]


def at(y, m, d):
    return ts.ptime(y, m, d, 0, 0, 0)


def yf(a, b):
    return ts.DayCounter(ts.DayCounterType.Act365Fixed).yf(a, b)


def flat(obj_id, rate):
    end = at(2071, 1, 4)
    return ts.DiscountCurve(obj_id, REF, [REF, end], [1.0, math.exp(-rate * yf(REF, end))],
                            ts.DayCounterType.Act365Fixed)


def ncdf(x):
    return 0.5 * math.erfc(-x / math.sqrt(2.0))


def black(f, k, t, sigma, call):
    sd = sigma * math.sqrt(t)
    d1 = math.log(f / k) / sd + 0.5 * sd
    d2 = d1 - sd
    return f * ncdf(d1) - k * ncdf(d2) if call else k * ncdf(-d2) - f * ncdf(-d1)


def true_forward(t):
    return SPOT * math.exp((RATE - BORROW) * t)


def equity_table(tmp_path, european=1.0):
    """Calls and puts at every strike and expiry, bid and ask 1% around the
    discounted Black price on the forward of a 1.5% borrow rate."""
    expiry, strike, is_call, bid, ask = [], [], [], [], []
    for y, m, d in EXPIRIES:
        t = yf(REF, at(y, m, d))
        discount = math.exp(-RATE * t)
        for k in STRIKES:
            for call in (1.0, 0.0):
                price = discount * black(true_forward(t), k, t, 0.25, call == 1.0)
                expiry.append(date_node("%04d%02d%02dT000000" % (y, m, d)))
                strike.append(k)
                is_call.append(call)
                bid.append(0.99 * price)
                ask.append(1.01 * price)
    columns = [column("EXPIRY", "DATE", expiry, first=True), column("STRIKE", "DOUBLE", strike),
               column("IS_CALL", "DOUBLE", is_call), column("IS_EUROPEAN", "DOUBLE", [european] * len(strike)),
               column("BID", "DOUBLE", bid), column("ASK", "DOUBLE", ask)]
    data = {"cereal_class_version": 0,
            "QuoteTable": quote_table_node("UDL1_QUOTES", "UDL1", SPOT, "EUR", "SETTLE", columns)}
    return ts.QuoteTable.load(saved(tmp_path / "equity.json", "EquityOptionQuoteTable", data))


FX_ROWS = [("20210204T000000", 0.0010, 0.0012), ("20210705T000000", 0.0051, 0.0055),
           ("20220104T000000", 0.0102, 0.0106)]


def fx_table(tmp_path):
    columns = [column("EXPIRY", "DATE", [date_node(r[0]) for r in FX_ROWS], first=True),
               column("FWD_POINTS_BID", "DOUBLE", [r[1] for r in FX_ROWS]),
               column("FWD_POINTS_ASK", "DOUBLE", [r[2] for r in FX_ROWS])]
    data = {"cereal_class_version": 0,
            "QuoteTable": quote_table_node("EURUSD_FWD", "EURUSD", 1.1, "USD", "LIVE", columns)}
    return ts.QuoteTable.load(saved(tmp_path / "forward.json", "FxForwardQuoteTable", data))


def prior_curve():
    return ts.EquityForwardCurve(REF, SPOT, flat("IR", RATE), None)


def test_parameter_defaults_and_attributes():
    p = ts.ForwardCalibratorParameter()
    assert p.getClassName() == "ForwardCalibratorParameter"
    assert p.getObjectId() == "ForwardCalibratorParameter_DEFAULT"
    assert (p.scaler, p.atmScoreMax, p.maxIter) == (0.2, 1.0, 20)
    p.scaler, p.atmScoreMax, p.maxIter = 0.3, 2.0, 7
    assert (p.scaler, p.atmScoreMax, p.maxIter) == (0.3, 2.0, 7)
    # A count cannot be negative.
    with pytest.raises(OverflowError):
        p.maxIter = -1
    assert p.maxIter == 7
    assert isinstance(p, ts.BaseParameter)


def test_parameter_manager_hands_out_the_forward_parameter():
    store = ts.InMemoryInterface(False)
    store.addObject(ts.ForwardCalibratorParameter())
    p = ts.ParameterManager(store).getCalibrationParameter("ForwardCalibratorParameter_DEFAULT")
    assert type(p) is ts.ForwardCalibratorParameter
    assert p.maxIter == 20


def test_equity_forwards_reproduce_the_generating_forward(tmp_path):
    result = ts.ForwardCalibrator.calibrate(REF, "UDL1_CAL", equity_table(tmp_path), flat("DSC", RATE),
                                            prior_curve(), ts.ForwardCalibratorParameter())
    assert type(result) is ts.ForwardCalibrationResult
    assert result.getObjectId() == "UDL1_CAL"
    assert result.fwd.getObjectId() == "UDL1_CAL"
    assert result.bc.getObjectId() == "UDL1_CAL_BC"
    for y, m, d in EXPIRIES:
        t = yf(REF, at(y, m, d))
        assert result.fwd.value(REF, at(y, m, d)) == pytest.approx(true_forward(t), rel=1e-12)
        assert result.bc.value(REF, at(y, m, d)) == pytest.approx(math.exp(-BORROW * t), rel=1e-12)


def test_fx_forwards_reproduce_the_quoted_outrights(tmp_path):
    usd = flat("USD", 0.01)
    result = ts.ForwardCalibrator.calibrate(REF, "EURUSD_CAL", fx_table(tmp_path), usd, None,
                                            ts.ForwardCalibratorParameter())
    assert result.fwd.getClassName() == "FxForwardCurve"
    for text, bid, ask in FX_ROWS:
        expiry = at(int(text[0:4]), int(text[4:6]), int(text[6:8]))
        assert result.fwd.value(REF, expiry) == pytest.approx(1.1 + 0.5 * (bid + ask), abs=1.1e-5)


def test_calibrate_errors(tmp_path):
    param = ts.ForwardCalibratorParameter()
    with pytest.raises(RuntimeError, match="ForwardCalibrator: no forward curve given for the equity option quote"):
        ts.ForwardCalibrator.calibrate(REF, "X", equity_table(tmp_path), flat("DSC", RATE), None, param)
    with pytest.raises(RuntimeError, match="holds American options"):
        ts.ForwardCalibrator.calibrate(REF, "X", equity_table(tmp_path, european=0.0), flat("DSC", RATE),
                                       prior_curve(), param)
    # Refused where it is set; the parameter keeps its value.
    with pytest.raises(RuntimeError, match="scaler 0 must be a finite number above 0"):
        param.scaler = 0.0
    assert param.scaler > 0.0
    with pytest.raises(RuntimeError, match="no quote table given"):
        ts.ForwardCalibrator.calibrate(REF, "X", None, flat("DSC", RATE), prior_curve(), param)


def forward_data(tmp_path):
    request = ts.ForwardCalibrationRequest("REQ_FWD")
    request.udlId, request.quoteTableId, request.targetId, request.paramId = "UDL1", "UDL1_QUOTES", "UDL1_CAL", "P1"
    data = ts.ForwardCalibrationData()
    data.calDate = REF
    data.calibrator = "ForwardCalibrator"
    data.calibrationRequest = request
    data.quoteTable = equity_table(tmp_path)
    data.fwdCurve = prior_curve()
    data.dsc = flat("DSC", RATE)
    param = ts.ForwardCalibratorParameter()
    param.maxIter = 9
    data.param = param
    data.targetId = "UDL1_CAL"
    return data


def test_data_saves_loads_and_calibrates_through_the_road(tmp_path):
    data = forward_data(tmp_path)
    assert data.getClassName() == "ForwardCalibrationData"
    assert isinstance(data, ts.BaseCalibrationData)
    path = str(tmp_path / "fwd_data.json")
    ts.BaseCalibrationData.save(path, data)
    doc = json.load(open(path))
    assert doc["value0"]["polymorphic_name"] == "Finance::ForwardCalibrationData"
    node = doc["value0"]["ptr_wrapper"]["data"]
    assert list(node)[:2] == ["cereal_class_version", "BaseCalibrationData"]
    assert node["targetId"] == "UDL1_CAL"
    # The request is saved inside the data, by its registered name.
    request = node["BaseCalibrationData"]["calibrationRequest"]
    assert request["polymorphic_name"] == "Finance::ForwardCalibrationRequest"
    fields = request["ptr_wrapper"]["data"]
    assert list(fields) == ["cereal_class_version", "CalibrationRequest", "udlId", "quoteTableId", "targetId",
                            "paramId"]
    assert [fields[k] for k in list(fields)[2:]] == ["UDL1", "UDL1_QUOTES", "UDL1_CAL", "P1"]
    assert fields["CalibrationRequest"]["calibrationType_"] == "FWD"

    back = ts.BaseCalibrationData.load(path)
    assert type(back) is ts.ForwardCalibrationData
    assert back.targetId == "UDL1_CAL"
    assert back.param.maxIter == 9
    assert back.calibrationRequest.getClassName() == "ForwardCalibrationRequest"
    assert back.calibrationRequest.getCalibrationTime() == "FWD"
    assert back.quoteTable.getObjectId() == "UDL1_QUOTES"
    # Saving what was loaded writes the same document.
    again = str(tmp_path / "again.json")
    ts.BaseCalibrationData.save(again, back)
    assert open(again).read() == open(path).read()

    result = ts.BaseCalibrator.calibrate(back)
    assert type(result) is ts.ForwardCalibrationResult
    t = yf(REF, at(2021, 12, 17))
    assert result.fwd.value(REF, at(2021, 12, 17)) == pytest.approx(true_forward(t), rel=1e-12)


def test_result_as_json_text_and_empty_request(tmp_path):
    result = ts.ForwardCalibrator.calibrate(REF, "UDL1_CAL", equity_table(tmp_path), flat("DSC", RATE),
                                            prior_curve(), ts.ForwardCalibratorParameter())
    doc = json.loads(ts.Clonable.getString(result))
    assert doc["value0"]["polymorphic_name"] == "Finance::ForwardCalibrationResult"
    node = doc["value0"]["ptr_wrapper"]["data"]
    assert list(node) == ["cereal_class_version", "CalibrationResult", "bc", "fwd"]
    assert node["fwd"]["polymorphic_name"] == "Finance::EquityForwardCurve"
    empty = ts.ForwardCalibrationResult("EMPTY")
    assert empty.fwd is None and empty.bc is None
    assert empty.getClassName() == "ForwardCalibrationResult"
    request = ts.ForwardCalibrationRequest("REQ_FWD")
    assert request.getClassName() == "ForwardCalibrationRequest"
    assert request.getCalibrationTime() == "FWD"
    assert (request.udlId, request.quoteTableId, request.targetId, request.paramId) == ("", "", "", "")


def test_full_calibrate_of_a_forward_request_without_market_raises_with_the_reason(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)

    class NoSpots(ts.SpotInterface):
        def getReferenceSpot(self, udlKey, timeStamp):
            return -1.0

    spots = NoSpots()
    mdm = ts.MarketDataManager(ts.InMemoryInterface(False), ts.InMemoryInterface(False), spots, REF)
    request = ts.ForwardCalibrationRequest("REQ_FWD")
    request.udlId = "UDL1"
    with pytest.raises(RuntimeError, match="No object with id UDL1 and object type UNDERLYING"):
        ts.BaseCalibrator.calibrate(REF, request, mdm, ts.ParameterManager(), ts.CalibrationStorage())
    assert list(tmp_path.iterdir()) == []


class Spots(ts.SpotInterface):
    def __init__(self, spots):
        super().__init__()
        self.spots = spots

    def getReferenceSpot(self, udlKey, timeStamp):
        return self.spots.get(udlKey, -1.0)


def road_market(tmp_path):
    """UDL1 (EUR) with its option quotes and EURUSD with its forward points;
    EUR discounting at 2%, USD at 1%."""
    mkt = ts.InMemoryInterface(False)
    env = ts.InMemoryInterface(False)
    mkt.addObject(flat("EUR-OIS", RATE))
    mkt.addObject(flat("USD-OIS", 0.01))
    mkt.addObject(equity_table(tmp_path))
    mkt.addObject(fx_table(tmp_path))
    env.addObject(ts.DefaultCurrencyMapping("DefaultDiscountMapping_DEFAULT", {"EUR": "EUR-OIS", "USD": "USD-OIS"}))
    env.addObject(ts.IrUnderlying("EUR-OIS", "EUR-OIS", "A", "Act360", "ModifiedFollowing"))
    env.addObject(ts.IrUnderlying("USD-OIS", "USD-OIS", "A", "Act360", "ModifiedFollowing"))
    eq = ts.EquityUnderlying("UDL1")
    eq.setCurrency("EUR")
    eq.irKey = "EUR-OIS"
    env.addObject(eq)
    fx = ts.FxUnderlying("EURUSD")
    fx.setCurrency("USD")
    fx.setBaseCurrency("EUR")
    fx.quoteCurrIrKey = "USD-OIS"
    fx.baseCurrIrKey = "EUR-OIS"
    env.addObject(fx)
    spots = Spots({"UDL1": SPOT})
    params = ts.InMemoryInterface(False)
    p = ts.ForwardCalibratorParameter()
    p.maxIter = 11
    params.addObject(p)
    return dict(mdm=ts.MarketDataManager(mkt, env, spots, REF), pm=ts.ParameterManager(params),
                store=ts.CalibrationStorage(), spots=spots)


def test_requests_run_the_whole_road(tmp_path, monkeypatch):
    road = road_market(tmp_path)
    monkeypatch.chdir(tmp_path)
    equity = ts.ForwardCalibrationRequest("REQ_EQ")
    equity.udlId, equity.quoteTableId, equity.targetId = "UDL1", "UDL1_QUOTES", "UDL1_CAL"
    equity.paramId = "ForwardCalibratorParameter_DEFAULT"
    data = ts.BaseCalibrator.getCalibrationData(REF, equity, road["mdm"], road["pm"], road["store"])
    assert type(data) is ts.ForwardCalibrationData
    assert data.calibrator == "ForwardCalibrator"
    assert data.param.maxIter == 11
    assert data.fwdCurve.getClassName() == "EquityForwardCurve"
    assert data.dsc.getObjectId() == "EUR-OIS"
    result = ts.BaseCalibrator.calibrate(REF, equity, road["mdm"], road["pm"], road["store"])
    assert type(result) is ts.ForwardCalibrationResult
    for y, m, d in EXPIRIES:
        t = yf(REF, at(y, m, d))
        assert result.fwd.value(REF, at(y, m, d)) == pytest.approx(true_forward(t), rel=1e-12)

    # A currency pair: forward points against the quote currency's curve;
    # a request without a parameter id takes the default settings.
    fx = ts.ForwardCalibrationRequest("REQ_FX")
    fx.udlId, fx.quoteTableId, fx.targetId = "EURUSD", "EURUSD_FWD", "EURUSD_CAL"
    data = ts.BaseCalibrator.getCalibrationData(REF, fx, road["mdm"], road["pm"], road["store"])
    assert data.fwdCurve is None
    assert data.dsc.getObjectId() == "USD-OIS"
    assert data.param.getObjectId() == "ForwardCalibratorParameter_DEFAULT"
    result = ts.BaseCalibrator.calibrate(REF, fx, road["mdm"], road["pm"], road["store"])
    assert type(result) is ts.ForwardCalibrationResult
    text, bid, ask = FX_ROWS[-1]
    assert result.fwd.value(REF, at(2022, 1, 4)) == pytest.approx(1.1 + 0.5 * (bid + ask), abs=1.1e-5)

    # A parameter id the store does not hold: gathering fails with the reason.
    equity.paramId = "NO_SUCH_PARAM"
    with pytest.raises(RuntimeError, match="No object with id NO_SUCH_PARAM and object type CALIBRATION_PARAMETER"):
        ts.BaseCalibrator.calibrate(REF, equity, road["mdm"], road["pm"], road["store"])
