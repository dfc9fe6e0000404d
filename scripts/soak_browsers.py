#!/usr/bin/env python3
"""Browsers that come and go for the soak: each from an address of its own on loopback (the
server counts connections per address), it loads the page, opens the event stream, presses a few
keys and leaves. Runs in rounds; between rounds every browser is gone, and the soak samples the
programs then. Ends by itself after the time given.

usage: soak_browsers.py --web HOST:PORT --browsers N --seconds S --round R --keys K1,K2,...
       --ready FILE --sampled FILE2
Writes "round N" to FILE after each round, once every browser of it has left, and starts the
next one once FILE2 has a line for it (the soak's sample taken).
"""
import argparse
import http.client
import random
import socket
import sys
import threading
import time


def browser(number, host, port, keys, until, counts):
    """One browser's visit, repeated until the round ends: page, stream, keys, gone."""
    source = ("127.0.0.%d" % (2 + number), 0)
    while time.monotonic() < until:
        try:
            page = http.client.HTTPConnection(host, port, timeout=5, source_address=source)
            page.request("GET", "/")
            answer = page.getresponse()
            answer.read()
            counts["page %d" % answer.status] = counts.get("page %d" % answer.status, 0) + 1
            stream = http.client.HTTPConnection(host, port, timeout=5, source_address=source)
            stream.request("GET", "/events", headers={"Accept": "text/event-stream"})
            events = stream.getresponse()
            counts["events %d" % events.status] = counts.get("events %d" % events.status, 0) + 1
            if events.status == 200:
                events.fp.read1(4096)
            for word in random.sample(keys, k=min(3, len(keys))):
                page.request("POST", "/key", body=word.encode(),
                             headers={"Content-Type": "text/plain"})
                pressed = page.getresponse()
                pressed.read()
                counts["key %d" % pressed.status] = counts.get("key %d" % pressed.status, 0) + 1
                if events.status == 200:
                    events.fp.read1(4096)
            stream.close()
            page.close()
        except (OSError, http.client.HTTPException) as error:
            # A restart of tavisk-cdu ends every connection: the next visit tries again.
            name = "error " + type(error).__name__
            counts[name] = counts.get(name, 0) + 1
            time.sleep(0.2)
        time.sleep(random.uniform(0.05, 0.5))


def wait_sampled(path, round_number, limit=20.0):
    """Waits until the soak has written its line for the round (at most `limit` seconds)."""
    give_up = time.monotonic() + limit
    while time.monotonic() < give_up:
        try:
            with open(path) as sampled:
                if len(sampled.readlines()) >= round_number:
                    return
        except OSError:
            pass
        time.sleep(0.05)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--web", required=True)
    parser.add_argument("--browsers", type=int, default=32)
    parser.add_argument("--seconds", type=float, required=True)
    parser.add_argument("--round", type=float, default=10.0)
    parser.add_argument("--keys", required=True)
    parser.add_argument("--ready", required=True)
    parser.add_argument("--sampled", required=True)
    options = parser.parse_args()
    host, port = options.web.rsplit(":", 1)
    keys = [k for k in options.keys.split(",") if k]
    socket.setdefaulttimeout(5)
    end = time.monotonic() + options.seconds
    counts = {}
    round_number = 0
    while time.monotonic() + options.round <= end:
        round_number += 1
        until = time.monotonic() + options.round - 1.0
        threads = [threading.Thread(target=browser,
                                    args=(n, host, int(port), keys, until, counts), daemon=True)
                   for n in range(options.browsers)]
        for t in threads:
            t.start()
        for t in threads:
            t.join(timeout=30)
        if any(t.is_alive() for t in threads):
            print("soak browsers: a browser hung past its round", file=sys.stderr)
            return 1
        with open(options.ready, "a") as ready:
            ready.write("round %d\n" % round_number)
        # Quiet until the soak has taken its sample: on a busy machine it may come late, and a
        # sample of the next round's connections would pass for growth.
        wait_sampled(options.sampled, round_number)
    print("soak browsers: " + ", ".join("%s: %d" % kv for kv in sorted(counts.items())))
    return 0


if __name__ == "__main__":
    sys.exit(main())
