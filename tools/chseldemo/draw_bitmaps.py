#!/usr/bin/python3
"""Draws the display-settings cells' bitmaps into resources/viewer/{en,ja}:
187 the copy-flag mark (8 x 9), 188 and 189 the copy-flag band's left and
right corners (4 x 4), 194 the check box strip (four 13 x 13 cells: off, on,
off disabled, on disabled)."""
import os
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def png(pixels):
    height, width = len(pixels), len(pixels[0])
    raw = b"".join(b"\0" + b"".join(struct.pack("BBB", *p) for p in row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def rgb(colorref):
    return (colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF)


LIGHT = rgb(0xFDF9D9)
BASE = rgb(0xABA88F)
EDGE = rgb(0xF8EA88)
MARK = (40, 40, 150)


def mark():
    art = ["........",
           ".......#",
           "......##",
           "#....##.",
           "##..##..",
           ".####...",
           "..##....",
           "........",
           "........"]
    return [[MARK if c == "#" else LIGHT for c in row] for row in art]


def corner(right):
    art = ["..oe", ".oee", "oee#", "ee##"]
    colours = {".": LIGHT, "o": EDGE, "e": EDGE, "#": BASE}
    rows = [[colours[c] for c in row] for row in art]
    # The left corner rounds the band's lower left end, the right one its
    # lower right end.
    rows = [list(reversed(r)) for r in rows] if not right else rows
    return rows


def check_strip():
    cells = []
    for disabled in (False, True):
        for on in (False, True):
            frame = (150, 150, 150) if not disabled else (190, 190, 190)
            fill = (255, 255, 255) if not disabled else (225, 225, 225)
            tick = (0, 0, 0xFF) if not disabled else (160, 160, 160)
            cell = [[frame if x in (0, 12) or y in (0, 12) else fill for x in range(13)]
                    for y in range(13)]
            if on:
                for x, y in [(3, 6), (4, 7), (5, 8), (6, 7), (7, 6), (8, 5), (9, 4),
                             (3, 7), (4, 8), (5, 9), (6, 8), (7, 7), (8, 6), (9, 5)]:
                    cell[y][x] = tick
            cells.append(cell)
    return [sum((cell[y] for cell in cells), []) for y in range(13)]


def main():
    images = {"copymark.png": mark(), "copyleft.png": corner(False),
              "copyright.png": corner(True), "checkbox.png": check_strip()}
    for language in ("en", "ja"):
        folder = os.path.join(ROOT, "resources", "viewer", language)
        for name, pixels in images.items():
            with open(os.path.join(folder, name), "wb") as out:
                out.write(png(pixels))
    return 0


if __name__ == "__main__":
    sys.exit(main())
