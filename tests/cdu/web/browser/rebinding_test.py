#!/usr/bin/python3
"""The pairing page against a rebound name, in a real Chromium, on the test network of
tests/cdu/web/test_network.sh with its own mount namespace.

A neighbour that answers name lookups for the computer's name.local (mDNS has no
authentication) first with its own address, then with 127.0.0.1, leaves a page of its own in
this computer's browser, same-origin with http://NAME.local:3002/ and now talking to tavisk-cdu.
A private /etc/hosts, bound over the real one in this namespace alone, gives the name 127.0.0.1
as the rebinding ends. The page by that name may load the CDU; each of its requests to the
pairing page and its actions must be refused (403), while the same page at 127.0.0.1 makes a
code. Screenshots stay in the work folder.

usage: rebinding_test.py --cdu CDU --work DIR
"""

import argparse
import os
import socket
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_cdu  # noqa: E402
from web_cdu import NETWORK_PORT as PORT  # noqa: E402
from web_cdu import SKIPPED, Failure, NetworkCdu as Cdu  # noqa: E402

PAIRING = [("GET", "/pair"), ("GET", "/pair.js"), ("GET", "/pair/state"), ("POST", "/pair/code"),
           ("POST", "/pair/forget")]


def fetch(driver, method, path):
    """Status and body of a request the page itself makes (its origin, as a rebound page)."""
    return driver.execute_async_script(
        "const done = arguments[arguments.length - 1];"
        "fetch(arguments[0], {method: arguments[1], cache: 'no-store'})"
        ".then(async r => done([r.status, await r.text()]))"
        ".catch(e => done([-1, String(e)]));", path, method)


def check(args, work, names):
    hosts = os.path.join(work, "hosts")
    with open(hosts, "w") as f:
        f.write("127.0.0.1 localhost\n127.0.0.1 %s\n" % " ".join(names))
    subprocess.run(["mount", "--bind", hosts, "/etc/hosts"], check=True)
    cdu = None
    driver = None
    try:
        cdu = Cdu(args.cdu, work)
        driver = web_cdu.start_chromium(work, 1000, 1100)
        for name in names:
            origin = "http://%s:%d" % (name, PORT)
            driver.get(origin + "/")
            if "Tavisk CDU" not in driver.title:
                raise Failure("the CDU did not load as %s: %r" % (origin, driver.title))
            driver.save_screenshot(os.path.join(work, "rebound-%s.png" % name))
            for method, path in PAIRING:
                status, body = fetch(driver, method, path)
                if status != 403:
                    raise Failure("%s %s from a page at %s: %d %s" % (method, path, origin, status,
                                                                     body[:200]))
        if "every paired tablet is forgotten" in cdu.text():
            raise Failure("a rebound page forgot the tablets:\n" + cdu.text())
        # The same requests from the pairing page itself, at loopback, are answered.
        driver.get("http://127.0.0.1:%d/pair" % PORT)
        status, body = fetch(driver, "POST", "/pair/code")
        if status != 200 or '"code":"' not in body:
            raise Failure("the pairing page at 127.0.0.1 made no code: %d %s" % (status, body))
    finally:
        if driver is not None:
            driver.quit()
        if cdu is not None:
            cdu.close()
        subprocess.run(["umount", "/etc/hosts"])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cdu", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    work = os.path.abspath(args.work)
    if not web_cdu.test_network_addresses() or os.environ.get("TAVISK_TEST_MOUNTS") != "1":
        print("SKIPPED: needs the test network with a mount namespace of its own "
              "(tests/cdu/web/test_network.sh, as root)")
        return SKIPPED
    # The computer's name as tavisk-cdu takes it: its first label, in lower case.
    name = socket.gethostname().split(".")[0].lower()
    return web_cdu.run_check(work, lambda: check(args, work, [name, name + ".local"]))


if __name__ == "__main__":
    sys.exit(main())
