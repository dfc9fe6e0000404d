#!/usr/bin/env bash
# Runs the suites of a built Windows preset under Wine: mingw-x64 under wine64, mingw-i686 under
# the 32-bit Wine. Where this host cannot execute 32-bit programs (a 64-bit-only kernel, as in
# many virtual machines), the 32-bit suites run through qemu-i386, registered for i386 programs
# in a user, mount and network namespace of this run alone: nothing outside it sees the
# registration. It says in one line how the 32-bit suites ran, and why when they cannot run.
# Further arguments go to ctest (-R NAME ...).
# Usage: bash scripts/wine-suites.sh mingw-x64|mingw-i686 [CTEST ARGUMENTS...]
set -euo pipefail
self=$(realpath "$0")
cd "$(dirname "$self")/.."

# The suites' time limits are for native speed; emulated, they are this many times longer (the
# slowest suites measured 3-5 times slower under qemu than under native Wine).
emulated_scale=5
# The test preset's limit for a suite without one of its own.
default_timeout=60
# Wine makes every socket in the network namespace of its server, which a run starts once: the
# whole run goes on the web CDU's test network, so that its suites meet other machines there.
test_network=tests/cdu/web/test_network.sh

if [ "${1:-}" = --inside ]; then
    # Second half of an emulated run, inside the namespace: root there, nobody outside it.
    # --inside PRESET probe | --inside PRESET ctest [ARGUMENTS...]
    preset=$2
    what=$3
    shift 3
    mount -t proc proc /proc
    mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
    # ELF, 32-bit, little-endian, an executable or a shared object, for the i386. F: qemu is
    # opened now, so the entry holds whatever is mounted later.
    magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
    mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
    printf ':tavisk-i386:M::%s:%s:%s:F' "$magic" "$mask" "$(command -v qemu-i386)" \
        > /proc/sys/fs/binfmt_misc/register
    ip link set lo up
    if [ "$what" = probe ]; then
        exec "build/$preset/wine-run" --version
    fi
    # Not exec'd: this shell, the namespace's first process, reaps what Wine leaves orphaned.
    sh "$test_network" ctest --preset "$preset" --timeout $((default_timeout * emulated_scale)) "$@"
    exit
fi

preset=${1:-}
case "$preset" in
mingw-x64 | mingw-i686) shift ;;
*)
    echo "usage: bash scripts/wine-suites.sh mingw-x64|mingw-i686 [ctest arguments]" >&2
    exit 2
    ;;
esac
build=build/$preset
run=$build/wine-run
if ! [ -x "$run" ] || ! [ -f "$build/CTestTestfile.cmake" ]; then
    echo "wine-suites: $preset is not built with its suites:" \
        "cmake --preset $preset && cmake --build --preset $preset" >&2
    exit 2
fi

# The time limits the build's suites were configured with: reconfigured only when they change.
configure_scale() {
    local now
    now=$(sed -n 's/^TAVISK_TEST_TIME_SCALE:[A-Z]*=//p' "$build/CMakeCache.txt")
    if [ "$now" != "$1" ]; then
        cmake --preset "$preset" -DTAVISK_TEST_TIME_SCALE="$1" > /dev/null
    fi
}

if [ "$preset" = mingw-x64 ] || native=$("$run" --version 2>&1); then
    configure_scale 1
    if [ "$preset" = mingw-i686 ]; then
        echo "wine-suites: the 32-bit suites run natively under 32-bit Wine ($native)"
    fi
    exec sh "$test_network" ctest --preset "$preset" "$@"
fi

# Emulated: what is missing, if anything, said plainly.
cannot() {
    echo "wine-suites: the 32-bit suites CANNOT run on this host: it does not execute 32-bit" \
        "programs ($(printf '%s\n' "$native" | grep . | tail -n 1)), and $*" >&2
    exit 3
}
if ! command -v qemu-i386 > /dev/null; then
    cannot "there is no qemu-i386 to emulate them (bash scripts/install-deps.sh installs qemu-user)"
fi
qemu_version=$(qemu-i386 --version | sed -n '1s/.*version \([0-9]*\)\..*/\1/p')
if [ "${qemu_version:-0}" -lt 8 ]; then
    cannot "qemu-i386 $(qemu-i386 --version | head -n 1) is too old for Wine (8 or newer; bookworm" \
        "has it in bookworm-backports, which scripts/install-deps.sh adds)"
fi
# Killing the namespace's first process ends all that Wine started in it.
namespace=(unshare --user --map-root-user --mount --net --pid --fork --kill-child)
if ! probe=$("${namespace[@]}" bash "$self" --inside "$preset" probe 2>&1); then
    cannot "32-bit Wine does not start under qemu-i386 in a namespace of its own (user" \
        "namespaces must be allowed, and Linux 6.7 or newer gives the namespace its own" \
        "binfmt_misc): $(printf '%s\n' "$probe" | grep . | tail -n 1)"
fi
configure_scale "$emulated_scale"
echo "wine-suites: the 32-bit suites run emulated: 32-bit Wine ($probe) under" \
    "$(qemu-i386 --version | head -n 1), in a namespace of their own (this host does not" \
    "execute 32-bit programs; time limits x$emulated_scale)"
status=0
"${namespace[@]}" bash "$self" --inside "$preset" ctest "$@" || status=$?
if [ "$status" -ne 0 ]; then
    echo "wine-suites: emulated, a page fault in 32-bit Windows code reaches the program as an" \
        "illegal instruction (c000001d), not as an access violation (c0000005): read a crash" \
        "report of these suites with that in mind" >&2
fi
exit "$status"
