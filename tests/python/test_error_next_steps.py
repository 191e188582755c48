"""Errors a user meets first, from Python: each names the object, the value and what to do next.

Each row is (what fails, the error's text as regular expressions: the object, the value, the next step). The
texts in quotes of the system's own ("volatility must be positive!", "Start date of schedule is not before end
date.", ...) stay where they stood; what follows them is matched too."""
import math
import os
import re

import pytest

import tessrin_swig as ts

import test_rate_options as rate_options


def at(y, m, d):
    return ts.ptime(y, m, d, 0, 0, 0)


VAL = at(2026, 12, 14)
LATER = at(2026, 12, 20)
END = at(2036, 12, 14)


def curve(obj_id, ref=VAL):
    return ts.DiscountCurve(obj_id, ref, [ref, END], [1.0, math.exp(-0.3)], ts.DayCounterType.Act365Fixed)


def flat_surface(obj_id, ref=VAL):
    return ts.VolatilitySurface(obj_id, ref, ts.EquityForwardCurve(ref, 100.0), "Act365Fixed",
                                ts.VolatilityParametrizationFlat(0.2))


def option():
    return ts.EuropeanVanillaSpecification("OPT1", "", "NONE", "EUR", "SX5E", "CALL", at(2027, 6, 30), 100.0)


class Spots(ts.SpotInterface):
    def getReferenceSpot(self, udlKey, timeStamp):
        return 100.0


def manager(mapped="EUR"):
    """A market with a EUR curve only, whose default mapping holds one currency."""
    mkt, env = ts.InMemoryInterface(False), ts.InMemoryInterface(False)
    mkt.addObject(curve("EUR-OIS"))
    env.addObject(ts.DefaultCurrencyMapping("DefaultDiscountMapping_DEFAULT", {mapped: "EUR-OIS"}))
    spots = Spots()
    return ts.MarketDataManager(mkt, env, spots, VAL), spots


def full_road_price(spec):
    mdm, _spots = manager(mapped="USD")
    return ts.BasePricer.price(spec, VAL, ts.PricingRequest(), mdm, ts.ParameterManager(), ts.CalibrationStorage())


def forward_calibration_without_its_underlying():
    mdm, _spots = manager()
    request = ts.ForwardCalibrationRequest("REQ_FWD")
    request.udlId = "UDL1"
    return ts.BaseCalibrator.calibrate(VAL, request, mdm, ts.ParameterManager(), ts.CalibrationStorage())


def black76_data(pricer="Black76Pricer"):
    d = ts.Black76PricingData()
    d.spec = option()
    d.vol = flat_surface("SX5E-VOL")
    d.dsc = curve("EUR-OIS")
    d.param = ts.PricingParameter("P")
    d.pricingRequest = ts.PricingRequest()
    d.valDate = VAL
    d.pricer = pricer
    return d


def basket_of_three(rows):
    """Local-volatility Monte Carlo data of a basket of A, B and C with the given correlations."""
    expiry = at(2027, 12, 14)
    call = ts.PayoffStructure([0.0, 100.0, 1e6], [0.0, 0.0, 1e6 - 100.0])
    names = ["A", "B", "C"]
    spec = ts.MultiMemoryExpressSpecification("BSK", "", "NONE", "EUR", names, [1.0 / 3.0] * 3, "Basket", expiry,
                                              call, 0.0, [1e9], True, 0.0, [1e9], True, [expiry], [expiry])
    d = ts.LocalVolMonteCarloPricingData()
    d.valDate = VAL
    d.pricingRequest = ts.PricingRequest()
    d.spec = spec.convertIntoRainbowSpecification()
    d.vols = [flat_surface(n) for n in names]
    d.qtoCorrs = [0.0] * 3
    d.fxVols = [None] * 3
    d.dsc = curve("EUR-OIS")
    param = ts.MonteCarloPricingParameter("MC")
    param.mcParam.numberOfSimulations = 100
    d.param = param
    d.setCorrelations(rows)
    return d


def asian_on_a_forward_of_zero():
    rule = ts.RiskControlStrategy(0.1, 252.0, [5], 1.5, 0.0, False)
    dates = [at(2027, 1, 14), at(2027, 2, 15), at(2027, 3, 15)]
    d = ts.AsianRiskControlPricingData()
    d.valDate = VAL
    d.pricingRequest = ts.PricingRequest()
    d.spec = ts.AsianRiskControlSpecification(rule, "ARC", "ISS", "none", "eur", "SPX", "call", dates[-1], 100.0,
                                              dates)
    d.vol = ts.VolatilitySurface("SPX-VOL", VAL, ts.EquityForwardCurve(VAL, 0.0), "Act365Fixed",
                                 ts.VolatilityParametrizationFlat(0.2))
    d.dsc = curve("EUR-OIS")
    param = ts.MonteCarloPricingParameter("MC")
    param.mcParam.numberOfSimulations = 100
    d.param = param
    d.spotFixings = [100.0] * 6
    d.lastWeight = 1.0
    d.currentRCI = 100.0
    return d


def zero_volatility_file(tmp_path):
    path = str(tmp_path / "surface.json")
    ts.VolatilitySurface.save(path, flat_surface("SX5E-VOL"))
    with open(path) as f:
        text = f.read()
    with open(path, "w") as f:
        f.write(re.sub(r'"vol_": 0\.2\b', '"vol_": 0.0', text))
    return path


def saved(tmp_path, cls, obj):
    path = str(tmp_path / "saved.json")
    cls.save(path, obj)
    return path


def bond_maturing_before_its_issue():
    return ts.BondSpecification("BOND1", "ISS", "SENIOR_UNSECURED", "EUR", at(2026, 1, 14), at(2027, 1, 14), 100.0,
                                "Act365Fixed", "A", 0.03)


def swap_without_its_forward_mapping():
    """A swap on EUR6M in a market whose environment holds the index but maps no curve to it."""
    mkt, env = ts.InMemoryInterface(False), ts.InMemoryInterface(False)
    mkt.addObject(curve("EUR-OIS"))
    env.addObject(ts.DefaultCurrencyMapping("DefaultDiscountMapping_DEFAULT", {"EUR": "EUR-OIS"}))
    roll = ts.RollConvention(ts.RollConventionType.ModifiedFollowing)
    env.addObject(ts.LiborIndex("LiborIndex:EUR6M", ts.Period(0, 6, 0), ts.DayCounterType.Act360, roll, 2, None))
    spots = Spots()
    d = [at(2027, 1, 15), at(2028, 1, 15)]
    fixed = ts.IrFixedLegSpecification(0.03, [1e6], d[:1], d[1:], d[1:], "EUR", "Act365Fixed")
    floating = ts.IrFloatLegSpecification([1e6], d[:1], d[:1], d[1:], d[1:], "EUR", "EUR6M", "Act360", 0.0)
    swap = ts.InterestRateSwapSpecification("SW1", "", "NONE", "EUR", d[1], fixed, floating)
    return ts.BasePricer.getPricingData(swap, VAL, ts.PricingRequest(), ts.MarketDataManager(mkt, env, spots, VAL),
                                        ts.ParameterManager(), ts.CalibrationStorage())


def rates_manager(*leave_out):
    """EUR-OIS, the EURIBOR6M and EUR5Y indices mapped to it, a caplet surface and a swaption cube, less the
    objects named: "DefaultDiscountMapping_DEFAULT", "LiborIndex", "caplet surface", "swaption cube"."""
    mkt, env = ts.InMemoryInterface(False), ts.InMemoryInterface(False)
    ois = curve("EUR-OIS")
    mkt.addObject(ois)
    roll = ts.RollConvention(ts.RollConventionType.ModifiedFollowing)
    index = ts.LiborIndex("LiborIndex:EURIBOR6M", ts.Period(0, 6, 0), ts.DayCounterType.Act360, roll, 2, None)
    swap_index = ts.SwapIndex("SwapIndex:EUR5Y", index, ts.Period(1, 0, 0), ts.DayCounterType.ThirtyU360, roll,
                              ts.Period(0, 6, 0), ts.DayCounterType.Act360, roll, None)
    stored = {"DefaultDiscountMapping_DEFAULT": ts.DefaultCurrencyMapping("DefaultDiscountMapping_DEFAULT",
                                                                          {"EUR": "EUR-OIS"}),
              "LiborIndex": index, "SwapIndex": swap_index,
              "Libor mapping": ts.IssuerLiborCurveMapping(":EURIBOR6M:", "EUR-OIS"),
              "swap mapping": ts.IssuerSwapCurveMapping(":EUR5Y:", "EUR-OIS")}
    for name, obj in stored.items():
        if name not in leave_out:
            env.addObject(obj)
    libor = ts.LiborCurve("EURIBOR6M-FWD", VAL, ois, index)
    act365 = ts.DayCounter(ts.DayCounterType.Act365Fixed)
    if "caplet surface" not in leave_out:
        mkt.addObject(ts.CapletVolatilitySurface("EURIBOR6M", VAL, "LOGNORMAL", act365, libor,
                                                 ts.RatesVolatilitySurfaceParametrizationFlat(0.25)))
    if "swaption cube" not in leave_out:
        mkt.addObject(ts.SwaptionVolatilityCube("EUR5Y", VAL, "LOGNORMAL", act365,
                                                ts.SwapCurve("EUR5Y-SWAP", VAL, libor, ois, swap_index),
                                                ts.RatesVolatilityCubeParametrizationFlat(0.2)))
    return mkt, env


def gathered(spec, *leave_out):
    """The pricing data of spec gathered from the rates market less the objects named."""
    mkt, env = rates_manager(*leave_out)
    spots = Spots()
    return ts.BasePricer.getPricingData(spec, VAL, ts.PricingRequest(), ts.MarketDataManager(mkt, env, spots, VAL),
                                        ts.ParameterManager(), ts.CalibrationStorage())


def cap_2027():
    start, stop = at(2027, 6, 14), at(2027, 12, 14)
    leg = ts.IrFloatLegSpecification([1e6], [start], [start], [stop], [stop], "EUR", "EURIBOR6M", "Act360")
    return ts.CapSpecification("CAP1", "", "NONE", leg, "Call", 0.02, "", 0, 0, True)


def swaption_2027():
    start, mid, stop = "2027-06-14 00:00:00", "2027-12-14 00:00:00", "2028-06-14 00:00:00"
    return rate_options.swaption_on(start, [(start, stop)], [(start, mid), (mid, stop)])


def floater_2027():
    """EURIBOR6M + 0.1 % on 100 from the valuation day, two coupons."""
    return ts.BondSpecification("FRN1", "ISS", "SENIOR_UNSECURED", "EUR", at(2027, 12, 14), VAL, 100.0,
                                "Act365Fixed", [], [], "EURIBOR6M", [VAL, at(2027, 6, 14), at(2027, 12, 14)],
                                [0.001, 0.001])


def floater_without_its_forward_curve():
    data = ts.BondPricingData()
    data.valDate = VAL
    data.pricer = "BondPricer"
    data.pricingRequest = ts.PricingRequest()
    data.spec = floater_2027()
    data.discountCurve = curve("EUR-OIS")
    data.param = ts.BondPricingParameter()
    return ts.BasePricer.price(data)


def default_curve_without_the_mapping():
    mkt, env = rates_manager("DefaultDiscountMapping_DEFAULT")
    spots = Spots()
    return ts.MarketDataManager(mkt, env, spots, VAL).getDefaultDiscountCurve("EUR")


# (id, action(tmp_path), [the object, the value, the next step] as regular expressions)
CASES = [
    ("default discount mapping missing",
     lambda tmp: default_curve_without_the_mapping(),
     [r"^Exception No object with id DefaultDiscountMapping_DEFAULT and object type DEFAULT_DSC_MAPPING could be "
      r"found\. ", r"The discount curve of EUR is named by the DefaultCurrencyMapping 'DefaultDiscountMapping_DEFAULT'",
      r"add it to the environment with the id of each currency's curve in the market data, e\.g\. env\.addObject\("
      r"DefaultCurrencyMapping\('DefaultDiscountMapping_DEFAULT', \{'EUR': '<curve id>'\}\)\)"]),
    ("Libor index missing",
     lambda tmp: gathered(cap_2027(), "LiborIndex"),
     [r"^Exception No object with id LiborIndex:EURIBOR6M and object type UNDERLYING could be found\. ",
      r"The rate index is a LiborIndex in the environment under 'LiborIndex:EURIBOR6M'",
      r"add it to the environment, e\.g\. env\.addObject\(LiborIndex\('LiborIndex:EURIBOR6M', tenor, "
      r"dayCounterType, roll, fixingLag, calendar\)\)"]),
    ("swap index missing",
     lambda tmp: gathered(swaption_2027(), "SwapIndex"),
     [r"^Exception No object with id SwapIndex:EUR5Y and object type UNDERLYING could be found\. ",
      r"The swap index is a SwapIndex in the environment under 'SwapIndex:EUR5Y'",
      r"e\.g\. env\.addObject\(SwapIndex\('SwapIndex:EUR5Y', liborIndex, fixedTenor, "]),
    ("caplet surface missing",
     lambda tmp: gathered(cap_2027(), "caplet surface"),
     [r"^Exception No object with id EURIBOR6M and object type CAPLET_VOLATILITY could be found\. ",
      r"The caplet volatilities of EURIBOR6M are a CapletVolatilitySurface in the market data under 'EURIBOR6M'",
      r"add it to the market data, e\.g\. mkt\.addObject\(CapletVolatilitySurface\('EURIBOR6M', refDate, "
      r"volatilityType, dayCounter, liborCurve, parametrization\)\)"]),
    ("swaption cube missing",
     lambda tmp: gathered(swaption_2027(), "swaption cube"),
     [r"^Exception No object with id EUR5Y and object type SWAPTION_VOLATILITY could be found\. ",
      r"The swaption volatilities of EUR5Y are a SwaptionVolatilityCube in the market data under 'EUR5Y'",
      r"add it to the market data, e\.g\. mkt\.addObject\(SwaptionVolatilityCube\('EUR5Y', refDate, "
      r"volatilityType, dayCounter, swapCurve, parametrization\)\)"]),
    ("rate underlying of a floating-rate bond missing",
     lambda tmp: gathered(floater_2027()),
     [r"^Exception No object with id EURIBOR6M and object type UNDERLYING could be found\. ",
      r"The rate underlying EURIBOR6M is an IrUnderlying in the environment under 'EURIBOR6M', which names the "
      r"DiscountCurve that forecasts its rate",
      r"add it to the environment, e\.g\. env\.addObject\(IrUnderlying\('EURIBOR6M', '<curve id>', 'A', 'Act360', "
      r"'ModifiedFollowing'\)\)"]),
    ("floating-rate bond data without its forward curve",
     lambda tmp: floater_without_its_forward_curve(),
     [r"^Exception Bond has floating rate but no forward curve specified\. ",
      r"Bond FRN1 pays coupons on EURIBOR6M",
      r"set the fixingCurve of its pricing data to the DiscountCurve that forecasts EURIBOR6M \(the pricing "
      r"framework takes the curve that the IrUnderlying 'EURIBOR6M' in the environment names\)"]),
    ("dated curve dates out of order",
     lambda tmp: ts.DatedCurve("REC", VAL, [at(2031, 1, 1), at(2028, 1, 1)], [0.4, 0.4], "Act365Fixed", "LINEAR",
                               "CONSTANT"),
     [r"^Exception Error: gridpoints are not monotonically increasing: 4\.0[0-9]* 1\.0[0-9]* at position 1\. ",
      r"DatedCurve REC has node 1 on 2031-Jan-01 00:00:00 and node 2 on 2028-Jan-01 00:00:00 \(Act365Fixed year "
      r"fractions from its reference date 2026-Dec-14 00:00:00\)",
      r"give the node dates in increasing order, each date once, with the values in the same order"]),
    ("dated curve of more values than dates",
     lambda tmp: ts.DatedCurve("REC", VAL, [at(2028, 1, 1), at(2031, 1, 1)], [0.4, 0.4, 0.4], "Act365Fixed",
                               "LINEAR", "CONSTANT"),
     [r"^Exception Number of dates and number of values must be the same\. ",
      r"DatedCurve REC has 2 node dates and 3 values", r"give one value per node date, in the same order"]),
    ("discount curve node before its reference date",
     lambda tmp: ts.DiscountCurve("EUR-OIS", VAL, [at(2026, 1, 1), END], [1.01, 0.8], ts.DayCounterType.Act365Fixed),
     [r"^Exception First date must be >= refdate: 2026-Jan-01 00:00:00 < 2026-Dec-14 00:00:00\. ",
      r"DiscountCurve EUR-OIS has its first node on 2026-Jan-01 00:00:00, before its reference date "
      r"2026-Dec-14 00:00:00",
      r"give node dates on or after the reference date, or date the curve on or before its first node"]),
    ("discount factor of 0",
     lambda tmp: ts.DiscountCurve("EUR-OIS", VAL, [at(2028, 1, 1), END], [0.95, 0.0], ts.DayCounterType.Act365Fixed),
     [r"^Exception Discount factor 0 at 2036-Dec-14 00:00:00 must be positive for interpolation LINEARLOG\. ",
      r"DiscountCurve EUR-OIS has it at node 2",
      r"give every node a discount factor above 0, exp\(-r t\) for the zero rate r over the t years"]),
    ("discount factor not a number",
     lambda tmp: ts.DiscountCurve("EUR-OIS", VAL, [at(2028, 1, 1), END], [float("nan"), 0.8],
                                  ts.DayCounterType.Act365Fixed),
     [r"^Exception Discount factor nan at 2028-Jan-01 00:00:00 is not a finite number\. ",
      r"DiscountCurve EUR-OIS has it at node 1", r"give every node a discount factor above 0"]),
    ("discount curve of fewer factors than dates",
     lambda tmp: ts.DiscountCurve("EUR-OIS", VAL, [at(2028, 1, 1), END], [0.95], ts.DayCounterType.Act365Fixed),
     [r"^Exception Number of dates and discountfactors must be the same\. ",
      r"DiscountCurve EUR-OIS has 2 node dates and 1 discount factors",
      r"give one discount factor per node date, in the same order"]),
    ("flat volatility",
     lambda tmp: ts.VolatilitySurface("SX5E-VOL", VAL, ts.EquityForwardCurve(VAL, 100.0), "Act365Fixed",
                                      ts.VolatilityParametrizationFlat(-0.1)),
     [r"^Assertion failed volatility must be positive! ", r"The VolatilityParametrizationFlat is given the volatility "
      r"-0\.1;", r"give a volatility above 0 as a decimal \(0\.2 for 20 %\)"]),
    ("flat volatility of 0 in a surface file",
     lambda tmp: ts.VolatilitySurface.load(zero_volatility_file(tmp)),
     [r"^JSON file '[^']*surface\.json': Assertion failed volatility must be positive! ",
      r"The VolatilityParametrizationFlat is given the volatility 0;", r"give a volatility above 0",
      r", at value0\.ptr_wrapper\.data\.volParam_"]),
    ("discount curve dated after the calculation date",
     lambda tmp: curve("EUR-IR", LATER).value(VAL, END),
     [r"^Exception calcDate \(20261214T000000\) < refDate \(20261220T000000\) not possible! ",
      r"DiscountCurve 'EUR-IR' is dated 20261220T000000, after the calculation date 20261214T000000",
      r"value it on or after 20261220T000000, or use a curve dated on or before the calculation date"]),
    ("discount curve dated after the calculation date, on a list of dates",
     lambda tmp: curve("EUR-IR", LATER).value(ts.vectorDouble(), VAL, [END]),
     [r"^Assertion failed calcDate<refDate not possible! ", r"DiscountCurve 'EUR-IR' is dated 20261220T000000",
      r"after the calculation date 20261214T000000", r"use a curve dated on or before the calculation date"]),
    ("volatility surface dated after the calculation date",
     lambda tmp: flat_surface("SX5E-VOL", LATER).calcImpliedVol(VAL, END, 1.0),
     [r"^Assertion failed VolatilitySurface::calcImpliedVol\(\): calcDate<refDate not possible! ",
      r"VolatilitySurface 'SX5E-VOL' is dated 20261220T000000, after the calculation date 20261214T000000",
      r"use a surface dated on or before the calculation date"]),
    ("bond maturing before its issue",
     lambda tmp: bond_maturing_before_its_issue(),
     [r"^Exception Start date of schedule is not before end date\. ", r"Bond BOND1",
      r"matures on 2026-Jan-14 00:00:00, before its issue date 2027-Jan-14 00:00:00",
      r"give an expiry on or after the issue date: BondSpecification\.cpp, \(\d+\)$"]),
    ("forward curve of an index the environment maps to no curve",
     lambda tmp: swap_without_its_forward_mapping(),
     [r"^Exception No object with id :EUR6M: and object type LIBOR_CURVE_MAPPING could be found\. ",
      r"The forward curve of EUR6M is found through the IssuerLiborCurveMapping ':EUR6M:'",
      r"add it to the environment with the id of its curve in the market data, "
      r"e\.g\. env\.addObject\(IssuerLiborCurveMapping\(':EUR6M:', '<curve id>'\)\)"]),
    ("curve dates out of order",
     lambda tmp: ts.DiscountCurve("EUR-OIS", VAL, [at(2030, 1, 1), at(2028, 1, 1)], [0.9, 0.95],
                                  ts.DayCounterType.Act365Fixed),
     [r"^Exception Dates must be sorted: 2030-Jan-01 00:00:00 >= 2028-Jan-01 00:00:00\. ",
      r"DiscountCurve EUR-OIS has node 1 on 2030-Jan-01 00:00:00 and node 2 on 2028-Jan-01 00:00:00",
      r"give the node dates in increasing order, each date once, with the discount factors in the same order"]),
    ("misspelt option type",
     lambda tmp: ts.EuropeanVanillaSpecification("OPT1", "", "NONE", "EUR", "SX5E", "CAL", at(2027, 6, 30), 100.0),
     [r"^Exception Error: could not parse CAL as an option type; ",
      r"accepted values \(in any letter case\): Rebate, Call or C, Put or P, "]),
    ("default discount curve of a currency the mapping lacks",
     lambda tmp: manager()[0].getDefaultDiscountCurve("USD"),
     [r"^Exception Cannot find currency USD in currency DefaultCurrencyMapping\. ",
      r"The mapping 'DefaultDiscountMapping_DEFAULT' holds EUR \(letter case counts\)",
      r"add USD with the id of its DiscountCurve in the market data, e\.g\. env\.addObject\(DefaultCurrencyMapping"
      r"\('DefaultDiscountMapping_DEFAULT', \{'EUR': 'EUR-OIS', 'USD': '<curve id>'\}\)\)"]),
    ("a failure of the full road: its cause first",
     lambda tmp: full_road_price(option()).getPrice(),
     [r"^Exception Pricing of OPT1 failed: Exception Cannot find currency EUR in currency DefaultCurrencyMapping\. ",
      r"add EUR with the id of its DiscountCurve",
      r"So there is no result of type PRICE\.: PricingResults\.cpp, \(\d+\)$"]),
    ("a failure of the full road, asked for a greek",
     lambda tmp: full_road_price(option()).getDelta1D(),
     [r"^Exception Pricing of OPT1 failed: Exception Cannot find currency EUR", r"add EUR",
      r"So there is no Delta in the results\."]),
    ("a file that does not exist",
     lambda tmp: ts.DataTable.load("no_such_table.json"),
     [r"^JSON file 'no_such_table\.json': the file cannot be opened for reading: it does not exist; ",
      r"check the name and the folder \(a relative name is looked for in the working folder '[^']+'\)$"]),
    ("all-ones correlation of three names",
     lambda tmp: ts.BasePricer.price(basket_of_three([[1.0] * 3] * 3)),
     [r"^Exception Cholesky decomposition failed: the correlation matrix of A, B, C "
      r"\[\[1, 1, 1\], \[1, 1, 1\], \[1, 1, 1\]\] is not positive definite",
      r"A and B \(1\), A and C \(1\), B and C \(1\) move as one",
      r"give correlations strictly between -1 and 1 \(e\.g\. 0\.99 for 1\), or drop one name of each such pair"]),
    ("correlations that contradict one another",
     lambda tmp: ts.BasePricer.price(basket_of_three([[1.0, 0.9, -0.9], [0.9, 1.0, 0.9], [-0.9, 0.9, 1.0]])),
     [r"^Exception Cholesky decomposition failed: the correlation matrix of A, B, C ",
      r"\[\[1, 0\.9, -0\.9\], \[0\.9, 1, 0\.9\], \[-0\.9, 0\.9, 1\]\] is not positive definite",
      r"its correlations contradict one another; change them to a consistent set"]),
    ("a pricer named on data it cannot price",
     lambda tmp: ts.BasePricer.price(black76_data("GasStorageIntrinsicPricer")),
     [r"^Exception Not yet implemented\. GasStorageIntrinsicPricer prices nothing yet",
      r"the pricing data of class Black76PricingData for OPT1 names it as its pricer",
      r"set the data's pricer back to the pricer that gathered it"]),
    ("parameters of a model without any",
     lambda tmp: ts.BaseModel().getParameters(ts.vectorDouble()),
     [r"^Exception Not implemented! ", r"BaseModel '' has no getParameters",
      r"HestonModel provides it; read another model's parameters through the getters of its class"]),
    ("an Asian risk control on a forward of 0",
     lambda tmp: ts.BasePricer.price(asian_on_a_forward_of_zero()),
     [r"^Exception ERROR a\[0\]= 0 is too close to zero ", r"\(underlying SPX at time 0\)",
      r"a is its forward less the cash dividends still to come, and must stay above 0",
      r"give the underlying a positive spot and forward, or smaller cash dividends"]),
    ("a file of a class saved without its class name, loaded as another",
     lambda tmp: ts.PricingResults.load(saved(tmp, ts.DataTable, ts.DataTable("quotes"))),
     [r"^Exception JSON file '[^']*saved\.json': the file holds an object of class DataTable, ",
      r"which is neither PricingResults nor a class derived from it", r"load it with DataTable\.load"]),
    ("a results file loaded as a surface",
     lambda tmp: ts.VolatilitySurface.load(saved(tmp, ts.PricingResults, ts.PricingResults())),
     [r"the file holds an object of class PricingResults, which is neither VolatilitySurface",
      r"load it with PricingResults\.load"]),
]


@pytest.mark.parametrize("action, parts", [c[1:] for c in CASES], ids=[c[0] for c in CASES])
def test_the_error_names_the_object_the_value_and_the_next_step(action, parts, tmp_path):
    with pytest.raises(RuntimeError) as err:
        action(tmp_path)
    text = str(err.value)
    for part in parts:
        assert re.search(part, text), f"{part!r} not in {text!r}"


def test_a_failed_pricing_logs_where_its_dump_went(tmp_path):
    """The dump of a failed pricing was written into the working folder without a word at any level."""
    log = str(tmp_path / "log.txt")
    ts.Logger.setLogFile(log)
    ts.Logger.setLogLevel("WARNING")
    try:
        with pytest.raises(RuntimeError, match="Not yet implemented"):
            ts.BasePricer.price(black76_data("GasStorageIntrinsicPricer"))
    finally:
        ts.Logger.setLogLevel("ERROR")
        ts.Logger.setLogFile("")
    dumps = [f for f in os.listdir(tmp_path) if f.endswith(".json")]
    assert dumps == ["GasStorageIntrinsicPricer_OPT1_20261214T000000.json"]
    path = os.path.join(os.getcwd(), dumps[0])
    record = re.search(r"WARNING: .*The pricing data of the failed pricing are in '([^']+)': BasePricingData\.load "
                       r"and BasePricer\.price of it replay the failure", open(log).read())
    assert record and os.path.samefile(record.group(1), path)
    # What the record says replays the failure.
    with pytest.raises(RuntimeError, match="^Exception Not yet implemented"):
        ts.BasePricer.price(ts.BasePricingData.load(record.group(1)))


@pytest.mark.parametrize("fail, cause, road_note", [
    (lambda: full_road_price(option()), "Cannot find currency EUR",
     "Error retrieving results for specification of type EuropeanVanillaSpecification with id OPT1: "),
    (lambda: ts.BasePricer.price(black76_data("GasStorageIntrinsicPricer")), "Not yet implemented",
     "Pricing not successfully finished."),
    (forward_calibration_without_its_underlying, "No object with id UDL1 and object type UNDERLYING",
     "Error retrieving results for calibrator ForwardCalibrator: "),
], ids=["while gathering the data", "while pricing", "while gathering the calibration data"])
def test_one_failure_writes_one_error_record(fail, cause, road_note, tmp_path):
    """The error was written where it was raised, then again by each step of the road it passed through (the
    calibration road twice while gathering its data)."""
    log = str(tmp_path / "log.txt")
    ts.Logger.setLogFile(log)
    ts.Logger.setLogLevel("INFO")
    try:
        fail()
    except RuntimeError as err:
        assert cause in str(err)
    finally:
        ts.Logger.setLogLevel("ERROR")
        ts.Logger.setLogFile("")
    text = open(log).read()
    errors = [line for line in text.splitlines() if " ERROR: " in line]
    assert len(errors) == 1 and cause in errors[0], errors
    # What the road adds (which specification, that the pricing failed) is there at INFO.
    assert any(" INFO: " in line and road_note in line for line in text.splitlines()), text
