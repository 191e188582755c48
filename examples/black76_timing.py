"""Times a full Black-76 pricing (price and all sensitivities) of a European
call through Python; bench/Finance/Black76Bench.cpp times the same in C++."""
import timeit

import tessrin_swig as ts
from quickstart import european_option_data


def main():
    data = european_option_data(ts.ptime(2026, 12, 14, 0, 0, 0))
    n = 2000
    seconds = timeit.timeit(lambda: ts.BasePricer.price(data), number=n)
    print("full Black-76 pricing through Python: %.2f us per call" % (1e6 * seconds / n))


if __name__ == "__main__":
    main()
