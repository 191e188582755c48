"""Times a full Black-76 pricing (price and all sensitivities) of a European
call through Python; bench/Finance/Black76Bench.cpp times the same in C++."""
import math
import timeit

import tessrin_swig as ts


def flat_curve(obj_id, ref, rate):
    end = ts.ptime(ref.year() + 50, 1, 1, 0, 0, 0)
    t = ts.DayCounter(ts.DayCounterType.Act365Fixed).yf(ref, end)
    return ts.DiscountCurve(obj_id, ref, [ref, end], [1.0, math.exp(-rate * t)], ts.DayCounterType.Act365Fixed)


def main():
    ref = ts.ptime(2024, 1, 2, 0, 0, 0)
    forward = ts.EquityForwardCurve(ref, 100.0, flat_curve("IR", ref, 0.03), flat_curve("BC", ref, 0.01))
    data = ts.Black76PricingData()
    data.valDate = ref
    data.spec = ts.EuropeanVanillaSpecification("OPT", "ISS", "NONE", "EUR", "UDL", "C", ts.ptime(2025, 7, 2, 0, 0, 0),
                                                105.0)
    data.vol = ts.VolatilitySurface("VOL", ref, forward, "Act365Fixed", ts.VolatilityParametrizationFlat(0.25))
    data.dsc = flat_curve("DSC", ref, 0.02)
    data.param = ts.PricingParameter()
    request = ts.PricingRequest()
    for flag in (request.setDeltaGamma, request.setVega, request.setVanna, request.setRho, request.setTheta):
        flag(True)
    data.pricingRequest = request
    n = 2000
    seconds = timeit.timeit(lambda: ts.BasePricer.price(data), number=n)
    print("full Black-76 pricing through Python: %.2f us per call" % (1e6 * seconds / n))


if __name__ == "__main__":
    main()
