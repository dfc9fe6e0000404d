#!/usr/bin/python3
"""The web CDU's layout at the window sizes of phones, tablets and a desktop, in Chromium.

For each size (phones and tablets as touch devices, upright and sideways), with tavisk-sim
flying the gauge of the look: every key, line key, setting button and the panel key has at
least a finger's box (44 x 44 CSS px from 360 x 640 up; 40 x 40 on a 320 x 568 phone), no two
overlap, each line key's bar is level with the data row it acts on, every status message the
page can show fits its place whole, no label runs over its key's face,
nothing scrolls, every key of the look is there (on a panel that one key brings up, where all
cannot fit), the screen and the keys stand side by side in a landscape window and use at least
85 % of its width or height, and a status far longer than any message moves nothing and stays
inside its place. A finger's tap on a phone reaches the gauge; a real refused key's message
moves nothing either. At night with its default brightness the labels stand out from the
key faces by 4.5:1 and the faces from the bezel by 1.5:1. Prints the measured table and keeps it in the work folder with a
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
             (390, 844, True), (360, 800, True), (360, 740, True), (375, 667, True),
             (360, 640, True), (320, 568, True), (1024, 600, True), (1180, 820, True),
             (820, 1180, True), (1920, 1080, False)]
# Every message the status line can show (the longest of each kind), whole in its place.
MESSAGES = ["NO LINK TO TAVISK-CDU: key not sent", "NO LINK TO THE SIMULATOR: key not sent",
            "WAITING FOR THE SIMULATOR: key not sent", "pairing no longer valid: key not sent",
            "not paired: key not sent", "wrong gauge: key not sent",
            "NO LINK TO TAVISK-CDU: no answer, key may arrive late",
            "link to tavisk-cdu lost, reconnecting", "no connection to tavisk-cdu, trying again",
            "the aircraft has the Boeing gauge", "full screen refused by the browser",
            "simulator not answering, screen may be stale",
            "SIMULATOR NOT ANSWERING: key not sent"]
# Each line key's bar (its ::after) and the middle of the data row it acts on.
LINE_KEY_BARS = """
const rows = document.querySelectorAll('#screen .row');
return Array.from(document.querySelectorAll('button.lsk')).map((b) => {
  const n = Number(b.dataset.key.slice(3));
  const key = b.getBoundingClientRect();
  const bar = getComputedStyle(b, '::after');
  const top = key.top + parseFloat(getComputedStyle(b).borderTopWidth) + parseFloat(bar.top);
  const data = rows[2 * n].getBoundingClientRect();
  return {word: b.dataset.key, bar: top + parseFloat(bar.height) / 2,
          row: (data.top + data.bottom) / 2};
});
"""
# Whether a status message shows whole: no line cut off, none clamped away.
STATUS_WHOLE = """
const text = document.querySelector('#status .status-text');
text.textContent = arguments[0];
return {cut: text.scrollHeight > text.clientHeight + 0.5 || text.scrollWidth > text.clientWidth + 0.5,
        height: text.scrollHeight, room: text.clientHeight};
"""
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
    finger = 44 if min(w, h) >= 360 and max(w, h) >= 640 else 40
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

    for bar in driver.execute_script(LINE_KEY_BARS):
        if abs(bar["bar"] - bar["row"]) > 1.0:
            raise Failure("%s: the bar of %s is %.1f px from the middle of its data row"
                          % (name, bar["word"], bar["bar"] - bar["row"]))
    for message in MESSAGES:
        got_status = driver.execute_script(STATUS_WHOLE, message)
        if got_status["cut"]:
            raise Failure("%s: the status %r is cut (%s)" % (name, message, got_status))

    # A status far longer than any message: nothing moves, and it stays in its place.
    before = boxes_of(got)
    driver.execute_script("document.querySelector('#status .status-text').textContent = "
                          "arguments[0];", LONG_STATUS)
    long = driver.execute_script(MEASURE)
    if not same_layout(before, boxes_of(long)):
        raise Failure("%s: a long status moved the layout" % name)
    if not driver.execute_script(STATUS_WHOLE, LONG_STATUS)["cut"]:
        raise Failure("%s: a status far too long is not found cut" % name)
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


# At night: the colour of each button's label and face and of the bezel, as drawn through the
# unit's brightness filter (Chromium scales each sRGB channel), and the contrasts between them.
NIGHT_CONTRAST = """
const rgb = (c) => (c.match(/[\\d.]+/g) || []).slice(0, 3).map(Number);
const cdu = document.getElementById('cdu');
const dim = Number((/brightness\\(([\\d.]+)\\)/.exec(getComputedStyle(cdu).filter) || [0, 1])[1]);
const drawn = (c) => rgb(c).map((v) => Math.min(255, v * dim));
const lum = (c) => { const [r, g, b] = c.map((v) => { v /= 255;
  return v <= 0.04045 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4); });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b; };
const ratio = (a, b) => { const [x, y] = [lum(a), lum(b)].sort((p, q) => q - p);
  return (x + 0.05) / (y + 0.05); };
const bezel = drawn(getComputedStyle(cdu).backgroundColor);
return Array.from(cdu.querySelectorAll('button')).filter((b) => b.getClientRects().length)
  .map((b) => {
    const lsk = b.classList.contains('lsk');
    const face = drawn(getComputedStyle(b, lsk ? '::after' : null).backgroundColor);
    return {word: b.dataset.key || b.dataset.control || b.dataset.panel, dim,
            face: ratio(face, bezel), label: lsk ? null : ratio(drawn(getComputedStyle(b).color), face)};
  });
"""


def night_contrast(browser):
    """The night preset at its default brightness: labels 4.5:1 on their faces, faces 1.5:1
    on the bezel."""
    driver = browser.driver
    driver.execute_script("localStorage.clear();")
    browser.open()
    driver.find_element(By.CSS_SELECTOR, '[data-control="night"]').click()
    got = driver.execute_script(NIGHT_CONTRAST)
    faces = min(b["face"] for b in got)
    labels = min(b["label"] for b in got if b["label"] is not None)
    for b in got:
        if b["face"] < 1.5 or (b["label"] is not None and b["label"] < 4.5):
            raise Failure("at night (brightness %.2f) %s: face %.2f:1 on the bezel, label %s:1"
                          % (b["dim"], b["word"], b["face"], b["label"]))
    driver.find_element(By.CSS_SELECTOR, '[data-control="night"]').click()
    print("night at its default brightness: labels at least %.2f:1, faces at least %.2f:1"
          % (labels, faces))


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
                night_contrast(browser)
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
