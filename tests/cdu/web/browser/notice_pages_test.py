#!/usr/bin/python3
"""The pages other than the CDU that a tablet's browser can meet, on a phone, in a real Chromium
on the test network of tests/cdu/web/test_network.sh.

A pairing address used already (a second tablet scanning the same code) or never made, a name of
another site that leads to this computer, the pairing page opened from a tablet and a path that
is nothing: each at 390 x 844 as a touch phone lays it out has the phone's width (a viewport, no
horizontal scroll), says what happened and what to do, and keeps its status code. Screenshots
stay in the work folder.

usage: notice_pages_test.py --cdu CDU --work DIR
"""

import http.client
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_cdu  # noqa: E402
from web_cdu import NETWORK_PORT as PORT  # noqa: E402
from web_cdu import Failure, NetworkCdu as Cdu  # noqa: E402

# A name of another site that its DNS (or a rebinding) leads to this computer.
FOREIGN = "evil.example"

LAYOUT = """
const viewport = document.querySelector('meta[name="viewport"]');
return {viewport: viewport ? viewport.content : null, inner: window.innerWidth,
        scroll: document.documentElement.scrollWidth, text: document.body.innerText};
"""


def status_of(own, source, host, path):
    """The status and content type of a GET from the address source, naming host."""
    connection = http.client.HTTPConnection(own, PORT, timeout=20, source_address=(source, 0))
    try:
        connection.request("GET", path, headers={"Host": "%s:%d" % (host, PORT)})
        answer = connection.getresponse()
        answer.read()
        return answer.status, answer.getheader("Content-Type")
    finally:
        connection.close()


def check(args, work, addresses):
    own, tablet, other = addresses[0], addresses[1], addresses[2]
    cdu = Cdu(args.cdu, work)
    driver = None
    try:
        # A code used by a first tablet, then scanned by the second.
        used = cdu.pairing_page("code")["code"]
        status, _ = status_of(own, tablet, own, "/?pair=" + used)
        if status != 303:
            raise Failure("the first tablet did not pair with the code: %d" % status)
        # (name, host, path, status, words the page must say)
        cases = [
            ("used code", own, "/?pair=" + used, 403,
             ["has been used", "Open the pairing page of tavisk-cdu on the computer",
              "shows a new pairing address"]),
            ("unknown code", own, "/?pair=0123456789abcdef", 403,
             ["has been used", "shows a new pairing address"]),
            ("another site's name", FOREIGN, "/", 403,
             ["Not from this address", "Open the pairing page of tavisk-cdu on its computer"]),
            ("pairing page from a tablet", own, "/pair", 403,
             ["opens only on the computer that runs tavisk-cdu",
              "http://127.0.0.1:%d/pair" % PORT]),
            ("no such page", own, "/cockpit", 404, ["Nothing here", "for the CDU"]),
        ]
        driver = web_cdu.start_chromium(
            work, 390, 844, ["--host-resolver-rules=MAP %s %s" % (FOREIGN, own)])
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": 390, "height": 844, "deviceScaleFactor": 2, "mobile": True})
        driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                               {"enabled": True, "maxTouchPoints": 5})
        failures = []
        for name, host, path, want, words in cases:
            status, kind = status_of(own, other, host, path)
            if status != want or not (kind or "").startswith("text/html"):
                failures.append("%s: %s %s answers %d %s, not %d with a page" % (
                    name, host, path, status, kind, want))
            driver.get("http://%s:%d%s" % (host, PORT, path))
            got = driver.execute_script(LAYOUT)
            driver.save_screenshot(os.path.join(work, name.replace(" ", "-") + ".png"))
            if not got["viewport"] or "width=device-width" not in got["viewport"]:
                failures.append("%s: no viewport of the device's width: %r" % (name,
                                                                               got["viewport"]))
            if got["inner"] != 390 or got["scroll"] > got["inner"]:
                failures.append("%s: laid out %d px wide, %d px with its scroll, in a 390 px phone"
                                % (name, got["inner"], got["scroll"]))
            missing = [w for w in words if w not in got["text"]]
            if missing:
                failures.append("%s: does not say %r; it says %r" % (name, missing, got["text"]))
            print("%s: %d, %d px wide: %s" % (name, status, got["scroll"],
                                             got["text"].replace("\n", " / ")[:160]))
        if failures:
            raise Failure("\n".join(failures))
    finally:
        if driver is not None:
            driver.quit()
        cdu.close()


def main():
    return web_cdu.network_test_main(check, addresses_needed=3)

if __name__ == "__main__":
    sys.exit(main())
