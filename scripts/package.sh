#!/usr/bin/env bash
# Builds what a pilot downloads, into build/dist/:
#   TaviskMobile-<version>-setup.exe    the setup program (installer/, Debian's makensis)
#   TaviskMobile-<version>-windows.zip  the same files for a portable copy, with README.txt and
#                                       reconnect.reg
# from the 32-bit gauge of the mingw-i686 build (the simulators are 32-bit) and the 64-bit
# programs of the mingw-x64 build (whose suites run under Wine). Builds those files first when
# needed. The version is the project's (CMakeLists.txt), read from the builds' generated header.
set -euo pipefail
cd "$(dirname "$0")/.."

build() {
    local preset=$1
    shift
    [ -f "build/$preset/CMakeCache.txt" ] || cmake --preset "$preset" > /dev/null
    cmake --build --preset "$preset" --target "$@" > /dev/null
}
build mingw-i686 TaviskMobile
# The 64-bit gauge and simulator stand-in too: the install tests fly a simulator with the gauge
# loaded from a Gauges folder (a 32-bit one needs emulation on some hosts).
build mingw-x64 TaviskMobilePanelUpdater tavisk-cdu TaviskMobile tavisk-sim

version_of() {
    sed -n 's/^#define TAVISK_VERSION_TEXT "\(.*\)"$/\1/p' "build/$1/generated/tavisk_version.h"
}
version=$(version_of mingw-x64)
if [ -z "$version" ] || [ "$version" != "$(version_of mingw-i686)" ]; then
    echo "package: the two Windows builds have different versions ($version, $(version_of mingw-i686)):" \
        "configure both again (cmake --preset ...)" >&2
    exit 1
fi

dist=build/dist
name=TaviskMobile-$version
stage=$dist/stage/$name
rm -rf "$dist"
mkdir -p "$stage"
cp build/mingw-i686/bin/TaviskMobile.dll "$stage/"
cp build/mingw-x64/bin/TaviskMobilePanelUpdater.exe build/mingw-x64/bin/tavisk-cdu.exe "$stage/"
# Notepad on older Windows shows LF-only text as one line.
sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' installer/README.txt > "$stage/README.txt"
cp installer/reconnect.reg "$stage/"

sh installer/build-setup.sh "$version" "$stage" "$dist/$name-setup.exe"
(cd "$dist/stage" && zip -qrX "../$name-windows.zip" "$name")
rm -rf "$dist/stage"
echo "package: $dist/$name-setup.exe, $dist/$name-windows.zip"
