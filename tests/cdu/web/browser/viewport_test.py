#!/usr/bin/python3
"""The web CDU's layout at the window sizes of phones, tablets and a desktop, in Chromium.

For each size (phones and tablets as touch devices), with tavisk-sim flying the gauge of the
look: every key, line key, setting button and the panel key has at least a finger's box (44 x
44 CSS px; 40 x 40 on a 640 x 360 phone), no two overlap, no label runs over its key's face,
nothing scrolls, every key of the look is there (on a panel that one key brings up, where all
cannot fit), the screen and the keys stand side by side in a landscape window and use at least
85 % of its width or height, and a status far longer than any message moves nothing and stays
inside its place. A finger's tap on a phone reaches the gauge; a real refused key's message
moves nothing either. Prints the measured table and keeps it in the work folder with a
screenshot of each size.

usage: viewport_test.py --sim SIM --cdu CDU --library LIB --look airbus|boeing --work DIR
"""

import os
import sys
import traceback

from selenium.webdriver.common.by import By

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_cdu  # noqa: E402
from browser_test import LOOKS, title  # noqa: E402
from web_cdu import Failure, wait_until  # noqa: E402

# (width, height, touch device)
VIEWPORTS = [(640, 360, True), (667, 375, True), (740, 360, True), (844, 390, True),
             (390, 844, True), (1024, 600, True), (1180, 820, True), (820, 1180, True),
             (1920, 1080, False)]
LONG_STATUS = ("NO LINK TO TAVISK-CDU: key not sent; this browser is not paired: open the "
               "pairing address that tavisk-cdu shows. ") * 4

MEASURE = """
const box = (e) => { const r = e.getBoundingClientRect();
                     return {left: r.left, top: r.top, right: r.right, bottom: r.bottom}; };
const shown = (e) => e.getClientRects().length > 0;
const buttons = Array.from(document.querySelectorAll('#cdu button')).filter(shown).map((b) => {
  const range = document.createRange();
  range.selectNodeContents(b);
  const text = Array.from(range.getClientRects());
  const border = parseFloat(getComputedStyle(b).borderTopWidth) || 0;
  return {word: b.dataset.key || b.dataset.control || b.dataset.panel,
          kind: b.dataset.key ? (b.classList.contains('lsk') ? 'line key' : 'key')
              : b.dataset.control ? 'setting' : 'panel key',
          box: box(b), border, caption: b.textContent,
          text: text.map((r) => ({left: r.left, top: r.top, right: r.right, bottom: r.bottom}))};
});
const id = (name) => box(document.getElementById(name));
return {width: innerWidth, height: innerHeight,
        scrollWidth: document.documentElement.scrollWidth,
        scrollHeight: document.documentElement.scrollHeight,
        buttons, cdu: id('cdu'), display: id('display'), screen: id('screen'), bar: id('bar'),
        status: id('status'), pad: id('pad'),
        statusText: box(document.querySelector('#status .status-text')),
        panel: document.getElementById('pad').dataset.panel,
        hasPanel: !!document.querySelector('.panel-toggle')};
"""


def width(b):
    return b["right"] - b["left"]


def height(b):
    return b["bottom"] - b["top"]


def overlap(a, b):
    w = min(a["right"], b["right"]) - max(a["left"], b["left"])
    h = min(a["bottom"], b["bottom"]) - max(a["top"], b["top"])
    return w > 0.5 and h > 0.5


def check_view(got, name, finger):
    """The checks that hold for every view of one size; the smallest width and height of each
    kind of button."""
    if got["scrollWidth"] > got["width"] or got["scrollHeight"] > got["height"]:
        raise Failure("%s: the page scrolls (%d x %d; the CDU %s)" % (
            name, got["scrollWidth"], got["scrollHeight"], got["cdu"]))
    cdu = got["cdu"]
    if cdu["left"] < -0.5 or cdu["top"] < -0.5 or cdu["right"] > got["width"] + 0.5 or \
            cdu["bottom"] > got["height"] + 0.5:
        raise Failure("%s: the CDU runs out of the window: %s" % (name, cdu))
    smallest = {}
    buttons = got["buttons"]
    for b in buttons:
        w, h = width(b["box"]), height(b["box"])
        if w < finger - 0.01 or h < finger - 0.01:
            raise Failure("%s: %s %s is %.1f x %.1f px, less than %d x %d" % (
                name, b["kind"], b["word"], w, h, finger, finger))
        inner = {"left": b["box"]["left"] + b["border"] - 0.5,
                 "top": b["box"]["top"] + b["border"] - 0.5,
                 "right": b["box"]["right"] - b["border"] + 0.5,
                 "bottom": b["box"]["bottom"] - b["border"] + 0.5}
        for t in b["text"]:
            if t["left"] < inner["left"] or t["right"] > inner["right"] or \
                    t["top"] < inner["top"] or t["bottom"] > inner["bottom"]:
                raise Failure("%s: the label %r runs over its key's face (%s, face %s)" % (
                    name, b["caption"], t, inner))
        least = smallest.get(b["kind"], (w, h))
        smallest[b["kind"]] = (min(least[0], w), min(least[1], h))
    for i, a in enumerate(buttons):
        for b in buttons[i + 1:]:
            if overlap(a["box"], b["box"]):
                raise Failure("%s: %s and %s overlap" % (name, a["word"], b["word"]))
    return smallest


def boxes_of(got):
    return [b["box"] for b in got["buttons"]] + [got[k] for k in ("screen", "bar", "status",
                                                                   "pad", "display")]


def same_layout(a, b):
    return len(a) == len(b) and all(abs(x[k] - y[k]) < 0.01 for x, y in zip(a, b) for k in x)


def measure_size(browser, stand_ins, unit, work, look, size):
    w, h, touch = size
    name = "%dx%d" % (w, h)
    finger = 44 if max(w, h) >= 660 else 40
    driver = browser.driver
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
        "width": w, "height": h, "deviceScaleFactor": 2 if touch else 1, "mobile": touch})
    driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                           {"enabled": touch, "maxTouchPoints": 5})
    browser.open()
    browser.wait_rows("the start page", lambda r: title(r) == unit["start"])
    wait_until("the look's keys", lambda: driver.execute_script(
        "return document.querySelectorAll('button[data-key]').length > 12;"))
    # What the pilot sees: the page once it has drawn.
    driver.execute_async_script("requestAnimationFrame(() => requestAnimationFrame(arguments[0]));")
    got = driver.execute_script(MEASURE)
    smallest = check_view(got, name, finger)
    words = {b["word"] for b in got["buttons"] if b["kind"] in ("key", "line key")}
    panel = "all keys"
    if got["hasPanel"]:
        driver.find_element(By.CSS_SELECTOR, ".panel-toggle").click()
        other = driver.execute_script(MEASURE)
        if other["panel"] == got["panel"]:
            raise Failure("%s: the panel key did not switch the panel" % name)
        for kind, (bw, bh) in check_view(other, name + " (other panel)", finger).items():
            least = smallest.get(kind, (bw, bh))
            smallest[kind] = (min(least[0], bw), min(least[1], bh))
        words |= {b["word"] for b in other["buttons"] if b["kind"] in ("key", "line key")}
        driver.find_element(By.CSS_SELECTOR, ".panel-toggle").click()
        panel = "letters / digits panel"
    if words != unit["keys"]:
        raise Failure("%s: keys missing %s, extra %s" % (name, sorted(unit["keys"] - words),
                                                         sorted(words - unit["keys"])))

    landscape = w > h
    display, pad = got["display"], got["pad"]
    union_w = max(display["right"], pad["right"], got["bar"]["right"]) - \
        min(display["left"], pad["left"], got["bar"]["left"])
    union_h = max(display["bottom"], pad["bottom"], got["bar"]["bottom"]) - \
        min(display["top"], pad["top"], got["bar"]["top"])
    used = max(union_w / w, union_h / h)
    if landscape:
        if display["right"] > pad["left"] + 0.5:
            raise Failure("%s: the screen and the keys are not side by side" % name)
        if used < 0.85:
            raise Failure("%s: the CDU uses %.0f %% of the width and %.0f %% of the height"
                          % (name, 100 * union_w / w, 100 * union_h / h))

    # A status far longer than any message: nothing moves, and it stays in its place.
    before = boxes_of(got)
    driver.execute_script("document.querySelector('#status .status-text').textContent = "
                          "arguments[0];", LONG_STATUS)
    long = driver.execute_script(MEASURE)
    if not same_layout(before, boxes_of(long)):
        raise Failure("%s: a long status moved the layout" % name)
    text, place = long["statusText"], long["status"]
    if text["left"] < place["left"] - 0.5 or text["right"] > place["right"] + 0.5 or \
            text["top"] < place["top"] - 0.5 or text["bottom"] > place["bottom"] + 0.5:
        raise Failure("%s: the long status runs out of its place: %s in %s" % (name, text,
                                                                               place))

    if touch:
        tap(browser, stand_ins, unit, "clear")
    path = os.path.join(work, "%s-%s.png" % (look, name))
    browser.screenshot(path)
    key_w, key_h = smallest["key"]
    line_w, line_h = smallest["line key"]
    set_w, set_h = smallest["setting"]
    panel_key = smallest.get("panel key")
    # The narrowest and the lowest of each kind (not always one key).
    row = ("%-9s %-6s %-22s key %.1f x %.1f, line key %.1f x %.1f, setting %.1f x %.1f%s; "
           "uses %.0f %% of the width, %.0f %% of the height%s"
           % (name, look, panel, key_w, key_h, line_w, line_h, set_w, set_h,
              ", panel key %.1f x %.1f" % panel_key if panel_key else "",
              100 * union_w / w, 100 * union_h / h, "" if landscape else " (portrait)"))
    print(row)
    return row, before


def tap(browser, stand_ins, unit, word):
    """A finger's tap on a key reaches the gauge."""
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


def real_message(browser, stand_ins, unit, size, before):
    """The gauge goes away and a key is refused: its message moves nothing."""
    w, h, touch = size
    driver = browser.driver
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
        "width": w, "height": h, "deviceScaleFactor": 2 if touch else 1, "mobile": touch})
    browser.open()
    browser.press("clear")
    wait_until("the refused key's message",
               lambda: browser.status() == "NO LINK TO THE SIMULATOR: key not sent")
    if not same_layout(before, boxes_of(driver.execute_script(MEASURE))):
        raise Failure("%dx%d: the refused key's message moved the layout" % (w, h))


def main():
    args = web_cdu.look_test_arguments(LOOKS)
    unit = LOOKS[args.look]
    work = os.path.abspath(args.work)
    stand_ins = web_cdu.StandIns(args.sim, args.cdu, args.library, args.look, work,
                                 ["--rate", "18"], once=False)
    rows = []
    try:
        with stand_ins:
            browser = web_cdu.Browser(stand_ins.url, work)
            try:
                layouts = {}
                for size in VIEWPORTS:
                    row, layouts[size] = measure_size(browser, stand_ins, unit, work, args.look,
                                                      size)
                    rows.append(row)
                stand_ins.stop_sim()
                for size in VIEWPORTS[:4]:
                    real_message(browser, stand_ins, unit, size, layouts[size])
            finally:
                browser.close()
    except Exception:
        traceback.print_exc()
        print(stand_ins.logs())
        print("FAIL (%s)" % args.look)
        return 1
    with open(os.path.join(work, "viewports.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")
    print("PASS (%s)" % args.look)
    return 0


if __name__ == "__main__":
    sys.exit(main())
