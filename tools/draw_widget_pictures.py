#!/usr/bin/env python3
"""Draws the tab strip's skin bitmaps into resources/ (Python standard library only).

Geometry the strip relies on: the tab thickness is the height of tabBackground
(25) and the strip is that plus the height of tabSeparator (5): 30 pixels.
The end outlines are as wide as the end masks (12); the right one is also the
overlap of neighbouring tabs. Masks are grey: white transparent, black opaque.

Facing variants: S is the plain picture turned upside down (tabs below the
page panel), E a quarter turn clockwise (tabs right of the panel), W a
quarter turn counter-clockwise (tabs left of it).

Run: python3 tools/draw_widget_pictures.py [output folder]
"""
import math
import os
import struct
import sys

T = 25          # tab thickness
SEP = 5         # separator thickness
END = 12        # width of an end (mask and outline)
BOX = 14        # close box and more-tabs button

BORDER = (0x8A, 0x8A, 0x8A)
PAGE = (0xEE, 0xEE, 0xEE)
WHITE = (0xFF, 0xFF, 0xFF)


def write_bmp(path, pixels):
    """pixels: list of rows (top first) of (r, g, b)."""
    h = len(pixels)
    w = len(pixels[0])
    row_bytes = (w * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(pixels):
        line = bytearray()
        for (r, g, b) in row:
            line += bytes((b, g, r))
        line += b"\0" * (row_bytes - len(line))
        data += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def grey(level):
    v = max(0, min(255, int(round(level))))
    return (v, v, v)


def coverage(inside, x, y, n=4):
    """Share of the pixel (x, y) for which inside(px, py) holds, sampled n x n."""
    hits = 0
    for i in range(n):
        for j in range(n):
            if inside(x + (i + 0.5) / n, y + (j + 0.5) / n):
                hits += 1
    return hits / (n * n)


def left_edge(py):
    """The left side of a tab: from x = END - 1 at the top to x = 1 at the foot."""
    return 1.0 + (END - 2.0) * (T - py) / (T - 1.0)


def in_tab(px, py):
    return py >= 1.0 and px >= left_edge(py)


def on_outline(px, py):
    # The slanted side, about 1.2 pixels wide, and the short top edge of the end.
    d = px - left_edge(py)
    if py >= 1.0 and -0.1 <= d <= 1.1:
        return True
    return 1.0 <= py <= 2.1 and px >= left_edge(py)


def image(w, h, f):
    return [[f(x, y) for x in range(w)] for y in range(h)]


def mirror_x(p):
    return [list(reversed(r)) for r in p]


def flip_y(p):
    return [list(r) for r in reversed(p)]


def turn_cw(p):
    h, w = len(p), len(p[0])
    return [[p[h - 1 - x][y] for x in range(h)] for y in range(w)]


def turn_ccw(p):
    h, w = len(p), len(p[0])
    return [[p[x][w - 1 - y] for x in range(h)] for y in range(w)]


def glyph_cross(px, py):
    c = BOX / 2.0
    dx, dy = px - c, py - c
    if abs(dx) > 3.6 or abs(dy) > 3.6:
        return False
    return abs(dx - dy) < 1.0 or abs(dx + dy) < 1.0


def glyph_chevrons(px, py):
    # Two small arrows pointing right.
    c = BOX / 2.0
    dy = py - c
    if abs(dy) > 3.6:
        return False
    for tip in (c - 0.5, c + 3.5):
        dx = tip - px
        if 0 <= dx - abs(dy) < 1.3:
            return True
    return False


def in_disc(px, py):
    c = BOX / 2.0
    return (px - c) ** 2 + (py - c) ** 2 <= (BOX / 2.0 - 1.0) ** 2


def button_pictures(glyph):
    """The image and its three masks: at rest, under the pointer, pressed."""
    def data(x, y):
        g = coverage(glyph, x, y)
        if g > 0:
            return grey(0x50 + (1 - g) * 0x40)
        return grey(0xA4) if coverage(in_disc, x, y) > 0 else WHITE

    def mask(glyph_opacity, disc_opacity):
        def f(x, y):
            g = coverage(glyph, x, y)
            d = coverage(in_disc, x, y)
            opacity = max(g * glyph_opacity, d * disc_opacity)
            return grey(255 * (1 - opacity))
        return f

    return (image(BOX, BOX, data), image(BOX, BOX, mask(0.75, 0.0)),
            image(BOX, BOX, mask(1.0, 0.45)), image(BOX, BOX, mask(1.0, 0.9)))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "resources")
    pics = {}

    # Background: a transparent top row, the border, then a light gradient
    # that ends in the page colour so the selected tab runs into the page.
    def background(x, y):
        if y == 0:
            return WHITE
        if y == 1:
            return BORDER
        t = (y - 2) / (T - 3.0)
        return grey(0xFC + (0xEE - 0xFC) * t)
    pics["tabBackground"] = image(4, T, background)
    pics["tabBackgroundS"] = flip_y(pics["tabBackground"])

    left_mask = image(END, T, lambda x, y: grey(255 * (1 - coverage(in_tab, x, y))))
    left_outline = image(END, T, lambda x, y: BORDER)
    left_outline_mask = image(END, T,
                              lambda x, y: grey(255 * (1 - coverage(on_outline, x, y))))
    right_mask = mirror_x(left_mask)
    pics["leftTabMask"] = left_mask
    pics["rightTabMask"] = right_mask
    pics["leftTabMaskS"] = flip_y(left_mask)
    pics["rightTabMaskS"] = flip_y(right_mask)
    pics["leftTabMaskE"] = turn_cw(left_mask)
    pics["rightTabMaskE"] = turn_cw(right_mask)
    pics["leftTabMaskW"] = turn_ccw(left_mask)
    pics["rightTabMaskW"] = turn_ccw(right_mask)
    pics["leftTabOutline"] = left_outline
    pics["leftTabOutlineMask"] = left_outline_mask
    pics["leftTabOutlineS"] = flip_y(left_outline)
    pics["leftTabOutlineMaskS"] = flip_y(left_outline_mask)
    pics["rightTabOutline"] = mirror_x(left_outline)
    pics["rightTabOutlineMask"] = mirror_x(left_outline_mask)
    pics["rightTabOutlineS"] = flip_y(mirror_x(left_outline))
    pics["rightTabOutlineMaskS"] = flip_y(mirror_x(left_outline_mask))

    # The separator along the page panel: the border line next to the tabs,
    # then the page colour. Under the selected tab only the page colour shows.
    separator = [[BORDER]] + [[PAGE] for _ in range(SEP - 1)]
    pics["tabSeparator"] = separator
    pics["tabSeparatorS"] = flip_y(separator)
    pics["tabSeparatorE"] = turn_cw(separator)
    pics["tabSeparatorW"] = turn_ccw(separator)
    top_most = [[PAGE] for _ in range(SEP)]
    pics["tabTopMostSeparator"] = top_most
    pics["tabTopMostSeparatorS"] = top_most
    pics["tabTopMostSeparatorE"] = turn_cw(top_most)
    pics["tabTopMostSeparatorW"] = turn_cw(top_most)

    for prefix, glyph in (("closeBox", glyph_cross), ("moreTabs", glyph_chevrons)):
        data, rest, over, down = button_pictures(glyph)
        pics[prefix + "Data"] = data
        pics[prefix + "Mask"] = rest
        pics[prefix + "MaskOver"] = over
        pics[prefix + "MaskClicked"] = down

    assert len(pics) == 34, len(pics)
    for name, p in sorted(pics.items()):
        write_bmp(os.path.join(out, name + ".bmp"), p)
    print("wrote %d pictures to %s" % (len(pics), os.path.normpath(out)))


if __name__ == "__main__":
    main()
