#!/usr/bin/env bash
# The test command: builds and tests the dev, asan and tsan presets and cross-builds
# the 32-bit Windows targets. Run from anywhere; installs what it needs (as root).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

status=0
for preset in dev asan tsan; do
    echo "=== ${preset}: configure and build"
    cmake --preset "$preset" > /dev/null
    cmake --build --preset "$preset"
    echo "=== ${preset}: test"
    # Sanitizer runs report the first fault and stop.
    if ! ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 TSAN_OPTIONS=second_deadlock_stack=1 \
        ctest --preset "$preset"; then
        status=1
    fi
    # The web CDU's click-to-drawn latency, measured by its browser test.
    cat build/"$preset"/tests/cdu/browser_*/latency.txt 2>/dev/null || true
done

echo "=== mingw-i686: cross build"
cmake --preset mingw-i686 > /dev/null
cmake --build --preset mingw-i686
if [ -x scripts/check-dll-exports.sh ]; then
    bash scripts/check-dll-exports.sh build/mingw-i686/bin/TaviskMobile.dll
fi

exit $status
