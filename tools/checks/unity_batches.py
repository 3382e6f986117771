#!/usr/bin/env python3
"""Fails when two files of one unity batch define file-local names alike.

A unity batch compiles its files as one translation unit, so a helper in an anonymous namespace
(or a static one) is visible to every later file of the batch. Two such helpers with the same
name and signature are a "redefinition" error; with different signatures they quietly become
overloads, and a call in one file may pick the other file's helper. This check finds both
before the compiler does, from the batch files CMake wrote:

    tools/checks/unity_batches.py <build folder> [stamp file]

It prints each clash with the files involved; one of them then joins ZEL_UNITY_SKIP in
cmake/ZelTargets.cmake. The stamp file is touched when there is none.
"""
import collections
import os
import re
import sys

TOKEN = re.compile(
    r'//[^\n]*|/\*.*?\*/|R"([^(\s]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\''
    r'|^[ \t]*#(?:\\\n|[^\n])*|[{};]',
    re.S | re.M)
NAME = r'[A-Za-z_]\w*'
MACRO_CALL = re.compile(r'^(?:[A-Z][A-Z0-9_]* ?\((?:[^()]|\([^()]*\))*\) ?)+(?=\S)')
KEYWORDS = {"if", "for", "while", "switch", "return", "sizeof", "decltype", "alignof", "noexcept",
            "static_assert", "operator", "requires", "alignas", "__attribute__"}


def file_local_names(path):
    """The names a file defines with internal linkage, each with the named namespaces around it."""
    text = open(path, encoding="utf-8", errors="replace").read()
    names = set()
    # Each open brace: ("ns", name) for a named namespace, ("anon",) for an anonymous one,
    # ("enum",) for an unnamed enumeration (its enumerators belong to the file),
    # ("other",) for anything else (a class, a function body, an initialiser).
    stack = []
    head = []
    pos = 0
    for m in TOKEN.finditer(text):
        piece = m.group(0)
        head.append(text[pos:m.start()])
        pos = m.end()
        if piece.startswith(("//", "/*", "#")):
            continue
        if piece[0] in "\"'R":
            head.append('""')
            continue
        # A macro such as Q_LOGGING_CATEGORY(...) needs no semicolon: it is no part of what follows.
        statement = MACRO_CALL.sub("", " ".join("".join(head).split()))
        head = []
        at_namespace_scope = all(kind[0] in ("ns", "anon") for kind in stack)
        if piece == "{":
            ns = re.fullmatch(r'(?:inline )?namespace ?(' + NAME + r'(?:::' + NAME + r')*)?', statement)
            if ns:
                stack.append(("ns", ns.group(1)) if ns.group(1) else ("anon",))
                continue
            if statement == 'extern ""':
                stack.append(("ns", None))
                continue
            if at_namespace_scope and re.fullmatch(r'(?:typedef )?enum(?: ?: ?[\w: ]+)?', statement):
                stack.append(("enum",))
                continue
            if at_namespace_scope:
                record(statement, stack, names, opens_body=True)
            stack.append(("other",))
        elif piece == "}":
            if stack and stack[-1][0] == "enum":
                stack.pop()
                for enumerator in statement.split(","):
                    name = re.match(r' ?(' + NAME + r') ?(?:=|$)', enumerator)
                    if name:
                        add(name.group(1), stack, names)
            elif stack:
                stack.pop()
        elif piece == ";" and at_namespace_scope:
            record(statement, stack, names, opens_body=False)
    return names


def record(statement, stack, names, opens_body):
    local = any(kind[0] == "anon" for kind in stack)
    words = statement.split(" ")
    if not local:
        # Only static functions and variables are file-local outside an anonymous namespace.
        start = 1 if words and words[0].startswith("template") else 0
        if "static" not in words[start:start + 3]:
            return
    statement = re.sub(r'^template ?<.*?> ?', "", statement)
    if re.match(r'(using|typedef|friend|extern) ', statement):
        alias = re.match(r'using (' + NAME + r') ?=', statement)
        if alias:
            add(alias.group(1), stack, names)
        return
    kind = re.match(r'(?:enum (?:class |struct )?|struct |class |union )(' + NAME + r')', statement)
    if kind:
        add(kind.group(1), stack, names)
        return
    if re.match(r'(enum|struct|class|union)\b', statement):
        # An unnamed one: its enumerators clash loudly on their own.
        return
    # A variable with an initialiser, a lambda included: the name before "=" or "{".
    before_paren = statement.split("(", 1)[0]
    assign = re.search(r'(' + NAME + r')(?:\[[^\]]*\])? ?=', before_paren)
    if assign:
        add(assign.group(1), stack, names)
        return
    # A function: the name before its parameters, after a return type (a macro call has none).
    call = re.search(r'\S ?\b(' + NAME + r') ?$', before_paren)
    if "(" in statement and call and call.group(1) not in KEYWORDS:
        add(call.group(1), stack, names)
        return
    if not opens_body:
        var = re.search(r'(' + NAME + r')(?:\[[^\]]*\])? ?$', statement)
        if var and var.group(1) not in KEYWORDS and len(statement.split(" ")) > 1:
            add(var.group(1), stack, names)
    elif "(" not in statement:
        # A variable with a braced initialiser.
        var = re.search(r'(' + NAME + r') ?$', statement)
        if var and len(statement.split(" ")) > 1:
            add(var.group(1), stack, names)


def add(name, stack, names):
    if name in KEYWORDS or name in {"static", "const", "constexpr", "inline"}:
        return
    scope = "::".join(kind[1] for kind in stack if kind[0] == "ns" and kind[1])
    names.add(f"{scope}::{name}" if scope else name)


def main():
    build = sys.argv[1]
    stamp = sys.argv[2] if len(sys.argv) > 2 else None
    cache = {}
    clashes = []
    for root, _, files in os.walk(build):
        for batch in sorted(f for f in files if re.fullmatch(r'unity_\d+_cxx\.cxx', f)):
            batch_path = os.path.join(root, batch)
            sources = re.findall(r'^#include "([^"]+)"', open(batch_path).read(), re.M)
            owners = collections.defaultdict(list)
            for source in sources:
                if source not in cache:
                    cache[source] = file_local_names(source) if os.path.exists(source) else set()
                for name in cache[source]:
                    owners[name].append(source)
            for name, where in sorted(owners.items()):
                if len(where) > 1:
                    clashes.append((batch_path, name, where))
    for batch_path, name, where in clashes:
        print(f"unity_batches: {name} is file-local in {len(where)} files of one batch "
              f"({os.path.relpath(batch_path, build)}):", file=sys.stderr)
        for source in where:
            print(f"  {source}", file=sys.stderr)
    if clashes:
        print("unity_batches: in one batch they clash or quietly overload each other; add all but one "
              "of each group to ZEL_UNITY_SKIP in cmake/ZelTargets.cmake", file=sys.stderr)
        return 1
    if stamp:
        open(stamp, "w").close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
