# Helpers shared by the integration scripts; source it after setting label and work.
# The scripts keep the ids of what they start in cdu_pid and sim_pid.

# Reports a failure with the logs of the run, ends what the script started and exits.
fail() {
    echo "FAIL ($label): $*" >&2
    for f in cdu.out cdu.err sim.err; do
        if [ -s "$work/$f" ]; then
            echo "---- $f" >&2
            head -c 4000 "$work/$f" >&2
            echo >&2
        fi
    done
    [ -n "${cdu_pid:-}" ] && kill "$cdu_pid" 2>/dev/null
    [ -n "${sim_pid:-}" ] && kill "$sim_pid" 2>/dev/null
    exit 1
}

# Polls for a condition for up to $1 seconds.
wait_for() {
    limit=$1
    shift
    i=0
    while [ "$i" -lt $((limit * 10)) ]; do
        if "$@"; then
            return 0
        fi
        sleep 0.1
        i=$((i + 1))
    done
    return 1
}

# A fresh work folder with the gauge's debug log switched on (it goes to the host's stderr).
fresh_work() {
    rm -rf "$work"
    mkdir -p "$work" || exit 1
    printf '[HKEY_CURRENT_USER\\SOFTWARE\\Orrimel\\TaviskMobile\\1.0]\nDebug=1\n' \
        >"$work/registry.ini"
    export TAVISK_REGISTRY_FILE="$work/registry.ini"
}

# Starts tavisk-cdu on port 3001 with standard input from $1 and the options that follow;
# it dumps every page message into cdu.out.
start_cdu() {
    input=$1
    shift
    "$cdu" --port 3001 --dump "$@" >"$work/cdu.out" 2>"$work/cdu.err" <"$input" &
    cdu_pid=$!
    sleep 0.3
    kill -0 "$cdu_pid" 2>/dev/null || fail "tavisk-cdu did not start (is port 3001 in use?)"
}

# Ends the host with SIGTERM, as an interrupted session would; fails unless it exits with 0.
stop_sim() {
    kill -TERM "$sim_pid"
    wait "$sim_pid"
    sim_rc=$?
    sim_pid=
    [ "$sim_rc" -eq 0 ] || fail "tavisk-sim ended with $sim_rc after SIGTERM"
}

# Waits for tavisk-cdu --once to end after the gauge's connection closed.
wait_cdu_end() {
    wait_for 30 cdu_done || fail "tavisk-cdu did not end when the gauge disconnected"
    wait "$cdu_pid"
    cdu_rc=$?
    cdu_pid=
    [ "$cdu_rc" -eq 0 ] || fail "tavisk-cdu ended with $cdu_rc"
}
cdu_done() { ! kill -0 "$cdu_pid" 2>/dev/null; }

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
    "$sim" --gauge "$lib" --look "$run_look" "$@" >"$work/sim.out" 2>"$work/sim.err" &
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
message_text() { sed -n "${mark}p" "$work/cdu.out"; }
# Sends key words to the gauge.
type_keys() { echo "$*" >&3; }
