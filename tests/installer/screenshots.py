#!/usr/bin/python3
"""Pictures of the setup program's pages for the README, taken as a pilot installs: a fresh
Wine prefix with a made-up simulator, the setup program on an X server of its own (Xvfb),
the default choices (the parts and simulators pages through Options...). Writes
installer-welcome.png, installer-components.png, installer-simulators.png, installer-finish.png
and uninstaller-finish.png.

usage: screenshots.py --setup build/dist/TaviskMobile-<version>-setup.exe --out DIR --work DIR
                      [--wine /usr/lib/wine/wine64]
"""

import argparse
import os
import re
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from screen import Screen  # noqa: E402
from windows_prefix import Prefix, make_template  # noqa: E402

P3D = "C:\\Program Files (x86)\\Lockheed Martin\\Prepar3D v3"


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
        page = screen.page(box, wizard=True)  # welcome: Install, or Options...
        screen.save(box, os.path.join(args.out, "installer-welcome.png"))
        screen.press(box, "alt+o")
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
        page = screen.page(box, wizard=False)
        screen.press(box, "Return")
        screen.page(box, wizard=False, before=page)  # the settings option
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
