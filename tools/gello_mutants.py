#!/usr/bin/env python3
"""Shows that the GELLO rule generator's test, the tests of the walks over deep values, the
literal tables and the tuple table find the faults they guard against.

Copies the source tree (as it stands, uncommitted changes included) to a scratch folder, builds
gello_tests there in a build folder of its own (configured as scripts/build.sh configures a Debug
build, so the compiler cache serves what is unchanged), checks that the mutants' tests pass on the
unchanged copy, then plants each fault below one at a time, rebuilds only what it touches, runs
the mutant's test (the generator's, unless it names another) and puts the file back. A fault the
test finds is killed; one it passes survives. Prints a table, mutant by mutant, and fails when a
fault survives that is not listed as one no input can show (with the reason), or when the
unchanged copy fails.

  tools/gello_mutants.py [--jobs N] [--only NAME ...] [--keep] [--scratch DIR]

Run before a change to the GELLO machine ends, and by CTest under the label "mutants" (outside the
default run: it builds a tree of its own and takes minutes).
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
TEST_REGEX = r"^GelloRuleGenerator\."
# The walks over values nested a hundred thousand deep, on a 1 MB stack.
DEEP_VALUES = r"^GelloDeepValues\."
# The literal tables: collection and tuple literals read back wherever they stand.
LITERAL_TABLES = r"^GelloLiteralArguments\."
# The tuple table: tuples read by their parts' names through every declared type.
TUPLE_NAMES = r"^GelloTupleNames\."
# The fold-against-the-run rows of tuples within tuples, constant lets of tuples and empty
# collections of a declared class.
TUPLE_ROWS = r"^GelloFoldNulls\.TuplesAndEmptyCollections"


@dataclass
class Mutant:
    name: str
    kind: str
    path: str
    old: str
    new: str
    # Why no input the generator can draw shows the fault, when none does; empty when one must.
    survives: str = ""
    # The tests that must find it.
    tests: str = TEST_REGEX


MUTANTS = [
    # A body, an element or a statistic's operand a limit made undefined, answered as a value.
    Mutant("select-failed-body-false", "undefined body answered as a value",
           "lib/gello/GelloVMCollections.cpp",
           "    if (failed) return false;\n    if (body == rtti_true) {",
           "    if (failed) failed = nullptr;\n    if (body == rtti_true) {"),
    Mutant("forall-failed-body-passed-over", "undefined body answered as a value",
           "lib/gello/GelloVMCollections.cpp",
           "      case TGelloBodyFalse::Failed:\n        if (!failed) failed = std::move(bodyFailed);\n"
           "        return true;",
           "      case TGelloBodyFalse::Failed:\n        return true;"),
    Mutant("exists-failed-body-passed-over", "undefined body answered as a value",
           "lib/gello/GelloVMCollections.cpp",
           "    if (bodyFailed && !failed) failed = std::move(bodyFailed);\n",
           ""),
    Mutant("statistic-skips-failed-operand", "undefined statistic operand answered as a value",
           "lib/ocl/ebOCLCollection.cpp",
           "  OCLRaiseIfFailed(item);\n  // A plain Real or Integer",
           "  // A plain Real or Integer"),
    Mutant("flatten-failed-inner-as-empty", "undefined element answered as a value",
           "lib/gello/GelloVMCollections.cpp",
           "      OCLRaiseIfFailed(element.get());\n      if (!FlattenGelloInto(",
           "      if (!FlattenGelloInto("),
    Mutant("native-call-failed-operand-passed", "undefined receiver or argument answered as a value",
           "lib/gello/GelloVMCalls.cpp",
           "  if (failed && !logic) {",
           "  if (failed && !logic && false) {"),
    # An absorbing case of three-valued logic lost, or applied where it does not decide.
    Mutant("false-and-failed-answered-failed", "absorbing case lost",
           "lib/gello/GelloFailed.cpp",
           "  return failed ? GelloDecidedOrFailed(std::move(result), BooleanClass(), failed) : result;",
           "  return failed && op == TGelloLogic::And ? GelloFailedAnswer(BooleanClass(), failed)\n"
           "         : failed ? GelloDecidedOrFailed(std::move(result), BooleanClass(), failed) : result;"),
    Mutant("undecided-logic-answered", "absorbing case over-applied",
           "lib/gello/GelloFailed.cpp",
           "  if (DecidedBoolean(result.get())) return result;",
           "  if (result) return result;"),
    # A collection literal built as the class of the place it stands in, not its own.
    Mutant("literal-built-as-parameter-class", "literal built as another class",
           "lib/gello/GelloCodeBuilder.cpp",
           "    TRef<IRTTIClass> built = CollectionLiteralClass(x, expected);",
           "    TRef<IRTTIClass> built = expected;"),
    # An inner collection literal built as the element class its widened literal asks of it (a
    # value and a collection in one literal: the generator's literals hold one element class, so
    # the hand-written table finds it).
    Mutant("literal-built-as-element-class", "literal built as another class",
           "lib/gello/GelloCodeBuilder.cpp",
           "  return expected->IsCollection() && own->IsClass(expected) ? expected : own;",
           "  return expected;",
           tests=TEST_REGEX + r"|^GelloLiteralArguments\."),
    # A collection built from an argument of a wider class kept as the receiver's class.
    Mutant("built-copy-kept-as-receiver-class", "copy kept as the receiver's class",
           "lib/gello/GelloVMCollections.cpp",
           "copy->unDefined() || copy->GetInstanceType() == aClass) return copy;",
           "copy->unDefined() || true) return copy;",
           tests=r"^GelloBuiltCollections\."),
    # The sort: its depth, and the budget's visits of its comparisons.
    Mutant("sort-always-recursing-left", "stack bound dropped",
           "lib/ocl/ebOCLCollection.cpp",
           "    if (j - l < r - i) {",
           "    if (true) {",
           survives="recursing into the larger part costs as many comparisons as the sort's "
                    "quadratic worst order makes; before its calls nest deep enough to use a 1 MB "
                    "stack, the run's clock (100 ms here, 200 ms under the fuzzer) ends it"),
    Mutant("sort-comparison-without-budget", "clock visit dropped",
           "lib/ocl/ebOCLCollection.cpp",
           "  OCLBudgetVisit();\n  if (!a) return static_cast<bool>(b);",
           "  if (!a) return static_cast<bool>(b);",
           survives="the sort's copy of its receiver visits the budget once per element and costs "
                    "about as much as the scans the sort then makes between two exchanges (each "
                    "still a visit): on any input the budgets' memory allows, the run overshoots its "
                    "clock by less than the clock itself, under the twice-the-budget bound"),
    # A walk over a value by a native frame per level: the part asked for its own form, whose
    # method starts a walk of its own.
    Mutant("text-walk-recursing", "recursive walk", "lib/ocl/OCLValueWalk.cpp",
           "        if (const char* opening = KindOpening(type)) {\n"
           "          Enter(std::move(held), *any, nullptr, opening);\n          return;\n        }",
           "        if (KindOpening(type)) {\n          FText += part->GetasString();\n          return;\n        }",
           tests=DEEP_VALUES),
    Mutant("literal-walk-recursing", "recursive walk", "lib/ocl/OCLValueWalk.cpp",
           "      } else if (IsPlainCollection(type) || IsPlainInstance(type)) {\n"
           "        Enter(std::move(held), *any, explicitType, nullptr);\n        return;\n      }",
           "      }",
           tests=DEEP_VALUES),
    Mutant("equality-walk-recursing", "recursive walk", "lib/ocl/OCLValueWalk.cpp",
           "      if (IsPlainSequence(type))\n        return Begin(",
           "      if (false)\n        return Begin(",
           tests=DEEP_VALUES),
    # The equality walk's remembered pairs keyed by the element alone: its answer with one probe
    # taken for its answer with another.
    Mutant("equality-pair-keyed-by-element", "remembered pair keyed by the element alone",
           "lib/ocl/OCLValueWalk.cpp",
           "    return TPair{element, probe};",
           "    return TPair{element, nullptr};",
           tests=DEEP_VALUES),
    # The element class of a collection of tuples: two tuple literals of the same parts taken as
    # strangers, or as alike only in the same places; one's part classes not widened; a
    # collection class found by name holding another tuple class.
    Mutant("tuple-conformance-dropped", "tuples of the same parts widened to the part-less Tuple",
           "lib/rtti/model/RTTIClass.cpp",
           "  return depth > 0 &&\n         TuplePartsByName(",
           "  return false &&\n         TuplePartsByName(",
           tests=LITERAL_TABLES),
    Mutant("tuple-conformance-by-place", "tuple parts matched by place, not name",
           "lib/rtti/model/RTTIClass.cpp",
           "    TRef<IRTTIProperty> theirs = mine ? other->GetPropertyByName(mine->GetName()) : nullptr;",
           "    TRef<IRTTIProperty> theirs = other->GetProperties(i);\n"
           "    if (theirs && mine && theirs->GetName() != mine->GetName()) theirs = nullptr;",
           tests=LITERAL_TABLES + "|" + TUPLE_NAMES),
    # A tuple read through a tuple type of the same names in other places: read by place; a
    # tuple literal made as its own class where the declared type is asked.
    Mutant("tuple-read-by-place", "tuple part read by place, not name",
           "lib/rtti/model/RTTIClass.cpp",
           "  if (index >= 0 && index < list.GetCount() && list.ItemAt(index) == asked) return index;",
           "  if (index >= -1) return index;",
           tests=TUPLE_NAMES),
    Mutant("tuple-literal-own-class", "tuple literal not made as the declared type",
           "lib/gello/GelloCodeBuilder.cpp",
           "  if (!expected || own == expected || own->HasAncestor(expected) || tuple->GetBaseReference()) return own;",
           "  if (true) return own;",
           tests=TUPLE_NAMES),
    Mutant("tuple-parts-not-widened", "tuple parts of other classes not widened",
           "lib/gello/Gello_rev2a_norwTypes.cpp",
           "  if (!widens) return nullptr;",
           "  if (true) return nullptr;",
           tests=LITERAL_TABLES),
    Mutant("tuple-parts-compared-without-bound", "recursive walk",
           "lib/rtti/model/RTTIClass.h",
           "inline constexpr int kTupleConformanceDepth = 256;",
           "inline constexpr int kTupleConformanceDepth = 1000000;",
           tests=r"^GelloDeepRules\.TuplesBesideTuples"),
    Mutant("collection-class-by-name-alone", "collection class reused by its name alone",
           "lib/gello/GelloScopes.cpp",
           "if (found && found->GetElementType() == elementType) return found;",
           "if (found) return found;",
           tests=LITERAL_TABLES),
    # The run's class check of a read or cast taking a tuple only of the class asked or below it,
    # where the compiler admitted it by its parts' names; a constant let built anew at each use.
    Mutant("tuple-run-check-by-identity", "tuple admitted by the compiler read as null",
           "lib/ocl/ebOCLImpl.cpp",
           "type.get() == aClass.get() || InstanceConformsTo(type, aClass)",
           "type.get() == aClass.get() || type->HasAncestor(aClass)",
           tests=TUPLE_ROWS),
    Mutant("let-built-per-use", "constant let a new value at every use",
           "lib/gello/GelloCodeBuilder.cpp",
           "    if (!built || As<IRTTILiteral>(let)) return build_literal_at(",
           "    if (true) return build_literal_at(",
           tests=TUPLE_ROWS),
    Mutant("json-form-recursing", "recursive walk", "lib/ocl/ebOCLJSON.cpp",
           "      case TJSONForm::Compact:\n        json = Compact(any);",
           "      case TJSONForm::Compact:\n        json = any->GetasCompactJSON();",
           tests=DEEP_VALUES),
    Mutant("json-text-recursing", "recursive walk", "lib/json/JSONValues.cpp",
           "      if (SameClass(type, typeid(TJSONArray)))\n        return Open(",
           "      if (false)\n        return Open(",
           tests=DEEP_VALUES),
    Mutant("json-freed-in-holder", "recursive walk", "lib/json/JSONValues.h",
           "  std::int32_t _Release() override { return ReleaseFreeingInTurn(); }\n",
           "",
           tests=DEEP_VALUES),
]


def run(command, cwd=None, env=None, log=None):
    result = subprocess.run(command, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            text=True)
    if log is not None:
        log.write("$ " + " ".join(str(c) for c in command) + "\n" + result.stdout + "\n")
        log.flush()
    return result


def copy_tree(tree):
    """The tracked and untracked (not ignored) files of the working tree, as they stand. A file
    the copy already holds with the same text is left as it is, so a later run in the same
    folder rebuilds only what changed."""
    listed = subprocess.run(["git", "-C", str(ROOT), "ls-files", "-z", "--cached", "--others",
                             "--exclude-standard"], stdout=subprocess.PIPE, check=True).stdout
    for name in listed.decode().split("\0"):
        if not name:
            continue
        source = ROOT / name
        if not source.is_file():
            continue
        target = tree / name
        if target.is_file() and target.read_bytes() == source.read_bytes():
            continue
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(source, target)


def build(build_dir, jobs, log):
    return run(["cmake", "--build", str(build_dir), "-j", str(jobs), "--target", "gello_tests"], log=log)


def generator_test(build_dir, log, tests=TEST_REGEX):
    """True when the tests `tests` matches (the generator's) pass."""
    result = run(["ctest", "--test-dir", str(build_dir), "-R", tests, "--timeout", "900",
                  "--output-on-failure"], log=log)
    ran = "tests passed" in result.stdout or "tests failed" in result.stdout
    if not ran or "No tests were found" in result.stdout:
        raise RuntimeError(f"the tests {tests} did not run; see the log")
    return result.returncode == 0


def violation_line(log_path):
    """The break the failing test showed first (under the smallest rule that breaks the oracle the
    same way), and that rule, for the table."""
    lines = Path(log_path).read_text(errors="replace").splitlines()
    for at, line in enumerate(lines):
        if line.startswith("smallest: ") and at + 1 < len(lines):
            return lines[at + 1].strip()[:120], line[len("smallest: "):][:160]
    for line in lines:
        if line.startswith("-") and ": " in line:
            return line[1:].strip()[:120], ""
    # A child process a case ran in that ended without an answer, and the case (its trace).
    for at, line in enumerate(lines):
        if line.startswith("the child ended") and at + 2 < len(lines):
            return line.strip()[:120], lines[at + 2].split(": ", 1)[-1].strip()[:160]
    return "the test failed (see the log)", ""


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--only", nargs="*", help="plant only these mutants")
    parser.add_argument("--keep", action="store_true", help="keep the scratch folder")
    parser.add_argument("--scratch", help="scratch folder (made when missing; default: a new temporary one)")
    args = parser.parse_args()

    mutants = [m for m in MUTANTS if not args.only or m.name in args.only]
    unknown = set(args.only or []) - {m.name for m in MUTANTS}
    if unknown:
        print("no such mutant: " + ", ".join(sorted(unknown)), file=sys.stderr)
        return 2

    scratch = Path(args.scratch) if args.scratch else Path(tempfile.mkdtemp(prefix="gello-mutants-"))
    scratch.mkdir(parents=True, exist_ok=True)
    tree = scratch / "tree"
    build_dir = scratch / "build"
    log_path = scratch / "mutants.log"
    status = 0
    with open(log_path, "w") as log:
        try:
            print(f"scratch copy in {scratch} (log: {log_path})", flush=True)
            copy_tree(tree)
            env = dict(os.environ)
            if not (build_dir / "CMakeCache.txt").exists() and shutil.which("clang++"):
                env.update(CC="clang", CXX="clang++")
            configured = run(["cmake", "-S", str(tree), "-B", str(build_dir), "-G", "Ninja",
                              "-DCMAKE_BUILD_TYPE=Debug", "-DHALYARD_BENCH=ON"], env=env, log=log)
            if configured.returncode != 0:
                print("the scratch copy does not configure; see the log", file=sys.stderr)
                return 1
            started = time.monotonic()
            if build(build_dir, args.jobs, log).returncode != 0:
                print("the scratch copy does not build; see the log", file=sys.stderr)
                return 1
            for tests in sorted({m.tests for m in mutants}):
                if not generator_test(build_dir, log, tests):
                    print(f"the tests {tests} fail on the unchanged copy; see the log", file=sys.stderr)
                    return 1
            print(f"unchanged copy: built and passing ({time.monotonic() - started:.0f} s)", flush=True)

            rows = []
            for mutant in mutants:
                path = tree / mutant.path
                original = path.read_text()
                if original.count(mutant.old) != 1:
                    rows.append((mutant, "NOT PLANTED", "its text is not found once in " + mutant.path))
                    status = 1
                    continue
                path.write_text(original.replace(mutant.old, mutant.new))
                log.write(f"\n===== {mutant.name}\n")
                started = time.monotonic()
                try:
                    if build(build_dir, args.jobs, log).returncode != 0:
                        outcome, note = "NOT BUILT", "the mutant does not compile; see the log"
                        status = 1
                    else:
                        log.flush()
                        mark = log.tell()
                        passed = generator_test(build_dir, log, mutant.tests)
                        log.flush()
                        if passed:
                            outcome = "survived"
                            note = mutant.survives or "no generated rule shows it"
                            if not mutant.survives:
                                status = 1
                        else:
                            outcome = "killed"
                            with open(log_path, errors="replace") as reread:
                                reread.seek(mark)
                                tail = reread.read()
                            scratch_log = scratch / f"{mutant.name}.log"
                            scratch_log.write_text(tail)
                            note, rule = violation_line(scratch_log)
                            if rule:
                                note += "\n" + " " * 8 + "by " + rule
                finally:
                    path.write_text(original)
                rows.append((mutant, outcome, f"{note} ({time.monotonic() - started:.0f} s)"))
                print(f"{mutant.name}: {outcome}", flush=True)
            # The copy built as it was, for a next run in the same folder.
            build(build_dir, args.jobs, log)

            width = max(len(m.name) for m, _, _ in rows) if rows else 10
            print()
            print(f"{'mutant':<{width}}  {'kind':<52}  outcome   what showed it, or why nothing can")
            for mutant, outcome, note in rows:
                print(f"{mutant.name:<{width}}  {mutant.kind:<52}  {outcome:<8}  {note}")
        finally:
            if not args.keep and not args.scratch:
                shutil.rmtree(scratch, ignore_errors=True)
    return status


if __name__ == "__main__":
    sys.exit(main())
