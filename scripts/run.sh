#!/usr/bin/env bash
# Installs what is needed, builds the program and starts it with the given arguments: the tray
# application, for a person at a desktop. Without a display (neither DISPLAY nor WAYLAND_DISPLAY
# set) it runs under a virtual X server for a smoke run of HALYARD_SMOKE_SECONDS (default 15)
# seconds, which ends it.
#
# run.sh -demo [arguments]: the same, against a practice's messaging server of its own: it builds
# the program and the practice-server double of the tests (halyard_practice_server) and runs
# scripts/demo.sh, which says the rest (the throwaway profile, the double's settings).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
demo=0
if [[ "${1:-}" == "-demo" ]]; then
  demo=1
  shift
fi
bash "$root/scripts/setup.sh"
program="$root/build/debug/projects/Halyard/Halyard"
# Only the program and what it links (and the double and the capture backend for a demo): the
# tests are built by scripts/test.sh.
if [[ $demo -eq 0 ]]; then
  HALYARD_BUILD_TARGETS=Halyard bash "$root/scripts/build.sh" Debug
else
  # The capture printer's backend comes with the demo, so that its queue can be tried
  # (packaging/cups/install-halyard-capture.sh).
  HALYARD_BUILD_TARGETS="Halyard halyard_practice_server HalyardCaptureBackend" \
    bash "$root/scripts/build.sh" Debug
  exec bash "$root/scripts/demo.sh" "$program" \
    "$root/build/debug/tests/support/net/halyard_practice_server" "$@"
fi
status=0
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  timeout "${HALYARD_SMOKE_SECONDS:-15}" \
    xvfb-run -a -s "-screen 0 1280x1024x24" "$program" "$@" || status=$?
  # The end of the smoke run's time is a success.
  [[ $status -eq 124 ]] && status=0
  exit $status
fi
exec "$program" "$@"
