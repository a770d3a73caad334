#!/usr/bin/env bash
# Installs what is needed, builds the Debug configuration and runs every test through CTest.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
# The benchmarks are compiled too (never run here), so that bench/ keeps up with the libraries.
# With precompiled headers: CI builds a fresh clone with nothing cached, where they save about a
# tenth of the compile time (a developer's build goes without them by default with clang, whose
# precompiled headers keep the compiler cache from reusing objects in another folder).
bash "$root/scripts/build.sh" Debug -DHALYARD_BENCH=ON -DHALYARD_PCH=ON
# Each source and header changed since the branch left main (on main: by the last commit) must
# compile on its own, outside its unity batch, with clang and with GCC (GCC also wants the type of
# a returned TRef<> complete): tools/check_units_alone.py, --all for every file.
for compiler in clang++ g++; do
  python3 "$root/tools/check_units_alone.py" --build "$root/build/debug" --jobs "$(nproc)" \
    --compiler "$compiler"
done
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$root/build/debug" --output-on-failure -j"$(nproc)" --timeout 600 -LE gui
# The real-window smoke tests (label gui) run on a private X server.
dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir "$root/build/debug" --output-on-failure --timeout 600 -L gui
