#!/usr/bin/env bash
# The test command: builds every preset, most beside the suites of the one before; tests dev,
# asan and tsan; runs each benchmark of the release build once, briefly; then runs the Windows
# suites under Wine (scripts/wine-suites.sh): mingw-x64 under wine64, mingw-i686 under 32-bit
# Wine, emulated where the host has no 32-bit user mode.
# Last, each fuzz target, built by the asan preset (clang, libFuzzer), runs briefly from its seed
# corpus (scripts/fuzz.sh).
# Run from anywhere; installs what it needs (as root).
set -euo pipefail
cd "$(dirname "$0")/.."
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

# The suites mostly wait (on sockets, child programs, Wine), leaving the cores to a build: the
# next preset builds beside them, its output in build/PRESET.build.log, shown when it fails.
background=
background_pid=
build_beside() {
    background=$1
    mkdir -p build
    say "${background}: configure and build, beside what runs now (build/${background}.build.log)"
    (
        begun=$(date +%s)
        if cmake --preset "$background" > "build/${background}.build.log" 2>&1 &&
            cmake --build --preset "$background" >> "build/${background}.build.log" 2>&1; then
            rc=0
        else
            rc=$?
        fi
        times > "build/${background}.build.times"
        echo "$rc $begun $(date +%s)" > "build/${background}.build.status"
        exit "$rc"
    ) &
    background_pid=$!
}
# Waits for the build beside; it counts as a step of its own. A failed build stops the command,
# as one in the foreground would.
wait_build() {
    local rc=0 begun ended cpu_build
    # The step in the foreground ends first: the build's CPU time is its own.
    end_step
    wait "$background_pid" || rc=$?
    read -r rc begun ended < "build/${background}.build.status" || true
    cpu_build=$(awk 'NR == 2 { t = 0; for (i = 1; i <= 2; i++) { split($i, p, /[ms]/); t += p[1] * 60 + p[2] }
                              printf "%d", t }' "build/${background}.build.times")
    steps+=("$(printf '%-12s %6d s  %6d s  (beside)' "$background" $((ended - begun)) "$cpu_build")")
    if [ "$rc" -ne 0 ]; then
        cat "build/${background}.build.log"
        say "FAILED: ${background} build"
        exit "$rc"
    fi
    say "${background}: built in $((ended - begun)) s"
    background=
}

sanitizer_options() {
    # Sanitizer runs report the first fault and stop.
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        TSAN_OPTIONS=second_deadlock_stack=1 "$@"
}
linux_suites() {
    sanitizer_options ctest --preset "$1" || failed "$1 tests"
    # The web CDU's click-to-drawn latency, measured by its browser test.
    cat build/"$1"/tests/cdu/web/browser_*/latency.txt 2>/dev/null || true
}

step dev "configure and build"
cmake --preset dev > /dev/null
cmake --build --preset dev

# asan is Debian's clang: its suites, and the fuzz targets run last.
build_beside asan
step dev-test "suites"
linux_suites dev
wait_build

build_beside tsan
step asan-test "suites"
linux_suites asan
wait_build

build_beside release
step tsan-test "suites"
linux_suites tsan
wait_build

# Alone: a benchmark beside a build would only measure the build.
step release-bench "one short run of each benchmark (a broken one fails here)"
benchmarks=0
while IFS= read -r program; do
    [ -n "$program" ] || continue
    benchmarks=$((benchmarks + 1))
    echo "--- $(basename "$program")"
    "$program" --benchmark_min_time=0.01 > "build/release/$(basename "$program").out" 2>&1 ||
        { cat "build/release/$(basename "$program").out"; failed "benchmark $(basename "$program")"; }
done < build/release/benchmarks.txt
[ "$benchmarks" -gt 0 ] || failed "no benchmark program in build/release/benchmarks.txt"

step mingw-x64 "cross build"
cmake --preset mingw-x64 > /dev/null
cmake --build --preset mingw-x64

build_beside mingw-i686
step mingw-x64-test "its suites as Windows programs under Wine"
bash scripts/wine-suites.sh mingw-x64 || failed "mingw-x64 tests under Wine"
# The same latency with tavisk-cdu.exe and the gauge DLL under Wine.
for latency in build/mingw-x64/tests/cdu/web/browser_wine_*/latency.txt; do
    if [ -f "$latency" ]; then echo "under Wine: $(cat "$latency")"; fi
done
wait_build

# Natively where this host executes 32-bit programs, else emulated; the script says which, and
# why when neither is possible (which fails the command too).
step mingw-i686-test "its suites under 32-bit Wine"
bash scripts/wine-suites.sh mingw-i686 || failed "mingw-i686 tests under 32-bit Wine"

step package "the setup program and zip, installed and uninstalled under Wine"
if bash scripts/package.sh; then
    /usr/bin/python3 tests/installer/install_test.py --dist build/dist --work build/installer-tests ||
        failed "install tests under Wine (prefixes of failed scenarios in build/installer-tests)"
else
    failed "package: the setup program and zip"
fi

step fuzz "20 s of each fuzz target of the asan build from its corpus"
bash scripts/fuzz.sh 20 || failed "fuzz targets (reproducers in build/asan/artifacts)"

exit $status
