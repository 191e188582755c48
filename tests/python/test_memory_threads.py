"""The PDE pricers keep their grids' storage for the next solve once per
process, not once per thread: a pricing on any thread leases what the one
before it gave back. Measured by the storage's own count of what it keeps."""
import threading

import tessrin_swig as ts
import test_memory_estimates as est


def test_pricings_on_four_python_threads_keep_the_grids_of_one(tmp_path):
    """An American put on a smile with delta, gamma and vega priced once,
    then once on each of four Python threads started together (the module
    holds the interpreter's lock while it prices, so they price in turn):
    the storage kept afterwards is what one pricing kept, to the byte, and
    each thread's price is the first one's."""
    data = est.american_put("SSVI", est.greeks)(tmp_path)
    first = ts.BasePricer.price(data).getPrice()
    kept = ts.LocalVolPdePricer.keptGridBytes()
    # At least the price surface of 200 spot steps and the local volatilities.
    assert kept > 2 * 200 * 8, kept
    prices, errors = [], []

    def price():
        try:
            prices.append(ts.BasePricer.price(data).getPrice())
        except Exception as e:  # reported below, in the test's own thread
            errors.append(e)

    threads = [threading.Thread(target=price) for _ in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert not errors, errors
    assert prices == [first] * 4
    assert ts.LocalVolPdePricer.keptGridBytes() == kept
