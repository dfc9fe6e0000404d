#!/usr/bin/python3
"""Addresses the computer gains after tavisk-cdu started (Wi-Fi joined later, a new lease), in a
real Chromium on the test network of tests/cdu/web/test_network.sh.

An address added to the test network's link after the start answers the first request that
comes to it (the CDU, not "not from this address"), the pairing page's next code names it, and
a tablet pairs with that address and flies the CDU; an address added while no request comes to
it is offered on the console, as a change of addresses, within a few seconds. Screenshots stay
in the work folder.

usage: addresses_later_test.py --cdu CDU --work DIR
"""

import http.client
import os
import subprocess
import sys

from selenium.webdriver.common.by import By

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_cdu  # noqa: E402
from web_cdu import NETWORK_PORT as PORT  # noqa: E402
from web_cdu import Failure, NetworkCdu as Cdu, wait_until  # noqa: E402

# TEST-NET-2: never a real host, and not among the test network's first addresses.
GAINED = "198.51.100.7"
GAINED_QUIETLY = "198.51.100.8"


def status_of(address, path):
    connection = http.client.HTTPConnection(address, PORT, timeout=20)
    try:
        connection.request("GET", path)
        answer = connection.getresponse()
        answer.read()
        return answer.status
    finally:
        connection.close()


def add_address(address):
    subprocess.run(["ip", "addr", "add", address + "/24", "dev", "tavisk0"], check=True)


def check(args, work):
    cdu = Cdu(args.cdu, work)
    tablet = None
    try:
        if GAINED in cdu.text():
            raise Failure("the address was offered before it existed")
        add_address(GAINED)
        # The first request to it finds it known: taken again as it arrives, no wait.
        status = status_of(GAINED, "/")
        if status != 200:
            raise Failure("the CDU at the gained address %s answers %d" % (GAINED, status))
        addresses = cdu.pairing_page("code")["addresses"]
        wanted = "http://%s:%d/?pair=" % (GAINED, PORT)
        address = next((a for a in addresses if a.startswith(wanted)), None)
        if not address:
            raise Failure("the pairing page offers no address of %s: %s" % (GAINED, addresses))
        tablet = web_cdu.start_chromium(work, 844, 390)
        tablet.get(address)
        wait_until("the paired CDU at the gained address",
                   lambda: tablet.current_url == "http://%s:%d/" % (GAINED, PORT))
        wait_until("the gauge's MENU on the tablet", lambda: tablet.execute_script(
            "return document.querySelector('#screen .row') !== null &&"
            " document.querySelector('#screen .row').textContent.includes('MENU') &&"
            " document.getElementById('banner').hidden;"))
        tablet.find_element(By.CSS_SELECTOR, 'button[data-key="DATA"]').click()
        wait_until("the tablet's key at the gauge", lambda: "btnA_DATA" in cdu.keys())
        tablet.save_screenshot(os.path.join(work, "paired-at-gained-address.png"))
        print("gained %s: answered, offered by the pairing page, paired, key sent" % GAINED)

        # Gained while nothing comes to it: the console offers it by itself.
        add_address(GAINED_QUIETLY)
        line = wait_until("the console's new addresses", lambda: cdu.find(
            r"(this computer's network addresses changed[^\n]*\n(?:[^\n]*\n)*?[^\n]*http://"
            + GAINED_QUIETLY.replace(".", r"\.") + r":%d/\?pair=[0-9a-f]{16})" % PORT),
            timeout=15)
        print("the console: %s" % line.replace("\n", " / "))
        addresses = cdu.pairing_page("code")["addresses"]
        if not any(a.startswith("http://%s:%d/?pair=" % (GAINED_QUIETLY, PORT))
                   for a in addresses):
            raise Failure("the pairing page offers no address of %s: %s" % (GAINED_QUIETLY,
                                                                          addresses))
    finally:
        if tablet is not None:
            tablet.quit()
        cdu.close()


def main():
    return web_cdu.network_test_main(lambda args, work, addresses: check(args, work))

if __name__ == "__main__":
    sys.exit(main())
