"""Reference levels of the range tools, written apart from the chart's code.

Usage: level_ref.py <bars.csv> <first row> <last row> <out.txt>
bars.csv: high,low per bar, newest first. out.txt: the three Tirone levels, then the five
quadrant levels, one a line.
"""
import sys

import pandas as pd

bars = pd.read_csv(sys.argv[1])
window = bars.iloc[int(sys.argv[2]):int(sys.argv[3]) + 1]
h = window["high"].max()
lo = window["low"].min()
levels = [h - (h - lo) / 3, (h + lo) / 2, lo + (h - lo) / 3,
          h, h - (h - lo) / 4, (h + lo) / 2, lo + (h - lo) / 4, lo]
with open(sys.argv[4], "w") as out:
    out.write("\n".join(repr(float(v)) for v in levels) + "\n")
