#!/usr/bin/env bash
# Makes docs/screenshots/setup-*.png from BUILD_DIR (default build) under
# Xvfb with a window manager: the backdrop with the start dialog, the install
# dialog and the copy window.
# usage: scripts/setup-screenshots.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
ninja -C "$build" dist setup-shots >/dev/null
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    openbox >/dev/null 2>&1 &
    sleep 1
    QT_QPA_PLATFORM=xcb "$1/setup/setup-shots" "$1/dist" "$2"
    kill %1' _ "$build" "$root/docs/screenshots"
