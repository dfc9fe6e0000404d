#!/bin/sh
# Builds the setup program with Debian's makensis from a folder that holds the shipped files
# (TaviskMobile.dll, TaviskMobilePanelUpdater.exe, tavisk-cdu.exe, README.txt with CR LF line
# ends). Used by scripts/package.sh,
# and by the install tests for a copy with a lower version.
# Usage: installer/build-setup.sh VERSION FILES_FOLDER OUTPUT.exe
set -eu
version=${1:?usage: build-setup.sh VERSION FILES_FOLDER OUTPUT.exe}
files=$(cd "${2:?usage: build-setup.sh VERSION FILES_FOLDER OUTPUT.exe}" && pwd)
output=${3:?usage: build-setup.sh VERSION FILES_FOLDER OUTPUT.exe}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$(dirname "$output")"
output=$(cd "$(dirname "$output")" && pwd)/$(basename "$output")
# -V2: warnings and errors only; -WX: a warning fails the build.
makensis -V2 -WX -DVERSION="$version" -DFILES="$files" -DOUTFILE="$output" "$here/setup.nsi"
