import json

import pytest

import tessrin_swig as ts


def at(y, m, d):
    return ts.ptime(y, m, d, 0, 0, 0)


def data_of(obj):
    """The fields of an object in its JSON text."""
    return next(iter(json.loads(ts.Clonable.getString(obj)).values()))["ptr_wrapper"]["data"]


def express_args(n=2, plus=True):
    """The 40 required arguments of an express-plus certificate with n periods."""
    months = range(1, n + 1)
    return [
        "XP", "ISS", "senior_unsecured", "eur", ["A", "B"], [0.5, 0.5], at(2026, 1, 15), True, at(2025, 1, 1),
        [[0.0, 1.0]] * n, [[1.0, 2.0]] * n, [0.5] * n, [1.1] * n,
        [at(2025, m, 1) for m in months], [at(2025, m, 20) for m in months], [at(2025, m, 25) for m in months],
        [[at(2025, m, 10), at(2025, m, 20)] for m in months], [False] * n,
        [[0.0, 1.0]] * n, [[0.0, 100.0]] * n, [0.4] * n, [1.0] * n,
        [at(2025, m, 1) for m in months], [at(2025, m, 20) for m in months], [at(2025, m, 28) for m in months],
        [[at(2025, m, 20)] for m in months], [False] * n,
        plus, [0.5, 1.5], [0.0, 10.0], 0.6, 1.2, at(2025, 12, 1), at(2025, 12, 10), at(2025, 12, 15),
        ts.vectorPTime([at(2025, 12, 5)]), False, True, False, "WorstOf",
    ]


def test_express_plus_in_all_its_forms():
    trailing = ["TARGET", 1, 2, ts.mapStringString({"desc": "x"})]
    for extra in range(5):
        x = ts.ExpressPlusSpecification(*express_args(), *trailing[:extra])
        assert x.getClassName() == "ExpressPlusSpecification"
        assert x.getProductType() == "MULTI_MEMORY_EXPRESS"
        assert x.getSecuritizationLevel() == "SENIOR_UNSECURED"
        assert x.getCurrency() == "EUR"
        assert isinstance(x, ts.LocalVolMonteCarloSpecification)
        base = data_of(x)["BaseSpecification"]
        assert base["holidays_"] == ("TARGET" if extra >= 1 else "")
        assert base["exSettle_"] == (1 if extra >= 2 else 0)
        assert base["tradeSettle_"] == (2 if extra >= 3 else 0)
        assert len(base["descriptionFields_"]) == (1 if extra >= 4 else 0)


def test_express_plus_converts_into_the_rainbow_description():
    x = ts.ExpressPlusSpecification(*express_args(2, plus=True))
    for r in (x.convertIntoRainbowSpecification(), x.convertIntoRainbowSpecification(None),
              x.convertIntoRainbowSpecification(ts.FixingTable())):
        assert r.getClassName() == "RainbowSpecification"
        assert r.getProductType() == "OTHER"
        assert r.getObjectId() == "XP"
        data = data_of(r)
        assert len(data["barriers_"]) == 22
        assert len(data["udls_"]) == 5
    without_plus = ts.ExpressPlusSpecification(*express_args(2, plus=False)).convertIntoRainbowSpecification()
    assert len(data_of(without_plus)["barriers_"]) == 19


def test_express_plus_errors():
    args = express_args()
    short = list(args)
    short[17] = [False]  # couponIn one flag short
    with pytest.raises(RuntimeError, match="Invalid initialization of ExpressPlus"):
        ts.ExpressPlusSpecification(*short)
    bad = list(args)
    bad[2], bad[3] = "junior", "xyz"
    with pytest.raises(RuntimeError, match="could not parse SecuritizationLevel junior"):
        ts.ExpressPlusSpecification(*bad)
    nan = list(args)
    nan[5] = [float("nan"), 0.5]
    with pytest.raises(RuntimeError, match="underlyingWeights holds a NaN"):
        ts.ExpressPlusSpecification(*nan)
    with pytest.raises(TypeError, match="Wrong number or type of arguments"):
        ts.ExpressPlusSpecification(*args[:39])
    listed = list(args)
    listed[35] = [at(2025, 12, 5)]  # plusObsDates must be a vectorPTime
    with pytest.raises(TypeError):
        ts.ExpressPlusSpecification(*listed)
    worst_of = list(args)
    worst_of[39] = "Worst Of"
    x = ts.ExpressPlusSpecification(*worst_of)
    with pytest.raises(RuntimeError, match=r"Could not parse underlying type Worst Of; accepted values \(in any letter "
                                           r"case\): PerformanceOfBasket, BasketOfPerformances, WorstOf, BestOf: "):
        x.convertIntoRainbowSpecification()
    none = express_args(0, plus=True)
    with pytest.raises(RuntimeError, match="has no periods"):
        ts.ExpressPlusSpecification(*none).convertIntoRainbowSpecification()


def test_express_plus_saves_and_loads(tmp_path):
    path = str(tmp_path / "xp.json")
    x = ts.ExpressPlusSpecification(*express_args())
    ts.BaseSpecification.save(path, x)
    back = ts.BaseSpecification.load(path)
    assert back.getClassName() == "ExpressPlusSpecification"
    assert back.getSecuritizationLevel() == "SENIOR_UNSECURED"
    assert ts.Clonable.getString(back) == ts.Clonable.getString(x)


def strategy():
    return ts.RiskControlStrategy(0.1, 252.0, [20, 60], 1.5, 0.05, True)


def risk_control(*extra, s=None):
    return ts.AsianRiskControlSpecification(s or strategy(), "ARC", "ISS", "none", "usd", "SPX", "call",
                                            at(2025, 12, 15), 100.0, [at(2025, 6, 15), at(2025, 12, 15)], *extra)


def test_risk_control_strategy():
    assert ts.RiskControlStrategy().getClassName() == "RiskControlStrategy"
    s = strategy()
    assert s.getClassName() == "RiskControlStrategy"
    data = data_of(risk_control(s=s))["riskCS_"]["ptr_wrapper"]["data"]
    assert data["targetVol_"] == 0.1
    assert data["nVolDays_"] == [20, 60]
    assert data["maxWeight_"] == 1.5
    assert data["excessReturn_"] is True
    for windows in ([], [20, 0], [-5]):
        with pytest.raises(RuntimeError, match="RiskControlStrategy: "):
            ts.RiskControlStrategy(0.1, 252.0, windows, 1.5, 0.05, True)


def test_asian_risk_control_in_its_forms():
    def asian_data(spec):
        return data_of(spec)["AsianVanillaSpecification"]

    ten = risk_control()
    assert ten.getClassName() == "AsianRiskControlSpecification"
    assert ten.getProductType() == "ASIAN_RISK_CONTROL"
    assert isinstance(ten, ts.AsianVanillaSpecification)
    data = asian_data(ten)
    assert data["asianType_"] == "ARITHMETIC"
    assert data["shareRatio_"] == 1.0
    assert data["BaseSpecification"]["holidays_"] == ""
    full = risk_control("Geometric", 2.0, "NYSE", 1, 2)
    data = asian_data(full)
    assert data["asianType_"] == "GEOMETRIC"
    assert data["shareRatio_"] == 2.0
    assert data["BaseSpecification"]["exSettle_"] == 1
    assert data["BaseSpecification"]["tradeSettle_"] == 2
    with pytest.raises(RuntimeError, match="Error: unknown asianing type GEO"):
        risk_control("GEO")
    with pytest.raises(RuntimeError, match="Asian Dates after the expiry are not allowed!"):
        ts.AsianRiskControlSpecification(strategy(), "ARC", "", "NONE", "USD", "SPX", "put", at(2025, 12, 15), 1.0,
                                         [at(2025, 12, 16)])


def test_asian_risk_control_saves_and_loads_its_strategy(tmp_path):
    path = str(tmp_path / "arc.json")
    spec = risk_control("geometric")
    ts.BaseSpecification.save(path, spec)
    back = ts.BaseSpecification.load(path)
    assert back.getClassName() == "AsianRiskControlSpecification"
    assert back.getProductType() == "ASIAN_RISK_CONTROL"
    assert ts.Clonable.getString(back) == ts.Clonable.getString(spec)
