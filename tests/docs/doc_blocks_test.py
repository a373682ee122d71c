#!/usr/bin/env python3
"""Runs every fenced block of the README and of docs/*.md, as a reader would.

Each document's blocks run in order in one working folder of their own, with
the build's tools first on the PATH and its library on LD_LIBRARY_PATH. The
info string after the fence says what a block is (docs/layout.md tells the
convention):

  sh        a transcript: `$ COMMAND` lines (a line ending in a backslash
            goes on in the next), each followed by its exact output, standard
            error included; `$?` is the status of the command before. `$ cat FILE` of a FILE that does not exist yet
            shows a file the reader has: the test writes it.
  c, cpp    a whole program: compiled with warnings as errors against the
            build's library, run, and its exit status must be 0.
  sql       input to the sqlite3 shell, which stops at the first error (and
            prints it).
  sql postgresql
            input to psql, connected as the superuser postgres to a
            PostgreSQL server of the test's own (tests/postgresql/
            test_servers.sh, started at the first such block), which stops
            at the first error (and prints it); the spaces psql ends its
            table headers with are not compared.
  python    a script, or doctest examples (`>>> `), run in the Python
            package's virtual environment.
  text output
            the exact output of the c, cpp, sql or python block just before
            it; a program block without one must print nothing.
  no-run    (after the language) a block that is not run: one that needs
            root, a desktop, a server or hours. `install:COMPONENT` blocks
            are the README's install routes, which scripts/install-routes.sh
            runs as root.

The SQLite extension is loaded from the build wherever a block names one of
its installed paths. Any other block fails the test: it must be run or
marked. Without --pg-config (a build without the PostgreSQL extension),
the postgresql blocks are left out, and once every other block has passed
the test says so and exits with 77, which ctest counts as skipped.

  doc_blocks_test.py --tools DIR --include DIR --cc CC --cxx CXX
                     --sqlite-extension PATH --python PYTHON
                     [--pg-config PG_CONFIG --build-dir DIR --pg-servers test_servers.sh]
                     DOCUMENT|FOLDER...
"""
import argparse
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

FENCE = re.compile(r"^(\s*)(```+)(.*)$")
INSTALLED_EXTENSION = re.compile(r"/usr(?:/local)?/lib(?:/[\w-]+)?/sqlite3/vantok\b")
TIMEOUT = 120
PROGRAMS = ("c", "cpp", "sql", "python")
SKIPPED = 77
# Starts a server with test_servers.sh, says so on a line of its own, and
# stops it once its standard input closes: when the test ends, however it
# ends. A server that does not start ends it with the server's own error.
SERVER_SCRIPT = """set -euo pipefail
fail() { echo "$*" >&2; exit 1; }
source "$1"
trap stop_servers EXIT
stage_postgresql
start_server docs
echo started
read -r _ || true
"""


class Block:
    def __init__(self, path, line, info, text):
        self.path, self.line, self.text = path, line, text
        words = info.split()
        self.language = words[0] if words else ""
        self.flags = words[1:]

    def where(self):
        return f"{self.path}:{self.line}"

    def skipped(self):
        return "no-run" in self.flags or any(f.startswith("install:") for f in self.flags)

    def is_output(self):
        return self.language == "text" and "output" in self.flags

    def is_postgresql(self):
        return self.language == "sql" and "postgresql" in self.flags


def blocks_of(path):
    blocks, lines = [], open(path, encoding="utf-8").read().split("\n")
    i = 0
    while i < len(lines):
        match = FENCE.match(lines[i])
        if not match:
            i += 1
            continue
        indent, fence, info = match.groups()
        start, body = i + 1, []
        i += 1
        while i < len(lines) and lines[i].strip() != fence:
            body.append(lines[i][len(indent):] if lines[i].startswith(indent) else lines[i])
            i += 1
        if i == len(lines):
            raise SystemExit(f"{path}:{start}: a block that is never closed")
        blocks.append(Block(path, start, info, "\n".join(body) + "\n"))
        i += 1
    return blocks


class PostgresqlServer:
    """A PostgreSQL server of the test's own, running the build's extension."""

    def __init__(self, args, env):
        self.work = tempfile.mkdtemp(prefix="doc-blocks-postgresql-")
        server_env = dict(env, pg_config=args.pg_config, build_dir=os.path.abspath(args.build_dir), work=self.work)
        self.process = subprocess.Popen(["bash", "-c", SERVER_SCRIPT, "bash", os.path.abspath(args.pg_servers)],
                                        env=server_env, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        if self.process.stdout.readline() != b"started\n":
            self.process.wait()
            shutil.rmtree(self.work)
            raise SystemExit("FAIL: the PostgreSQL server for the documentation's blocks did not start "
                             f"(exit status {self.process.returncode}); its error is above")
        self.socket = os.path.join(self.work, "docs")

    def stop(self):
        self.process.stdin.close()
        self.process.wait()
        shutil.rmtree(self.work)


class Runner:
    def __init__(self, args):
        for name in ("tools", "include", "python"):
            setattr(args, name, os.path.abspath(getattr(args, name)))
        self.args = args
        self.extension = os.path.splitext(os.path.abspath(args.sqlite_extension))[0]
        tools = args.tools
        self.env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8",
                        PATH=tools + os.pathsep + os.environ.get("PATH", ""),
                        LD_LIBRARY_PATH=tools)
        self.failures = []
        self.postgresql = None  # the server, started at the first postgresql block
        self.postgresql_left_out = []

    def fail(self, block, message):
        self.failures.append(f"{block.where()}: {message}")

    def run(self, command, folder, **kwargs):
        return subprocess.run(command, cwd=folder, env=self.env, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, timeout=TIMEOUT, **kwargs)

    def compare(self, block, what, shown, got):
        if shown != got:
            self.fail(block, f"{what} printed\n{indent(got)}\n  instead of\n{indent(shown)}")

    def transcript(self, block, folder):
        commands, current = [], None
        for line in block.text.rstrip("\n").split("\n"):
            if current is not None and current["command"].endswith("\\"):
                current["command"] += "\n" + line
            elif line.startswith("$ "):
                current = {"command": line[2:], "output": []}
                commands.append(current)
            elif current is None:
                return self.fail(block, f"a sh block starts with `$ COMMAND` or is marked no-run: {line!r}")
            else:
                current["output"].append(line)
        status = 0  # the last command's, which `$?` gives the next one
        for entry in commands:
            command = INSTALLED_EXTENSION.sub(self.extension, entry["command"])
            shown = "".join(line + "\n" for line in entry["output"])
            words = shlex.split(command) if "\n" not in command else []
            fixture = os.path.join(folder, words[1]) if len(words) == 2 and words[0] == "cat" else None
            if fixture and not os.path.exists(fixture):
                os.makedirs(os.path.dirname(fixture), exist_ok=True)
                with open(fixture, "w", encoding="utf-8") as f:
                    f.write(shown)
                continue
            result = self.run(["bash", "-c", f"(exit {status}); {command}"], folder)
            status = result.returncode
            self.compare(block, f"`{entry['command']}`", shown, result.stdout.decode("utf-8", "replace"))

    def program(self, block, folder, output):
        source = os.path.join(folder, f"block{block.line}.{block.language}")
        binary = source + ".bin"
        with open(source, "w", encoding="utf-8") as f:
            f.write(block.text)
        compiler = [self.args.cc, "-std=gnu11"] if block.language == "c" else [self.args.cxx, "-std=c++20"]
        built = self.run(compiler + ["-Wall", "-Wextra", "-Wpedantic", "-Werror", "-I", self.args.include,
                                     source, "-o", binary, "-L", self.args.tools, "-lVantok"], folder)
        if built.returncode != 0:
            return self.fail(block, "does not compile cleanly:\n" + indent(built.stdout.decode()))
        self.finish(block, "the program", self.run([binary], folder), output)

    def finish(self, block, what, result, output, status_shown=False):
        got = result.stdout.decode("utf-8", "replace")
        if result.returncode != 0 and not status_shown:
            return self.fail(block, f"{what} exited with {result.returncode}:\n{indent(got)}")
        self.compare(block, what, output.text if output else "", got)

    def sql(self, block, folder, output):
        result = self.run(["sqlite3", "-bail"], folder, input=INSTALLED_EXTENSION.sub(self.extension, block.text).encode())
        # An error is part of what the shell prints, and ends the input there.
        self.finish(block, "sqlite3", result, output, status_shown=True)

    def psql(self, block, folder, output):
        if not self.args.pg_config:
            self.postgresql_left_out.append(block.where())
            return
        if self.postgresql is None:
            self.postgresql = PostgresqlServer(self.args, self.env)
        result = self.run(["psql", "-X", "-v", "ON_ERROR_STOP=1", "-h", self.postgresql.socket,
                           "-U", "postgres", "-d", "postgres"], folder, input=block.text.encode())
        # As in the sqlite3 shell: an error is part of what psql prints, and
        # ends the input there. psql pads a table's header to its columns'
        # width, with spaces at the end of the line that the document does
        # not keep: they are not compared.
        result.stdout = re.sub(rb" +\n", b"\n", result.stdout)
        self.finish(block, "psql", result, output, status_shown=True)

    def python(self, block, folder, output):
        if ">>> " in block.text:
            runner = ("import doctest, sys\n"
                      "test = doctest.DocTestParser().get_doctest(sys.stdin.read(), {}, 'block', None, 0)\n"
                      "sys.exit(doctest.DocTestRunner().run(test).failed)\n")
            result = self.run([self.args.python, "-c", runner], folder, input=block.text.encode())
        else:
            result = self.run([self.args.python, "-"], folder, input=block.text.encode())
        self.finish(block, "python", result, output)

    def document(self, path):
        blocks = blocks_of(path)
        with tempfile.TemporaryDirectory(prefix="doc-blocks-") as folder:
            for i, block in enumerate(blocks):
                after = blocks[i + 1] if i + 1 < len(blocks) else None
                output = after if after and after.is_output() and not after.skipped() else None
                if block.is_output():
                    before = blocks[i - 1] if i > 0 else None
                    if not before or not (before.skipped() or before.language in PROGRAMS):
                        self.fail(block, "an output block follows no c, cpp, sql or python block")
                    continue
                if block.skipped():
                    continue
                try:
                    if block.language == "sh":
                        self.transcript(block, folder)
                    elif block.language in ("c", "cpp"):
                        self.program(block, folder, output)
                    elif block.is_postgresql():
                        self.psql(block, folder, output)
                    elif block.language == "sql":
                        self.sql(block, folder, output)
                    elif block.language == "python":
                        self.python(block, folder, output)
                    else:
                        self.fail(block, f"a ```{block.language} block is not run: mark it no-run")
                except subprocess.TimeoutExpired as e:
                    self.fail(block, f"still running after {TIMEOUT} s: {e.cmd}")
        return len(blocks)


def indent(text):
    return "\n".join("    " + line for line in text.rstrip("\n").split("\n"))


def main():
    parser = argparse.ArgumentParser()
    for option in ("--tools", "--include", "--cc", "--cxx", "--sqlite-extension", "--python"):
        parser.add_argument(option, required=True)
    for option in ("--pg-config", "--build-dir", "--pg-servers"):
        parser.add_argument(option)
    parser.add_argument("documents", nargs="+")
    args = parser.parse_args()
    if args.pg_config and not (args.build_dir and args.pg_servers):
        parser.error("--pg-config needs --build-dir and --pg-servers")
    runner = Runner(args)
    documents = []
    for path in args.documents:
        if os.path.isdir(path):
            documents += sorted(os.path.join(path, name) for name in os.listdir(path) if name.endswith(".md"))
        else:
            documents.append(path)
    try:
        for path in documents:
            print(f"{path}: {runner.document(path)} blocks")
    finally:
        if runner.postgresql:
            runner.postgresql.stop()
    for failure in runner.failures:
        print(f"FAIL {failure}", file=sys.stderr)
    if runner.failures:
        sys.exit(1)
    if runner.postgresql_left_out:
        print("PostgreSQL blocks not run, as the build has no PostgreSQL extension: "
              + ", ".join(runner.postgresql_left_out), file=sys.stderr)
        sys.exit(SKIPPED)


if __name__ == "__main__":
    main()
