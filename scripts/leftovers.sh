#!/usr/bin/env bash
# Runs the tests so that they leave nothing behind, and fails when they do. Sourced (by
# scripts/test.sh): leftovers_begin gives the run fresh folders for TMPDIR and XDG_RUNTIME_DIR,
# and leftovers_end fails, naming what is left, when either holds anything. The verdict is the
# run's own: of the system's temporary folder, which other work on the machine uses meanwhile, it
# lists the names the project makes ("halyard-*") that appeared during the run and fails on none
# of them (a process id in a name tells nothing: ids are reused). A run ended by INT, TERM or HUP
# stops its programs, says what they left and removes its folders. Run as a program, it runs its
# arguments so:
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
  leftovers_names >"$leftovers_state/before"
  export TMPDIR="$leftovers_state/tmp"
  export XDG_RUNTIME_DIR="$leftovers_state/runtime"
  trap 'leftovers_interrupted INT 2' INT
  trap 'leftovers_interrupted TERM 15' TERM
  trap 'leftovers_interrupted HUP 1' HUP
}

# The project's names in the system's temporary folder, sorted.
leftovers_names() {
  find "$leftovers_system_tmp" -mindepth 1 -maxdepth 1 -name 'halyard-*' -printf '%f\n' 2>/dev/null |
    LC_ALL=C sort
}

# The processes below this shell, children first listed last (deepest first).
leftovers_descendants() {
  local table parents="$$" next pid ppid found=()
  table="$(ps -e -o pid= -o ppid=)"
  while [[ -n "$parents" ]]; do
    next=""
    while read -r pid ppid; do
      [[ " $parents " == *" $ppid "* && "$pid" != "$BASHPID" ]] || continue
      found+=("$pid")
      next+=" $pid"
    done <<<"$table"
    parents="${next# }"
  done
  local i
  for ((i = ${#found[@]} - 1; i >= 0; i--)); do echo "${found[i]}"; done
}

# A signal ended the run: its programs are stopped (TERM, then KILL after ten seconds), what
# they left is named, the folders are removed, and the shell ends as the signal would end it.
leftovers_interrupted() {
  local signal="$1" number="$2" pids waited
  trap - INT TERM HUP
  echo "The run was ended by SIG$signal."
  mapfile -t pids < <(leftovers_descendants)
  if ((${#pids[@]})); then
    kill -TERM "${pids[@]}" 2>/dev/null
    for ((waited = 0; waited < 100; waited++)); do
      kill -0 "${pids[@]}" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "${pids[@]}" 2>/dev/null
  fi
  wait 2>/dev/null
  leftovers_end
  exit $((128 + number))
}

# 0 when the run left nothing of its own; the fresh folders are removed in either case.
leftovers_end() {
  local failed=0 variable folder left appeared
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
    echo "Appeared in $leftovers_system_tmp during the run (other work on the machine may make these):"
    echo "$appeared" | sed 's/^/  /'
  fi
  trap - INT TERM HUP
  unset TMPDIR XDG_RUNTIME_DIR
  eval "${leftovers_saved//declare -x/declare -gx}"
  chmod -R u+w "$leftovers_state" 2>/dev/null
  rm -rf "$leftovers_state"
  return "$failed"
}

if [[ "${BASH_SOURCE[0]}" == "$0" ]]; then
  set -uo pipefail
  leftovers_begin
  status=0
  # In the background, so that a signal to this shell is handled while the command runs (a
  # foreground command would hold it until it ends), with this shell's standard input.
  "$@" <&0 &
  wait "$!" || status=$?
  leftovers_end || status=1
  exit "$status"
fi
