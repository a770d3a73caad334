#!/usr/bin/env bash
# Installs what is needed, builds the Debug configuration and runs every test through CTest.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
# The benchmarks are compiled too (never run here), so that bench/ keeps up with the libraries.
# With precompiled headers: CI builds a fresh clone with nothing cached, where they save about a
# tenth of the compile time (a developer's build goes without them by default with clang, whose
# precompiled headers keep the compiler cache from reusing objects in another folder), and without
# the debugger's line tables (HALYARD_DEBUG_INFO; a developer's build/debug keeps that setting
# until it is configured with -DHALYARD_DEBUG_INFO=ON again).
bash "$root/scripts/build.sh" Debug -DHALYARD_BENCH=ON -DHALYARD_PCH=ON -DHALYARD_DEBUG_INFO=OFF
# Each source and header changed since the branch left main (on main: by the last commit) must
# compile on its own, outside its unity batch, with clang and with GCC (GCC also wants the type of
# a returned TRef<> complete): tools/check_units_alone.py, --all for every file.
for compiler in clang++ g++; do
  python3 "$root/tools/check_units_alone.py" --build "$root/build/debug" --jobs "$(nproc)" \
    --compiler "$compiler"
done
export QT_QPA_PLATFORM=offscreen
# The real-window smoke tests (label gui) run one at a time on a private X server, beside the
# others: they mostly wait for windows and other processes, so they share the cores with little
# cost. Their output follows the others'.
# The mutant check of the GELLO rule generator (label mutants) builds a tree of its own and takes
# minutes: it is run by hand (tools/gello_mutants.py), not here.
gui_log="$(mktemp)"
# The session bus makes its folder of services in the runtime folder it starts in: it starts in
# one of its own, and the tests under it in the run's.
bus_runtime="$(mktemp -d)"
trap 'rm -f "$gui_log"; rm -rf "$bus_runtime"' EXIT
# The tests leave nothing behind: the suite runs with fresh folders for TMPDIR and XDG_RUNTIME_DIR
# and fails, naming them, when anything is left in either; the names that appeared in the system's
# temporary folder meanwhile are listed (scripts/leftovers.sh). Ended by INT, TERM or HUP, it stops the tests and removes its folders.
source "$root/scripts/leftovers.sh"
leftovers_begin
# A loaded machine gives every test's waits more time (TestTimeouts::Scale): one more for each
# unit of load per core the run has, up to four times, unless the caller set it.
if [[ -z "${HALYARD_TEST_SLOWDOWN:-}" ]]; then
  load="$(cut -d' ' -f1 /proc/loadavg 2>/dev/null || echo 0)"
  HALYARD_TEST_SLOWDOWN="$(awk -v load="$load" -v cores="$(nproc)" \
    'BEGIN { f = 1 + int(load / cores); print (f > 4 ? 4 : f) }')"
fi
export HALYARD_TEST_SLOWDOWN
# The test lists are made (GoogleTest discovery) before the two runs start, which would otherwise
# both write them.
ctest --test-dir "$root/build/debug" -N >/dev/null
# The real-window tests carry no time-out of their own: they get 600 s scaled as their waits are,
# so that a wait that runs out on a loaded machine says what it saw before the test is ended.
gui_timeout=$((600 * HALYARD_TEST_SLOWDOWN))
XDG_RUNTIME_DIR="$bus_runtime" dbus-run-session -- env XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" \
  xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir "$root/build/debug" --output-on-failure --timeout "$gui_timeout" -L gui \
  >"$gui_log" 2>&1 &
gui=$!
status=0
# In the background, so that a signal ends the run at once (a foreground command would hold it).
ctest --test-dir "$root/build/debug" --output-on-failure -j"$(nproc)" --timeout 600 -LE "gui|mutants" &
wait "$!" || status=$?
gui_status=0
wait "$gui" || gui_status=$?
cat "$gui_log"
left_status=0
leftovers_end || left_status=$?
if [[ $status -ne 0 || $gui_status -ne 0 || $left_status -ne 0 ]]; then
  exit 1
fi
