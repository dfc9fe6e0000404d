#!/usr/bin/python3
"""tavisk-cdu with standard output and standard error both pipes whose reader has gone (a
closed log viewer, a script that ended): every page it dumps and every status line it writes
then fails, and it must go on serving the gauge and the browsers, and end cleanly.

usage: closed_pipes_test.py TAVISK_CDU
"""

import re
import signal
import socket
import subprocess
import sys
import time
import urllib.request


def airbus_page(title):
    return "PAGE:%s:::" % title + ":#00FF00!" * 12 + ":#FFFFFF!" * 12


def fail(text):
    print("FAIL: " + text)
    return 1


def main():
    cdu = subprocess.Popen([sys.argv[1], "--port", "0", "--dump", "--web", "0",
                            "--exit-after", "120"],
                           stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE)
    # Where it listens, from its first lines; then both readers go.
    said = b""
    end = time.monotonic() + 30
    while not re.search(rb"web CDU on http://127\.0\.0\.1:(\d+)/", said):
        line = cdu.stderr.readline()
        if not line or time.monotonic() > end:
            return fail("tavisk-cdu said no addresses: %r" % said)
        said += line
    gauge_port = int(re.search(rb"listening on 127\.0\.0\.1:(\d+),", said).group(1))
    web_port = int(re.search(rb"web CDU on http://127\.0\.0\.1:(\d+)/", said).group(1))
    cdu.stdout.close()
    cdu.stderr.close()

    # Pages dumped to the closed output, status lines to the closed error: the gauge comes,
    # sends pages, goes and comes back.
    for round in range(3):
        gauge = socket.create_connection(("127.0.0.1", gauge_port))
        for n in range(20):
            gauge.sendall((airbus_page("PAGE %d %d" % (round, n)) + "\0").encode())
        time.sleep(0.3)
        gauge.close()
        time.sleep(0.3)
        if cdu.poll() is not None:
            return fail("tavisk-cdu ended with %s (SIGPIPE is %d) after the readers went"
                        % (cdu.returncode, -signal.SIGPIPE))
    # The browsers are still served, and the gauge still shown.
    gauge = socket.create_connection(("127.0.0.1", gauge_port))
    gauge.sendall((airbus_page("STILL HERE") + "\0").encode())
    events = urllib.request.urlopen("http://127.0.0.1:%d/events" % web_port, timeout=20)
    seen = b""
    end = time.monotonic() + 20
    while b"STILL HERE" not in seen and time.monotonic() < end:
        seen += events.read1(4096)
    if b"STILL HERE" not in seen:
        return fail("the browsers no longer see the gauge's pages: %r" % seen[-300:])
    events.close()
    gauge.close()
    cdu.send_signal(signal.SIGINT)
    try:
        code = cdu.wait(timeout=60)
    except subprocess.TimeoutExpired:
        cdu.kill()
        return fail("tavisk-cdu did not end on Ctrl-C")
    if code != 0:
        return fail("tavisk-cdu ended with %s" % code)
    print("PASS: tavisk-cdu served on and ended with 0 with both pipes closed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
