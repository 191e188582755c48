"""What a pricer computes beyond the price is what it declares: the note of a pricing names what it does not declare,
once per member of a combination, whatever the results hold; on an option's expiry day the greeks are given with
their values there; and the table of docs/limitations.md says, row by row, what each pricer declares."""
import os
import re

import pytest

import tessrin_swig as ts

import test_black76 as black76
import test_bond_pricers as bond_pricers
import test_local_vol_pde_data as lv_pde

PAGES = "; docs/limitations.md lists the greeks each pricer leaves out."
ALL = ["delta", "vega", "vanna", "rho", "theta", "duration", "yield", "convexity"]
WORD = re.compile(r"\b(%s)\b" % "|".join(ALL))


def asking(*flags):
    r = ts.PricingRequest()
    for flag in flags:
        getattr(r, flag)(True)
    return r


def sensitivities():
    return asking("setDeltaGamma", "setVega", "setVanna", "setRho", "setTheta")


def test_black76_on_its_expiry_day_gives_its_greeks_there():
    """Worth its payoff on the spot: delta 1 in the money and 0 out of it, every other greek 0, and no note."""
    for strike, call, delta in [(80.0, "C", 1.0), (120.0, "C", 0.0), (120.0, "P", -1.0), (80.0, "P", 0.0)]:
        data = black76.pricing_data(strike, call, sensitivities())
        data.valDate = black76.EXPIRY
        res = ts.BasePricer.price(data)
        spot = data.vol.getForwardCurve().value(black76.EXPIRY, black76.EXPIRY)
        assert res.getPrice() == (max(spot - strike, 0.0) if call == "C" else max(strike - spot, 0.0))
        assert res.getMessage() == ""
        assert res.getDelta1D() == delta
        assert (res.getGamma1D(), res.getVega1D(), res.getVanna1D(), res.getTheta()) == (0.0, 0.0, 0.0, 0.0)
        assert [res.getRho(curve) for curve in ("IR", "BC", "DSC")] == [0.0, 0.0, 0.0]


def test_local_vol_pde_on_its_expiry_day_gives_its_greeks_there():
    """The payoff's slope and curvature at the spot over the spot shift: 1 and 0 for a call deep in the money."""
    call = ts.EuropeanVanillaSpecification("E90", "ISS", "NONE", "EUR", "SX5E", "CALL", lv_pde.EXPIRY, 90.0)
    data = lv_pde.pde_data(quanto=False, request=sensitivities())
    data.spec = call.convertIntoBarrierSpecification()
    data.valDate = lv_pde.EXPIRY
    res = ts.BasePricer.price(data)
    assert res.getPrice() == pytest.approx(10.0, abs=1e-12)
    assert res.getMessage() == ""
    assert res.getDelta1D() == pytest.approx(1.0, abs=1e-12)
    assert res.getGamma1D() == pytest.approx(0.0, abs=1e-9)
    assert (res.getVega1D(), res.getVanna1D(), res.getTheta(), res.getRho("EUR-OIS")) == (0.0, 0.0, 0.0, 0.0)


def test_the_jlt_bond_road_names_each_figure_it_leaves_out():
    request = asking("setRho", "setTheta", "setMacaulayDuration", "setYTM", "setConvexity")
    for jlt, missing in [(False, ""), (True, "theta, yield or convexity")]:
        data = bond_pricers.bond_data(jlt)
        data.pricingRequest = request
        res = ts.BasePricer.price(data)
        note = "BondPricer computes no %s for %s, though the request asks for them%s" % (
            missing, data.spec.getObjectId(), PAGES)
        assert res.getMessage() == (note if missing else "")
        assert res.getMacaulayDuration() > 0.0
        if jlt:
            with pytest.raises(RuntimeError, match="So there is no result of type YTM"):
                res.getYTM()


def test_a_combination_names_each_members_missing_greek_once():
    request = asking("setDeltaGamma", "setYTM")
    combo = ts.ComboPricingData()
    call = black76.pricing_data(104.0, "C", request)
    put = black76.pricing_data(96.0, "P", request)
    put.spec = ts.EuropeanVanillaSpecification("OPT-P", "ISS", "NONE", "EUR", "UDL", "P", black76.EXPIRY, 96.0)
    combo.spec = ts.ComboSpecification("COMBO", [call.spec, put.spec], [1.0, -0.5])
    combo.pricingData = [call, put]
    combo.valDate = black76.REF
    combo.pricingRequest = request
    res = ts.BasePricer.price(combo)
    member = "%s: Black76Pricer computes no yield for %s, though the request asks for it" + PAGES
    assert res.getMessage() == member % ("OPT", "OPT") + " " + member % ("OPT-P", "OPT-P")
    assert res.getDelta1D() == pytest.approx(call_delta(call) - 0.5 * call_delta(put), rel=1e-12)


def call_delta(data):
    return ts.BasePricer.price(data).getDelta1D()


def limitation_rows():
    """(pricers named in the first cell, computes, does not compute) of each row of the table of greeks."""
    page = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs", "limitations.md")
    with open(page) as f:
        text = f.read()
    table = text[text.index("| pricer | computes | does not compute |"):].split("\n\n")[0].splitlines()[2:]
    rows = []
    for line in table:
        first, computes, leaves_out = [cell.strip() for cell in line.strip("|").split("|")]
        rows.append((re.findall(r"`(\w+)`( \((?:simple|JLT) model\))?", first), computes, leaves_out))
    return rows


def greeks_of(cell):
    found = set(WORD.findall(cell))
    if "bond figures" in cell:
        found |= {"duration", "yield", "convexity"}
    return [g for g in ALL if g in found]


def data_for(pricer, model):
    """Pricing data naming the pricer; a bond's with the model of the row."""
    data = ts.BondPricingData() if pricer == "BondPricer" else ts.Black76PricingData()
    data.pricer = pricer
    if pricer == "BondPricer":
        param = ts.BondPricingParameter()
        param.useJLT = "JLT" in model
        data.param = param
    return data


def test_the_limitations_table_says_what_each_pricer_declares():
    rows = limitation_rows()
    named = [pricer for pricers, _, _ in rows for pricer, _ in pricers]
    assert len(rows) == 9 and "ComboPricer" in named and named.count("BondPricer") == 2
    for pricers, computes, leaves_out in rows:
        for pricer, model in pricers:
            declared = list(ts.BasePricer.declaredGreeks(data_for(pricer, model)))
            if pricer == "ComboPricer":
                # The sum of its members: it leaves nothing out of its own.
                assert declared == ALL
                continue
            assert greeks_of(computes) == declared, (pricer, model)
            assert greeks_of(leaves_out) == [g for g in ALL if g not in declared], (pricer, model)
