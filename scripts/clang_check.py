#!/usr/bin/env python3
"""Compiles every source of a build with Clang, syntax only, warnings as errors.

The phone toolchain is Clang while the desktop build is usually GCC: this keeps the tree
building under both without paying for a second full build. The compile commands come from the
build's compile_commands.json, so each file sees exactly its own defines and include folders.
A target's precompiled header is built once for Clang and shared by its files, as in a real
Clang build; a GCC build's own .gch files are never read.

    scripts/clang_check.py BUILD_DIR [--compiler clang++] [--jobs N]
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import shlex
import shutil
import subprocess
import sys
import tempfile

CANDIDATES = ["clang++", "clang++-14", "clang++-15", "clang++-16", "clang++-17", "clang++-18"]
STRICT = ["-Wall", "-Wextra", "-Werror"]


def find_compiler(asked):
    if asked:
        found = shutil.which(asked)
        return found
    for name in CANDIDATES:
        found = shutil.which(name)
        if found:
            return found
    return None


def split_command(entry):
    if "arguments" in entry:
        return list(entry["arguments"])
    return shlex.split(entry["command"])


def parse(entry):
    """The flags that shape parsing, and the precompiled header the file is built with (or None).

    Dropped: the compiler, output and -c (replaced), and every way either compiler has of pulling
    in a precompiled header, since the header is rebuilt here for Clang."""
    args = split_command(entry)[1:]
    source = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
    flags, pch = [], None
    i = 0
    while i < len(args):
        a = args[i]
        nxt = args[i + 1] if i + 1 < len(args) else None
        if a in ("-o", "-MF", "-MT", "-MQ"):
            i += 2
            continue
        if a in ("-c", "-Winvalid-pch", "-fpch-instantiate-templates", "-MD", "-MMD"):
            i += 1
            continue
        if a == "-include" and nxt and nxt.endswith("cmake_pch.hxx"):
            pch = nxt
            i += 2
            continue
        if a == "-Xclang" and nxt in ("-include-pch", "-include", "-emit-pch"):
            # CMake's Clang form: -Xclang -include-pch -Xclang FILE / -Xclang -include -Xclang FILE.
            if nxt == "-include" and i + 3 < len(args) and args[i + 3].endswith("cmake_pch.hxx"):
                pch = args[i + 3]
            i += 2 if nxt == "-emit-pch" else 4
            continue
        if os.path.realpath(os.path.join(entry["directory"], a)) == source:
            i += 1
            continue
        flags.append(a)
        i += 1
    return source, flags, pch


def run(command, cwd):
    done = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return done.returncode, done.stdout


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build_dir")
    parser.add_argument("--compiler", help="the Clang to use (default: the first clang++ on PATH)")
    parser.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)))
    opts = parser.parse_args()

    compiler = find_compiler(opts.compiler)
    if not compiler:
        print("clang_check: no clang++ found on PATH (tried %s); install the clang package "
              "(scripts/install-deps.sh lists it)" % ", ".join([opts.compiler] if opts.compiler else CANDIDATES))
        return 1

    database = os.path.join(opts.build_dir, "compile_commands.json")
    try:
        with open(database) as f:
            entries = json.load(f)
    except OSError as e:
        print("clang_check: cannot read %s (%s); configure with CMAKE_EXPORT_COMPILE_COMMANDS" % (database, e))
        return 1

    units, seen = [], set()
    for entry in entries:
        source, flags, pch = parse(entry)
        # The precompiled header's own translation unit is rebuilt below, per flag set.
        if source.endswith("cmake_pch.hxx.cxx") or source in seen:
            continue
        seen.add(source)
        units.append((source, entry["directory"], flags, pch))

    scratch = tempfile.mkdtemp(prefix="clang_check.")
    try:
        # One Clang precompiled header per header and flag set: the same sharing a real build has.
        headers = {}
        for source, cwd, flags, pch in units:
            if pch:
                key = (pch, tuple(flags))
                if key not in headers:
                    digest = hashlib.sha1(repr(key).encode()).hexdigest()[:12]
                    headers[key] = (os.path.join(scratch, digest + ".pch"), cwd)

        failures = []

        def build_header(key):
            (header, flags), (out, cwd) = key, headers[key]
            # As CMake does it: the header comes in through -include, never as the main file,
            # where its `#pragma GCC system_header` would be an error.
            main_file = out + ".hxx"
            open(main_file, "w").close()
            return key, run([compiler, *flags, *STRICT, "-x", "c++-header", "-Xclang", "-include", "-Xclang",
                             header, "-Xclang", "-emit-pch", "-fpch-instantiate-templates", "-o", out, main_file],
                            cwd)

        def check(unit):
            source, cwd, flags, pch = unit
            include = []
            if pch:
                out, _ = headers[(pch, tuple(flags))]
                if os.path.exists(out):
                    include = ["-Xclang", "-include-pch", "-Xclang", out]
                include += ["-Xclang", "-include", "-Xclang", pch]
            return source, run([compiler, *flags, *STRICT, *include, "-fsyntax-only", source], cwd)

        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, opts.jobs)) as pool:
            for (header, _), (code, output) in pool.map(build_header, list(headers)):
                if code != 0:
                    failures.append((header, output))
            for source, (code, output) in pool.map(check, units):
                if code != 0 or output.strip():
                    failures.append((source, output))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)

    for name, output in failures:
        print("---- %s" % name)
        print(output.rstrip())
    version = subprocess.run([compiler, "--version"], stdout=subprocess.PIPE, text=True).stdout.splitlines()[0]
    print("clang_check: %d of %d files fail under %s" % (len(failures), len(units), version))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
