import glob
import math
import os
import re
import runpy
import tempfile

import pytest

import tessrin_swig as ts

EXAMPLES = os.path.join(os.path.dirname(__file__), "..", "..", "examples")


def test_quickstart_runs(capsys):
    try:
        runpy.run_path(os.path.join(EXAMPLES, "quickstart.py"), run_name="__main__")
    finally:
        ts.Logger.setLogLevel("ERROR")
    out = capsys.readouterr().out
    # 2026-12-14 to 2031-12-15 is 1827 days; 30E/360 counts 5 * 360 + 1.
    assert "Act365Fixed  5.005479" in out
    assert "Act360       5.075000" in out
    assert "ThirtyE360   5.002778" in out
    # The refused log level reads as the demonstration it is, and each option's inputs come before its figures.
    assert 'an error on purpose: setLogLevel("LOUD") is refused, as it should be, with the text\n' \
           "                    Exception Unknown logLevel LOUD" in out
    assert "found in a store : SX5E, looked up by its id and its object type UNDERLYING" in out
    market = "  its market     : spot 100, volatility 22 % flat; funding 2.5 %, borrow 0.5 %, discounting 2 %\n"
    assert "European call    : SX5E, strike 105, expiry 20271214 (valued 20261214)\n" + market + "call price" in out
    assert "American put     : SX5E, strike 95, expiry 20271214 (valued 20261214)\n" + market + "american put" in out
    for label in ("call price", "delta, gamma", "vega, volga", "vanna", "rho EUR_IR", "rho SX5E_BORROW",
                  "rho EUR_OIS", "theta", "american put", "vega, theta"):
        assert label in out
    # The call's vanna (docs/examples.md) against the closed form: one year
    # (365 days), spot 100, strike 105, 22 %, funding 2.5 %, borrow 0.5 %,
    # discounting 2 %: -DF (F / S) phi(d1) d2 / sigma per volatility point,
    # where DF F / S = exp((0.025 - 0.005 - 0.02) t) = 1: 0.004367.
    t, sigma = 1.0, 0.22
    d1 = (math.log(100.0 / 105.0) + (0.025 - 0.005) * t) / (sigma * math.sqrt(t)) + 0.5 * sigma * math.sqrt(t)
    d2 = d1 - sigma * math.sqrt(t)
    vanna = -math.exp(-0.5 * d1 * d1) / math.sqrt(2.0 * math.pi) * d2 / sigma * 0.01
    assert round(vanna, 6) == 0.004367
    assert figures(out, "vanna")[0] == pytest.approx(vanna, rel=5e-3)


def test_replay_example_prices_its_dump_again_to_the_same_figures(tmp_path, capsys, monkeypatch):
    folder, elsewhere = tmp_path / "dumps", tmp_path / "cwd"
    folder.mkdir()
    elsewhere.mkdir()
    monkeypatch.chdir(elsewhere)
    runpy.run_path(os.path.join(EXAMPLES, "replay_pricing_dump.py"), run_name="example")["main"](str(folder))
    out = capsys.readouterr().out
    assert [p.name for p in folder.iterdir()] == ["Black76Pricer_SX5E_C105_20261214T000000.json"]
    assert list(elsewhere.iterdir()) == []  # the replay writes no second dump
    assert "replayed data    : Black76PricingData, pricer Black76Pricer, instrument SX5E_C105" in out
    assert out.count(" same\n") == 5 and "DIFFERENT" not in out


def test_worst_of_autocallable_runs(capsys):
    runpy.run_path(os.path.join(EXAMPLES, "worst_of_autocallable.py"), run_name="__main__")
    out = capsys.readouterr().out
    assert "pricing data     : LocalVolMonteCarloPricingData, quanto correlations [0.0, -0.3, 0.0]" in out
    assert "price            : " in out and "(standard error " in out
    names = ("DAX", "SPX", "SX5E")
    for name in names:
        assert "delta  %-11s:" % name in out
        assert "vega   %-11s:" % name in out
    # Every gamma and volga of the lower triangle, cross ones included.
    for kind in ("gamma", "volga"):
        labels = {line.split()[1] for line in out.splitlines() if line.startswith(kind)}
        assert labels == {"DAX/DAX", "SPX/DAX", "SPX/SPX", "SX5E/DAX", "SX5E/SPX", "SX5E/SX5E"}, kind


def figures(out, label):
    """The numbers on the output line that starts with label."""
    line = next(line for line in out.splitlines() if line.startswith(label))
    return [float(x) for x in re.findall(r"-?\d+\.\d+", line.split(":", 1)[1])]


def test_pde_example_agrees_with_black_scholes_and_a_tree(capsys):
    runpy.run_path(os.path.join(EXAMPLES, "pde_european_american.py"), run_name="example")["main"]()
    out = capsys.readouterr().out
    # The bands that docs/equity.md and docs/numerics.md state for these trades.
    pde, closed_form = figures(out, "european call 105")
    assert pde == pytest.approx(closed_form, abs=1.1e-3)  # 7.426537 against 7.427580 (1.04e-3 off); without the borrow curve 7.93
    pde_delta, delta = figures(out, "  delta")
    assert pde_delta == pytest.approx(delta, abs=1e-5)  # 5e-6 off
    american, tree = figures(out, "american put 100")
    european, european_tree = figures(out, "  european put")
    assert european_tree == pytest.approx(european, abs=1e-3)  # the tree itself converged
    # The early-exercise premium is about 0.2: a put priced as European misses by 30 times the band.
    assert american == pytest.approx(tree, abs=3.5e-3)  # 7.837038 against 7.839850
    assert american - european > 0.15


def test_cap_example_takes_its_fixing_and_agrees_with_black_and_quantlib(capsys):
    runpy.run_path(os.path.join(EXAMPLES, "cap_after_first_fixing.py"), run_name="example")["main"]()
    out = capsys.readouterr().out
    assert ("without fixings  : Exception Cap CAP4: caplet 0 was fixed on 2024-Jul-15 00:00:00 but no fixing "
            "of EURIBOR6M is given for that date") in out
    # QuantLib 1.29: BlackCapFloorEngine on a flat 3 % curve and 25 % caplet volatility, the fixing
    # of 2024-07-15 added (tests/python/test_rate_options.py): 7055.851366.
    assert figures(out, "cap after fixing")[0] == pytest.approx(7055.851366, abs=1e-5)
    assert figures(out, "Black by hand")[0] == pytest.approx(7055.851366, abs=1e-5)


def test_swaption_example_agrees_with_black_on_the_forward_swap_rate(capsys, monkeypatch):
    monkeypatch.syspath_prepend(EXAMPLES)  # it builds on the cap example's market
    runpy.run_path(os.path.join(EXAMPLES, "swaption.py"), run_name="example")["main"]()
    out = capsys.readouterr().out
    assert figures(out, "payer swaption")[0] == pytest.approx(figures(out, "Black by hand")[0], rel=1e-9)


def run_ssvi_example(png, capsys):
    try:
        runpy.run_path(os.path.join(EXAMPLES, "ssvi_calibration.py"))["main"](png)
    finally:
        ts.Logger.setLogLevel("ERROR")
    return capsys.readouterr().out


def test_ssvi_example_fits_and_plots(tmp_path, capsys):
    png = str(tmp_path / "smiles.png")
    out = run_ssvi_example(png, capsys)
    assert "converged            : True" in out
    assert "quotes used          : 65 of 65" in out
    assert "saved and loaded     : SX5E_VOL, surface SX5E_VOL" in out
    # The quotes lie 1 % around the prices of the surface they come from, so
    # the fitted at-the-money volatilities stay within a few tenths of a point.
    atm = [line for line in out.splitlines() if line.startswith("ATMF vol")]
    assert len(atm) == 5
    for line in atm:
        fitted, quoted = float(line.split(":")[1].split()[0]), float(line.split("from")[1].strip(" )"))
        assert abs(fitted - quoted) < 2e-3, line
    try:
        import matplotlib  # noqa: F401
    except ImportError:
        assert "plot skipped" in out
        assert not os.path.exists(png)
    else:
        assert "smiles plotted to    : " + png in out
        with open(png, "rb") as f:
            assert f.read(8) == b"\x89PNG\r\n\x1a\n"
        # Its settings and font cache go to the build folder, not the home folder.
        build = os.path.dirname(os.path.dirname(os.path.abspath(ts.__file__)))
        for folder in (matplotlib.get_configdir(), matplotlib.get_cachedir()):
            assert os.path.commonpath([os.path.abspath(folder), build]) == build, folder
    # Only the picture is left behind: no temporary file, no result file.
    assert os.listdir(str(tmp_path)) == (["smiles.png"] if os.path.exists(png) else [])


def test_ssvi_example_runs_without_matplotlib(tmp_path, capsys, monkeypatch):
    import sys
    monkeypatch.setitem(sys.modules, "matplotlib", None)  # import matplotlib raises ImportError
    png = str(tmp_path / "smiles.png")
    out = run_ssvi_example(png, capsys)
    assert "converged            : True" in out
    assert "plot skipped" in out
    assert not os.path.exists(png)


# Every example with the arguments of a quick run; each runs from an empty
# working folder with an empty temporary folder of its own and leaves both empty.
QUICK_RUNS = {
    "quickstart.py": (),
    "yield_curve_calibration.py": (),
    "hull_white_calibration.py": (),
    "ssvi_calibration.py": (),
    "worst_of_autocallable.py": (2000,),
    "replay_pricing_dump.py": (),
    "black76_timing.py": (50,),
    "callable_bond_hull_white.py": (),
    "plain_bonds.py": (),
    "seasoned_autocallable.py": (2000,),
    "inflation_index_levels.py": (),
    "pde_european_american.py": (40,),
    "cap_after_first_fixing.py": (),
    "swaption.py": (),
}


def test_every_example_has_a_quick_run():
    assert sorted(QUICK_RUNS) == sorted(os.path.basename(p) for p in glob.glob(os.path.join(EXAMPLES, "*.py")))


@pytest.fixture
def empty_folders(tmp_path, monkeypatch):
    """An empty working folder and an empty temporary folder (TMPDIR and Python's tempfile)."""
    cwd, tmp = tmp_path / "cwd", tmp_path / "tmp"
    cwd.mkdir()
    tmp.mkdir()
    monkeypatch.chdir(cwd)
    monkeypatch.setenv("TMPDIR", str(tmp))
    monkeypatch.setattr(tempfile, "tempdir", str(tmp))
    monkeypatch.syspath_prepend(EXAMPLES)  # black76_timing and swaption import other examples
    return cwd, tmp


@pytest.mark.parametrize("example", sorted(QUICK_RUNS))
def test_example_leaves_nothing_behind(example, empty_folders, capsys):
    cwd, tmp = empty_folders
    try:
        runpy.run_path(os.path.join(EXAMPLES, example), run_name="example")["main"](*QUICK_RUNS[example])
    finally:
        ts.Logger.setLogLevel("ERROR")
    assert capsys.readouterr().out
    assert os.listdir(str(cwd)) == [] and os.listdir(str(tmp)) == []


def test_black76_timing_takes_a_count(capsys, monkeypatch):
    monkeypatch.syspath_prepend(EXAMPLES)  # it imports quickstart
    example = runpy.run_path(os.path.join(EXAMPLES, "black76_timing.py"), run_name="example")
    example["main"](20)
    assert "full Black-76 pricing through Python: " in capsys.readouterr().out
    with pytest.raises(ValueError, match="at least 1"):
        example["main"](0)


def test_callable_bond_under_hull_white_from_its_model_file(tmp_path, capsys):
    folder = tmp_path / "model"
    folder.mkdir()
    example = runpy.run_path(os.path.join(EXAMPLES, "callable_bond_hull_white.py"), run_name="example")
    example["main"](str(folder))
    out = capsys.readouterr().out
    # The model file stays where it was asked for, and loads as a Hull-White model.
    path = str(folder / "hull_white_model.json")
    assert os.listdir(str(folder)) == ["hull_white_model.json"]
    assert "model file       : " + path in out
    assert ts.BaseModel.load(path).getModelType() == "HULL_WHITE"
    assert "loaded model     : EUR_HW, HULL_WHITE" in out
    figures = {line.split(":")[0].strip(): line.split(":", 1)[1] for line in out.splitlines() if ":" in line}
    straight = float(figures["straight bond"].split()[0])
    callable_ = float(figures["callable bond"].split()[0])
    # Without default the straight bond is its cash flows discounted on the flat 3 % curve, whatever the model.
    yf = ts.DayCounter(ts.DayCounterType.Act365Fixed).yf
    val = example["VALUATION"]
    expected, previous = 0.0, val
    for payment in example["PAYMENTS"]:
        expected += 0.04 * yf(previous, payment) * math.exp(-0.03 * yf(val, payment))
        previous = payment
    expected = 100.0 * (expected + math.exp(-0.03 * yf(val, example["PAYMENTS"][-1])))
    assert straight == pytest.approx(expected, rel=2e-4)
    # The issuer's call at par is worth something, and less than the premium over par.
    assert 0.5 < straight - callable_ < straight - 100.0
    risky, risky_callable = (float(x.split()[-1]) for x in figures["2% hazard rate"].split(","))
    assert risky < straight and risky_callable < callable_ and risky_callable <= risky
    assert ("refused          : Exception CallableBondPdePricingParameter "
            "CallableBondPdePricingParameter_DEFAULT: model 'nonsense' names no short-rate model") in out


def figures_of(out):
    return {line.split(":")[0].strip(): line.split(":", 1)[1] for line in out.splitlines() if ":" in line}


def test_plain_bonds_are_their_discounted_flows(capsys):
    runpy.run_path(os.path.join(EXAMPLES, "plain_bonds.py"), run_name="__main__")
    figures = figures_of(capsys.readouterr().out)
    yf = ts.DayCounter(ts.DayCounterType.Act365Fixed).yf
    at = lambda y, m, d: ts.ptime(y, m, d, 0, 0, 0)
    val = at(2026, 12, 14)
    df = lambda t: math.exp(-0.03 * yf(val, t))
    # 4 % a year: the coupons of 2027 to 2029 and the redemption; 2026's is paid.
    pay = [at(y, 6, 15) for y in range(2026, 2030)]
    dirty = sum(4.0 * yf(a, b) * df(b) for a, b in zip(pay, pay[1:])) + 100.0 * df(pay[-1])
    fixed = [float(x.split()[-1]) for x in figures["fixed bond"].split(",")]
    assert fixed[0] == pytest.approx(dirty, abs=5e-7)
    assert fixed[1] == pytest.approx(dirty - 4.0 * yf(pay[0], val), abs=5e-7)
    # A note paying the forward of its discount curve is worth par at its
    # next reset; the period under way pays its fixing of 2.5 %.
    start, reset = at(2026, 9, 15), at(2027, 3, 15)
    dirty = 100.0 * (1.0 + 0.025 * yf(start, reset)) * df(reset)
    floating = [float(x.split()[-1]) for x in figures["floating note"].split(",")]
    assert floating[0] == pytest.approx(dirty, abs=5e-7)
    assert floating[1] == pytest.approx(dirty - 2.5 * yf(start, val), abs=5e-7)


def test_seasoned_autocallable_reads_its_fixings(capsys):
    runpy.run_path(os.path.join(EXAMPLES, "seasoned_autocallable.py"), run_name="example")["main"](2000)
    out = capsys.readouterr()
    figures = figures_of(out.out)
    # Redeemed at the first observation: 102 due the day after the valuation date, on every path.
    redeemed = figures["redeemed"].split()
    assert float(redeemed[0]) == pytest.approx(102.0 * math.exp(-0.02 / 365.0), abs=5e-7)
    assert redeemed[3] == "0),"
    # Running on after a paid coupon: the coupon of 2 still owed, at most 100 and three coupons more.
    running = float(figures["coupon paid"].split()[0])
    assert 2.0 < running < 108.0
    assert figures["no fixings"].strip() == (
        "Exception WORST_OF_AC: the observation on 2026-03-16 lies before the valuation date 2026-03-17, but no "
        "fixing of SX5E, DAX on that date is given")
    # The refusal was caught and the log held back: nothing on standard error.
    assert out.err == ""


def test_inflation_levels_serve_the_month_after_their_date(capsys):
    runpy.run_path(os.path.join(EXAMPLES, "inflation_index_levels.py"), run_name="__main__")
    lines = [line.split(":")[1] for line in capsys.readouterr().out.splitlines()]
    read = [[float(part.split()[-1]) for part in line.split(",")] for line in lines]
    # February's and March's index; dated a month early they are read in
    # their month, dated by their month one month late.
    assert read == [[121.0, 121.0, 120.0], [122.0, 122.0, 121.0]]
