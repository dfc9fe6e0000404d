#!/bin/sh
# Runs a Windows program of a cross build under Wine, in the build tree's own prefix, without a
# display. CTest uses it as the cross-compiling emulator; --start and --stop frame a test run:
# --start makes a fresh prefix and leaves its wineserver and services running for the whole run
# (a server and services started for every program cost seconds each, minutes under emulation),
# --stop ends them.
# Usage: wine-run.sh LOADER WINEARCH PREFIX PROGRAM [ARGUMENTS...]
#        wine-run.sh LOADER WINEARCH PREFIX --start | --stop
set -u
loader=$1
arch=$2
prefix=$3
shift 3

export WINEPREFIX="$prefix"
export WINEARCH="$arch"
export WINEDEBUG="${WINEDEBUG:--all}"
# A test prefix needs no menu entries, no file associations, no .NET or browser engine, and
# opens no browser of the host (tavisk-cdu --open-browser asks for one).
export WINEDLLOVERRIDES="winemenubuilder.exe=d;winebrowser.exe=d;mscoree=d;mshtml=d"
unset WAYLAND_DISPLAY
# No display, unless one is asked for (the setup program's pictures: TAVISK_WINE_DISPLAY=:99).
if [ -n "${TAVISK_WINE_DISPLAY:-}" ]; then
    export DISPLAY="$TAVISK_WINE_DISPLAY"
else
    unset DISPLAY
fi

# Wine links the user's folders to $HOME, also one a program asks for later that does not exist
# yet (a test's documents folder), and a test that removes its folder then empties the home it
# links to: the prefix has a home of its own, the real one stays out of reach.
export HOME="$prefix-home"

# The server itself, not Debian's wrapper beside the loader: the wrapper asks for no persistence.
dir=$(dirname "$loader")
server=
for candidate in "$dir/wineserver64" "$dir/wineserver32" "$dir/wineserver"; do
    if [ -x "$candidate" ]; then
        server=$candidate
        break
    fi
done
[ -n "$server" ] || server=wineserver

if ! [ -x "$loader" ] && ! command -v "$loader" >/dev/null 2>&1; then
    echo "wine-run: no Wine loader '$loader' (install wine, or wine32:i386 for 32-bit programs)" >&2
    exit 127
fi

case "${1:-}" in
--start)
    # A fresh prefix for every run: no registry values or files left over from an earlier one.
    "$server" -k >/dev/null 2>&1
    rm -rf "$prefix" "$HOME"
    mkdir -p "$prefix" "$HOME" || exit 1
    # The prefix is made whole before the first program: wineboot returns while what it
    # started still writes the prefix, so its server is waited out.
    if ! "$loader" wineboot --init </dev/null >"$prefix.boot.log" 2>&1; then
        echo "wine-run: wineboot failed in $prefix:" >&2
        cat "$prefix.boot.log" >&2
        exit 1
    fi
    "$server" -w
    # Wine links the user's folders (Documents, Desktop ...) to $HOME; tests write into them,
    # so they become real folders inside the prefix.
    for link in "$prefix"/drive_c/users/*/*; do
        if [ -L "$link" ]; then
            rm -f "$link" && mkdir "$link" || exit 1
        fi
    done
    # Then a server that stays until --stop, with the prefix's services, started apart from any
    # output a caller waits on: the services would hold a pipe open.
    if ! "$server" -p </dev/null >"$prefix.server.log" 2>&1 ||
        ! "$loader" wineboot </dev/null >>"$prefix.boot.log" 2>&1; then
        echo "wine-run: the wineserver or the services of $prefix did not start:" >&2
        cat "$prefix.server.log" "$prefix.boot.log" >&2
        "$server" -k >/dev/null 2>&1
        exit 1
    fi
    exit 0
    ;;
--stop)
    "$server" -k >/dev/null 2>&1
    exit 0
    ;;
esac

mkdir -p "$HOME" || exit 1
exec "$loader" "$@"
