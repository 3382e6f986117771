#!/usr/bin/python3
"""Writes the code tables of installation/Data from master.toml.

Everything the client reads about its markets comes out of one source: the code-table
descriptions (ZelCode.xml, ZelCodeData.xml, ZelGBCode.xml, ZelCode_Pelion.xml), the code files
they lay out (Big5, fixed-width or separated, CR LF), the tick file PriceUnit.txt (the demo
market's price ladders under the keys the client looks up), the product sort lists and the combo files
that the client itself regenerates from the futures and options (so the shipped ones are what
it would write). For the demo market it also writes demo/data/Reference.txt: the reference price
and price ladder of every domestic code, and demo/data/OverseasReference.txt those of the
overseas codes.

    gencodes.py            write the files
    gencodes.py --check    compare with the files on disk; exit 1 when any differs
"""

import argparse
import calendar
import datetime
import math
import pathlib
import sys
import tomllib

HERE = pathlib.Path(__file__).resolve().parent
ENCODING = "cp950"
EOL = b"\r\n"

CALL_LETTERS = "ABCDEFGHIJKL"
PUT_LETTERS = "MNOPQRSTUVWX"


def big5(text):
    return text.encode(ENCODING)


# --- Layouts ------------------------------------------------------------------------------

class Fixed:
    """A fixed-width code file: fields side by side, each padded with blanks to its width."""

    def __init__(self, file_name, market, fields, key="Code"):
        self.file_name, self.market, self.key = file_name, market, key
        self.fields = []
        start = 0
        for name, size in fields:
            self.fields.append((name, start, size))
            start += size

    def line(self, values):
        out = b""
        for name, _start, size in self.fields:
            value = big5(values.get(name, ""))
            if len(value) > size:
                raise ValueError(f"{self.file_name}: {name} {values.get(name)!r} is wider than {size} bytes")
            out += value + b" " * (size - len(value))
        return out

    def description(self):
        _name, start, size = next(f for f in self.fields if f[0] == self.key)
        lines = [f"\t<CODE FILENAME='{self.file_name}' TYPE='FIXED'>",
                 f"\t\t<KEY START='{start}' SIZE='{size}'>{self.market}</KEY>"]
        lines += [f"\t\t<FIELD START='{s}' SIZE='{n}'>{name}</FIELD>" for name, s, n in self.fields]
        lines.append("\t</CODE>")
        return lines


class Separated:
    """A separated code file. Its reader skips empty parts, so no value may be empty."""

    def __init__(self, file_name, market, fields, separator=",", key="Code"):
        self.file_name, self.market, self.fields = file_name, market, fields
        self.separator, self.key = separator, key

    def line(self, values):
        parts = [big5(values[name]) for name in self.fields]
        for name, part in zip(self.fields, parts):
            if not part or big5(self.separator) in part:
                raise ValueError(f"{self.file_name}: {name} {values[name]!r} cannot be a separated value")
        return big5(self.separator).join(parts)

    def description(self):
        lines = [f"\t<CODE FILENAME='{self.file_name}' TYPE='VARIABLE' SPERATOR='{self.separator}'>",
                 f"\t\t<KEY IDX='{self.fields.index(self.key)}'>{self.market}</KEY>"]
        lines += [f"\t\t<FIELD IDX='{i}'>{name}</FIELD>" for i, name in enumerate(self.fields)]
        lines.append("\t</CODE>")
        return lines


STOCK = Fixed("Code/StockCode.txt", "stock",
              [("Code", 6), ("Name", 16), ("TseOtc", 1), ("StockType", 8), ("warranty", 6), ("IndCode", 3),
               ("Sequence", 5)])
ESTOCK = Fixed("Code/EStockCode.txt", "estock",
               [("Code", 6), ("Name", 16), ("TseOtc", 1), ("IndCode", 3), ("Sequence", 5)])
# Industry codes and names: the exchanges' list and the broker's own.
INDUSTRY = Fixed("Code/Industry.txt", "industry", [("Code", 3), ("Name", 20)])
INDONLY = Fixed("Code/IndOnly.txt", "indonly", [("Code", 3), ("Name", 20)])
FUTURE = Fixed("Code/FutureCode.txt", "future",
               [("Code", 10), ("Name", 20), ("Market", 3), ("ExpDay", 8), ("EDay", 6), ("StockCode", 6),
                ("SpotCode", 6), ("Sequence", 5)])
OPTION = Fixed("Code/OptionCode.txt", "option",
               [("Code", 10), ("Name", 30), ("Market", 3), ("ExpDay", 8), ("Exparation", 8), ("CPFlag", 1),
                ("Strikeprice", 7), ("ATM", 1), ("SpotCode", 6), ("Sequence", 5)])
FFUTURE = Separated("Code/FFutureCode.txt", "ffuture",
                    ["Code", "Name", "Market", "Exchange", "ExpDay", "EDay", "Currency", "Sequence"])
OPTIONF = Separated("Code/FOptionCode.txt", "optionf",
                    ["Code", "Name", "Market", "Exchange", "ExpDay", "CPFlag", "Strikeprice", "Currency",
                     "Sequence"])
CELLFMT = Separated("Code/CellFmt.txt", "cellfmt", ["Code", "FVAL", "DIV"])
ATMCELLFMT = Separated("Code/AtmCellFmt.txt", "atmcellfmt", ["Code", "FVAL", "DIV"])
# The futures of the order screens: index futures carry a full-width blank as their underlying.
FORDER = Fixed("Code/FOrderCode.txt", "forder",
               [("Code", 10), ("Name", 20), ("Exparation", 6), ("ExpDay", 8), ("Strikeprice", 7), ("Market", 3),
                ("StockCode", 6)])
# One row per overseas futures product, keyed by exchange and product.
FFUTURE2 = Separated("Code/FFuture2Code.txt", "ffuture2", ["Code", "Name", "Market", "Exchange", "Currency"])
# The session lists are themselves comma-separated.
SESSION = Separated("Code/Session.txt", "session", ["Code", "SessionSTimeList", "SessionETimeList"], separator=";")
FUTURE_LINKS = Fixed("FutureToStock.txt", "futuretostock", [("Market", 3), ("StockCode", 6)], key="Market")
OPTION_LINKS = Fixed("OptionToStock.txt", "optiontostock", [("Market", 3), ("SpotCode", 6)], key="Market")
HK_STOCK = Fixed("Code/HKStock.txt", "gbhkp",
                 [("Code", 5), ("Name", 20), ("LotSize", 6), ("Currency", 3), ("Sequence", 5)])
HK_OPTION = Fixed("Code/HKOption.txt", "gbhko",
                  [("Code", 14), ("Name", 24), ("Market", 3), ("ExpDay", 8), ("CPFlag", 1), ("Strikeprice", 7),
                   ("SpotCode", 5), ("Currency", 3)])
A_SHARE = Separated("Code/AShare.txt", "gbhka", ["Code", "Name", "Exchange", "Currency", "LotSize"])
# Texts of server result codes, and the accounts a broker's staff user may act for.
ERROR = Fixed("Code/Error.txt", "error", [("Code", 5), ("Name", 60)])
ACCOUNT = Fixed("Code/Account.txt", "account",
                [("Code", 4), ("PersonID", 10), ("Market", 1), ("BrokerID", 7), ("AccntNum", 7), ("AccntName", 40),
                 ("BankAccnt", 16), ("TSE", 1), ("OTC", 1), ("Credit", 1), ("DayTrade", 1), ("AccntNum_S", 7),
                 ("Age", 3), ("Aging", 1)])

# The products whose orders show a notice first.
FONOTIFY = Fixed("Code/FONotify.txt", "fonotify", [("Code", 3), ("Name", 20)])

DESCRIPTIONS = {
    "ZelCode.xml": [STOCK, ESTOCK, FUTURE, OPTION, FFUTURE, OPTIONF, FFUTURE2, FORDER, ERROR, ACCOUNT, INDUSTRY,
                    INDONLY, FONOTIFY],
    "ZelCodeData.xml": [CELLFMT, ATMCELLFMT, SESSION, FUTURE_LINKS, OPTION_LINKS],
    "ZelGBCode.xml": [HK_STOCK, HK_OPTION, A_SHARE],
    # The communications process builds the product combo files and shows server error texts.
    "ZelCode_Pelion.xml": [FUTURE, OPTION, ERROR],
}

# StockType, hexadecimal: the low four bits tell the board (1 listed, 2 over the counter), the
# others the categories of the security (a plain stock has none).
BOARD_BITS = {"TSE": 0x1, "OTC": 0x2}
KIND_BITS = {"stock": 0x0, "etf": 0x20}
WARRANT_BITS = {("TSE", "C"): 0x40, ("TSE", "P"): 0x80, ("OTC", "C"): 0x400000, ("OTC", "P"): 0x800000}
TW50_BIT = 0x100000


# --- Price ladders -------------------------------------------------------------------------

# (upper bound, tick) in cents: a price below the bound moves by the tick.
LADDERS = {
    "stock": [(1000, 1), (5000, 5), (10000, 10), (50000, 50), (100000, 100), (None, 500)],
    "etf": [(5000, 1), (None, 5)],
    "option": [(1000, 10), (5000, 50), (50000, 100), (100000, 500), (None, 1000)],
}


def cents(price):
    return round(price * 100)


def tick_at(ladder, price_cents):
    if ladder not in LADDERS:
        return cents(float(ladder))
    return next(tick for bound, tick in LADDERS[ladder] if bound is None or price_cents < bound)


def on_ladder(ladder, price):
    value = cents(price)
    return value > 0 and abs(price * 100 - value) < 1e-6 and value % tick_at(ladder, value) == 0


def nearest_on_ladder(ladder, price):
    value = cents(price)
    tick = tick_at(ladder, value)
    return max(round(value / tick) * tick, tick_at(ladder, 0)) / 100


def black_scholes(spot, strike, years, volatility, call):
    """The option's value without interest; its intrinsic value at expiry."""
    if years <= 0:
        return max(spot - strike, 0) if call else max(strike - spot, 0)
    norm = lambda x: 0.5 * (1 + math.erf(x / math.sqrt(2)))
    spread = volatility * math.sqrt(years)
    d1 = math.log(spot / strike) / spread + spread / 2
    d2 = d1 - spread
    if call:
        return spot * norm(d1) - strike * norm(d2)
    return strike * norm(-d2) - spot * norm(-d1)


# --- Calendar -----------------------------------------------------------------------------

def nth_weekday(year, month, weekday, n):
    first = datetime.date(year, month, 1)
    return first + datetime.timedelta(days=(weekday - first.weekday()) % 7 + 7 * (n - 1))


def third_wednesday(year, month):
    return nth_weekday(year, month, calendar.WEDNESDAY, 3)


def third_friday(year, month):
    return nth_weekday(year, month, calendar.FRIDAY, 3)


def second_last_business_day(year, month):
    day = datetime.date(year, month, calendar.monthrange(year, month)[1])
    found = 0
    while True:
        if day.weekday() < 5:
            found += 1
            if found == 2:
                return day
        day -= datetime.timedelta(days=1)


def add_months(year, month, n):
    index = year * 12 + month - 1 + n
    return index // 12, index % 12 + 1


def contract_months(today, expiry, consecutive, quarterly):
    """The first month whose contract has not expired, the consecutive months after it, then
    the given number of quarterly months after those."""
    year, month = today.year, today.month
    if expiry(year, month) < today:
        year, month = add_months(year, month, 1)
    months = [add_months(year, month, i) for i in range(consecutive)]
    year, month = add_months(year, month, consecutive)
    while len(months) < consecutive + quarterly:
        if month % 3 == 0:
            months.append((year, month))
        year, month = add_months(year, month, 1)
    return months


MONTH_PLANS = {  # (futures, options): consecutive and quarterly months
    "index": ((2, 3), (3, 3)),
    "stock": ((2, 2), (2, 2)),
}


def yyyymm(year, month):
    return f"{year:04d}{month:02d}"


def strikes_around(reference, step, count):
    atm = round(reference / step) * step
    return atm, [atm + i * step for i in range(-count, count + 1)]


def strike_text(strike):
    return f"{strike:g}"


# --- Markets ------------------------------------------------------------------------------

def stock_rows(src):
    rows = []
    industry = dict(src["stock_industry"])
    tw50 = set(src["tw50"])
    for code, name, board, kind, _price in src["stocks"]:
        bits = BOARD_BITS[board] | KIND_BITS[kind] | (TW50_BIT if code in tw50 else 0)
        rows.append({"Code": code, "Name": name, "TseOtc": "0" if board == "TSE" else "1",
                     "StockType": f"{bits:X}", "IndCode": industry.get(code, "")})
    for code, name, underlying, call_put, _price in src["warrants"]:
        board = "OTC" if code.startswith("7") else "TSE"
        rows.append({"Code": code, "Name": name, "TseOtc": "0" if board == "TSE" else "1",
                     "StockType": f"{BOARD_BITS[board] | WARRANT_BITS[board, call_put]:X}", "warranty": underlying})
    for i, row in enumerate(rows, 1):
        row["Sequence"] = f"{i:05d}"
    return rows


def estock_rows(src):
    industry = dict(src["stock_industry"])
    return [{"Code": code, "Name": name, "TseOtc": "2", "IndCode": industry.get(code, ""), "Sequence": f"{i:05d}"}
            for i, (code, name, _price) in enumerate(src["emerging"], 1)]


def industry_rows(src, which):
    return [{"Code": code, "Name": name} for code, name, kind in src["industries"] if kind == which]


def future_rows(src, today):
    rows = []
    for product in src["futures"]:
        plan = MONTH_PLANS[product["months"]][0]
        for year, month in contract_months(today, third_wednesday, *plan):
            rows.append({"Code": f"{product['product']}{CALL_LETTERS[month - 1]}{year % 10}",
                         "Name": f"{product['name']} {yyyymm(year, month)}", "Market": product["product"],
                         "ExpDay": third_wednesday(year, month).strftime("%Y%m%d"), "EDay": yyyymm(year, month),
                         "StockCode": product["underlying"], "SpotCode": product["underlying"],
                         "_reference": product["reference"],
                         "_ladder": "stock" if product["underlying"] else f"{product['tick']:g}"})
    for i, row in enumerate(rows, 1):
        row["Sequence"] = f"{i:05d}"
    return rows


def option_series_rows(series, name, underlying, expiry, exparation, reference, step, count, today, volatility):
    rows = []
    ladder = "stock" if underlying else "option"
    years = (expiry - today).days / 365
    atm, strikes = strikes_around(reference, step, count)
    for strike in strikes:
        if strike != int(strike) or not 0 < strike < 100000:
            raise ValueError(f"{series}: strike {strike} does not fit a five-digit code")
        for flag, letters, word in (("C", CALL_LETTERS, "買權"), ("P", PUT_LETTERS, "賣權")):
            rows.append({"Code": f"{series}{int(strike):05d}{letters[expiry.month - 1]}{expiry.year % 10}",
                         "Name": f"{name} {exparation[:6]} {strike_text(strike)} {word}", "Market": series,
                         "ExpDay": expiry.strftime("%Y%m%d"), "Exparation": exparation, "CPFlag": flag,
                         "Strikeprice": strike_text(strike), "ATM": "1" if strike == atm else "0",
                         "SpotCode": underlying, "_ladder": ladder,
                         "_reference": nearest_on_ladder(ladder, black_scholes(reference, strike, years, volatility,
                                                                                flag == "C"))})
    return rows


def option_rows(src, today):
    rows = []
    for series in src["options"]:
        plan = MONTH_PLANS[series["months"]][1]
        for year, month in contract_months(today, third_wednesday, *plan):
            rows += option_series_rows(series["series"], series["name"], series["underlying"],
                                       third_wednesday(year, month), yyyymm(year, month), series["reference"],
                                       series["step"], series["strikes"], today, series["volatility"])
    for weekly in src["weekly"]:
        year, month = map(int, weekly["month"].split("-"))
        week = int(weekly["series"][2])
        rows += option_series_rows(weekly["series"], f"臺指選擇權W{week}", "",
                                   nth_weekday(year, month, calendar.WEDNESDAY, week),
                                   f"{yyyymm(year, month)}W{week}", weekly["reference"], weekly["step"],
                                   weekly["strikes"], today, weekly["volatility"])
    for i, row in enumerate(rows, 1):
        row["Sequence"] = f"{i:05d}"
    return rows


def overseas_future_rows(src, today):
    rows = []
    for exchange, product, name, currency, reference, tick in src["overseas_futures"]:
        for year, month in contract_months(today, third_friday, 0, 3):
            rows.append({"Code": f"{exchange}|{product}|{yyyymm(year, month)}",
                         "Name": f"{name} {yyyymm(year, month)}", "Market": product, "Exchange": exchange,
                         "ExpDay": third_friday(year, month).strftime("%Y%m%d"), "EDay": yyyymm(year, month),
                         "Currency": currency, "_reference": reference, "_ladder": f"{tick:g}"})
    for i, row in enumerate(rows, 1):
        row["Sequence"] = f"{i:05d}"
    return rows


def overseas_option_rows(src, today):
    futures = {(e, p): (c, r) for e, p, _n, c, r, _t in src["overseas_futures"]}
    rows = []
    for exchange, product, name, step, count, volatility, tick in src["overseas_options"]:
        currency, reference = futures[(exchange, product)]
        year, month = contract_months(today, third_friday, 0, 1)[0]
        expiry = third_friday(year, month)
        _atm, strikes = strikes_around(reference, step, count)
        for strike in strikes:
            for flag, word in (("C", "買權"), ("P", "賣權")):
                value = black_scholes(reference, strike, (expiry - today).days / 365, volatility, flag == "C")
                rows.append({"Code": f"{exchange}|{product}|{yyyymm(year, month)}{flag}{strike_text(strike)}",
                             "Name": f"{name} {yyyymm(year, month)} {strike_text(strike)} {word}",
                             "Market": product, "Exchange": exchange,
                             "ExpDay": expiry.strftime("%Y%m%d"), "CPFlag": flag,
                             "Strikeprice": strike_text(strike), "Currency": currency,
                             "_ladder": f"{tick:g}", "_reference": nearest_on_ladder(f"{tick:g}", value)})
    for i, row in enumerate(rows, 1):
        row["Sequence"] = f"{i:05d}"
    return rows


def hk_stock_rows(src):
    return [{"Code": code, "Name": name, "LotSize": str(lot), "Currency": "HKD", "Sequence": f"{i:05d}",
             "_reference": reference, "_ladder": "stock"}
            for i, (code, name, lot, reference) in enumerate(src["hk_stocks"], 1)]


def hk_option_rows(src, today):
    rows = []
    for klass, name, underlying, reference, step, count, months, volatility in src["hk_options"]:
        for text in months:
            year, month = map(int, text.split("-"))
            expiry = second_last_business_day(year, month)
            _atm, strikes = strikes_around(reference, step, count)
            for strike in strikes:
                for flag, word in (("C", "買權"), ("P", "賣權")):
                    value = black_scholes(reference, strike, (expiry - today).days / 365, volatility, flag == "C")
                    rows.append({"Code": f"{klass}{year % 100:02d}{month:02d}{flag}{strike_text(strike)}",
                                 "Name": f"{name} {yyyymm(year, month)} {strike_text(strike)} {word}",
                                 "Market": klass,
                                 "ExpDay": expiry.strftime("%Y%m%d"),
                                 "CPFlag": flag, "Strikeprice": strike_text(strike), "SpotCode": underlying,
                                 "Currency": "HKD", "_ladder": "0.01",
                                 "_reference": nearest_on_ladder("0.01", value)})
    return rows


def a_share_rows(src):
    return [{"Code": code, "Name": name, "Exchange": exchange, "Currency": "CNY", "LotSize": "100",
             "_reference": reference, "_ladder": "0.01"}
            for code, name, exchange, reference in src["a_shares"]]


def error_rows(src):
    return [{"Code": str(code), "Name": text} for code, text in src["error"]]


def account_rows(src):
    names = ["Code", "PersonID", "Market", "BrokerID", "AccntNum", "AccntName", "BankAccnt", "TSE", "OTC", "Credit",
             "DayTrade", "AccntNum_S", "Age", "Aging"]
    return [dict(zip(names, row)) for row in src["accounts"]]


def session_rows(src):
    rows = []
    for product, starts, ends in src["sessions"]:
        if len(starts.split(",")) != len(ends.split(",")):
            raise ValueError(f"session {product}: every start needs its end")
        rows.append({"Code": f"TFE:{product:<6}", "SessionSTimeList": starts, "SessionETimeList": ends})
    return rows


def cellfmt_rows(src):
    return [{"Code": f"{key:<15}", "FVAL": fval, "DIV": div} for key, fval, div in src["price_formats"]]


def atmcellfmt_rows(src):
    return [{"Code": key, "FVAL": fval, "DIV": div} for key, fval, div in src["atm_formats"]]


def forder_rows(futures):
    return [{"Code": row["Code"], "Name": row["Name"], "Exparation": row["EDay"], "ExpDay": row["ExpDay"],
             "Market": row["Market"], "StockCode": row["StockCode"] or "\u3000"} for row in futures]


def ffuture2_rows(src):
    return [{"Code": f"{exchange}|{product}", "Name": name, "Market": product, "Exchange": exchange,
             "Currency": currency} for exchange, product, name, currency, _reference, _tick in src["overseas_futures"]]


# --- Tick file (PriceUnit.txt) --------------------------------------------------------------

def tick_key(code, kind, spot):
    """The key under which the client looks up the ticks of a domestic code, before falling
    back to the kind letter and "ALL"."""
    if kind == "S":
        # The demo market lists no codes of the client's other stock keys (SFEG, SCEN, SDES).
        if code[:2] == "01":
            return "SETF"
        if code[0] == "0" and code[1] in "345678" or code[0] == "7" and code[1] in "0123":
            return "SWAR"
        return "SETF" if code[:2] in ("00", "02") else "ALL"
    if kind == "O" and spot:
        return "OSTK"
    return kind + code[:3]


def ladder_bands(ladder):
    """(lower, upper, unit) texts in display units of a ladder of the demo market."""
    if ladder not in LADDERS:
        return [("", "", ladder)]
    bands, lower = [], "0"
    for bound, tick in LADDERS[ladder]:
        upper = "" if bound is None else f"{bound / 100:g}"
        bands.append((lower, upper, f"{tick / 100:g}"))
        lower = upper
    return bands


def price_unit_lines(src, futures, options):
    """Groups of key, lower bound, upper bound and tick, one a line: the demo market's ladder of
    every key that its codes use, so the client steps prices exactly as the market accepts them."""
    codes = [(code, "S", "", kind) for code, _name, _board, kind, _price in src["stocks"]]
    codes += [(code, "S", "", "stock") for code, *_rest in src["warrants"]]
    codes += [(code, "E", "", "stock") for code, *_rest in src["emerging"]]
    codes += [(row["Code"], "F", row["SpotCode"], row["_ladder"]) for row in futures]
    codes += [(row["Code"], "O", row["SpotCode"], row["_ladder"]) for row in options]
    fallback = {"S": "stock", "E": "stock", "O": "option"}
    ladders = {kind + "ALL": ladder for kind, ladder in fallback.items()}
    for code, kind, spot, ladder in codes:
        key = tick_key(code, kind, spot)
        if key == "ALL" or kind == "E":
            key = kind + "ALL"
        if ladders.setdefault(key, ladder) != ladder:
            raise ValueError(f"{code}: key {key} has two ladders")
    return [",".join((key, *band)).encode("ascii") for key, ladder in ladders.items() for band in ladder_bands(ladder)]


# --- Combo files (what the client writes from the futures and options) -------------------

def combo_files(futures, options, future_sort, option_sort):
    """The product lists and link lists, built the way the client builds them."""

    def arrays(rows, sort_list, link_field, item_of, skip):
        seen, listed, items, codes = [], [], [], []
        sort_upper = [line.upper() for line in sort_list]
        for row in rows:
            product = big5(row["Market"])
            if product in seen or skip(row):
                continue
            item = item_of(row)
            if product.upper().decode() in sort_upper:
                if all(item.upper() != other.upper() for other in listed):
                    listed.append(item)
                continue
            seen.append(product)
            items.append(item)
            codes.append(product + fixed_width(row.get(link_field, ""), 6))
        items.sort()
        codes.sort()
        rest = list(items)
        k = 0
        for line in sort_list:
            for item in listed:
                if item[-3:].upper() == big5(line).upper():
                    items.insert(k, item)
                    k += 1
                    break
        return items, rest, codes

    def future_item(row):
        name = fixed_width(row["Name"], 20)
        blank = name.find(b" ")
        short = name[:blank].rstrip(b" ") if blank >= 0 else b""
        return short + b"|" + big5(row["Market"])

    def option_item(row):
        return big5(row["Name"])[:6] + big5(row["Market"]) + b"|" + big5(row["Market"])

    fu_items, fu_rest, fu_codes = arrays(futures, future_sort, "StockCode", future_item,
                                         lambda row: len(row["Market"]) < 3 or row["Market"][2] != "F")
    op_items, op_rest, op_codes = arrays(options, option_sort, "SpotCode", option_item,
                                         lambda row: row["Market"].startswith("TX") and row["Market"] != "TXO")
    return {
        "cmb/future.txt": fu_items, "cmb/sfuture.txt": fu_rest, "FutureToStock.txt": fu_codes,
        "cmb/option.txt": op_items, "cmb/soption.txt": op_rest, "OptionToStock.txt": op_codes,
    }


# --- Demo market references ---------------------------------------------------------------

def reference_lines(src, futures, options):
    """code,market,kind,reference,ladder: every domestic code the demo market trades."""
    rows = [(code, "stock", kind, price, kind) for code, _name, _board, kind, price in src["stocks"]]
    rows += [(code, "stock", "warrant", price, "stock") for code, _name, _under, _cp, price in src["warrants"]]
    rows += [(code, "estock", "emerging", price, "stock") for code, _name, price in src["emerging"]]
    rows += [(row["Code"], "future", "future", row["_reference"], row["_ladder"]) for row in futures]
    rows += [(row["Code"], "option", "option", row["_reference"], row["_ladder"]) for row in options]
    lines = []
    for code, market, kind, price, ladder in rows:
        if not on_ladder(ladder, price):
            raise ValueError(f"{code}: reference {price} is not on the {ladder} price ladder")
        lines.append(f"{code},{market},{kind},{price:.2f},{ladder}".encode("ascii"))
    return lines


def overseas_reference_lines(tables):
    """code,market,kind,reference,ladder: every overseas code, which the demo broker's overseas
    orders are placed against."""
    kinds = {"gbhkp": "stock", "gbhka": "stock", "gbhko": "option", "ffuture": "future", "optionf": "option"}
    lines = []
    for layout, rows in tables.items():
        for row in rows:
            price, ladder = row["_reference"], row["_ladder"]
            if not on_ladder(ladder, price):
                raise ValueError(f"{row['Code']}: reference {price} is not on the {ladder} price ladder")
            lines.append(f"{row['Code']},{layout.market},{kinds[layout.market]},{price:.2f},{ladder}".encode("ascii"))
    return lines


def fixed_width(text, width):
    value = big5(text)
    return value + b" " * (width - len(value))


# --- Output -------------------------------------------------------------------------------

def text_file(lines):
    return b"".join(line + EOL for line in lines)


def description_file(layouts):
    lines = ["<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<CODETABLE>"]
    for layout in layouts:
        lines += layout.description()
    lines.append("</CODETABLE>")
    return "".join(line + "\r\n" for line in lines).encode("utf-8")


def build(src):
    today = src["trading_day"]
    futures = future_rows(src, today)
    options = option_rows(src, today)
    combos = combo_files(futures, options, src["future_sort"], src["option_sort"])
    overseas = {
        HK_STOCK: hk_stock_rows(src), HK_OPTION: hk_option_rows(src, today), A_SHARE: a_share_rows(src),
        FFUTURE: overseas_future_rows(src, today), OPTIONF: overseas_option_rows(src, today),
    }
    tables = {
        STOCK: stock_rows(src), ESTOCK: estock_rows(src), FUTURE: futures, OPTION: options,
        FFUTURE: overseas[FFUTURE], OPTIONF: overseas[OPTIONF],
        CELLFMT: cellfmt_rows(src), ATMCELLFMT: atmcellfmt_rows(src), FORDER: forder_rows(futures),
        FFUTURE2: ffuture2_rows(src), SESSION: session_rows(src), HK_STOCK: overseas[HK_STOCK],
        HK_OPTION: overseas[HK_OPTION], A_SHARE: overseas[A_SHARE], ERROR: error_rows(src), ACCOUNT: account_rows(src),
        INDUSTRY: industry_rows(src, "industry"), INDONLY: industry_rows(src, "indonly"),
        FONOTIFY: [{"Code": code, "Name": name} for code, name in src["fonotify"]],
    }
    files = {name: description_file(layouts) for name, layouts in DESCRIPTIONS.items()}
    for layout, rows in tables.items():
        files[layout.file_name] = text_file(layout.line(row) for row in rows)
    for name, lines in combos.items():
        files[name] = text_file(lines)
    files["PriceUnit.txt"] = text_file(price_unit_lines(src, futures, options))
    files["cmb/future_code_sort.txt"] = text_file(big5(p) for p in src["future_sort"])
    files["cmb/option_code_sort.txt"] = text_file(big5(p) for p in src["option_sort"])
    demo = {"Reference.txt": b"".join(line + b"\n" for line in reference_lines(src, futures, options)),
            "OverseasReference.txt": b"".join(line + b"\n" for line in overseas_reference_lines(overseas))}
    return files, demo


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true", help="compare with the files on disk instead of writing")
    parser.add_argument("--source", type=pathlib.Path, default=HERE / "master.toml")
    parser.add_argument("--data", type=pathlib.Path, default=HERE.parent.parent / "installation" / "Data")
    parser.add_argument("--demo", type=pathlib.Path, default=HERE.parent.parent / "demo" / "data")
    args = parser.parse_args()
    with open(args.source, "rb") as f:
        files, demo = build(tomllib.load(f))
    outputs = [(args.data / name, data) for name, data in files.items()]
    outputs += [(args.demo / name, data) for name, data in demo.items()]
    stale = []
    for path, data in sorted(outputs):
        if args.check:
            if not path.is_file() or path.read_bytes() != data:
                stale.append(str(path))
        else:
            path.parent.mkdir(parents=True, exist_ok=True)
            if not path.is_file() or path.read_bytes() != data:
                path.write_bytes(data)
    if stale:
        print("out of date with master.toml (run tools/codedata/gencodes.py):", *stale, sep="\n  ")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
