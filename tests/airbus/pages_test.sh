#!/bin/sh
# The Airbus pages end to end: tavisk-sim runs the built gauge library with the GPS stand-in,
# tavisk-cdu dumps the page messages, and the script types keys once the page they are meant
# for has arrived. The host's --watch lines show what reached the simulator.
#   plan:     the built-in plan's F-PLN page as it arrives (leg labels, degree sign as @), the
#             companion block's centreWaypoint, insertion by identifier (one match and MULTIPLES),
#             UP / DOWN with the U and D fields (each message's the marks of its own lines),
#             deletion in delete mode, a direct-to from DIR.
#   init:     a new plan from INIT FROM/TO, an arrival runway chosen on the ARRIVAL page, seen on
#             F-PLN and in the runway variables.
#   radio:    VOR 1 tuned by frequency and by identifier, ADF 1 by frequency: the simulator's
#             radios change and the stations are named on RADIO NAV.
#   autotune: AUTOTUNE armed 50 NM out while the host flies toward KPDX; the ILS tuned once
#             within 30 NM.
# Usage: pages_test.sh SIM CDU LIBRARY plan|init|radio|autotune WORKDIR
set -u

sim=$1
cdu=$2
lib=$3
mode=$4
work=$5

label=airbus-$mode
here=$(dirname "$0")
. "$here/../support/integration.sh"
fresh_work

# Fields of an Airbus page message: 1 PAGE, 2 title, 3 scratchpad, 4 U, 5 D, then the data lines
# of rows 1-6 left (6-11) and right (12-17), the label lines likewise (18-23, 24-29); each cell
# is the colour, "!" and the text.
data_left() { echo $(($1 + 5)); }
data_right() { echo $(($1 + 11)); }
label_left() { echo $(($1 + 17)); }
label_right() { echo $(($1 + 23)); }

# First message after line $mark that starts with $1 and whose field $2 is $3; its line number
# in $found.
cell_seen() {
    found=$(awk -F: -v from="$mark" -v want="$1" -v field="$2" -v value="$3" \
        'NR > from && index($0, want) == 1 && $field == value { print NR; exit }' \
        "$work/cdu.out")
    [ -n "$found" ]
}
expect_cell() {
    wait_for 45 cell_seen "$@" ||
        fail "no message starting with '$1' with field $2 '$3' after line $mark"
    mark=$found
}
# Field $1 of the message at the mark.
cell() { message_text | awk -F: -v field="$1" '{ print $field }'; }
check_cell() {
    got=$(cell "$1")
    [ "$got" = "$2" ] || fail "field $1 of line $mark is '$got', not '$2'"
}
watched() { host_log | grep -qxF "tavisk-sim: $1"; }
expect_watched() { wait_for 45 watched "$1" || fail "the host never reported '$1'"; }

white='#FFFFFF'
green='#00FF00'
cyan='#00FFFF'

plan() {
    # No --speed: the aircraft stays at KSEA and SEA stays the active waypoint.
    start_run airbus FPLN --rate 18 --watch --shared-block 1
    expect_page 'PAGE:F-PLN:' '!KPDX:'
    # The leg being flown counts from the aircraft (0.8 NM to SEA); the others are the legs'.
    check_cell "$(data_left 1)" "$green!KSEA"
    check_cell "$(data_right 1)" "$green!---/---"
    check_cell "$(label_left 2)" "$green!     165@"
    check_cell "$(label_right 2)" "$green!0 NM     "
    check_cell "$(data_left 2)" "$white!SEA"
    check_cell "$(label_left 3)" "$white!     205@"
    check_cell "$(label_right 3)" "$white!36 NM     "
    check_cell "$(data_left 5)" "$green!BTG"
    check_cell "$(label_left 6)" "$white!DEST"
    check_cell "$(data_left 6)" "$white!KPDX"
    check_cell "$(label_right 6)" "$white!TOTAL DIST"
    check_cell "$(data_right 6)" "$white!121 NM"
    check_cell 4 ''
    check_cell 5 ''
    expect_watched 'centreWaypoint 1'

    # One VOR of that identifier: inserted on the row's index.
    type_keys P A E lsk3
    expect_cell 'PAGE:F-PLN:' "$(data_left 3)" "$green!PAE"
    check_cell "$(data_left 4)" "$green!OLM"
    # Two: MULTIPLES lists them with their frequencies; the first one chosen.
    type_keys T W N lsk4
    expect_page 'PAGE:MULTIPLES:TWN:' '!TWN 11'
    check_cell "$(data_right 1)" "$cyan!VOR"
    type_keys lsk1
    expect_cell 'PAGE:F-PLN:' "$(data_left 4)" "$green!TWN"

    # Eight entries now: the list scrolls, the U and D fields follow it.
    check_cell 4 'U'
    check_cell 5 ''
    scroll_from=$mark
    type_keys UP
    expect_cell 'PAGE:F-PLN::U:D:' "$(data_left 1)" "$white!SEA"
    type_keys UP
    expect_cell 'PAGE:F-PLN:::D:' "$(data_left 1)" "$green!PAE"
    expect_watched 'centreWaypoint 3'
    type_keys UP
    type_keys DOWN DOWN
    expect_cell 'PAGE:F-PLN::U::' "$(data_left 1)" "$green!KSEA"
    # Each message's marks are those of its lines: U below KSEA, U and D below SEA, D below PAE.
    bad=$(awk -F: -v from="$scroll_from" -v to="$mark" 'NR > from && NR <= to && $2 == "F-PLN" {
        row = $6; sub(/^[^!]*!/, "", row); marks = $4 ":" $5
        if (!(row == "KSEA" && marks == "U:" || row == "SEA" && marks == "U:D" ||
            row == "PAE" && marks == ":D")) { print NR ": " $0; exit } }' "$work/cdu.out")
    [ -z "$bad" ] || fail "scroll marks sent with the lines of another place in the list: $bad"

    # Delete mode: CLR on an empty scratchpad, then the line key of the entry.
    type_keys clear
    expect_page 'PAGE:F-PLN:DELETE:'
    type_keys lsk3
    expect_cell 'PAGE:F-PLN::' "$(data_left 3)" "$green!TWN"

    # Direct to OLM from the DIR page: the turn point before it, sequenced past at once.
    type_keys DIR
    expect_cell 'PAGE:DIR:' "$(data_left 2)" "$white!SEA"
    check_cell "$(data_left 1)" "$cyan![   ]"
    check_cell "$(data_left 4)" "$green!OLM"
    type_keys lsk4
    expect_cell 'PAGE:F-PLN:' "$(data_left 2)" "$white!OLM"
    check_cell "$(data_left 1)" "$green!T/P"
    end_run
}

init() {
    start_run airbus INIT --rate 18 --watch
    expect_cell 'PAGE:INIT:' "$(data_right 1)" "$cyan!KSEA/KPDX"
    check_cell "$(data_left 4)" "$cyan!N47@26'56.40"
    check_cell "$(data_left 6)" "$cyan!FL160"
    type_keys K S E A slash K P D X rsk1
    # The two airports are looked up, then the route is the pair alone.
    type_keys FPLN
    expect_cell 'PAGE:F-PLN:' "$(data_left 2)" "$white!KPDX"
    check_cell "$(data_left 1)" "$green!KSEA"
    check_cell "$(data_left 3)" "$green!"

    # KPDX's ARRIVAL page: its runways with length and ILS; the second row's right key.
    type_keys lsk2
    expect_page 'PAGE:KPDX ARRIVAL:' '<RW28R'
    check_cell "$(data_left 2)" "$cyan!<RW28R"
    check_cell "$(data_right 2)" "$cyan!ILS 110.900"
    check_cell "$(label_left 3)" "$cyan!  2438m (7999ft)"
    type_keys rsk2
    expect_cell 'PAGE:F-PLN:' "$(data_left 6)" "$white!KPDX28R"
    expect_watched 'TAVISK_ARR_RWY_DESIGNATION 28R'
    expect_watched 'TAVISK_ARR_RWY_ORIENTATION 278.6000'
    # The runway's ILS is the approach's: RADIO NAV shows it.
    type_keys RADNAV
    expect_cell 'PAGE:RADIO NAV:' "$(data_left 3)" "$cyan!110.900"
    check_cell "$(data_left 4)" "$cyan!278"
    end_run
}

radio() {
    start_run airbus RADNAV --rate 18 --watch
    expect_page 'PAGE:RADIO NAV:'
    type_keys 1 1 6 . 8 lsk1
    # The simulator tunes NAV 1 and names the station it now receives.
    expect_watched 'NAV 1 116.80 MHz'
    expect_cell 'PAGE:RADIO NAV::' "$(data_left 1)" "$cyan!SEA/116.800"
    type_keys 2 7 0 lsk2
    expect_watched 'VOR 1 course 270'
    expect_cell 'PAGE:RADIO NAV::' "$(data_left 2)" "$cyan!270"

    # By identifier: the search finds the station and the radio callback tunes it.
    type_keys O L M lsk1
    expect_watched 'NAV 1 113.40 MHz'
    expect_cell 'PAGE:RADIO NAV::' "$(data_left 1)" "$cyan!OLM/113.400"

    type_keys 3 6 2 lsk5
    expect_watched 'ADF 1 362.0 kHz'
    expect_cell 'PAGE:RADIO NAV::' "$(data_left 5)" "$cyan!BF/0362.0"
    # Beyond what the ADF's digits hold.
    type_keys 1 2 0 0 0 rsk5
    expect_page 'PAGE:RADIO NAV:ENTRY OUT OF RANGE:'
    end_run
    if host_log | grep -qF 'tavisk-sim: ADF 2 12000'; then
        fail "ADF 2 tuned to 12000 kHz"
    fi
}

autotune() {
    # From 50 NM north of KPDX at 3600 kt: some 20 s of simulation time to 30 NM.
    start_run airbus FPLN --rate 18 --watch --plan "$here/north_pdx.pln" --speed 3600
    # Armed once the plan is mirrored: before that the distance to go is not known.
    expect_cell 'PAGE:F-PLN:' "$(data_left 6)" "$white!KPDX"
    type_keys RADNAV
    expect_page 'PAGE:RADIO NAV:'
    type_keys 1 1 0 . 9 lsk3 2 7 8 lsk4 rsk6
    expect_cell 'PAGE:RADIO NAV::' "$(data_right 6)" "$green!ON"
    check_cell "$(data_left 1)" "$cyan!---/110.800"
    check_cell "$(data_left 3)" "$cyan!110.900"
    if watched 'NAV 1 110.90 MHz'; then
        fail "the ILS was tuned before the aircraft came within 30 NM"
    fi
    expect_cell 'PAGE:RADIO NAV::' "$(data_left 1)" "$cyan!---/---.--"
    check_cell "$(data_left 2)" "$cyan!---"
    expect_watched 'NAV 1 110.90 MHz'
    expect_watched 'VOR 1 course 278'
    # Off again: NAV 1 shows the ILS it carries.
    type_keys rsk6
    expect_cell 'PAGE:RADIO NAV::' "$(data_left 1)" "$cyan!---/110.900"
    end_run
}

case "$mode" in
plan) plan ;;
init) init ;;
radio) radio ;;
autotune) autotune ;;
*) fail "unknown mode" ;;
esac

echo "PASS ($label)"
exit 0
