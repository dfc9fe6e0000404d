#!/usr/bin/python3
"""What the web CDU says to a browser of the network that may not fly it, in a real Chromium on
the test network of tests/cdu/web/test_network.sh.

tavisk-cdu serves every address; the test plays the gauge. A tablet that opens the plain
address without pairing is told that it is not paired and how to pair, and its key is refused;
paired in another tab, its first tab flies the CDU by itself, without a reload. When every
tablet is forgotten (a new pairing key), the tablet is told that its pairing has ended and how
to pair again, and after a new pairing it flies again by itself. Screenshots stay in the work
folder.

usage: pairing_words_test.py --cdu CDU --work DIR
"""

import os
import sys

from selenium.webdriver.common.by import By

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_cdu  # noqa: E402
from web_cdu import NETWORK_PORT as PORT  # noqa: E402
from web_cdu import Failure, NetworkCdu as Cdu, wait_until  # noqa: E402

UNPAIRED = "This browser is not paired: open the pairing address that tavisk-cdu shows"
STALE = "PAIRING NO LONGER VALID"


def banner(tablet):
    driver = tablet.driver
    return (driver.find_element(By.ID, "banner-title").text,
            driver.find_element(By.ID, "banner-detail").text)


def shows_menu(tablet):
    rows = tablet.rows()
    return rows[0].strip() == "MENU" and not tablet.driver.find_element(
        By.ID, "banner").is_displayed()


def pair_in_another_tab(cdu, tablet, own):
    """Opens a fresh pairing address of this computer's address in a second tab of the
    tablet's browser, then comes back to the first tab."""
    addresses = cdu.pairing_page("code")["addresses"]
    wanted = "http://%s:%d/?pair=" % (own, PORT)
    address = next((a for a in addresses if a.startswith(wanted)), None)
    if not address:
        raise Failure("no pairing address for %s among %s" % (own, addresses))
    driver = tablet.driver
    first = driver.current_window_handle
    driver.switch_to.new_window("tab")
    driver.get(address)
    wait_until("the pairing tab's CDU", lambda: driver.current_url == "http://%s:%d/" % (own, PORT))
    driver.close()
    driver.switch_to.window(first)


def check(args, work, own):
    cdu = Cdu(args.cdu, work)
    tablet = None
    try:
        tablet = web_cdu.Browser("http://%s:%d/" % (own, PORT), work, 844, 390)
        driver = tablet.driver
        driver.execute_script("window.notReloaded = true;")

        title, detail = wait_until("the unpaired words", lambda: banner(tablet)[0] == UNPAIRED
                                   and banner(tablet))
        if "checks again by itself" not in detail:
            raise Failure("the unpaired banner says %r" % detail)
        wait_until("the unpaired status",
                   lambda: tablet.status() == "not paired, checking again")
        tablet.record_statuses()
        tablet.press("clear")
        wait_until("the key refused",
                   lambda: "not paired: key not sent" in tablet.statuses_seen())
        tablet.screenshot(os.path.join(work, "unpaired.png"))
        print("unpaired: %r / %r" % (title, detail))

        pair_in_another_tab(cdu, tablet, own)
        wait_until("the CDU in the first tab, by itself", lambda: shows_menu(tablet), timeout=30)
        if not driver.execute_script("return window.notReloaded === true;"):
            raise Failure("the page was loaded again instead of checking by itself")
        tablet.press("DATA")
        wait_until("the tablet's key at the gauge", lambda: "btnA_DATA" in cdu.keys())
        print("paired in another tab: the first tab flies the CDU by itself")

        cdu.pairing_page("forget")
        title, detail = wait_until("the stale pairing's words",
                                   lambda: banner(tablet)[0] == STALE and banner(tablet))
        for part in ("tavisk-cdu has a new pairing key", "pair it again"):
            if part not in detail:
                raise Failure("the stale banner says %r" % detail)
        wait_until("the stale status", lambda: tablet.status() == "pairing no longer valid")
        before = len(cdu.keys())
        tablet.record_statuses()
        tablet.press("clear")
        wait_until("the key refused",
                   lambda: "pairing no longer valid: key not sent" in tablet.statuses_seen())
        if len(cdu.keys()) != before:
            raise Failure("the forgotten tablet's key reached the gauge")
        tablet.screenshot(os.path.join(work, "stale.png"))
        print("stale pairing: %r / %r" % (title, detail))

        pair_in_another_tab(cdu, tablet, own)
        wait_until("the CDU again, by itself", lambda: shows_menu(tablet), timeout=30)
        if not driver.execute_script("return window.notReloaded === true;"):
            raise Failure("the page was loaded again instead of checking by itself")
        print("paired again: the CDU comes back by itself")
    finally:
        if tablet:
            tablet.close()
        cdu.close()


def main():
    return web_cdu.network_test_main(
        lambda args, work, addresses: check(args, work, addresses[0]))

if __name__ == "__main__":
    sys.exit(main())
