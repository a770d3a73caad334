#!/usr/bin/env bash
# Installs what is needed, builds the program and starts it with the given arguments: the tray
# application, for a person at a desktop. Without a display (neither DISPLAY nor WAYLAND_DISPLAY
# set) it runs under a virtual X server for a smoke run of HALYARD_SMOKE_SECONDS (default 15)
# seconds, which ends it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
# Only the program and what it links: the tests are built by scripts/test.sh.
HALYARD_BUILD_TARGETS=Halyard bash "$root/scripts/build.sh" Debug
program="$root/build/debug/projects/Halyard/Halyard"
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  status=0
  timeout "${HALYARD_SMOKE_SECONDS:-15}" \
    xvfb-run -a -s "-screen 0 1280x1024x24" "$program" "$@" || status=$?
  # The end of the smoke run's time is a success.
  [[ $status -eq 124 ]] && status=0
  exit $status
fi
exec "$program" "$@"
