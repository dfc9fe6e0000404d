#!/usr/bin/python3
"""Runs a Windows program of the cross build under Wine so that it looks like the Linux build's
to the browser test: the gauge library's path becomes a Windows path, the registry file the
Linux host reads becomes values of the Wine registry, the gauge's log (Wine's debug strings)
becomes plain lines of standard error, line ends become line feeds, and an interruption reaches
the program as a Ctrl-C.

usage: wine_stand_in.py WINE_RUN PROGRAM.exe [ARGUMENTS...]
"""

import os
import re
import signal
import subprocess
import sys
import threading

DEBUG_STRING = re.compile(rb'^[0-9a-f]*:warn:debugstr:OutputDebugStringA "(.*)"\r?\n?$')


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def apply_registry_file(wine_run, path):
    """[HKEY_CURRENT_USER\\KEY] sections of NAME=VALUE lines, as the Linux host reads them."""
    key = None
    with open(path) as f:
        for line in f:
            line = line.strip()
            section = re.match(r"^\[HKEY_CURRENT_USER\\(.*)\]$", line)
            if section:
                key = section.group(1)
            elif key and "=" in line:
                name, value = line.split("=", 1)
                kind = "REG_DWORD" if value.isdigit() else "REG_SZ"
                subprocess.run([wine_run, "reg.exe", "add", "HKCU\\" + key, "/v", name,
                                "/t", kind, "/d", value, "/f"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)


def copy(source, target, is_log):
    for line in iter(source.readline, b""):
        if is_log:
            found = DEBUG_STRING.match(line)
            if found:
                line = found.group(1) + b"\n"
            elif b":warn:debugstr:" in line:
                continue
        target.write(line.replace(b"\r\n", b"\n"))
        target.flush()


def main():
    wine_run, program, arguments = sys.argv[1], sys.argv[2], sys.argv[3:]
    for i, argument in enumerate(arguments[:-1]):
        if argument == "--gauge":
            arguments[i + 1] = windows_path(arguments[i + 1])
    registry = os.environ.get("TAVISK_REGISTRY_FILE")
    if registry:
        apply_registry_file(wine_run, registry)
    env = dict(os.environ, WINEDEBUG="-all,warn+debugstr")
    child = subprocess.Popen([wine_run, program] + arguments, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, env=env)

    def interrupt(number, frame):
        if child.poll() is None:
            child.send_signal(signal.SIGINT)  # Wine turns it into the console's Ctrl-C

    signal.signal(signal.SIGTERM, interrupt)
    signal.signal(signal.SIGINT, interrupt)
    copies = [threading.Thread(target=copy, args=(child.stdout, sys.stdout.buffer, False)),
              threading.Thread(target=copy, args=(child.stderr, sys.stderr.buffer, True))]
    for c in copies:
        c.start()
    code = child.wait()
    for c in copies:
        c.join()
    return code


if __name__ == "__main__":
    sys.exit(main())
