"""A Wine prefix as a Windows computer for the install tests: programs, registry, files, links.

Every prefix is a copy of one made by scripts/wine-run.sh (its own home folder, no display), so
each scenario starts on a fresh computer without booting Wine again.
"""

import os
import re
import shutil
import signal
import struct
import subprocess
import tempfile
import time
import urllib.request

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
WINE_RUN = os.path.join(SOURCE, "scripts", "wine-run.sh")


class Failure(Exception):
    pass


def make_template(wine, path):
    """A freshly booted 64-bit prefix at path, its server stopped."""
    run = ["sh", WINE_RUN, wine, "win64", path]
    subprocess.run(run + ["--start"], check=True)
    subprocess.run(run + ["--stop"], check=True)
    # copied only once its server has written the registry and gone
    server = os.path.join(os.path.dirname(wine), "wineserver")
    subprocess.run([server if os.access(server, os.X_OK) else "wineserver", "-w"],
                   env=dict(os.environ, WINEPREFIX=path), timeout=120)


class Prefix:
    # Set to print each program's run time (install_test.py --timings).
    timings = False
    # The X display its programs show their windows on (screen.Screen's); none by default.
    display = None

    def __init__(self, wine, template, path):
        self.wine = wine
        self.path = path
        self.remove()
        # cp keeps Wine's symbolic links (dosdevices) as they are.
        subprocess.run(["cp", "-a", template, path], check=True)
        subprocess.run(["cp", "-a", template + "-home", path + "-home"], check=True)
        self.server = os.path.join(os.path.dirname(wine), "wineserver")
        if not os.access(self.server, os.X_OK):
            self.server = "wineserver"

    def command(self, *args):
        return ["sh", WINE_RUN, self.wine, "win64", self.path] + list(args)

    def run(self, *args, timeout=180):
        """Runs a Windows program to its end: (exit code, output, errors)."""
        started = time.monotonic()
        program = self.start(*args)
        try:
            status = program.wait(timeout=timeout)
        finally:
            if program.poll() is None:
                program.kill()
        if Prefix.timings:
            print("      %5.1f s  %-12.12s %s" % (time.monotonic() - started,
                                            os.path.basename(self.path), " ".join(args)[:90]))
        return status, program.output(), program.errors()

    def start(self, *args):
        """Starts a Windows program; its output and errors go to files. Not pipes: the first
        window of a Wine session starts Wine's desktop process, which would hold a pipe open
        for as long as the session lasts."""
        env = dict(os.environ)
        if self.display:
            env["TAVISK_WINE_DISPLAY"] = self.display
        return Program(self.command(*args), tempfile.mkdtemp(prefix="program-", dir=self.path),
                       env)

    def wait_idle(self, timeout=120):
        """Waits until every program of the prefix has ended (the uninstaller's own copy too)."""
        env = dict(os.environ, WINEPREFIX=self.path)
        subprocess.run([self.server, "-w"], env=env, timeout=timeout)

    def stop(self):
        """Ends every program of the prefix and its server, and waits for the server to be
        gone: a prefix made again at the same path must not meet it."""
        subprocess.run(self.command("--stop"))
        self.wait_idle()

    def remove(self):
        for p in (self.path, self.path + "-home"):
            shutil.rmtree(p, ignore_errors=True)

    def host(self, windows_path):
        """The Linux path of a C: path."""
        assert windows_path[:3].upper() == "C:\\", windows_path
        return os.path.join(self.path, "drive_c", *windows_path[3:].split("\\"))

    def reg_import(self, values, view=None):
        """Writes the values [(key, name, text or int)] in one run of reg.exe (/reg:32: the
        32-bit view only, where 32-bit programs write)."""
        roots = {"HKLM": "HKEY_LOCAL_MACHINE", "HKCU": "HKEY_CURRENT_USER"}
        lines = ["Windows Registry Editor Version 5.00", ""]
        for key, name, value in values:
            root, _, rest = key.partition("\\")
            lines.append("[%s\\%s]" % (roots[root], rest))
            if isinstance(value, int):
                lines.append('"%s"=dword:%08x' % (name, value))
            else:
                lines.append('"%s"="%s"' % (name, value.replace("\\", "\\\\").replace('"', '\\"')))
            lines.append("")
        path = "C:\\import-%d.reg" % int(time.monotonic() * 1000)
        # UTF-16 with its mark, as regedit writes it: a value may name a folder in any alphabet.
        with open(self.host(path), "w", encoding="utf-16", newline="\r\n") as f:
            f.write("\n".join(lines))
        status, out, err = self.run("reg.exe", "import", path,
                                    *(["/reg:%d" % view] if view else []))
        os.remove(self.host(path))
        if status != 0:
            raise Failure("reg import (%d): %s%s" % (status, out, err))

    def reg_values(self, key, view=None):
        """The values of a key as {name: text or int}, or None when there is no such key."""
        args = ["reg.exe", "query", key] + (["/reg:%d" % view] if view else [])
        status, out, _ = self.run(*args)
        if status != 0:
            return None
        values = {}
        for line in out.split("\n"):
            m = re.match(r"^    (\S.*?)    (REG_\w+)    ?(.*)$", line)
            if m:
                name, kind, text = m.groups()
                values[name] = int(text, 16) if kind == "REG_DWORD" else text
        return values


class Program:
    """A started program whose standard output and error are files."""

    def __init__(self, command, folder, env=None):
        self.folder = folder
        with open(os.path.join(folder, "out"), "wb") as out, \
                open(os.path.join(folder, "err"), "wb") as err:
            self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=out,
                                            stderr=err, env=env)

    def poll(self):
        return self.process.poll()

    def wait(self, timeout=None):
        return self.process.wait(timeout=timeout)

    def kill(self):
        self.process.kill()
        self.process.wait()

    def interrupt(self):
        """Ctrl-C, which Wine gives the program's console; killed if that does not end it."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGINT)
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.kill()

    def text(self, name):
        with open(os.path.join(self.folder, name), "rb") as f:
            return f.read().decode("utf-8", "replace").replace("\r\n", "\n")

    def output(self):
        return self.text("out")

    def errors(self):
        return self.text("err")


def read_shortcut(path):
    """The target's arguments, working folder and flags of a .lnk file (the shell link format:
    a header, an optional item list and link information, then counted strings)."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 0x4C or struct.unpack_from("<I", data, 0)[0] != 0x4C:
        raise Failure("%s is not a shell link" % path)
    flags = struct.unpack_from("<I", data, 0x14)[0]
    at = 0x4C
    if flags & 0x1:  # item list
        at += 2 + struct.unpack_from("<H", data, at)[0]
    info = {}
    if flags & 0x2:  # link information: the target's local path
        size = struct.unpack_from("<I", data, at)[0]
        base = struct.unpack_from("<I", data, at + 16)[0]
        end = data.index(b"\0", at + base)
        info["target"] = data[at + base:end].decode("latin-1")
        at += size
    unicode = bool(flags & 0x80)
    for bit, name in ((0x4, "description"), (0x8, "relative"), (0x10, "folder"),
                      (0x20, "arguments"), (0x40, "icon")):
        if flags & bit:
            count = struct.unpack_from("<H", data, at)[0]
            at += 2
            width = 2 if unicode else 1
            raw = data[at:at + count * width]
            # Wine counts the string's closing NUL too.
            info[name] = raw.decode("utf-16-le" if unicode else "latin-1").rstrip("\0")
            at += count * width
    info["run_as_administrator"] = bool(flags & 0x2000)
    return info


def read_log(path):
    """The setup's log, UTF-16 with CR LF."""
    with open(path, "rb") as f:
        return f.read().decode("utf-16").replace("\r\n", "\n")


def serve_page(prefix, program, arguments, url, seconds=90):
    """Starts the program, waits for url to answer, ends it with Ctrl-C: (page, its errors)."""
    child = prefix.start(program, *arguments)
    page = None
    try:
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline and child.poll() is None:
            try:
                with urllib.request.urlopen(url, timeout=5) as answer:
                    page = answer.read().decode("utf-8", "replace")
                    break
            except OSError:
                time.sleep(0.3)
    finally:
        child.interrupt()
    return page, child.errors()
