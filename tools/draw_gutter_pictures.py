#!/usr/bin/env python3
"""Draws the editor's gutter pictures into resources/ (Python standard library only).

Each picture is a mask strip: a PNG twice as wide as the picture, the picture
itself on the left (composited on white) and its mask on the right (white
transparent, black opaque), which the editor splits when it loads it.

- blockStartMarker.png: an open block, a box with a minus (9 x 9);
- blockFoldedMarker.png: a folded block, the box with a plus (9 x 9);
- blockEndMarker.png: the end of a block, the tree line turning right (9 x 9);
- bookmarksimg.png: a bookmark, a blue ribbon with a notched end (11 x 11).

Run: python3 tools/draw_gutter_pictures.py [output folder]
"""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from draw_app_pictures import SS, Picture, polygon, rect, round_rect  # noqa: E402

EDGE = (112, 112, 112)
FACE = (252, 252, 252)
SIGN = (48, 48, 48)
LINE = (128, 128, 128)
RIBBON = (52, 112, 212)
RIBBON_DARK = (24, 64, 150)
RIBBON_LIGHT = (120, 170, 240)


def rgba_rows(p):
    """The picture's pixels, top row first, as (r, g, b, a) with a in 0..1."""
    rows = []
    for y in range(p.size):
        row = []
        for x in range(p.size):
            r = g = b = a = 0.0
            for j in range(SS):
                base = (y * SS + j) * p.n
                for i in range(SS):
                    q = p.buf[base + x * SS + i]
                    r, g, b, a = r + q[0], g + q[1], b + q[2], a + q[3]
            k = SS * SS
            row.append((r / k, g / k, b / k, a / k))  # premultiplied
        rows.append(row)
    return rows


def save_strip(p, path):
    size = p.size
    raw = bytearray()
    for row in rgba_rows(p):
        raw.append(0)
        picture, mask = bytearray(), bytearray()
        for (r, g, b, a) in row:
            # Over white, so that the picture alone looks right too.
            picture += bytes(int(max(0, min(255, round(c + 255 * (1 - a))))) for c in (r, g, b))
            m = int(max(0, min(255, round(255 * (1 - a)))))
            mask += bytes((m, m, m))
        raw += picture + mask
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", 2 * size, size, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def chunk(kind, data):
    c = struct.pack(">I", len(data)) + kind + data
    return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def whole(size):
    return (0, 0, size, size)


def box(p, size):
    p.fill(round_rect(0.5, 0.5, size - 0.5, size - 0.5, 1.5), whole(size), EDGE)
    p.fill(round_rect(1.5, 1.5, size - 1.5, size - 1.5, 0.8), whole(size), FACE)


def minus(p, size):
    c = size / 2
    p.fill(rect(2.5, c - 0.5, size - 2.5, c + 0.5), whole(size), SIGN)


def plus(p, size):
    c = size / 2
    minus(p, size)
    p.fill(rect(c - 0.5, 2.5, c + 0.5, size - 2.5), whole(size), SIGN)


def block_end(p, size):
    c = size / 2
    p.fill(rect(c - 0.5, 0, c + 0.5, c + 0.5), whole(size), LINE)
    p.fill(rect(c - 0.5, c - 0.5, size - 0.5, c + 0.5), whole(size), LINE)


def bookmark(p, size):
    outline = [(1.5, 0.5), (size - 1.5, 0.5), (size - 1.5, size - 0.5), (size / 2, size - 3.5),
               (1.5, size - 0.5)]
    inner = [(2.5, 1.5), (size - 2.5, 1.5), (size - 2.5, size - 2.3), (size / 2, size - 4.9),
             (2.5, size - 2.3)]
    p.fill(polygon(outline), whole(size), RIBBON_DARK)
    p.fill(polygon(inner), whole(size), RIBBON)
    p.fill(rect(3.0, 2.0, 4.2, size - 4.0), whole(size), RIBBON_LIGHT)


def draw_all(out):
    def save(p, name):
        save_strip(p, os.path.join(out, name))
        print("wrote", name)

    p = Picture(9)
    box(p, 9)
    minus(p, 9)
    save(p, "blockStartMarker.png")

    p = Picture(9)
    box(p, 9)
    plus(p, 9)
    save(p, "blockFoldedMarker.png")

    p = Picture(9)
    block_end(p, 9)
    save(p, "blockEndMarker.png")

    p = Picture(11)
    bookmark(p, 11)
    save(p, "bookmarksimg.png")


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    draw_all(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources"))
