#!/usr/bin/env bash
# The built dist/setup itself on an X server with a window manager: the
# keyboard answers its dialogs (Continue, Continue, OK) and it installs into
# a scratch home; the installed program runs and its menu entry is valid.
# usage: dist_binary_test.sh DIST_DIR
set -euo pipefail
dist=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -a "$dist" "$work/dist"
mkdir -p "$work/home"
export HOME=$work/home
unset XDG_CONFIG_HOME XDG_DATA_HOME KELVANE_WINDOWS_DIR
export QT_QPA_PLATFORM=xcb

xvfb-run -a -e /dev/stderr -s "-screen 0 1024x768x24 -nolisten tcp" bash -c '
    set -euo pipefail; [[ -n "${SETUP_TRACE:-}" ]] && set -x
    openbox >/dev/null 2>&1 &
    sleep 1
    cd "$1/dist"
    ./setup &
    setup=$!
    answer() { # window name, then the key
        local id=
        for _ in $(seq 240); do
            id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) || true
            [[ -n "$id" ]] && break
            sleep 0.25
        done
        [[ -n "$id" ]] || { echo "no window $1" >&2; exit 1; }
        xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
        sleep 0.5
        xdotool key --clearmodifiers Return
    }
    answer "^Setup$"
    answer "^Install Directory$"
    # The final message comes once the menu group is made.
    for _ in $(seq 300); do
        [[ -e "$HOME/.config/menus/applications-merged/kelvane-Kelvane.menu" ]] && break
        sleep 0.2
    done
    # Return until the box has taken it and the setup has ended.
    for _ in $(seq 60); do
        kill -0 $setup 2>/dev/null || break
        sleep 1
        xdotool key --clearmodifiers Return 2>/dev/null || true
    done
    if kill -0 $setup 2>/dev/null; then kill $setup; echo "setup did not finish" >&2; exit 1; fi
    kill %1 2>/dev/null || true
' _ "$work"

target=$HOME/kelvane
QT_QPA_PLATFORM=offscreen "$target/kelvane" --version | grep -q '^kelvane ' || {
    echo "the installed kelvane --version failed" >&2
    exit 1
}
entry=$HOME/.local/share/applications/kelvane-Kelvane-1.desktop
grep -qx "Exec=\"$target/kelvane\"" "$entry"
desktop-file-validate "$entry"
echo "dist/setup installed a running program"
