"""Monthly price-index levels on an inflation index forward curve, and the
month each level serves.

The curve moves every date to the end of its month, and a read takes the
node at or before the day read: a level dated in February (any day of it)
serves every day of March. To have a read in March return the March level,
date that level in February. A curve needs a daily convention to be read
("CONSTANT": the month's level on every day of it; "GERMAN" and "JAPAN"
interpolate between months).
"""
import tessrin_swig as ts

REFERENCE = ts.ptime(2024, 1, 2, 0, 0, 0)
LEVELS = {1: 120.0, 2: 121.0, 3: 122.0}  # the index of January, February and March 2024


def at(y, m, d):
    return ts.ptime(y, m, d, 0, 0, 0)


def curve(dates):
    return ts.InflationIndexForwardCurve("HICP", REFERENCE, dates, [LEVELS[m] for m in sorted(LEVELS)], "CONSTANT")


def main():
    # Each month's level dated in the month before it: 2023-12 serves January.
    served = curve([at(2023, 12, 1), at(2024, 1, 1), at(2024, 2, 1)])
    # Dated by their own month, every level is read one month late.
    own_month = curve([at(2024, 1, 1), at(2024, 2, 1), at(2024, 3, 1)])
    # (January is the first month of both curves, which hold it before
    # their first node.)
    for month in (2, 3):
        day = at(2024, month, 15)
        print("2024-%02d-15      : index of the month %.1f, dated a month before %.1f, dated by its month %.1f"
              % (month, LEVELS[month], served.value(REFERENCE, day), own_month.value(REFERENCE, day)))


if __name__ == "__main__":
    main()
