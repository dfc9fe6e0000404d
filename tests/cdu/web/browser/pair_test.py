#!/usr/bin/python3
"""The pairing page in a real Chromium, on the test network of tests/cdu/web/test_network.sh.

tavisk-cdu serves every address; the test plays the gauge. The PC's browser opens the pairing
page on loopback; its QR code, read back from a screenshot with zbarimg, must be the pairing
address it shows as text. A second browser (the tablet) opens that address from the network,
flies the CDU and shows in the page's list of browsers; the page then has a fresh code; a third
browser opening the tablet's used address gets no key; "Forget all tablets" locks the tablet
out. Screenshots stay in the work folder.

usage: pair_test.py --cdu CDU --work DIR
"""

import argparse
import os
import re
import subprocess
import sys

from selenium.webdriver.common.by import By

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_cdu  # noqa: E402
from web_cdu import NETWORK_PORT as PORT  # noqa: E402
from web_cdu import SKIPPED, Failure, NetworkCdu as Cdu, wait_until  # noqa: E402

ZBARIMG = "/usr/bin/zbarimg"


def own_address():
    addresses = web_cdu.test_network_addresses()
    return addresses[0] if addresses else None


class Page:
    """A Chromium of its own (its own cookies) that opens any page."""

    def __init__(self, work):
        self.driver = web_cdu.start_chromium(work, 1000, 1100)

    def fetch(self, method, path):
        """status and body of a request the page itself makes (its cookies, its origin)."""
        return self.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "fetch(arguments[0], {method: arguments[1], body: arguments[1] === 'POST' ? 'A' :"
            " undefined, cache: 'no-store'})"
            ".then(async r => done([r.status, await r.text()]))"
            ".catch(e => done([-1, String(e)]));", path, method)

    def close(self):
        self.driver.quit()


def decode_qr(element, path):
    """The text of the QR code drawn in an element, from a screenshot of it."""
    element.screenshot(path)
    result = subprocess.run([ZBARIMG, "--raw", "-q", path], capture_output=True, text=True)
    if result.returncode != 0:
        raise Failure("zbarimg read no code in %s: %s" % (path, result.stderr))
    return result.stdout.strip()


def shown_codes(pc):
    return [(c.get_attribute("data-address"), c)
            for c in pc.driver.find_elements(By.CSS_SELECTOR, "#codes canvas")]


def check(args, work):
    own = own_address()
    cdu = Cdu(args.cdu, work)
    pages = []
    try:
        text = cdu.text()
        # The whole address the console names, opened as it is.
        printed = re.search(r"pairing page (\S+)", text)
        if not printed or printed.group(1) != "http://127.0.0.1:%d/pair" % PORT:
            raise Failure("the console names no pairing page, or the wrong one:\n" + text)

        pc = Page(work)
        pages.append(pc)
        pc.driver.get(printed.group(1))
        codes = wait_until("the pairing page's codes", lambda: shown_codes(pc))
        addresses = [address for address, _ in codes]
        wanted = "http://%s:%d/?pair=" % (own, PORT)
        if not any(a.startswith(wanted) for a in addresses):
            raise Failure("no pairing address for %s among %s" % (own, addresses))
        address, canvas = next((a, c) for a, c in codes if a.startswith(wanted))
        caption = canvas.find_element(By.XPATH, "following-sibling::figcaption").text
        if caption != address:
            raise Failure("the address shown as text is %r, the code's %r" % (caption, address))
        decoded = decode_qr(canvas, os.path.join(work, "qr-code.png"))
        if decoded != address:
            raise Failure("the QR code reads %r, the page shows %r" % (decoded, address))
        print("QR code decodes to the pairing address: %s" % decoded)
        if "pair=" not in decoded or cdu.find(r"pair=(\w+)") == decoded.split("pair=")[1]:
            raise Failure("the page shows the console's code, not one of its own")
        wait_until("the look and the gauge", lambda: pc.driver.find_element(By.ID, "look").text
                   == "Airbus" and pc.driver.find_element(By.ID, "gauge").text == "connected")
        pc.driver.save_screenshot(os.path.join(work, "pairing-page.png"))

        # The tablet opens the scanned address from the network and flies the CDU.
        tablet = Page(work)
        pages.append(tablet)
        tablet.driver.get(decoded)
        wait_until("the tablet's CDU page", lambda: tablet.driver.current_url ==
                   "http://%s:%d/" % (own, PORT) and
                   tablet.driver.find_elements(By.CSS_SELECTOR, "#screen .cell"))
        status = tablet.fetch("GET", "/status")
        if status != [200, '{"pairing":"paired"}']:
            raise Failure("the tablet's status after pairing: %s" % status)
        wait_until("the gauge's page on the tablet", lambda: "MENU" in "".join(
            tablet.driver.execute_script(
                "return Array.from(document.querySelectorAll('#screen .row'))"
                ".map(r => r.textContent);")))
        tablet.driver.find_element(By.CSS_SELECTOR, 'button[data-key="DATA"]').click()
        wait_until("the tablet's key at the gauge", lambda: "btnA_DATA" in cdu.keys())
        tablet.driver.save_screenshot(os.path.join(work, "tablet.png"))

        # The PC's page lists the tablet among the browsers connected now, and shows a new code.
        wait_until("the tablet in the list of browsers", lambda: own in pc.driver.find_element(
            By.ID, "browsers").text, timeout=20)
        wait_until("a fresh code on the pairing page", lambda: shown_codes(pc) and
                   shown_codes(pc)[0][0] not in addresses, timeout=20)
        pc.driver.save_screenshot(os.path.join(work, "pairing-page-paired.png"))

        # The tablet's history entry, opened in another browser, pairs nothing.
        other = Page(work)
        pages.append(other)
        other.driver.get(decoded)
        body = other.driver.find_element(By.TAG_NAME, "body").text
        if "used" not in body:
            raise Failure("a used pairing address answered: %r" % body)
        if other.fetch("GET", "/status") != [200, '{"pairing":"unpaired"}']:
            raise Failure("a used pairing address paired another browser")
        if other.fetch("POST", "/key")[0] != 401:
            raise Failure("an unpaired browser pressed a key")

        # Forget all tablets: the tablet is locked out.
        pc.driver.find_element(By.ID, "forget").click()
        wait_until("the confirmation", lambda: _alert(pc)).accept()
        wait_until("the forgetting said", lambda: "forgotten" in pc.driver.find_element(
            By.ID, "message").text)
        status = tablet.fetch("GET", "/status")
        if status != [200, '{"pairing":"stale"}']:
            raise Failure("the tablet's status after forgetting: %s" % status)
        refused = tablet.fetch("POST", "/key")
        if refused[0] != 403:
            raise Failure("the forgotten tablet pressed a key: %s" % refused)
        wait_until("the tablet gone from the list", lambda: own not in pc.driver.find_element(
            By.ID, "browsers").text, timeout=20)
        pc.driver.save_screenshot(os.path.join(work, "pairing-page-forgotten.png"))
    finally:
        for page in pages:
            page.close()
        cdu.close()


def _alert(page):
    try:
        return page.driver.switch_to.alert
    except Exception:
        return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cdu", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    work = os.path.abspath(args.work)
    if not own_address():
        print("SKIPPED: needs the test network (tests/cdu/web/test_network.sh, as root)")
        return SKIPPED
    for program in (ZBARIMG,):
        if not os.access(program, os.X_OK):
            print("FAIL: %s is missing: install zbar-tools" % program)
            return 1
    return web_cdu.run_check(work, lambda: check(args, work))


if __name__ == "__main__":
    sys.exit(main())
