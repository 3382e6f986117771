"""Point-and-figure columns and three-line-break lines of a close series, from the textbook rules.

Usage: chart_style_reference.py closes.txt box reversal lines out.txt
closes.txt holds one close a line, oldest first. out.txt gets one record a line:
"P up first last" for each point-and-figure column (values rounded to the box, the column's
starting and newest value), then "T up start end" for each three-line-break line.
"""
import math
import sys


def point_and_figure(closes, box, reversal):
    box = box or 1.0
    rounded = [math.trunc(c / box + 0.5) * box for c in closes]
    columns = []
    start = rounded[0]
    i = 1
    while i < len(rounded) and rounded[i] == start:
        i += 1
    if i == len(rounded):
        return columns
    up = rounded[i] > start
    extreme = rounded[i]
    # A column turns when the price moves (reversal + 1) boxes back from its extreme; the new
    # column starts one box away from that extreme.
    for price in rounded[i + 1:]:
        if up:
            if extreme - price >= (reversal + 1) * box:
                columns.append((1, start, extreme))
                start, extreme, up = extreme, price, False
            elif price > extreme:
                extreme = price
        else:
            if price - extreme >= (reversal + 1) * box:
                columns.append((0, start, extreme))
                start, extreme, up = extreme, price, True
            elif price < extreme:
                extreme = price
    columns.append((1 if up else 0, start, extreme))
    return columns


def three_line_break(closes, count):
    lines = []  # (up, start, end)
    first = closes[0]
    rest = None
    for k, c in enumerate(closes[1:], 1):
        if c != first:
            lines.append((1 if c > first else 0, first, c))
            rest = closes[k + 1:]
            break
    if rest is None:
        return lines
    for c in rest:
        up, start, end = lines[-1]
        if (c > end) if up else (c < end):
            lines.append((up, end, c))
            continue
        # Reverse only beyond every price of the newest `count` lines.
        recent = lines[-count:]
        prices = [p for line in recent for p in line[1:]]
        beyond = c < min(prices) if up else c > max(prices)
        if beyond:
            lines.append((1 - up, start, c))
    return lines


def main():
    closes = [float(x) for x in open(sys.argv[1]).read().split()]
    box, reversal, count = float(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    with open(sys.argv[5], "w") as out:
        for up, a, b in point_and_figure(closes, box, reversal):
            out.write(f"P {up} {a!r} {b!r}\n")
        for up, a, b in three_line_break(closes, count):
            out.write(f"T {up} {a!r} {b!r}\n")


if __name__ == "__main__":
    main()
