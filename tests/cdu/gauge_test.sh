#!/bin/sh
# End to end on this machine: tavisk-sim loads the built gauge library, the gauge connects to
# tavisk-cdu on port 3001 over loopback TCP, the CDU stand-in (started without a look) takes the
# look from the gauge's pages, dumps every page message and types keys with that look's
# letter, and the scratchpad of the following messages shows them.
# Usage: gauge_test.sh SIM CDU LIBRARY airbus|boeing WORKDIR
set -u

sim=$1
cdu=$2
lib=$3
look=$4
work=$5

label=$look
. "$(dirname "$0")/../support/integration.sh"
fresh_work

case "$look" in
airbus)
    first='PAGE:MENU:SELECT DESIRED SYSTEM:'
    # MENU shows its message in place of the scratchpad: type on the DATA page.
    keys='DATA A B'
    field=3
    start='--- Airbus Data Collector Mobile starting !!'
    end='Airbus Data Collector Gauge Mobile end...'
    told='tavisk-cdu: the gauge has the Airbus look'
    ;;
boeing)
    first='PAGE:INIT/REF INDEX:1/1::'
    keys='A B'
    field=4
    start='--- Boeing Data Collector Mobile starting !!'
    end='Boeing Data Collector Gauge Mobile end...'
    told='tavisk-cdu: the gauge has the Boeing look'
    ;;
*)
    fail "unknown look"
    ;;
esac

# The CDU stand-in listens first; it sends the keys once the first page has told the look and
# ends when the gauge's connection closes.
start_cdu /dev/null --keys "$keys" --exit-after 60 --once

# No --seconds: the run ends with SIGTERM, as an interrupted session would.
exec_sim --gauge "$(native_path "$lib")" --look "$look" --rate 18 >"$work/sim.out" 2>"$work/sim.err" &
sim_pid=$!

# Line number of the first message whose scratchpad field is $1.
scratchpad_line() {
    awk -F: -v f="$field" -v want="$1" '$f == want { print NR; exit }' "$work/cdu.out"
}
typed_seen() { [ -n "$(scratchpad_line AB)" ]; }
wait_for 45 typed_seen || fail "no message with the typed scratchpad AB"

stop_sim
wait_cdu_end

# The first message is the start page; the typed characters follow in that order.
head -n 1 "$work/cdu.out" | grep -qF "$first" || fail "first message is not '$first'"
tr -d '\r' <"$work/cdu.err" | grep -qxF "$told" || fail "tavisk-cdu did not take the gauge's look"
line1=$(scratchpad_line A)
line2=$(scratchpad_line AB)
[ -n "$line1" ] && [ "$line1" -lt "$line2" ] || fail "scratchpad A does not come before AB"

# With Debug=1 the gauge's log is there start to end.
gauge_log >"$work/gauge.log"
grep -qxF -- "$start" "$work/gauge.log" || fail "no start line in the gauge log"
grep -qxF "Creating socket..." "$work/gauge.log" || fail "no socket creation in the gauge log"
grep -qxF "$end" "$work/gauge.log" || fail "no end line after the interruption"
grep -qxF "Socket Manager destroyed" "$work/gauge.log" || fail "socket not destroyed"
grep -qxF "FMC deleted" "$work/gauge.log" || fail "FMC not deleted"

echo "PASS ($look): $(wc -l <"$work/cdu.out") messages"
exit 0
