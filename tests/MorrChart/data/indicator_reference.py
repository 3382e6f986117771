# Reference moving average with pandas: reads the bars (oldest first) and writes the 20-bar
# rolling mean of the closes, one value per line ("nan" where it has none).
import sys

import pandas

bars = pandas.read_csv(sys.argv[1])
mean = bars["close"].rolling(20).mean()
with open(sys.argv[2], "w") as out:
    out.write("sma20\n")
    for value in mean:
        out.write(repr(float(value)) + "\n")
