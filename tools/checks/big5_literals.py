#!/usr/bin/python3
"""Finds text literals that would reach the user in the wrong encoding.

The client's engine text is Big5: every widget text goes through zel::ToQString, which reads
Big5. The sources are UTF-8, so a literal with characters beyond ASCII must be converted where
it is written, by one of the conversions below, or be marked as UTF-8 on purpose: given to
QString::fromUtf8 or QStringLiteral (which make a QString from UTF-8), or on a line that ends
with the comment "// UTF-8" (text that stays UTF-8: logs, files, the demo's own wire texts).

    big5_literals.py ROOT...    list the offending literals; exit 1 when there is any
"""

import pathlib
import re
import sys

# Calls whose text argument is UTF-8 turned into Big5 (CUtilLib::UTF8toANSI and the small
# helpers of single files that call it), or a QString made from UTF-8.
CONVERSIONS = {"UTF8toANSI", "Big5", "ToBig5", "Big5Arg", "Big5Text", "Ansi", "B5", "ShowBig5", "fromUtf8", "QStringLiteral"}
MARK = re.compile(r"//\s*UTF-8\b")
NAME_BEFORE = re.compile(r"([A-Za-z_][A-Za-z_0-9]*)\s*$")


def literals(text):
    """(line number, literal, offset) of every string literal outside comments."""
    i, line, n = 0, 1, len(text)
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
        elif text.startswith("//", i):
            i = text.find("\n", i)
            i = n if i < 0 else i
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            line += text.count("\n", i, end)
            i = end
        elif c == "'" and not (i > 0 and (text[i - 1].isalnum() or text[i - 1] == "_")):
            j = i + 1
            while j < n and text[j] != "'":
                j += 2 if text[j] == "\\" else 1
            i = j + 1
        elif c == '"':
            raw = re.search(r'R$', text[max(0, i - 3):i])
            if raw:
                m = re.match(r'"([^(\s]*)\(', text[i:])
                end = text.find(")" + m.group(1) + '"', i) if m else -1
                end = n if end < 0 else end + len(m.group(1)) + 2
            else:
                j = i + 1
                while j < n and text[j] != '"' and text[j] != "\n":
                    j += 2 if text[j] == "\\" else 1
                end = j + 1
            yield line, text[i:end], i
            line += text.count("\n", i, end)
            i = end
        else:
            i += 1


def enclosing_call(text, offset):
    """The name of the innermost call whose parentheses hold the offset, on the same statement."""
    depth = 0
    i = offset - 1
    while i >= 0 and text[i] not in ";{}":
        c = text[i]
        if c == ")":
            depth += 1
        elif c == "(":
            if depth == 0:
                m = NAME_BEFORE.search(text[max(0, i - 80):i])
                return m.group(1) if m else ""
            depth -= 1
        elif c == '"':
            # Skip back over a literal.
            i -= 1
            while i >= 0 and not (text[i] == '"' and text[i - 1] != "\\"):
                i -= 1
        i -= 1
    return ""


def offenders(path):
    text = path.read_text(encoding="utf-8")
    lines = text.split("\n")
    for line, literal, offset in literals(text):
        if literal.isascii():
            continue
        if MARK.search(lines[line - 1]):
            continue
        if enclosing_call(text, offset) in CONVERSIONS:
            continue
        yield line, literal


def main(roots):
    found = 0
    for root in roots:
        for path in sorted(pathlib.Path(root).rglob("*")):
            if path.suffix not in (".cpp", ".h") or not path.is_file():
                continue
            for line, literal in offenders(path):
                print(f"{path}:{line}: {literal}")
                found += 1
    if found:
        print(f"{found} literal(s) beyond ASCII neither converted to Big5 nor marked as UTF-8", file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:] or ["src"]))
