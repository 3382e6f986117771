#!/usr/bin/env python3
"""Fails when the files of one unity batch would change each other's meaning.

A unity batch compiles its files as one translation unit, so what one file declares at namespace
scope is visible to every later file of the batch. This check reads the batches CMake wrote and
fails, naming the name and the two files, when

  - two files define a file-local name alike (in an anonymous namespace or static): with the same
    signature a "redefinition" error, with different ones a quiet overload that a call in either
    file may pick (the same type alias twice is no clash: it names the type it already names);
  - two files bring the same name into one scope with a using-declaration naming different things,
    or one file's using-declaration meets another's file-local name;
  - a file-local name meets a name declared by a header of the tree that another file of the
    batch includes (an error, or again a quiet overload);
  - a file-scope "using namespace X" meets a name that another file of the batch declares (or
    includes a header declaring) and X declares too: unqualified uses of the name then become
    ambiguous or pick X's overload;
  - a macro that a file defines (and does not #undef) is a word of a later file of the batch.

    tools/checks/unity_batches.py <build folder> [stamp file [depfile]]

The build sorts its files into batches with unity_groups.py, which keeps these clashes apart; a
clash here means an edit made one since the build was configured, and the check marks the
configuration out of date so that the next build sorts the files again. The stamp file is touched
when there is no clash; the depfile lists every file read, so that a changed header runs the
check again.
"""
import collections
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SOURCE_FOLDERS = ("include", "src", "tests", "demo", "platform", "tools", "bench")

TOKEN = re.compile(
    r'//[^\n]*|/\*.*?\*/|R"([^(\s]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\''
    r'|^[ \t]*#(?:\\\n|[^\n])*|[{};]',
    re.S | re.M)
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^">\n]+)[">]', re.M)
NAME = r'[A-Za-z_]\w*'
DEFINE = re.compile(r'^[ \t]*#[ \t]*define[ \t]+([A-Za-z_]\w*)', re.M)
UNDEF = re.compile(r'^[ \t]*#[ \t]*undef[ \t]+([A-Za-z_]\w*)', re.M)
MACRO_CALL = re.compile(r'^(?:[A-Z][A-Z0-9_]* ?\((?:[^()]|\([^()]*\))*\) ?)+(?=\S)')
KEYWORDS = {"if", "for", "while", "switch", "return", "sizeof", "decltype", "alignof", "noexcept",
            "static_assert", "operator", "requires", "alignas", "__attribute__", "static", "const",
            "constexpr", "inline", "typename", "template", "final", "override"}


class Facts:
    """What one file declares at namespace scope."""

    def __init__(self):
        self.local = set()        # file-local names, "scope::name"
        self.public = set()       # names with linkage (or types) declared at namespace scope
        self.using = {}           # "scope::name" -> what a using-declaration brings in
        self.directives = []      # (scope, namespace) of each namespace-scope "using namespace"
        self.aliases = {}         # file-local "scope::name" of a type alias -> the type it names
        self.includes = []        # (quote or angle, text)
        self.macros = set()       # macros a source defines and leaves defined
        self.words = set()        # every identifier of its code, comments and strings left out


def scan(path):
    source = not path.endswith((".h", ".hpp", ".hxx", ".inl"))
    text = open(path, encoding="utf-8", errors="replace").read()
    facts = Facts()
    facts.includes = INCLUDE.findall(text)
    if source:
        facts.macros = set(DEFINE.findall(text)) - set(UNDEF.findall(text))
        code = re.sub(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"', " ", text, flags=re.S)
        facts.words = set(re.findall(NAME, code))
    # Each open brace: ("ns", name) for a named namespace, ("anon",) for an anonymous one,
    # ("enum",) for an unscoped enumeration (its enumerators belong to the enclosing scope),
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
            enum = re.fullmatch(r'(?:typedef )?enum(?: (' + NAME + r'))?(?: ?: ?[\w: ]+)?', statement)
            if at_namespace_scope and enum:
                if enum.group(1):
                    declare(enum.group(1), stack, facts, statement)
                stack.append(("enum",))
                continue
            if at_namespace_scope:
                record(statement, stack, facts, opens_body=True)
            stack.append(("other",))
        elif piece == "}":
            if stack and stack[-1][0] == "enum":
                stack.pop()
                for enumerator in statement.split(","):
                    name = re.match(r' ?(' + NAME + r') ?(?:=|$)', enumerator)
                    if name:
                        # Enumerators have no linkage: two sources that define one alike clash
                        # wherever they are.
                        declare(name.group(1), stack, facts, "static " if source else "")
            elif stack:
                stack.pop()
        elif piece == ";" and at_namespace_scope:
            record(statement, stack, facts, opens_body=False)
    return facts


def scope_of(stack):
    return "::".join(kind[1] for kind in stack if kind[0] == "ns" and kind[1])


def scoped(scope, name):
    return f"{scope}::{name}" if scope else name


def declare(name, stack, facts, statement, variable=False):
    """Files a declared name as file-local or as one with linkage."""
    if name in KEYWORDS:
        return
    words = statement.split(" ")
    before = statement.split(name, 1)[0]
    # A const variable at namespace scope is file-local unless inline or extern.
    constant = variable and not {"inline", "extern"} & set(words) and (
        "constexpr" in words or re.search(r'\bconst\b', before) and ("*" not in before or re.search(r'\* ?const ?$', before)))
    local = any(kind[0] == "anon" for kind in stack) or "static" in words[:3] or constant
    (facts.local if local else facts.public).add(scoped(scope_of(stack), name))


def record(statement, stack, facts, opens_body):
    statement = re.sub(r'^template ?<.*?> ?', "", statement)
    scope = scope_of(stack)
    directive = re.fullmatch(r'using namespace ?(::)?(' + NAME + r'(?:::' + NAME + r')*) ?', statement)
    if directive:
        facts.directives.append((scope, directive.group(2)))
        return
    using = re.fullmatch(r'using (?:typename )?(?:::)?((?:' + NAME + r' ?:: ?)+)(' + NAME + r') ?', statement)
    if using:
        facts.using[scoped(scope, using.group(2))] = (using.group(1) + using.group(2)).replace(" ", "")
        return
    # A namespace alias names a namespace: two files may alias the same one alike.
    ns_alias = re.fullmatch(r'namespace (' + NAME + r') ?= ?(?:::)?((?:' + NAME + r' ?:: ?)*' + NAME + r') ?', statement)
    if ns_alias:
        facts.using[scoped(scope, ns_alias.group(1))] = ns_alias.group(2).replace(" ", "")
        return
    alias = re.match(r'using (' + NAME + r') ?= ?(.*)', statement)
    if alias:
        declare(alias.group(1), stack, facts, statement)
        name = scoped(scope, alias.group(1))
        if name in facts.local:
            facts.aliases[name] = alias.group(2).strip()
        return
    if re.match(r'(using|friend) ', statement):
        return
    if statement.startswith("typedef "):
        name = re.search(r'\( ?\* ?(' + NAME + r') ?\)|(' + NAME + r') ?(?:\[[^\]]*\])? ?$', statement)
        if name:
            declare(name.group(1) or name.group(2), stack, facts, statement)
        return
    kind = re.match(r'(?:enum (?:class |struct )?|struct |class |union )(?:\w+ )*?(' + NAME + r') ?(?::[^:]|$)',
                    statement + " ")
    if kind and "(" not in statement.split("{")[0].split(":")[0]:
        declare(kind.group(1), stack, facts, statement)
        return
    if re.match(r'(enum|struct|class|union)\b', statement):
        return
    # Further declarators of one declaration ("int kA = 1, kB = 2"): each names a variable too.
    flat = statement
    while re.search(r'\([^()]*\)|\{[^{}]*\}|<[^<>]*>', flat):
        flat = re.sub(r'\([^()]*\)|\{[^{}]*\}|<[^<>]*>', "", flat)
    for declarator in flat.split(",")[1:]:
        name = re.match(r' ?\*? ?(' + NAME + r') ?(?:=|\[|$)', declarator)
        if name:
            declare(name.group(1), stack, facts, statement, variable=True)
    # A variable with an initialiser, a lambda included: the name before "=" or "{".
    before_paren = statement.split("(", 1)[0]
    assign = re.search(r'(?<!::)(?<!:: )\b(' + NAME + r')(?:\[[^\]]*\])? ?=', before_paren)
    if assign:
        if not re.search(r'::' + assign.group(1) + r'\b', before_paren):
            declare(assign.group(1), stack, facts, statement, variable=True)
        return
    # A function: the name before its parameters, after a return type (a macro call has none);
    # a qualified name defines a member or something declared elsewhere.
    call = re.search(r'(\S) ?\b(' + NAME + r') ?$', before_paren)
    if "(" in statement and call and call.group(2) not in KEYWORDS:
        if not before_paren.rstrip().endswith("::" + call.group(2)) and call.group(1) != ":":
            declare(call.group(2), stack, facts, statement)
        return
    if not opens_body:
        var = re.search(r'(' + NAME + r')(?:\[[^\]]*\])? ?$', statement)
        if var and var.group(1) not in KEYWORDS and len(statement.split(" ")) > 1 and "::" + var.group(1) not in statement:
            declare(var.group(1), stack, facts, statement, variable=True)
    elif "(" not in statement:
        # A variable with a braced initialiser.
        var = re.search(r'(' + NAME + r') ?$', statement)
        if var and len(statement.split(" ")) > 1 and "::" + var.group(1) not in statement:
            declare(var.group(1), stack, facts, statement, variable=True)


class Tree:
    """The files of the source tree, scanned once each, and the headers each one includes."""

    def __init__(self):
        self.facts = {}
        self.closures = {}
        self.by_name = collections.defaultdict(list)
        for folder in SOURCE_FOLDERS:
            for root, dirs, files in os.walk(os.path.join(ROOT, folder)):
                dirs[:] = [d for d in dirs if not d.startswith(("build", "."))]
                for name in files:
                    if name.endswith((".h", ".hpp", ".hxx", ".inl")):
                        self.by_name[name].append(os.path.join(root, name))

    def get(self, path):
        if path not in self.facts:
            self.facts[path] = scan(path) if os.path.exists(path) else Facts()
        return self.facts[path]

    def resolve(self, includer, quote, text):
        if quote == '"':
            beside = os.path.normpath(os.path.join(os.path.dirname(includer), text))
            if os.path.exists(beside):
                return beside
        found = [p for p in self.by_name.get(os.path.basename(text), []) if p.endswith("/" + text)]
        if not found:
            return None
        # Of headers alike, the one nearest the file that includes it.
        return max(found, key=lambda p: len(os.path.commonpath([p, includer])))

    def headers(self, path):
        """Every header of the tree that the file includes, directly or through others."""
        if path in self.closures:
            return self.closures[path]
        self.closures[path] = set()
        result = set()
        for quote, text in self.get(path).includes:
            header = self.resolve(path, quote, text)
            if header and header not in result:
                result.add(header)
                result |= self.headers(header)
        self.closures[path] = result
        return result


def show(path):
    return os.path.relpath(path, ROOT) if path.startswith(ROOT + os.sep) else path


def check_batch(tree, sources):
    """The clashes of one batch, each a line of text."""
    clashes = []
    facts = [tree.get(s) for s in sources]
    headers = [tree.headers(s) for s in sources]
    # What a header of the tree declares, by the file of the batch that brings the header in.
    header_names = []
    for i, source in enumerate(sources):
        names = {}
        for header in sorted(headers[i]):
            h = tree.get(header)
            for name in h.public | h.local | set(h.using):
                names.setdefault(name, header)
        header_names.append(names)

    owners = collections.defaultdict(list)
    for i, f in enumerate(facts):
        for name in f.local:
            owners[name].append((i, f"alias of {f.aliases[name]}" if name in f.aliases else "file-local"))
        for name, target in f.using.items():
            owners[name].append((i, "using " + target))
    for name, where in sorted(owners.items()):
        files = sorted({i for i, _ in where})
        if len(files) < 2:
            continue
        whats = {what for _, what in where}
        if len(whats) == 1 and next(iter(whats)).startswith(("using ", "alias of ")):
            # The same using-declaration twice is allowed, and so is the same type alias twice in
            # one scope (it names the type it already names).
            continue
        first = where[0]
        for i, what in where[1:]:
            if i != first[0]:
                clashes.append(f"{name}: {show(sources[first[0]])} ({first[1]}) and {show(sources[i])} ({what})")

    # File-local names alike in different namespaces meet where a using-directive (one inside a
    # function too) brings one namespace into the other's sight.
    unqualified = collections.defaultdict(dict)
    for i, f in enumerate(facts):
        for name in f.local:
            unqualified[name.rpartition("::")[2]].setdefault(i, name)
    for short, where in sorted(unqualified.items()):
        files = sorted(where)
        for i in files[1:]:
            if where[i] != where[files[0]]:
                clashes.append(f"{short}: {show(sources[files[0]])} (file-local {where[files[0]]}) and "
                               f"{show(sources[i])} (file-local {where[i]})")

    # A file-local name meets what another file of the batch declares at namespace scope itself
    # (a type alias, a class, a function): in the batch both are seen.
    for i, f in enumerate(facts):
        for name in sorted(f.local):
            for j in range(len(sources)):
                if j != i and name in facts[j].public:
                    clashes.append(f"{name}: {show(sources[i])} (file-local) and {show(sources[j])} (declared there)")
                    break

    for i, f in enumerate(facts):
        for name in sorted(f.local | set(f.using)):
            for j in range(len(sources)):
                if j == i or name not in header_names[j]:
                    continue
                header = header_names[j][name]
                if header in headers[i] and name in f.using:
                    continue  # the file sees the header itself; its using-declaration is no news
                what = "file-local" if name in f.local else "using " + f.using[name]
                clashes.append(f"{name}: {show(sources[i])} ({what}) and {show(header)} "
                               f"(included by {show(sources[j])})")
                break

    # The names each namespace declares, as far as this batch sees them.
    members = collections.defaultdict(set)
    for names in header_names:
        for name in names:
            scope, _, member = name.rpartition("::")
            members[scope].add(member)
    for f in facts:
        for name in f.public | set(f.using):
            scope, _, member = name.rpartition("::")
            members[scope].add(member)
    # A macro a file leaves defined rewrites that word in every later file of the batch.
    for i, f in enumerate(facts):
        for macro in sorted(f.macros):
            for j in range(i + 1, len(sources)):
                if macro in facts[j].words:
                    clashes.append(f"{macro}: the macro that {show(sources[i])} defines reaches {show(sources[j])}, "
                                   f"which uses the word")
                    break

    reported = set()
    for i, f in enumerate(facts):
        for scope, nominated in f.directives:
            namespace = scoped(scope, nominated) if scoped(scope, nominated) in members else nominated
            if namespace not in members:
                continue  # a namespace outside the tree (std, Qt): its names are not known here
            # Later files see the namespace's names; in the file itself they meet the names that
            # earlier files declared.
            for j in range(len(sources)):
                if j == i:
                    continue
                # A file that says the same itself and sees the namespace's names would clash
                # alone already; one that does not see them meets them only in the batch.
                same = (scope, nominated) in facts[j].directives
                seen = {n: "declared in " + show(h) for n, h in header_names[j].items()}
                seen.update({n: "file-local" for n in facts[j].local})
                # A using-declaration of the namespace's own member names the same thing.
                seen.update({n: "using " + t for n, t in facts[j].using.items()
                             if t.lstrip(":") != scoped(namespace, n.rpartition("::")[2])})
                for member in sorted(members[namespace]):
                    if same and scoped(namespace, member) in header_names[j]:
                        continue
                    for name in sorted({scoped(scope, member), member}):
                        if name in seen and name != scoped(namespace, member) and (j, name) not in reported:
                            reported.add((j, name))
                            where = "reaches" if j > i else "meets the names of"
                            clashes.append(f"{member}: \"using namespace {nominated}\" in {show(sources[i])} "
                                           f"{where} {show(sources[j])}, where {name} is {seen[name]}")
    return clashes


def batches(build):
    """The batch files the build compiles. CMake leaves a batch file behind when its target's
    batches become fewer, so the build's own rules say which ones count."""
    ninja = os.path.join(build, "build.ninja")
    if os.path.exists(ninja):
        text = open(ninja, encoding="utf-8", errors="replace").read()
        named = set(re.findall(r'(\S+/Unity/unity_\d+_cxx\.cxx)(?=[\s|]|$)', text))
        return sorted(p if os.path.isabs(p) else os.path.normpath(os.path.join(build, p)) for p in named)
    return sorted(os.path.join(root, f) for root, _, files in os.walk(build)
                  for f in files if re.fullmatch(r'unity_\d+_cxx\.cxx', f))


def main():
    build = sys.argv[1]
    stamp = sys.argv[2] if len(sys.argv) > 2 else None
    depfile = sys.argv[3] if len(sys.argv) > 3 else None
    tree = Tree()
    clashes = []
    read = set()
    for batch_path in batches(build):
        sources = re.findall(r'^#include "([^"]+)"', open(batch_path).read(), re.M)
        for line in dict.fromkeys(check_batch(tree, sources)):
            clashes.append(f"unity_batches: {os.path.relpath(batch_path, build)}: {line}")
        read.update(sources)
        for source in sources:
            read |= tree.headers(source)
    for line in clashes:
        print(line, file=sys.stderr)
    if clashes:
        regroup = os.path.join(build, "CMakeFiles", "zel_unity_regroup.stamp")
        if os.path.exists(regroup):
            # The configuration depends on this file: the next build sorts the files again.
            os.utime(regroup)
            print("unity_batches: in one batch these files change each other's meaning; build again and "
                  "they are sorted into other batches", file=sys.stderr)
        else:
            print("unity_batches: in one batch these files change each other's meaning; give one of each pair "
                  "a name of its own (or a narrower using), or add it to ZEL_UNITY_SKIP in cmake/ZelTargets.cmake",
                  file=sys.stderr)
        return 1
    if depfile:
        with open(depfile, "w") as out:
            out.write(stamp.replace(" ", "\\ ") + ":")
            for path in sorted(read):
                out.write(" \\\n  " + path.replace(" ", "\\ "))
            out.write("\n")
    if stamp:
        open(stamp, "w").close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
