#!/usr/bin/python3
"""The web CDU in a real Chromium, with tavisk-sim running the built gauge library.

Clicks through to the airport page of KSEA and compares the grid with the page message the
gauge sent, types on the keyboard and checks the key words the gauge received, mirrors the
screen in a second browser, checks the layout on desktop, tablet and phone sizes, measures the
time from a click to the changed screen drawn and saves a screenshot.

usage: browser_test.py --sim SIM --cdu CDU --library LIB --look airbus|boeing --work DIR
"""

import argparse
import os
import re
import statistics
import sys
import traceback

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_cdu  # noqa: E402
from web_cdu import COLUMNS, Failure, wait_until  # noqa: E402

LETTERS = [chr(c) for c in range(ord("A"), ord("Z") + 1)]
DIGITS = [str(d) for d in range(10)] + ["."]
LINE_KEYS = ["%ssk%d" % (side, n) for side in "lr" for n in range(1, 7)]
COMMON = set(LETTERS + DIGITS + LINE_KEYS + ["clear", "space", "slash"])

LOOKS = {
    "airbus": {
        "letter": "A",
        "name": "Airbus",
        "start": "MENU",
        "keys": COMMON | {"DIR", "INIT", "DATA", "FPLN", "RADNAV", "MENU", "AIRPORT", "UP", "DOWN"},
        "to_data": ["DATA"],
        "arrows": [(Keys.ARROW_UP, "UP"), (Keys.ARROW_DOWN, "DOWN")],
    },
    "boeing": {
        "letter": "B",
        "name": "Boeing",
        "start": "INIT/REF INDEX",
        "keys": COMMON | {"initref", "rte", "deparr", "legs", "prog", "menu", "prev", "next",
                          "del"},
        # NAV DATA> on the INIT/REF INDEX page leads to the DATA page.
        "to_data": ["menu", "rsk1"],
        "arrows": [(Keys.ARROW_UP, "prev"), (Keys.ARROW_DOWN, "next")],
    },
}
BOEING_COLOUR = "#6EFF6E"


def shown(text):
    """A page text as the screen shows it: the phone's '@' is the degree sign."""
    return text.replace("@", "\u00b0")


def page_lines(message, look):
    """(row, side, text, colour) of each line of a page message; colour None for Boeing."""
    lines = []
    if look == "airbus":
        parts = re.split(r":#([0-9A-Fa-f]{6})!", message)
        cells = list(zip(parts[1::2], parts[2::2]))
        if len(cells) != 24:
            raise Failure("not an Airbus page message: " + message)
        for i, (colour, text) in enumerate(cells):
            label, index = i >= 12, i % 12
            row = 1 + 2 * (index % 6) + (0 if label else 1)
            lines.append((row, "left" if index < 6 else "right", text, "#" + colour.upper()))
    else:
        fields = message.split(":")
        if len(fields) != 34:
            raise Failure("not a Boeing page message (or a text with ':'): " + message)
        for i, text in enumerate(fields[4:28]):
            label, index = i >= 12, i % 12
            row = 1 + 2 * (index % 6) + (0 if label else 1)
            if i == 0 and text.startswith("!"):
                text = text[1:]
            lines.append((row, "left" if index < 6 else "right", text, None))
    return lines


def check_grid_matches(browser, message, look):
    """Each line of the message is on its row, at its side, in its colour. Where the two sides
    of a row meet, the right one keeps its cells and the left one is cut short."""
    rows = browser.rows()
    right_starts = {}
    checked = 0
    lines = page_lines(message, look)
    for row, side, text, colour in sorted(lines, key=lambda line: line[1] != "right"):
        text = shown(text)
        if not text.strip():
            continue
        if side == "right":
            text = text[-COLUMNS:]
            at = COLUMNS - len(text.lstrip(" "))
            right_starts[row] = at
            want, on_screen = text.strip(), rows[row][at:]
        else:
            at = len(text) - len(text.lstrip(" "))
            end = min(len(text.rstrip(" ")), right_starts.get(row, COLUMNS))
            want, on_screen = text[at:end], rows[row][at:end]
        if on_screen != want:
            raise Failure("row %d %s shows %r, the page has %r\n%s"
                          % (row, side, on_screen, text, browser.screen()))
        drawn = browser.colours(row)[at]
        if drawn != (colour or BOEING_COLOUR):
            raise Failure("row %d %s %r is drawn in %s, the page has %s"
                          % (row, side, text, drawn, colour or BOEING_COLOUR))
        checked += 1
    if checked < 4:
        raise Failure("too few lines on the page to compare: %d" % checked)
    return checked


def title(rows):
    """The title of the screen, without a Boeing page number."""
    return re.sub(r"\s+\d+/\d+$", "", rows[0].strip())


def go_to_data_page(browser, unit):
    browser.press(*unit["to_data"])
    browser.wait_rows("the DATA page", lambda r: title(r) == "DATA" and
                      r[2].startswith("<AIRPORT"))


def scratchpad_is(browser, text):
    browser.wait_rows("scratchpad %r" % text, lambda r: r[13].rstrip() == text)


def check_layout(browser, unit):
    words = set(browser.driver.execute_script(
        "return Array.from(document.querySelectorAll('button[data-key]'))"
        ".map(b => b.dataset.key);"))
    if words != unit["keys"]:
        raise Failure("keys on the page differ from the look's key words: extra %s, missing %s"
                      % (sorted(words - unit["keys"]), sorted(unit["keys"] - words)))
    boxes = browser.driver.execute_script("""
        const box = (e) => { const r = e.getBoundingClientRect();
                             return [r.left, r.top, r.right, r.bottom]; };
        const rows = Array.from(document.querySelectorAll('#screen .row')).map(box);
        const keys = {};
        for (const b of document.querySelectorAll('button[data-key]')) keys[b.dataset.key] = box(b);
        return {screen: box(document.getElementById('screen')), rows, keys};""")
    screen = boxes["screen"]
    for n in range(1, 7):
        top, bottom = boxes["rows"][2 * n][1], boxes["rows"][2 * n][3]
        for side in ("lsk", "rsk"):
            left, key_top, right, key_bottom = boxes["keys"]["%s%d" % (side, n)]
            middle = (key_top + key_bottom) / 2
            if not top <= middle <= bottom:
                raise Failure("%s%d is not beside data row %d" % (side, n, n))
            if (side == "lsk" and right > screen[0]) or (side == "rsk" and left < screen[2]):
                raise Failure("%s%d is not at its side of the screen" % (side, n))


def check_airport_page(browser, stand_ins, unit, work, look):
    go_to_data_page(browser, unit)
    browser.press("K", "S", "E", "A")
    scratchpad_is(browser, "KSEA")
    browser.press("lsk1")  # the key beside <AIRPORT
    browser.wait_rows("the KSEA airport page", lambda r: title(r) == "KSEA AIRPORT" and
                      "<RETURN" in r[12])
    messages = stand_ins.messages("PAGE:KSEA AIRPORT:")
    if not messages:
        raise Failure("the gauge sent no KSEA airport page")
    checked = check_grid_matches(browser, messages[-1], look)
    path = os.path.join(work, look + ".png")
    browser.screenshot(path)
    print("airport page: %d lines match the page message; screenshot %s" % (checked, path))


def type_on_keyboard(browser, *keys, shift=False):
    actions = ActionChains(browser.driver)
    if shift:
        actions.key_down(Keys.SHIFT)
    for key in keys:
        actions.send_keys(key)
    if shift:
        actions.key_up(Keys.SHIFT)
    actions.perform()


def check_keyboard(browser, stand_ins, unit):
    go_to_data_page(browser, unit)
    scratchpad_is(browser, "")
    before = len(stand_ins.keys_received())
    type_on_keyboard(browser, "sea")
    scratchpad_is(browser, "SEA")
    type_on_keyboard(browser, Keys.BACKSPACE)
    scratchpad_is(browser, "SE")
    type_on_keyboard(browser, " /.1")
    scratchpad_is(browser, "SE /.1")
    type_on_keyboard(browser, *[Keys.BACKSPACE] * 6)
    scratchpad_is(browser, "")
    type_on_keyboard(browser, "SEA", Keys.F2)  # 2L beside <VOR
    browser.wait_rows("the SEA VOR page", lambda r: title(r) == "SEA VOR")
    type_on_keyboard(browser, Keys.F6, shift=True)
    expected = ["S", "E", "A", "clear", "space", "slash", ".", "1"] + ["clear"] * 6
    expected += ["S", "E", "A", "lsk2", "rsk6"]
    for key, word in unit["arrows"]:
        type_on_keyboard(browser, key)
        expected.append(word)
    if unit["letter"] == "B":
        type_on_keyboard(browser, Keys.DELETE)
        scratchpad_is(browser, "DELETE")
        type_on_keyboard(browser, Keys.DELETE)
        scratchpad_is(browser, "")
        expected += ["del", "del"]
    expected = ["btn%s_%s" % (unit["letter"], w) for w in expected]
    received = wait_until("the typed keys at the gauge",
                          lambda: len(stand_ins.keys_received()) >= before + len(expected)
                          and stand_ins.keys_received()[before:])
    if received != expected:
        raise Failure("the gauge received %s, expected %s" % (received, expected))
    print("keyboard: %d keys reached the gauge in order" % len(expected))


def check_mirror(browser, stand_ins, work):
    second = web_cdu.Browser(stand_ins.url, work, 600, 900)
    try:
        now = browser.rows()
        second.wait_rows("the same screen in a second browser", lambda r: r == now)
        browser.press("Z")
        second.wait_rows("Z typed in the first browser", lambda r: r[13].rstrip().endswith("Z"))
        second.press("clear")
        browser.wait_rows("CLR pressed in the second browser", lambda r: r == now)
        if second.status() != browser.status():
            raise Failure("status %r in the second browser, %r in the first"
                          % (second.status(), browser.status()))
    finally:
        second.close()
    print("mirror: a second browser shows the same screen and its keys reach the first")


LATENCY_SCRIPT = """
const [word, expected, done] = arguments;
const row = document.querySelectorAll('#screen .row')[13];
const text = () => Array.from(row.children).map(c => c.textContent || ' ').join('').trimEnd();
let start = 0;
const timer = setTimeout(() => { observer.disconnect(); done(-1); }, 10000);
const observer = new MutationObserver(() => {
  if (text() === expected) {
    observer.disconnect();
    clearTimeout(timer);
    // The frame that draws the change.
    requestAnimationFrame(() => done(performance.now() - start));
  }
});
observer.observe(document.getElementById('screen'),
                 {subtree: true, childList: true, characterData: true});
start = performance.now();
document.querySelector(`button[data-key="${word}"]`).click();
"""


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(fraction * (len(ordered) - 1))))]


def measure_latency(browser, unit, look, work, clicks=100):
    go_to_data_page(browser, unit)
    scratchpad_is(browser, "")
    samples = []
    for i in range(clicks):
        word, expected = ("A", "A") if i % 2 == 0 else ("clear", "")
        ms = browser.driver.execute_async_script(LATENCY_SCRIPT, word, expected)
        if ms < 0:
            raise Failure("click %d (%s) never changed the screen" % (i, word))
        samples.append(ms)
    median, p95 = statistics.median(samples), percentile(samples, 0.95)
    line = ("click-to-drawn latency (%s, %d clicks, loopback, real gauge library): "
            "median %.1f ms, p95 %.1f ms, max %.1f ms (target p95 50 ms)"
            % (look, clicks, median, p95, max(samples)))
    print(line)
    with open(os.path.join(work, "latency.txt"), "w") as f:
        f.write(line + "\n")


def check_sizes(browser, stand_ins, unit, work, look):
    """Phone portrait (touch), tablet landscape: the same screen proportions, all of it seen."""
    driver = browser.driver
    measure = """
        const r = (e) => e.getBoundingClientRect();
        const s = r(document.getElementById('screen')), c = r(document.getElementById('cdu'));
        const keys = Array.from(document.querySelectorAll('button[data-key]')).map(r);
        return {aspect: s.width / s.height, cduWidth: c.width, cduBottom: c.bottom,
                scrollWidth: document.documentElement.scrollWidth,
                width: innerWidth, height: innerHeight,
                keyWidth: Math.min(...keys.map(k => k.width)),
                keyHeight: Math.min(...keys.map(k => k.height))};"""
    desktop = driver.execute_script(measure)
    sizes = [("phone", 390, 844, True), ("tablet", 1024, 768, False)]
    try:
        for name, width, height, mobile in sizes:
            driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": width, "height": height, "deviceScaleFactor": 2 if mobile else 1,
                "mobile": mobile})
            driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                                   {"enabled": mobile, "maxTouchPoints": 5})
            browser.open()
            got = driver.execute_script(measure)
            if abs(got["aspect"] / desktop["aspect"] - 1) > 0.01:
                raise Failure("%s: screen proportions %.3f, desktop %.3f"
                              % (name, got["aspect"], desktop["aspect"]))
            if got["scrollWidth"] > got["width"] or got["cduWidth"] > got["width"]:
                raise Failure("%s: the CDU is wider than the window" % name)
            if got["cduBottom"] > got["height"] + 1:
                raise Failure("%s: the CDU is taller than the window" % name)
            if got["keyWidth"] < 32 or got["keyHeight"] < 32:
                raise Failure("%s: keys of %.0f x %.0f px are too small for a finger"
                              % (name, got["keyWidth"], got["keyHeight"]))
            if mobile:
                tap(browser, stand_ins, unit)
                browser.screenshot(os.path.join(work, look + "-phone.png"))
            print("%s %dx%d: screen proportions kept, smallest key %.0f x %.0f px"
                  % (name, width, height, got["keyWidth"], got["keyHeight"]))
    finally:
        driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})


def tap(browser, stand_ins, unit):
    """A finger's tap on a key reaches the gauge."""
    word = unit["to_data"][0]
    left, top, right, bottom = browser.driver.execute_script(
        "const r = document.querySelector(`button[data-key='${arguments[0]}']`)"
        ".getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom];", word)
    point = {"x": (left + right) / 2, "y": (top + bottom) / 2}
    before = len(stand_ins.keys_received())
    browser.driver.execute_cdp_cmd("Input.dispatchTouchEvent",
                                   {"type": "touchStart", "touchPoints": [point]})
    browser.driver.execute_cdp_cmd("Input.dispatchTouchEvent",
                                   {"type": "touchEnd", "touchPoints": []})
    want = "btn%s_%s" % (unit["letter"], word)
    wait_until("the tapped key %s at the gauge" % word,
               lambda: want in stand_ins.keys_received()[before:])


def main():
    parser = argparse.ArgumentParser()
    for option in ("--sim", "--cdu", "--library", "--work"):
        parser.add_argument(option, required=True)
    parser.add_argument("--look", choices=sorted(LOOKS), required=True)
    args = parser.parse_args()
    unit = LOOKS[args.look]
    work = os.path.abspath(args.work)
    stand_ins = web_cdu.StandIns(args.sim, args.cdu, args.library, args.look, work,
                                 ["--rate", "18"])
    try:
        with stand_ins:
            browser = web_cdu.Browser(stand_ins.url, work)
            try:
                browser.wait_rows("the start page", lambda r: title(r) == unit["start"])
                wait_until("the gauge shown as connected",
                           lambda: browser.status() == unit["name"] + " gauge connected")
                check_layout(browser, unit)
                check_airport_page(browser, stand_ins, unit, work, args.look)
                check_keyboard(browser, stand_ins, unit)
                check_mirror(browser, stand_ins, work)
                measure_latency(browser, unit, args.look, work)
                check_sizes(browser, stand_ins, unit, work, args.look)
            finally:
                browser.close()
    except Exception:
        traceback.print_exc()
        print(stand_ins.logs())
        print("FAIL (%s)" % args.look)
        return 1
    print("PASS (%s)" % args.look)
    return 0


if __name__ == "__main__":
    sys.exit(main())
