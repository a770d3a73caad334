#!/bin/sh
# Installs the capture printer on this machine (run as root): the backend, run by CUPS as root
# because it is not world-executable (it becomes each job's user at once), the queue's operation
# policy, and the queue "HalyardCapture" forwarding to the queue named as the first argument.
set -eu
forward="${1:?usage: install-halyard-capture.sh <forward queue> [backend] [ppd]}"
backend="${2:-/usr/lib/halyard/HalyardCaptureBackend}"
here="$(dirname "$0")"
ppd="${3:-$here/halyard-capture.ppd}"
install -o root -g root -m 0700 "$backend" /usr/lib/cups/backend/halyard-capture
if ! grep -q '^<Policy halyard-capture>' /etc/cups/cupsd.conf; then
  cat "$here/halyard-capture-policy.conf" >> /etc/cups/cupsd.conf
fi
systemctl restart cups
lpadmin -p HalyardCapture -E -v "halyard-capture:/?forward=$forward" -P "$ppd" \
  -o printer-op-policy=halyard-capture
