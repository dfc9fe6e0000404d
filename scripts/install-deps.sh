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
    chromium-headless-shell chromium-driver python3-selenium fonts-dejavu-core
    clang clang-14 libclang-rt-14-dev
    nsis zip xdotool
    ccache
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

# The compiler cache in the user's cache folder (ccache's default), large enough for every
# preset, so that a second build on this machine, also from another clone, is warm.
if [ -z "${CCACHE_DIR:-}" ] && [ -z "${CCACHE_MAXSIZE:-}" ]; then
    gib=$(ccache -k max_size 2>/dev/null | awk '{ n = $1 + 0; u = toupper($1); sub(/^[0-9.]+/, "", u)
        f = u ~ /^T/ ? 1024 : u ~ /^G/ ? 1 : u ~ /^M/ ? 1 / 1024 : 0; printf "%d", n * f }')
    if [ "${gib:-0}" -lt 20 ]; then
        ccache -M 20G > /dev/null
    fi
fi

# Hosts whose kernel cannot execute 32-bit programs (virtual machines without a 32-bit user
# mode) run the 32-bit Wine under qemu's user-mode emulation: scripts/wine-suites.sh registers
# qemu-i386 inside a namespace of its own. Wine needs qemu 8 or newer, which bookworm has in its
# backports. Never qemu-user-binfmt: it registers qemu for the whole machine.
wine32=/usr/lib/wine/wine
if [ -x "$wine32" ] && ! "$wine32" --version > /dev/null 2>&1 &&
    ! dpkg-query -W -f='${Status}' qemu-user 2>/dev/null | grep -q "install ok installed"; then
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    release=()
    if [ "$codename" = bookworm ]; then
        release=(-t bookworm-backports)
        if ! grep -qs -E '(^|[[:space:]])bookworm-backports([[:space:]]|$)' \
            /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; then
            # The mirror that serves bookworm itself, else Debian's own.
            mirror=$(awk '/^URIs:/ { uri = $2 } /^Suites:.*[[:space:]]bookworm([[:space:]]|$)/ { found = uri }
                          /^$/ { uri = "" } END { print found }' /etc/apt/sources.list.d/*.sources 2>/dev/null)
            [ -n "$mirror" ] || mirror=http://deb.debian.org/debian
            echo "Adding bookworm-backports from $mirror to apt's sources"
            printf 'Types: deb\nURIs: %s\nSuites: bookworm-backports\nComponents: main\nSigned-By: %s\n' \
                "$mirror" /usr/share/keyrings/debian-archive-keyring.gpg \
                > /etc/apt/sources.list.d/bookworm-backports.sources
        fi
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq
    fi
    echo "Installing: qemu-user ${release[*]} (this host cannot execute 32-bit programs)"
    apt-get install -y -qq --no-install-recommends "${release[@]}" qemu-user
fi
