#!/usr/bin/env bash
# The test command: builds every preset one after the other and runs each preset's suites beside
# the builds that follow: dev, asan and tsan natively; mingw-x64 under wine64 and mingw-i686
# under 32-bit Wine, emulated where the host has no 32-bit user mode (scripts/wine-suites.sh);
# the setup program and zip installed and uninstalled under Wine; each fuzz target, built by the
# asan preset (clang, libFuzzer), briefly from its seed corpus (scripts/fuzz.sh); each benchmark
# of the release build once, briefly. Prints each step's time at the end.
# Run from anywhere; installs what it needs (as root).
set -euo pipefail
cd "$(dirname "$0")/.."

# A preset's suites with the sanitizers' options; then the web CDU's click-to-drawn latency,
# measured by its browser test.
if [ "${1:-}" = --linux-suites ]; then
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        TSAN_OPTIONS=second_deadlock_stack=1 ctest --preset "$2" || exit 1
    cat build/"$2"/tests/cdu/web/browser_*/latency.txt 2> /dev/null || true
    exit 0
fi
started=$(date +%s)

# Each step says when it starts, in seconds since the command began.
say() {
    echo "=== [$(($(date +%s) - started)) s] $*"
}

# Each step's wall time and CPU time (user+sys of the programs it ran, which a loaded machine
# inflates less), printed at the end, also when a step stops the command.
timing=$(mktemp)
step_name=
step_started=0
step_cpu=0
steps=()
cpu_now() {
    # times, not in a subshell: the children's times of this shell.
    times > "$timing"
    cpu=$(awk 'NR == 2 { t = 0; for (i = 1; i <= 2; i++) { split($i, p, /[ms]/); t += p[1] * 60 + p[2] }
                         printf "%d", t }' "$timing")
}
end_step() {
    [ -n "$step_name" ] || return 0
    cpu_now
    steps+=("$(printf '%-12s %6d s  %6d s' "$step_name" $(($(date +%s) - step_started)) $((cpu - step_cpu)))")
    step_name=
}
# step NAME DESCRIPTION...: ends the step before, starts this one.
step() {
    end_step
    step_name=$1
    shift
    step_started=$(date +%s)
    cpu_now
    step_cpu=$cpu
    say "$step_name: $*"
}
report() {
    end_step
    echo "=== step         wall     CPU (user+sys)"
    printf '%s\n' "${steps[@]}"
    echo "=== test command took $(($(date +%s) - started)) s"
    rm -f "$timing"
}
trap report EXIT

step deps "install what the build and the tests need"
bash scripts/install-deps.sh

status=0
failed() {
    say "FAILED: $*"
    status=1
}

# Builds run one after the other in the foreground, each with both cores. A preset's suites
# mostly wait (on sockets, child programs, Wine, a browser), so each set starts beside the
# builds that follow as soon as its own build is done, in a network namespace of its own: the
# sets' fixed ports (the gauge's 3001) never meet. Their output goes to build/logs/NAME.log,
# shown when a set fails. The Windows builds come early: their suites run one at a time and
# take longest. Four sets at a time: with a warm compiler cache the builds are quick and a lower
# limit held the later builds back behind the sets.
mkdir -p build/logs
rm -f build/logs/*
if unshare --net true 2> /dev/null; then
    isolated=1
    beside_limit=4
else
    # Without the rights for a namespace, one set at a time shares this machine's ports.
    isolated=
    beside_limit=1
    say "no network namespace here (not root?): one set of suites at a time"
fi
beside_pids=()
beside_names=()

# beside NAME COMMAND...: runs COMMAND in the background, on a network of its own.
beside() {
    local name=$1
    shift
    # Not more than the limit at once, so that a loaded machine does not time out the suites.
    while [ "$(jobs -rp | wc -l)" -ge "$beside_limit" ]; do
        wait -n || true
    done
    say "$name: beside what follows (build/logs/$name.log)"
    (
        begun=$(date +%s)
        rc=0
        if [ -n "$isolated" ]; then
            unshare --net sh -c 'ip link set lo up && exec "$@"' beside "$@" \
                > "build/logs/$name.log" 2>&1 || rc=$?
        else
            "$@" > "build/logs/$name.log" 2>&1 || rc=$?
        fi
        times > "build/logs/$name.times"
        echo "$rc $begun $(date +%s)" > "build/logs/$name.status"
        exit "$rc"
    ) &
    beside_pids+=($!)
    beside_names+=("$name")
}

# Waits for everything that runs beside; each counts as a step of its own, its log shown when it
# failed.
wait_beside() {
    local i name rc begun ended cpu_used
    end_step
    for i in "${!beside_pids[@]}"; do
        name=${beside_names[$i]}
        wait "${beside_pids[$i]}" || true
        rc=1 begun=0 ended=0
        read -r rc begun ended < "build/logs/$name.status" || true
        cpu_used=$(awk 'NR == 2 { t = 0; for (i = 1; i <= 2; i++) { split($i, p, /[ms]/); t += p[1] * 60 + p[2] }
                                  printf "%d", t }' "build/logs/$name.times" 2> /dev/null || echo 0)
        steps+=("$(printf '%-15s %6d s  %6d s  (beside, from %d s)' "$name" $((ended - begun)) \
            "${cpu_used:-0}" $((begun - started)))")
        if [ "$rc" -eq 0 ]; then
            say "$name: passed in $((ended - begun)) s"
            grep -E "tests passed|under Wine:|latency|suites run|^--- |stat::number_of_executed|stat::average_exec|inputs per CPU second|^soak: " \
                "build/logs/$name.log" || true
        else
            echo "----- build/logs/$name.log"
            cat "build/logs/$name.log"
            failed "$name (its output above, in build/logs/$name.log)"
        fi
    done
}

build() {
    step "$1" "configure and build"
    cmake --preset "$1" > /dev/null
    cmake --build --preset "$1"
}

linux_suites() {
    beside "$1-test" bash scripts/test.sh --linux-suites "$1"
}

build dev
linux_suites dev

# Natively where this host executes 32-bit programs, else emulated; wine-suites.sh says which,
# and why when neither is possible (which fails the command too). The 32-bit suites take longest,
# so they start first: the package step builds only the two 64-bit programs it needs, and the
# rest of mingw-x64 follows.
build mingw-i686
# Before the 32-bit suites start: they may configure their build again, with longer time limits.
step package "the setup program and zip"
bash scripts/package.sh || failed "package: the setup program and zip"
beside mingw-i686-test bash scripts/wine-suites.sh mingw-i686
beside install-test /usr/bin/python3 tests/installer/install_test.py --dist build/dist \
    --work build/installer-tests
build mingw-x64
beside mingw-x64-test bash scripts/wine-suites.sh mingw-x64

# asan is Debian's clang; the same build makes the fuzz targets, run at the end.
build asan
linux_suites asan

build tsan
linux_suites tsan

build release
# A short soak of the release build (growth of memory, descriptors and threads over two
# minutes of a busy session); a person runs it long before a release.
beside soak env TAVISK_SOAK_NO_BUILD=1 bash scripts/soak.sh 2
# One short run of each benchmark: a broken one fails here. Beside the suites it measures
# nothing, and it need not.
step release-bench "one short run of each benchmark"
benchmarks=0
while IFS= read -r program; do
    [ -n "$program" ] || continue
    benchmarks=$((benchmarks + 1))
    echo "--- $(basename "$program")"
    "$program" --benchmark_min_time=0.01 > "build/release/$(basename "$program").out" 2>&1 ||
        { cat "build/release/$(basename "$program").out"; failed "benchmark $(basename "$program")"; }
done < build/release/benchmarks.txt
[ "$benchmarks" -gt 0 ] || failed "no benchmark program in build/release/benchmarks.txt"

wait_beside
# Each fuzz target briefly from its corpus, once nothing else runs: its inputs per second are then
# the target's own, on a core of its own, not a share of a machine busy with the suites.
step fuzz "each fuzz target for 20 s, alone"
bash scripts/fuzz.sh 20 || failed "fuzz (reproducers in build/asan/artifacts/)"
exit $status
