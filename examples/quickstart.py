"""A first look at Tessrin from Python: objects, dates, containers, log
settings and how a library error comes back as a Python exception."""
import tessrin_swig as ts


def main():
    # Dates cross the boundary as ptime values.
    valuation = ts.ptime(2026, 12, 14, 0, 0, 0)
    settlement = ts.ptime()
    valuation.addDays(settlement, 2)
    print("valuation date :", valuation.to_string())
    print("settlement date:", settlement.to_string())

    # Containers accept Python sequences.
    strikes = ts.vectorDouble([90.0, 100.0, 110.0])
    print("strikes        :", tuple(strikes))

    # Log records go to standard error unless a log file is set.
    ts.Logger.setLogLevel("ERROR")

    # A library error arrives as RuntimeError with the library's own text.
    try:
        ts.Logger.setLogLevel("LOUD")
    except RuntimeError as err:
        print("library error  :", err)


if __name__ == "__main__":
    main()
