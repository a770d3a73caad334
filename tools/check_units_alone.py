#!/usr/bin/env python3
"""Checks that source files compile on their own, outside their unity batch.

A unity batch (cmake/Halyard.cmake) compiles up to eight files as one unit, so a file that uses a
header without including it still builds when an earlier member of its batch includes it; the
same file breaks a build without batches, or with other neighbours. This compiles each file
alone, syntax only (`-fsyntax-only`, no code, no objects), with the flags its batch is compiled
with, read from the build folder's compile_commands.json.

Usage: check_units_alone.py [--build DIR] [--jobs N] [--compiler CXX] [--all | --since REV | FILE...]
  --all        every source file the build compiles (generated ones included) and every header
               under lib/, tests/ and projects/ on its own
  --since REV  the sources and headers changed since REV, and the sources that include a changed
               header directly (up to 40 a header); without a mode this is the default, REV being
               the merge base with origin/main (or main) on a branch, the first parent on main
  FILE...      just those files (a file outside the tree is compiled with the flags of the source
               given by --flags-of)
Exit status 1, with each failing file and its first errors, when a file does not compile alone.
"""

import argparse
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys

SOURCE_SUFFIXES = (".cpp", ".cc")
HEADER_SUFFIXES = (".h", ".hpp")
TREE_FOLDERS = ("lib", "tests", "projects", "bench")
UNITY_MEMBER = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
# Flags that name the batch's outputs or its precompiled header; a lone syntax check needs none.
DROP_WITH_VALUE = {"-o", "-MT", "-MF", "-MQ"}
DROP_ALONE = {"-c", "-MD", "-MMD", "-Winvalid-pch"}
ERROR_LINES = 12
MAX_INCLUDERS = 40


def parse_args(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/debug")
    parser.add_argument("--root", default=None, help="repository root (default: this script's)")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    mode = parser.add_mutually_exclusive_group()
    mode.add_argument("--all", action="store_true")
    mode.add_argument("--since", default=None)
    parser.add_argument("--flags-of", default=None)
    parser.add_argument("--compiler", default=None,
                        help="compile with this compiler in place of the build's (e.g. g++)")
    parser.add_argument("files", nargs="*")
    return parser.parse_args(argv)


def command_arguments(entry):
    if "arguments" in entry:
        return list(entry["arguments"])
    return shlex.split(entry["command"])


def syntax_command(arguments, source):
    """The compile command of a batch turned into a syntax check of `source` alone."""
    result = []
    skip = False
    batch_source = arguments[-1]
    for index, argument in enumerate(arguments):
        if skip:
            skip = False
            continue
        if argument in DROP_WITH_VALUE:
            skip = True
            continue
        if argument in DROP_ALONE or argument == batch_source and index == len(arguments) - 1:
            continue
        # A precompiled header: -include <...cmake_pch.hxx> (GCC), -Xclang -include-pch <...>.
        if argument == "-include" and index + 1 < len(arguments) and \
                "cmake_pch" in arguments[index + 1]:
            skip = True
            continue
        # clang's form passes each word through its own -Xclang: "-Xclang -include-pch -Xclang
        # <pch>", so a -Xclang before the header's path goes with it.
        if argument == "-Xclang" and index + 1 < len(arguments) and \
                (arguments[index + 1] in ("-include-pch", "-include") or
                 "cmake_pch" in arguments[index + 1]):
            skip = True
            continue
        if "cmake_pch" in argument:
            continue
        result.append(argument)
    if source.endswith(HEADER_SUFFIXES):
        # A header alone: as C++, and its #pragma once is no news.
        result += ["-x", "c++", "-Wno-pragma-once-outside-header"]
    return result + ["-fsyntax-only", source]


def include_folders(arguments, directory):
    folders = []
    for index, argument in enumerate(arguments):
        value = None
        if argument.startswith("-I") and len(argument) > 2:
            value = argument[2:]
        elif argument in ("-I", "-isystem", "-iquote") and index + 1 < len(arguments):
            value = arguments[index + 1]
        if value is not None:
            folders.append(os.path.normpath(os.path.join(directory, value)))
    return folders


def unit_table(build):
    """{source file: (compile arguments of the unit it is compiled in, working folder)}."""
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as listing:
        entries = json.load(listing)
    table = {}
    for entry in entries:
        directory = entry["directory"]
        arguments = command_arguments(entry)
        path = os.path.normpath(os.path.join(directory, entry["file"]))
        members = []
        if os.path.basename(os.path.dirname(path)).endswith("_unity"):
            with open(path, encoding="utf-8") as batch:
                members = UNITY_MEMBER.findall(batch.read())
        if not members:
            table.setdefault(path, (arguments, directory))
            continue
        folders = include_folders(arguments, directory)
        for member in members:
            for folder in folders:
                candidate = os.path.join(folder, member)
                if os.path.isfile(candidate):
                    table.setdefault(os.path.normpath(candidate), (arguments, directory))
                    break
    return table


def tree_files(root, suffixes):
    found = []
    for top in TREE_FOLDERS:
        for folder, _, names in os.walk(os.path.join(root, top)):
            found += [os.path.join(folder, name) for name in names if name.endswith(suffixes)]
    return sorted(found)


# The include lines of each source read so far.
INCLUDED = {}
INCLUDE_LINE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]', re.MULTILINE)


def includes_header(source, header):
    """Whether `source` includes `header` directly, by a path that ends with the header's
    folder and name or, beside it, by its name alone."""
    names = INCLUDED.get(source)
    if names is None:
        try:
            with open(source, encoding="utf-8", errors="replace") as text:
                names = INCLUDE_LINE.findall(text.read())
        except OSError:
            names = []
        INCLUDED[source] = names
    base = os.path.basename(header)
    beside = os.path.dirname(source) == os.path.dirname(header)
    for name in names:
        if name == base and beside:
            return True
        if "/" in name and header.endswith(os.sep + name.replace("/", os.sep)):
            return True
    return False


def header_flags(header, table):
    """Flags for a header: those of a unit that includes it (the nearest in the tree first),
    else those of a unit in its folder, or nearest above it. A folder's units may be built with
    different flags (a Qt program's window beside plain units, a test that needs generated
    headers), so an includer's flags are the ones the header is known to compile with."""
    folder = os.path.dirname(header)
    parts = folder.split(os.sep)

    def closeness(source):
        shared = 0
        for mine, theirs in zip(parts, os.path.dirname(source).split(os.sep)):
            if mine != theirs:
                break
            shared += 1
        return -shared, source

    for source in sorted(table, key=closeness):
        if includes_header(source, header):
            return table[source]
    by_folder = {}
    for source, flags in table.items():
        by_folder.setdefault(os.path.dirname(source), flags)
    while folder and folder != os.path.dirname(folder):
        if folder in by_folder:
            return by_folder[folder]
        prefix = folder + os.sep
        for source, flags in table.items():
            if source.startswith(prefix):
                return flags
        folder = os.path.dirname(folder)
    return None


def git(root, *arguments):
    result = subprocess.run(["git", "-C", root, *arguments], capture_output=True, text=True)
    return result.stdout.strip() if result.returncode == 0 else None


def default_base(root):
    """The merge base with main on a branch; the first parent on main itself; None without one."""
    head = git(root, "rev-parse", "HEAD")
    if head is None:
        return None
    for main in ("origin/main", "main"):
        main_head = git(root, "rev-parse", "--verify", "--quiet", main)
        if main_head and main_head != head:
            base = git(root, "merge-base", "HEAD", main)
            if base and base != head:
                return base
    return git(root, "rev-parse", "--verify", "--quiet", "HEAD^1")


def changed_files(root, base):
    listed = git(root, "diff", "--name-only", "--diff-filter=AMR", base, "--")
    untracked = git(root, "ls-files", "--others", "--exclude-standard")
    names = (listed or "").splitlines() + (untracked or "").splitlines()
    return sorted({os.path.normpath(os.path.join(root, name)) for name in names if name})


def includers(root, headers):
    """Sources under the tree that include one of `headers` directly, by its include path. A
    header that more than MAX_INCLUDERS sources include (a helper nearly every test uses) is
    checked alone only: its includers would be most of a build."""
    if not headers:
        return []
    spellings = {}
    for header in headers:
        relative = os.path.relpath(header, root).split(os.sep)
        if len(relative) > 1:
            spellings["/".join(relative[1:])] = []
    pattern = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]', re.MULTILINE)
    for source in tree_files(root, SOURCE_SUFFIXES):
        with open(source, encoding="utf-8", errors="replace") as text:
            for name in set(pattern.findall(text.read())):
                if name in spellings:
                    spellings[name].append(source)
    found = set()
    for name, sources in sorted(spellings.items()):
        if len(sources) > MAX_INCLUDERS:
            print(f"check_units_alone: {name} has {len(sources)} includers; checked alone only")
        else:
            found.update(sources)
    return sorted(found)


def check(job):
    source, arguments, directory, compiler = job
    command = syntax_command(arguments, source)
    if compiler:
        command[0] = compiler
    result = subprocess.run(command, cwd=directory, capture_output=True, text=True)
    if result.returncode == 0:
        return source, None
    lines = [line for line in result.stderr.splitlines() if line.strip()]
    errors = [line for line in lines if "error" in line]
    return source, "\n".join((errors or lines)[:ERROR_LINES])


def main(argv):
    options = parse_args(argv)
    root = os.path.abspath(options.root or os.path.join(os.path.dirname(__file__), ".."))
    build = os.path.abspath(options.build if os.path.isabs(options.build)
                            else os.path.join(root, options.build))
    table = unit_table(build)

    jobs = []
    unknown = []
    if options.files:
        fixed = None
        if options.flags_of:
            fixed = table.get(os.path.abspath(options.flags_of))
            if fixed is None:
                print(f"{options.flags_of}: not compiled by {build}", file=sys.stderr)
                return 2
        for name in options.files:
            path = os.path.abspath(name)
            flags = fixed or table.get(path) or \
                (header_flags(path, table) if path.endswith(HEADER_SUFFIXES) else None)
            if flags is None:
                unknown.append(path)
            else:
                jobs.append((path, *flags))
    else:
        if options.all:
            sources = sorted(table)
            headers = tree_files(root, HEADER_SUFFIXES)
        else:
            base = options.since or default_base(root)
            if base is None:
                print("check_units_alone: no earlier commit to compare with; checking all")
                sources = sorted(table)
                headers = tree_files(root, HEADER_SUFFIXES)
            else:
                changed = [name for name in changed_files(root, base) if os.path.isfile(name)]
                headers = [name for name in changed if name.endswith(HEADER_SUFFIXES)]
                sources = sorted({name for name in changed if name.endswith(SOURCE_SUFFIXES)} |
                                 set(includers(root, headers)))
        for source in sources:
            if source in table:
                jobs.append((source, *table[source]))
        for header in headers:
            flags = header_flags(header, table)
            if flags is not None:
                jobs.append((header, *flags))
        # Sources this build does not compile (the fuzzing targets, another build's programs) are
        # left to the build that does.

    # The fuzzing targets (built as corpus replays in the Debug build) take libFuzzer's headers,
    # which only clang ships: another compiler leaves them to clang's check.
    if options.compiler and "clang" not in os.path.basename(options.compiler):
        fuzz = os.path.join(root, "fuzz") + os.sep
        jobs = [job for job in jobs if not job[0].startswith(fuzz)]
    jobs = [(*job, options.compiler) for job in jobs]
    failures = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, options.jobs)) as pool:
        for source, errors in pool.map(check, jobs):
            if errors is not None:
                failures.append((source, errors))
    for path in unknown:
        print(f"{os.path.relpath(path, root)}: no compile command in {build}", file=sys.stderr)
    for source, errors in sorted(failures):
        print(f"{os.path.relpath(source, root)}: does not compile on its own\n{errors}\n")
    print(f"check_units_alone: {len(jobs)} files, {len(failures)} do not compile on their own")
    return 1 if failures or unknown else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
