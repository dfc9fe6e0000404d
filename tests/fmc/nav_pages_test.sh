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
. "$(dirname "$0")/../support/integration.sh"
fresh_work

documents_in_work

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
