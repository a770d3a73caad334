#!/usr/bin/env bash
# Runs the tests so that they leave nothing behind, and fails when they do. Sourced (by
# scripts/test.sh): leftovers_begin gives the run fresh folders for TMPDIR and XDG_RUNTIME_DIR,
# and leftovers_end fails, naming what is left, when either holds anything. Of the system's
# temporary folder, which other work on the machine uses meanwhile, it reports the names the
# project makes ("halyard-*") that appeared during the run, and fails on those that carry a
# process id of this run: one of a test program (each notes its own in the file
# HALYARD_TEST_PIDS names, tests/support/TestRun.cpp) or of this script, as a whole part of the
# name between "-", "." and "_". Run as a program, it runs its arguments so:
#   bash scripts/leftovers.sh ctest --test-dir build/debug -R NamedMutex

leftovers_begin() {
  leftovers_system_tmp="${TMPDIR:-/tmp}"
  leftovers_system_tmp="${leftovers_system_tmp%/}"
  leftovers_saved="$(export -p | grep -E '^declare -x (TMPDIR|XDG_RUNTIME_DIR)=' || true)"
  leftovers_state="$(mktemp -d "$leftovers_system_tmp/halyard-run-XXXXXX")"
  # The temporary folder is open to other users as the system's is (a test may run a part as
  # another user); the runtime folder is the user's own.
  chmod 755 "$leftovers_state"
  mkdir -m 1777 "$leftovers_state/tmp"
  mkdir -m 700 "$leftovers_state/runtime"
  echo "$$" >"$leftovers_state/pids"
  leftovers_names >"$leftovers_state/before"
  export TMPDIR="$leftovers_state/tmp"
  export XDG_RUNTIME_DIR="$leftovers_state/runtime"
  export HALYARD_TEST_PIDS="$leftovers_state/pids"
}

# The project's names in the system's temporary folder, sorted.
leftovers_names() {
  find "$leftovers_system_tmp" -mindepth 1 -maxdepth 1 -name 'halyard-*' -printf '%f\n' 2>/dev/null |
    LC_ALL=C sort
}

# Whether the name carries one of the process ids in the file: a part of it, between the
# separators "-", "." and "_", that is that number.
leftovers_has_run_pid() {
  local name="$1" pids="$2" part
  local IFS='-._'
  for part in $name; do
    [[ "$part" =~ ^[0-9]+$ ]] && grep -qx "$part" "$pids" && return 0
  done
  return 1
}

# 0 when the run left nothing of its own; the fresh folders are removed in either case.
leftovers_end() {
  local failed=0 variable folder left name appeared
  for variable in TMPDIR XDG_RUNTIME_DIR; do
    folder="${!variable}"
    left="$(find "$folder" -mindepth 1 -maxdepth 1 -printf '  %f\n' | LC_ALL=C sort)"
    if [[ -n "$left" ]]; then
      echo "The tests left these in $variable ($folder):"
      echo "$left"
      failed=1
    fi
  done
  appeared="$(LC_ALL=C comm -13 "$leftovers_state/before" <(leftovers_names))"
  if [[ -n "$appeared" ]]; then
    echo "Appeared in $leftovers_system_tmp during the run:"
    while IFS= read -r name; do
      if leftovers_has_run_pid "$name" "$leftovers_state/pids"; then
        echo "  $name (a process of this run's)"
        failed=1
      else
        echo "  $name"
      fi
    done <<<"$appeared"
  fi
  unset TMPDIR XDG_RUNTIME_DIR HALYARD_TEST_PIDS
  eval "${leftovers_saved//declare -x/declare -gx}"
  chmod -R u+w "$leftovers_state" 2>/dev/null
  rm -rf "$leftovers_state"
  return "$failed"
}

if [[ "${BASH_SOURCE[0]}" == "$0" ]]; then
  set -uo pipefail
  leftovers_begin
  status=0
  "$@" || status=$?
  leftovers_end || status=1
  exit "$status"
fi
