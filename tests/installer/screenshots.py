#!/usr/bin/python3
"""Pictures of the setup program's pages for the README, taken as a pilot installs: a fresh
Wine prefix with a made-up simulator, the setup program on an X server of its own (Xvfb),
the default choices. Writes installer-components.png, installer-simulators.png,
installer-finish.png and uninstaller-finish.png.

usage: screenshots.py --setup build/dist/TaviskMobile-<version>-setup.exe --out DIR --work DIR
                      [--wine /usr/lib/wine/wine64]
"""

import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from windows_prefix import Failure, Prefix, make_template  # noqa: E402

P3D = "C:\\Program Files (x86)\\Lockheed Martin\\Prepar3D v3"


class Screen:
    """An X server whose screen is a file (Xvfb -fbdir), and pictures of its windows."""

    def __init__(self, work):
        self.folder = os.path.join(work, "screen")
        shutil.rmtree(self.folder, ignore_errors=True)
        os.makedirs(self.folder)
        for number in range(90, 110):
            if not os.path.exists("/tmp/.X11-unix/X%d" % number) and \
                    not os.path.exists("/tmp/.X%d-lock" % number):
                break
        self.display = ":%d" % number
        self.server = subprocess.Popen(["Xvfb", self.display, "-screen", "0", "1024x768x24",
                                        "-fbdir", self.folder, "-nolisten", "tcp"],
                                       stderr=subprocess.DEVNULL)
        self.file = os.path.join(self.folder, "Xvfb_screen0")
        wait_until(lambda: os.path.exists("/tmp/.X11-unix/X%d" % number), 30, "Xvfb")

    def close(self):
        self.server.terminate()
        self.server.wait()

    def xdotool(self, *args):
        return subprocess.run(["xdotool"] + list(args), env=dict(os.environ, DISPLAY=self.display),
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              timeout=60).stdout.decode()

    def window(self, name, seconds=120):
        """The box (x, y, width, height) of the window with this name, once it is shown."""
        def find():
            ids = self.xdotool("search", "--onlyvisible", "--name", r"^%s\s*$" % re.escape(name))
            return ids.split()[0] if ids.split() else None
        wait_until(find, seconds, "the window " + name)
        out = self.xdotool("getwindowgeometry", find())
        x, y = map(int, re.search(r"Position: (\d+),(\d+)", out).groups())
        w, h = map(int, re.search(r"Geometry: (\d+)x(\d+)", out).groups())
        return (x, y, w, h)

    def pixels(self, box):
        """The box's pixels as RGB rows (the screen file is XWD, 32 bits a pixel, BGRX)."""
        with open(self.file, "rb") as f:
            data = f.read()
        header = struct.unpack(">25I", data[:100])
        header_size, bytes_per_line, colours = header[0], header[12], header[19]
        start = header_size + colours * 12
        x, y, w, h = box
        rows = []
        for row in range(y, y + h):
            line = data[start + row * bytes_per_line + x * 4:
                        start + row * bytes_per_line + (x + w) * 4]
            rgb = bytearray(w * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = line[2::4], line[1::4], line[0::4]
            rows.append(bytes(rgb))
        return rows

    def settled(self, box, before=None, seconds=120):
        """Waits until the box differs from `before` (its rows) and then stays the same for a
        second; returns its rows. A blinking caret is no change: a page change is many rows."""
        def same(a, b):
            return a is not None and b is not None and \
                sum(1 for x, y in zip(a, b) if x != y) < 20
        deadline = time.monotonic() + seconds
        last, since = None, time.monotonic()
        while time.monotonic() < deadline:
            rows = self.pixels(box)
            if not same(rows, last):
                last, since = rows, time.monotonic()
            elif not same(rows, before) and time.monotonic() - since >= 1.0:
                return rows
            time.sleep(0.2)
        self.write_png(box, os.path.join(self.folder, "unsettled.png"))
        raise Failure("the screen did not settle (%s)" % os.path.join(self.folder, "unsettled.png"))

    def wizard_page(self, box):
        """Whether the box shows a page with the tall picture on its left (welcome, finish)."""
        r, g, b = self.pixels((box[0] + 20, box[1] + box[3] // 2, 1, 1))[0]
        return b - max(r, g) > 20  # blue there; the other pages are grey or white

    def page(self, box, wizard, before=None):
        """Waits for a page of the kind asked for to settle; its rows."""
        deadline = time.monotonic() + 300
        while time.monotonic() < deadline:
            rows = self.settled(box, before)
            if self.wizard_page(box) == wizard:
                return rows
            before = None
        raise Failure("no such page")

    def press(self, box, key):
        # Without a window manager the keyboard goes to the window under the pointer: an empty
        # corner of the button bar, where hovering shows nothing.
        self.xdotool("mousemove", str(box[0] + 8), str(box[1] + box[3] - 8))
        self.xdotool("key", key)

    def save(self, box, path):
        # The pointer is drawn into the screen: out of the picture with it, and the page
        # settled again.
        self.xdotool("mousemove", "1023", "767")
        self.settled(box)
        self.write_png(box, path)
        print("screenshots: " + path)

    def write_png(self, box, path):
        w, h = box[2], box[3]
        raw = b"".join(b"\0" + row for row in self.pixels(box))

        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body +
                    struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" +
                    chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                    chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def wait_until(condition, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.2)
    raise Failure("no %s after %d s" % (what, seconds))


def write_crlf(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(text.replace("\n", "\r\n").encode("latin-1"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--setup", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--wine", default="/usr/lib/wine/wine64")
    args = parser.parse_args()
    version = re.search(r"TaviskMobile-(.+)-setup\.exe$", args.setup).group(1)
    work = os.path.abspath(args.work)
    os.makedirs(work, exist_ok=True)
    os.makedirs(args.out, exist_ok=True)

    template = os.path.join(work, "template")
    make_template(args.wine, template)
    prefix = Prefix(args.wine, template, os.path.join(work, "pilot"))
    # A simulator where its installer puts it, its key in the 32-bit view, one aircraft.
    root = prefix.host(P3D)
    os.makedirs(os.path.join(root, "Gauges"))
    write_crlf(os.path.join(root, "Prepar3D.exe"), "")
    jet = os.path.join(root, "SimObjects", "Airplanes", "Orrimel Jet")
    write_crlf(os.path.join(jet, "aircraft.cfg"), "[fltsim.0]\ntitle=Orrimel Jet\n"
               "ui_manufacturer=Orrimel\nui_type=J1\nui_variation=House colours\n\n")
    write_crlf(os.path.join(jet, "panel", "panel.cfg"),
               "[Window Titles]\nWindow00=Main Panel\n\n[Window00]\ngauge00=Some!Gauge, 0,0\n"
               "gauge01=Some!Clock, 1,0\n\n[Vcockpit01]\nfile=vc.bmp\ngauge00=Some!Vc, 0,0\n"
               "gauge01=Some!Vc2, 1,0\n")
    prefix.reg_import([("HKLM\\Software\\Lockheed Martin\\Prepar3D v3", "SetupPath",
                        P3D + "\\")], view=32)

    screen = Screen(work)
    os.environ["TAVISK_WINE_DISPLAY"] = screen.display
    try:
        prefix.start(os.path.abspath(args.setup))
        box = screen.window("Tavisk Mobile %s Setup" % version)
        page = screen.page(box, wizard=True)  # welcome
        screen.press(box, "Return")
        page = screen.page(box, wizard=False)
        screen.save(box, os.path.join(args.out, "installer-components.png"))
        screen.press(box, "Return")
        page = screen.page(box, wizard=False, before=page)  # the program folder
        screen.press(box, "Return")
        page = screen.page(box, wizard=False, before=page)
        screen.save(box, os.path.join(args.out, "installer-simulators.png"))
        screen.press(box, "Return")
        screen.page(box, wizard=True)
        screen.save(box, os.path.join(args.out, "installer-finish.png"))
        prefix.stop()  # not the panel updater now

        prefix.start("C:\\Program Files\\Tavisk Mobile\\uninstall.exe")
        box = screen.window("Tavisk Mobile %s Uninstall" % version)
        screen.page(box, wizard=False)
        screen.press(box, "Return")
        screen.page(box, wizard=True)
        screen.save(box, os.path.join(args.out, "uninstaller-finish.png"))
    finally:
        prefix.stop()
        screen.close()
    prefix.remove()
    for path in (template, template + "-home"):
        shutil.rmtree(path, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
