#!/usr/bin/env python3
"""Draws the program's icon for the desktop's icon theme (Python standard library only).

One PNG per size in the icon theme's layout,
<folder>/hicolor/<size>x<size>/apps/orvane.png, from the same drawing as
resources/orvane.png (the 128-pixel one is the same picture).

Run: python3 tools/draw_program_icons.py [output folder, default dist/icons]
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from draw_app_pictures import program_icon  # noqa: E402

SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def draw_all(out):
    for size in SIZES:
        folder = os.path.join(out, "hicolor", "%dx%d" % (size, size), "apps")
        os.makedirs(folder, exist_ok=True)
        program_icon(size).save(os.path.join(folder, "orvane.png"))
        print("wrote", os.path.relpath(os.path.join(folder, "orvane.png"), out))


if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "dist", "icons")
    draw_all(folder)
