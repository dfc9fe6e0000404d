#!/bin/sh
# tavisk-sim refuses what it cannot run: a non-zero exit and a message naming the problem.
# Usage: host_errors_test.sh SIM LIBRARY
set -u
sim=$1
lib=$2
status=0

expect_error() {
    text=$1
    shift
    out=$("$@" 2>&1 </dev/null)
    rc=$?
    if [ "$rc" -eq 0 ]; then
        echo "FAIL: '$*' succeeded" >&2
        status=1
    elif ! printf '%s\n' "$out" | grep -qF -- "$text"; then
        echo "FAIL: '$*' said: $out" >&2
        status=1
    fi
}

expect_error "cannot load flight plan /nonexistent/route.pln" \
    "$sim" --gauge "$lib" --look airbus --plan /nonexistent/route.pln --seconds 1
expect_error "cannot load /nonexistent/libTaviskMobile.so" \
    "$sim" --gauge /nonexistent/libTaviskMobile.so --look boeing --seconds 1
expect_error "--look must be airbus or boeing" "$sim" --gauge "$lib" --look cessna
expect_error "bad value for --rate" "$sim" --gauge "$lib" --look airbus --rate 0
expect_error "--gauge and --look are required" "$sim" --look airbus
# A shared library that is not a gauge library.
expect_error "is not a gauge library" "$sim" --gauge "$(ldd "$sim" | awk '/libstdc/ { print $3 }')" \
    --look airbus --seconds 1
exit $status
