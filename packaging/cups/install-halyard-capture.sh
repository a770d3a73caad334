#!/bin/sh
# Installs the capture printer into a CUPS server: the backend, run by CUPS as root because it is
# not world-executable (it becomes each job's user at once), the queue's operation policy, and the
# queue "HalyardCapture" forwarding to the queue named as the first argument.
#
#   install-halyard-capture.sh [--server-root DIR --server-bin DIR] <forward queue> [backend] [ppd]
#
# Without a server named: this machine's CUPS (run as root), /etc/cups and /usr/lib/cups; the
# service is restarted only when its configuration gained the policy. With --server-root (the
# folder of the server's cupsd.conf) and --server-bin (the folder holding its "backend" folder):
# that server, which CUPS_SERVER names to lpadmin (a private cupsd's socket); no service of the
# system is touched. A server whose configuration had to gain the policy must read it again
# (restart that cupsd) before the queue can be made: the script says so and stops (status 3).
set -eu
usage="usage: install-halyard-capture.sh [--server-root DIR --server-bin DIR] <forward queue> [backend] [ppd]"
server_root=""
server_bin=""
while [ $# -gt 0 ]; do
  case "$1" in
    --server-root) server_root="${2:?$usage}"; shift 2 ;;
    --server-bin) server_bin="${2:?$usage}"; shift 2 ;;
    --) shift; break ;;
    -*) echo "$usage" >&2; exit 2 ;;
    *) break ;;
  esac
done
if { [ -n "$server_root" ] || [ -n "$server_bin" ]; } && { [ -z "$server_root" ] || [ -z "$server_bin" ]; }; then
  echo "install-halyard-capture.sh: --server-root and --server-bin name one server together" >&2
  exit 2
fi
forward="${1:?$usage}"
backend="${2:-/usr/lib/halyard/HalyardCaptureBackend}"
here="$(dirname "$0")"
ppd="${3:-$here/halyard-capture.ppd}"
system=1
if [ -n "$server_root" ]; then
  system=0
else
  server_root=/etc/cups
  server_bin=/usr/lib/cups
fi
conf="$server_root/cupsd.conf"
if [ ! -f "$conf" ]; then
  echo "install-halyard-capture.sh: no $conf" >&2
  exit 1
fi
mkdir -p "$server_bin/backend"
# Only root may hand the backend to root; a server run by its user runs the backend as that user.
if [ "$(id -u)" -eq 0 ]; then
  install -o root -g root -m 0700 "$backend" "$server_bin/backend/halyard-capture"
else
  install -m 0700 "$backend" "$server_bin/backend/halyard-capture"
fi
if ! grep -q '^<Policy halyard-capture>' "$conf"; then
  cat "$here/halyard-capture-policy.conf" >> "$conf"
  if [ "$system" -eq 1 ]; then
    systemctl restart cups
  else
    echo "install-halyard-capture.sh: the policy was added to $conf; restart that cupsd and run" \
         "this again to make the queue" >&2
    exit 3
  fi
fi
lpadmin -p HalyardCapture -E -v "halyard-capture:/?forward=$forward" -P "$ppd" \
  -o printer-op-policy=halyard-capture
