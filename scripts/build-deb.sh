#!/usr/bin/env bash
# Builds the Debian package kelvane_VERSION_ARCH.deb in BUILD_DIR (default
# build-deb), lists its contents and runs lintian on it.
# usage: scripts/build-deb.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-deb}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DKELVANE_TESTS=OFF >/dev/null
ninja -C "$build" -j"${JOBS:-6}"
(cd "$build" && cpack -G DEB)
deb=$(ls -t "$build"/kelvane_*.deb | head -1)
dpkg-deb -I "$deb"
dpkg-deb -c "$deb"
# Unpacked into a scratch root (no chroot needed): the program runs and
# its desktop entry is valid.
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
QT_QPA_PLATFORM=offscreen "$unpacked/usr/bin/kelvane" --version | grep -q '^kelvane '
desktop-file-validate "$unpacked/usr/share/applications/kelvane.desktop"
# Findings we keep are listed in the README.
lintian --tag-display-limit 0 "$deb"
echo "$deb"
