"""Makes the program resources of the printed prescription, all drawn here:
  PRESCRIPTION_PAPER  a placeholder of the PBS stationery (baseline grey JPEG, A4 at 96 dpi):
                      the boxes of tables/stationery_boxes.tsv outlined in grey on both halves;
                      the real stationery is not shipped;
  PRESCRIPTION_HATCH  the 10 x 10 GIF hatch behind the hatched box;
  PRESCRIPTION_TICK   a 14 x 11 GIF tick, and TICK_PNG the same tick as PNG for the page;
  ERX_LOGO            a 239 x 85 PNG ePrescribing logo.
Writes PrescriptionImagesGen.cpp (FindPrescriptionImage) into --out."""

import argparse
import math
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(__file__))
from halyard_tables import write_if_changed  # noqa: E402

WHITE, GREY, BLACK = 255, 160, 0


class Bitmap:
    def __init__(self, width, height, value=WHITE):
        self.width, self.height = width, height
        self.pixels = [bytearray([value]) * width for _ in range(height)]

    def set(self, x, y, value):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = value

    def rectangle(self, left, top, right, bottom, value, thickness=1):
        for t in range(thickness):
            for x in range(left, right + 1):
                self.set(x, top + t, value)
                self.set(x, bottom - t, value)
            for y in range(top, bottom + 1):
                self.set(left + t, y, value)
                self.set(right - t, y, value)

    def fill(self, left, top, right, bottom, value):
        for y in range(top, bottom + 1):
            for x in range(left, right + 1):
                self.set(x, y, value)

    def line(self, x0, y0, x1, y1, value, thickness=1):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for step in range(steps + 1):
            x = round(x0 + (x1 - x0) * step / steps)
            y = round(y0 + (y1 - y0) * step / steps)
            for dy in range(thickness):
                for dx in range(thickness):
                    self.set(x + dx, y + dy, value)


# ----------------------------------------------------------------------------------------------
# PNG (8-bit grey)

def png(bitmap):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + bytes(row) for row in bitmap.pixels)
    header = struct.pack(">IIBBBBB", bitmap.width, bitmap.height, 8, 0, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


# ----------------------------------------------------------------------------------------------
# GIF (two colours, black and white). The LZW stream restarts the code table every two pixels,
# so every code stays 3 bits wide: simple, and small enough for these few pixels.

def gif(bitmap):
    clear, end = 4, 5
    codes = []
    pixels = [0 if value < 128 else 1 for row in bitmap.pixels for value in row]
    for start in range(0, len(pixels), 2):
        codes.append(clear)
        codes.extend(pixels[start:start + 2])
    codes.append(end)
    data, accumulator, bits = bytearray(), 0, 0
    for code in codes:
        accumulator |= code << bits
        bits += 3
        while bits >= 8:
            data.append(accumulator & 0xFF)
            accumulator >>= 8
            bits -= 8
    if bits:
        data.append(accumulator & 0xFF)
    blocks = bytearray()
    for start in range(0, len(data), 255):
        part = data[start:start + 255]
        blocks += bytes([len(part)]) + part
    blocks += b"\x00"
    screen = struct.pack("<HHBBB", bitmap.width, bitmap.height, 0x80, 0, 0)
    palette = b"\x00\x00\x00\xff\xff\xff"
    image = b"\x2c" + struct.pack("<HHHHB", 0, 0, bitmap.width, bitmap.height, 0)
    return b"GIF89a" + screen + palette + image + b"\x02" + bytes(blocks) + b"\x3b"


# ----------------------------------------------------------------------------------------------
# JPEG (baseline, one grey component, one flat quantisation table)

ZIGZAG = [
    0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5, 12, 19, 26, 33, 40, 48, 41, 34, 27,
    20, 13, 6, 7, 14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, 58,
    59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63]
DC_BITS = [0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0]
DC_VALUES = list(range(12))
AC_BITS = [0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7D]
AC_VALUES = [
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61,
    0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xA1, 0x08, 0x23, 0x42, 0xB1, 0xC1, 0x15, 0x52,
    0xD1, 0xF0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0A, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x25,
    0x26, 0x27, 0x28, 0x29, 0x2A, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x43, 0x44, 0x45,
    0x46, 0x47, 0x48, 0x49, 0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x63, 0x64,
    0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x83,
    0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99,
    0x9A, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6,
    0xB7, 0xB8, 0xB9, 0xBA, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xD2, 0xD3,
    0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8,
    0xE9, 0xEA, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA]
QUANT = 4


def huffman_codes(bits, values):
    codes, code, index = {}, 0, 0
    for length in range(1, 17):
        for _ in range(bits[length - 1]):
            codes[values[index]] = (code, length)
            code += 1
            index += 1
        code <<= 1
    return codes


class BitWriter:
    def __init__(self):
        self.data, self.accumulator, self.bits = bytearray(), 0, 0

    def write(self, value, length):
        for shift in range(length - 1, -1, -1):
            self.accumulator = (self.accumulator << 1) | ((value >> shift) & 1)
            self.bits += 1
            if self.bits == 8:
                self.data.append(self.accumulator)
                if self.accumulator == 0xFF:
                    self.data.append(0)
                self.accumulator, self.bits = 0, 0

    def flush(self):
        while self.bits:
            self.write(1, 1)


def magnitude(value):
    size = abs(value).bit_length()
    bits = value if value >= 0 else value + (1 << size) - 1
    return size, bits


COSINES = [[(math.sqrt(0.5) if u == 0 else 1.0) * 0.5 * math.cos((2 * x + 1) * u * math.pi / 16)
            for x in range(8)] for u in range(8)]


def dct(block):
    rows = [[sum(COSINES[u][x] * block[y * 8 + x] for x in range(8)) for u in range(8)]
            for y in range(8)]
    return [sum(COSINES[v][y] * rows[y][u] for y in range(8)) for v in range(8) for u in range(8)]


def jpeg(bitmap):
    dc_codes, ac_codes = huffman_codes(DC_BITS, DC_VALUES), huffman_codes(AC_BITS, AC_VALUES)
    writer, previous_dc = BitWriter(), 0
    for top in range(0, bitmap.height, 8):
        for left in range(0, bitmap.width, 8):
            block = []
            for y in range(8):
                row = bitmap.pixels[min(top + y, bitmap.height - 1)]
                for x in range(8):
                    block.append(row[min(left + x, bitmap.width - 1)] - 128)
            if min(block) == max(block):
                coefficients = [block[0] * 8.0] + [0.0] * 63
            else:
                coefficients = dct(block)
            quantised = [int(round(coefficients[ZIGZAG[i]] / QUANT)) for i in range(64)]
            size, bits = magnitude(quantised[0] - previous_dc)
            previous_dc = quantised[0]
            writer.write(*dc_codes[size])
            writer.write(bits, size)
            run = 0
            for value in quantised[1:]:
                if value == 0:
                    run += 1
                    continue
                while run > 15:
                    writer.write(*ac_codes[0xF0])
                    run -= 16
                size, bits = magnitude(value)
                writer.write(*ac_codes[(run << 4) | size])
                writer.write(bits, size)
                run = 0
            if run:
                writer.write(*ac_codes[0x00])
    writer.flush()

    def segment(marker, data):
        return struct.pack(">BBH", 0xFF, marker, len(data) + 2) + data
    out = b"\xff\xd8"
    out += segment(0xE0, b"JFIF\x00\x01\x01\x01\x00\x60\x00\x60\x00\x00")
    out += segment(0xDB, b"\x00" + bytes([QUANT] * 64))
    out += segment(0xC0, struct.pack(">BHHBBBB", 8, bitmap.height, bitmap.width, 1, 1, 0x11, 0))
    out += segment(0xC4, b"\x00" + bytes(DC_BITS) + bytes(DC_VALUES))
    out += segment(0xC4, b"\x10" + bytes(AC_BITS) + bytes(AC_VALUES))
    out += segment(0xDA, b"\x01\x01\x00\x00\x3f\x00")
    return out + bytes(writer.data) + b"\xff\xd9"


# ----------------------------------------------------------------------------------------------
# The pictures

def stationery(boxes):
    dpi = 96
    scale = dpi / 25.4
    page = Bitmap(round(210 * scale), round(297 * scale))
    for half in (0, 105):
        for _, top, left, width, height in boxes:
            page.rectangle(round((left + half) * scale), round(top * scale),
                           round((left + half + width) * scale), round((top + height) * scale),
                           GREY)
    fold = round(105 * scale)
    for y in range(0, page.height, 8):
        page.fill(fold, y, fold, y + 3, GREY)
    return page


def hatch():
    picture = Bitmap(10, 10)
    for step in range(10):
        picture.set(step, 9 - step, BLACK)
    return picture


def tick():
    picture = Bitmap(14, 11)
    picture.line(1, 5, 4, 9, BLACK, 2)
    picture.line(4, 9, 12, 1, BLACK, 2)
    return picture


def logo():
    picture = Bitmap(239, 85)
    picture.rectangle(0, 0, 238, 84, 90, 4)
    # A stylised "Rx" in strokes.
    picture.fill(40, 18, 48, 66, BLACK)
    picture.rectangle(40, 18, 80, 44, BLACK, 8)
    picture.line(56, 44, 84, 66, BLACK, 8)
    picture.line(92, 36, 122, 66, BLACK, 8)
    picture.line(122, 36, 92, 66, BLACK, 8)
    picture.fill(140, 38, 210, 44, 90)
    picture.fill(140, 52, 196, 58, 90)
    return picture


def read_boxes(path):
    boxes = []
    with open(path, encoding="utf-8") as handle:
        for number, line in enumerate(handle, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) != 5:
                sys.exit(f"{path}:{number}: expected 5 fields, found {len(fields)}")
            boxes.append((fields[0], *(float(value) for value in fields[1:])))
    return boxes


def cpp_bytes(name, data):
    lines = ["  " + ",".join(str(b) for b in data[start:start + 24]) + ","
             for start in range(0, len(data), 24)]
    return f"constexpr unsigned char k{name}[] = {{\n" + "\n".join(lines) + "\n  0};\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("tables", nargs="+")
    args = parser.parse_args()
    boxes = read_boxes(args.tables[0])
    images = [
        ("PRESCRIPTION_PAPER", "PrescriptionPaperJPEG", jpeg(stationery(boxes))),
        ("PRESCRIPTION_HATCH", "PrescriptionHatchGIF", gif(hatch())),
        ("PRESCRIPTION_TICK", "PrescriptionTickGIF", gif(tick())),
        ("TICK_PNG", "PrescriptionTickPNG", png(tick())),
        ("ERX_LOGO", "ERXLogoPNG", png(logo())),
    ]
    text = ["// Generated by tools/gen/prescriptionimagesgen.py; do not edit.",
            '#include "prescribing/PrescriptionImages.h"', "", "namespace halyard {", "",
            "namespace {", ""]
    for _, symbol, data in images:
        text.append(cpp_bytes(symbol, data))
    text += ["}  // namespace", "",
             "bool FindPrescriptionImage(std::string_view key, std::string_view& bytes) {"]
    for key, symbol, data in images:
        text.append(f'  if (key == "{key}") {{')
        text.append(f"    bytes = {{reinterpret_cast<const char*>(k{symbol}), {len(data)}}};")
        text.append("    return true;")
        text.append("  }")
    text += ["  return false;", "}", "", "}  // namespace halyard", ""]
    write_if_changed(os.path.join(args.out, "PrescriptionImagesGen.cpp"), "\n".join(text))


if __name__ == "__main__":
    main()
