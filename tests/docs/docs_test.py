#!/usr/bin/env python3
"""Tries the commands that README.md and docs/development.md show.

    docs_test.py SOURCE_DIR

The checkout is copied to a scratch folder (without its build/ folder) and
built there with `make`; then every command of every `sh`, `bash` and
`console` code block of the two documents, in the order they show them, is
handled by the first rule that fits:

- a `console` block is a session: each `$` command runs in a scratch folder
  of the block's own and must print what the block shows (a file that the
  session shows with `cat` before it exists is first made from what is
  shown; the programs' console text is read as code page 866, as a pipe gets
  it);
- `make` or `scripts/make` with the targets all, run, install or uninstall
  runs in the copy, with HOME a scratch folder; an install must leave
  bin/kivra in its PREFIX and an uninstall no file there;
- `make` with any other target (they take minutes, or tools the tests do not
  have) runs as `make -n`: the target must exist;
- `sudo` and `man` are not run (they change or read the installed system); a
  .deb named there must carry the project's version;
- a script of the checkout named first must exist and be executable, and runs
  when it is given --help;
- the many-files function (the block that defines kivra_all) is tried on
  folders of its own, with and without files that share an output;
- anything else runs in a scratch folder that holds a source prog.cpp, with
  the built programs on the PATH, and must succeed without a word on standard
  error; the script recipes are also tried where they must report a failure.

Exits 77 (skipped) when a tool the commands need is not installed.
"""

import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

DOCUMENTS = ["README.md", "docs/development.md"]
# Targets that take seconds; the rest only have to exist.
RUN_TARGETS = {"all", "run", "install", "uninstall"}
PROGRAMS = {"kivra", "pelso1", "pelso2"}
TOOLS = ["bash", "make", "cmake", "g++", "iconv", "find", "xargs", "nproc", "locale"]
JOBS = "4"
SOURCE = "int main() { int n = 0; for (int i = 0; i < 3; i++) { n += i; } // sum\n  return n; }\n"
DONE = "Файл отформатирован!"


class Failures:
    def __init__(self):
        self.messages = []

    def check(self, ok, where, message):
        if not ok:
            self.messages.append(f"{where}: {message}")
            print(f"  FAILED: {message}")
        return ok


def code_blocks(path):
    """(language, line number, lines) of each fenced block, indented or not."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    i = 0
    while i < len(lines):
        m = re.match(r"^(\s*)```(\S*)\s*$", lines[i])
        if not m:
            i += 1
            continue
        indent, language, start = m.group(1), m.group(2), i + 1
        i += 1
        body = []
        while i < len(lines) and lines[i].strip() != "```":
            body.append(lines[i][len(indent):] if lines[i].startswith(indent) else lines[i])
            i += 1
        i += 1
        yield language, start, body


def strip_comment(line):
    """The line without a shell comment that begins outside quotes."""
    quote = None
    for i, c in enumerate(line):
        if quote:
            if c == quote:
                quote = None
        elif c in "'\"":
            quote = c
        elif c == "#" and (i == 0 or line[i - 1].isspace()):
            return line[:i].rstrip()
    return line.rstrip()


def shell_commands(lines):
    """The block's commands: continued lines joined, an if ... fi kept whole."""
    commands, current, depth = [], [], 0
    for raw in lines:
        line = strip_comment(raw)
        if not line and not current:
            continue
        current.append(line)
        words = line.split()
        if words and words[0] == "if":
            depth += 1
        if words and words[-1] == "fi" or (words and words[0] == "fi"):
            depth -= 1
        if depth > 0 or line.endswith(("\\", "|", "&&", "||")):
            continue
        commands.append("\n".join(current))
        current = []
    if current:
        commands.append("\n".join(current))
    return commands


def session_steps(lines):
    """(command, what it shows) for each "$ " line of a console block."""
    steps = []
    for line in lines:
        if line.startswith("$ "):
            steps.append([line[2:], []])
        elif steps:
            steps[-1][1].append(line)
    return [(command, "".join(l + "\n" for l in shown)) for command, shown in steps]


class Docs:
    def __init__(self, source, scratch):
        self.source = source
        self.scratch = scratch
        self.copy = os.path.join(scratch, "checkout")
        self.home = os.path.join(scratch, "home")
        self.failures = Failures()
        self.counter = 0
        self.kivra_all = None
        with open(os.path.join(source, "CMakeLists.txt"), encoding="utf-8") as f:
            self.version = re.search(r"project\(\w+ VERSION ([0-9.]+)", f.read()).group(1)
        os.mkdir(self.home)
        self.env = dict(os.environ)
        self.env.update(HOME=self.home, JOBS=JOBS, INSTALL_DEPS=":", LC_ALL="C.UTF-8")
        for name in ("MAKEFLAGS", "MFLAGS", "MAKELEVEL", "MAKEOVERRIDES"):
            self.env.pop(name, None)
        programs = [os.path.join(self.copy, "build/release", d) for d in ("formatter", "idlists")]
        self.env["PATH"] = os.pathsep.join(programs + [self.env.get("PATH", "")])

    def folder(self, with_source=True):
        self.counter += 1
        path = os.path.join(self.scratch, f"run{self.counter}")
        os.mkdir(path)
        if with_source:
            with open(os.path.join(path, "prog.cpp"), "w", encoding="utf-8") as f:
                f.write(SOURCE)
        return path

    def shell(self, command, cwd, env=None, merge=False):
        return subprocess.run(["bash", "-c", command], cwd=cwd, env=env or self.env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT if merge else subprocess.PIPE)

    def copy_checkout(self):
        def ignore(folder, names):
            top = os.path.abspath(folder) == os.path.abspath(self.source)
            return [n for n in names if top and n in ("build", ".git")]
        shutil.copytree(self.source, self.copy, symlinks=True, ignore=ignore)
        result = self.shell("make", self.copy)
        if result.returncode != 0:
            sys.stdout.write(result.stdout.decode(errors="replace") + result.stderr.decode(errors="replace"))
            raise SystemExit("FAILED: make in the copy of the checkout")

    # --- the rules -------------------------------------------------------

    def make_command(self, where, command, words):
        env = dict(self.env)
        while words and re.match(r"^\w+=", words[0]):
            name, value = words.pop(0).split("=", 1)
            env[name] = value
        variables = {}
        targets = []
        for word in words[1:]:
            if re.match(r"^\w+=", word):
                name, value = word.split("=", 1)
                variables[name] = os.path.expandvars(value.replace("$HOME", self.home))
            else:
                targets.append(word)
        targets = targets or ["all"]
        if set(targets) <= RUN_TARGETS:
            print(f"  runs in the copy")
            result = self.shell(command, self.copy, env)
            if not self.failures.check(result.returncode == 0, where,
                                       f"exit status {result.returncode}: {result.stderr.decode(errors='replace')}"):
                return
            prefix = variables.get("PREFIX", "/usr/local")
            if "install" in targets:
                self.failures.check(os.access(os.path.join(prefix, "bin/kivra"), os.X_OK), where,
                                    f"no bin/kivra in {prefix}")
            if "uninstall" in targets:
                left = [os.path.join(d, n) for d, _, names in os.walk(prefix) for n in names]
                self.failures.check(not left, where, f"left in {prefix}: {left}")
            if "run" in targets:
                self.failures.check(DONE.encode("cp866") in result.stdout, where, "kivra did not say it formatted")
        else:
            print(f"  the target exists: make -n {' '.join(targets)}")
            dry = ["make", "-n"] + targets + [f"{k}={v}" for k, v in variables.items()]
            result = subprocess.run(dry, cwd=self.copy, env=env, stdin=subprocess.DEVNULL,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            self.failures.check(result.returncode == 0, where, result.stderr.decode(errors="replace").strip())

    def script_command(self, where, command, words):
        script = words[1] if words[0] == "python3" else words[0]
        path = os.path.join(self.copy, script)
        if not self.failures.check(os.path.isfile(path), where, f"{script} is no file of the checkout"):
            return
        if words[0] != "python3":
            self.failures.check(os.access(path, os.X_OK), where, f"{script} is not executable")
        if "--help" in words:
            print("  runs in the copy")
            result = self.shell(command, self.copy)
            self.failures.check(result.returncode == 0 and result.stdout, where,
                                f"exit status {result.returncode}, {len(result.stdout)} bytes of help")
        else:
            print("  the script exists")

    def generic_command(self, where, command, cwd):
        print("  runs in a scratch folder")
        # The recipes that decide whether a run failed must also say so.
        if '"$f"' in command:
            env = dict(self.env, f="prog.cpp")
            result = self.shell(command, self.folder(), env)
            self.failures.check((result.stdout, result.stderr) == (b"formatted prog.cpp\n", b""), where,
                                f"on a source: {result.stdout!r}, {result.stderr!r}")
            env["f"] = "nosuch.cpp"
            result = self.shell(command, self.folder(), env)
            self.failures.check((result.stdout, result.stderr) == (b"", b"kivra failed on nosuch.cpp\n"), where,
                                f"on a missing source: {result.stdout!r}, {result.stderr!r}")
            return
        result = self.shell(command, cwd)
        self.failures.check(result.returncode == 0 and not result.stderr, where,
                            f"exit status {result.returncode}, standard error: "
                            f"{result.stderr.decode(errors='replace')!r}")
        if "pelso2 failed" in command:
            folder = self.folder()
            os.mkdir(os.path.join(folder, "ids.txt"))
            result = self.shell(command, folder)
            self.failures.check((result.stdout, result.stderr) == (b"", b"pelso2 failed\n"), where,
                                f"when ids.txt cannot be written: {result.stdout!r}, {result.stderr!r}")

    def command(self, where, command, cwd):
        print(f"{where}: {command}")
        try:
            words = shlex.split(command)
        except ValueError:
            words = command.split()
        first = next((w for w in words if not re.match(r"^\w+=", w)), "")
        if first in ("make", "scripts/make"):
            self.make_command(where, command, words)
        elif first in ("sudo", "man"):
            print("  not run: it changes or reads the installed system")
            for deb in re.findall(r"kivra-pelso_([0-9.]+)_", command):
                self.failures.check(deb == self.version, where, f"names version {deb}, not {self.version}")
        elif first == "python3" or ("/" in first and not first.startswith(("build/", "./build/"))):
            self.script_command(where, command, words)
        else:
            self.generic_command(where, command, cwd)

    # --- sessions ----------------------------------------------------------

    def session(self, where, lines):
        steps = session_steps(lines)
        if steps and steps[0][0].startswith("kivra_all"):
            self.kivra_all_session(where, steps)
            return
        cwd = self.folder(with_source=False)
        for command, shown in steps:
            print(f"{where}: $ {command}")
            words = command.split()
            if words[0] == "cat" and len(words) == 2 and not os.path.exists(os.path.join(cwd, words[1])):
                with open(os.path.join(cwd, words[1]), "w", encoding="utf-8") as f:
                    f.write(shown)
            result = self.shell(command, cwd, merge=True)
            text = result.stdout.decode("cp866" if words[0] in PROGRAMS else "utf-8", errors="replace")
            self.failures.check(text == shown, where, f"$ {command} printed\n{text}\nnot\n{shown}")

    def kivra_all_session(self, where, steps):
        cwd = self.folder(with_source=False)
        for name in ("main.cpp", "src/test1.cpp", "src/test2.cpp"):
            write(os.path.join(cwd, name), b"int x;\n")
        for command, shown in steps:
            print(f"{where}: $ {command}")
            result = self.run_kivra_all(command, cwd)
            text = result.stdout.decode(errors="replace")
            self.failures.check(sorted(text.splitlines()) == sorted(shown.splitlines()), where,
                                f"$ {command} printed\n{text}\nnot (in any order)\n{shown}")

    def run_kivra_all(self, command, cwd, merge=True):
        self.failures.check(self.kivra_all is not None, "kivra_all", "used before the block that defines it")
        return self.shell((self.kivra_all or "") + "\n" + command, cwd, merge=merge)

    # --- the many-files function on folders of its own -------------------------

    def kivra_all_cases(self):
        where = "kivra_all"
        print(f"{where}: on folders of its own")
        # Two files that would share an output: both are named and nothing
        # is formatted, not even the files that share nothing.
        cwd = self.folder(with_source=False)
        for name in ("a/prog.cpp", "a/prox.cpp", "b/prog.cpp", "c.cpp"):
            write(os.path.join(cwd, name), b"int x;\n")
        result = self.run_kivra_all("kivra_all -n2", cwd, merge=False)
        self.failures.check(result.returncode == 1, where, f"a clash: exit status {result.returncode}")
        self.failures.check(result.stdout == b"", where, f"a clash: standard output {result.stdout!r}")
        self.failures.check(
            result.stderr == "kivra_all: these files would write the same output; nothing was formatted:\n"
                             "  ./a/pro~.cpp: ./a/prog.cpp ./a/prox.cpp\n".encode(), where,
            f"a clash: standard error {result.stderr.decode(errors='replace')!r}")
        made = sorted(p for p in all_files(cwd) if "~" in p)
        self.failures.check(not made, where, f"a clash, and yet written: {made}")

        # No clash: every file formatted in its own folder, each message after
        # its file's name; a file that fails makes the status 1. Names with a
        # "~" (an earlier output, a backup) are no sources.
        cwd = self.folder(with_source=False)
        for name in ("a/prog.cpp", ".hidden.cpp", "b/x.tar.c", "b/sp ace.cc", "d/prog.cpp", "c~.cpp", "e.cpp~"):
            write(os.path.join(cwd, name), b"int x;\n")
        os.makedirs(os.path.join(cwd, "d/pro~.cpp"))
        result = self.run_kivra_all("kivra_all -n2", cwd, merge=False)
        self.failures.check(result.returncode == 1, where, f"a file that fails: exit status {result.returncode}")
        expected = sorted(["./.hidden.cpp: Файл отформатирован!", "./a/prog.cpp: Файл отформатирован!",
                           "./b/sp ace.cc: Файл отформатирован!", "./b/x.tar.c: Файл отформатирован!",
                           "./d/prog.cpp: Файл pro~.cpp не открывается ..."])
        lines = sorted(result.stdout.decode(errors="replace").splitlines())
        self.failures.check(lines == expected, where, f"messages {lines}, not {expected}")
        self.failures.check(result.stderr == b"", where, f"standard error {result.stderr!r}")
        made = sorted(p for p in all_files(cwd) if "~" in p)
        self.failures.check(made == ["./.hidde~.cpp", "./a/pro~.cpp", "./b/sp ac~.cc", "./b/~.tar.c", "./c~.cpp",
                                     "./e.cpp~"], where, f"files with a ~: {made}")
        for output in ("a/pro~.cpp", "b/~.tar.c"):
            path = os.path.join(cwd, output)
            with open(path, "rb") if os.path.exists(path) else open(os.devnull, "rb") as f:
                self.failures.check(f.read() == b"int x;\r\n", where, f"{output} is not the formatted source")

        # Nothing to format is no success either.
        result = self.run_kivra_all("kivra_all", self.folder(with_source=False), merge=False)
        self.failures.check(result.returncode == 1 and b"no C or C++ file" in result.stderr, where,
                            f"no file: exit status {result.returncode}, {result.stderr!r}")

    # --- the documents ---------------------------------------------------------

    def run(self):
        self.copy_checkout()
        for document in DOCUMENTS:
            for language, line, lines in code_blocks(os.path.join(self.source, document)):
                where = f"{document}:{line}"
                if language == "console":
                    self.session(where, lines)
                elif language == "bash" and any(l.startswith("kivra_all()") for l in lines):
                    self.kivra_all = "\n".join(lines)
                    self.kivra_all_cases()
                elif language in ("sh", "bash"):
                    cwd = self.folder()
                    for command in shell_commands(lines):
                        self.command(where, command, cwd)
        self.failures.check(self.kivra_all is not None, "README.md", "no block defines kivra_all")
        if self.failures.messages:
            print(f"\n{len(self.failures.messages)} failures:")
            for message in self.failures.messages:
                print(message.split("\n")[0])
            return 1
        print("every command of the documents works as shown")
        return 0


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def all_files(folder):
    return ["./" + os.path.relpath(os.path.join(d, n), folder) for d, _, names in os.walk(folder) for n in names]


def main():
    source = os.path.abspath(sys.argv[1])
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    if missing:
        print(f"SKIPPED: not installed: {' '.join(missing)}")
        return 77
    with tempfile.TemporaryDirectory(prefix="kivra-docs.") as scratch:
        return Docs(source, scratch).run()


if __name__ == "__main__":
    sys.exit(main())
