#!/usr/bin/env bash
# The main job: builds if needed, then runs the CDU server stand-in in this terminal and the
# simulator stand-in with the gauge library behind it. Type key words at the CDU prompt, or
# use the web CDU it serves at http://127.0.0.1:3002/. The look names the gauge the simulated
# aircraft has (Airbus unless told); tavisk-cdu takes its look from that gauge.
#   scripts/run.sh [airbus|boeing] [extra tavisk-sim options...]
set -euo pipefail
cd "$(dirname "$0")/.."

look="${1:-airbus}"
shift || true
case "$look" in
airbus | boeing) ;;
-h | --help)
    echo "usage: scripts/run.sh [airbus|boeing] [extra tavisk-sim options, e.g. --speed 120]"
    exit 0
    ;;
*)
    echo "run.sh: \"$look\" is no look: airbus or boeing" >&2
    exit 2
    ;;
esac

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

# The simulator's own words about why it ended (its log is mostly the gauge's).
simulator_said() {
    grep '^tavisk-sim: ' "$log" | grep -v '^tavisk-sim: named variable' | tail -n 3 >&2 || true
}

# The gauge retries its connection every 200 ms, so the simulator may start first.
"$bin/tavisk-sim" --gauge "$bin/libTaviskMobile.so" --look "$look" --speed 300 "$@" 2> "$log" &
simulator=$!
trap 'kill $simulator 2>/dev/null || true; wait $simulator 2>/dev/null || true' EXIT
# A wrong extra option ends the simulator at once: say why here rather than only in its log.
sleep 0.5
if ! kill -0 "$simulator" 2>/dev/null; then
    status=0
    wait "$simulator" || status=$?
    echo "run.sh: the simulator stand-in ended at once (status $status):" >&2
    simulator_said
    exit 1
fi
# Key words the look's CDU has.
if [ "$look" = boeing ]; then
    examples="menu, initref, legs, rsk1, A, clear, next ..."
else
    examples="MENU, INIT, DATA, lsk1, A, clear, DOWN ..."
fi
echo "Simulator stand-in running (log: $log). Type key words ($examples), or the arrow keys and Enter; Ctrl-C ends." >&2
# The same CDU in a browser; TAVISK_WEB=ADDR:PORT serves it elsewhere (0.0.0.0:3002: a tablet).
web="${TAVISK_WEB:-127.0.0.1:3002}"
echo "Web CDU: open the address tavisk-cdu prints in a browser (mouse, touch or keyboard)." >&2
status=0
"$bin/tavisk-cdu" --port 3001 --web "$web" || status=$?
if [ "$status" -ne 0 ]; then
    echo "run.sh: tavisk-cdu ended with status $status (its reason is above)" >&2
    exit "$status"
fi
if ! kill -0 "$simulator" 2>/dev/null; then
    echo "run.sh: the simulator stand-in had ended:" >&2
    simulator_said
fi
