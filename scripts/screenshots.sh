#!/usr/bin/env bash
# Makes the README's screenshots: builds, then runs the real-window smoke tests and the clinical
# walks under a virtual X server, which save into docs/screenshots main-window.png (the tray
# application's main window with a captured letter), result-report.png (a result report in the
# message preview) and the roads' pictures (clinical-walk-*.png).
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
# The clinical roads from the main window: one picture per road (the README's "Roads").
shoot "$root/build/debug/tests/Halyard/Halyard_clinical_gui_tests" --gtest_filter='ClinicalWalkGui.*'
# Only the main window's, the report's and the roads' pictures belong to the README.
rm -f "$root/docs/screenshots/tray-logo.png"
for shot in "$root"/docs/screenshots/clinical-walk-*.png; do
  case "$(basename "$shot")" in
    clinical-walk-a5-interaction.png | clinical-walk-b3-report-details.png | \
      clinical-walk-b6-family-tree.png) ;;
    *) rm -f "$shot" ;;
  esac
done
