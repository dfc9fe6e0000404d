#!/usr/bin/python3
"""Screenshots of the web CDU for the README, taken in Chromium with the stand-ins flying the
built-in plan: each look's flight plan page (Airbus F-PLN, Boeing LEGS) and its KSEA airport
page by day, its position page (Airbus INIT, Boeing POS INIT) with the night preset, and the
whole window of a phone and of a tablet held sideways. tavisk-cdu runs without a look: it takes
the gauge's.

usage: screenshots.py --sim SIM --cdu CDU --library LIB --out DIR --work DIR
"""

import argparse
import os
import re
import sys
import time

from selenium.webdriver.common.by import By

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_cdu  # noqa: E402

# (file, keys pressed, title waited for or None, how): a page without a title to wait for is
# taken once the gauge has had time to draw it. How: "day", "night" (the night preset), or a
# device's whole window held sideways (WINDOWS).
SCENES = {
    "airbus": [
        ("airbus-fpln.png", ["FPLN"], None, "day"),
        ("airbus-airport.png", ["DATA", "K", "S", "E", "A", "lsk1"], "KSEA AIRPORT", "day"),
        ("airbus-night.png", ["INIT"], "INIT", "night"),
        ("airbus-phone-landscape.png", ["FPLN"], None, "phone"),
        ("airbus-tablet-landscape.png", ["FPLN"], None, "tablet"),
    ],
    "boeing": [
        ("boeing-legs.png", ["legs"], None, "day"),
        ("boeing-airport.png", ["menu", "rsk1", "K", "S", "E", "A", "lsk1"], "KSEA AIRPORT",
         "day"),
        ("boeing-night.png", ["initref"], "POS INIT", "night"),
        ("boeing-phone-landscape.png", ["legs"], None, "phone"),
        ("boeing-tablet-landscape.png", ["legs"], None, "tablet"),
    ],
}
# Width, height and pixels per CSS px of the devices' windows.
WINDOWS = {"phone": (844, 390, 2), "tablet": (1180, 820, 1)}


def night(browser, on):
    """Switches the night preset on or off (a setting of this browser)."""
    button = browser.driver.find_element(By.CSS_SELECTOR, '[data-control="night"]')
    if (button.get_attribute("aria-pressed") == "true") != on:
        button.click()


def title(rows):
    return re.sub(r"\s+\d+/\d+$", "", rows[0].strip())


def main():
    parser = argparse.ArgumentParser()
    for option in ("--sim", "--cdu", "--library", "--out", "--work"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for look, scenes in SCENES.items():
        work = os.path.abspath(os.path.join(args.work, look))
        with web_cdu.StandIns(args.sim, args.cdu, args.library, look, work,
                              ["--speed", "300"]) as stand_ins:
            # The flight plan pages need the gauge's first sync of the plan.
            web_cdu.wait_until("the plan mirrored by the gauge", lambda: "Must request information"
                               " for departure" in stand_ins.text("sim.err"))
            browser = web_cdu.Browser(stand_ins.url, work, 700, 1100)
            try:
                for name, keys, wanted, how in scenes:
                    night(browser, how == "night")
                    if how in WINDOWS:
                        width, height, scale = WINDOWS[how]
                        browser.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                            "width": width, "height": height, "deviceScaleFactor": scale,
                            "mobile": True})
                        browser.open()
                    browser.press(*keys)
                    if wanted:
                        browser.wait_rows(wanted, lambda r, w=wanted: title(r) == w)
                    time.sleep(1.5)
                    path = os.path.join(args.out, name)
                    if how in WINDOWS:
                        browser.screenshot(path)
                        browser.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
                        browser.open()
                    else:
                        browser.driver.find_element(By.ID, "cdu").screenshot(path)
                    print("%s: %s" % (path, title(browser.rows()) or "(no title)"))
            finally:
                browser.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
