#!/usr/bin/env bash
# The test command: builds every preset; tests dev, asan and tsan; runs each benchmark of the
# release build once, briefly; then runs the Windows suites under Wine: mingw-x64 always,
# mingw-i686 where this host can execute 32-bit programs (it says so when it cannot).
# Last, each target of the fuzz build runs briefly from its seed corpus (scripts/fuzz.sh).
# Run from anywhere; installs what it needs (as root).
set -euo pipefail
cd "$(dirname "$0")/.."
started=$(date +%s)

bash scripts/install-deps.sh

# Each step says when it starts, in seconds since the command began.
say() {
    echo "=== [$(($(date +%s) - started)) s] $*"
}

status=0
failed() {
    say "FAILED: $*"
    status=1
}

for preset in dev asan tsan; do
    say "${preset}: configure and build"
    cmake --preset "$preset" > /dev/null
    cmake --build --preset "$preset"
    say "${preset}: test"
    # Sanitizer runs report the first fault and stop.
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 TSAN_OPTIONS=second_deadlock_stack=1 \
        ctest --preset "$preset" || failed "${preset} tests"
    # The web CDU's click-to-drawn latency, measured by its browser test.
    cat build/"$preset"/tests/cdu/web/browser_*/latency.txt 2>/dev/null || true
done

say "release: build, and one short run of each benchmark (a broken one fails here)"
cmake --preset release > /dev/null
cmake --build --preset release
benchmarks=0
while IFS= read -r program; do
    [ -n "$program" ] || continue
    benchmarks=$((benchmarks + 1))
    echo "--- $(basename "$program")"
    "$program" --benchmark_min_time=0.01 > "build/release/$(basename "$program").out" 2>&1 ||
        { cat "build/release/$(basename "$program").out"; failed "benchmark $(basename "$program")"; }
done < build/release/benchmarks.txt
[ "$benchmarks" -gt 0 ] || failed "no benchmark program in build/release/benchmarks.txt"

say "mingw-x64: cross build, and its suites as Windows programs under Wine"
cmake --preset mingw-x64 > /dev/null
cmake --build --preset mingw-x64
ctest --preset mingw-x64 || failed "mingw-x64 tests under Wine"
# The same latency with tavisk-cdu.exe and the gauge DLL under Wine.
for latency in build/mingw-x64/tests/cdu/web/browser_wine_*/latency.txt; do
    if [ -f "$latency" ]; then echo "under Wine: $(cat "$latency")"; fi
done

say "mingw-i686: cross build of the real target"
cmake --preset mingw-i686 > /dev/null
cmake --build --preset mingw-i686
# Some hosts cannot execute 32-bit code at all (32-bit emulation disabled): try one program.
run32=build/mingw-i686/wine-run
probe_program=$(find build/mingw-i686/bin -name '*_test.exe' | sort | head -n 1)
if probe=$("$run32" --start 2>&1 && "$run32" "$probe_program" --gtest_list_tests 2>&1); then
    say "mingw-i686: suites under 32-bit Wine"
    ctest --preset mingw-i686 || failed "mingw-i686 tests under 32-bit Wine"
else
    "$run32" --stop
    say "mingw-i686: suites NOT run: this host cannot execute 32-bit programs (32-bit" \
        "emulation disabled, or no wine32:i386): $(printf '%s\n' "$probe" | grep . | tail -n 1)"
fi

say "package: the setup program and zip, installed and uninstalled under Wine"
if bash scripts/package.sh; then
    /usr/bin/python3 tests/installer/install_test.py --dist build/dist --work build/installer-tests ||
        failed "install tests under Wine (prefixes of failed scenarios in build/installer-tests)"
else
    failed "package: the setup program and zip"
fi

say "fuzz: build the fuzz targets (clang, libFuzzer, ASan, UBSan), and 20 s of each from its corpus"
cmake --preset fuzz > /dev/null
cmake --build --preset fuzz
bash scripts/fuzz.sh 20 || failed "fuzz targets (reproducers in build/fuzz/artifacts)"

echo "=== test command took $(( $(date +%s) - started )) s"
exit $status
