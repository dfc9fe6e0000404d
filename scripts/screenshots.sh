#!/usr/bin/env bash
# Takes the README's pictures into docs/screenshots/:
#   - the web CDU: each look's flight plan page (Airbus F-PLN, Boeing LEGS) and its KSEA airport
#     page, its position page at night, and a phone and a tablet held sideways, in Chromium with
#     the stand-ins flying the built-in plan (needs port 3001 free: stop scripts/run.sh first);
#   - the setup program's pages, installed and uninstalled as a pilot does under Wine on an X
#     server of its own (Xvfb), with a made-up simulator.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release > /dev/null
cmake --build --preset release --target TaviskMobile tavisk-sim tavisk-cdu

bin=build/release/bin
/usr/bin/python3 tests/cdu/web/browser/screenshots.py --sim "$bin/tavisk-sim" --cdu "$bin/tavisk-cdu" \
    --library "$bin/libTaviskMobile.so" --out docs/screenshots --work build/release/screenshots

bash scripts/package.sh
/usr/bin/python3 tests/installer/screenshots.py --setup "$(ls build/dist/TaviskMobile-*-setup.exe)" \
    --out docs/screenshots --work build/installer-screenshots
