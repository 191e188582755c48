"""SSVI volatility calibration from Python.

European option quotes on an equity index arrive as an option quote table in
a JSON file (here written from prices generated on a known SSVI surface, with
a bid-ask spread of 1 % around each price). The volatility calibrator filters the quotes and
fits one correlation rho, one curvature level eta, one curvature decay gamma
and an at-the-money-forward volatility per expiry; the result keeps the
surface and the quotes it was fitted to, and saves and loads as JSON.

Usage: python3 examples/ssvi_calibration.py [PNG]
The fitted smiles are plotted against the quotes' implied volatilities into
the file PNG when one is given and matplotlib is installed (Debian package
python3-matplotlib); otherwise the plot is skipped. The quote table and the
result are written into a temporary folder that is removed at the end, so a
run without PNG leaves no file behind.
"""
import json
import math
import os
import sys
import tempfile

import tessrin_swig as ts

VALUATION = ts.ptime(2026, 12, 14, 0, 0, 0)
SPOT = 100.0
# The surface the quotes come from.
TRUE_RHO, TRUE_ETA, TRUE_GAMMA = -0.55, 0.9, 0.4
EXPIRY_DAYS = [30, 91, 182, 365, 730]
TRUE_ATM_VOLS = [0.26, 0.24, 0.225, 0.21, 0.2]
MONEYNESS = [0.7 + 0.05 * i for i in range(13)]  # strike over forward, 0.7 .. 1.3
RELATIVE_HALF_SPREAD = 0.01  # bid and ask 1 % around the price


def flat_curve(name, rate):
    """A flat continuously compounded curve over 50 years."""
    end = ts.ptime(2076, 12, 14, 0, 0, 0)
    years = ts.DayCounter(ts.DayCounterType.Act365Fixed).yf(VALUATION, end)
    return ts.DiscountCurve(name, VALUATION, [VALUATION, end], [1.0, math.exp(-rate * years)],
                            ts.DayCounterType.Act365Fixed, ts.InterpolationType.LINEARLOG,
                            ts.ExtrapolationType.LINEARLOG)


def expiry_dates():
    dates = []
    for days in EXPIRY_DAYS:
        d = ts.ptime()
        VALUATION.addDays(d, days)
        dates.append(d)
    return dates


def norm_cdf(x):
    return 0.5 * math.erfc(-x / math.sqrt(2.0))


def black(strike, t, forward, vol, call):
    sd = vol * math.sqrt(t)
    d1 = math.log(forward / strike) / sd + 0.5 * sd
    d2 = d1 - sd
    if call:
        return forward * norm_cdf(d1) - strike * norm_cdf(d2)
    return strike * norm_cdf(-d2) - forward * norm_cdf(-d1)


def ssvi_vol(theta, t, k, rho, eta, gamma):
    """The SSVI implied volatility at log-moneyness k for ATM total variance theta."""
    phi = eta / (theta ** gamma * (1.0 + theta) ** (1.0 - gamma))
    w = theta / 2.0 * (1.0 + rho * phi * k + math.sqrt((phi * k + rho) ** 2 + 1.0 - rho * rho))
    return math.sqrt(w / t)


def implied_vol(price, strike, t, forward, discount, call):
    """Black volatility of an undiscounted price, by bisection."""
    lo, hi = 1e-4, 3.0
    target = price / discount
    for _ in range(200):
        mid = 0.5 * (lo + hi)
        if black(strike, t, forward, mid, call) > target:
            hi = mid
        else:
            lo = mid
    return 0.5 * (lo + hi)


def quote_rows(fwd, dsc):
    """(expiry text, expiry, strike, is call, bid, ask) of the generated quotes."""
    act365 = ts.DayCounter(ts.DayCounterType.Act365Fixed)
    rows = []
    for expiry, atm in zip(expiry_dates(), TRUE_ATM_VOLS):
        t = act365.yf(VALUATION, expiry)
        forward = fwd.value(VALUATION, expiry)
        discount = dsc.value(VALUATION, expiry)
        for m in MONEYNESS:
            strike = forward * m
            call = strike >= forward
            vol = ssvi_vol(atm * atm * t, t, math.log(m), TRUE_RHO, TRUE_ETA, TRUE_GAMMA)
            price = discount * black(strike, t, forward, vol, call)
            half = RELATIVE_HALF_SPREAD * price
            rows.append((expiry.to_string(), expiry, strike, call, price - half, price + half))
    return rows


def write_quote_table(path, rows):
    """The rows as the JSON file of an equity option quote table."""
    def column(name, values, first=False):
        node = {"cereal_class_version": 0} if first else {}
        node.update({"name": name, "DataType": "DATE" if name == "EXPIRY" else "DOUBLE"})
        node["dateV" if name == "EXPIRY" else "dV"] = values
        return node

    columns = [
        column("EXPIRY", [{"Date": r[0]} for r in rows], first=True),
        column("STRIKE", [r[2] for r in rows]),
        column("IS_CALL", [1.0 if r[3] else 0.0 for r in rows]),
        column("IS_EUROPEAN", [1.0] * len(rows)),
        column("BID", [r[4] for r in rows]),
        column("ASK", [r[5] for r in rows]),
        column("CALIB_QUOTE", [1.0] * len(rows)),
    ]
    base = {
        "cereal_class_version": 0,
        "MarketDataObject": {
            "cereal_class_version": 1,
            "BaseObject": {"cereal_class_version": 0, "Clonable": {"cereal_class_version": 0},
                           "objId_": "SX5E_QUOTES", "UID_": "6c1b9f0e-2d4a-4c7e-9a51-3f8e2b7d1c40"},
            "validFrom_": {"Date": VALUATION.to_string()},
            "validTo_": {"Date": "99991231T235959.999999"},
        },
        "udlId_": "SX5E", "refSpot_": SPOT, "issuer_": "ISSUER", "secLvl_": "SENIOR_UNSECURED",
        "currency_": "EUR", "quoteCategory_": "SETTLE",
        "data_": {"polymorphic_id": 1073741824,
                  "ptr_wrapper": {"id": 2147483650,
                                  "data": {"cereal_class_version": 0, "Clonable": {}, "columns_": columns}}},
    }
    doc = {"value0": {"polymorphic_id": 2147483649, "polymorphic_name": "Finance::EquityOptionQuoteTable",
                      "ptr_wrapper": {"id": 2147483649,
                                      "data": {"cereal_class_version": 0, "QuoteTable": base}}}}
    with open(path, "w") as f:
        json.dump(doc, f, indent=4)


def plot_smiles(png_path, result, rows, fwd, dsc):
    """Fitted smiles against the quotes' mid implied volatilities, one panel
    per expiry, written to png_path through a temporary file in its folder."""
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        print("matplotlib is not installed (Debian package python3-matplotlib): plot skipped")
        return None
    act365 = ts.DayCounter(ts.DayCounterType.Act365Fixed)
    vol = result.vol
    expiries = expiry_dates()
    fig, axes = plt.subplots(1, len(expiries), figsize=(4 * len(expiries), 3.6), sharey=True)
    for ax, expiry in zip(axes, expiries):
        t = act365.yf(VALUATION, expiry)
        forward = fwd.value(VALUATION, expiry)
        discount = dsc.value(VALUATION, expiry)
        quotes = [r for r in rows if r[0] == expiry.to_string()]
        strikes = [r[2] for r in quotes]
        mids = [implied_vol(0.5 * (r[4] + r[5]), r[2], t, forward, discount, r[3]) for r in quotes]
        grid = [forward * (0.65 + 0.01 * i) for i in range(71)]
        fitted = [vol.calcImpliedVol(VALUATION, expiry, k / forward) for k in grid]
        ax.plot(grid, fitted, "-", label="fitted SSVI")
        ax.plot(strikes, mids, "o", markersize=4, label="quotes (mid)")
        ax.set_title("%d days" % round(t * 365))
        ax.set_xlabel("strike")
    axes[0].set_ylabel("implied volatility")
    axes[0].legend()
    fig.tight_layout()
    folder = os.path.dirname(os.path.abspath(png_path))
    handle, partial = tempfile.mkstemp(prefix=".ssvi_smiles_", suffix=".png", dir=folder)
    try:
        with os.fdopen(handle, "wb") as out:
            fig.savefig(out, format="png", dpi=100)
        umask = os.umask(0)
        os.umask(umask)
        os.chmod(partial, 0o666 & ~umask)  # as an ordinary new file, not the temporary file's 0600
        os.replace(partial, png_path)
    except BaseException:
        os.unlink(partial)
        raise
    finally:
        plt.close(fig)
    return png_path


def main(png_path=None):
    ts.Logger.setLogLevel("ERROR")
    ir = flat_curve("EUR_IR", 0.03)
    borrow = flat_curve("SX5E_BORROW", 0.01)
    dsc = flat_curve("EUR_OIS", 0.025)
    fwd = ts.EquityForwardCurve(VALUATION, SPOT, ir, borrow)
    rows = quote_rows(fwd, dsc)

    param = ts.VolatilityCalibratorSSVIParameter()
    param.prepParam.minExpiry = 0.0  # keep every expiry's quotes
    param.prepParam.minCallMoneyness = 1.0
    param.prepParam.maxPutMoneyness = 1.0
    param.lmParam.maxIter = 500
    # The fit matches prices (the default), so each quote counts by its vega
    # and the wings of short expiries count little. These quotes lie on an
    # SSVI surface and are met either way; on market quotes with short
    # expiries and a steep skew, fit the implied volatilities instead
    # (a 30-day 70 % strike missed by 7.7 points came to 2.2):
    # param.calibrateToVols = True

    with tempfile.TemporaryDirectory() as folder:
        table_file = os.path.join(folder, "sx5e_quotes.json")
        write_quote_table(table_file, rows)
        table = ts.QuoteTable.load(table_file)
        result = ts.VolatilityCalibrator.calibrate("SX5E_VOL", VALUATION, table, dsc, fwd, param, None)

        ssvi = ts.VolatilityParametrizationSSVI.fromVolParametrization(result.vol.getVolParametrization())
        # Every surface whose prices lie inside all bid-ask spreads fits the
        # quotes exactly, so the parameters come back to within the spread.
        print("converged            : %s" % result.isConverged())
        print("quotes used          : %d of %d" % (result.quoteTable.getDataTable().nRows(), len(rows)))
        print("rho, eta, gamma      : %.4f, %.4f, %.4f   (quotes from %.4f, %.4f, %.4f)"
              % (ssvi.getRho(), ssvi.getEta(), ssvi.getGamma(), TRUE_RHO, TRUE_ETA, TRUE_GAMMA))
        for expiry, atm in zip(expiry_dates(), TRUE_ATM_VOLS):
            print("ATMF vol %s : %.4f   (quotes from %.4f)"
                  % (expiry.to_string()[:8], result.vol.calcImpliedVol(VALUATION, expiry, 1.0), atm))

        result_file = os.path.join(folder, "sx5e_vol_result.json")
        ts.VolatilityCalibrationResult.save(result_file, result)
        again = ts.VolatilityCalibrationResult.load(result_file)
        print("saved and loaded     : %s, surface %s" % (again.getObjectId(), again.vol.getObjectId()))

    if png_path is None:
        print("no PNG path given    : plot skipped (python3 examples/ssvi_calibration.py smiles.png plots it)")
        return result
    written = plot_smiles(png_path, result, rows, fwd, dsc)
    if written:
        print("smiles plotted to    : %s" % written)
    return result


if __name__ == "__main__":
    main(*sys.argv[1:2])
