#!/usr/bin/python3
"""A paired tablet on the test network of tests/cdu/web/test_network.sh, in Chromium, where the
page is no secure context (plain HTTP to another address), as a pilot flies it.

tavisk-cdu serves every address; the test plays the gauge. The link: a key refused while the
tablet's address is gone is cleared by the next key taken; tavisk-cdu stopped (SIGSTOP) and the
tablet's address taken away are each said within 15 s (the status line and the screen marked
stale), and taken back within a few seconds of the link coming back; keys pressed meanwhile, or
queued behind one that got no answer, never reach the gauge; a gauge whose simulator froze
(page requests unanswered) is said within 15 s and taken back by its next page; tavisk-cdu
started again is found again at once. Awake: Chromium lets a video play only after a user's
gesture; after a finger's tap (a WebDriver action) the page's keep-awake video plays muted, its
time advancing; a hidden page stops it; the setting turned off plays nothing, also after a
reload. On loopback (a secure context) the Wake Lock API keeps the display on instead. Full
screen from the MORE panel, and back; the keyboard map closed by a tap, as it says.

usage: tablet_test.py --cdu CDU --work DIR
"""

import os
import signal
import subprocess
import sys
import time

from selenium.webdriver.common.actions import interaction
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.actions.pointer_input import PointerInput
from selenium.webdriver.common.by import By

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_cdu  # noqa: E402
from web_cdu import NETWORK_PORT as PORT  # noqa: E402
from web_cdu import Failure, NetworkCdu as Cdu, wait_until  # noqa: E402

CONNECTED = "Airbus gauge connected"
LOST = "link to tavisk-cdu lost, reconnecting"
NOT_SENT = "NO LINK TO TAVISK-CDU: key not sent"
NO_ANSWER = "NO LINK TO TAVISK-CDU: no answer, key may arrive late"
FROZEN = "simulator not answering, screen may be stale"
FROZEN_NOT_SENT = "SIMULATOR NOT ANSWERING: key not sent"
# Chromium as a tablet's browser: a video plays only after the user's gesture.
FLAGS = ["--autoplay-policy=user-gesture-required"]


def tap(driver, element):
    """A finger's tap on the middle of an element, as WebDriver's touch pointer."""
    actions = ActionBuilder(driver, mouse=PointerInput(interaction.POINTER_TOUCH, "finger"))
    actions.pointer_action.move_to(element).pointer_down().pointer_up()
    actions.perform()


def live(tablet):
    return tablet.status() == CONNECTED and not tablet.driver.execute_script(
        "return document.getElementById('screen').classList.contains('stale');")


def shows_stale(tablet):
    """The screen is marked: its rows dimmed, while the last page is still there."""
    return tablet.driver.execute_script("""
        const screen = document.getElementById('screen');
        const row = screen.querySelector('.row');
        return screen.classList.contains('stale') && Number(getComputedStyle(row).opacity) < 0.5;
    """)


class Address:
    """The tablet's way to the computer: this computer's test-network address, taken away
    (the tablet's link down: no packet passes either way) and given back."""

    def __init__(self, own):
        self.own = own

    def _ip(self, verb):
        subprocess.run(["ip", "addr", verb, self.own + "/24", "dev", "tavisk0"], check=True)

    def down(self):
        self._ip("del")

    def up(self):
        self._ip("add")


def pair(cdu, own, work, size=(844, 390)):
    addresses = cdu.pairing_page("code")["addresses"]
    wanted = "http://%s:%d/?pair=" % (own, PORT)
    address = next((a for a in addresses if a.startswith(wanted)), None)
    if not address:
        raise Failure("no pairing address for %s among %s" % (own, addresses))
    tablet = web_cdu.Browser(address, work, size[0], size[1], FLAGS)
    tablet.url = "http://%s:%d/" % (own, PORT)
    wait_until("the CDU on the tablet", lambda: tablet.rows()[0].strip() == "MENU" and live(tablet))
    return tablet


def refused_meanwhile(cdu, tablet, words):
    """Keys pressed while the link is lost: refused at once, each time."""
    for word in words:
        tablet.press(word)
        wait_until("%s refused" % word, lambda: tablet.status() == NOT_SENT, timeout=5)
        if "btnA_" + word in cdu.keys():
            raise Failure("%s reached the gauge while the link was lost" % word)


def said_and_taken_back(what, said, back, when):
    """A lost link said within 16 s and taken back within 5 s of `when`."""
    report = "%s: said after %.1f s, taken back %.1f s after %s" % (what, said, back, when)
    if said > 16 or back > 5:
        raise Failure(report)
    print(report)


def check_link(cdu, tablet, address, work):
    # A key refused in a blip shorter than the silence; the next key taken clears the refusal.
    address.down()
    tablet.press("A")
    wait_until("the key refused in the blip", lambda: tablet.status() == NOT_SENT, timeout=10)
    address.up()
    time.sleep(1)
    if tablet.status() != NOT_SENT:
        raise Failure("the refusal went before any key was taken: %r" % tablet.status())
    tablet.press("B")
    wait_until("the next key at the gauge", lambda: "btnA_B" in cdu.keys())
    wait_until("the refusal cleared by the key taken", lambda: tablet.status() == CONNECTED,
               timeout=5)
    print("a key taken clears the refusal of one the blip lost")

    # tavisk-cdu stopped: the stream goes silent while its connection stays open.
    tablet.record_statuses()
    stopped = time.monotonic()
    cdu.process.send_signal(signal.SIGSTOP)
    try:
        # The first key gets no answer; the two behind it, still waiting for their turn more
        # than 2 s after it was given up, are dropped and never sent.
        tablet.press("G", "H", "I")
        wait_until("the unanswered key given up, the two behind it dropped",
                   lambda: NO_ANSWER in tablet.statuses_seen() and tablet.status() == NOT_SENT,
                   timeout=12)
        wait_until("the lost link said", lambda: tablet.status() == LOST, timeout=25)
        said = time.monotonic() - stopped
        wait_until("the screen marked stale", lambda: shows_stale(tablet), timeout=2)
        refused_meanwhile(cdu, tablet, ["C", "D"])
        tablet.screenshot(os.path.join(work, "link-lost.png"))
    finally:
        cdu.process.send_signal(signal.SIGCONT)
    resumed = time.monotonic()
    wait_until("the link back", lambda: live(tablet), timeout=15)
    back = time.monotonic() - resumed
    said_and_taken_back("tavisk-cdu stopped", said, back, "it ran again")

    # The tablet's link down for 20 s.
    gone = time.monotonic()
    address.down()
    try:
        wait_until("the lost link said", lambda: tablet.status() == LOST, timeout=25)
        said = time.monotonic() - gone
        wait_until("the screen marked stale", lambda: shows_stale(tablet), timeout=2)
        refused_meanwhile(cdu, tablet, ["E"])
        time.sleep(max(0.0, 20 - (time.monotonic() - gone)))
    finally:
        address.up()
    returned = time.monotonic()
    wait_until("the link back", lambda: live(tablet), timeout=15)
    back = time.monotonic() - returned
    said_and_taken_back("the tablet's link down", said, back, "it came back")

    # Nothing pressed meanwhile arrives late.
    tablet.press("F")
    wait_until("a key after the link came back", lambda: "btnA_F" in cdu.keys())
    time.sleep(2)
    late = [k for k in cdu.keys() if k in ("btnA_A", "btnA_C", "btnA_D", "btnA_E", "btnA_H",
                                           "btnA_I")]
    if late:
        raise Failure("keys pressed while the link was lost reached the gauge: %s" % late)
    print("keys pressed while the link was lost never reached the gauge: %s" % cdu.keys())


def check_frozen_gauge(cdu, tablet, work):
    """The gauge connected but its simulator frozen: tavisk-cdu asks it for its page after 10 s
    without one, and with no answer 5 s later the tablet says so and marks the screen, refusing
    keys; the gauge's next page takes it back."""
    cdu.freeze(True)
    frozen = time.monotonic()
    try:
        wait_until("the frozen simulator said", lambda: tablet.status() == FROZEN, timeout=25)
        said = time.monotonic() - frozen
        wait_until("the screen marked stale", lambda: shows_stale(tablet), timeout=2)
        tablet.screenshot(os.path.join(work, "simulator-frozen.png"))
        tablet.press("J")
        wait_until("J refused", lambda: tablet.status() == FROZEN_NOT_SENT, timeout=5)
    finally:
        cdu.freeze(False)
    resumed = time.monotonic()
    cdu.send_page(cdu.page)
    wait_until("the simulator back", lambda: live(tablet), timeout=10)
    back = time.monotonic() - resumed
    if said > 16.5 or back > 3:
        raise Failure("the simulator frozen: said after %.1f s, taken back %.1f s after its "
                      "page" % (said, back))
    tablet.press("K")
    wait_until("a key after the simulator came back", lambda: "btnA_K" in cdu.keys())
    if "btnA_J" in cdu.keys():
        raise Failure("a key pressed while the simulator was frozen reached it: %s" % cdu.keys())
    print("the simulator frozen: said after %.1f s, taken back %.1f s after its page; the key "
          "pressed meanwhile refused" % (said, back))


def check_restart(cdu, tablet, program, work):
    """tavisk-cdu ended and started again on its port: reconnecting said meanwhile, and the
    CDU back at once."""
    tablet.record_statuses()
    cdu.close()
    wait_until("reconnecting said", lambda: tablet.status() != CONNECTED, timeout=10)
    cdu = Cdu(program, work)
    started = time.monotonic()
    wait_until("the CDU back", lambda: live(tablet), timeout=15)
    back = time.monotonic() - started
    seen = tablet.statuses_seen()
    if "reconnecting to tavisk-cdu" not in seen:
        raise Failure("reconnecting was not said: %s" % seen)
    if back > 2.5:
        raise Failure("the CDU came back %.1f s after tavisk-cdu ran again" % back)
    print("tavisk-cdu started again: %s; back %.2f s after it ran" % (seen[1:3], back))
    return cdu


AWAKE = """
const v = document.getElementById('awake-video');
return {how: document.body.dataset.awake, paused: v.paused, muted: v.muted,
        stream: v.srcObject !== null, time: v.currentTime,
        visible: document.visibilityState, secure: isSecureContext};
"""


def awake(tablet):
    return tablet.driver.execute_script(AWAKE)


def check_awake(tablet, work):
    driver = tablet.driver
    got = awake(tablet)
    if got["secure"] or got["how"] != "waiting for a touch" or not got["paused"]:
        raise Failure("before a touch: %s" % got)
    tap(driver, driver.find_element(By.ID, "status"))
    wait_until("the keep-awake video playing", lambda: awake(tablet)["how"] == "video")
    first = awake(tablet)
    time.sleep(1.5)
    later = awake(tablet)
    if first["paused"] or later["paused"] or not later["muted"] or not later["stream"] or \
            later["time"] - first["time"] < 1.0:
        raise Failure("the keep-awake video after a touch: %s, then %s" % (first, later))
    print("after a touch the keep-awake video plays muted: %.2f s, 1.5 s later %.2f s"
          % (first["time"], later["time"]))

    # The setting turned off plays nothing, after a touch either, also after a reload.
    tap(driver, driver.find_element(By.CSS_SELECTOR, '[data-control="more"]'))
    choice = driver.find_element(By.CSS_SELECTOR, '[data-control="awake"]')
    wait_until("the MORE panel", choice.is_displayed)
    if choice.get_attribute("aria-pressed") != "true":
        raise Failure("keeping awake is not on at first")
    tap(driver, choice)
    wait_until("keeping awake off", lambda: choice.get_attribute("aria-pressed") == "false")
    got = awake(tablet)
    if got["how"] != "off" or not got["paused"]:
        raise Failure("keeping awake turned off: %s" % got)
    tablet.open()
    tap(driver, driver.find_element(By.ID, "status"))
    time.sleep(1)
    got = awake(tablet)
    if got["how"] != "off" or not got["paused"] or got["stream"]:
        raise Failure("keeping awake off, after a reload and a touch: %s" % got)
    tap(driver, driver.find_element(By.CSS_SELECTOR, '[data-control="more"]'))
    tap(driver, driver.find_element(By.CSS_SELECTOR, '[data-control="awake"]'))
    wait_until("the video again with the setting on", lambda: not awake(tablet)["paused"])
    # A tap beside the panel's choices closes it.
    tap(driver, driver.find_element(By.ID, "status"))
    wait_until("the MORE panel closed", lambda: not driver.find_element(By.ID, "more")
               .is_displayed())
    tablet.screenshot(os.path.join(work, "awake.png"))
    print("keeping awake off: nothing plays, also after a reload; on again: the video plays")


def check_hidden(tablet):
    """Hidden, the page stops the video (Chromium hides a page before it freezes it; active
    again it stays hidden: the headless browser has no way to show it again)."""
    if awake(tablet)["paused"]:
        raise Failure("the video is not playing before the page is hidden: %s" % awake(tablet))
    driver = tablet.driver
    driver.execute_cdp_cmd("Page.setWebLifecycleState", {"state": "frozen"})
    driver.execute_cdp_cmd("Page.setWebLifecycleState", {"state": "active"})
    got = wait_until("the video stopped on a hidden page",
                     lambda: awake(tablet)["paused"] and awake(tablet))
    if got["visible"] != "hidden" or got["how"] != "hidden":
        raise Failure("a hidden page: %s" % got)
    print("a hidden page stops the video")


def check_help_by_touch(tablet):
    """The keyboard map from the MORE panel says that a tap closes it, and a tap does."""
    driver = tablet.driver
    tap(driver, driver.find_element(By.CSS_SELECTOR, '[data-control="more"]'))
    choice = driver.find_element(By.CSS_SELECTOR, '[data-control="help"]')
    wait_until("the MORE panel", choice.is_displayed)
    tap(driver, choice)
    help_box = driver.find_element(By.ID, "help")
    wait_until("the keyboard map", help_box.is_displayed)
    if "A tap anywhere" not in help_box.text or "closes this" not in help_box.text:
        raise Failure("the keyboard map does not say a tap closes it: %r" % help_box.text)
    tap(driver, help_box)
    wait_until("the keyboard map closed by a tap", lambda: not help_box.is_displayed())
    print("the keyboard map says a tap closes it, and a tap does")


def check_full_screen(tablet):
    driver = tablet.driver
    shown = "return !!document.fullscreenElement;"
    for want in (True, False):
        tap(driver, driver.find_element(By.CSS_SELECTOR, '[data-control="more"]'))
        choice = driver.find_element(By.CSS_SELECTOR, '[data-control="fullscreen"]')
        wait_until("the MORE panel", choice.is_displayed)
        tap(driver, choice)
        wait_until("full screen %s" % ("on" if want else "off"),
                   lambda: driver.execute_script(shown) == want)
        wait_until("the choice named for what it does next", lambda: choice.get_attribute(
            "textContent") == ("Leave full screen" if want else "Full screen"))
    print("full screen from the MORE panel, and back")


def check_wake_lock_on_loopback(work):
    """This computer's own address is a secure context: the Wake Lock API keeps the display
    on, allowed as a browser allows it by default, and no video plays."""
    browser = web_cdu.Browser("http://127.0.0.1:%d/" % PORT, work, 1000, 700, FLAGS)
    try:
        driver = browser.driver
        driver.execute_cdp_cmd("Browser.grantPermissions", {"permissions": ["wakeLockScreen"]})
        browser.open()
        wait_until("the wake lock", lambda: awake(browser)["how"] == "wake lock")
        tap(driver, driver.find_element(By.ID, "status"))
        time.sleep(1)
        got = awake(browser)
        if not got["secure"] or got["how"] != "wake lock" or not got["paused"] or got["stream"]:
            raise Failure("on loopback: %s" % got)
        print("on loopback the Wake Lock API keeps the display on; no video")
    finally:
        browser.close()


def check(args, work, own):
    cdu = Cdu(args.cdu, work)
    tablet = None
    address = Address(own)
    try:
        tablet = pair(cdu, own, work)
        check_awake(tablet, work)
        check_full_screen(tablet)
        check_help_by_touch(tablet)
        check_link(cdu, tablet, address, work)
        check_frozen_gauge(cdu, tablet, work)
        cdu = check_restart(cdu, tablet, args.cdu, work)
        check_hidden(tablet)
        check_wake_lock_on_loopback(work)
    finally:
        if tablet:
            tablet.close()
        cdu.close()


def main():
    return web_cdu.network_test_main(
        lambda args, work, addresses: check(args, work, addresses[0]))

if __name__ == "__main__":
    sys.exit(main())
