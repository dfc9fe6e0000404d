#!/usr/bin/env bash
# The main job: builds if needed, then runs the CDU server stand-in in this terminal and the
# simulator stand-in with the gauge library behind it. Type key words at the CDU prompt, or
# use the web CDU it serves at http://127.0.0.1:3002/.
#   scripts/run.sh [airbus|boeing] [extra tavisk-sim options...]
set -euo pipefail
cd "$(dirname "$0")/.."

look="${1:-airbus}"
shift || true

bash scripts/install-deps.sh
cmake --preset release > /dev/null
cmake --build --preset release --target TaviskMobile tavisk-sim tavisk-cdu

bin=build/release/bin
log=build/release/tavisk-sim.log
# The gauge logs only with "Debug" set; keep the demo's own registry file beside the build.
registry=build/release/registry.ini
if [ -z "${TAVISK_REGISTRY_FILE:-}" ]; then
    printf '[HKEY_CURRENT_USER\\SOFTWARE\\Orrimel\\TaviskMobile\\1.0]\nDebug=1\n' > "$registry"
    export TAVISK_REGISTRY_FILE="$PWD/$registry"
fi
# The gauge retries its connection every 200 ms, so the simulator may start first.
"$bin/tavisk-sim" --gauge "$bin/libTaviskMobile.so" --look "$look" --speed 300 "$@" 2> "$log" &
simulator=$!
trap 'kill $simulator 2>/dev/null || true; wait $simulator 2>/dev/null || true' EXIT
echo "Simulator stand-in running (log: $log). Type key words (MENU, INIT, DATA, lsk1, A, clear ...); Ctrl-D ends." >&2
# The same CDU in a browser; TAVISK_WEB=ADDR:PORT serves it elsewhere (0.0.0.0:3002: a tablet).
web="${TAVISK_WEB:-127.0.0.1:3002}"
echo "Web CDU: open the address tavisk-cdu prints in a browser (mouse, touch or keyboard)." >&2
"$bin/tavisk-cdu" --port 3001 --look "$look" --web "$web"
