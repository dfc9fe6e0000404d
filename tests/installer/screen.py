"""An X server of its own (Xvfb) for the Windows programs under Wine, and what a pilot does on
it: find a window, press keys, wait for a page to settle, take its picture."""

import os
import re
import shutil
import struct
import subprocess
import threading
import time
import zlib

from windows_prefix import Failure

# Scenarios that run side by side each take a display number: one at a time.
_numbers = threading.Lock()


class Screen:
    """An X server whose screen is a file (Xvfb -fbdir), and pictures of its windows."""

    def __init__(self, work):
        self.folder = os.path.join(work, "screen")
        shutil.rmtree(self.folder, ignore_errors=True)
        os.makedirs(self.folder)
        with _numbers:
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
        try:
            wait_until(find, seconds, "the window " + name)
        except Failure as e:
            shown = [self.xdotool("getwindowname", w).strip()
                     for w in self.xdotool("search", "--onlyvisible", "--name", ".").split()]
            raise Failure("%s (shown: %s)" % (e, shown))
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

    def press_on(self, name, *keys):
        """Keys to the window with this name, raised above the others first: without a window
        manager the keyboard goes to the window under the pointer."""
        ids = self.xdotool("search", "--onlyvisible", "--name", r"^%s\s*$" % re.escape(name))
        if not ids.split():
            raise Failure("no window %s to press keys in" % name)
        self.xdotool("windowraise", ids.split()[0])
        if keys:
            self.press(self.window(name), *keys)

    def boxes(self, name):
        """The boxes of every shown window with this name (a message box takes its program's
        name)."""
        found = []
        ids = self.xdotool("search", "--onlyvisible", "--name", r"^%s\s*$" % re.escape(name))
        for window in ids.split():
            out = self.xdotool("getwindowgeometry", window)
            x, y = map(int, re.search(r"Position: (\d+),(\d+)", out).groups())
            w, h = map(int, re.search(r"Geometry: (\d+)x(\d+)", out).groups())
            found.append((x, y, w, h))
        return found

    def click_at(self, box, x, y):
        """A click at (x, y) pixels inside the box."""
        self.xdotool("mousemove", str(box[0] + x), str(box[1] + y))
        self.xdotool("click", "1")

    def press(self, box, *keys):
        # Without a window manager the keyboard goes to the window under the pointer: an empty
        # corner of the button bar, where hovering shows nothing.
        self.xdotool("mousemove", str(box[0] + 8), str(box[1] + box[3] - 8))
        self.xdotool("key", *keys)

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
