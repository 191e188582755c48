"""Replays a pricing from its dump file.

A pricing request can ask the pricer to write the pricing data it prices (the
specification, the market data and the parameters, all in one JSON file) into
the working folder. Loading that file gives back the same pricing data, which
prices again to the same figures, without the stores it was gathered from:
this is how a pricing is reproduced, or sent to someone else to reproduce.

The dump is written into the folder given as the first argument, where it
stays; without one, into a temporary folder that is removed at the end.
"""
import glob
import os
import runpy
import sys
import tempfile

import tessrin_swig as ts

# The European call of the quick start: a forward curve, a volatility surface
# and a discount curve, with every sensitivity requested.
QUICKSTART = runpy.run_path(os.path.join(os.path.dirname(os.path.abspath(__file__)), "quickstart.py"))


def price_with_dump(folder, valuation):
    """Prices the call, asking for the dump; returns (results, dump file)."""
    data = QUICKSTART["european_option_data"](valuation)
    data.pricingRequest.setPricingData(True)
    here = os.getcwd()
    os.chdir(folder)
    try:
        results = ts.BasePricer.price(data)
    finally:
        os.chdir(here)
    dumps = glob.glob(os.path.join(folder, "*.json"))
    if len(dumps) != 1:
        raise RuntimeError("expected one dump file in %s, found %s" % (folder, dumps))
    return results, dumps[0]


def replay(dump):
    """Loads the dump and prices it again; the loaded request still asks for a
    dump, which the replay does not need."""
    data = ts.BasePricingData.load(dump)
    data.pricingRequest.setPricingData(False)
    return data, ts.BasePricer.price(data)


def main(folder=None):
    if folder is None:
        with tempfile.TemporaryDirectory(prefix="tessrin_replay_") as temporary:
            replay_in(temporary)
        print("(the temporary folder is removed; give a folder as the first argument to keep the dump)")
    else:
        replay_in(folder)


def replay_in(folder):
    """Prices with a dump into folder, replays the dump and compares."""
    valuation = ts.ptime(2026, 12, 14, 0, 0, 0)
    first, dump = price_with_dump(folder, valuation)
    print("dump written     : %s" % dump)
    data, again = replay(dump)
    print("replayed data    : %s, pricer %s, instrument %s" % (type(data).__name__, data.pricer,
                                                             data.spec.getObjectId()))
    for label, getter in (("price", "getPrice"), ("delta", "getDelta1D"), ("gamma", "getGamma1D"),
                          ("vega", "getVega1D"), ("theta", "getTheta")):
        a, b = getattr(first, getter)(), getattr(again, getter)()
        print("%-6s first %.12f  replayed %.12f  %s" % (label, a, b, "same" if a == b else "DIFFERENT"))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else None)
