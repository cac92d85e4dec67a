#!/usr/bin/env python3
"""Takes the program's screenshot for its software-centre description.

Starts a virtual X server (Xvfb, which keeps its screen in a file), runs the
program on a database made from the sample script with a home folder of its
own, opens the Track table's rows, and cuts the program's window out of the
screen. Needs Xvfb and xdotool.

Run: python3 tools/take_screenshot.py [program, default build/orvane]
                                      [output, default dist/screenshots/main-window.png]
"""
import os
import sqlite3
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from draw_app_pictures import write_png  # noqa: E402

ROOT = os.path.join(HERE, "..")
WIDTH, HEIGHT = 1000, 640


def xdotool(env, *args):
    return subprocess.run(["xdotool"] + list(args), env=env, check=True,
                          capture_output=True, text=True, timeout=60).stdout


def read_screen(path, box):
    """The pixels inside box (x, y, width, height) of an XWD screen file, as RGBA rows."""
    with open(path, "rb") as f:
        data = f.read()
    fields = struct.unpack(">25I", data[:100])
    header_size, depth, bits_per_pixel, bytes_per_line = fields[0], fields[3], fields[11], fields[12]
    byte_order, colour_count = fields[7], fields[19]
    if depth != 24 or bits_per_pixel != 32 or byte_order != 0:
        sys.exit("unexpected screen format: depth %d, %d bits a pixel" % (depth, bits_per_pixel))
    start = header_size + colour_count * 12
    x, y, w, h = box
    raw = bytearray()
    for row in range(y, y + h):
        raw.append(0)
        line = data[start + row * bytes_per_line:start + (row + 1) * bytes_per_line]
        for col in range(x, x + w):
            b, g, r = line[col * 4:col * 4 + 3]
            raw += bytes((r, g, b, 255))
    return bytes(raw)


def main():
    program = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "orvane"))
    out = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "dist", "screenshots", "main-window.png")
    with tempfile.TemporaryDirectory() as tmp:
        database = os.path.join(tmp, "Chinook.sqlite")
        with open(os.path.join(ROOT, "resources", "ChinookSample.sql"), encoding="utf-8") as f:
            script = f.read()
        db = sqlite3.connect(database)
        db.executescript(script)
        db.close()
        os.makedirs(os.path.join(tmp, "home"))
        read_fd, write_fd = os.pipe()
        server = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x800x24",
                                   "-fbdir", tmp, "-nolisten", "tcp"], pass_fds=(write_fd,))
        os.close(write_fd)
        with os.fdopen(read_fd) as f:
            display = ":" + f.readline().strip()
        env = dict(os.environ, DISPLAY=display, HOME=os.path.join(tmp, "home"),
                   XDG_DATA_HOME=os.path.join(tmp, "home", "data"))
        env.pop("WAYLAND_DISPLAY", None)
        env.pop("QT_QPA_PLATFORM", None)
        app = subprocess.Popen([program, database], env=env)
        try:
            window = xdotool(env, "search", "--sync", "--onlyvisible", "--name", "^Chinook.sqlite$").split()[0]
            xdotool(env, "windowmove", "--sync", window, "40", "40")
            xdotool(env, "windowsize", "--sync", window, str(WIDTH), str(HEIGHT))
            time.sleep(1)
            # Selects the Track table in the list and shows its rows.
            geometry = dict(line.split("=") for line in
                            xdotool(env, "getwindowgeometry", "--shell", window).split())
            left, top = int(geometry["X"]), int(geometry["Y"])
            xdotool(env, "mousemove", "--sync", str(left + 60), str(top + 313), "click", "1")
            time.sleep(0.5)
            xdotool(env, "mousemove", "--sync", str(left + 190), str(top + 50), "click", "1")
            time.sleep(1.5)
            # The table page's Data tab.
            xdotool(env, "mousemove", "--sync", str(left + 319), str(top + 128), "click", "1")
            time.sleep(1.5)
            # The pointer goes where it is not in the picture.
            xdotool(env, "mousemove", "--sync", "1279", "799")
            time.sleep(0.5)
            geometry = dict(line.split("=") for line in
                            xdotool(env, "getwindowgeometry", "--shell", window).split())
            box = (int(geometry["X"]), int(geometry["Y"]), int(geometry["WIDTH"]), int(geometry["HEIGHT"]))
            pixels = read_screen(os.path.join(tmp, "Xvfb_screen0"), box)
        finally:
            app.terminate()
            app.wait(timeout=30)
            server.terminate()
            server.wait(timeout=30)
    write_png(out, box[2], box[3], pixels)
    print("wrote", out, "%dx%d" % (box[2], box[3]))


if __name__ == "__main__":
    main()
