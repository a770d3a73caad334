#!/usr/bin/env bash
# Makes the README's pictures, one per road a person takes: builds, runs the walk tests and the
# real-window tests of the roads' windows under a virtual X server, and writes into
# docs/screenshots only the picture each road shows (the table "roads" below), under the road's
# name. Every other picture of docs/screenshots goes.
#
# HALYARD_SCREENSHOT_BUILD=FOLDER uses a Debug build folder made before and builds nothing.
#
# A test saves its pictures either where HALYARD_SCREENSHOT_DIR names (the walks of the main
# window) or in its build folder; both are gathered into one staging folder. A picture grabbed
# from the screen carries a margin around its window, black on an X server without a window
# manager: black rows and columns at the picture's edges are cut off, and where bare screen is
# left inside the edges (beside a pop-up larger than its window, or a window at the screen's
# corner) it is painted the windows' grey.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [[ -n "${HALYARD_SCREENSHOT_BUILD:-}" ]]; then
  build="$(cd "$HALYARD_SCREENSHOT_BUILD" && pwd)"
else
  bash "$root/scripts/build.sh" Debug
  build="$root/build/debug"
fi
staging="$(mktemp -d "${TMPDIR:-/tmp}/halyard-screenshots.XXXXXX")"
trap 'rm -rf "$staging"' EXIT

# road picture | the test's picture | how it is tidied (trim: black edges cut; fill: also the
# bare screen painted)
roads=(
  "send-letter.png|walk-3-letter.png|trim"
  "status-window.png|process-status.png|trim"
  "configuration.png|walk-2-messaging-server.png|fill"
  "ehr-family-tree.png|clinical-walk-b6-family-tree.png|trim"
  "prescription-writer.png|clinical-walk-a5-interaction.png|trim"
  "archetyped-form.png|clinical-walk-c1-archetyped-form.png|trim"
  "terminology-pick-list.png|snomed_pick_lists.png|fill"
  "gello-environment.png|tindle-walk-2-run.png|trim"
  "upgrade-check.png|walk-15-upgrade-none.png|trim"
)

shoot() {
  env -u QT_QPA_PLATFORM HALYARD_SCREENSHOT_DIR="$staging" QT_QPA_PLATFORM=xcb \
    dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
}
# The pictures a test left in the build folder, copied into the staging folder.
gather() {
  local name
  for name in "$@"; do
    if [[ -f "$build/$name" ]]; then cp -f "$build/$name" "$staging/$name"; fi
  done
}

# The send road, the configuration page and the upgrade check: the walk of the main window.
shoot "$build/tests/Halyard/Halyard_gui_tests" --gtest_filter='WalkGui.*'
gather walk-3-letter.png walk-2-messaging-server.png walk-15-upgrade-none.png
# The clinical roads from the main window: the prescription writer with an interaction, the EHR
# edit form's family tree, the archetyped form.
shoot "$build/tests/Halyard/Halyard_clinical_gui_tests" --gtest_filter='ClinicalScreensGui.*'
# The status window and the SNOMED CT pick-list.
shoot "$build/tests/shell_ui/shell_ui_gui_tests" \
  --gtest_filter='ShellWindowsGui.StatusWindowListsTheThreads'
gather process-status.png
shoot "$build/tests/terminology_ui/terminology_ui_gui_tests" \
  --gtest_filter='SnomedPickListsSmokeTest.*'
gather snomed_pick_lists.png
# The GELLO development environment's walk.
shoot "$build/tests/gello_ui/gello_ui_gui_tests" --gtest_filter='TindleWalkGui.*'
gather tindle-walk-2-run.png

# Tidies one 8-bit RGB or RGBA picture (as Qt saves them) into another.
tidy() {
  python3 - "$@" <<'PY'
import struct
import sys
import zlib

source, target, how = sys.argv[1:4]
data = open(source, "rb").read()
if data[:8] != b"\x89PNG\r\n\x1a\n":
    sys.exit(f"{source}: not a PNG picture")
pos, idat = 8, b""
while pos < len(data):
    length, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    pos += 12 + length
    if kind == b"IHDR":
        width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
    elif kind == b"IDAT":
        idat += body
    elif kind == b"IEND":
        break
if depth != 8 or colour not in (2, 6) or interlace:
    sys.exit(f"{source}: not an 8-bit RGB picture")
bpp = 3 if colour == 2 else 4
stride = width * bpp
raw = zlib.decompress(idat)
rows, prior, at = [], bytearray(stride), 0
for _ in range(height):
    kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
    at += 1 + stride
    for i in range(stride):
        left = line[i - bpp] if i >= bpp else 0
        up = prior[i]
        if kind == 1:
            line[i] = (line[i] + left) & 255
        elif kind == 2:
            line[i] = (line[i] + up) & 255
        elif kind == 3:
            line[i] = (line[i] + ((left + up) >> 1)) & 255
        elif kind == 4:
            corner = prior[i - bpp] if i >= bpp else 0
            p = left + up - corner
            pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
            line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
    rows.append(line)
    prior = line


def black(row, x):
    return row[x * bpp] == 0 and row[x * bpp + 1] == 0 and row[x * bpp + 2] == 0


# Black rows and columns at the edges: the bare screen around a window without a frame.
while rows and all(black(rows[0], x) for x in range(width)):
    rows.pop(0)
while rows and all(black(rows[-1], x) for x in range(width)):
    rows.pop()
first, last = 0, width - 1
while first < last and all(black(row, first) for row in rows):
    first += 1
while last > first and all(black(row, last) for row in rows):
    last -= 1
rows = [row[first * bpp:(last + 1) * bpp] for row in rows]
width, height = last - first + 1, len(rows)

if how == "fill":
    # The bare screen left beside a pop-up: black reached from the edges, painted the grey of
    # the window at the top left corner.
    grey = bytes(rows[0][0:bpp])
    todo = [(x, y) for y in (0, height - 1) for x in range(width)]
    todo += [(x, y) for x in (0, width - 1) for y in range(height)]
    while todo:
        x, y = todo.pop()
        if not (0 <= x < width and 0 <= y < height) or not black(rows[y], x):
            continue
        rows[y][x * bpp:(x + 1) * bpp] = grey
        todo += [(x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)]


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


packed = b"".join(b"\x00" + bytes(row) for row in rows)
with open(target, "wb") as out:
    out.write(b"\x89PNG\r\n\x1a\n")
    out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour, 0, 0, 0)))
    out.write(chunk(b"IDAT", zlib.compress(packed, 9)))
    out.write(chunk(b"IEND", b""))
PY
}

# Every road's picture must have been made before any picture of docs/screenshots is replaced.
for road in "${roads[@]}"; do
  IFS='|' read -r name shot how <<<"$road"
  if [[ ! -f "$staging/$shot" ]]; then
    echo "screenshots: $shot was not made (the road picture $name)" >&2
    exit 1
  fi
  tidy "$staging/$shot" "$staging/road-$name" "$how"
done
mkdir -p "$root/docs/screenshots"
rm -f "$root"/docs/screenshots/*.png
for road in "${roads[@]}"; do
  IFS='|' read -r name _ _ <<<"$road"
  mv "$staging/road-$name" "$root/docs/screenshots/$name"
done
