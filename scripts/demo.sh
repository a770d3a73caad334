#!/usr/bin/env bash
# demo.sh PROGRAM DOUBLE [arguments]: the program built at PROGRAM against a practice's messaging
# server of its own, the practice-server double built at DOUBLE (scripts/run.sh -demo builds both
# and runs this). It starts the double on 127.0.0.1, makes a throwaway profile (HOME and the XDG
# folders in a temporary folder, the double named there as the user's messaging server) and starts
# the program in it with the arguments. The double and the profile stay until the last copy of the
# program in the profile has ended: "Restart Halyard" and a second start in the profile's
# environment end the first copy and go on in a new one. Then the double is stopped and the
# profile removed. Without a display (neither DISPLAY nor WAYLAND_DISPLAY set) the program runs
# under a virtual X server for a smoke run of HALYARD_SMOKE_SECONDS (default 15) seconds.
#
# The double runs at most HALYARD_DEMO_SECONDS (default 14400) seconds; HALYARD_DEMO_ACK (accept,
# silent or error:TEXT) and HALYARD_DEMO_UPGRADE (none or failure[:TEXT]) choose how it
# acknowledges messages and answers the upgrade check; HALYARD_DEMO_KEEP=1 keeps the profile (its
# practice-server.log lists every call the double answered, with the segments of each message it
# kept); HALYARD_DEMO_EDITOR=archetyped opens the health record as the archetyped form the double
# holds instead of the EHR edit form. HALYARD_DEMO_PRINTER=1 adds a printer of the demo's own: a
# private cupsd (in a temporary folder, the system's CUPS untouched) with the capture queue
# "HalyardCapture" installed by packaging/cups/install-halyard-capture.sh, forwarding to a file
# queue; the double writes a pathology request of its capture form to the profile's request.pdf,
# and printing it there (the command is shown) makes the running program send it as an order.
# HALYARD_DEMO_PROFILE=DIR uses DIR as the profile and keeps it: started again with the same DIR,
# the program finds its settings, log-in and servers as it left them, and the double starts with
# the messages it kept (DIR/practice-records), so a patient's history sent in one run comes back
# in the next. HALYARD_DEMO_SETTINGS=FILE (an ini file: "[SNOMED]" then "USE_EMBEDDED=1") puts
# its settings into the demo's profile, on a first start and on a kept profile alike.
set -euo pipefail
# Every step that fails says which, in the words of the shell, before the script ends.
set -o errtrace
step_failed() {
  echo "demo.sh: the step at line $2 failed (status $1): ${3%%$'\n'*}" >&2
}
trap 'step_failed $? $LINENO "$BASH_COMMAND"' ERR
if [[ $# -lt 2 ]]; then
  echo "usage: $0 PROGRAM DOUBLE [arguments]" >&2
  exit 2
fi
program="$(readlink -f "$1")"
double="$2"
shift 2
root="$(cd "$(dirname "$0")/.." && pwd)"
# A folder the demo cannot write is named with what to do, before anything is started in it.
unwritable() {
  echo "The demo cannot write to \"$1\"${2:+ ($2)}. Make that folder writable for the user \"$(id -un)\", or name another profile with HALYARD_DEMO_PROFILE=DIR." >&2
  exit 2
}
if [[ -n "${HALYARD_DEMO_PROFILE:-}" ]]; then
  made="$(mkdir -p "$HALYARD_DEMO_PROFILE" 2>&1)" || unwritable "$HALYARD_DEMO_PROFILE" "${made##*: }"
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
cups=""
cupsd_pid=""
stop_cupsd() {
  if [[ -n "$cupsd_pid" ]]; then
    kill -TERM "$cupsd_pid" 2>/dev/null || true
    wait "$cupsd_pid" 2>/dev/null || true
    cupsd_pid=""
  fi
}
finish() {
  stop_cupsd
  [[ -n "$cups" ]] && rm -rf "$cups"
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

# A copy of the program runs in the profile: a process of this user running the program's file
# (also when a rebuild replaced it meanwhile) with the profile's runtime folder, where the copies
# meet to hand over to each other.
copy_running() {
  local dir exe
  for dir in /proc/[0-9]*; do
    exe="$(readlink "$dir/exe" 2>/dev/null)" || continue
    [[ "$exe" == "$program" || "$exe" == "$program (deleted)" ]] || continue
    if grep -qxF "XDG_RUNTIME_DIR=$profile/runtime" < <(tr '\0' '\n' <"$dir/environ" 2>/dev/null); then
      return 0
    fi
  done
  return 1
}

for folder in "$profile" "$profile/home" "$profile/config" "$profile/data" "$profile/cache" \
              "$profile/state" "$profile/runtime" "$profile/data/Quandrel" \
              "$profile/data/Quandrel/Halyard"; do
  made="$(mkdir -p "$folder" 2>&1)" || unwritable "$folder" "${made##*: }"
  probe="$folder/.demo-write-check-$$"
  written="$( (: >"$probe") 2>&1)" || unwritable "$folder" "${written##*: }"
  rm -f "$probe"
done
chmod 700 "$profile/runtime"
# The demo shows the EHR edit form with its medications and prescription writer (an installation
# chooses it with this setting; without it the history opens as an archetyped form, whose
# archetype the practice's server holds: USE_REPOSITORY off asks it there). The program imports
# its settings file once, on its first start.
case "${HALYARD_DEMO_EDITOR:-ehr}" in
  ehr) medication_editor=1 ;;
  archetyped) medication_editor=0 ;;
  *) echo "HALYARD_DEMO_EDITOR is ehr or archetyped, not \"$HALYARD_DEMO_EDITOR\"" >&2; exit 2 ;;
esac
chmod 700 "$profile/data/Quandrel" "$profile/data/Quandrel/Halyard"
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
  # A store that cannot be written is said in a line, not in Python's traceback.
  [[ -w "$settings.db3" ]] || unwritable "$settings.db3" "the settings store is read-only"
  demo_settings | python3 -c '
import configparser, sqlite3, sys
ini = configparser.ConfigParser(interpolation=None, strict=False)
ini.optionxform = str
ini.read_string(sys.stdin.read())
try:
    db = sqlite3.connect(sys.argv[1])
    for section in ini.sections():
        db.execute("INSERT OR IGNORE INTO Sections(SectionName) VALUES (?)", (section,))
        (sid,) = db.execute("SELECT SectionID FROM Sections WHERE SectionName = ? COLLATE NOCASE",
                            (section,)).fetchone()
        for key, value in ini.items(section):
            db.execute("INSERT OR REPLACE INTO Keys(SectionID, KeyName, KeyValue) VALUES (?, ?, ?)",
                       (sid, key, value))
    db.commit()
except sqlite3.Error as failure:
    sys.exit("The demo cannot write its settings into \"%s\" (%s). Make the profile writable, or name another with HALYARD_DEMO_PROFILE=DIR." % (sys.argv[1], failure))
' "$settings.db3"
fi
export HOME="$profile/home" XDG_CONFIG_HOME="$profile/config" XDG_DATA_HOME="$profile/data" \
       XDG_CACHE_HOME="$profile/cache" XDG_STATE_HOME="$profile/state" \
       XDG_RUNTIME_DIR="$profile/runtime"
rm -f "$profile/port"
"$double" --run-for "${HALYARD_DEMO_SECONDS:-14400}" --ack "${HALYARD_DEMO_ACK:-accept}" \
          --upgrade "${HALYARD_DEMO_UPGRADE:-none}" --write-profile \
          --port-file "$profile/port" --write-request "$profile/request.pdf" \
          --records "$profile/practice-records" >>"$profile/practice-server.log" 2>&1 &
double_pid=$!
# Up to a minute, as for the printer below: a loaded machine is slow to start a server.
deadline=$((SECONDS + 60))
while ((SECONDS < deadline)); do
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

# The demo's printer: a cupsd of its own on a socket of its folder, as the capture tests run one.
# Its jobs' backends find the profile's program through the profile's runtime folder.
start_cupsd() {
  /usr/sbin/cupsd -f -c "$cups/conf/cupsd.conf" -s "$cups/conf/cups-files.conf" \
    >>"$cups/log/start.log" 2>&1 &
  cupsd_pid=$!
  local deadline=$((SECONDS + 60))
  while ((SECONDS < deadline)); do
    # lpstat -r ends with 0 whether the scheduler runs or not: its words tell.
    [[ "$(CUPS_SERVER="$cups/cups.sock" lpstat -r 2>/dev/null)" == "scheduler is running" ]] &&
      return 0
    kill -0 "$cupsd_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "The demo's printer did not start:" >&2
  cat "$cups/log/start.log" "$cups/log/error_log" >&2 2>/dev/null || true
  exit 1
}
if [[ "${HALYARD_DEMO_PRINTER:-0}" == 1 ]]; then
  if [[ ! -x /usr/sbin/cupsd ]]; then
    echo "HALYARD_DEMO_PRINTER needs cupsd (the Debian package cups)" >&2
    exit 2
  fi
  backend="$(dirname "$program")/../HalyardCaptureBackend/HalyardCaptureBackend"
  ppd="$root/packaging/cups/halyard-capture.ppd"
  cups="$(mktemp -d "${TMPDIR:-/tmp}/halyard-demo-cups.XXXXXX")"
  # Run as root, cupsd runs its filters as "lp", who must reach the folder.
  chmod 755 "$cups"
  mkdir -p "$cups/conf" "$cups/spool/tmp" "$cups/cache" "$cups/state" "$cups/log" \
           "$cups/bin/backend"
  chmod 1777 "$cups/spool/tmp"
  for entry in /usr/lib/cups/*; do
    [[ "$(basename "$entry")" == backend ]] || ln -s "$entry" "$cups/bin/"
  done
  for entry in /usr/lib/cups/backend/*; do ln -s "$entry" "$cups/bin/backend/"; done
  {
    echo "FileDevice Yes"
    echo "ServerBin $cups/bin"
    echo "DataDir /usr/share/cups"
    echo "CacheDir $cups/cache"
    echo "StateDir $cups/state"
    echo "RequestRoot $cups/spool"
    echo "TempDir $cups/spool/tmp"
    echo "ErrorLog $cups/log/error_log"
    echo "AccessLog $cups/log/access_log"
    echo "PageLog $cups/log/page_log"
    echo "Printcap $cups/printcap"
    echo "ServerKeychain $cups/state/ssl"
    [[ "$(id -u)" -eq 0 ]] && printf 'User lp\nGroup lp\nSystemGroup root\n'
    echo "SetEnv XDG_RUNTIME_DIR $profile/runtime"
  } >"$cups/conf/cups-files.conf"
  printf '%s\n' "Listen $cups/cups.sock" "Browsing No" "BrowseLocalProtocols none" \
    "WebInterface No" "DefaultAuthType Basic" "DefaultShared No" \
    "<Location />" "Order allow,deny" "Allow all" "</Location>" \
    "<Policy default>" "<Limit All>" "Order deny,allow" "</Limit>" "</Policy>" \
    >"$cups/conf/cupsd.conf"
  start_cupsd
  if ! CUPS_SERVER="$cups/cups.sock" lpadmin -p Printed -E -v "file://$cups/spool/tmp/printed.pdf" \
    -P "$ppd" 2>"$cups/log/lpadmin.log"; then
    echo "The demo's printer could not be set up (lpadmin -p Printed):" >&2
    cat "$cups/log/lpadmin.log" >&2
    exit 1
  fi
  # The installer adds the capture queue's policy to the server's configuration, which the server
  # reads on its next start; then it makes the queue.
  install_capture() {
    CUPS_SERVER="$cups/cups.sock" sh "$root/packaging/cups/install-halyard-capture.sh" \
      --server-root "$cups/conf" --server-bin "$cups/bin" Printed "$backend" "$ppd"
  }
  capture_status=0
  install_capture 2>/dev/null || capture_status=$?
  if [[ $capture_status -eq 3 ]]; then
    stop_cupsd
    start_cupsd
    install_capture
  elif [[ $capture_status -ne 0 ]]; then
    echo "The capture queue could not be installed" >&2
    exit 1
  fi
  echo "Demo: printer \"HalyardCapture\"; print the practice's request with"
  echo "  CUPS_SERVER=$cups/cups.sock lp -d HalyardCapture $profile/request.pdf"
  echo "(what it forwards is written to $cups/spool/tmp/printed.pdf)"
fi

status=0
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  timeout "${HALYARD_SMOKE_SECONDS:-15}" \
    xvfb-run -a -s "-screen 0 1280x1024x24" "$program" "$@" || status=$?
  # The end of the smoke run's time is a success.
  [[ $status -eq 124 ]] && status=0
else
  "$program" "$@" || status=$?
fi
# The copy started last goes on where the first ended. A copy that takes over runs before the one
# it replaces ends, but a scan of /proc under way when it started can miss both: the last copy has
# ended once a second scan, begun after the first, finds none either.
while copy_running || copy_running; do
  sleep 0.5
done
exit $status
