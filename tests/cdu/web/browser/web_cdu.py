"""Runs the stand-ins with the web CDU and drives Debian's Chromium through Selenium.

Shared by the browser tests and the screenshot script. Everything runs on loopback: tavisk-cdu
takes the gauge on port 3001 and serves the web CDU on a free port; tavisk-sim loads the gauge
library and connects to it.
"""

import argparse
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import threading
import time
import traceback
import urllib.request

from selenium import webdriver
from selenium.common.exceptions import WebDriverException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By

# Chromium's headless shell: the same engine as the browser, with half its CPU time per test
# (the suites of three builds drive it beside the builds). The program itself, not Debian's
# wrapper script: chromedriver ends the process it started, and the wrapper does not exec.
CHROMIUM = "/usr/lib/chromium/chromium-headless-shell"
CHROMEDRIVER = "/usr/bin/chromedriver"
# The machine's network is closed: no background traffic, no sandbox as root, a fresh profile.
CHROMIUM_FLAGS = [
    "--no-sandbox",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--force-device-scale-factor=1",
]

ROWS = 14
COLUMNS = 24


class Failure(Exception):
    pass


def wait_until(what, check, timeout=30.0, interval=0.05):
    """Polls check() until it returns a true value, which it returns; fails after timeout."""
    end = time.monotonic() + timeout
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > end:
            raise Failure("timed out waiting for " + what)
        time.sleep(interval)


class StandIns:
    """tavisk-cdu with --web and --dump, then tavisk-sim with the gauge library (Debug on).

    look is the gauge's; tavisk-cdu is started with --look cdu_look, or without a look (it
    then takes the gauge's). Without start_sim the simulator is started later by the test.
    With reconnect the gauge finds a tavisk-cdu started again (its Reconnect setting)."""

    def __init__(self, sim, cdu, library, look, work, sim_options=(), once=True, cdu_look=None,
                 start_sim=True, reconnect=False):
        self.sim_path, self.cdu_path, self.library = sim, cdu, library
        self.look, self.work, self.sim_options = look, work, list(sim_options)
        # Without once, tavisk-cdu outlives the gauge's connections and is stopped at the end.
        self.once = once
        self.cdu_look = cdu_look
        self.sim_at_start = start_sim
        self.reconnect = reconnect
        self.cdu = self.sim = None
        self.url = None
        self.env = None
        self.sim_runs = 0
        self.web_port = 0

    def __enter__(self):
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(os.path.join(self.work, "home"))
        registry = os.path.join(self.work, "registry.ini")
        with open(registry, "w") as f:
            f.write("[HKEY_CURRENT_USER\\SOFTWARE\\Orrimel\\TaviskMobile\\1.0]\nDebug=1\n")
            if self.reconnect:
                f.write("Reconnect=1\n")
        self.env = dict(os.environ)
        self.env.update(
            TAVISK_REGISTRY_FILE=registry,
            HOME=os.path.join(self.work, "home"),
            XDG_DOCUMENTS_DIR=os.path.join(self.work, "documents"),
        )
        try:
            self.start_cdu()
            if self.sim_at_start:
                self.start_sim()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def start_cdu(self):
        """Starts tavisk-cdu; again on the web port of the first start."""
        self.cdu = subprocess.Popen(
            [self.cdu_path, "--port", "3001", "--dump", "--web", "127.0.0.1:%d" % self.web_port,
             "--exit-after", "900"] + (["--look", self.cdu_look] if self.cdu_look else []) +
            (["--once"] if self.once else []),
            stdin=subprocess.DEVNULL,
            stdout=open(self.path("cdu.out"), "ab"),
            stderr=open(self.path("cdu.err"), "wb"),
            env=self.env,
        )
        self.url = wait_until("tavisk-cdu's web address", self._web_address, timeout=20)
        self.web_port = int(re.search(r":(\d+)/$", self.url).group(1))

    def stop_cdu(self):
        """Ends tavisk-cdu as Ctrl-C would; a failing end is a failure."""
        self.cdu.send_signal(signal.SIGINT)
        code = self.cdu.wait(timeout=30)
        if code != 0:
            raise Failure("tavisk-cdu ended with %s\n%s" % (code, self.logs()))

    def start_sim(self, look=None):
        """Starts tavisk-sim (again), with the gauge of the look given or the first one; each
        run logs to a file of its own."""
        self.sim_runs += 1
        name = "sim.err" if self.sim_runs == 1 else "sim%d.err" % self.sim_runs
        self.sim = subprocess.Popen(
            [self.sim_path, "--gauge", self.library, "--look", look or self.look] +
            self.sim_options,
            stdin=subprocess.DEVNULL,
            stdout=open(self.path("sim.out"), "ab"),
            stderr=open(self.path(name), "wb"),
            env=self.env,
        )

    def stop_sim(self):
        """Ends the host as an interrupted session would; a failing end is a failure."""
        self.sim.terminate()
        code = self.sim.wait(timeout=30)
        if code != 0:
            raise Failure("tavisk-sim ended with %s\n%s" % (code, self.logs()))

    def __exit__(self, kind, value, trace):
        """Ends the host as an interrupted session would; tavisk-cdu then ends by itself when
        the gauge's connection closes. Either ending with an error is a failure."""
        codes = {}
        for name, process, grace in (("tavisk-sim", self.sim, True),
                                     ("tavisk-cdu", self.cdu, not self.once)):
            if process is None:
                continue
            if grace and process.poll() is None:
                process.terminate()
            try:
                codes[name] = process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
                codes[name] = "still running after 30 s"
        if not self.once and codes.get("tavisk-cdu") in (-signal.SIGTERM, -signal.SIGINT):
            codes["tavisk-cdu"] = 0  # stopped by us
        failed = {name: code for name, code in codes.items() if code != 0}
        if failed and kind is None:
            raise Failure("stand-ins ended with %s\n%s" % (failed, self.logs()))
        return False

    def path(self, name):
        return os.path.join(self.work, name)

    def text(self, name):
        try:
            with open(self.path(name), "rb") as f:
                return f.read().decode("latin-1")
        except FileNotFoundError:
            return ""

    def _web_address(self):
        if self.cdu.poll() is not None:
            raise Failure("tavisk-cdu ended: " + self.text("cdu.err"))
        found = re.search(r"web CDU on (http://127\.0\.0\.1:\d+/)", self.text("cdu.err"))
        return found.group(1) if found else None

    def keys_received(self):
        """The key messages the gauge logged, in order, over every run of tavisk-sim."""
        logs = [self.text("sim.err")] + [self.text("sim%d.err" % n)
                                        for n in range(2, self.sim_runs + 1)]
        return re.findall(r"^Input received: (.*)$", "".join(logs), re.M)

    def messages(self, prefix):
        """The page messages tavisk-cdu received that start with prefix, in order."""
        return [m for m in self.text("cdu.out").split("\n") if m.startswith(prefix)]

    def logs(self):
        return "".join(
            "---- %s\n%s\n" % (name, self.text(name)[-3000:])
            for name in ("cdu.err", "sim.err")
        )


def start_chromium(work, width, height, flags=()):
    """A Chromium of its own: fresh profile and cookies, the viewport width x height, with the
    flags given besides the usual ones.

    Its profile is made and removed by chromedriver, in a folder of work (the headless shell
    does not start from a profile folder given to it)."""
    for program in (CHROMIUM, CHROMEDRIVER):
        if not os.access(program, os.X_OK):
            raise Failure(program + " is missing: install chromium-headless-shell and"
                          " chromium-driver")
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in CHROMIUM_FLAGS + ["--window-size=%d,%d" % (width, height)] + list(flags):
        options.add_argument(flag)
    profiles = os.path.join(work, "chromium-profiles")
    os.makedirs(profiles, exist_ok=True)
    service = Service(executable_path=CHROMEDRIVER,
                      log_path=os.path.join(work, "chromedriver.log"),
                      env=dict(os.environ, TMPDIR=profiles))
    try:
        driver = webdriver.Chrome(service=service, options=options)
    except WebDriverException as error:
        raise Failure("Chromium did not start: %s" % error.msg) from error
    driver.set_script_timeout(30)
    return driver


class Browser:
    """One Chromium with the web CDU open."""

    def __init__(self, url, work, width=1000, height=1100, flags=()):
        self.driver = start_chromium(work, width, height, flags)
        self.url = url
        self.open()

    def open(self):
        self.driver.get(self.url)
        wait_until("the CDU page", lambda: len(self.driver.find_elements(By.CSS_SELECTOR,
                                                                            "#screen .cell")))

    def close(self):
        self.driver.quit()

    def rows(self):
        """The screen as 14 texts of 24 characters (a blank where no text is)."""
        return self.driver.execute_script(
            "return Array.from(document.querySelectorAll('#screen .row')).map(r =>"
            " Array.from(r.children).map(c => c.textContent || ' ').join(''));")

    def screen(self):
        return "\n".join("|%s|" % row for row in self.rows())

    def wait_rows(self, what, check, timeout=30.0):
        """Waits until check(rows) holds; fails with the screen shown."""
        try:
            return wait_until(what, lambda: check(self.rows()), timeout)
        except Failure as error:
            raise Failure("%s; the screen:\n%s" % (error, self.screen())) from None

    def colours(self, row):
        """The drawn colour of each cell of a row, as #RRGGBB."""
        values = self.driver.execute_script(
            "return Array.from(document.querySelectorAll('#screen .row')[arguments[0]]"
            ".children).map(c => getComputedStyle(c).color);", row)
        out = []
        for value in values:
            r, g, b = (int(x) for x in re.findall(r"\d+", value)[:3])
            out.append("#%02X%02X%02X" % (r, g, b))
        return out

    def key(self, word):
        return self.driver.find_element(By.CSS_SELECTOR, 'button[data-key="%s"]' % word)

    def press(self, *words):
        for word in words:
            self.key(word).click()

    def status(self):
        return self.driver.find_element(By.ID, "status").text

    def record_statuses(self):
        """From now on every text the status line shows is kept, also one that the next
        check replaces before a poll of a loaded machine would see it."""
        self.driver.execute_script("""
            const line = document.getElementById('status');
            window.taviskStatuses = [line.textContent];
            new MutationObserver(() => window.taviskStatuses.push(line.textContent))
                .observe(line, {subtree: true, childList: true, characterData: true});""")

    def statuses_seen(self):
        return self.driver.execute_script("return window.taviskStatuses || [];")

    def tap_row(self, row, side):
        """A mouse click on the left or right half of a screen row, a quarter of the screen's
        width from its middle."""
        element = self.driver.find_elements(By.CSS_SELECTOR, "#screen .row")[row]
        width = self.driver.find_element(By.ID, "screen").rect["width"]
        offset = int(width / 4) * (-1 if side == "left" else 1)
        ActionChains(self.driver).move_to_element_with_offset(element, offset, 0).click().perform()

    def screenshot(self, path):
        self.driver.save_screenshot(path)


# The pairing tests: tavisk-cdu on the test network of tests/cdu/web/test_network.sh, which names
# this computer's addresses there in TAVISK_TEST_NETWORK; without it they are skipped.
NETWORK_PORT = 3002
SKIPPED = 77  # CTest's SKIP_RETURN_CODE


def test_network_addresses():
    return os.environ.get("TAVISK_TEST_NETWORK", "").split()


def run_check(work, check):
    """Runs check() in a fresh work folder: 0 when it passes, 1 with what failed and the end of
    tavisk-cdu's standard error when it does not."""
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    try:
        check()
    except Exception:
        traceback.print_exc()
        try:
            with open(os.path.join(work, "cdu.err"), "rb") as f:
                print(f.read().decode("utf-8", "replace")[-3000:])
        except OSError:
            pass
        print("FAIL")
        return 1
    print("PASS")
    return 0


def network_test_main(check, addresses_needed=1):
    """The main of a test on the test network: reads --cdu and --work, skips without the network
    (or with fewer addresses than needed), else runs check(args, work, addresses)."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--cdu", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    addresses = test_network_addresses()
    if len(addresses) < addresses_needed:
        print("SKIPPED: needs the test network (tests/cdu/web/test_network.sh, as root)")
        return SKIPPED
    work = os.path.abspath(args.work)
    return run_check(work, lambda: check(args, work, addresses))


def look_test_arguments(looks):
    """The browser tests' arguments: the stand-ins' programs, a work folder and the look."""
    parser = argparse.ArgumentParser()
    for option in ("--sim", "--cdu", "--library", "--work"):
        parser.add_argument(option, required=True)
    parser.add_argument("--look", choices=sorted(looks), required=True)
    return parser.parse_args()


def airbus_page(title):
    return "PAGE:%s:::" % title + ":#00FF00!" * 12 + ":#FFFFFF!" * 12


class NetworkCdu:
    """tavisk-cdu on every address without a look (port NETWORK_PORT), its settings in the work
    folder; the test plays its Airbus gauge."""

    def __init__(self, program, work):
        env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(work, "config"),
                   HOME=os.path.join(work, "home"))
        os.makedirs(env["HOME"], exist_ok=True)
        self.err_path = os.path.join(work, "cdu.err")
        self.process = subprocess.Popen(
            [program, "--port", "0", "--web", "0.0.0.0:%d" % NETWORK_PORT, "--exit-after", "600"],
            stdin=subprocess.DEVNULL, stdout=open(os.path.join(work, "cdu.out"), "wb"),
            stderr=open(self.err_path, "wb"), env=env)
        gauge_port = int(wait_until("the gauge's port", lambda: self.find(
            r"listening on 127\.0\.0\.1:(\d+),"), timeout=60))
        wait_until("the web CDU", lambda: self.find(r"web CDU on (http://\S+/)"), timeout=60)
        self.gauge = socket.create_connection(("127.0.0.1", gauge_port))
        self.page = airbus_page("MENU")
        self.gauge.sendall((self.page + "\0").encode())
        # The gauge's side, as the gauge does it: a thread of its own reads the keys and answers
        # each page request with the page shown; a frozen gauge (its simulator stopped) answers
        # none.
        self.lock = threading.Lock()
        self.received = []
        self.frozen = False
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        pending = b""
        while True:
            try:
                data = self.gauge.recv(4096)
            except OSError:
                return
            if not data:
                return
            pending += data
            *texts, pending = pending.split(b"\0")
            for text in texts:
                if text == b"req_page":
                    with self.lock:
                        frozen = self.frozen
                    if not frozen:
                        self.send_page(self.page)
                elif text:
                    with self.lock:
                        self.received.append(text.decode())

    def send_page(self, page):
        self.page = page
        try:
            self.gauge.sendall((page + "\0").encode())
        except OSError:
            pass

    def freeze(self, frozen):
        """A gauge whose simulator stopped: page requests go unanswered."""
        with self.lock:
            self.frozen = frozen

    def text(self):
        with open(self.err_path, "rb") as f:
            return f.read().decode("utf-8", "replace").replace("\r\n", "\n")

    def find(self, pattern):
        if self.process.poll() is not None:
            raise Failure("tavisk-cdu ended: " + self.text())
        found = re.search(pattern, self.text())
        return found.group(1) if found else None

    def keys(self):
        """Key messages the gauge received so far."""
        with self.lock:
            return list(self.received)

    def pairing_page(self, what):
        """A request of this computer's pairing page: a new pairing code, or forgetting. It names
        the page's origin, as the page's own buttons do (forgetting needs it)."""
        page = "http://127.0.0.1:%d" % NETWORK_PORT
        request = urllib.request.Request("%s/pair/%s" % (page, what), method="POST", data=b"",
                                         headers={"Origin": page})
        with urllib.request.urlopen(request, timeout=20) as answer:
            return json.loads(answer.read())

    def close(self):
        try:
            self.gauge.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.gauge.close()
        self.process.terminate()
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()

