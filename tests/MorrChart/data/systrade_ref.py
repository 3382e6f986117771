"""Reference signals of the system-trade graph, written apart from the chart's code.

Usage: systrade_ref.py <bars.csv> <rules> <out.csv>
bars.csv: close,buy,buyexit,sell,sellexit per bar, oldest first.
rules: four "use:value:mode:period" groups joined by "/" (minimum change, max loss, profit
target, profit risk). out.csv: long,short per bar, oldest first.
"""
import sys

import numpy as np
import pandas as pd


def rules_of(text):
    rules = []
    for group in text.split("/"):
        use, value, mode, period = group.split(":")
        rules.append((int(use), float(value), int(mode), int(period)))
    return rules


def min_change_windows(close, period):
    # Largest bar-to-bar move over the last `period` moves, and largest distance of the
    # `period - 1` bars before a bar from its close, relative to it. NaN where the window
    # leaves the data.
    points = close.diff().abs().rolling(period).max() if period >= 1 else close * np.nan
    if period >= 2:
        before = close.shift(1)
        hi = before.rolling(period - 1).max()
        lo = before.rolling(period - 1).min()
        rate = pd.concat([hi - close, close - lo], axis=1).max(axis=1) / close.abs()
    elif period == 1:
        rate = close * 0.0
    else:
        rate = close * np.nan
    rate[close == 0] = np.nan
    return points, rate


def side(close, enter, leave, rules, is_long, flags):
    entry_flag, exit_flag, stop_flags = flags
    use0, value0, mode0, period0 = rules[0]
    points, rate = min_change_windows(close, period0)
    out = np.zeros(len(close), dtype=int)
    holding = False
    entry = -1
    best = None
    for i in range(len(close)):
        if enter.iloc[i] > 0 and not holding:
            out[i], holding, entry, best = entry_flag, True, i, None
            continue
        if leave.iloc[i] > 0:
            if holding:
                out[i], holding = exit_flag, False
            continue
        if not holding:
            continue
        c, e = close.iloc[i], close.iloc[entry]
        best = c if best is None else (max(best, c) if is_long else min(best, c))
        sign = 1 if is_long else -1
        signal = 0
        # rule 0: the trade has stopped moving over the last PERIOD bars
        if use0 and i - entry >= period0 and mode0 in (0, 1):
            moved = rate.iloc[i] if mode0 == 0 else points.iloc[i]
            limit = value0 / 100 if mode0 == 0 else value0
            if not np.isnan(moved) and limit > moved:
                signal = stop_flags[0]
        # rule 1: max loss, rule 2: profit target (against the entry close)
        for k, against in ((1, -1), (2, 1)):
            use, value, mode, _ = rules[k]
            if signal or not use or mode not in (0, 1):
                continue
            move = (c - e) * sign * against
            reach = value / 100 * e if mode == 0 else value
            if move > reach:
                signal = stop_flags[k]
        # rule 3: profit risk (giving back from the best close since the entry)
        use, value, mode, _ = rules[3]
        if not signal and use and mode in (0, 1):
            give = value / 100 * best if mode == 0 else value
            if (best - c) * sign > give:
                signal = stop_flags[3]
        if signal:
            out[i], holding = signal, False
    return out


def main():
    bars = pd.read_csv(sys.argv[1])
    rules = rules_of(sys.argv[2])
    close = bars["close"].astype(float)
    long_ = side(close, bars["buy"], bars["buyexit"], rules, True, (1, 2, (16, 32, 64, 128)))
    short = side(close, bars["sell"], bars["sellexit"], rules, False, (4, 8, (256, 512, 1024, 2048)))
    pd.DataFrame({"long": long_, "short": short}).to_csv(sys.argv[3], index=False)


main()
