# Helpers shared by the integration scripts; source it after setting label, work and sim.
# The scripts keep the ids of what they start in cdu_pid and sim_pid.
#
# A Windows build's programs (*.exe) run under Wine through the runner named by TAVISK_WINE_RUN;
# there the gauge's log is the debugger output, which Wine writes on standard error as
# 'warn:debugstr' lines, and the host is interrupted with Ctrl+C (SIGINT): Wine ends a program
# at once on SIGTERM.
case "$sim" in
*.exe) windows=1 ;;
*) windows= ;;
esac

# Runs a program of the build, or the Linux tavisk-cdu beside a Windows build.
run_program() {
    case "$1" in
    *.exe) "${TAVISK_WINE_RUN:?TAVISK_WINE_RUN names the Wine runner}" "$@" ;;
    *) "$@" ;;
    esac
}
# The same in place of the calling subshell (a job started with &, or a command substitution),
# so that $! is the program itself and a signal reaches it.
exec_program() {
    case "$1" in
    *.exe) exec "${TAVISK_WINE_RUN:?TAVISK_WINE_RUN names the Wine runner}" "$@" ;;
    *) exec "$@" ;;
    esac
}

# A file path as the programs under test see it (Wine shows / as drive Z:).
native_path() {
    if [ -n "$windows" ]; then
        printf 'Z:%s' "$(printf '%s' "$1" | tr / '\\')"
    else
        printf '%s' "$1"
    fi
}

# Runs the host in place of the calling subshell; with Debug=1 its stderr holds the gauge's log.
exec_sim() {
    export WINEDEBUG=-all,warn+debugstr
    exec_program "$sim" "$@"
}

# The gauge's log lines of the last run (from sim.err), one a line.
gauge_log() {
    if [ -n "$windows" ]; then
        sed -n 's/^[0-9a-f]*:warn:debugstr:OutputDebugStringA "\(.*\)"$/\1/p' "$work/sim.err"
    else
        cat "$work/sim.err"
    fi
}

# The gauge's log of the last run holds the text.
gauge_said() { gauge_log | grep -qF "$1"; }

# The host's own report lines of the last run (from sim.err), as plain LF lines: a Windows
# program writes CR LF.
host_log() { tr -d '\r' <"$work/sim.err"; }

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
    [ -n "${sim_pid:-}" ] && kill -INT "$sim_pid" 2>/dev/null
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

# Sets a value under HKEY_CURRENT_USER of the Wine prefix: KEY NAME TYPE DATA.
windows_registry() {
    run_program reg.exe add "HKCU\\$1" /v "$2" /t "$3" /d "$4" /f >/dev/null 2>&1 ||
        fail "cannot set $1 $2 in the registry"
}

# A fresh work folder with the gauge's debug log switched on (it goes to the host's stderr).
fresh_work() {
    rm -rf "$work"
    mkdir -p "$work" || exit 1
    if [ -n "$windows" ]; then
        windows_registry 'SOFTWARE\Orrimel\TaviskMobile\1.0' Debug REG_DWORD 1
    else
        printf '[HKEY_CURRENT_USER\\SOFTWARE\\Orrimel\\TaviskMobile\\1.0]\nDebug=1\n' \
            >"$work/registry.ini"
        export TAVISK_REGISTRY_FILE="$work/registry.ini"
    fi
}

# Starts tavisk-cdu on port 3001 with standard input from $1 and the options that follow;
# it dumps every page message into cdu.out.
start_cdu() {
    input=$1
    shift
    exec_program "$cdu" --port 3001 --dump "$@" >"$work/cdu.out" 2>"$work/cdu.err" <"$input" &
    cdu_pid=$!
    sleep 0.3
    kill -0 "$cdu_pid" 2>/dev/null || fail "tavisk-cdu did not start (is port 3001 in use?)"
}

# Ends the host as an interrupted session would (SIGTERM; Ctrl+C on Windows); fails unless it
# exits with 0.
stop_sim() {
    if [ -n "$windows" ]; then
        kill -INT "$sim_pid"
    else
        kill -TERM "$sim_pid"
    fi
    wait "$sim_pid"
    sim_rc=$?
    sim_pid=
    [ "$sim_rc" -eq 0 ] || fail "tavisk-sim ended with $sim_rc when interrupted"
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

# Keeps the home and the documents folder, where plans are exported, inside the work folder
# (on Windows the user's Documents shell folder); $plans is the plan folder there.
documents_in_work() {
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
}

# Runs that type keys as pages arrive (the script sets sim, cdu and lib). start_run starts
# tavisk-cdu reading key words from a pipe held open on descriptor 3, then the host with the
# look and any further options. $1 is the look, $2 the keys sent at the start.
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
