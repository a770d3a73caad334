#!/usr/bin/env bash
# Installs what is needed, builds the program and starts it with the given arguments. Without a
# display (neither DISPLAY nor WAYLAND_DISPLAY set) it runs under a virtual X server, for a smoke
# run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" Debug
program="$root/build/debug/projects/Halyard/Halyard"
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$program" "$@"
fi
exec "$program" "$@"
