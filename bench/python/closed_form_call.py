"""Time of one Python call of a closed form (the Black call price) through the
module, against the bare extension entry it forwards to and a call of a
built-in math function as the interpreter's floor.

Run with the module on the path, pinned to one core for stable figures:
    PYTHONPATH=build/python taskset -c 0 python3 bench/python/closed_form_call.py
"""
import math
import random
import timeit

import _tessrin_swig
import tessrin_swig as ts

CALLS = 200_000
REPEATS = 7


def nanoseconds_per_call(statement, namespace, calls=CALLS):
    return min(timeit.repeat(statement, globals=namespace, number=calls, repeat=REPEATS)) / calls * 1e9


def main():
    fixed = {"f": ts.calcEuropeanCallPrice, "raw": _tessrin_swig.calcEuropeanCallPrice, "erf": math.erf}
    print("Black call, fixed inputs:    %6.1f ns" % nanoseconds_per_call("f(100.0, 1.0, 0.97, 102.0, 0.2)", fixed))
    print("  extension entry directly:  %6.1f ns" % nanoseconds_per_call("raw(100.0, 1.0, 0.97, 102.0, 0.2)",
                                                                            fixed))
    print("  math.erf, for scale:       %6.1f ns" % nanoseconds_per_call("erf(0.3)", fixed))

    # Random inputs: strikes 50-150, maturities 0.1-5 years, volatilities 5-80 %.
    rng = random.Random(7)
    inputs = [(rng.uniform(50.0, 150.0), rng.uniform(0.1, 5.0), rng.uniform(0.8, 1.0), 100.0, rng.uniform(0.05, 0.8))
              for _ in range(1000)]
    loop = {"f": ts.calcEuropeanCallPrice, "inputs": inputs}
    per_loop = nanoseconds_per_call("for k, t, d, fwd, v in inputs: f(k, t, d, fwd, v)", loop, calls=500)
    empty = nanoseconds_per_call("for k, t, d, fwd, v in inputs: pass", loop, calls=500)
    print("Black call, random inputs:   %6.1f ns (loop overhead removed)" % ((per_loop - empty) / len(inputs)))


if __name__ == "__main__":
    main()
