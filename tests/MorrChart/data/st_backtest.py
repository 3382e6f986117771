#!/usr/bin/python3
"""An independent backtest of the trading simulation's rules, for cross-checking its two reports.

  st_backtest.py fixture OUT.csv SEED
      writes a random-walk fixture, oldest bar first: date,time,close,long,short
      (minute bars in HHMM times over four days; long and short trades interleaved).
  st_backtest.py reports FIXTURE OUTDIR FEE ENTRY EXIT TERMTYPE TICK CODE NAME PRICEUNIT
      writes OUTDIR/Report.csv and OUTDIR/Report2.csv as the simulation should (quantity rule 0,
      one unit per entry, no date range).

Rules: a purchase pays price * (1 + fee + rate), a sale receives price * (1 - fee - rate); the
entry rate applies to Buy and Sell, the exit rate to every exit. An exit is valued against the
nearest earlier entry of its side; bars held count from that entry; the open position is valued
from its own entry at the last close.
"""
import sys

import numpy as np
import pandas as pd

LONG_EXITS = (2, 16, 32, 64, 128)
SHORT_EXITS = (8, 256, 512, 1024, 2048)
KIND_TEXT = {1: "BUY", 2: "BUY EXIT", 4: "SELL", 8: "SELL EXIT",
             16: "Minimun change(BUY)", 32: "Max loss(BUY)", 64: "Profit target(BUY)", 128: "Profit risk(BUY)",
             256: "Minimun change(SELL)", 512: "Max loss(SELL)", 1024: "Profit target(SELL)",
             2048: "Profit risk(SELL)"}


def make_fixture(out, seed):
    rng = np.random.default_rng(seed)
    bars = 200
    steps = np.round(rng.normal(0, 0.8, bars), 2)
    close = np.round(100 + np.cumsum(steps), 2)
    day = np.repeat(np.arange(4), bars // 4)
    minute = np.tile(np.arange(bars // 4), 4)
    date = 20240304 + day
    time = (9 + (minute + 1) // 60) * 100 + (minute + 1) % 60  # HHMM from 09:01
    longs, shorts = np.zeros(bars, int), np.zeros(bars, int)
    long_open = short_open = False
    for i in range(bars):
        if not long_open and rng.random() < 0.15:
            longs[i], long_open = 1, True
        elif long_open and rng.random() < 0.2:
            longs[i], long_open = rng.choice([2, 2, 16, 32, 64, 128]), False
        if not short_open and rng.random() < 0.15:
            shorts[i], short_open = 4, True
        elif short_open and rng.random() < 0.2:
            shorts[i], short_open = rng.choice([8, 8, 256, 512, 1024, 2048]), False
    pd.DataFrame({"date": date, "time": time, "close": close, "long": longs, "short": shorts}).to_csv(
        out, index=False)


def fmt_value(value, unit):
    """The symbol's decimals: one more than the unit's power of ten below 1, none from 1 up."""
    decimals = -int(np.trunc(np.log10(unit) + 0.5)) + (1 if unit < 1 else 0)
    decimals = min(max(decimals, 0), 9)
    return "%.*f" % (decimals, float("%f" % value))


def backtest(bars, fee, entry_rate, exit_rate):
    # The fills: a side's exit counts once the side has shown a signal.
    fills = []
    seen = {"long": 0, "short": 0}
    for row_from_oldest, bar in enumerate(bars.itertuples()):
        row = len(bars) - 1 - row_from_oldest
        for side, entry in (("long", 1), ("short", 4)):
            kind = int(getattr(bar, side))
            if kind == 0:
                continue
            if seen[side] or kind == entry:
                buys = (kind == 1) or (side == "short" and kind != 4)
                rate = entry_rate if kind == entry else exit_rate
                eff = bar.close * (1 + fee + rate) if buys else bar.close * (1 - fee - rate)
                fills.append({"row": row, "kind": kind, "date": bar.date, "time": bar.time,
                              "price": bar.close, "eff": eff})
            seen[side] = kind
    f = pd.DataFrame(fills, columns=["row", "kind", "date", "time", "price", "eff"])
    f["qty"] = 1
    is_long_exit, is_short_exit = f.kind.isin(LONG_EXITS), f.kind.isin(SHORT_EXITS)
    # Each exit's entry: the side's fill just before it, when that is the side's entry.
    f["entry"] = np.nan
    for side_kinds, entry_kind in (((1,) + LONG_EXITS, 1), ((4,) + SHORT_EXITS, 4)):
        side = f[f.kind.isin(side_kinds)]
        previous = pd.Series(side.index, index=side.index).shift(1)
        previous_kind = side.kind.shift(1)
        f.loc[side.index, "entry"] = previous.where((side.kind != entry_kind) & (previous_kind == entry_kind))
    exits = f[is_long_exit | is_short_exit].copy()
    matched = exits.entry.notna()
    entries = f.loc[exits.entry[matched].astype(int)].set_index(exits.index[matched])
    exits["entry_eff"] = entries.eff
    exits["entry_row"] = entries.row
    exits["entry_kind"] = entries.kind
    cost = exits.entry_eff * 1
    exits["result"] = np.where(exits.entry_kind == 4, cost - exits.eff * 1, exits.eff * 1 - cost)
    exits.loc[~matched, "result"] = 0.0
    exits["percent"] = np.where(matched & (cost != 0), exits.result / cost * 100, 0.0)
    exits["bars"] = np.where(matched, exits.entry_row - exits.row, 0).astype(int)

    r = exits.result
    gp = r.where(r > 0, 0.0).cumsum()
    gl = r.where(r < 0, 0.0).cumsum()
    exits["cum"] = gp + gl
    exits["best"] = r.cummax()
    exits["worst"] = r.cummin()
    # Loss runs: losses add up until a win; a zero result changes nothing.
    runs, run = [], 0.0
    win_streak = loss_streak = longest_win = longest_loss = 0
    for value in r:
        if value > 0:
            run, loss_streak = 0.0, 0
            win_streak += 1
            longest_win = max(longest_win, win_streak)
        elif value < 0:
            run += value
            win_streak = 0
            loss_streak += 1
            longest_loss = max(longest_loss, loss_streak)
        runs.append(run)
    f["result"] = exits.result
    for column in ("percent", "cum", "best", "worst"):
        f[column] = exits[column]
    f = f.fillna({"result": 0.0, "percent": 0.0, "cum": 0.0, "best": 0.0, "worst": 0.0})
    costs = np.where(f.kind.isin((1, 4)), f.qty * f.price * (fee + entry_rate), f.qty * f.price * (fee + exit_rate))
    last_long = next((int(k) for k in bars.long[::-1] if k), 0)
    last_short = next((int(k) for k in bars.short[::-1] if k), 0)
    position = 1 if last_long == 1 else 0
    if last_short == 4:
        position = 0 if position == 1 else -1
    last_close = bars.close.iloc[-1]
    open_result = 0.0
    if position:
        entry = f[f.kind == (1 if position == 1 else 4)].iloc[-1]
        if position == 1:
            open_result = 1 * (last_close * (1 - fee - exit_rate)) - 1 * entry.eff
        else:
            open_result = 1 * entry.eff - 1 * (last_close * (1 + fee + exit_rate))
    wins, losses = exits[r > 0], exits[r < 0]
    return f, {
        "gp": gp.iloc[-1] if len(gp) else 0.0, "gl": gl.iloc[-1] if len(gl) else 0.0,
        "closed": len(exits), "wins": len(wins), "losses": len(losses),
        "best": r.max() if len(r) else 0.0, "worst": r.min() if len(r) else 0.0,
        "longest_win": longest_win, "longest_loss": longest_loss,
        "bars_win": int(wins.bars.sum()), "bars_loss": int(losses.bars.sum()), "bars_all": int(exits.bars.sum()),
        "worst_run": min(runs) if runs else 0.0, "costs": np.cumsum(costs)[-1] if len(costs) else 0.0,
        "open": open_result, "position": position,
        "first_close": bars.close.iloc[0], "last_close": last_close,
    }


def ratio(dividend, divisor):
    return "0" if divisor == 0 else "%.2f" % (dividend / divisor)


def write_reports(fixture, outdir, fee, entry_rate, exit_rate, term_type, tick, code, name, unit):
    bars = pd.read_csv(fixture)
    f, s = backtest(bars, fee, entry_rate, exit_rate)
    with open(outdir + "/Report.csv", "w", newline="") as out:
        for n, t in enumerate(f.itertuples(), 1):
            out.write("%d,%s,%8d,%6d,%s,%s,%.2f,%s,%s,%s\n" % (
                n, KIND_TEXT.get(int(t.kind), "Undefined"), t.date, t.time * 100, fmt_value(t.price, unit),
                fmt_value(t.result, unit), t.percent, fmt_value(t.cum, unit), fmt_value(t.best, unit),
                fmt_value(t.worst, unit)))
    net = s["gp"] + s["gl"]
    avg_win = s["gp"] / s["wins"] if s["wins"] else 0.0
    avg_loss = s["gl"] / s["losses"] if s["losses"] else 0.0
    first, last = s["first_close"], s["last_close"]
    hold = (last - first) * 100 / first if first != 0 else 0.0
    capital = 1 * first
    ret = net / capital * 100 if capital != 0 else 0.0
    position = {1: "%d:Buy", -1: "%d:Sell", 0: "%d:No Position"}[s["position"]] % s["position"]
    stamp = "%08d%06d" if term_type in (3, 4, 5) or term_type < 0 else "%08d"

    def when(i):
        row = bars.iloc[i]
        return stamp % ((int(row.date), int(row.time) * 100) if "%06d" in stamp else int(row.date))

    lines = ["%.2f" % net, "%.2f" % s["open"], "%.2f" % s["gp"], "%.2f" % s["gl"], "%d" % s["closed"],
             ratio(s["wins"] * 100.0, s["closed"]), "%d" % s["wins"], "%d" % s["losses"],
             "%.2f" % s["best"], "%.2f" % s["worst"], ratio(s["gp"], s["wins"]), ratio(s["gl"], s["losses"]),
             "%.2f" % (-avg_win / avg_loss) if s["wins"] and s["losses"] else "0", ratio(net, s["closed"]),
             "%d" % s["longest_win"], "%d" % s["longest_loss"], ratio(s["bars_win"], s["wins"]),
             ratio(s["bars_loss"], s["losses"]), "%.2f" % s["worst_run"], "%.2f" % s["costs"],
             ratio(-s["gp"], s["gl"]), "%.2f" % hold, "%.2f" % ret, "%.2f" % (ret - hold), position, code,
             when(0), when(-1), "%d" % term_type, "%d" % tick, name or "Undefined", "%d" % s["bars_all"]]
    with open(outdir + "/Report2.csv", "w", newline="") as out:
        out.write("".join(line + "\n" for line in lines))


if __name__ == "__main__":
    if sys.argv[1] == "fixture":
        make_fixture(sys.argv[2], int(sys.argv[3]))
    else:
        a = sys.argv[2:]
        write_reports(a[0], a[1], float(a[2]), float(a[3]), float(a[4]), int(a[5]), int(a[6]), a[7], a[8],
                      float(a[9]))
