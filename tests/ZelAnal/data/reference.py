# Straightforward reference versions of the analysis functions, written from their descriptions
# without running sums or shared helpers, to check the module's results against.
import builtins
import math

MARK = -1.79769313486232e+307


class S:
    """A series: values (position 0 the newest) and the leading positions without a value."""

    def __init__(self, values, begin=0):
        self.values = list(values)
        self.begin = builtins.max(0, builtins.min(begin, len(self.values)))

    def __len__(self):
        return len(self.values)


def result(size, begin, compute):
    size = builtins.max(size, 0)
    begin = builtins.max(0, builtins.min(begin, size))
    return S([MARK if i < begin else compute(i) for i in range(size)], begin)


def empty():
    return S([])


def number(x):
    return float(x) if type(x) in (float, int) else 0.0


def true(v):
    return math.trunc(v + 1e-10) != 0


def at(x, i):
    return x.values[i] if isinstance(x, S) else number(x)


def shape(operands):
    series = [x for x in operands if isinstance(x, S)]
    size = builtins.min(len(x) for x in series) if series else 1
    begin = builtins.max(x.begin for x in series) if series else 0
    return size, builtins.min(begin, size)


def selection(operands, pick):
    size, begin = shape(operands)
    return S([pick(*[at(x, i) for x in operands]) for i in range(size)], begin)


def larger(x, y):
    return x if x > y else y


def smaller(x, y):
    return x if x < y else y


def max(a, b):
    return selection([a, b], larger)


def min(a, b):
    return selection([a, b], smaller)


def max3(a, b, c):
    return selection([a, b, c], lambda x, y, z: larger(larger(x, y), z))


def min3(a, b, c):
    return selection([a, b, c], lambda x, y, z: smaller(smaller(x, y), z))


def iff(cond, a, b):
    if isinstance(cond, S):
        test = lambda i: true(cond.values[i])
    elif type(cond) is float:
        test = lambda i: math.trunc(cond) != 0
    elif type(cond) is int:
        test = lambda i: cond != 0
    else:
        test = lambda i: False
    size, begin = shape([cond, a, b])
    return S([at(a, i) if test(i) else at(b, i) for i in range(size)], begin)


def apply(x, f):
    if not isinstance(x, S):
        return f(number(x))
    return result(len(x), x.begin, lambda i: f(x.values[i]))


sqrt = lambda x: apply(x, lambda v: math.sqrt(v) if v >= 0 else math.nan)
log = lambda x: apply(x, math.log)
log10 = lambda x: apply(x, math.log10)
sin = lambda x: apply(x, math.sin)
cos = lambda x: apply(x, math.cos)
tan = lambda x: apply(x, math.tan)
atan = lambda x: apply(x, math.atan)
pow = lambda x, e: apply(x, lambda v: v ** e)
floor = lambda x, n: apply(x, lambda v: math.floor(v * 10.0 ** n) / 10.0 ** n)


def window(s, n, f):
    return result(len(s) - n + 1, s.begin, lambda i: f(s.values[i:i + n]))


def ma(s, n):
    if len(s) - s.begin < n:
        return empty()
    return window(s, n, lambda w: sum(w) / n)


def wma(s, n):
    if len(s) - s.begin < n:
        return empty()
    return window(s, n, lambda w: sum(v * (n - k) for k, v in enumerate(w)) / (n * (n + 1) / 2))


def ema(s, n):
    alpha = 2.0 / (n + 1)
    out = [MARK] * len(s)
    for i in range(len(s) - 1, s.begin - 1, -1):
        out[i] = s.values[i] if i == len(s) - 1 else alpha * s.values[i] + (1 - alpha) * out[i + 1]
    return S(out, s.begin)


def accum(s, n=0):
    if n > 0:
        return window(s, n, sum)
    return result(len(s), s.begin, lambda i: sum(s.values[i:]))


cum = accum


def highest(s, n=0):
    if n > 0:
        return window(s, n, builtins.max)
    return result(len(s), s.begin, lambda i: builtins.max(s.values[i:]))


def lowest(s, n=0):
    if n > 0:
        return window(s, n, builtins.min)
    return result(len(s), s.begin, lambda i: builtins.min(s.values[i:]))


hhv, llv = highest, lowest


def mid(s, n=0):
    n = n or 1
    return window(s, n, lambda w: (builtins.max(w) - builtins.min(w)) * 0.5 + builtins.min(w))


def std(s, n, p=2):
    if len(s) - s.begin < n:
        return empty()
    return window(s, n, lambda w: math.sqrt(sum((sum(w) / n - v) ** p for v in w) / n))


def coefficient(x, y, zero_when_flat):
    mx, my = sum(x) / len(x), sum(y) / len(y)
    cross = sum((a - mx) * (b - my) for a, b in zip(x, y))
    sx = sum((a - mx) ** 2 for a in x)
    sy = sum((b - my) ** 2 for b in y)
    if zero_when_flat and (sx == 0 or sy == 0):
        return 0.0
    return cross / math.sqrt(sx * sy)


def corr(a, b, n=0):
    size = builtins.min(len(a), len(b))
    begin = builtins.min(builtins.max(a.begin, b.begin), size)
    if size - begin < n:
        return empty()
    if n > 0:
        return result(size - n + 1, begin, lambda i: coefficient(a.values[i:i + n], b.values[i:i + n], False))
    return result(size, begin, lambda i: coefficient(a.values[i:size], b.values[i:size], True))


def ref(s, k=0):
    if k >= 0:
        return result(len(s) - k, s.begin - k, lambda j: s.values[j + k])
    return result(len(s), s.begin - k, lambda i: s.values[i + k])


def barsince(s):
    out, count = [MARK] * len(s), 0
    for i in range(len(s) - 1, s.begin - 1, -1):
        count = 0 if count > 0 and true(s.values[i]) else count + 1
        out[i] = float(count)
    return S(out, s.begin)


def bars_since_extreme(s, better):
    out = [MARK] * len(s)
    if len(s):
        extreme, count = s.values[-1], 0
        for i in range(len(s) - 2, s.begin - 1, -1):
            if better(s.values[i], extreme):
                extreme, count = s.values[i], 0
            else:
                count += 1
            out[i] = float(count)
    return S(out, s.begin)


highestbars = lambda s: bars_since_extreme(s, lambda x, y: x > y)
lowestbars = lambda s: bars_since_extreme(s, lambda x, y: x < y)


def hhvbars(s, n):
    n = n or 1
    return window(s, n, lambda w: float(w.index(builtins.max(w))))


def llvbars(s, n):
    n = n or 1
    return window(s, n, lambda w: float(w.index(builtins.min(w))))


def cross(a, b):
    series = [x for x in (a, b) if isinstance(x, S)]
    size = builtins.min(len(x) for x in series)
    begin = builtins.max(x.begin for x in series)
    return result(size - 1, begin,
                  lambda i: 1.0 if at(b, i + 1) > at(a, i + 1) and at(a, i) > at(b, i) else 0.0)


crossover = cross
crossunder = lambda a, b: cross(b, a)


def trend(s):
    v = s.values
    return result(len(s) - 1, s.begin, lambda i: 1.0 if v[i] > v[i + 1] else -1.0 if v[i] < v[i + 1] else 0.0)


def reverse(s):
    v = s.values

    def turn(i):
        m = v[i + 1]
        return 1.0 if m < v[i] and m < v[i + 2] else -1.0 if m > v[i] and m > v[i + 2] else 0.0
    return result(len(s) - 2, s.begin, turn)


def zigzag(s, pct):
    out, state = [MARK] * len(s), 0.0
    for i in range(len(s) - 1, s.begin - 1, -1):
        if i == len(s) - 1:
            out[i] = 0.0
            continue
        threshold = s.values[i + 1] + pct * s.values[i + 1] / 100.0
        if s.values[i] > threshold:
            state = 1.0
        elif s.values[i] < threshold:
            state = -1.0
        out[i] = state
    return S(out, s.begin)


def siggen(s):
    ints = [float(math.trunc(v + 1e-10)) for v in s.values]
    return result(len(s), s.begin,
                  lambda i: ints[i] if i == len(s) - 1 or ints[i] != ints[i + 1] else 0.0)


# The module's price series, set by the test.
c = h = l = v = None


def strength(gain, loss):
    if loss == 0:
        return 50.0 if gain == 0 else 100.0
    return 100 - 100 / (gain / loss + 1)


def rsi(n):
    size = len(c)
    if n >= size:
        return empty()
    out = [MARK] * size
    diffs = [c.values[j] - c.values[j + 1] for j in range(size - 1)]
    first = size - n - 1
    gain = sum(d for d in diffs[first:first + n] if d > 0) / n
    loss = sum(-d for d in diffs[first:first + n] if d < 0) / n
    out[first] = strength(gain, loss)
    for i in range(first - 1, -1, -1):
        d = diffs[i]
        gain = (gain * (n - 1) + (d if d > 0 else 0)) / n
        loss = (loss * (n - 1) + (-d if d < 0 else 0)) / n
        out[i] = strength(gain, loss)
    return S(out, c.begin)


def kd(n, k_period, d_period):
    """K and D: each window's RSV smoothed over k_period, K over d_period; a window without a
    range (high equal to low) leaves both as they were."""
    size = builtins.max(builtins.min(len(c), len(h), len(l)) - n + 1, 0)
    ka, da = 2 / (k_period + 1), 2 / (d_period + 1)
    k_out, d_out = [MARK] * size, [MARK] * size
    k = d = None
    for i in range(size - 1, c.begin - 1, -1):
        top = builtins.max(h.values[i:i + n])
        bottom = builtins.min(l.values[i:i + n])
        if top != bottom:
            rsv = (c.values[i] - bottom) / (top - bottom) * 100
            k = rsv if k is None else ka * rsv + (1 - ka) * k
            d = k if d is None else da * k + (1 - da) * d
        if k is not None:
            k_out[i], d_out[i] = k, d
    begin = builtins.min(c.begin, size)
    return S(k_out, begin), S(d_out, begin)


def mfi(n):
    tp = [(h.values[j] + c.values[j] + l.values[j]) / 3 for j in range(len(c))]

    def flow(i):
        if i + n >= len(c):
            return MARK
        pos = sum(tp[j] * v.values[j] for j in range(i, i + n) if tp[j] > tp[j + 1])
        neg = sum(tp[j] * v.values[j] for j in range(i, i + n) if tp[j] < tp[j + 1])
        return 100.0 if neg == 0 else 100 - 100 / (pos / neg + 1)
    return result(len(c) - n + 1, c.begin, flow)


def cppsar(a, hi, lo, step, most):
    x, H, L = a.values, hi.values, lo.values
    size = len(x)
    if size == 0:
        return empty()
    high, low = H[-1], L[-1]
    direction, run, long_run, end = None, 0, False, None
    for j in range(size - 2, -1, -1):
        started = False
        if direction is None:
            direction, run, started = ('up' if x[j] > x[j + 1] else 'down'), 1, True
        elif x[j] != x[j + 1]:
            move = 'up' if x[j] > x[j + 1] else 'down'
            if move == direction:
                run += 1
            else:
                direction, run, started = move, 1, True
        if started and long_run:
            end = j
            break
        if run >= 2:
            long_run = True
        high, low = builtins.max(high, H[j]), builtins.min(low, L[j])
    if end is None:
        return empty()
    out = [0.0] * (end + 1)
    stop, extreme = (low, high) if direction == 'up' else (high, low)
    factor = step
    out[end] = abs(stop)
    for j in range(end - 1, -1, -1):
        stop = stop + factor * (extreme - stop)
        out[j] = stop
        if direction == 'up' and stop >= L[j] or direction == 'down' and H[j] >= stop:
            out[j] = abs(extreme)
            stop = extreme
            direction = 'down' if direction == 'up' else 'up'
            factor, high, low = step, H[j], L[j]
            extreme = L[j] if direction == 'down' else H[j]
        elif direction == 'up' and H[j] > high:
            high = extreme = H[j]
            factor = builtins.min(factor + step, most)
        elif direction == 'down' and L[j] < low:
            low = extreme = L[j]
            factor = builtins.min(factor + step, most)
    return S(out, 0)
