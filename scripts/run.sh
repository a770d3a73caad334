#!/usr/bin/env bash
# Installs what is needed, builds the program and starts it with the given arguments: the tray
# application, for a person at a desktop. Without a display (neither DISPLAY nor WAYLAND_DISPLAY
# set) it runs under a virtual X server for a smoke run of HALYARD_SMOKE_SECONDS (default 15)
# seconds, which ends it.
#
# run.sh -demo [arguments]: the same, against a practice's messaging server of its own. It starts
# the practice-server double of the tests (halyard_practice_server) on 127.0.0.1, makes a
# throwaway profile (HOME and the XDG folders in a temporary folder, the double named there as
# the user's messaging server) and starts the program in it; when the program ends the double is
# stopped and the profile removed. The double runs at most HALYARD_DEMO_SECONDS (default 14400)
# seconds; HALYARD_DEMO_ACK (accept, silent or error:TEXT) and HALYARD_DEMO_UPGRADE (none or
# failure[:TEXT]) choose how it acknowledges messages and answers the upgrade check;
# HALYARD_DEMO_KEEP=1 keeps the profile (its practice-server.log lists every call the double
# answered, with the segments of each message it kept); HALYARD_DEMO_EDITOR=archetyped opens the
# health record as the archetyped form the double holds instead of the EHR edit form.
# HALYARD_DEMO_PROFILE=DIR uses DIR as the profile and keeps it: started again with the same DIR,
# the program finds its settings, log-in and servers as it left them, and the double starts with
# the messages it kept (DIR/practice-records), so a patient's history sent in one run comes back
# in the next. HALYARD_DEMO_SETTINGS=FILE (an ini file: "[SNOMED]" then "USE_EMBEDDED=1") puts
# its settings into the demo's profile, on a first start and on a kept profile alike.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
demo=0
if [[ "${1:-}" == "-demo" ]]; then
  demo=1
  shift
fi
bash "$root/scripts/setup.sh"
program="$root/build/debug/projects/Halyard/Halyard"
# Only the program and what it links (and the double for a demo): the tests are built by
# scripts/test.sh.
if [[ $demo -eq 0 ]]; then
  HALYARD_BUILD_TARGETS=Halyard bash "$root/scripts/build.sh" Debug
else
  HALYARD_BUILD_TARGETS="Halyard halyard_practice_server" bash "$root/scripts/build.sh" Debug
  double="$root/build/debug/tests/support/net/halyard_practice_server"
  if [[ -n "${HALYARD_DEMO_PROFILE:-}" ]]; then
    mkdir -p "$HALYARD_DEMO_PROFILE"
    profile="$(cd "$HALYARD_DEMO_PROFILE" && pwd)"
    keep=1
  else
    profile="$(mktemp -d "${TMPDIR:-/tmp}/halyard-demo.XXXXXX")"
    keep="${HALYARD_DEMO_KEEP:-0}"
  fi
  if [[ -n "${HALYARD_DEMO_SETTINGS:-}" && ! -r "$HALYARD_DEMO_SETTINGS" ]]; then
    echo "HALYARD_DEMO_SETTINGS names no readable file: \"$HALYARD_DEMO_SETTINGS\"" >&2
    exit 2
  fi
  double_pid=""
  finish() {
    if [[ -n "$double_pid" ]]; then
      kill -TERM "$double_pid" 2>/dev/null || true
      wait "$double_pid" 2>/dev/null || true
    fi
    if [[ "$keep" == 1 ]]; then
      echo "Demo profile kept in $profile"
    else
      rm -rf "$profile"
    fi
  }
  trap finish EXIT
  mkdir -p "$profile/home" "$profile/config" "$profile/data" "$profile/cache" "$profile/state" \
           "$profile/runtime"
  chmod 700 "$profile/runtime"
  # The demo shows the EHR edit form with its medications and prescription writer (an
  # installation chooses it with this setting; without it the history opens as an archetyped
  # form, whose archetype the practice's server holds: USE_REPOSITORY off asks it there). The
  # program imports its settings file once, on its first start.
  case "${HALYARD_DEMO_EDITOR:-ehr}" in
    ehr) medication_editor=1 ;;
    archetyped) medication_editor=0 ;;
    *) echo "HALYARD_DEMO_EDITOR is ehr or archetyped, not \"$HALYARD_DEMO_EDITOR\"" >&2; exit 2 ;;
  esac
  mkdir -p -m 700 "$profile/data/Quandrel" "$profile/data/Quandrel/Halyard"
  settings="$profile/data/Quandrel/Halyard/Halyard"
  demo_settings() {
    printf '[EMR_EDITOR]\nUSE_MEDICATION_CAPABLE_EMR_EDITOR=%s\n[ARCHETYPE_SETUP]\nUSE_REPOSITORY=0\n' \
      "$medication_editor"
    if [[ -n "${HALYARD_DEMO_SETTINGS:-}" ]]; then cat "$HALYARD_DEMO_SETTINGS"; fi
  }
  if [[ ! -f "$settings.db3" ]]; then
    # A first start imports the file, the person's settings after the demo's own.
    demo_settings > "$settings.ini"
  else
    # A kept profile has imported its file already: the settings go into its store, where the
    # program reads them (sections and keys named without regard to case, as it names them).
    demo_settings | python3 -c '
import configparser, sqlite3, sys
ini = configparser.ConfigParser(interpolation=None, strict=False)
ini.optionxform = str
ini.read_string(sys.stdin.read())
db = sqlite3.connect(sys.argv[1])
for section in ini.sections():
    db.execute("INSERT OR IGNORE INTO Sections(SectionName) VALUES (?)", (section,))
    (sid,) = db.execute("SELECT SectionID FROM Sections WHERE SectionName = ? COLLATE NOCASE",
                        (section,)).fetchone()
    for key, value in ini.items(section):
        db.execute("INSERT OR REPLACE INTO Keys(SectionID, KeyName, KeyValue) VALUES (?, ?, ?)",
                   (sid, key, value))
db.commit()
' "$settings.db3"
  fi
  export HOME="$profile/home" XDG_CONFIG_HOME="$profile/config" XDG_DATA_HOME="$profile/data" \
         XDG_CACHE_HOME="$profile/cache" XDG_STATE_HOME="$profile/state" \
         XDG_RUNTIME_DIR="$profile/runtime"
  rm -f "$profile/port"
  "$double" --run-for "${HALYARD_DEMO_SECONDS:-14400}" --ack "${HALYARD_DEMO_ACK:-accept}" \
            --upgrade "${HALYARD_DEMO_UPGRADE:-none}" --write-profile \
            --port-file "$profile/port" --records "$profile/practice-records" \
            >>"$profile/practice-server.log" 2>&1 &
  double_pid=$!
  for _ in $(seq 100); do
    [[ -s "$profile/port" ]] && break
    kill -0 "$double_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [[ ! -s "$profile/port" ]]; then
    echo "The practice server did not start:" >&2
    cat "$profile/practice-server.log" >&2
    exit 1
  fi
  echo "Demo: practice server \"Bay View Clinic\" on 127.0.0.1:$(cat "$profile/port"), profile $profile"
fi
status=0
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  timeout "${HALYARD_SMOKE_SECONDS:-15}" \
    xvfb-run -a -s "-screen 0 1280x1024x24" "$program" "$@" || status=$?
  # The end of the smoke run's time is a success.
  [[ $status -eq 124 ]] && status=0
  exit $status
fi
if [[ $demo -eq 0 ]]; then
  exec "$program" "$@"
fi
# The demo waits for the program, so that the double stops and the profile goes with it.
"$program" "$@" || status=$?
exit $status
