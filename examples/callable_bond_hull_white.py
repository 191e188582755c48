"""A callable bond priced on the Hull-White short-rate PDE from Python.

Short-rate models (Hull-White, CIR) have no Python constructor: they enter
the library from their JSON files. This example writes the file of a
Hull-White model with constant mean reversion and volatility (the file form
is `hull_white_document` below), loads it with `BaseModel.load`, and prices
a callable bond with the callable-bond PDE pricer.

The pricing road (`BasePricer.price` with a specification and the managers)
would gather the curves, the recovery and the survival curve from the stores
through credit objects (issuer ratings, credit mappings) that Python cannot
build; here the pricing data is built by hand instead and priced directly.

Usage: python3 examples/callable_bond_hull_white.py [FOLDER]
The model file is written into FOLDER, where it stays; without FOLDER into a
temporary folder that is removed at the end.
"""
import json
import math
import os
import sys
import tempfile
import uuid

import tessrin_swig as ts

VALUATION = ts.ptime(2024, 1, 15, 0, 0, 0)
RATE = 0.03                    # the flat risk-free rate, continuously compounded
KAPPA, SIGMA = 0.05, 0.01      # Hull-White mean reversion and (normal) volatility
COUPON, NOTIONAL = 0.04, 100.0
PAYMENTS = [ts.ptime(2024 + i, 1, 15, 0, 0, 0) for i in range(1, 6)]  # five annual coupons
CALLS = PAYMENTS[1:-1]         # callable at par on the second to fourth coupon date


def hull_white_document(model_id, reference_date, kappa, sigma, curve):
    """The JSON file form of a Hull-White model with constant coefficients,
    fitted to the discount curve `curve`.

    The numbers 2147483649, 2147483650, ... mark the first occurrence of a
    class ("polymorphic_id", named by "polymorphic_name") and of an object
    ("id") in the file, counted from 2147483649; 1073741824 marks an object of
    exactly the declared class, which is not named; {"polymorphic_id": 0} is
    an empty pointer. The model's node holds its base nodes (short-rate model,
    then model: id, reference date, model type, day counter) and its
    parameters: mean reversion "meanRev_", volatility "sigma_", the discount
    curve "dsc_" the model is fitted to, the short rate at the reference date
    "r0_" and the start of the state "x0_". The interpolations "alpha_" and
    "df_" serve the model's own closed forms; the PDE pricer reads the curve
    and the coefficients alone, so they are left empty here.
    """
    empty = {"polymorphic_id": 0}
    # The curve's node as the library writes it. "dsc_" is declared as a discount curve, so a curve of exactly
    # that class is marked 1073741824 and not named; it is the third object of this file.
    dsc = {"polymorphic_id": 1073741824,
           "ptr_wrapper": {"id": 2147483651,
                           "data": json.loads(ts.Clonable.getString(curve))["value0"]["ptr_wrapper"]["data"]}}
    base_object = {"cereal_class_version": 0, "Clonable": {"cereal_class_version": 0},
                   "objId_": model_id, "UID_": str(uuid.uuid4())}
    base_model = {"cereal_class_version": 0, "value0": base_object,
                  "referenceDate_": {"Date": reference_date.to_string()},
                  "modelT_": "HULL_WHITE", "dayCounter_": "Act365Fixed"}
    parameters = {"cereal_class_version": 0,
                  "HullWhiteParameters": {"cereal_class_version": 0, "dsc_": dsc,
                                          "r0_": curve.forwardShortRate(reference_date, reference_date)},
                  "x0_": 0.0, "meanRev_": kappa, "sigma_": sigma, "alpha_": empty, "df_": empty}
    model = {"cereal_class_version": 0,
             "value0": {"cereal_class_version": 0, "value0": base_model},
             "params_": {"polymorphic_id": 2147483650, "polymorphic_name": "Finance::HullWhiteParametersConstCoeff",
                         "ptr_wrapper": {"id": 2147483650, "data": parameters}}}
    return {"value0": {"polymorphic_id": 2147483649, "polymorphic_name": "Finance::HullWhiteModel",
                       "ptr_wrapper": {"id": 2147483649, "data": model}}}


def write_model(folder, curve):
    """Writes the model file into folder and loads it back."""
    path = os.path.join(folder, "hull_white_model.json")
    with open(path, "w") as f:
        json.dump(hull_white_document("EUR_HW", VALUATION, KAPPA, SIGMA, curve), f, indent=4)
    return path, ts.BaseModel.load(path)


def years(a, b):
    return ts.DayCounter(ts.DayCounterType.Act365Fixed).yf(a, b)


def bond(calls):
    """Five years of 4 % annual coupons (Act/365 Fixed) on 100, called at par (1.0) on the given dates."""
    return ts.CallableBondSpecification("CB", "ISSUER", "SENIOR_UNSECURED", "EUR", PAYMENTS[-1], VALUATION, NOTIONAL,
                                        "act365fixed", PAYMENTS, [COUPON] * len(PAYMENTS), "", [], list(calls),
                                        [1.0] * len(calls), [], [], [])


def risk_free_curve():
    """The flat risk-free curve, out to 50 years."""
    end = ts.ptime(2074, 1, 15, 0, 0, 0)
    return ts.DiscountCurve("EUR_OIS", VALUATION, [VALUATION, end], [1.0, math.exp(-RATE * years(VALUATION, end))],
                            ts.DayCounterType.Act365Fixed)


def pricing_data(model, hazard, calls):
    """Callable-bond pricing data: the risk-free curve, 40 % recovery, a flat hazard rate, the model."""
    end = ts.ptime(2074, 1, 15, 0, 0, 0)
    data = ts.CallableBondPdePricingData()
    data.spec = bond(calls)
    data.riskfreeCurve = risk_free_curve()
    data.recovery = ts.DatedCurve("RECOVERY", VALUATION, [VALUATION, end], [0.4, 0.4], "act365fixed", "linear")
    data.sc = ts.SurvivalCurve("SURVIVAL", VALUATION, [end], [hazard])
    data.model = model
    data.param = ts.CallableBondPdePricingParameter()
    data.param.model = "HULL_WHITE"  # the model type the pricing road would fetch; it must name a short-rate model
    data.pricingRequest = ts.PricingRequest()
    data.valDate = VALUATION
    data.pricer = "CallableBondPdePricer"
    return data


def discounted_cash_flows():
    """The bond without call and default: coupons and principal on the flat curve."""
    value, previous = 0.0, VALUATION
    for payment in PAYMENTS:
        value += COUPON * years(previous, payment) * math.exp(-RATE * years(VALUATION, payment))
        previous = payment
    return NOTIONAL * (value + math.exp(-RATE * years(VALUATION, PAYMENTS[-1])))


def price(model, hazard=0.0, calls=()):
    return ts.BasePricer.price(pricing_data(model, hazard, calls)).getPrice()


def run(folder):
    path, model = write_model(folder, risk_free_curve())
    print("model file       : %s" % path)
    print("loaded model     : %s, %s, kappa %.4f, sigma %.4f" % (model.getObjectId(), model.getModelType(),
                                                                   KAPPA, SIGMA))
    straight, callable_ = price(model), price(model, calls=CALLS)
    print("straight bond    : %.4f   (coupons and principal discounted: %.4f)" % (straight, discounted_cash_flows()))
    print("callable bond    : %.4f   (the issuer's call is worth %.4f)" % (callable_, straight - callable_))
    risky, risky_callable = price(model, hazard=0.02), price(model, hazard=0.02, calls=CALLS)
    print("2%% hazard rate   : straight %.4f, callable %.4f" % (risky, risky_callable))
    # A parameter that names no short-rate model is refused where it is set,
    # not priced as if it named one.
    data = pricing_data(model, 0.0, CALLS)
    try:
        data.param.model = "nonsense"
        ts.BasePricer.price(data)
    except RuntimeError as err:
        print("refused          : %s" % err)


def main(folder=None):
    if folder is not None:
        run(folder)
        return
    with tempfile.TemporaryDirectory(prefix="tessrin_callable_") as temporary:
        run(temporary)
    print("(the temporary folder is removed; give a folder as the first argument to keep the model file)")


if __name__ == "__main__":
    main(*sys.argv[1:2])
