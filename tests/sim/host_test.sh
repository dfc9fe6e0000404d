#!/bin/sh
# tavisk-sim refuses what it cannot run (a non-zero exit and a message naming the problem),
# a clock paused from the start never lets the gauge start, and the aircraft starts on the
# plan with the variation of where it is.
# Usage: host_test.sh SIM LIBRARY
set -u
sim=$1
lib=$2
status=0
work=${TMPDIR:-/tmp}
label=host
. "$(dirname "$0")/../support/integration.sh"
native_lib=$(native_path "$lib")
# A shared library that is not a gauge library.
if [ -n "$windows" ]; then
    not_a_gauge='C:\windows\system32\version.dll'
else
    not_a_gauge=$(ldd "$sim" | awk '/libstdc/ { print $3 }')
fi

expect_error() {
    text=$1
    shift
    out=$(run_program "$@" 2>&1 </dev/null)
    rc=$?
    if [ "$rc" -eq 0 ]; then
        echo "FAIL: '$*' succeeded" >&2
        status=1
    elif ! printf '%s\n' "$out" | grep -qF -- "$text"; then
        echo "FAIL: '$*' said: $out" >&2
        status=1
    fi
}

expect_error "cannot load flight plan /nonexistent/route.pln" \
    "$sim" --gauge "$native_lib" --look airbus --plan /nonexistent/route.pln --seconds 1
# The file is named once, then what is wrong with it.
out=$(run_program "$sim" --gauge "$native_lib" --look airbus --plan /nonexistent/route.pln \
    --seconds 1 2>&1 </dev/null)
if [ "$(printf '%s\n' "$out" | grep -o /nonexistent/route.pln | wc -l)" -ne 1 ]; then
    echo "FAIL: the plan error names the file other than once: $out" >&2
    status=1
fi
expect_error "cannot load /nonexistent/libTaviskMobile.so" \
    "$sim" --gauge /nonexistent/libTaviskMobile.so --look boeing --seconds 1
expect_error "--look must be airbus or boeing" "$sim" --gauge "$native_lib" --look cessna
expect_error "--look must be airbus or boeing" "$sim" --gauge "$native_lib" --look airbus,cessna
expect_error "bad value for --aircraft-changes" "$sim" --gauge "$native_lib" --look airbus \
    --aircraft-changes 0
expect_error "bad value for --rate" "$sim" --gauge "$native_lib" --look airbus --rate 0
expect_error "bad value for --shared-block" "$sim" --gauge "$native_lib" --look airbus \
    --shared-block 1.5
expect_error "--gauge and --look are required" "$sim" --look airbus
expect_error "bad value for --weight" "$sim" --gauge "$native_lib" --look boeing --weight -1
expect_error "--fuel is more than --weight" "$sim" --gauge "$native_lib" --look boeing \
    --weight 1000 --fuel 2000
expect_error "is not a gauge library" "$sim" --gauge "$not_a_gauge" --look airbus --seconds 1
# Paused at 0 s: service events keep coming but no tick does work, so there is no start line
# (which is written whatever the debug setting) and no connection attempt.
out=$(exec_sim --gauge "$native_lib" --look airbus --seconds 1 --pause-after 0 2>&1 </dev/null)
rc=$?
if [ "$rc" -ne 0 ] || printf '%s\n' "$out" | grep -q "starting !!"; then
    echo "FAIL: paused run (exit $rc) said: $out" >&2
    status=1
fi
# A plan from a file: the aircraft starts on its first waypoint with the variation there, and
# flown fast to its end, the variation follows it. About a dozen frames do the flight; the run
# gives it some 140.
out=$(run_program "$sim" --gauge "$native_lib" --look airbus \
    --plan "$(native_path "$(cd "$(dirname "$0")" && pwd)/pdx_sea.pln")" --speed 1000000 \
    --seconds 8 2>&1 </dev/null)
rc=$?
if [ "$rc" -ne 0 ] ||
    ! printf '%s\n' "$out" | grep -qF "aircraft at 45.5887 -122.5975, magnetic variation 15.1" ||
    ! printf '%s\n' "$out" | grep -qF "stopped at 47.4490 -122.3093, magnetic variation 15.4"; then
    echo "FAIL: flying pdx_sea.pln (exit $rc) said: $out" >&2
    status=1
fi
# Aircraft changes in the loaded library, the looks taken in turn: each change disconnects the
# panel and connects the next aircraft's gauge in the same library: the Airbus gauge starts once
# (its first start line is written whatever the debug setting), and the host ends normally.
out=$(exec_sim --gauge "$native_lib" --look airbus,boeing,boeing --shared-block 2 \
    --aircraft-changes 0.4 --seconds 3 2>&1 </dev/null | tr -d '\r')
rc=$?
changes=$(printf '%s\n' "$out" | grep '^tavisk-sim: aircraft change ' | head -n 4)
expected='tavisk-sim: aircraft change 1: BoeingZADOveriz
tavisk-sim: aircraft change 2: BoeingZADOveriz
tavisk-sim: aircraft change 3: AirbusZADOveriz
tavisk-sim: aircraft change 4: BoeingZADOveriz'
if [ "$rc" -ne 0 ] || [ "$changes" != "$expected" ] ||
    [ "$(printf '%s\n' "$out" | grep -c 'Airbus Data Collector Mobile starting !!')" -ne 1 ]; then
    echo "FAIL: aircraft changes (exit $rc) said: $out" >&2
    status=1
fi
exit $status
