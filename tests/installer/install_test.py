#!/usr/bin/python3
"""The setup program and the zip of build/dist, installed and uninstalled under wine64.

First the shipped files themselves: each imports only libraries that come with Windows, and
carries the version of the file names in its version block. Then a table of scenarios, each on
a fresh Wine prefix with made-up simulators whose installation keys are in the 32-bit registry
view only (as 32-bit simulators write them): one simulator; two; none, with the folder given
on the command line; an older version replaced, then uninstalled; installs that must fail and
leave nothing behind; FSX only and FS2004 only, with the panel updater driven on an X server of
its own; a loaded gauge no longer chosen, and answered Ignore; the Reconnect choice; the uninstaller's settings; a
Cyrillic folder; a second tablet CDU; the pilot's path, its clicks counted. Runs in a network namespace of its own (tavisk-cdu serves its fixed
ports) and a mount namespace (a read-only Gauges folder), which it enters itself (as root).

usage: install_test.py --dist build/dist --work DIR [--wine /usr/lib/wine/wine64]
                       [--keep] [--scenario TEXT] [--jobs 2] [--timings]
"""

import argparse
import concurrent.futures
import glob
import hashlib
import os
import re
import shutil
import subprocess
import sys
import threading
import time
import traceback
import urllib.request
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from screen import Screen, wait_until  # noqa: E402
from windows_prefix import (SOURCE, Failure, Prefix, make_template, read_log,  # noqa: E402
                            read_shortcut, serve_page)

PROGRAM_DIR = "C:\\Program Files\\Tavisk Mobile"
START_MENU = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Tavisk Mobile"
UNINSTALL_KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TaviskMobile"
SETTINGS_KEY = "HKCU\\Software\\Orrimel\\TaviskMobile\\1.0"
# where each kind keeps its aircraft
AIRCRAFT = {"FS2004": "Aircraft", "FSX": "SimObjects\\Airplanes", "P3D": "SimObjects\\Airplanes"}
SETTINGS_KEYS = {"FS2004": ("fs9", "fs9Dir"), "FSX": ("FSX", "FSXDir"), "P3D": ("P3D", "P3DDir")}
SIMULATORS = {  # kind: (registry key, value, program)
    "FS2004": ("HKLM\\Software\\Microsoft\\Microsoft Games\\Flight Simulator\\9.0", "EXE Path",
               "fs9.exe"),
    "FSX": ("HKLM\\Software\\Microsoft\\Microsoft Games\\Flight Simulator\\10.0", "SetupPath",
            "fsx.exe"),
    "P3D": ("HKLM\\Software\\Lockheed Martin\\Prepar3D v3", "SetupPath", "Prepar3D.exe"),
}
SHIPPED = ["TaviskMobile.dll", "TaviskMobilePanelUpdater.exe", "tavisk-cdu.exe"]
CDU_ENTRIES = {  # the tablet CDU's entries: name -> arguments
    "Tablet CDU - this PC only": "--web 3002 --open-browser",
    "Tablet CDU - tablets on the home network": "--web 0.0.0.0:3002 --open-browser",
}
# Libraries every Windows has; the static builds need nothing else (no libstdc++, libgcc,
# libwinpthread beside them).
WINDOWS_LIBRARIES = {
    "advapi32.dll", "bcrypt.dll", "comctl32.dll", "comdlg32.dll", "gdi32.dll", "iphlpapi.dll",
    "kernel32.dll", "msvcrt.dll", "mswsock.dll", "ole32.dll", "oleaut32.dll", "shell32.dll",
    "shlwapi.dll", "user32.dll", "version.dll", "ws2_32.dll",
}
AIRCRAFT_CFG = ("[fltsim.0]\ntitle=Jet\nui_manufacturer=Orrimel\nui_type=J1\n"
                "ui_variation=Blue\n\n")
PANEL_CFG = ("// panel file\n[Window Titles]\nWindow00=Main Panel\n\n[Window00]\n"
             "gauge00=Some!Gauge, 0,0\ngauge01=Some!Clock, 1,0\n\n[Vcockpit01]\nfile=vc.bmp\n"
             "gauge00=Some!Vc, 0,0\ngauge01=Some!Vc2, 1,0\n")


class Checks:
    """Collects failed checks, so that one scenario reports all that is wrong with it."""

    def __init__(self, name):
        self.name = name
        self.failed = []

    def check(self, condition, what):
        if not condition:
            self.failed.append(what)
        return condition

    def equal(self, actual, expected, what):
        return self.check(actual == expected, "%s: %r, expected %r" % (what, actual, expected))


def write_crlf(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(text.replace("\n", "\r\n").encode("latin-1"))


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


class Setup:
    """The files under test: the setup program, the zip's files, an older copy."""
    # the simulator stand-in and the gauge of the 64-bit build: a simulator that holds a gauge
    # loaded (the 32-bit ones need emulation on some hosts)
    simulator = None
    gauge64 = None

    def __init__(self, dist, work):
        setups = glob.glob(os.path.join(dist, "TaviskMobile-*-setup.exe"))
        if len(setups) != 1:
            raise Failure("expected one TaviskMobile-<version>-setup.exe in %s, found %s"
                          % (dist, setups))
        self.exe = setups[0]
        self.version = re.match(r"TaviskMobile-(.+)-setup\.exe$",
                                os.path.basename(self.exe)).group(1)
        self.zip = os.path.join(dist, "TaviskMobile-%s-windows.zip" % self.version)
        self.files = os.path.join(work, "zip")
        shutil.rmtree(self.files, ignore_errors=True)
        with zipfile.ZipFile(self.zip) as z:
            z.extractall(self.files)
        self.files = os.path.join(self.files, "TaviskMobile-" + self.version)
        self.old_version = "0.9.0"
        self.old_exe = os.path.join(work, "TaviskMobile-%s-setup.exe" % self.old_version)
        self.old_files = os.path.join(work, "old-files")

    def build_copy_with_gauge(self, gauge, exe):
        """This version's setup program with another gauge file in it (the 64-bit build's, which
        the 64-bit simulator stand-in loads)."""
        files = exe + "-files"
        shutil.rmtree(files, ignore_errors=True)
        shutil.copytree(self.files, files)
        shutil.copy(gauge, os.path.join(files, "TaviskMobile.dll"))
        subprocess.run(["sh", os.path.join(SOURCE, "installer", "build-setup.sh"),
                        self.version, files, exe], check=True)

    def build_old_copy(self):
        """A setup program of a lower version whose files differ from this version's: the same
        programs with bytes appended (Windows loads a program with data after its image)."""
        shutil.rmtree(self.old_files, ignore_errors=True)
        shutil.copytree(self.files, self.old_files)
        for name in SHIPPED:
            with open(os.path.join(self.old_files, name), "ab") as f:
                f.write(b"older copy " + self.old_version.encode())
        subprocess.run(["sh", os.path.join(SOURCE, "installer", "build-setup.sh"),
                        self.old_version, self.old_files, self.old_exe], check=True)


# ---------------------------------------------------------------------------------------------
# The shipped files

def tool(kind, file_path):
    """The mingw tool (objdump, windres) for the file's architecture."""
    head = subprocess.run(["x86_64-w64-mingw32-objdump", "-f", file_path], check=True,
                          stdout=subprocess.PIPE).stdout.decode()
    triplet = "i686-w64-mingw32" if "pei-i386" in head else "x86_64-w64-mingw32"
    return "%s-%s" % (triplet, kind)


def check_shipped_files(setup, c):
    version_numbers = ", ".join(setup.version.split(".")) + ", 0"
    shipped = [os.path.join(setup.files, n) for n in SHIPPED] + [setup.exe]
    c.equal(sorted(os.listdir(setup.files)),
            sorted(SHIPPED + ["README.txt", "reconnect.reg"]), "the zip's files")
    for path in shipped:
        name = os.path.basename(path)
        dump = subprocess.run([tool("objdump", path), "-p", path], check=True,
                              stdout=subprocess.PIPE).stdout.decode()
        imports = {m.lower() for m in re.findall(r"DLL Name: (\S+)", dump)}
        c.check(imports and imports <= WINDOWS_LIBRARIES,
                "%s imports libraries that are not Windows' own: %s"
                % (name, sorted(imports - WINDOWS_LIBRARIES) or "none at all"))
        rc = subprocess.run([tool("windres", path), "-i", path, "-O", "rc"],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE).stdout.decode()
        c.check("FILEVERSION %s" % version_numbers in rc and
                "PRODUCTVERSION %s" % version_numbers in rc and
                re.search(r'VALUE "FileVersion", "%s' % re.escape(setup.version), rc),
                "%s: no version block of %s" % (name, setup.version))
        c.check('VALUE "CompanyName", "Orrimel"' in rc, "%s: publisher Orrimel" % name)
    # The gauge is 32-bit, as the simulators are; the programs are 64-bit.
    for name, machine in (("TaviskMobile.dll", "pei-i386"),
                          ("TaviskMobilePanelUpdater.exe", "pei-x86-64"),
                          ("tavisk-cdu.exe", "pei-x86-64")):
        head = subprocess.run(["x86_64-w64-mingw32-objdump", "-f",
                               os.path.join(setup.files, name)],
                              stdout=subprocess.PIPE).stdout.decode()
        c.check("file format " + machine in head, "%s is not %s" % (name, machine))
    readme = read_bytes(os.path.join(setup.files, "README.txt"))
    c.check(b"\r\n" in readme and b"\n" not in readme.replace(b"\r\n", b""),
            "README.txt has CR LF line ends")
    c.check(("Tavisk Mobile %s" % setup.version).encode() in readme, "README.txt's version")
    # reconnect.reg is the one the README shows.
    with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as f:
        guide = f.read()
    reg = read_bytes(os.path.join(setup.files, "reconnect.reg")).decode("ascii")
    for line in reg.splitlines():
        if line:
            c.check("    " + line + "\n" in guide, "README.md shows reconnect.reg's line " + line)


# ---------------------------------------------------------------------------------------------
# Scenario pieces

def make_simulator(prefix, kind, folder):
    """A made-up simulator: its program, a Gauges folder, an aircraft. Returns its installation
    key's value, for register()."""
    key, value, program = SIMULATORS[kind]
    root = prefix.host(folder)
    os.makedirs(os.path.join(root, "Gauges"), exist_ok=True)
    write_crlf(os.path.join(root, program), "")
    write_crlf(prefix.host(jet_folder(kind, folder) + "\\aircraft.cfg"), AIRCRAFT_CFG)
    write_crlf(prefix.host(jet_folder(kind, folder) + "\\panel\\panel.cfg"), PANEL_CFG)
    # as installers write it, with a separator at the end
    return (key, value, folder + "\\")


def jet_folder(kind, folder):
    return "%s\\%s\\Jet" % (folder, AIRCRAFT[kind])


def register(prefix, *values):
    """The simulators' installation keys, in the 32-bit view only, as 32-bit simulators write
    them: a 64-bit program that reads its own view finds nothing."""
    prefix.reg_import(values, view=32)


def install(prefix, exe, *options, c=None, expect=0, typed=False):
    """A silent install: its exit code and log. typed: the command line exactly as given, as a
    user types it at a command prompt (a batch file), not quoted argument by argument."""
    log = "C:\\setup-%d.log" % int(time.monotonic() * 1000)
    if typed:
        batch = "C:\\setup-%d.cmd" % int(time.monotonic() * 1000)
        write_crlf(prefix.host(batch), '@"Z:%s" /S /LOG=%s %s\n@exit /b %%errorlevel%%\n'
                   % (os.path.abspath(exe).replace("/", "\\"), log, " ".join(options)))
        status, out, err = prefix.run("cmd.exe", "/c", batch)
    else:
        status, out, err = prefix.run(exe, "/S", "/LOG=" + log, *options)
    text = read_log(prefix.host(log)) if os.path.exists(prefix.host(log)) else ""
    if c is not None:
        c.equal(status, expect, "exit code of setup %s (log:\n%s)" % (" ".join(options), text))
    return status, text


def check_installed(prefix, setup, c, folders, components=("gauge", "updater", "cdu"),
                    program_dir=PROGRAM_DIR, version=None, files=None):
    """Program files, gauge copies, Start-menu entries, the installed-programs entry."""
    version = version or setup.version
    files = files or setup.files
    wanted = {"gauge": "TaviskMobile.dll", "updater": "TaviskMobilePanelUpdater.exe",
              "cdu": "tavisk-cdu.exe"}
    for component, name in wanted.items():
        path = prefix.host(program_dir + "\\" + name)
        if component in components:
            c.check(os.path.exists(path) and read_bytes(path) == read_bytes(
                os.path.join(files, name)), "%s installed as shipped" % name)
        else:
            c.check(not os.path.exists(path), "%s not installed (not chosen)" % name)
    gauge = read_bytes(os.path.join(files, "TaviskMobile.dll"))
    for folder in folders:
        path = prefix.host(folder + "\\Gauges\\TaviskMobile.dll")
        c.check(os.path.exists(path) and read_bytes(path) == gauge,
                "the gauge in %s\\Gauges" % folder)
    menu = prefix.host(START_MENU)
    entries = sorted(os.listdir(menu)) if os.path.isdir(menu) else []
    updaters = updater_entries(prefix, folders) if "updater" in components else {}
    expected = [n + ".lnk" for n in updaters] + \
        ([n + ".lnk" for n in CDU_ENTRIES] if "cdu" in components else [])
    c.equal(entries, sorted(expected), "Start-menu entries")
    for name, arguments in updaters.items():
        if name + ".lnk" in entries:
            link = read_shortcut(os.path.join(menu, name + ".lnk"))
            c.equal((link.get("target", "").lower(), link.get("arguments", "")),
                    ((program_dir + "\\TaviskMobilePanelUpdater.exe").lower(), arguments),
                    "the entry %s starts the panel updater" % name)
            c.check(link["run_as_administrator"], "%s runs as administrator" % name)
    if "cdu" in components:
        for name, arguments in CDU_ENTRIES.items():
            if name + ".lnk" in entries:
                link = read_shortcut(os.path.join(menu, name + ".lnk"))
                c.equal((link.get("target", "").lower(), link.get("arguments")),
                        ((program_dir + "\\tavisk-cdu.exe").lower(), arguments),
                        "entry " + name)
    entry = prefix.reg_values(UNINSTALL_KEY) or {}
    c.equal({k: entry.get(k) for k in ("DisplayName", "DisplayVersion", "Publisher",
                                       "InstallLocation", "UninstallString")},
            {"DisplayName": "Tavisk Mobile", "DisplayVersion": version, "Publisher": "Orrimel",
             "InstallLocation": program_dir,
             "UninstallString": '"%s\\uninstall.exe"' % program_dir},
            "installed-programs entry")
    c.check(isinstance(entry.get("EstimatedSize"), int) and entry["EstimatedSize"] > 1000,
            "installed-programs entry's size in KB: %r" % entry.get("EstimatedSize"))
    c.check(os.path.exists(prefix.host(program_dir + "\\uninstall.exe")), "uninstall.exe")
    return entry


def updater_entries(prefix, folders):
    """The panel updater's Start-menu entries for the simulators with the gauge: one per
    simulator, named after its kind (from its program), that opens the updater on it; a single
    entry when there is one simulator or none."""
    def arguments(folder):
        return '--sim-folder "%s"' % folder
    if len(folders) <= 1:
        return {"Tavisk Mobile Panel Updater": arguments(folders[0]) if folders else ""}
    entries = {}
    for folder in folders:
        kind = [k for k, (_, _, program) in SIMULATORS.items()
                if os.path.exists(prefix.host(folder + "\\" + program))][0]
        entries["Tavisk Mobile Panel Updater - " + kind] = arguments(folder)
    return entries


def check_firewall_asked(log, c, program_dir=PROGRAM_DIR):
    asked = [line for line in log.split("\n") if "netsh advfirewall firewall add rule" in line]
    c.check(len(asked) == 1, "one firewall rule asked for:\n" + log)
    if asked:
        rule = asked[0]
        for part in ("dir=in", "action=allow", "profile=private",
                     'program="%s\\tavisk-cdu.exe"' % program_dir):
            c.check(part in rule, "the firewall rule has %s: %s" % (part, rule))
        c.check("public" not in rule and "profile=any" not in rule,
                "no rule for public networks: " + rule)
    # Wine's netsh may take the rule without doing anything: the log says what came of it.
    c.check(re.search(r"^Firewall: (tavisk-cdu.exe may accept|netsh took the rule but|the rule "
                      r"could not be added)", log, re.M), "the log says what came of the rule")


def check_gone(prefix, c, folders_without_gauge, program_dir=PROGRAM_DIR):
    c.check(not os.path.exists(prefix.host(program_dir)), "the program folder is gone")
    c.check(not os.path.exists(prefix.host(START_MENU)), "the Start-menu folder is gone")
    c.check(prefix.reg_values(UNINSTALL_KEY) is None, "the installed-programs entry is gone")
    for folder in folders_without_gauge:
        c.check(not os.path.exists(prefix.host(folder + "\\Gauges\\TaviskMobile.dll")),
                "no gauge in %s\\Gauges" % folder)


def uninstall(prefix, c, *options):
    """As Windows' installed-programs list does: its uninstall command, then wait for the
    uninstaller's own copy to end."""
    command = (prefix.reg_values(UNINSTALL_KEY) or {}).get("UninstallString", "")
    m = re.match(r'^"([^"]+)"$', command)
    if not c.check(m, "an uninstall command: %r" % command):
        return ""
    log = "C:\\uninstall.log"
    status, _, _ = prefix.run(m.group(1), "/S", "/LOG=" + log, *options)
    prefix.wait_idle()
    c.equal(status, 0, "exit code of the uninstaller")
    return read_log(prefix.host(log)) if os.path.exists(prefix.host(log)) else ""


def add_gauge(prefix, c, program_dir, folder, look="airbus"):
    """The installed panel updater adds the gauge to the made-up aircraft (the simulator
    folder found as the dialog finds it)."""
    status, out, err = prefix.run(program_dir + "\\TaviskMobilePanelUpdater.exe", "--add",
                                  "--manufacturer", "Orrimel", "--model", "J1", "--variation",
                                  "Blue", "--look", look)
    c.equal(status, 0, "the installed panel updater's --add (%s%s)" % (out, err))
    return check_gauge_added(prefix, c, jet_folder("P3D", folder), look)


def check_gauge_added(prefix, c, jet, look):
    panel = prefix.host(jet + "\\panel\\panel.cfg")
    gauge = "TaviskMobile!%sZADOveriz" % ("Airbus" if look == "airbus" else "Boeing")
    with open(panel, "rb") as f:
        text = f.read().decode("latin-1")
    c.check(text.count(gauge) == 2, "the gauge line in the 2D panel and the VC:\n" + text)
    c.check(os.path.exists(os.path.join(os.path.dirname(panel), "panel.bak")), "panel.bak")
    return panel


def app_data(prefix):
    """The user's application-data folder (Roaming), on the host."""
    return glob.glob(os.path.join(prefix.path, "drive_c", "users", "*", "AppData",
                                  "Roaming"))[0]


def updater_settings(prefix):
    """[GENERAL] of the user's PanelUpdater.cfg as {key: value}; {} when there is none."""
    path = os.path.join(app_data(prefix), "PanelUpdater.cfg")
    if not os.path.exists(path):
        return {}
    data = read_bytes(path)
    text = data.decode("utf-16") if data[:2] in (b"\xff\xfe", b"\xfe\xff") else \
        data.decode("latin-1")
    return dict(line.strip().split("=", 1) for line in text.splitlines() if "=" in line)


def updater_as_setup_starts_it(prefix, c, kind, folder):
    """The panel updater as the setup's finish page and its Start-menu entry start it, on a
    screen of its own: it opens on the simulator, and its Add button (the dialog's defaults:
    the one aircraft, Boeing) puts the gauge into the aircraft's panel."""
    link = read_shortcut(os.path.join(prefix.host(START_MENU), "Tavisk Mobile Panel Updater.lnk"))
    m = re.match(r'^--sim-folder "(.+)"$', link.get("arguments", ""))
    if not c.check(m, "the updater's entry names the simulator: %r" % link):
        return
    screen = Screen(prefix.path + "-display")
    # Wine's desktop process takes the display of the session's first window: a new session.
    prefix.stop()
    prefix.display = screen.display
    try:
        updater = prefix.start(link["target"], "--sim-folder", m.group(1))
        box = screen.window("Tavisk Mobile Panel Updater")
        last_used, folder_key = SETTINGS_KEYS[kind]
        settings = updater_settings(prefix)
        c.equal({k: settings.get(k) for k in ("LastUsedVer", folder_key)},
                {"LastUsedVer": last_used, folder_key: folder}, "PanelUpdater.cfg")
        screen.settled(box)  # the aircraft library read and shown
        # From the location field back to Close and to the Add button.
        screen.press(box, "shift+Tab", "shift+Tab", "space")
        report = screen.window("Report", seconds=60)
        check_gauge_added(prefix, c, jet_folder(kind, folder), "boeing")
        screen.press(report, "Return")
        screen.press(box, "Escape")
        c.equal(updater.wait(timeout=60), 0, "the updater's exit code")
    finally:
        prefix.stop()
        prefix.display = None
        screen.close()
        shutil.rmtree(prefix.path + "-display", ignore_errors=True)


# ---------------------------------------------------------------------------------------------
# Scenarios

def one_simulator(prefix, setup, c):
    p3d = "C:\\Sims\\Prepar3D v3"
    register(prefix, make_simulator(prefix, "P3D", p3d))
    c.check(prefix.reg_values(SIMULATORS["P3D"][0], view=64) is None,
            "the simulator's key is in the 32-bit view only")
    status, log = install(prefix, setup.exe, c=c)
    check_installed(prefix, setup, c, [p3d])
    check_firewall_asked(log, c)
    c.equal((prefix.reg_values(SETTINGS_KEY) or {}).get("Reconnect"), 1, "Reconnect set")
    for program, name in (("TaviskMobilePanelUpdater.exe", "TaviskMobilePanelUpdater"),
                          ("tavisk-cdu.exe", "tavisk-cdu")):
        status, out, _ = prefix.run(PROGRAM_DIR + "\\" + program, "--version")
        c.equal((status, out), (0, "%s %s\n" % (name, setup.version)), program + " --version")
    add_gauge(prefix, c, PROGRAM_DIR, p3d)
    # The tablet CDU as its Start-menu entries start it: this PC only, and tablets.
    menu = prefix.host(START_MENU)
    for name, url, title, said in (
            ("Tablet CDU - this PC only", "http://127.0.0.1:3002/",
             "<title>Tavisk CDU</title>", "web CDU on"),
            ("Tablet CDU - tablets on the home network", "http://127.0.0.1:3002/pair",
             "<title>Pair a tablet", "pairing page")):
        link = read_shortcut(os.path.join(menu, name + ".lnk"))
        page, errors = serve_page(prefix, link.get("target", ""),
                                  link.get("arguments", "").split(), url)
        c.check(page is not None and title in page, "%s serves %s (%s)" % (name, url, errors))
        # The whole address the console names, which is the one served.
        printed = re.search(re.escape(said) + r" (\S+)", errors)
        c.equal(printed and printed.group(1), url, "%s names its page: %s" % (name, errors))


def only_fsx(prefix, setup, c):
    fsx = "C:\\Sims\\FSX"
    register(prefix, make_simulator(prefix, "FSX", fsx))
    install(prefix, setup.exe, c=c)
    check_installed(prefix, setup, c, [fsx])
    updater_as_setup_starts_it(prefix, c, "FSX", fsx)


def only_fs2004(prefix, setup, c):
    fs9 = "C:\\Program Files (x86)\\Microsoft Games\\Flight Simulator 9"
    register(prefix, make_simulator(prefix, "FS2004", fs9))
    install(prefix, setup.exe, "/COMPONENTS=gauge,updater", c=c)
    check_installed(prefix, setup, c, [fs9], components=("gauge", "updater"))
    updater_as_setup_starts_it(prefix, c, "FS2004", fs9)


def cyrillic_folder(prefix, setup, c):
    """A simulator under a folder outside the Windows code page: found, the gauge placed, the
    updater lists its aircraft and adds the gauge through the dialog the setup starts."""
    p3d = "C:\\Симуляторы\\Prepar3D v3"
    register(prefix, make_simulator(prefix, "P3D", p3d))
    status, log = install(prefix, setup.exe, c=c)
    c.check("P3D\t" + p3d in log, "the log names the simulator found:\n" + log)
    check_installed(prefix, setup, c, [p3d])
    status, out, err = prefix.run(PROGRAM_DIR + "\\TaviskMobilePanelUpdater.exe", "--list")
    c.equal((status, out), (0, "Orrimel\tJ1\tBlue\t%s\\panel\\panel.cfg\n"
                            % jet_folder("P3D", p3d)), "--list (%s)" % err)
    updater_as_setup_starts_it(prefix, c, "P3D", p3d)
    # The record of the copy (reg.exe prints it in the OEM code page): the uninstaller finds it.
    log = uninstall(prefix, c)
    check_gone(prefix, c, [p3d])
    c.check("Removed: %s\\Gauges\\TaviskMobile.dll" % p3d in log, "the uninstall log:\n" + log)


def second_tablet_cdu(prefix, setup, c):
    """A tablet CDU started while another runs cannot listen: started as its Start-menu entry
    starts it (a console window of its own), it waits for a key so that the pilot reads why;
    started from a console (here: none), it ends at once and says why in a pilot's words."""
    install(prefix, setup.exe, "/COMPONENTS=cdu", c=c)
    menu = prefix.host(START_MENU)
    link = os.path.join(menu, "Tablet CDU - this PC only.lnk")
    target = read_shortcut(link).get("target", "")
    first = prefix.start(target, "--web", "3002")
    try:
        deadline = time.monotonic() + 120
        while "listening" not in first.errors() and first.poll() is None and \
                time.monotonic() < deadline:
            time.sleep(0.2)
        if not c.check("listening" in first.errors(), "the first runs: " + first.errors()):
            return
        status, _, errors = prefix.run(target, "--web", "3002")
        c.equal(status, 1, "exit code of the second")
        c.check("cannot listen on 127.0.0.1:3001: the port is in use: is another tablet CDU "
                "window, or the Tavisk Mobile phone app's server, running?" in errors and
                "scripts/run.sh" not in errors and "Press a key" not in errors,
                "the second says why in a pilot's words, and does not wait: " + errors)
    finally:
        first.interrupt()
    # As the Start menu starts it: through the shell, in a console window of its own, on a
    # screen (a console without one reads no keys).
    screen = Screen(prefix.path + "-display")
    prefix.stop()
    prefix.display = screen.display
    try:
        first = prefix.start(target, "--web", "3002")
        deadline = time.monotonic() + 120
        while "listening" not in first.errors() and first.poll() is None and \
                time.monotonic() < deadline:
            time.sleep(0.2)
        second = prefix.start("start.exe", "/wait", target,
                              *read_shortcut(link).get("arguments", "").split())
        screen.window(target)
        # Without the wait its window closes as the program ends, at once.
        try:
            second.wait(timeout=5)
        except subprocess.TimeoutExpired:
            pass
        c.check(second.poll() is None, "the window of the second stays (exit %s)" % second.poll())
    finally:
        first.interrupt()
        prefix.stop()
        prefix.display = None
        screen.close()
        shutil.rmtree(prefix.path + "-display", ignore_errors=True)


def click_add_button(screen, box):
    """A click on the updater's Add button, found from the dialog's layout (dialog units:
    291 x 273; the button's centre 144.5 across and 54 above the client area's bottom) and the
    window's size (a frame of about 3 pixels, a caption of about 22)."""
    unit_x = (box[2] - 6) / 291.0
    unit_y = (box[3] - 25) / 273.0
    screen.click_at(box, int(3 + 144.5 * unit_x), int(box[3] - 3 - 54 * unit_y))


# Clicks a pilot makes that Wine does not show: the double-click that starts the setup program
# and the "Yes" of Windows' administrator prompt.
CLICKS_BEFORE_THE_FIRST_PAGE = 3


def pilot_path(prefix, setup, c):
    """The pilot's path with the default choices, on a screen, each click counted: the setup's
    first page ("Install"), its last page ("Finish", with the panel updater and the tablet CDU
    ticked), the updater's Add, the report's OK and Close; then the pairing page answers. At
    most 10 clicks from double-clicking the setup program."""
    p3d = "C:\\Program Files (x86)\\Lockheed Martin\\Prepar3D v3"
    register(prefix, make_simulator(prefix, "P3D", p3d))
    screen = Screen(prefix.path + "-display")
    prefix.stop()
    prefix.display = screen.display
    clicks = [CLICKS_BEFORE_THE_FIRST_PAGE]

    def click(box, *keys):
        # one key press where a pilot clicks once: the page's default button
        screen.press(box, *keys)
        clicks[0] += 1
    try:
        prefix.start(setup.exe)
        box = screen.window("Tavisk Mobile %s Setup" % setup.version)
        welcome = screen.page(box, wizard=True)
        click(box, "Return")  # Install
        screen.page(box, wizard=True, before=welcome)  # the finish page, after the install
        check_installed(prefix, setup, c, [p3d])
        click(box, "Return")  # Finish: both boxes ticked
        updater = screen.window("Tavisk Mobile Panel Updater")
        screen.settled(updater)
        # The tablet CDU's console window is on the screen too: each window is raised first.
        screen.press_on("Tavisk Mobile Panel Updater")
        click_add_button(screen, updater)
        clicks[0] += 1
        screen.window("Report", seconds=60)
        check_gauge_added(prefix, c, jet_folder("P3D", p3d), "boeing")
        screen.press_on("Report", "Return")  # OK
        clicks[0] += 1
        screen.press_on("Tavisk Mobile Panel Updater", "Escape")  # Close
        clicks[0] += 1
        page = None
        deadline = time.monotonic() + 120
        while page is None and time.monotonic() < deadline:
            try:
                with urllib.request.urlopen("http://127.0.0.1:3002/pair", timeout=5) as answer:
                    page = answer.read().decode("utf-8", "replace")
            except OSError:
                time.sleep(0.5)
        c.check(page is not None and "<title>Pair a tablet" in page,
                "the tablet CDU the finish page started serves the pairing page")
        print("    the pilot's path: %d clicks" % clicks[0])
        c.check(clicks[0] <= 10, "at most 10 clicks to the pairing page: %d" % clicks[0])
    finally:
        prefix.stop()
        prefix.display = None
        screen.close()
        shutil.rmtree(prefix.path + "-display", ignore_errors=True)


def two_simulators(prefix, setup, c):
    p3d, fsx = "C:\\Sims\\Prepar3D v3", "C:\\Sims\\FSX"
    # A key left behind by an uninstalled simulator: no program there, not offered.
    stale = "C:\\Sims\\FS9 removed"
    os.makedirs(prefix.host(stale + "\\Gauges"))
    register(prefix, make_simulator(prefix, "P3D", p3d), make_simulator(prefix, "FSX", fsx),
             (SIMULATORS["FS2004"][0], SIMULATORS["FS2004"][1], stale))
    status, log = install(prefix, setup.exe, "/COMPONENTS=gauge,updater", "/RECONNECT=0", c=c)
    entry = check_installed(prefix, setup, c, [p3d, fsx], components=("gauge", "updater"))
    c.check(not os.path.exists(prefix.host(stale + "\\Gauges\\TaviskMobile.dll")),
            "no gauge where the simulator's program is missing")
    c.equal(entry.get("GaugeFolders"), 2, "two gauge copies recorded")
    c.check("netsh" not in log, "no firewall rule without the tablet CDU")
    c.equal(prefix.reg_values(SETTINGS_KEY), {"Reconnect": 0}, "Reconnect = 0 written")


def folder_on_command_line(prefix, setup, c):
    fs9 = "C:\\My Sims\\FS 2004"
    make_simulator(prefix, "FS2004", fs9)
    program_dir = "C:\\Tavisk"
    status, log = install(prefix, setup.exe, '/SIMFOLDERS="%s"' % fs9, "/D=" + program_dir,
                          c=c, typed=True)
    check_installed(prefix, setup, c, [fs9], program_dir=program_dir)
    check_firewall_asked(log, c, program_dir)


def upgrade_then_uninstall(prefix, setup, c):
    p3d, fsx = "C:\\Sims\\Prepar3D v3", "C:\\Sims\\FSX"
    register(prefix, make_simulator(prefix, "P3D", p3d), make_simulator(prefix, "FSX", fsx))
    install(prefix, setup.old_exe, "/RECONNECT=0", c=c)
    # Settings the new version must keep: the pilot's Reconnect = 0, and Debug.
    prefix.reg_import([(SETTINGS_KEY, "Reconnect", 0), (SETTINGS_KEY, "Debug", 1)])
    check_installed(prefix, setup, c, [p3d, fsx], version=setup.old_version,
                    files=setup.old_files)
    panel = add_gauge(prefix, c, PROGRAM_DIR, p3d, look="boeing")

    status, log = install(prefix, setup.exe, c=c)
    check_installed(prefix, setup, c, [p3d, fsx])
    c.equal(prefix.reg_values(SETTINGS_KEY), {"Reconnect": 0, "Debug": 1}, "settings kept")
    c.check("Replacing Tavisk Mobile %s" % setup.old_version in log, "the log says it updates")

    # The pilot put another build of the gauge into FSX since: the uninstaller leaves it.
    theirs = prefix.host(fsx + "\\Gauges\\TaviskMobile.dll")
    with open(theirs, "ab") as f:
        f.write(b"the pilot's own build")
    with open(panel, "rb") as f:
        panel_text = f.read()
    bak = read_bytes(os.path.join(os.path.dirname(panel), "panel.bak"))
    log = uninstall(prefix, c)
    check_gone(prefix, c, [p3d])
    c.check(os.path.exists(theirs), "a gauge copy the setup did not place stays")
    c.check("Left: %s\\Gauges\\TaviskMobile.dll" % fsx in log, "the log says it stays:\n" + log)
    c.equal(read_bytes(panel), panel_text, "panel.cfg keeps its gauge line")
    c.equal(read_bytes(os.path.join(os.path.dirname(panel), "panel.bak")), bak, "panel.bak")
    c.check("firewall delete rule" in log, "the firewall rule is removed:\n" + log)
    c.equal(prefix.reg_values(SETTINGS_KEY), {"Reconnect": 0, "Debug": 1},
            "the pilot's settings stay")


def start_simulator(prefix, c, gauge):
    """The simulator stand-in (32-bit, as the simulators are) flying with the gauge file loaded;
    returns once it reports (--watch: after the gauge is loaded)."""
    simulator = prefix.start(Setup.simulator, "--gauge", gauge, "--look", "airbus", "--watch")
    deadline = time.monotonic() + 120
    while "tavisk-sim:" not in simulator.errors() and simulator.poll() is None and \
            time.monotonic() < deadline:
        time.sleep(0.2)
    c.check("tavisk-sim:" in simulator.errors() and simulator.poll() is None,
            "the simulator runs with %s loaded: %s" % (gauge, simulator.errors()))
    return simulator


def gauge_in_use_kept_track_of(prefix, setup, c):
    """A simulator taken off the list while it flies with the gauge loaded: its copy cannot be
    removed, so it stays recorded and Windows removes it when it restarts; after the simulator
    ends, the uninstaller removes it and nothing is left."""
    p3d, fsx = "C:\\Sims\\Prepar3D v3", "C:\\Sims\\FSX"
    register(prefix, make_simulator(prefix, "P3D", p3d), make_simulator(prefix, "FSX", fsx))
    exe = prefix.path + "-setup.exe"
    setup.build_copy_with_gauge(Setup.gauge64, exe)
    install(prefix, exe, c=c)
    loaded = p3d + "\\Gauges\\TaviskMobile.dll"
    simulator = start_simulator(prefix, c, loaded)
    try:
        status, log = install(prefix, exe, "/SIMFOLDERS=" + fsx, c=c, expect=3)
        c.check("Could not remove the gauge from %s\\Gauges (no longer chosen): it is in use (is "
                "the simulator running?). It stays recorded, and Windows removes it when it "
                "restarts." % p3d in log, "the log says the copy stays:\n" + log)
        c.check("Removed the gauge from %s" % p3d not in log, "no removal claimed:\n" + log)
        entry = prefix.reg_values(UNINSTALL_KEY) or {}
        c.equal(sorted(entry.get("GaugeFolder%d" % i, "")
                       for i in range(1, entry.get("GaugeFolders", 0) + 1)),
                sorted([p3d, fsx]), "the copies recorded")
        c.check(os.path.exists(prefix.host(loaded)), "the loaded copy is still there")
        pending = prefix.run("reg.exe", "query",
                             "HKLM\\System\\CurrentControlSet\\Control\\Session Manager",
                             "/v", "PendingFileRenameOperations")[1]
        c.check(loaded.lower() in pending.lower(), "removed when Windows restarts: " + pending)
    finally:
        simulator.interrupt()
    log = uninstall(prefix, c)
    check_gone(prefix, c, [p3d, fsx])
    c.check("Removed: " + loaded in log, "the uninstaller says it removed the copy:\n" + log)
    c.check("Left" not in log, "nothing left:\n" + log)
    os.remove(exe)
    shutil.rmtree(exe + "-files", ignore_errors=True)


def gauge_in_use_ignored(prefix, setup, c):
    """Setup run again while the simulator flies with the gauge loaded; the pilot answers
    Ignore: that simulator is left out, its earlier copy stays recorded, the log and the finish
    page say so; after the simulator ends the uninstaller removes every copy."""
    p3d, fsx = "C:\\Sims\\Prepar3D v3", "C:\\Sims\\FSX"
    register(prefix, make_simulator(prefix, "P3D", p3d), make_simulator(prefix, "FSX", fsx))
    exe = prefix.path + "-setup.exe"
    setup.build_copy_with_gauge(Setup.gauge64, exe)
    install(prefix, exe, c=c)
    loaded = p3d + "\\Gauges\\TaviskMobile.dll"
    screen = Screen(prefix.path + "-display")
    prefix.stop()
    prefix.display = screen.display
    name = "Tavisk Mobile %s Setup" % setup.version
    try:
        simulator = start_simulator(prefix, c, loaded)
        prefix.start(exe)
        box = screen.window(name)
        welcome = screen.page(box, wizard=True)
        screen.press(box, "Return")  # Install
        # the question about the gauge in use: a message box under the setup's name
        wait_until(lambda: len(screen.boxes(name)) > 1, 120, "the question")
        question = min(screen.boxes(name), key=lambda b: b[2] * b[3])
        screen.press(question, "i")  # Ignore
        screen.page(box, wizard=True, before=welcome)  # the finish page
        # in the user's TEMP (Wine's is C:\\users\\NAME\\Temp)
        logs = glob.glob(os.path.join(prefix.path, "drive_c", "users", "*", "**",
                                      "TaviskMobile-setup.log"), recursive=True)
        log = read_log(logs[0]) if logs else ""
        for said in ("Left out: %s." % p3d,
                     "Kept: the earlier gauge in %s\\Gauges stays, and stays recorded." % p3d,
                     "Finish page:\nLeft out: P3D (%s): its TaviskMobile.dll is in use (is the "
                     "simulator running?). The gauge placed there before stays." % p3d):
            c.check(said in log, "the log says %r:\n%s" % (said, log))
        c.check("Removed the gauge from %s" % p3d not in log, "no removal claimed:\n" + log)
        entry = prefix.reg_values(UNINSTALL_KEY) or {}
        c.equal(entry.get("GaugeFolders"), 2, "both copies recorded")
        c.check(simulator.poll() is None, "the simulator flew on")
    finally:
        prefix.stop()  # the simulator ends
        prefix.display = None
        screen.close()
        shutil.rmtree(prefix.path + "-display", ignore_errors=True)
    log = uninstall(prefix, c)
    check_gone(prefix, c, [p3d, fsx])
    c.check("Removed: " + loaded in log and "Left" not in log,
            "the uninstaller removed every copy:\n" + log)
    os.remove(exe)
    shutil.rmtree(exe + "-files", ignore_errors=True)


def reconnect_choice_kept(prefix, setup, c):
    """Reconnect is written ticked or not, and the next run shows the choice again."""
    install(prefix, setup.exe, "/COMPONENTS=updater", "/RECONNECT=0", c=c)
    c.equal(prefix.reg_values(SETTINGS_KEY), {"Reconnect": 0}, "unticked on a fresh PC")
    install(prefix, setup.exe, "/COMPONENTS=updater", c=c)
    c.equal(prefix.reg_values(SETTINGS_KEY), {"Reconnect": 0}, "still unticked at the next run")
    # Over an older version that had it ticked.
    install(prefix, setup.old_exe, "/RECONNECT=1", c=c)
    c.equal(prefix.reg_values(SETTINGS_KEY), {"Reconnect": 1}, "ticked by the older version")
    status, log = install(prefix, setup.exe, "/RECONNECT=0", c=c)
    c.check("Setting: HKEY_CURRENT_USER\\SOFTWARE\\Orrimel\\TaviskMobile\\1.0 Reconnect = 0"
            in log, "the log says what was written:\n" + log)
    install(prefix, setup.exe, c=c)
    c.equal(prefix.reg_values(SETTINGS_KEY), {"Reconnect": 0}, "unticked over the older version")


def uninstall_settings(prefix, setup, c):
    """The uninstaller keeps the pilot's settings and paired tablets, says so, and removes them
    when asked (/REMOVESETTINGS=1)."""
    p3d = "C:\\Sims\\Prepar3D v3"
    register(prefix, make_simulator(prefix, "P3D", p3d))
    roaming = app_data(prefix)
    key = os.path.join(roaming, "TaviskMobile", "pairing.key")
    updater_cfg = os.path.join(roaming, "PanelUpdater.cfg")
    for round, options in ((1, ()), (2, ("/REMOVESETTINGS=1",))):
        install(prefix, setup.exe, c=c)
        prefix.reg_import([(SETTINGS_KEY, "Debug", 1)])
        os.makedirs(os.path.dirname(key), exist_ok=True)
        with open(key, "w") as f:
            f.write("k" * 43 + "\n")
        write_crlf(updater_cfg, "[GENERAL]\nLastUsedVer=P3D\nP3DDir=%s\n" % p3d)
        log = uninstall(prefix, c, *options)
        check_gone(prefix, c, [p3d])
        if round == 1:
            c.check(os.path.exists(key) and os.path.exists(updater_cfg),
                    "the settings files stay")
            c.equal(prefix.reg_values(SETTINGS_KEY), {"Reconnect": 1, "Debug": 1},
                    "the gauge's settings stay")
            c.check(re.search(r"^Kept, as chosen: the settings and paired tablets\.\n"
                              r"- the paired tablets: .*\\TaviskMobile\\pairing\.key\n"
                              r"- the panel updater's folders: .*\\PanelUpdater\.cfg\n"
                              r"- the gauge's settings: HKEY_CURRENT_USER\\SOFTWARE\\Orrimel"
                              r"\\TaviskMobile\\1\.0$", log, re.M),
                    "the log says what it kept:\n" + log)
        else:
            c.check(not os.path.exists(os.path.dirname(key)), "no TaviskMobile settings folder")
            c.check(not os.path.exists(updater_cfg), "no PanelUpdater.cfg")
            c.equal(prefix.reg_values(SETTINGS_KEY), None, "no settings key")
            c.check("Kept" not in log and re.search(r"^Removed: C:\\.*\\TaviskMobile\\pairing\.key$", log, re.M),
                    "the log says the key is removed:\n" + log)
    # A wrong value stops the uninstaller before it removes anything.
    install(prefix, setup.exe, c=c)
    prefix.run(PROGRAM_DIR + "\\uninstall.exe", "/S", "/REMOVESETTINGS=yes", "/LOG=C:\\bad.log")
    prefix.wait_idle()
    log = read_log(prefix.host("C:\\bad.log")) if os.path.exists(prefix.host("C:\\bad.log")) \
        else ""
    c.check('/REMOVESETTINGS= takes 1 or 0, not "yes". Uninstall stopped; nothing was removed.'
            in log, "the log says why it stopped:\n" + log)
    c.check(os.path.exists(prefix.host(PROGRAM_DIR + "\\tavisk-cdu.exe")), "nothing removed")


def failing_installs(prefix, setup, c):
    p3d, fsx = "C:\\Sims\\Prepar3D v3", "C:\\Sims\\FSX"
    register(prefix, make_simulator(prefix, "P3D", p3d), make_simulator(prefix, "FSX", fsx))
    not_a_simulator = "C:\\Downloads"
    os.makedirs(prefix.host(not_a_simulator))
    # The simulator runs with a gauge file loaded: a program's image mapped from that file
    # (tavisk-cdu.exe under the gauge's name; Windows looks at the image, not the name).
    loaded = p3d + "\\Gauges\\TaviskMobile.dll"
    shutil.copy(os.path.join(setup.files, "tavisk-cdu.exe"), prefix.host(loaded))
    before = snapshot(prefix)

    def refused(options, message):
        status, log = install(prefix, setup.exe, *options, c=c, expect=2)
        c.check(message in log, "the log says %r:\n%s" % (message, log))
        c.check("nothing was changed" in log, "the log says nothing was changed")
        c.equal(snapshot(prefix), before, "nothing changed after setup %s" % " ".join(options))

    gauges = prefix.host(fsx + "\\Gauges")
    # A Gauges folder nobody may write (Wine run as root ignores permissions: a read-only
    # mount, in this test's own mount namespace).
    subprocess.run(["mount", "--bind", gauges, gauges], check=True)
    try:
        subprocess.run(["mount", "-o", "remount,bind,ro", gauges, gauges], check=True)
        refused((), "The gauge cannot go into %s\\Gauges: the Gauges folder cannot be written"
                % fsx)
    finally:
        subprocess.run(["umount", gauges])
    # as a program quotes it, the option inside the quotes
    refused(('/SIMFOLDERS=%s;%s' % (p3d, not_a_simulator),),
            "Not a simulator folder: %s" % not_a_simulator)
    refused(("/COMPONENTS=gauge,radio",), 'Unknown component "radio"')

    simulator = prefix.start(loaded, "--port", "0", "--exit-after", "300")
    try:
        deadline = time.monotonic() + 120
        while "listening" not in simulator.errors() and simulator.poll() is None and \
                time.monotonic() < deadline:
            time.sleep(0.2)
        c.check("listening" in simulator.errors(),
                "the program holding the gauge file runs: " + simulator.errors())
        refused(("/SIMFOLDERS=" + p3d,), "its TaviskMobile.dll is in use (is the simulator "
                "running?).")
    finally:
        simulator.interrupt()


def snapshot(prefix):
    """What an install would change: files of the simulators and the program folder, the
    Start menu, the installed-programs entry and the gauge's settings."""
    files = []
    for top in ("Sims", "Program Files\\Tavisk Mobile", START_MENU[3:]):
        root = prefix.host("C:\\" + top)
        for folder, _, names in os.walk(root):
            for name in names:
                path = os.path.join(folder, name)
                files.append((os.path.relpath(path, prefix.path),
                              hashlib.sha1(read_bytes(path)).hexdigest()))
    return (sorted(files), prefix.reg_values(UNINSTALL_KEY), prefix.reg_values(SETTINGS_KEY))


# The longest first: they run two at a time.
SCENARIOS = [
    ("an older version replaced, then uninstalled", upgrade_then_uninstall),
    ("one simulator", one_simulator),
    ("installs that fail change nothing", failing_installs),
    ("two simulators", two_simulators),
    ("FSX only, the updater opened on it", only_fsx),
    ("a simulator under a Cyrillic folder", cyrillic_folder),
    ("a second tablet CDU from its Start-menu entry", second_tablet_cdu),
    ("the pilot's path in at most 10 clicks", pilot_path),
    ("a loaded gauge no longer chosen, then uninstalled", gauge_in_use_kept_track_of),
    ("Ignore on a loaded gauge, then uninstalled", gauge_in_use_ignored),
    ("the Reconnect choice written and shown again", reconnect_choice_kept),
    ("the uninstaller's settings option", uninstall_settings),
    ("FS2004 only, the updater opened on it", only_fs2004),
    ("no simulator found, its folder on the command line", folder_on_command_line),
]


def in_namespaces():
    """Runs this script again in network and mount namespaces of its own."""
    if os.environ.get("TAVISK_INSTALL_TEST_NAMESPACES") == "1":
        subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
        subprocess.run(["mount", "--make-rprivate", "/"], check=True)
        return None
    env = dict(os.environ, TAVISK_INSTALL_TEST_NAMESPACES="1")
    try:
        return subprocess.run(["unshare", "--net", "--mount", sys.executable] + sys.argv,
                              env=env).returncode
    except OSError as e:
        print("install_test: cannot enter namespaces of its own (run as root): %s" % e)
        return 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--dist", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--wine", default="/usr/lib/wine/wine64")
    parser.add_argument("--simulator", help="tavisk-sim.exe of the 64-bit build (default: "
                        "mingw-x64/bin/ beside the dist folder), TaviskMobile.dll beside it")
    parser.add_argument("--keep", action="store_true", help="keep every scenario's prefix")
    parser.add_argument("--scenario", help="run the scenarios whose name has this text")
    parser.add_argument("--timings", action="store_true", help="print each program's run time")
    parser.add_argument("--jobs", type=int, default=2, help="scenarios at a time (default 2)")
    args = parser.parse_args()
    status = in_namespaces()
    if status is not None:
        return status

    started = time.monotonic()
    Prefix.timings = args.timings
    work = os.path.abspath(args.work)
    os.makedirs(work, exist_ok=True)
    setup = Setup(os.path.abspath(args.dist), work)
    Setup.simulator = os.path.abspath(args.simulator or os.path.join(
        args.dist, "..", "mingw-x64", "bin", "tavisk-sim.exe"))
    Setup.gauge64 = os.path.join(os.path.dirname(Setup.simulator), "TaviskMobile.dll")
    failed = 0

    c = Checks("shipped files")
    check_shipped_files(setup, c)
    failed += report(c, started)

    # The older copy is built while Wine boots the template prefix.
    old = {}
    builder = threading.Thread(target=lambda: old.setdefault("error", capture(
        setup.build_old_copy)))
    builder.start()
    template = os.path.join(work, "template")
    make_template(args.wine, template)
    builder.join()
    print("--- [%3.0f s] a fresh prefix, and the older copy" % (time.monotonic() - started))
    if old.get("error"):
        print(old["error"])
        return 1

    def run_scenario(name, scenario):
        c = Checks(name)
        prefix = Prefix(args.wine, template,
                        os.path.join(work, re.sub(r"\W+", "-", name).strip("-")))
        try:
            scenario(prefix, setup, c)
        except Exception:
            c.failed.append(traceback.format_exc())
        finally:
            prefix.stop()
        with lock:
            report(c, started)
        if not c.failed and not args.keep:
            prefix.remove()
        return 1 if c.failed else 0

    lock = threading.Lock()
    chosen = [s for s in SCENARIOS if not args.scenario or args.scenario in s[0]]
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        failed += sum(pool.map(lambda s: run_scenario(*s), chosen))
    if not args.keep:
        for path in (template, template + "-home"):
            shutil.rmtree(path, ignore_errors=True)
    print("install_test: %s in %.0f s" % ("FAILED" if failed else "passed",
                                           time.monotonic() - started))
    return 1 if failed else 0


def capture(function):
    try:
        function()
        return None
    except Exception:
        return traceback.format_exc()


def report(c, started):
    print("--- [%3.0f s] %s: %s" % (time.monotonic() - started, c.name,
                                   "FAILED" if c.failed else "ok"))
    for what in c.failed:
        print("    " + what.replace("\n", "\n    "))
    sys.stdout.flush()
    return 1 if c.failed else 0


if __name__ == "__main__":
    sys.exit(main())
