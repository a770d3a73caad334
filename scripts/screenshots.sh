#!/usr/bin/env bash
# Makes the README's screenshots: builds, then runs the real-window smoke test of the tray
# application under a virtual X server, which saves main-window.png (the main window with a
# captured letter) into docs/screenshots.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/build.sh" Debug
mkdir -p "$root/docs/screenshots"
env -u QT_QPA_PLATFORM HALYARD_SCREENSHOT_DIR="$root/docs/screenshots" QT_QPA_PLATFORM=xcb \
  dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$root/build/debug/tests/Halyard/Halyard_gui_tests" --gtest_filter='HalyardTrayGuiTest.*'
# Only the main window's picture belongs to the README.
rm -f "$root/docs/screenshots/tray-logo.png"
