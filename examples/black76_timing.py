"""Times a full Black-76 pricing (price and all sensitivities) of a European
call through Python; bench/Finance/Black76Bench.cpp times the same in C++.

Usage: python3 examples/black76_timing.py [COUNT]   (default 2000 pricings)
"""
import sys
import timeit

import tessrin_swig as ts
from quickstart import european_option_data


def main(n=2000):
    if n < 1:
        raise ValueError("the count of pricings must be at least 1, got %d" % n)
    data = european_option_data(ts.ptime(2026, 12, 14, 0, 0, 0))
    seconds = timeit.timeit(lambda: ts.BasePricer.price(data), number=n)
    print("full Black-76 pricing through Python: %.2f us per call" % (1e6 * seconds / n))


if __name__ == "__main__":
    main(*(int(a) for a in sys.argv[1:2]))
