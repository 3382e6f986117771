# What indicator formulas and strategies see: "from ZelAnalPy import *" brings the price series
# o h l c v m d t of ZelAnal (the very objects the chart lends its bars to) and every analysis
# function into the caller's namespace. Plain Python on purpose: nothing but ZelAnal is needed.
from ZelAnal import *  # noqa: F401,F403


# ---- candle patterns ----
# Each family gives a code per bar (0: none), the strongest pattern first; s[k] is s k bars back.
# Bodies smaller than a tenth of the bar's range count as none (a doji).

def _body():
    return abs(c - o)


def _range():
    return h - l


def _upper():
    return h - max(o, c)


def _lower():
    return min(o, c) - l


def doji():
    return (_body() <= _range() * 0.1) & (_range() > 0)


def hammer():
    """A small body at the top of a long lower shadow, after a fall."""
    body, rng = _body(), _range()
    return (body > rng * 0.1) & (_lower() >= body * 2) & (_upper() <= rng * 0.1) & (c[1] < c[4])


def shootingstar():
    """A small body at the bottom of a long upper shadow, after a rise."""
    body, rng = _body(), _range()
    return (body > rng * 0.1) & (_upper() >= body * 2) & (_lower() <= rng * 0.1) & (c[1] > c[4])


def bullengulfing():
    """A rising body that covers the falling body before it."""
    body = _body()
    return (c[1] < o[1]) & (c > o) & (o <= c[1]) & (c >= o[1]) & (body > body[1])


def bearengulfing():
    """A falling body that covers the rising body before it."""
    body = _body()
    return (c[1] > o[1]) & (c < o) & (o >= c[1]) & (c <= o[1]) & (body > body[1])


def morningstar():
    """A long falling bar, a small body below it, then a rise past the middle of the first."""
    body = _body()
    return ((c[2] < o[2]) & (body[2] > _range()[2] * 0.6) & (body[1] < body[2] * 0.3) &
            (max(o, c)[1] <= c[2]) & (c > o) & (c > (o[2] + c[2]) / 2))


def eveningstar():
    """A long rising bar, a small body above it, then a fall past the middle of the first."""
    body = _body()
    return ((c[2] > o[2]) & (body[2] > _range()[2] * 0.6) & (body[1] < body[2] * 0.3) &
            (min(o, c)[1] >= c[2]) & (c < o) & (c < (o[2] + c[2]) / 2))


def threewhitesoldiers():
    """Three rising bars, each closing higher and opening inside the body before it."""
    return ((c > o) & (c[1] > o[1]) & (c[2] > o[2]) & (c > c[1]) & (c[1] > c[2]) &
            (o > o[1]) & (o < c[1]) & (o[1] > o[2]) & (o[1] < c[2]))


def threeblackcrows():
    """Three falling bars, each closing lower and opening inside the body before it."""
    return ((c < o) & (c[1] < o[1]) & (c[2] < o[2]) & (c < c[1]) & (c[1] < c[2]) &
            (o < o[1]) & (o > c[1]) & (o[1] < o[2]) & (o[1] > c[2]))


def candlebullreverse():
    return iff(morningstar(), 3, iff(bullengulfing(), 2, iff(hammer(), 1, 0)))


def candlebearreverse():
    return iff(eveningstar(), 3, iff(bearengulfing(), 2, iff(shootingstar(), 1, 0)))


def candlebullcontinue():
    return iff(threewhitesoldiers(), 1, 0)


def candlewarning():
    return iff(threeblackcrows(), 2, iff(doji(), 1, 0))


_CANDLE_NAMES = (
    {1: "槌子線", 2: "多頭吞噬", 3: "晨星"},
    {1: "流星線", 2: "空頭吞噬", 3: "夜星"},
    {1: "紅三兵"},
    {1: "十字線", 2: "黑三鴉"},
)


def getcandlename(bullreverse, bearreverse, bullcontinue, warning):
    """The names of the patterns the four family codes stand for, one a line."""
    codes = (bullreverse, bearreverse, bullcontinue, warning)
    return "".join(names[code] + "\n" for names, code in zip(_CANDLE_NAMES, codes) if code in names)
