#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the stand-ins need (run as root).
set -euo pipefail

packages=(
    g++ cmake make pkg-config
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    g++-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-i686-dev
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
    wine wine64
    libgtk-3-dev xvfb xauth
    libboost1.81-dev node-qrcode-generator
    iproute2 zbar-tools
    chromium chromium-driver python3-selenium fonts-dejavu-core
    clang clang-14 libclang-rt-14-dev
    nsis zip xdotool
)

# The 32-bit Wine, for the suites of the 32-bit Windows build, needs the i386 architecture.
update_needed=
if [ "$(dpkg --print-architecture)" = amd64 ]; then
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        if dpkg --add-architecture i386; then
            update_needed=1
        else
            echo "install-deps: cannot add the i386 architecture: no 32-bit Wine" >&2
        fi
    fi
    if dpkg --print-foreign-architectures | grep -qx i386; then
        packages+=(wine32:i386)
    fi
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ] || [ -n "$update_needed" ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
fi
plain=()
wine=()
for p in "${missing[@]}"; do
    case "$p" in
    wine*) wine+=("$p") ;;
    *) plain+=("$p") ;;
    esac
done
if [ ${#plain[@]} -gt 0 ]; then
    echo "Installing: ${plain[*]}"
    apt-get install -y -qq "${plain[@]}"
fi
if [ ${#wine[@]} -gt 0 ]; then
    echo "Installing: ${wine[*]}"
    # Without recommends: Wine would otherwise bring a desktop's worth of packages.
    apt-get install -y -qq --no-install-recommends "${wine[@]}"
fi
