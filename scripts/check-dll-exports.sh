#!/bin/sh
# Checks that a built gauge library exports exactly the data symbols ImportTable and Linkage.
#   TaviskMobile.dll: the PE export table (objdump -p), plus the resources the simulator
#                     needs (bitmap 4096, a version block of VERSION, manifest).
#   libTaviskMobile.so: the dynamic symbol table (nm -D --defined-only), both as data.
# Usage: scripts/check-dll-exports.sh LIBRARY [OBJDUMP] [WINDRES] [VERSION]
#        (VERSION as 1.2.3; any version block when not given)
set -eu

lib=${1:?usage: check-dll-exports.sh LIBRARY [OBJDUMP] [WINDRES] [VERSION]}
objdump=${2:-i686-w64-mingw32-objdump}
windres=${3:-i686-w64-mingw32-windres}
version=${4:-}
expected="ImportTable Linkage"
fail() {
    echo "check-dll-exports: $lib: $*" >&2
    exit 1
}

[ -f "$lib" ] || fail "no such file"

case "$lib" in
*.dll | *.DLL)
    dump=$("$objdump" -p "$lib") || fail "$objdump cannot read it"
    # The names follow the "[Ordinal/Name Pointer] Table" heading up to the next blank line.
    names=$(printf '%s\n' "$dump" | awk '
        /\[Ordinal\/Name Pointer\] Table/ { inside = 1; next }
        inside && NF == 0 { inside = 0 }
        inside { print $NF }' | sort | tr '\n' ' ' | sed 's/ $//')
    [ "$names" = "$expected" ] || fail "exports '$names', expected '$expected'"
    if command -v "$windres" >/dev/null 2>&1; then
        rc=$("$windres" -i "$lib" -O rc 2>/dev/null) || fail "$windres cannot read its resources"
        printf '%s\n' "$rc" | grep -q '^4096 2 /\* RT_BITMAP \*/' || fail "no bitmap 4096"
        if [ -n "$version" ]; then
            numbers="$(printf '%s' "$version" | sed 's/\./, /g'), 0"
            printf '%s\n' "$rc" | grep -qF "FILEVERSION $numbers" || fail "no version block $version"
        else
            printf '%s\n' "$rc" | grep -q 'FILEVERSION [0-9]' || fail "no version block"
        fi
        printf '%s\n' "$rc" | grep -q 'RT_MANIFEST' || fail "no manifest"
    fi
    ;;
*)
    table=$(nm -D --defined-only "$lib") || fail "nm cannot read it"
    names=$(printf '%s\n' "$table" | awk 'NF >= 3 { print $3 }' | sort | tr '\n' ' ' | sed 's/ $//')
    [ "$names" = "$expected" ] || fail "exports '$names', expected '$expected'"
    kinds=$(printf '%s\n' "$table" | awk 'NF >= 3 { print $2 }' | sort -u | tr '\n' ' ' | sed 's/ $//')
    [ "$kinds" = "D" ] || fail "exports are of kind '$kinds', expected initialised data (D)"
    ;;
esac
echo "check-dll-exports: $lib exports exactly $expected"
