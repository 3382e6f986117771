# Reference candle-pattern codes with pandas: reads the bars (oldest first) and writes one line per
# bar, the codes of the four pattern families by the textbook rules the shipped formulas follow.
import sys

import pandas

bars = pandas.read_csv(sys.argv[1])
o, h, l, c = bars["open"], bars["high"], bars["low"], bars["close"]
body = (c - o).abs()
rng = h - l
top = pandas.concat([o, c], axis=1).max(axis=1)
bottom = pandas.concat([o, c], axis=1).min(axis=1)
upper, lower = h - top, bottom - l


def back(series, k):
    return series.shift(k)


doji = (body <= rng * 0.1) & (rng > 0)
hammer = (body > rng * 0.1) & (lower >= body * 2) & (upper <= rng * 0.1) & (back(c, 1) < back(c, 4))
shooting = (body > rng * 0.1) & (upper >= body * 2) & (lower <= rng * 0.1) & (back(c, 1) > back(c, 4))
bull_engulfing = (back(c, 1) < back(o, 1)) & (c > o) & (o <= back(c, 1)) & (c >= back(o, 1)) & (body > back(body, 1))
bear_engulfing = (back(c, 1) > back(o, 1)) & (c < o) & (o >= back(c, 1)) & (c <= back(o, 1)) & (body > back(body, 1))
first_long = back(body, 2) > back(rng, 2) * 0.6
small_star = back(body, 1) < back(body, 2) * 0.3
morning = ((back(c, 2) < back(o, 2)) & first_long & small_star & (back(top, 1) <= back(c, 2)) & (c > o) &
           (c > (back(o, 2) + back(c, 2)) / 2))
evening = ((back(c, 2) > back(o, 2)) & first_long & small_star & (back(bottom, 1) >= back(c, 2)) & (c < o) &
           (c < (back(o, 2) + back(c, 2)) / 2))
soldiers = ((c > o) & (back(c, 1) > back(o, 1)) & (back(c, 2) > back(o, 2)) & (c > back(c, 1)) &
            (back(c, 1) > back(c, 2)) & (o > back(o, 1)) & (o < back(c, 1)) & (back(o, 1) > back(o, 2)) &
            (back(o, 1) < back(c, 2)))
crows = ((c < o) & (back(c, 1) < back(o, 1)) & (back(c, 2) < back(o, 2)) & (c < back(c, 1)) &
         (back(c, 1) < back(c, 2)) & (o < back(o, 1)) & (o > back(c, 1)) & (back(o, 1) < back(o, 2)) &
         (back(o, 1) > back(c, 2)))


def first_of(*rules):
    """The code of the first rule that holds (codes count down from the number of rules)."""
    code = pandas.Series(0, index=bars.index)
    for value, rule in zip(range(len(rules), 0, -1), rules):
        code = code.where(code != 0, rule.astype(int) * value)
    return code


out = pandas.DataFrame({
    "bullreverse": first_of(morning, bull_engulfing, hammer),
    "bearreverse": first_of(evening, bear_engulfing, shooting),
    "bullcontinue": first_of(soldiers),
    "warning": first_of(crows, doji),
})
out.to_csv(sys.argv[2], index=False, header=False, sep=" ")
