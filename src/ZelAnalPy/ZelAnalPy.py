# What indicator formulas and strategies see: "from ZelAnalPy import *" brings the price series
# o h l c v m d t of ZelAnal (the very objects the chart lends its bars to) and every analysis
# function into the caller's namespace. Plain Python on purpose: nothing but ZelAnal is needed.
from ZelAnal import *  # noqa: F401,F403
