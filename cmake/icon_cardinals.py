#!/usr/bin/env python3
"""Writes the window's icon as a C++ header: the desktop entry's PNG icons as the numbers
_NET_WM_ICON holds (width, height, then one 0xAARRGGBB pixel per number, row by row).

Usage: icon_cardinals.py OUTPUT.h ICON.png...

Reads 8-bit RGB or RGBA PNG files without interlacing (as tools/gallery writes them) with
nothing beyond Python's own zlib, so that building needs no imaging library.
"""
import os
import struct
import sys
import zlib


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG file")
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace != 0:
        sys.exit(f"{path}: only 8-bit RGB or RGBA PNG files without interlacing are read")
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            line[i] = (line[i] + (0, left, up, (left + up) // 2, paeth(left, up, corner))[kind]) & 255
        rows.append(line)
        previous = line
    pixels = []
    for line in rows:
        for x in range(width):
            r, g, b = line[x * channels:x * channels + 3]
            a = line[x * channels + 3] if channels == 4 else 255
            pixels.append(a << 24 | r << 16 | g << 8 | b)
    return width, height, pixels


def main():
    output, icons = sys.argv[1], sys.argv[2:]
    numbers = []
    for path in icons:
        width, height, pixels = read_png(path)
        numbers += [width, height] + pixels
    lines = ["// Made by cmake/icon_cardinals.py from the desktop entry's icons.",
             "#pragma once", "",
             "#include <cstdint>", "", "namespace qv {", "",
             "inline constexpr std::uint32_t kWindowIconCardinals[] = {"]
    for i in range(0, len(numbers), 8):
        lines.append("    " + ", ".join(f"0x{n:x}" for n in numbers[i:i + 8]) + ",")
    lines += ["};", "", "}  // namespace qv", ""]
    os.makedirs(os.path.dirname(output) or ".", exist_ok=True)
    with open(output, "w") as out:
        out.write("\n".join(lines))


if __name__ == "__main__":
    main()
