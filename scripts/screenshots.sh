#!/usr/bin/env bash
# Makes the README's screenshots: builds, then runs the two real-window smoke tests under a
# virtual X server, which save into docs/screenshots main-window.png (the tray application's main
# window with a captured letter) and result-report.png (a result report in the message preview).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/build.sh" Debug
mkdir -p "$root/docs/screenshots"
shoot() {
  env -u QT_QPA_PLATFORM HALYARD_SCREENSHOT_DIR="$root/docs/screenshots" QT_QPA_PLATFORM=xcb \
    dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
}
shoot "$root/build/debug/tests/Halyard/Halyard_gui_tests" --gtest_filter='HalyardTrayGuiTest.*'
shoot "$root/build/debug/tests/Halyard/Halyard_report_gui_tests" \
  --gtest_filter='HalyardResultReportGuiTest.*'
# Only the main window's and the report's pictures belong to the README.
rm -f "$root/docs/screenshots/tray-logo.png"
