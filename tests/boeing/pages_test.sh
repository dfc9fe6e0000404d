#!/bin/sh
# The Boeing pages end to end: tavisk-sim runs the built gauge library with the GPS stand-in and
# its built-in plan (KSEA SEA OLM MALAY BTG KPDX, active on SEA), tavisk-cdu dumps the page
# messages, and the script types keys on its standard input, each group only once the page it
# is meant for has arrived.
#   legs:     LEGS as it arrives (highlight, '@' for the degree sign), insertions by identifier
#             (one match, and a choice on SELECT DESIRED WPT), NEXT / PREV PAGE, close-up and
#             a direct-to from copied rows.
#   route:    a new plan from RTE ORIGIN and DEST, saved with SAVE <ROUTE into a plan file.
#   Both check that no message numbers the lines of another sub-page after NEXT and PREV.
#   arrival:  an arrival runway chosen on ARRIVALS, shown on DATA and published in the runway
#             named variables.
#   perf:     PERF INIT weights following the stand-in as it burns fuel.
#   progress: PROGRESS as the stand-in flies past a waypoint.
# Usage: pages_test.sh SIM CDU LIBRARY MODE WORKDIR
set -u

sim=$1
cdu=$2
lib=$3
mode=$4
work=$5

label="boeing $mode"
. "$(dirname "$0")/../support/integration.sh"
fresh_work

documents_in_work

# The page message's data line $1 (0-11) of the current message.
data_line() { message_text | awk -F: -v i="$1" '{ print $(5 + i) }'; }
expect_data() {
    [ "$(data_line "$1")" = "$2" ] || fail "data line $1 is '$(data_line "$1")', not '$2': $(message_text)"
}
# LEGS with the idents $@ on rows 1, 2 ... (row 1 highlighted).
legs_rows() {
    rows=$(message_text | awk -F: '{ for (i = 5; i <= 9; i++) printf "%s ", $i }')
    [ "$rows" = "$* " ] || fail "LEGS rows are '$rows', not '$* ': $(message_text)"
}

# No RTE or LEGS message of the run carries a page number with the lines of another sub-page:
# RTE's first sub-page is the one labelled ORIGIN, LEGS's the one with its first row marked
# once the plan is in (the plans of these runs have more than two waypoints).
numbers_agree() {
    bad=$(awk -F: '$1 == "PAGE" && ($2 == "RTE" && (($3 ~ /^1\//) != ($17 == "ORIGIN")) ||
        $2 ~ /LEGS$/ && $5 != "NO ROUTE" && (($3 ~ /^1\//) != (substr($5, 1, 1) == "!"))) {
        print NR ": " $0; exit }' "$work/cdu.out")
    [ -z "$bad" ] || fail "a page number sent with the lines of another sub-page: $bad"
}

legs() {
    start_run boeing legs --rate 18
    expect_page 'PAGE:ACT RTE   LEGS:1/1::!SEA:OLM:'
    legs_rows '!SEA' OLM MALAY BTG ''
    # Courses on the labels with the degree sign as '@', the active leg's live distance.
    message_text | grep -qE ':  [0-9]{3}@:  [0-9]{3}@:' || fail "no course labels: $(message_text)"
    message_text | grep -qF ':0 NM      :' || fail "no active leg distance: $(message_text)"

    # One match: BTG goes in before OLM.
    type_keys B T G lsk2
    expect_page 'PAGE:ACT RTE   LEGS:1/1::!SEA:BTG:OLM:'
    # Two TWN VORs: the choice, then back to LEGS with the one chosen before OLM.
    type_keys T W N lsk3
    expect_page 'PAGE:SELECT DESIRED WPT:1/1:TWN:' 'VOR'
    type_keys lsk1
    expect_page 'PAGE:ACT RTE   LEGS:1/2::!SEA:BTG:TWN:OLM:MALAY:'

    type_keys next
    expect_page 'PAGE:ACT RTE   LEGS:2/2::BTG:'
    type_keys prev
    expect_page 'PAGE:ACT RTE   LEGS:1/2::!SEA:'

    # Close-up: MALAY copied, then BTG's row: BTG, TWN and OLM go.
    type_keys lsk5
    expect_page 'PAGE:ACT RTE   LEGS:1/2:MALAY:'
    type_keys lsk2
    expect_page 'PAGE:ACT RTE   LEGS:1/1::!SEA:MALAY:BTG:'
    legs_rows '!SEA' MALAY BTG '' ''

    # Direct-to: BTG copied, then the active row; the turn point is passed at once.
    type_keys lsk3
    expect_page 'PAGE:ACT RTE   LEGS:1/1:BTG:'
    type_keys lsk1
    expect_page 'PAGE:ACT RTE   LEGS:1/1::!BTG:'
    legs_rows '!BTG' '' '' '' ''
    end_run
    numbers_agree
}

route() {
    start_run boeing rte --rate 18
    expect_page 'PAGE:RTE:1/2::KSEA:'
    expect_plan
    type_keys next
    expect_page 'PAGE:RTE:2/2::DIRECT:V23:V23:V23:-----:'
    type_keys prev
    expect_page 'PAGE:RTE:1/2::KSEA:'

    # A new plan from Portland to Seattle.
    type_keys K P D X lsk1
    expect_page 'PAGE:RTE:1/2::KPDX:'
    type_keys K S E A rsk1
    expect_page 'PAGE:RTE:1/2::KPDX:' ':KSEA:'
    wait_for 45 gauge_said "Must request information for departure 'KPDX'" ||
        fail "the gauge never mirrored the new plan"
    type_keys rte next
    expect_page 'PAGE:RTE:2/2::-----:'

    # Saved under the default name.
    type_keys prev lsk4
    expect_page 'PAGE:RTE:1/2:FPLN EXPORTED:'
    end_run
    saved="$plans/TAVISK-KPDX to KSEA.pln"
    [ -f "$saved" ] || fail "no file '$saved'; the folder holds: $(ls -A "$plans" 2>&1)"
    [ "$(sed -n 's/.*<ATCWaypoint id="\([^"]*\)".*/\1/p' "$saved" | tr '\n' ' ')" = "KPDX KSEA " ] ||
        fail "saved waypoints: $(grep ATCWaypoint "$saved")"
    grep -qF '<Descr>TAVISK - KPDX, KSEA</Descr>' "$saved" || fail "no plan description"
    numbers_agree
}

arrival() {
    start_run boeing deparr --rate 18
    expect_page 'PAGE:DEP/ARR INDEX:1/1:' ':KSEA:KPDX:'
    # The airports are looked up by the plan's sync.
    wait_for 45 gauge_said "Arrival KPDX located at" ||
        fail "the arrival airport never came in"
    type_keys rsk2
    expect_page 'PAGE:KPDX ARRIVALS:1/2:' ' 10R'
    type_keys rsk3
    expect_page 'PAGE:KPDX ARRIVALS:1/2:' '<ACT> 10R'
    expect_data 8 '<ACT> 10R'
    expect_data 2 '111.300'
    type_keys menu rsk1
    expect_page 'PAGE:DATA:1/1:' ':111.300:98:'
    end_run
    for variable in 'TAVISK_ARR_RWY_DESIGNATION = "10R"' \
        'TAVISK_ARR_RWY_ORIENTATION = 98.600000' 'TAVISK_ARR_RWY_LATITIDE = 45.589700'; do
        host_log | grep -qxF "tavisk-sim: named variable $variable" ||
            fail "no $variable: $(host_log | grep 'named variable')"
    done
}

# A PERF INIT message after line $mark whose gross weight and fuel are below $first_gw and
# $first_fuel (thousands of pounds); its line number in $found.
weights_fell() {
    found=$(awk -F: -v from="$mark" -v gw="$first_gw" -v fuel="$first_fuel" \
        'NR > from && $2 == "PERF INIT" && $5 + 0 < gw + 0 && $6 + 0 < fuel + 0 { print NR; exit }' \
        "$work/cdu.out")
    [ -n "$found" ]
}

perf() {
    # At 3000 kt the stand-in burns some 14 lb a second: a tenth of a thousand in seven.
    start_run boeing 'menu lsk3' --rate 18 --speed 3000 --weight 150000 --fuel 30000
    expect_page 'PAGE:PERF INIT:1/1::' ':120.0:'
    first_gw=$(data_line 0)
    first_fuel=$(data_line 1)
    case "$first_gw" in */25.0%) ;; *) fail "GW/CRZ CG reads '$first_gw'" ;; esac
    wait_for 45 weights_fell || fail "the weights never fell below $first_gw and $first_fuel"
    mark=$found
    expect_data 2 '120.0'
    end_run
}

progress() {
    start_run boeing prog --rate 18 --speed 120
    expect_page 'PAGE: PROGRESS:1/1::KSEA:SEA::KPDX:'
    # SEA is passed half a mile before it: some ten seconds at 120 kt.
    expect_page 'PAGE: PROGRESS:1/1::SEA:OLM::KPDX:'
    end_run
}

case "$mode" in
legs) legs ;;
route) route ;;
arrival) arrival ;;
perf) perf ;;
progress) progress ;;
*) fail "unknown mode" ;;
esac

echo "PASS ($label)"
exit 0
