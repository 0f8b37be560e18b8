#!/usr/bin/env python3
"""Whole-program compile check for kivra.

kivra must never change what a C or C++ program means.  The cheapest large
body of real, known-good C and C++ text on every machine is the compiler's own
system headers, so this check formats a fixed list of them under several option
sets and compiles each formatted copy in place of the original.

How one header is checked
-------------------------
A header is identified by the name it is included under (e.g. "sys/stat.h" or
"bits/stl_vector.h") and a driver, the public header a program includes to get
it (for a top-level header, the header itself).

The copy under test is placed in a private overlay directory under that same
relative name and the overlay is put first on the include path with -I.  A
one-line translation unit "#include <DRIVER>" then reaches the copy wherever
the real header would have been read, while every other header still comes
from the system.  Quote includes inside the copy are resolved against the
original's directory with -iquote, so relative includes behave as before.

Before any formatting, every header is compiled this way unformatted, with -H,
and is dropped (with a message) unless that compiles and the copy really was
read: the check only counts failures that formatting caused.

Each formatted copy is then compiled with exactly the same command.  Identical
outputs (e.g. -n0 and -n1, which lay out alike) are checked only once.

Hand-made traps
---------------
The headers seldom reach the corners where a compiler reads text otherwise
than it looks: splices inside tokens and comments, digraphs, header names
holding "//", universal character names, raw strings, directives after a
comment, statements that follow an unbraced body on its line.  The traps/ folder beside this script holds small C (.c) and C++
(.cc) files made for those corners.  Each is a translation unit of its own,
compiled with the flags of its language plus those on a first line of the
form "/* compile-check: FLAGS */" (-pedantic-errors, a -std), and checked
like a header under every option set; most compute values in static
assertions, so that a change of meaning fails to compile.  A trap that does
not compile unformatted is a fault of the trap and fails the check.  Headers
that traps include under names no system header has (blanks inside) are in
traps/include, first on the <...> path.

Compiling is not enough: a broken "#if" can silently drop a declaration that
nothing in the header itself uses, and a macro body that changed is only
noticed where the macro is expanded.  So each copy that compiles is also
preprocessed with its macro definitions kept (-E -dD), and its token sequence
must equal the original's.  Spacing and line breaks do not count; tokens that
the formatter fused or split, macros that changed, and text that moved into or
out of an "#if" branch do.

Layout that lies about the structure
------------------------------------
Indentation is read by people, and by gcc's -Wmisleading-indentation: a
statement laid out as if an "if", "else", "while" or "for" guarded it while
it does not ("if (a)" and then, indented under it, "x = 1; y = 2;") makes a
-Werror build of the formatted file fail.  So every compile counts the
-Wmisleading-indentation warnings that point into the copy, and the formatted
copy may give none that the original did not give (the same message counts,
wherever it stands).  Headers are compiled with -Wsystem-headers for it, since
many mark themselves as system headers, where gcc would say nothing.

The golden sources (tests/golden/*.cpp) are fragments, not programs: each is
compiled as the body of a C function, under the option sets and its own
.args, for this count alone; their errors do not matter.

And a copy that compiles, whose source ends with a line end, must end with one
too: C wants every source file that is not empty to, and indentation written
after the last line end is a last line without its end.
"""

import argparse
import collections
import concurrent.futures
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

# Option sets tried on every header: every brace style, plus indent, joined
# statements, "=" spacing and comment placement in a few combinations.
OPTION_SETS = [
    ["-n0"],
    ["-n1"],
    ["-n2"],
    ["-n3"],
    ["-t4", "-s"],
    ["-e"],
    ["-n2", "-f30:60:4"],
    ["-n3", "-t2", "-s", "-e"],
]

# C headers: (name, driver).  Mostly top-level headers; a few internal ones
# that hold much of the declarations are reached through their public header.
C_HEADERS = [(h, h) for h in """
    stdio.h stdlib.h string.h strings.h ctype.h math.h errno.h signal.h time.h
    locale.h setjmp.h stdint.h inttypes.h assert.h fcntl.h unistd.h pthread.h
    sys/stat.h sys/types.h regex.h search.h wchar.h wctype.h limits.h float.h
    stddef.h stdarg.h stdbool.h iso646.h stdatomic.h fenv.h complex.h tgmath.h
    uchar.h threads.h dirent.h dlfcn.h glob.h pwd.h grp.h poll.h sched.h
    semaphore.h spawn.h termios.h netdb.h sys/socket.h sys/time.h sys/wait.h
    sys/mman.h sys/select.h sys/resource.h sys/uio.h sys/utsname.h sys/epoll.h
    arpa/inet.h netinet/in.h elf.h link.h malloc.h langinfo.h libgen.h
    fnmatch.h getopt.h syslog.h wordexp.h iconv.h monetary.h ftw.h argp.h
    obstack.h err.h error.h endian.h byteswap.h features.h
""".split()] + [
    ("bits/mathcalls.h", "math.h"),
    ("bits/types.h", "sys/types.h"),
    ("bits/pthreadtypes.h", "pthread.h"),
    ("bits/sigaction.h", "signal.h"),
    ("bits/termios-c_lflag.h", "termios.h"),
]

# C++ headers: the standard headers with substantial text of their own, and
# the internal headers where most of the library's code lives.
CXX_HEADERS = [(h, h) for h in """
    utility new typeinfo exception barrier cstdlib cstdio cstddef thread cwchar
    stdexcept concepts coroutine condition_variable span bit array
    scoped_allocator system_error iomanip ratio stop_token any charconv
    numeric string_view ostream memory_resource shared_mutex streambuf mutex
    istream sstream compare valarray fstream functional optional bitset atomic
    future tuple limits variant cmath complex chrono type_traits ranges
    vector string map deque iostream algorithm regex memory unordered_map set
    list
""".split()] + [
    ("bits/c++config.h", "cstddef"),
    ("bits/stl_algo.h", "algorithm"),
    ("bits/stl_algobase.h", "algorithm"),
    ("bits/ranges_algo.h", "algorithm"),
    ("bits/random.h", "random"),
    ("bits/basic_string.h", "string"),
    ("bits/char_traits.h", "string"),
    ("bits/regex.h", "regex"),
    ("bits/regex_compiler.h", "regex"),
    ("bits/hashtable.h", "unordered_map"),
    ("bits/unordered_map.h", "unordered_map"),
    ("bits/stl_tree.h", "map"),
    ("bits/stl_map.h", "map"),
    ("bits/stl_iterator.h", "iterator"),
    ("bits/iterator_concepts.h", "iterator"),
    ("bits/stl_deque.h", "deque"),
    ("bits/stl_list.h", "list"),
    ("bits/stl_vector.h", "vector"),
    ("bits/stl_bvector.h", "vector"),
    ("bits/shared_ptr_base.h", "memory"),
    ("bits/unique_ptr.h", "memory"),
    ("bits/alloc_traits.h", "memory"),
    ("bits/atomic_base.h", "atomic"),
    ("bits/chrono.h", "chrono"),
    ("bits/fs_path.h", "filesystem"),
    ("bits/stl_function.h", "functional"),
    ("bits/std_function.h", "functional"),
    ("bits/ranges_base.h", "ranges"),
    ("bits/stl_pair.h", "utility"),
    ("bits/ios_base.h", "ios"),
    ("bits/locale_facets.h", "iostream"),
]

# The compiler's own reading of the layout: its warnings that point into the
# copy must not outnumber the original's.
MISLEADING = ["-Wmisleading-indentation"]
MISLEADING_WARNING = re.compile(
    r"^(?P<file>[^\n]*?):(?P<line>\d+):\d+: warning: (?P<text>.*) "
    r"\[-Wmisleading-indentation\]$", re.M)
# gcc stops looking when it can no longer tell columns apart.
MISLEADING_OFF = "-Wmisleading-indentation is disabled from this point onwards"

KIVRA_TIMEOUT = 60
COMPILE_TIMEOUT = 120


class Lang:
    def __init__(self, name, compiler, flags, suffix):
        self.name = name
        self.compiler = compiler
        self.flags = flags
        self.suffix = suffix
        self.search = search_list(compiler, name, flags)


def search_list(compiler, lang, flags):
    """The compiler's <...> search directories, in order."""
    cmd = [compiler, "-x" + lang] + flags + ["-E", "-v", "-"]
    proc = subprocess.run(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, text=True)
    if proc.returncode != 0:
        sys.exit("cannot read the search directories of %s: %s\n%s"
                 % (compiler, " ".join(cmd), proc.stderr))
    dirs, inside = [], False
    for line in proc.stderr.splitlines():
        if line.startswith("#include <...> search starts here"):
            inside = True
        elif line.startswith("End of search list"):
            break
        elif inside:
            dirs.append(os.path.normpath(line.strip()))
    if not dirs:
        sys.exit(f"compile check: cannot read {compiler}'s include directories")
    return dirs


def includes_next_of_itself(path, name):
    with open(path, "rb") as f:
        text = f.read()
    pattern = rb"#\s*include_next\s*[<\"]" + re.escape(name.encode()) + rb"[>\"]"
    return re.search(pattern, text) is not None


def resolve(lang, name):
    """The file that holds the text of header `name`.

    Normally the first one on the search path, as the compiler finds it.  A
    wrapper that only passes on to the next file of the same name (gcc's own
    stdint.h does) is skipped for that next file, which holds the real text.
    """
    hits = [os.path.join(d, name) for d in lang.search
            if os.path.isfile(os.path.join(d, name))]
    if not hits:
        return None
    for path in hits:
        if not includes_next_of_itself(path, name):
            return path
    return hits[-1]


def output_name(name):
    """Name kivra gives its output: the character before the first "."
    (looked for from the second character on; else the last character)
    becomes "~"."""
    dot = name.find(".", 1)
    if dot < 0:
        dot = len(name)
    return name[:dot - 1] + "~" + name[dot:]


def first_error(text):
    for line in text.splitlines():
        if " error: " in line or " fatal error: " in line:
            return line
    lines = [l for l in text.splitlines() if l.strip()]
    return lines[0] if lines else "(no compiler message)"


class Header:
    # Many headers say "#pragma GCC system_header", after which gcc warns
    # of nothing in them.
    warning_flags = MISLEADING + ["-Wsystem-headers"]
    must_compile = True
    lines_before = 0  # lines the compiled file has before the copy's text

    def __init__(self, lang, name, driver, path):
        self.lang = lang
        self.name = name
        self.driver = driver
        self.path = path
        self.option_sets = OPTION_SETS

    def label(self):
        return f"{self.lang.name}:{self.name}"

    def read(self):
        with open(self.path, "rb") as f:
            return f.read()


    def prepare(self, text, workdir):
        """Lay out the overlay and the translation unit; the compiler runs in
        workdir with relative paths, so that file names in its output are the
        same for every copy."""
        os.makedirs(workdir)
        copy = os.path.join(workdir, "overlay", self.name)
        os.makedirs(os.path.dirname(copy), exist_ok=True)
        with open(copy, "wb") as f:
            f.write(text)
        unit = "unit" + self.lang.suffix
        with open(os.path.join(workdir, unit), "w") as f:
            f.write(f"#include <{self.driver}>\n")
        return ([self.lang.compiler] + self.lang.flags +
                ["-I", "overlay", "-iquote", os.path.dirname(self.path)], unit)

    def compiled_name(self):
        """The name the compiler gives the copy in its messages."""
        return self.name

    def not_read(self, include_trace):
        """Why the copy did not count, or None: another file of the same name
        may come first on the search path."""
        read = [l.lstrip(". ") for l in include_trace.splitlines()
                if l.startswith(".")]
        if self.name not in read:
            return "the copy was never read (another file of that name came first)"
        return None


TRAP_FLAGS = re.compile(rb"\A/\* compile-check: ([^*]*?) \*/")


class Trap:
    """A hand-made file of traps/, compiled as a translation unit itself."""
    warning_flags = MISLEADING
    must_compile = True
    lines_before = 0

    def __init__(self, lang, path):
        self.lang = lang
        self.path = path
        self.name = "traps/" + os.path.basename(path)
        m = TRAP_FLAGS.match(self.read())
        self.flags = m.group(1).decode().split() if m else []
        self.option_sets = OPTION_SETS

    def label(self):
        return self.name

    def read(self):
        with open(self.path, "rb") as f:
            return f.read()

    def prepare(self, text, workdir):
        """The traps' own headers (traps/include, names no system header
        has, such as ones with blanks in them) come first on the <...> path."""
        os.makedirs(workdir)
        unit = os.path.basename(self.path)
        with open(os.path.join(workdir, unit), "wb") as f:
            f.write(text)
        own = os.path.join(os.path.dirname(self.path), "include")
        include = ["-I", own] if os.path.isdir(own) else []
        return [self.lang.compiler] + self.lang.flags + include + self.flags, unit

    def compiled_name(self):
        return os.path.basename(self.path)

    def not_read(self, include_trace):
        return None


class Fragment(Trap):
    """A golden source: statements and functions, not a translation unit.
    Compiled as the body of a C function (gcc takes the functions in it as
    nested ones), where every statement is parsed, for the layout warnings
    alone.  DOS text ends at a Ctrl-Z, as kivra reads it."""
    must_compile = False
    lines_before = 1

    def __init__(self, lang, path):
        self.lang = lang
        self.path = path
        self.name = "golden/" + os.path.basename(path)
        self.flags = []
        self.option_sets = list(OPTION_SETS)
        args = os.path.splitext(path)[0] + ".args"
        if os.path.isfile(args):
            with open(args) as f:
                own = f.read().split()
            if own not in self.option_sets:
                self.option_sets.append(own)

    def prepare(self, text, workdir):
        os.makedirs(workdir)
        unit = os.path.splitext(os.path.basename(self.path))[0] + ".c"
        with open(os.path.join(workdir, unit), "wb") as f:
            f.write(b"void golden_source(void) {\n" + text.split(b"\x1a")[0] +
                    b"\n}\n")
        return [self.lang.compiler] + self.lang.flags, unit

    def compiled_name(self):
        return os.path.splitext(os.path.basename(self.path))[0] + ".c"


def find_fragments(root, c):
    folder = os.path.join(root, "tests", "golden")
    if not os.path.isdir(folder):
        return []
    return [Fragment(c, os.path.join(folder, name))
            for name in sorted(os.listdir(folder)) if name.endswith(".cpp")]


def misleading(err, item):
    """The -Wmisleading-indentation warnings that point into the copy, as
    (line of the copy, text), and whether gcc stopped looking before the
    end."""
    name = item.compiled_name()
    found = [(int(m.group("line")) - item.lines_before, m.group("text"))
             for m in MISLEADING_WARNING.finditer(err)
             if m.group("file") == name]
    return found, MISLEADING_OFF in err


def find_traps(here, c, cxx):
    folder = os.path.join(here, "traps")
    if not os.path.isdir(folder):
        return []
    traps = []
    for name in sorted(os.listdir(folder)):
        lang = {".c": c, ".cc": cxx}.get(os.path.splitext(name)[1])
        if lang is not None:
            traps.append(Trap(lang, os.path.join(folder, name)))
    return traps


# --- Comparing preprocessed text token by token ---

PUNCTUATORS = sorted("""
    %:%: ... <<= >>= ->* <=> :: -> ++ -- << >> <= >= == != && || *= /= %= +=
    -= &= ^= |= ## .* <: :> <% %> %:
""".split(), key=len, reverse=True)

# One preprocessing token, longest match first.  Literals keep their prefix
# and suffix; a pp-number runs on over letters, digits, ".", digit
# separators and exponent signs.  Universal character names and bytes above
# 0x7F are letters.  C++ (since 2011) reads "<::" as "<" "::" unless ":" or
# ">" follows, where C always sees the digraph "<:".  A line end is a token
# of its own, so that a raw string that spans lines stays one token.
UCN = r"\\u[0-9A-Fa-f]{4}|\\U[0-9A-Fa-f]{8}"


def token_pattern(cxx):
    return re.compile(r"""
        (?:u8|u|U|L)?R"([^()\\\s]{0,16})\((?:.|\n)*?\)\1"
      | (?:u8|u|U|L)?"(?:\\.|[^"\\\n])*"[\w$]*
      | (?:u8|u|U|L)?'(?:\\.|[^'\\\n])*'[\w$]*
      | \.?\d(?:[eEpP][+-]|'[\w$\x80-\xff]|[\w.$\x80-\xff]|""" + UCN + r""")*
      | (?:[A-Za-z_$\x80-\xff]|""" + UCN + r""")(?:[\w$\x80-\xff]|""" + UCN + r""")*
      | """ + (r"<(?=::[^:>])|" if cxx else "") +
        "|".join(re.escape(p) for p in PUNCTUATORS) + r"""
      | \n
      | \S
    """, re.X)


TOKEN = {False: token_pattern(False), True: token_pattern(True)}

LINE_MARKER = re.compile(r'# \d+ "(.*)"')


def tokens(text, cxx):
    """The token sequence of preprocessed text.  Each directive line (the
    macro definitions that -dD keeps) is bracketed so that its end counts,
    and a macro name that "(" follows directly is marked function-like."""
    out, line = [], []

    def end_of_line():
        toks = [t for t, _ in line]
        if toks and toks[0] == "#":
            if (len(toks) >= 3 and toks[1] == "define" and
                    text[line[2][1]:line[2][1] + 1] == "("):
                toks[2] += "("
            out.append("<directive>")
            out.extend(toks)
            out.append("</directive>")
        else:
            out.extend(toks)
        line.clear()

    for m in TOKEN[cxx].finditer(text):
        if m.group(0) == "\n":
            end_of_line()
        else:
            line.append((m.group(0), m.end()))
    end_of_line()
    return out


def chunks(text):
    """Preprocessed text cut at the line markers into (file, text) pieces,
    so that pieces that came out the same need no tokenising."""
    pieces, name, lines = [], "", []
    for line in text.split("\n"):
        m = LINE_MARKER.match(line)
        if m:
            if m.group(1) != name:
                pieces.append((name, "\n".join(lines)))
                name, lines = m.group(1), []
            continue
        lines.append(line)
    pieces.append((name, "\n".join(lines)))
    return pieces


def first_difference(a, b):
    n = min(len(a), len(b))
    return next((k for k in range(n) if a[k] != b[k]), n)


def around(toks, k):
    return " ".join(toks[max(0, k - 12):k + 6])[:240]


def compare_preprocessed(original, formatted, cxx):
    """None when the two mean the same, else where they first differ."""
    a, b = chunks(original), chunks(formatted)
    if [p[0] for p in a] != [p[0] for p in b]:
        a = [("", "\n".join(p[1] for p in a))]
        b = [("", "\n".join(p[1] for p in b))]
    for (name, ta), (_, tb) in zip(a, b):
        if ta == tb:
            continue
        ka, kb = tokens(ta, cxx), tokens(tb, cxx)
        if ka != kb:
            k = first_difference(ka, kb)
            where = name.replace("overlay/", "") or "the translation unit"
            return (f"tokens differ in {where}:\n"
                    f"    original:  {around(ka, k)}\n"
                    f"    formatted: {around(kb, k)}")
    return None


# Preprocess keeping the macro definitions.  __LINE__ is fixed because the
# formatter moves text to other lines (assert expands it), and the time and
# date ones because the two runs happen at different moments.
PREPROCESS = ["-E", "-dD", "-Wno-builtin-macro-redefined", "-D__LINE__=0",
              "-D__DATE__=0", "-D__TIME__=0", "-D__TIMESTAMP__=0"]


def preprocess_command(cmd):
    """The compile command made a preprocessing one.  -pedantic-errors would
    refuse the redefined __LINE__, and it changes no token."""
    return [a for a in cmd if a != "-pedantic-errors"] + PREPROCESS


# --- The steps, each run in a worker process ---

def run_compiler(cmd, workdir):
    try:
        proc = subprocess.run(cmd, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=COMPILE_TIMEOUT, cwd=workdir)
    except subprocess.TimeoutExpired:
        return None, "", f"compiler timed out after {COMPILE_TIMEOUT} s"
    err = proc.stderr.decode("utf-8", "replace").replace("overlay/", "")
    return proc.returncode, proc.stdout.decode("latin-1"), err


def check_original(header, workdir):
    """Compile the unformatted copy and keep its preprocessed text.
    Returns (ok, message, its layout warnings as misleading() gives them)."""
    cmd, unit = header.prepare(header.read(), workdir)
    rc, _, err = run_compiler(cmd + header.warning_flags +
                              ["-fsyntax-only", "-H", unit], workdir)
    warnings = misleading(err, header)
    if not header.must_compile:
        return (True, "", warnings) if rc is not None else (False, err, None)
    if rc != 0:
        return False, err, None
    why = header.not_read(err)
    if why:
        return False, why, None
    rc, pre, err = run_compiler(preprocess_command(cmd) + [unit], workdir)
    if rc != 0:
        return False, err, None
    with open(os.path.join(workdir, "original.i"), "w", encoding="latin-1") as f:
        f.write(pre)
    return True, "", warnings


def run_kivra(kivra, header, options, workdir):
    """Format a copy of the header.  Returns (path of the output or None,
    its hash or a message)."""
    os.makedirs(workdir)
    base = os.path.basename(header.name)
    with open(os.path.join(workdir, base), "wb") as f:
        f.write(header.read())
    try:
        proc = subprocess.run([kivra] + list(options) + [base], cwd=workdir,
                              stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL,
                              timeout=KIVRA_TIMEOUT)
    except subprocess.TimeoutExpired:
        return None, f"kivra did not finish within {KIVRA_TIMEOUT} s"
    if proc.returncode != 0:
        return None, f"kivra exited with status {proc.returncode}"
    out = os.path.join(workdir, output_name(base))
    if not os.path.isfile(out):
        return None, f"kivra wrote no {output_name(base)}"
    with open(out, "rb") as f:
        return out, hashlib.sha256(f.read()).hexdigest()


def last_line_left_open(source, copy):
    """A message when the source's last line ends and the copy's does not.
    C wants a source file that is not empty to end with a line end, and
    whatever is written after the last one (indentation waiting for a token
    that never comes) is a line without its end."""
    if source.endswith(b"\n") and not copy.endswith(b"\n"):
        tail = copy[-40:].decode("latin-1")
        return ("the source's last line ends, the copy's does not: "
                f"it ends in {tail!r}")
    return None


def new_warnings(original, formatted):
    """The warnings of the formatted copy beyond those of the original, as
    (line, text): the same text counts as the same warning anywhere."""
    left = collections.Counter(text for _, text in original)
    extra = []
    for line, text in formatted:
        if left[text] > 0:
            left[text] -= 1
        else:
            extra.append((line, text))
    return extra


def check_formatted(header, output, workdir, original_dir, meaning,
                    original_warnings):
    """Compile the formatted copy, count its layout warnings against the
    original's and compare its tokens with the original's.
    Returns (ok, first line of the failure, details)."""
    with open(output, "rb") as f:
        text = f.read()
    cmd, unit = header.prepare(text, workdir)
    rc, _, err = run_compiler(cmd + header.warning_flags +
                              ["-fsyntax-only", unit], workdir)
    if rc is None or (rc != 0 and header.must_compile):
        return False, first_error(err), err
    unended = last_line_left_open(header.read(), text)
    if unended:
        return False, unended, unended
    warnings, stopped = misleading(err, header)
    extra = new_warnings(original_warnings[0], warnings)
    if extra:
        line, what = extra[0]
        return (False, f"{header.compiled_name()}:{line}: misleading "
                f"indentation ({len(extra)} new): {what}", err)
    if stopped and not original_warnings[1]:
        # A check that gcc gave up would pass unseen.
        return (False, "gcc stopped checking the indentation, which it did "
                "not for the original (" + MISLEADING_OFF + ")", err)
    if not meaning or not header.must_compile:
        return True, "", ""
    rc, pre, err = run_compiler(preprocess_command(cmd) + [unit], workdir)
    if rc != 0:
        return False, first_error(err), err
    with open(os.path.join(original_dir, "original.i"), encoding="latin-1") as f:
        original = f.read()
    diff = compare_preprocessed(original, pre, header.lang.name == "c++")
    if diff:
        return False, "compiles, but " + diff, diff
    return True, "", ""


def excerpt(output, message, name):
    """The formatted line the first error points at, if it is in the copy."""
    m = re.match(r"\S*?" + re.escape(name) + r":(\d+):", message)
    if not m:
        return ""
    with open(output, "rb") as f:
        lines = f.read().decode("latin-1").splitlines()
    n = int(m.group(1))
    if 1 <= n <= len(lines):
        return f"    line {n}: {lines[n - 1].rstrip()[:200]}"
    return ""


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(os.path.dirname(here))
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--kivra", default=os.path.join(root, "build", "debug",
                                                    "formatter", "kivra"),
                    help="the kivra to check (default: the Debug build)")
    ap.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 2,
                    help="parallel workers (default: one per processor)")
    ap.add_argument("--keep", metavar="DIR",
                    help="save every failing formatted copy and the "
                         "compiler's output under DIR")
    ap.add_argument("--only", metavar="NAME", action="append",
                    help="check only this header or trap (may be repeated)")
    ap.add_argument("--traps-only", action="store_true",
                    help="check only the hand-made traps, not the headers")
    ap.add_argument("--compile-only", action="store_true",
                    help="do not compare the preprocessed tokens")
    ap.add_argument("--min-headers", type=int, default=30,
                    help="fail when fewer headers compile unformatted")
    ap.add_argument("--list", action="store_true",
                    help="print the path of every header on this machine "
                         "that would be checked, then the option sets, "
                         "as lines \"header PATH\" and \"options ARGS\"; "
                         "check nothing")
    args = ap.parse_args()

    c = Lang("c", "gcc", ["-D_GNU_SOURCE"], ".c")
    cxx = Lang("c++", "g++", ["-std=c++20"], ".cc")
    if args.list:
        for lang, table in ((c, C_HEADERS), (cxx, CXX_HEADERS)):
            for name, _ in table:
                path = resolve(lang, name)
                if path is not None:
                    print("header", path)
        for opts in OPTION_SETS:
            print("options", " ".join(opts))
        return 0

    kivra = os.path.abspath(args.kivra)
    if not os.access(kivra, os.X_OK):
        sys.exit(f"compile check: no kivra at {kivra} (build it first)")
    started = time.time()

    headers = []
    for lang, table in ((c, C_HEADERS), (cxx, CXX_HEADERS)):
        for name, driver in table:
            if args.traps_only or (args.only and name not in args.only):
                continue
            path = resolve(lang, name)
            if path is None:
                print(f"skipped {lang.name}:{name}: not on this machine")
                continue
            headers.append(Header(lang, name, driver, path))
    traps = [t for t in find_traps(here, c, cxx) + find_fragments(root, c)
             if not args.only or t.name in args.only
             or os.path.basename(t.path) in args.only]
    broken_traps = 0

    scratch = tempfile.mkdtemp(prefix="kivra-compile-check-")
    pool = concurrent.futures.ProcessPoolExecutor(max_workers=max(1, args.jobs))
    try:
        # 1. The unformatted copies must compile, or the header is dropped.
        # A trap that does not compile unformatted is broken itself (a golden
        # source only when the compiler cannot run).
        items = headers + traps
        original_dir = {h: os.path.join(scratch, "original", str(i))
                        for i, h in enumerate(items)}
        base = {h: pool.submit(check_original, h, original_dir[h])
                for h in items}
        kept, original_warnings = [], {}
        for h in items:
            ok, msg, original_warnings[h] = base[h].result()
            if ok:
                kept.append(h)
            elif isinstance(h, Trap):
                broken_traps += 1
                print(f"FAIL {h.label()}: does not compile unformatted: "
                      f"{first_error(msg)}")
            else:
                print(f"dropped {h.label()} ({h.path}): does not compile "
                      f"unformatted by itself: {first_error(msg)}")
        n_golden = sum(1 for h in kept if isinstance(h, Fragment))
        n_traps = sum(1 for h in kept if isinstance(h, Trap)) - n_golden
        n_headers = len(kept) - n_traps - n_golden
        n_c = sum(1 for h in kept if h.lang is c and not isinstance(h, Trap))
        print(f"checking {n_headers} headers ({n_c} C, {n_headers - n_c} C++) "
              f"and {n_traps} traps under {len(OPTION_SETS)} option sets, "
              f"and the layout of {n_golden} golden sources")
        if n_headers < args.min_headers and not args.only and not args.traps_only:
            print(f"compile check: only {len(kept)} usable headers, "
                  f"{args.min_headers} needed")
            return 1

        # 2. Format each header under each option set.
        jobs = [(h, tuple(opts)) for h in kept for opts in h.option_sets]
        formatted = {job: pool.submit(run_kivra, kivra, job[0], job[1],
                                      os.path.join(scratch, "fmt", str(i)))
                     for i, job in enumerate(jobs)}

        # 3. Check each distinct output once.
        checked = {}
        for i, job in enumerate(jobs):
            out, digest = formatted[job].result()
            key = (job[0], digest)
            if out is not None and key not in checked:
                checked[key] = pool.submit(
                    check_formatted, job[0], out,
                    os.path.join(scratch, "check", str(i)),
                    original_dir[job[0]], not args.compile_only,
                    original_warnings[job[0]])

        # 4. Report: one line per header naming the option sets that passed,
        # and one line per failing option set with the first error.
        passed = 0
        for h in kept:
            good = []
            for opts in h.option_sets:
                if report(h, tuple(opts), formatted, checked, args.keep):
                    passed += 1
                    good.append("[" + " ".join(opts) + "]")
            if good:
                print(f"ok   {h.label()} {' '.join(good)}")
    finally:
        pool.shutdown(wait=True)
        shutil.rmtree(scratch, ignore_errors=True)

    print(f"compile check: {passed} of {len(jobs)} passed "
          f"({time.time() - started:.0f} s)")
    if broken_traps:
        print(f"compile check: {broken_traps} traps do not compile unformatted")
    return 0 if passed == len(jobs) and not broken_traps else 1


def report(h, opts, formatted, checked, keep):
    """Print the failure of one header under one option set, if it failed;
    True when it passed."""
    where = f"{h.label()} [{' '.join(opts)}]"
    out, digest = formatted[(h, opts)].result()
    if out is None:
        print(f"FAIL {where}: {digest}")
        return False
    ok, first, details = checked[(h, digest)].result()
    if ok:
        return True
    print(f"FAIL {where}: {first}")
    shown = excerpt(out, first, h.compiled_name())
    if shown:
        print(shown)
    if keep:
        stem = (h.lang.name + "_" + h.name.replace("/", "_") + "_" +
                "".join(o.strip("-").replace(":", "_") for o in opts))
        os.makedirs(keep, exist_ok=True)
        shutil.copyfile(out, os.path.join(keep, stem + ".out"))
        with open(os.path.join(keep, stem + ".log"), "w") as f:
            f.write(details)
    return False


if __name__ == "__main__":
    sys.exit(main())
