#!/usr/bin/env python3
"""Draws the application shell's pictures into resources/ (Python standard library only).

The main toolbar's eight buttons and the SQL reference window's five toolbar
buttons (32 x 32), the start-up window's two large buttons (128 x 128), the about window's picture, the update window's logo,
the program icon, and the small pictures of the main window and its pages
(16 x 16): table and view items, the database and SQL editor tabs, the key
and tick marks of the table page's lists. Each picture is a PNG with an alpha channel, drawn
from a few simple shapes with 4 x 4 supersampling for smooth edges.

Run: python3 tools/draw_app_pictures.py [output folder]
"""
import math
import os
import struct
import sys
import zlib

SS = 4  # samples per pixel along each axis

# Colours.
DB_SIDE = (62, 112, 182)
DB_MID = (112, 162, 226)
DB_TOP = (176, 208, 244)
DB_LINE = (34, 66, 118)
GREEN = (56, 164, 64)
GREEN_DARK = (30, 110, 40)
RED = (204, 58, 48)
RED_DARK = (140, 30, 24)
ROOF = (196, 72, 52)
ROOF_DARK = (128, 38, 26)
WALL = (246, 236, 212)
WALL_DARK = (150, 126, 92)
WOOD = (150, 96, 48)
WOOD_DARK = (96, 58, 26)
BLUE = (40, 108, 200)
BLUE_DARK = (20, 64, 138)
WHITE = (255, 255, 255)
GREY = (120, 120, 120)
GREY_DARK = (72, 72, 72)
HEADER = (92, 138, 204)
STEEL = (150, 158, 170)
STEEL_LIGHT = (198, 204, 214)
STEEL_DARK = (86, 92, 104)
ORANGE = (236, 140, 40)
ORANGE_DARK = (170, 90, 20)


class Picture:
    """An RGBA canvas in pixel units, painted with shapes given as tests."""

    def __init__(self, size):
        self.size = size
        n = size * SS
        self.n = n
        self.buf = [[0.0, 0.0, 0.0, 0.0] for _ in range(n * n)]  # premultiplied

    def fill(self, inside, box, colour, alpha=1.0):
        """Paints colour (an RGB tuple or a function of x, y) where inside(x, y)."""
        x0, y0, x1, y1 = box
        n = self.n
        sx0 = max(0, int(math.floor(x0 * SS)))
        sy0 = max(0, int(math.floor(y0 * SS)))
        sx1 = min(n, int(math.ceil(x1 * SS)))
        sy1 = min(n, int(math.ceil(y1 * SS)))
        for sy in range(sy0, sy1):
            y = (sy + 0.5) / SS
            row = sy * n
            for sx in range(sx0, sx1):
                x = (sx + 0.5) / SS
                if not inside(x, y):
                    continue
                c = colour(x, y) if callable(colour) else colour
                p = self.buf[row + sx]
                a = alpha
                p[0] = c[0] * a + p[0] * (1 - a)
                p[1] = c[1] * a + p[1] * (1 - a)
                p[2] = c[2] * a + p[2] * (1 - a)
                p[3] = a + p[3] * (1 - a)

    def save(self, path):
        size = self.size
        raw = bytearray()
        for y in range(size):
            raw.append(0)
            for x in range(size):
                r = g = b = a = 0.0
                for j in range(SS):
                    row = (y * SS + j) * self.n
                    for i in range(SS):
                        p = self.buf[row + x * SS + i]
                        r += p[0]
                        g += p[1]
                        b += p[2]
                        a += p[3]
                k = SS * SS
                a /= k
                if a > 0:
                    r, g, b = r / k / a, g / k / a, b / k / a
                raw += bytes(int(max(0, min(255, round(v)))) for v in (r, g, b, a * 255))
        write_png(path, size, size, bytes(raw))


def write_png(path, w, h, raw):
    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


# ---- shape tests ----

def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def round_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def polygon(points):
    def inside(x, y):
        hit = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return inside


def stroke(points, width):
    """A polyline of that width with round ends and joins."""
    half2 = (width / 2.0) ** 2
    segs = list(zip(points, points[1:]))

    def inside(x, y):
        for (ax, ay), (bx, by) in segs:
            dx, dy = bx - ax, by - ay
            ll = dx * dx + dy * dy
            t = 0.0 if ll == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / ll))
            px, py = ax + t * dx - x, ay + t * dy - y
            if px * px + py * py <= half2:
                return True
        return False
    return inside


def arc_points(cx, cy, r, a0, a1, steps=24):
    return [(cx + r * math.cos(a0 + (a1 - a0) * i / steps),
             cy + r * math.sin(a0 + (a1 - a0) * i / steps)) for i in range(steps + 1)]


def union(*tests):
    return lambda x, y: any(t(x, y) for t in tests)


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


def everywhere(size):
    return (0, 0, size, size)


def mix(c1, c2, t):
    t = max(0.0, min(1.0, t))
    return tuple(c1[i] + (c2[i] - c1[i]) * t for i in range(3))


# ---- motifs ----

def database(p, x0, y0, x1, y1, bands=2):
    """A database cylinder filling the box."""
    cx = (x0 + x1) / 2.0
    rx = (x1 - x0) / 2.0
    ry = (y1 - y0) * 0.13
    top, bottom = y0 + ry, y1 - ry
    line = max(1.0, (x1 - x0) / 22.0)

    def side(x, y):
        t = abs(x - cx) / rx
        return mix(DB_MID, DB_SIDE, t * t)

    body = union(rect(x0, top, x1, bottom), ellipse(cx, bottom, rx, ry))
    p.fill(union(body, ellipse(cx, top, rx, ry)), (x0 - 1, y0 - 1, x1 + 1, y1 + 1), DB_LINE)
    inner = union(rect(x0 + line, top, x1 - line, bottom),
                  ellipse(cx, bottom, rx - line, ry - line))
    p.fill(inner, (x0, y0, x1, y1), side)
    # The seams between the discs: lower halves of ellipses.
    for k in range(1, bands + 1):
        yb = top + (bottom - top) * k / (bands + 1.0)
        seam = minus(ellipse(cx, yb, rx, ry), ellipse(cx, yb - line, rx - line * 0.5, ry))
        p.fill(lambda x, y, s=seam, yb=yb: s(x, y) and y > yb - ry * 0.2,
               (x0, yb - ry, x1, yb + ry + 1), DB_LINE, 0.85)
    p.fill(ellipse(cx, top, rx - line, ry - line), (x0, y0, x1, top + ry),
           lambda x, y: mix(WHITE, DB_TOP, abs(x - cx) / rx))


def badge(p, cx, cy, r, fill, edge):
    p.fill(ellipse(cx, cy, r, r), (cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1), edge)
    inner = r - max(1.0, r / 7.0)
    p.fill(ellipse(cx, cy, inner, inner), (cx - r, cy - r, cx + r, cy + r),
           lambda x, y: mix(mix(fill, WHITE, 0.35), fill, (y - (cy - r)) / (2 * r)))


def plus_badge(p, cx, cy, r):
    badge(p, cx, cy, r, GREEN, GREEN_DARK)
    w = r * 0.36
    a = r * 0.62
    p.fill(union(rect(cx - a, cy - w / 2, cx + a, cy + w / 2), rect(cx - w / 2, cy - a, cx + w / 2, cy + a)),
           (cx - r, cy - r, cx + r, cy + r), WHITE)


def minus_badge(p, cx, cy, r):
    badge(p, cx, cy, r, RED, RED_DARK)
    w = r * 0.36
    a = r * 0.62
    p.fill(rect(cx - a, cy - w / 2, cx + a, cy + w / 2), (cx - r, cy - r, cx + r, cy + r), WHITE)


def info_badge(p, cx, cy, r):
    badge(p, cx, cy, r, BLUE, BLUE_DARK)
    w = r * 0.26
    p.fill(ellipse(cx, cy - r * 0.45, w * 0.75, w * 0.75), (cx - r, cy - r, cx + r, cy + r), WHITE)
    p.fill(round_rect(cx - w / 2, cy - r * 0.18, cx + w / 2, cy + r * 0.62, w * 0.3),
           (cx - r, cy - r, cx + r, cy + r), WHITE)


def arrow_right(p, x0, y0, x1, y1, fill=GREEN, edge=GREEN_DARK):
    cy = (y0 + y1) / 2.0
    h = y1 - y0
    head = x1 - h * 0.55
    pts = [(x0, cy - h * 0.2), (head, cy - h * 0.2), (head, y0), (x1, cy),
           (head, y1), (head, cy + h * 0.2), (x0, cy + h * 0.2)]
    lw = max(1.0, h / 9.0)
    p.fill(union(polygon(pts), stroke(pts + [pts[0]], lw * 2)), (x0 - 2, y0 - 2, x1 + 2, y1 + 2), edge)
    p.fill(polygon(pts), (x0, y0, x1, y1), lambda x, y: mix(mix(fill, WHITE, 0.3), fill, (y - y0) / h))


def arrow_left(p, x0, y0, x1, y1, fill=GREEN, edge=GREEN_DARK):
    """The arrow of arrow_right, pointing the other way."""
    cy = (y0 + y1) / 2.0
    h = y1 - y0
    head = x0 + h * 0.55
    pts = [(x1, cy - h * 0.2), (head, cy - h * 0.2), (head, y0), (x0, cy),
           (head, y1), (head, cy + h * 0.2), (x1, cy + h * 0.2)]
    lw = max(1.0, h / 9.0)
    p.fill(union(polygon(pts), stroke(pts + [pts[0]], lw * 2)), (x0 - 2, y0 - 2, x1 + 2, y1 + 2), edge)
    p.fill(polygon(pts), (x0, y0, x1, y1), lambda x, y: mix(mix(fill, WHITE, 0.3), fill, (y - y0) / h))


def house(p, x0, y0, x1, y1):
    """A house with a red roof, a chimney and a wooden door, filling the box."""
    w = x1 - x0
    h = y1 - y0
    cx = (x0 + x1) / 2.0
    line = max(1.0, w / 24.0)
    eave = y0 + h * 0.46
    wall_x0, wall_x1 = x0 + w * 0.14, x1 - w * 0.14
    box = (x0 - 1, y0 - 1, x1 + 1, y1 + 1)
    # The chimney, behind the roof.
    chimney = rect(x0 + w * 0.66, y0 + h * 0.04, x0 + w * 0.8, eave)
    p.fill(chimney, box, ROOF_DARK)
    p.fill(rect(x0 + w * 0.66 + line, y0 + h * 0.04 + line, x0 + w * 0.8 - line, eave), box, ROOF)
    # The walls.
    p.fill(rect(wall_x0, eave - line, wall_x1, y1), box, WALL_DARK)
    p.fill(rect(wall_x0 + line, eave - line, wall_x1 - line, y1 - line), box,
           lambda x, y: mix(WHITE, WALL, (y - eave) / (y1 - eave)))
    # The door and a window.
    door = (cx - w * 0.11, y0 + h * 0.66, cx + w * 0.11, y1 - line)
    p.fill(rect(*door), box, WOOD_DARK)
    p.fill(rect(door[0] + line, door[1] + line, door[2] - line, door[3]), box, WOOD)
    for wx in (wall_x0 + w * 0.07, wall_x1 - w * 0.07 - w * 0.14):
        p.fill(rect(wx, y0 + h * 0.6, wx + w * 0.14, y0 + h * 0.74), box, WALL_DARK)
        p.fill(rect(wx + line, y0 + h * 0.6 + line, wx + w * 0.14 - line, y0 + h * 0.74 - line),
               box, DB_TOP)
    # The roof, overhanging the walls.
    roof = [(x0, eave), (cx, y0), (x1, eave)]
    p.fill(union(polygon(roof), stroke(roof + [roof[0]], line * 2)), box, ROOF_DARK)
    inset = line * 1.6
    inner = [(x0 + inset * 1.8, eave - line * 0.6), (cx, y0 + inset * 1.4),
             (x1 - inset * 1.8, eave - line * 0.6)]
    p.fill(polygon(inner), box, lambda x, y: mix(mix(ROOF, WHITE, 0.3), ROOF, (y - y0) / (eave - y0)))


def wrench(p, x0, y0, x1, y1):
    """A steel open-ended spanner lying from the lower left to the upper right of the box."""
    s = x1 - x0
    line = max(1.0, s / 24.0)
    hx, hy = x0 + s * 0.7, y0 + s * 0.3      # the centre of the head
    tx, ty = x0 + s * 0.14, y0 + s * 0.86    # the end of the handle
    r = s * 0.26                             # the head's radius
    # The jaw opening points away from the handle, to the upper right.
    ux, uy = (hx - tx), (hy - ty)
    d = math.hypot(ux, uy)
    ux, uy = ux / d, uy / d
    gap = r * 0.42  # half the jaw's width

    def shaped(grow):
        """The spanner's outline grown by grow (negative: shrunk), less the jaw's slot."""
        head = ellipse(hx, hy, r + grow, r + grow)
        handle = stroke([(hx, hy), (tx, ty)], s * 0.22 + grow * 2)

        def slot(x, y):
            along = (x - hx) * ux + (y - hy) * uy
            across = -(x - hx) * uy + (y - hy) * ux
            return along > -r * 0.15 + grow and abs(across) < gap - grow
        return minus(union(head, handle), slot)

    box = (x0 - 1, y0 - 1, x1 + 1, y1 + 1)
    p.fill(shaped(0.0), box, STEEL_DARK)
    p.fill(shaped(-line), box, lambda x, y: mix(STEEL_LIGHT, STEEL, ((x - x0) + (y - y0)) / (2 * s)))
    # A hole near the handle's end.
    p.fill(ellipse(tx + ux * s * 0.08, ty + uy * s * 0.08, s * 0.05, s * 0.05), box, STEEL_DARK)


def table(p, x0, y0, x1, y1):
    line = max(1.0, (x1 - x0) / 24.0)
    p.fill(rect(x0, y0, x1, y1), (x0, y0, x1, y1), GREY_DARK)
    p.fill(rect(x0 + line, y0 + line, x1 - line, y1 - line), (x0, y0, x1, y1), WHITE)
    rows = 4
    rh = (y1 - y0 - 2 * line) / rows
    p.fill(rect(x0 + line, y0 + line, x1 - line, y0 + line + rh), (x0, y0, x1, y1), HEADER)
    for k in range(2, rows):
        yy = y0 + line + rh * k
        p.fill(rect(x0 + line, yy - line / 2, x1 - line, yy + line / 2), (x0, y0, x1, y1), STEEL)
    for frac in (1 / 3.0, 2 / 3.0):
        xx = x0 + (x1 - x0) * frac
        p.fill(rect(xx - line / 2, y0 + line + rh, xx + line / 2, y1 - line), (x0, y0, x1, y1), STEEL)


def gear(p, cx, cy, r, teeth=8, hole=0.38):
    pts = []
    for i in range(teeth * 4):
        a = 2 * math.pi * i / (teeth * 4)
        rr = r if (i % 4) in (1, 2) else r * 0.74
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    shape = minus(polygon(pts), ellipse(cx, cy, r * hole, r * hole))
    p.fill(shape, (cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1), STEEL_DARK)
    inner = []
    for (x, y) in pts:
        dx, dy = x - cx, y - cy
        d = math.hypot(dx, dy)
        k = (d - max(1.0, r / 10.0)) / d
        inner.append((cx + dx * k, cy + dy * k))
    rim = max(1.0, r / 10.0)
    p.fill(minus(polygon(inner), ellipse(cx, cy, r * hole + rim, r * hole + rim)),
           (cx - r, cy - r, cx + r, cy + r),
           lambda x, y: mix(STEEL_LIGHT, STEEL, (y - (cy - r)) / (2 * r)))


def refresh_arrows(p, cx, cy, r, width):
    for a0 in (math.radians(200), math.radians(20)):
        pts = arc_points(cx, cy, r, a0, a0 + math.radians(120))
        p.fill(stroke(pts, width + 2), everywhere(p.size), GREEN_DARK)
        p.fill(stroke(pts, width), everywhere(p.size), GREEN)
        # The head at the end of the arc, pointing along it.
        ex, ey = pts[-1]
        a1 = a0 + math.radians(120)
        tx, ty = -math.sin(a1), math.cos(a1)
        nx, ny = math.cos(a1), math.sin(a1)
        s = width * 1.4
        head = [(ex + nx * s, ey + ny * s), (ex - nx * s, ey - ny * s), (ex + tx * s * 1.3, ey + ty * s * 1.3)]
        p.fill(union(polygon(head), stroke(head + [head[0]], 2)), everywhere(p.size), GREEN_DARK)
        p.fill(polygon(head), everywhere(p.size), GREEN)


def question_mark(p, cx, cy, r):
    badge(p, cx, cy, r, BLUE, BLUE_DARK)
    w = r * 0.24
    pts = arc_points(cx, cy - r * 0.22, r * 0.34, math.radians(180), math.radians(405), 20)
    pts.append((cx, cy + r * 0.22))
    p.fill(stroke(pts, w), (cx - r, cy - r, cx + r, cy + r), WHITE)
    p.fill(ellipse(cx, cy + r * 0.56, w * 0.62, w * 0.62), (cx - r, cy - r, cx + r, cy + r), WHITE)


def key(p, x0, y0, s):
    """A small gold key lying across the box of side s."""
    gold = (222, 170, 40)
    gold_dark = (150, 104, 16)
    ring = (x0 + s * 0.3, y0 + s * 0.4)
    r = s * 0.24
    p.fill(stroke([(ring[0], ring[1]), (x0 + s * 0.92, y0 + s * 0.72)], s * 0.16), everywhere(p.size), gold_dark)
    p.fill(stroke([(x0 + s * 0.74, y0 + s * 0.62), (x0 + s * 0.66, y0 + s * 0.8)], s * 0.12), everywhere(p.size), gold_dark)
    p.fill(minus(ellipse(ring[0], ring[1], r, r), ellipse(ring[0], ring[1], r * 0.4, r * 0.4)),
           everywhere(p.size), gold_dark)
    p.fill(minus(ellipse(ring[0], ring[1], r * 0.8, r * 0.8), ellipse(ring[0], ring[1], r * 0.45, r * 0.45)),
           everywhere(p.size), gold)


def tick(p, size):
    pts = [(size * 0.18, size * 0.52), (size * 0.42, size * 0.76), (size * 0.84, size * 0.24)]
    p.fill(stroke(pts, size * 0.2), everywhere(size), GREEN_DARK)
    p.fill(stroke(pts, size * 0.12), everywhere(size), GREEN)


# ---- the pictures ----

def program_icon(size):
    """The program's icon at any size: a database with an orange ring on it.

    Drawn on a 128-unit grid scaled to the size. Below 48 pixels the
    cylinder has fewer seams and the ring is bolder, so that neither blurs
    into the other.
    """
    p = Picture(size)
    s = size / 128.0
    bands = 3 if size >= 48 else (2 if size >= 24 else 1)
    # The cylinder's outline on whole pixels, so that its sides stay sharp.
    x0, y0, x1, y1 = (int(v * s + 0.5) for v in (20, 10, 108, 118))
    database(p, x0, y0, x1, y1, bands=bands)
    cx, cy = 64 * s, 70 * s
    if size >= 48:
        rings = ((26, 15, ORANGE_DARK), (23, 18, ORANGE))
    else:
        rings = ((30, 12, ORANGE_DARK), (26, 16, ORANGE))
    for outer, inner, colour in rings:
        o, i = outer * s, inner * s
        p.fill(minus(ellipse(cx, cy, o, o), ellipse(cx, cy, i, i)), everywhere(size), colour)
    return p


def draw_all(out):
    def save(p, name):
        p.save(os.path.join(out, name))
        print("wrote", name)

    p = Picture(32)
    database(p, 5, 2, 25, 30)
    refresh_arrows(p, 22, 22, 6.5, 2.4)
    save(p, "database_refresh.png")

    p = Picture(32)
    database(p, 3, 2, 23, 28)
    plus_badge(p, 23, 23, 8)
    save(p, "database_add.png")

    p = Picture(32)
    database(p, 3, 2, 23, 28)
    minus_badge(p, 23, 23, 8)
    save(p, "database_delete.png")

    p = Picture(32)
    table(p, 2, 4, 26, 24)
    plus_badge(p, 23, 23, 8)
    save(p, "table_add.png")

    p = Picture(32)
    table(p, 2, 4, 26, 24)
    arrow_right(p, 14, 17, 31, 30)
    save(p, "table_go.png")

    p = Picture(32)
    gear(p, 16, 16, 14)
    save(p, "cog.png")

    p = Picture(32)
    gear(p, 13, 13, 12)
    arrow_right(p, 14, 17, 31, 30)
    save(p, "cog_go.png")

    p = Picture(32)
    question_mark(p, 16, 16, 14.5)
    save(p, "help.png")

    # The SQL reference window's toolbar.
    p = Picture(32)
    arrow_left(p, 3, 6, 29, 26)
    save(p, "arrow_left.png")

    p = Picture(32)
    arrow_right(p, 3, 6, 29, 26)
    save(p, "arrow_right.png")

    p = Picture(32)
    house(p, 2, 3, 30, 29)
    save(p, "house.png")

    p = Picture(32)
    info_badge(p, 16, 16, 14.5)
    save(p, "information.png")

    p = Picture(32)
    wrench(p, 1, 1, 31, 31)
    save(p, "wrench.png")

    p = Picture(128)
    database(p, 16, 8, 96, 116, bands=3)
    plus_badge(p, 94, 94, 28)
    save(p, "database_add_128.png")

    p = Picture(128)
    database(p, 16, 8, 96, 116, bands=3)
    info_badge(p, 94, 94, 28)
    save(p, "database_info_128.png")

    p = Picture(128)
    database(p, 6, 30, 54, 108)
    database(p, 74, 30, 122, 108)
    arrow_right(p, 36, 10, 92, 34, ORANGE, ORANGE_DARK)
    save(p, "data_transport_128.png")

    p = Picture(64)
    gear(p, 24, 24, 20)
    gear(p, 46, 46, 15, teeth=7)
    save(p, "kservices64.png")

    # The small pictures of the main window and the pages.
    p = Picture(16)
    table(p, 1, 2, 15, 14)
    save(p, "table.png")

    p = Picture(16)
    table(p, 4, 1, 15, 10)
    table(p, 1, 5, 12, 15)
    save(p, "table_multiple.png")

    p = Picture(16)
    database(p, 2, 1, 14, 15)
    save(p, "database.png")

    p = Picture(16)
    gear(p, 8, 8, 7)
    save(p, "cog1.png")

    p = Picture(16)
    key(p, 1, 1, 14)
    save(p, "bullet_key.png")

    p = Picture(16)
    tick(p, 16)
    save(p, "tick.png")

    save(program_icon(128), "orvane.png")


if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "resources")
    draw_all(folder)
