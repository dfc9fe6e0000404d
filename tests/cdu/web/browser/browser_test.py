#!/usr/bin/python3
"""The web CDU in a real Chromium, with tavisk-sim running the built gauge library.

tavisk-cdu runs without a look and takes the gauge's. The test clicks through to the airport
page of KSEA and compares the grid with the page message the gauge sent, checks that position
rows stay whole, presses line keys by tapping screen rows, types on the keyboard and checks the
key words the gauge received, presses every key of the look from the keyboard in the screen
alone (?view=screen) against the keyboard map, reads the web app manifest, keeps brightness
across a reload, mirrors the screen in a second browser, measures the time from a click to the
changed screen drawn and saves screenshots. Then the messages: the gauge away and back (banner,
refused keys), a tavisk-cdu with no gauge yet whose look comes from the first gauge and
switches with a gauge of the other look, a tavisk-cdu forced to the other look, and a
tavisk-cdu that went away and came back. (The layout at each window size is viewport_test.py's.)

usage: browser_test.py --sim SIM --cdu CDU --library LIB --look airbus|boeing --work DIR
"""

import os
import re
import statistics
import sys
import traceback

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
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
        "other": "boeing",
        "start": "MENU",
        "keys": COMMON | {"DIR", "INIT", "DATA", "FPLN", "RADNAV", "MENU", "AIRPORT", "UP", "DOWN"},
        "to_data": ["DATA"],
        "arrows": [(Keys.ARROW_UP, "UP"), (Keys.ARROW_DOWN, "DOWN")],
        # The keyboard map of the function keys: Ctrl and a letter, the arrows, Page Up / Down.
        "keyboard": [("ctrl", "m", "MENU", "MENU"), ("ctrl", "d", "DIR", "DIR"),
                     ("ctrl", "i", "INIT", "INIT"), ("ctrl", "a", "DATA", "DATA"),
                     ("ctrl", "f", "FPLN", "F-PLN"), ("ctrl", "r", "RADNAV", "RAD NAV"),
                     ("ctrl", "p", "AIRPORT", "AIRPORT"), ("key", Keys.ARROW_UP, "UP", "UP"),
                     ("key", Keys.ARROW_DOWN, "DOWN", "DOWN"), ("key", Keys.PAGE_UP, "UP", "UP"),
                     ("key", Keys.PAGE_DOWN, "DOWN", "DOWN")],
        # The INIT page's LAT / LON row.
        "position": ("INIT", "INIT", [8]),
    },
    "boeing": {
        "letter": "B",
        "name": "Boeing",
        "other": "airbus",
        "start": "INIT/REF INDEX",
        "keys": COMMON | {"initref", "rte", "deparr", "legs", "prog", "menu", "prev", "next",
                          "del"},
        # NAV DATA> on the INIT/REF INDEX page leads to the DATA page.
        "to_data": ["menu", "rsk1"],
        "arrows": [(Keys.ARROW_UP, "prev"), (Keys.ARROW_DOWN, "next")],
        "keyboard": [("ctrl", "m", "menu", "MENU"), ("ctrl", "i", "initref", "INIT REF"),
                     ("ctrl", "r", "rte", "RTE"), ("ctrl", "d", "deparr", "DEP ARR"),
                     ("ctrl", "l", "legs", "LEGS"), ("ctrl", "p", "prog", "PROG"),
                     ("key", Keys.ARROW_UP, "prev", "PREV PAGE"),
                     ("key", Keys.ARROW_DOWN, "next", "NEXT PAGE"),
                     ("key", Keys.PAGE_UP, "prev", "PREV PAGE"),
                     ("key", Keys.PAGE_DOWN, "next", "NEXT PAGE"),
                     ("key", Keys.DELETE, "del", "DEL")],
        # POS INIT shows the position in rows 1 and 5.
        "position": ("initref", "POS INIT", [2, 10]),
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
    """Each line of the message is on its row, at its side, in its colour. A row whose sides
    overlap has more cells and keeps both whole; texts wider than the screen are cut at the
    edge they start from."""
    rows = browser.rows()
    right_starts = {}
    checked = 0
    lines = page_lines(message, look)
    for row, side, text, colour in sorted(lines, key=lambda line: line[1] != "right"):
        text = shown(text)
        if not text.strip():
            continue
        width = len(rows[row])
        if side == "right":
            text = text[-COLUMNS:]
            at = width - len(text.lstrip(" "))
            right_starts[row] = at
            want = text.strip()
            on_screen = rows[row][at:at + len(want)]
        else:
            text = text[:COLUMNS]
            at = len(text) - len(text.lstrip(" "))
            end = min(len(text.rstrip(" ")), right_starts.get(row, width))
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
        # Line n's label row and data row, the key beside both.
        top, bottom = boxes["rows"][2 * n - 1][1], boxes["rows"][2 * n][3]
        for side in ("lsk", "rsk"):
            left, key_top, right, key_bottom = boxes["keys"]["%s%d" % (side, n)]
            if abs(key_top - top) > 1 or abs(key_bottom - bottom) > 1:
                raise Failure("%s%d is not beside label and data row %d" % (side, n, n))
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


POSITION_ROW = re.compile("[NS]\\d{1,2}\u00b0\\d\\d'\\d{1,2}\\.\\d\\d +"
                          "[EW]\\d{1,3}\u00b0\\d\\d'\\d{1,2}\\.\\d\\d")

ROW_GEOMETRY = """
const screen = document.getElementById('screen').getBoundingClientRect();
const cells = Array.from(document.querySelectorAll('#screen .row')[arguments[0]].children);
const boxes = cells.map(c => c.getBoundingClientRect());
return {left: screen.left, right: screen.right, first: boxes[0].left,
        last: boxes[boxes.length - 1].right,
        overflowing: cells.filter(c => c.scrollWidth > c.clientWidth + 0.5).length};"""


def check_position_rows(browser, stand_ins, unit):
    """The latitude and longitude of a row keep every character: the two halves of the
    page message are both whole on the row, and the row is drawn inside the screen."""
    key, wanted, rows = unit["position"]
    browser.press(key)
    browser.wait_rows("the %s page" % wanted, lambda r: title(r) == wanted)
    prefix = "PAGE:%s:" % wanted
    for row in rows:
        def whole(r, row=row):
            # The aircraft moves: the row must match one of the latest page messages.
            for message in stand_ins.messages(prefix)[-4:]:
                sides = {side: shown(text).strip() for n, side, text, _ in
                         page_lines(message, stand_ins.look) if n == row}
                if POSITION_ROW.fullmatch(r[row].strip()) and re.fullmatch(
                        re.escape(sides["left"]) + " +" + re.escape(sides["right"]),
                        r[row].strip()):
                    return r[row]
            return None
        text = browser.wait_rows("the whole position on row %d" % row, whole)
        box = browser.driver.execute_script(ROW_GEOMETRY, row)
        if box["first"] < box["left"] - 0.5 or box["last"] > box["right"] + 0.5:
            raise Failure("row %d %r is drawn beyond the screen: %s" % (row, text, box))
        if box["overflowing"]:
            raise Failure("row %d: %d characters overflow their cells" % (row,
                                                                       box["overflowing"]))
        print("position row %d whole in %d cells: %s" % (row, len(text), text.strip()))


def check_row_taps(browser, stand_ins, unit):
    """Clicking a screen row's half presses the line key of that row and side."""
    go_to_data_page(browser, unit)
    scratchpad_is(browser, "")
    before = len(stand_ins.keys_received())
    browser.press("S", "E", "A")
    scratchpad_is(browser, "SEA")
    browser.tap_row(4, "left")  # data line 2, beside <VOR
    browser.wait_rows("the SEA VOR page", lambda r: title(r) == "SEA VOR")
    browser.tap_row(11, "right")  # label line 6
    browser.tap_row(0, "left")  # the title row is no line key
    expected = ["btn%s_%s" % (unit["letter"], w) for w in ("S", "E", "A", "lsk2", "rsk6")]
    wait_until("the tapped line keys at the gauge",
               lambda: len(stand_ins.keys_received()) >= before + len(expected))
    received = stand_ins.keys_received()[before:]
    if received != expected:
        raise Failure("row taps gave %s, expected %s" % (received, expected))
    print("row taps: %s" % " ".join(received[-2:]))


def check_screen_view(browser, stand_ins, unit):
    """?view=screen: no keys, the screen as large as the window, rows still press keys."""
    go_to_data_page(browser, unit)
    now = browser.rows()
    driver = browser.driver
    try:
        driver.get(stand_ins.url + "?view=screen")
        browser.wait_rows("the same screen alone", lambda r: r == now)
        box = driver.execute_script("""
            const s = document.getElementById('screen').getBoundingClientRect();
            const shown = Array.from(document.querySelectorAll('button'))
                .filter(b => b.getClientRects().length > 0).length;
            return {width: s.width, height: s.height, left: s.left, top: s.top,
                    windowWidth: innerWidth, windowHeight: innerHeight, buttons: shown};""")
        if box["buttons"]:
            raise Failure("%d buttons shown beside the screen alone" % box["buttons"])
        fill = max(box["width"] / box["windowWidth"], box["height"] / box["windowHeight"])
        if fill < 0.9 or box["left"] < 0 or box["top"] < 0 or \
                box["left"] + box["width"] > box["windowWidth"] + 1 or \
                box["top"] + box["height"] > box["windowHeight"] + 1:
            raise Failure("the screen alone is not scaled to the window: %s" % box)
        before = len(stand_ins.keys_received())
        type_on_keyboard(browser, "sea")
        scratchpad_is(browser, "SEA")
        browser.tap_row(3, "left")  # label line 2
        browser.wait_rows("the SEA VOR page", lambda r: title(r) == "SEA VOR")
        want = "btn%s_lsk2" % unit["letter"]
        if stand_ins.keys_received()[before:][-1:] != [want]:
            raise Failure("the row tap gave %s" % stand_ins.keys_received()[before:])
        print("screen view: %.0f x %.0f px in a %d x %d window, no keys, rows press line keys"
              % (box["width"], box["height"], box["windowWidth"], box["windowHeight"]))
    finally:
        browser.open()


MANIFEST_SCRIPT = """
const done = arguments[arguments.length - 1];
(async () => {
  const link = document.querySelector('link[rel="manifest"]');
  const answer = await fetch(link.href);
  const manifest = await answer.json();
  const icons = [];
  for (const icon of manifest.icons || []) {
    const url = new URL(icon.src, answer.url);
    const got = await fetch(url);
    const image = new Image();
    image.src = url;
    let drawn = false;
    try { await image.decode(); drawn = image.naturalWidth > 0; } catch (_) {}
    icons.push({src: icon.src, status: got.status, type: got.headers.get('content-type'),
                drawn});
  }
  const meta = (name) => {
    const e = document.querySelector(`meta[name="${name}"]`);
    return e ? e.content : null;
  };
  done({type: answer.headers.get('content-type'), manifest, icons,
        capable: meta('mobile-web-app-capable'), apple: meta('apple-mobile-web-app-capable')});
})().catch((e) => done({error: String(e)}));
"""


def check_manifest(browser):
    got = browser.driver.execute_async_script(MANIFEST_SCRIPT)
    if "error" in got:
        raise Failure("the manifest could not be read: " + got["error"])
    manifest = got["manifest"]
    if not (got["type"] or "").startswith("application/manifest+json"):
        raise Failure("the manifest is served as %r" % got["type"])
    if manifest.get("display") != "standalone" or not manifest.get("name") or \
            not manifest.get("start_url"):
        raise Failure("the manifest lacks a name, start address or standalone display: %s"
                      % manifest)
    if not got["icons"]:
        raise Failure("the manifest names no icon")
    for icon in got["icons"]:
        if icon["status"] != 200 or icon["type"] != "image/svg+xml" or not icon["drawn"]:
            raise Failure("icon %s: %s" % (icon["src"], icon))
    if got["capable"] != "yes" or got["apple"] != "yes":
        raise Failure("the home-screen app meta tags are missing")

    # The page asks to keep the display awake as it opens (headless Chromium may say no).
    driver = browser.driver
    spy = driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": """
        window.wakeLocks = [];
        if (navigator.wakeLock) {
          const real = navigator.wakeLock.request.bind(navigator.wakeLock);
          navigator.wakeLock.request = (type) => { window.wakeLocks.push(type); return real(type); };
        }"""})
    try:
        browser.open()
        asked = wait_until("the wake lock asked for",
                           lambda: driver.execute_script("return window.wakeLocks;"), timeout=10)
        if asked != ["screen"]:
            raise Failure("wake locks asked for: %s" % asked)
    finally:
        driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument",
                               {"identifier": spy["identifier"]})
    print("manifest: %r, standalone, %d SVG icon(s) drawn; screen wake lock asked for"
          % (manifest["name"], len(got["icons"])))


def check_settings(browser):
    """Brightness by day and night, night and key click: kept by this browser over a reload;
    the help overlay lists the keyboard map."""
    driver = browser.driver

    def state():
        return driver.execute_script("""
            // The screen's brightness: its own filter within the unit's.
            const level = (id) => Number((/brightness\(([\d.]+)\)/.exec(
                getComputedStyle(document.getElementById(id)).filter) || [0, 1])[1]);
            const f = `brightness(${(level('cdu') * level('screen')).toFixed(3)})`;
            const pressed = (n) => document.querySelector(`[data-control="${n}"]`)
                .getAttribute('aria-pressed') === 'true';
            return {filter: f, night: document.body.classList.contains('night'),
                    nightPressed: pressed('night'), click: pressed('click')};""")

    def control(*names):
        """Clicks setting buttons; those of the MORE panel through it."""
        for name in names:
            button = driver.find_element(By.CSS_SELECTOR, '[data-control="%s"]' % name)
            if not button.is_displayed():
                driver.find_element(By.CSS_SELECTOR, '[data-control="more"]').click()
                wait_until("the MORE panel", button.is_displayed)
            button.click()
            if name == "click":
                type_on_keyboard(browser, Keys.ESCAPE)
                wait_until("the MORE panel closed", lambda: not button.is_displayed())

    def expect(what, brightness, night, click):
        got = state()
        level = re.fullmatch(r"brightness\(([\d.]+)\)", got["filter"])
        if not level or abs(float(level.group(1)) - brightness) > 0.002 or \
                got["night"] != night or got["nightPressed"] != night or got["click"] != click:
            raise Failure("%s: %s, expected brightness %.1f, night %s, click %s"
                          % (what, got, brightness, night, click))

    expect("a new browser", 1.0, False, False)
    control("bright")
    expect("BRT at full brightness", 1.0, False, False)
    control("dim", "dim", "dim")
    expect("three DIM", 0.7, False, False)
    control("night")
    expect("the night preset", 0.5, True, False)
    control("dim", "click")
    expect("DIM at night, click on", 0.4, True, True)
    browser.open()
    expect("after a reload", 0.4, True, True)
    control("night")
    expect("day again", 0.7, False, True)
    browser.open()
    expect("day after a reload", 0.7, False, True)
    control("bright", "bright", "bright", "click")
    expect("back to full", 1.0, False, False)

    # The click is made with Web Audio, only while it is switched on.
    driver.execute_script("""
        window.tones = 0;
        const Real = window.AudioContext;
        window.AudioContext = class extends Real {
          createOscillator() { window.tones++; return super.createOscillator(); }
        };""")
    tones = []
    for step in ("clear", "click", "clear", "click", "clear"):
        if step == "click":
            control("click")
        else:
            browser.press(step)
        tones.append(driver.execute_script("return window.tones;"))
    # Off: no tone; on: a tone to say so, one per key; off again: none.
    if tones != [0, 1, 2, 2, 2]:
        raise Failure("key click tones after each step: %s" % tones)

    help_box = driver.find_element(By.ID, "help")
    type_on_keyboard(browser, "?")
    wait_until("the help overlay", help_box.is_displayed)
    if "F1" not in help_box.text or "CLR" not in help_box.text:
        raise Failure("the help overlay does not list the keyboard map: %r" % help_box.text)
    type_on_keyboard(browser, Keys.ESCAPE)
    wait_until("the help overlay closed", lambda: not help_box.is_displayed())
    print("settings: brightness, night and click kept over reloads; key click; help overlay")


def check_banner(args, unit, work):
    """The gauge goes away: the screen shows only the banner and keys are refused with it;
    the gauge comes back: its page again, and no refused key reached it."""
    stand_ins = web_cdu.StandIns(args.sim, args.cdu, args.library, args.look,
                                 os.path.join(work, "banner"), ["--rate", "18"], once=False)
    with stand_ins:
        browser = web_cdu.Browser(stand_ins.url, stand_ins.work)
        try:
            banner = browser.driver.find_element(By.ID, "banner")
            browser.wait_rows("the start page", lambda r: title(r) == unit["start"])
            if banner.is_displayed():
                raise Failure("the banner shows with the gauge connected")
            stand_ins.stop_sim()
            wait_until("the banner", lambda: banner.is_displayed() and
                       banner_title(browser) == "NO LINK TO THE SIMULATOR")
            browser.wait_rows("an empty screen", lambda r: not "".join(r).strip())
            before = len(stand_ins.keys_received())
            browser.press(unit["to_data"][0])
            wait_until("the key refused", lambda: "NO LINK TO THE SIMULATOR" in browser.status())
            stand_ins.start_sim()
            browser.wait_rows("the start page again", lambda r: title(r) == unit["start"])
            if banner.is_displayed():
                raise Failure("the banner stays with the gauge back")
            browser.press("clear")
            wait_until("a key after the gauge came back",
                       lambda: len(stand_ins.keys_received()) > before)
            received = stand_ins.keys_received()[before:]
            if received != ["btn%s_clear" % unit["letter"]]:
                raise Failure("the gauge that came back received %s" % received)
        finally:
            browser.close()
    print("banner: shown while the gauge was away, its key refused, gone when it came back")


def banner_title(browser):
    return browser.driver.find_element(By.ID, "banner-title").text


def banner_detail(browser):
    return browser.driver.find_element(By.ID, "banner-detail").text


def key_words(browser):
    """The key words of the keys on the page."""
    return set(browser.driver.execute_script(
        "return Array.from(document.querySelectorAll('button[data-key]'))"
        ".map(b => b.dataset.key);"))


def check_look_from_the_gauge(args, unit, work):
    """A tavisk-cdu without a look and without a gauge: the page waits for the simulator and has
    only the line keys; the first gauge brings its look's keys; a gauge of the other look
    switches them, and each gets the keys of its own look."""
    other = LOOKS[unit["other"]]
    stand_ins = web_cdu.StandIns(args.sim, args.cdu, args.library, args.look,
                                 os.path.join(work, "look"), ["--rate", "18"], once=False,
                                 start_sim=False)
    with stand_ins:
        browser = web_cdu.Browser(stand_ins.url, stand_ins.work)
        try:
            wait_until("the page waiting for the simulator",
                       lambda: banner_title(browser) == "WAITING FOR THE SIMULATOR")
            if "load an aircraft that has the Tavisk gauge" not in banner_detail(browser):
                raise Failure("the waiting banner says %r" % banner_detail(browser))
            if key_words(browser) != set(LINE_KEYS):
                raise Failure("keys before any gauge: %s" % sorted(key_words(browser)))
            browser.press("lsk1")
            wait_until("the key refused", lambda: browser.status() ==
                       "WAITING FOR THE SIMULATOR: key not sent")

            stand_ins.start_sim()
            browser.wait_rows("the first gauge's start page", lambda r: title(r) == unit["start"])
            wait_until("the first gauge's keys", lambda: key_words(browser) == unit["keys"])
            wait_until("the first gauge shown", lambda: browser.status() ==
                       unit["name"] + " gauge connected")
            before = len(stand_ins.keys_received())
            browser.press("clear")
            wait_until("a key at the first gauge",
                       lambda: len(stand_ins.keys_received()) > before)
            stand_ins.stop_sim()
            wait_until("the first gauge gone",
                       lambda: banner_title(browser) == "NO LINK TO THE SIMULATOR")
            if key_words(browser) != unit["keys"]:
                raise Failure("the keys changed while no gauge was there")

            stand_ins.start_sim(unit["other"])
            browser.wait_rows("the other gauge's start page", lambda r: title(r) == other["start"])
            wait_until("the other gauge's keys", lambda: key_words(browser) == other["keys"])
            wait_until("the other gauge shown", lambda: browser.status() ==
                       other["name"] + " gauge connected")
            if not browser.driver.title.endswith("(%s)" % other["name"]):
                raise Failure("the page's title is %r" % browser.driver.title)
            browser.press("clear")
            wait_until("a key at the other gauge",
                       lambda: len(stand_ins.keys_received()) > before + 1)
            received = stand_ins.keys_received()[before:]
            want = ["btn%s_clear" % unit["letter"], "btn%s_clear" % other["letter"]]
            if received != want:
                raise Failure("the two gauges received %s, expected %s" % (received, want))
            said = stand_ins.text("cdu.err")
            first = said.find("the gauge has the %s look" % unit["name"])
            if first < 0 or said.find("the gauge has the %s look" % other["name"], first) < 0:
                raise Failure("tavisk-cdu did not say which look each gauge has:\n" + said)
        finally:
            browser.close()
    print("look from the gauge: waited for the simulator, took the %s gauge's look, switched "
          "to the %s gauge's" % (unit["name"], other["name"]))


def check_mismatch(args, unit, work):
    """tavisk-cdu forced to the other look: the screen names the gauge's look and the forced
    one instead of going blank, and keys are refused."""
    other = LOOKS[unit["other"]]
    stand_ins = web_cdu.StandIns(args.sim, args.cdu, args.library, args.look,
                                 os.path.join(work, "mismatch"), ["--rate", "18"],
                                 cdu_look=unit["other"])
    with stand_ins:
        browser = web_cdu.Browser(stand_ins.url, stand_ins.work)
        try:
            want = "The aircraft has the %s gauge; tavisk-cdu was started for %s" % (
                unit["name"], other["name"])
            wait_until("the mismatch named", lambda: banner_title(browser) == want)
            if "without --look" not in banner_detail(browser):
                raise Failure("the mismatch banner says %r" % banner_detail(browser))
            if key_words(browser) != other["keys"]:
                raise Failure("the forced look's keys are not shown")
            browser.press("clear")
            wait_until("the key refused",
                       lambda: browser.status() == "wrong gauge: key not sent")
            if stand_ins.keys_received():
                raise Failure("the gauge of the other look received %s"
                              % stand_ins.keys_received())
            if want not in stand_ins.text("cdu.err"):
                raise Failure("tavisk-cdu did not name the mismatch:\n" + stand_ins.text("cdu.err"))
        finally:
            browser.close()
    print("mismatch: %r on the screen, keys refused" % want)


def check_tavisk_cdu_away(args, unit, work):
    """tavisk-cdu goes away: the page says it cannot reach it and keeps trying; started again
    on the same address (the gauge set to find it again), the page comes back by itself."""
    stand_ins = web_cdu.StandIns(args.sim, args.cdu, args.library, args.look,
                                 os.path.join(work, "away"), ["--rate", "18"], once=False,
                                 reconnect=True)
    with stand_ins:
        browser = web_cdu.Browser(stand_ins.url, stand_ins.work)
        try:
            browser.wait_rows("the start page", lambda r: title(r) == unit["start"])
            stand_ins.stop_cdu()
            wait_until("no link to tavisk-cdu",
                       lambda: banner_title(browser) == "NO LINK TO TAVISK-CDU")
            if "keeps trying" not in banner_detail(browser):
                raise Failure("the banner says %r" % banner_detail(browser))
            browser.press("clear")
            wait_until("the key refused",
                       lambda: browser.status() == "NO LINK TO TAVISK-CDU: key not sent")
            stand_ins.start_cdu()
            browser.wait_rows("the start page again", lambda r: title(r) == unit["start"])
            wait_until("the gauge shown again",
                       lambda: browser.status() == unit["name"] + " gauge connected")
        finally:
            browser.close()
    print("tavisk-cdu away: said so, kept trying, back by itself")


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


def check_keyboard_map(browser, stand_ins, unit):
    """Every key of the look from the computer's keyboard, in the screen alone: the keyboard
    map of the ? overlay lists each function key, and the gauge receives every word."""
    driver = browser.driver
    try:
        driver.get(stand_ins.url + "?view=screen")
        browser.wait_rows("the screen alone", lambda r: title(r) != "")
        type_on_keyboard(browser, "?")
        help_box = driver.find_element(By.ID, "help")
        wait_until("the keyboard map", help_box.is_displayed)
        table = driver.execute_script(
            "return Array.from(document.querySelectorAll('#help-keys tr'))"
            ".map(r => Array.from(r.cells).map(c => c.textContent));")
        listed = {(keys, what) for keys, what in table}
        type_on_keyboard(browser, Keys.ESCAPE)
        wait_until("the map closed", lambda: not help_box.is_displayed())

        steps = []  # (how, key, word)
        menu = [k for k in unit["keyboard"] if k[0] == "ctrl" and k[2].lower() == "menu"][0]
        steps.append(menu[:3])
        # The line keys first, from the menu, where they only lead to pages.
        steps += [("key", getattr(Keys, "F%d" % n), "lsk%d" % n) for n in range(1, 7)]
        steps += [("shift", getattr(Keys, "F%d" % n), "rsk%d" % n) for n in range(1, 7)]
        steps += [k[:3] for k in unit["keyboard"] if k is not menu]
        steps += [("key", c.lower(), c) for c in LETTERS]
        steps += [("key", d, d) for d in DIGITS]
        steps += [("key", " ", "space"), ("key", "/", "slash")]
        steps += [("key", Keys.BACKSPACE, "clear")] * 42
        missing = unit["keys"] - {word for _, _, word in steps}
        if missing:
            raise Failure("no keyboard key for %s" % sorted(missing))
        for how, key, word, shown in unit["keyboard"]:
            wanted = ("Ctrl + " + key.upper(), shown) if how == "ctrl" else None
            if wanted and wanted not in listed:
                raise Failure("the keyboard map lacks %s for %s: %s" % (wanted[0], shown, table))
        # Each answer 40 ms late, as over a busy home network: the burst takes seconds to send,
        # and every key of it still goes.
        driver.execute_cdp_cmd("Network.enable", {})
        driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": False, "latency": 40, "downloadThroughput": -1, "uploadThroughput": -1})
        before = len(stand_ins.keys_received())
        for how, key, word in steps:
            actions = ActionChains(driver)
            if how == "ctrl":
                actions.key_down(Keys.CONTROL).send_keys(key).key_up(Keys.CONTROL)
            elif how == "shift":
                actions.key_down(Keys.SHIFT).send_keys(key).key_up(Keys.SHIFT)
            else:
                actions.send_keys(key)
            actions.perform()
        expected = ["btn%s_%s" % (unit["letter"], word) for _, _, word in steps]
        wait_until("every key at the gauge",
                   lambda: len(stand_ins.keys_received()) >= before + len(expected), timeout=60)
        received = stand_ins.keys_received()[before:]
        if received != expected:
            raise Failure("the keyboard sent %s, expected %s" % (received, expected))
        print("keyboard map: all %d keys of the look pressed from the keyboard in the screen "
              "view (%d presses, each answer 40 ms late), the map lists each function key"
              % (len(unit["keys"]), len(steps)))
    finally:
        driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": False, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
        driver.execute_cdp_cmd("Network.disable", {})
        browser.open()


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


def main():
    args = web_cdu.look_test_arguments(LOOKS)
    unit = LOOKS[args.look]
    work = os.path.abspath(args.work)
    # tavisk-cdu without a look: it takes the gauge's.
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
                check_manifest(browser)
                check_settings(browser)
                check_airport_page(browser, stand_ins, unit, work, args.look)
                check_position_rows(browser, stand_ins, unit)
                check_row_taps(browser, stand_ins, unit)
                check_keyboard(browser, stand_ins, unit)
                check_screen_view(browser, stand_ins, unit)
                check_mirror(browser, stand_ins, work)
                measure_latency(browser, unit, args.look, work)
                check_keyboard_map(browser, stand_ins, unit)
            finally:
                browser.close()
        check_banner(args, unit, work)
        check_look_from_the_gauge(args, unit, work)
        check_mismatch(args, unit, work)
        check_tavisk_cdu_away(args, unit, work)
    except Exception:
        traceback.print_exc()
        print(stand_ins.logs())
        print("FAIL (%s)" % args.look)
        return 1
    print("PASS (%s)" % args.look)
    return 0


if __name__ == "__main__":
    sys.exit(main())
