#!/bin/sh
# The shared data pages end to end: tavisk-sim runs the built gauge library with the GPS
# stand-in, tavisk-cdu dumps the page messages, and the script types keys on its standard
# input, each group only once the page it is meant for has arrived.
#   lookup: an airport, a VOR and an NDB of the embedded region looked up on the DATA page.
#   export: the built-in plan exported into the documents folder, then loaded by the host
#           with --plan, and exported again from there under a typed name: the same file.
# Usage: nav_pages_test.sh SIM CDU LIBRARY lookup|export WORKDIR
set -u

sim=$1
cdu=$2
lib=$3
mode=$4
work=$5

label=$mode
. "$(dirname "$0")/common.sh"
fresh_work

# The exporter writes under the documents folder; keep it and the home inside the work folder.
documents="$work/documents"
mkdir -p "$work/home" "$documents" || exit 1
if [ -n "$windows" ]; then
    windows_registry 'Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders' \
        Personal REG_SZ "$(native_path "$documents")"
else
    export HOME="$work/home"
    export XDG_DOCUMENTS_DIR="$documents"
fi
plans="$documents/Prepar3D v3 Files"

# Starts a run: tavisk-cdu reading key words from a pipe held open on descriptor 3, then the
# host with the look and any further options. $1 is the look, $2 the keys sent at the start.
start_run() {
    run_look=$1
    first_keys=$2
    shift 2
    rm -f "$work/keys"
    mark=0
    mkfifo "$work/keys" || fail "cannot make a pipe"
    # Opened for reading and writing, so the open does not wait for the reader.
    exec 3<>"$work/keys"
    start_cdu "$work/keys" --look "$run_look" --keys "$first_keys" --exit-after 120 --once
    exec_sim --gauge "$(native_path "$lib")" --look "$run_look" "$@" >"$work/sim.out" \
        2>"$work/sim.err" &
    sim_pid=$!
}

end_run() {
    stop_sim
    exec 3>&-
    wait_cdu_end
}

# First message after line $mark that starts with $1 and holds $2 (if given); its line number
# in $found.
found=
message_seen() {
    found=$(awk -v from="$mark" -v want="$1" -v part="${2:-}" \
        'NR > from && index($0, want) == 1 && index($0, part) > 0 { print NR; exit }' \
        "$work/cdu.out")
    [ -n "$found" ]
}
# Waits for such a message and moves the mark to it.
expect_page() {
    wait_for 45 message_seen "$@" ||
        fail "no message starting with '$1' holding '${2:-}' after line $mark"
    mark=$found
}
# Waits for the gauge's first flight plan sync (logged with Debug=1): before it the FMC has
# no plan to export.
plan_synced() { gauge_log | grep -qF "Must request information for departure 'KSEA'"; }
expect_plan() { wait_for 45 plan_synced || fail "the gauge never mirrored the plan"; }
message_text() { sed -n "${mark}p" "$work/cdu.out"; }
# Sends key words to the gauge.
type_keys() { echo "$*" >&3; }

lookup() {
    start_run airbus DATA --rate 18
    expect_page 'PAGE:DATA:'

    # An airport: its page, with the latitude and longitude of the record (degree sign as @).
    type_keys K S E A lsk1
    expect_page 'PAGE:KSEA AIRPORT:' '<RETURN'
    message_text | grep -qF "N47@26'56.40" || fail "KSEA page without its latitude"
    message_text | grep -qF "W122@18'33.48" || fail "KSEA page without its longitude"
    type_keys lsk6
    expect_page 'PAGE:DATA:'

    # A VOR (MHz) and an NDB (kHz) of the region.
    type_keys S E A lsk2
    # The callback names the page before the tick that draws it: wait for the drawn page.
    expect_page 'PAGE:SEA VOR:' '<RETURN'
    message_text | grep -qF '116.800' || fail "SEA VOR page without its frequency"
    message_text | grep -qF "N47@26'7.44" || fail "SEA VOR page without its latitude"
    type_keys lsk6
    expect_page 'PAGE:DATA:'
    type_keys B F lsk3
    expect_page 'PAGE:BF NDB:' '<RETURN'
    message_text | grep -qF '362.000' || fail "BF NDB page without its frequency"

    # An airport the database does not hold: the search's single match is another airport.
    type_keys lsk6
    expect_page 'PAGE:DATA:'
    type_keys K S E B lsk1
    expect_page 'PAGE:DATA:NOT FOUND:'
    end_run
    if grep -q 'PAGE:KSEB' "$work/cdu.out"; then
        fail "a page for the unknown airport KSEB"
    fi
}

# The waypoint identifiers of a plan file, in order, on one line.
plan_idents() {
    sed -n 's/.*<ATCWaypoint id="\([^"]*\)".*/\1/p' "$1" | tr '\n' ' '
}

without_elevations() {
    sed -E 's/,[-+][0-9.]+<\/(Departure|Destination)LLA>/,ELEVATION<\/\1LLA>/' "$1"
}

export_plan() {
    start_run airbus DATA --rate 18
    expect_page 'PAGE:DATA:'
    expect_plan
    type_keys lsk6
    expect_page 'PAGE:DATA:FPLN EXPORTED:'
    end_run
    exported="$plans/TAVISK-KSEA to KPDX.pln"
    [ -f "$exported" ] || fail "no file '$exported'; the folder holds: $(ls -A "$plans" 2>&1)"
    [ "$(plan_idents "$exported")" = "KSEA SEA OLM MALAY BTG KPDX " ] ||
        fail "exported waypoints: $(plan_idents "$exported")"
    grep -qF '<Descr>TAVISK - KSEA, KPDX</Descr>' "$exported" || fail "no plan description"
    # The plan folder holds the plan only: no temporary file left behind.
    [ "$(ls -A "$plans" | wc -l)" -eq 1 ] ||
        fail "more than the plan in the folder: $(ls -A "$plans")"
    mv "$exported" "$work/first.pln" || exit 1

    # Loaded again: the aircraft starts on its first waypoint with the variation there, the
    # Boeing look shows that position, and the plan it exports is the one it was given.
    start_run boeing 'lsk2' --rate 18 --plan "$(native_path "$work/first.pln")"
    expect_page 'PAGE:POS INIT:'
    message_text | grep -qF "N47@26'56.40" || fail "POS INIT does not show the plan's start"
    grep -qF 'tavisk-sim: aircraft at 47.4490 -122.3093, magnetic variation 15.4' "$work/sim.err" ||
        fail "the host did not start on the plan's first waypoint"
    type_keys lsk6
    expect_page 'PAGE:INIT/REF INDEX:'
    type_keys rsk1
    expect_page 'PAGE:DATA:'
    expect_plan
    type_keys R E L O A D lsk6
    expect_page 'PAGE:DATA:1/1:FPLN EXPORTED:'
    end_run
    [ -f "$plans/RELOAD.pln" ] ||
        fail "no file RELOAD.pln; the folder holds: $(ls -A "$plans" 2>&1)"
    # Waypoints are written at altitude 0, so the departure and destination elevations do not
    # survive the trip: compare everything else.
    grep -qF ',+000433.07</DepartureLLA>' "$work/first.pln" || fail "no KSEA elevation in the plan"
    without_elevations "$work/first.pln" >"$work/first.txt"
    [ -s "$work/first.txt" ] || fail "nothing to compare"
    without_elevations "$plans/RELOAD.pln" >"$work/reload.txt"
    diff "$work/first.txt" "$work/reload.txt" >&2 ||
        fail "the plan exported after loading differs from the one loaded"
}

case "$mode" in
lookup) lookup ;;
export) export_plan ;;
*) fail "unknown mode" ;;
esac

echo "PASS ($mode)"
exit 0
