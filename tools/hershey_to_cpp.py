#!/usr/bin/env python3
"""Converts Hershey fonts in James Hurt's .jhf format into the program's stroked-font data.

Usage: hershey_to_cpp.py rowmant.jhf scriptc.jhf OUT.cpp

Each .jhf record is: a 5-character glyph number, a 3-character count of coordinate pairs
(the bounds pair included), then that many pairs of characters. A coordinate is the
character's code minus ord('R'); the first pair holds the glyph's left and right bounds,
and the pair " R" lifts the pen. A record may continue on following lines; the count says
how many pairs it holds. The files hold the glyphs for ASCII 32..126 in order (Debian's
copies add a 96th glyph, a degree sign, which is not used).

Hershey coordinates grow downward with the baseline at y = 9. The output stores each
point as (x from the glyph's left bound, units upward from the baseline) = (x - left, 9 - y).

Standard library only: this runs at build time.
"""

import os
import sys

FIRST_CHAR = 32
LAST_CHAR = 126
BASELINE = 9
CAP_TOP = -12  # capitals are 21 units high
PEN_UP = -128  # both coordinates of a pen-up marker in the output

# What the program knows about each font file: its identifier, the C++ name of its data,
# ascent and descent in design units, and how many units to take off every advance.
# Script Complex comes with generous spacing; two units less keeps the connected letters
# joined (each letter's lead-in stroke overlaps the previous letter's exit a little) and
# lets the longest menu label fit its highlight bar.
FONTS = {
    "rowmant": dict(font_id="TRIP", name="kTriplexFont", ascent=24, descent=7, tighten=0,
                    title="Roman Triplex"),
    "scriptc": dict(font_id="SCRI", name="kScriptFont", ascent=25, descent=12, tighten=2,
                    title="Script Complex"),
}

ACKNOWLEDGEMENT = """\
The Hershey Fonts were originally created by Dr. A. V. Hershey while working at the
U. S. National Bureau of Standards.
The format of the Font data in this distribution was originally created by
James Hurt, Cognition, Inc., 900 Technology Park Drive, Billerica, MA 01821
(mit-eddie!ci-dandelion!hurt)."""


class Glyph:
    def __init__(self, number, left, right, strokes):
        self.number = number
        self.left = left
        self.right = right
        self.strokes = strokes  # lists of (x, y) in Hershey coordinates


def fail(path, message):
    sys.exit(f"hershey_to_cpp.py: {path}: {message}")


def parse_jhf(path):
    with open(path, encoding="ascii") as f:
        lines = f.read().split("\n")
    glyphs = []
    i = 0
    while i < len(lines):
        line = lines[i]
        i += 1
        if not line.strip():
            continue
        try:
            number = int(line[0:5])
            count = int(line[5:8])
        except ValueError:
            fail(path, f"line {i}: not a glyph record")
        body = line[8:]
        while len(body) < 2 * count and i < len(lines):  # record continues
            body += lines[i]
            i += 1
        if len(body) < 2 * count:
            fail(path, f"glyph {number}: {count} pairs announced, file ends early")
        pairs = [(body[2 * k], body[2 * k + 1]) for k in range(count)]
        left, right = (ord(c) - ord("R") for c in pairs[0])
        strokes = [[]]
        for a, b in pairs[1:]:
            if (a, b) == (" ", "R"):
                strokes.append([])
            else:
                strokes[-1].append((ord(a) - ord("R"), ord(b) - ord("R")))
        glyphs.append(Glyph(number, left, right, [s for s in strokes if s]))
    return glyphs


def check_layout(path, glyphs):
    """Checks that the file holds ASCII 32..126 in order, by a few glyphs of known shape."""
    needed = LAST_CHAR - FIRST_CHAR + 1
    if len(glyphs) < needed:
        fail(path, f"{len(glyphs)} glyphs, expected at least {needed}")

    def glyph(c):
        return glyphs[ord(c) - FIRST_CHAR]

    if glyph(" ").strokes:
        fail(path, "the glyph for ' ' is not empty")
    bar = glyph("|").strokes
    if len(bar) != 1 or len({x for x, _ in bar[0]}) != 1:
        fail(path, "the glyph for '|' is not one vertical stroke")
    for c in map(chr, range(ord("A"), ord("Z") + 1)):
        top = min(y for stroke in glyph(c).strokes for _, y in stroke)
        if top != CAP_TOP:
            fail(path, f"capital {c} tops at {top}, not {CAP_TOP}")


def font_source(path, font, glyphs):
    points = []
    table = []
    for code, g in zip(range(FIRST_CHAR, LAST_CHAR + 1), glyphs):
        first = len(points)
        for k, stroke in enumerate(g.strokes):
            if k:
                points.append((PEN_UP, PEN_UP))
            points.extend((x - g.left, BASELINE - y) for x, y in stroke)
        advance = g.right - g.left - font["tighten"]
        table.append((first, len(points) - first, advance, code))

    stem = font["name"][1:]  # kTriplexFont -> kTriplexFontPoints, kTriplexFontGlyphs
    out = [f"// {font['title']} ({os.path.basename(path)}): {len(table)} glyphs, "
           f"{len(points)} points.",
           f"constexpr StrokePoint k{stem}Points[] = {{"]
    row = []
    for x, up in points:
        row.append("kPenUp" if x == PEN_UP else f"{{{x}, {up}}}")
        if len(row) == 10:
            out.append("    " + ", ".join(row) + ",")
            row = []
    if row:
        out.append("    " + ", ".join(row) + ",")
    out.append("};")
    out.append(f"constexpr StrokeGlyph k{stem}Glyphs[] = {{")
    for first, count, advance, code in table:
        shown = {" ": "space", "\\": "backslash"}.get(chr(code), chr(code))
        out.append(f"    {{{first}, {count}, {advance}}},  // {code} {shown}")
    out.append("};")
    return out, stem


def main(argv):
    if len(argv) != 4:
        sys.exit("usage: hershey_to_cpp.py rowmant.jhf scriptc.jhf OUT.cpp")
    inputs, output = argv[1:3], argv[3]

    body = []
    definitions = []
    notes = []
    for path in inputs:
        key = os.path.splitext(os.path.basename(path))[0]
        if key not in FONTS:
            fail(path, f"unknown font file (known: {', '.join(sorted(FONTS))})")
        font = FONTS[key]
        glyphs = parse_jhf(path)
        check_layout(path, glyphs)
        lines, stem = font_source(path, font, glyphs)
        note = f"{font['font_id']}: {font['title']}, {os.path.basename(path)}"
        if font["tighten"]:
            note += f", every advance {font['tighten']} units narrower than the glyph's bounds"
        notes.append(note)
        body.extend(lines)
        body.append("")
        definitions.append(
            # The header's extern declaration gives these external linkage.
            f'const StrokedFont {font["name"]}{{"{font["font_id"]}", {font["ascent"]}, '
            f'{font["descent"]}, k{stem}Glyphs, k{stem}Points}};')

    sources = ", ".join(os.path.basename(p) for p in inputs)
    header = [
        "// Generated by tools/hershey_to_cpp.py; do not edit.",
        f"// Stroked-font data converted from the Hershey fonts ({sources}) as packaged in",
        "// Debian's hershey-fonts-data (/usr/share/hershey-fonts).",
    ]
    header += [f"//   {n}." for n in notes]
    header.append("//")
    header += [f"// {line}" for line in ACKNOWLEDGEMENT.split("\n")]
    header += ["// See HERSHEY-FONTS.txt at the top of the source tree.", ""]

    text = "\n".join(
        header
        + ['#include "platform/graph/hershey_fonts.h"', "", "namespace qv {", "",
           "namespace {", "", "constexpr StrokePoint kPenUp = kStrokePenUp;", ""]
        + body
        + ["}  // namespace", ""]
        + definitions
        + ["", "}  // namespace qv", ""])

    temporary = output + ".tmp"
    with open(temporary, "w", encoding="ascii") as f:
        f.write(text)
    os.replace(temporary, output)


if __name__ == "__main__":
    main(sys.argv)
