#!/usr/bin/python3
"""File fuzzer: saved files of pricing data, specifications, parameters and
results, edited one place at a time (a number made NaN, an infinity or
1e308, a date outside the calendar or of the wrong form, a member taken
out, the root made the empty pointer, the text cut short), then loaded and,
when they load, priced. Each edit runs in a forked child (see
input_probe_support.py); it must be refused with an error that names the
file, or load and price to finite numbers.

    PYTHONPATH=build/python /usr/bin/python3 scripts/fuzz_files.py [-v] [--every N] [--folder DIR]

--every N keeps every N-th edit of each file (default 1: all of them).
--folder DIR writes the saved files (and any failure dump) into DIR and
leaves them there; without it they go into a temporary folder that is
removed at the end.
Prints the counts of each outcome and every fault; exits 1 when there is one.
"""
import json
import os
import re
import sys

import input_probe_support as support

sys.path.insert(0, os.path.join(support.HERE, "..", "tests", "python"))

import tessrin_swig as ts  # noqa: E402

import probe_bad_inputs as probe  # noqa: E402
import test_bond_pricers as bonds  # noqa: E402

NUMBERS = ["NaN", "Infinity", "-Infinity", "1e308", "-1e308"]
DATES = ["20240230T000000", "20241301T000000", "2024-01-01"]
DATE_FORM = re.compile(r"^\d{8}T\d{6}")
# Members whose numbers are the archive's own bookkeeping, not values.
BOOKKEEPING = {"cereal_class_version", "polymorphic_id", "id"}
# Errors that tell nothing of where they come from.
BARE = ("Out of memory", "std::bad_alloc", "unknown exception", "Day of month is not valid",
        "Month number is out of range")


def samples():
    """(name, declared class, object, priced) of each file the fuzzer edits."""
    results = ts.BasePricer.price(bonds.bond_data())
    european = ts.EuropeanVanillaSpecification("E", "ISS", "NONE", "EUR", "UDL", "CALL", bonds.PAY[0], 100.0)
    return [
        ("american_put", ts.BasePricingData, probe.american_put_data(), True),
        ("black76", ts.BasePricingData, probe.black76_data(), True),
        ("bond", ts.BasePricingData, bonds.bond_data(), True),
        ("asian_mc", ts.BasePricingData, probe.mc_data(), True),
        ("results", ts.PricingResults, results, False),
        ("european", ts.BaseSpecification, european, False),
    ]


def leaves(node, path=()):
    """Paths to the numbers and date texts of a document, and to its members."""
    if isinstance(node, dict):
        for key, value in node.items():
            yield ("member", path + (key,))
            yield from leaves(value, path + (key,))
    elif isinstance(node, list):
        for i, value in enumerate(node):
            yield from leaves(value, path + (i,))
    elif isinstance(node, bool):
        return
    elif isinstance(node, (int, float)) and path and path[-1] not in BOOKKEEPING:
        yield ("number", path)
    elif isinstance(node, str) and DATE_FORM.match(node):
        yield ("date", path)


def edited(document, path, value=None, remove=False):
    copy = json.loads(json.dumps(document))
    node = copy
    for key in path[:-1]:
        node = node[key]
    if remove:
        del node[path[-1]]
    else:
        node[path[-1]] = value
    return copy


def edits(text):
    """(what, edited text) of every edit of a saved document."""
    document = json.loads(text)
    for kind, path in leaves(document):
        where = ".".join(str(p) for p in path)
        if kind == "number":
            for number in NUMBERS:
                yield "%s = %s" % (where, number), json.dumps(edited(document, path, "@@")).replace('"@@"', number)
        elif kind == "date":
            for date in DATES:
                yield "%s = %s" % (where, date), json.dumps(edited(document, path, date))
        elif path[-1] not in BOOKKEEPING and path[-1] != "value0":
            yield "%s removed" % where, json.dumps(edited(document, path, remove=True))
    yield "root made empty", json.dumps({"value0": {"polymorphic_id": 0}})
    yield "cut in half", text[: len(text) // 2]


def case(declared, priced, path, text):
    def call():
        with open(path, "w") as f:
            f.write(text)
        obj = declared.load(path)
        if not priced:
            return [obj.getPrice()] if isinstance(obj, ts.PricingResults) else []
        try:
            return [ts.BasePricer.price(obj).getPrice()]
        except RuntimeError as e:
            said = str(e)
            if not said or any(said.startswith(b) for b in BARE):
                raise
            raise RuntimeError("JSON file '%s' loaded; its pricing refused it: %s" % (path, said))
    return call


def main(argv):
    every = int(support.option_value(argv, "--every", 1))
    with support.working_folder(argv, "tessrin-fuzz-") as folder:
        return fuzz(folder, every, "-v" in argv)


def fuzz(folder, every, verbose):
    ts.Logger.setLogLevel("VERBOSE")  # the errors are counted, not logged
    tally = support.Tally()
    for name, declared, obj, priced in samples():
        path = os.path.join(folder, name + ".json")
        declared.save(path, obj)
        with open(path) as f:
            text = f.read()
        for i, (what, changed) in enumerate(edits(text)):
            if i % every:
                continue
            outcome = support.run_forked("%s: %s" % (name, what), case(declared, priced, path, changed),
                                         ["JSON file '"])
            if verbose:
                print("%-10s %s: %s" % (outcome[1], name, what))
            tally.add(outcome)
    return tally.report("file fuzzer")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
