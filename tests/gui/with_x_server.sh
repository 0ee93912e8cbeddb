#!/bin/sh
# Runs a program under an X server of its own: Xvfb on a display it picks
# itself (-displayfd), with openbox as window manager when --wm is given.
# Usage: with_x_server.sh [--wm] program [args...]
set -u
wm=0
if [ "${1:-}" = --wm ]; then
    wm=1
    shift
fi
work=$(mktemp -d /tmp/kelvane-x-XXXXXX) || exit 1
xvfb=''
openbox_pid=''
finish() {
    [ -n "$openbox_pid" ] && kill "$openbox_pid" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap finish EXIT INT TERM

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
i=0
while [ ! -s "$work/display" ]; do
    i=$((i + 1))
    if [ $i -gt 300 ] || ! kill -0 "$xvfb" 2>/dev/null; then
        echo "Xvfb did not start" >&2
        cat "$work/xvfb.log" >&2
        exit 1
    fi
    sleep 0.1
done
DISPLAY=:$(head -n 1 "$work/display")
export DISPLAY
QT_QPA_PLATFORM=xcb
export QT_QPA_PLATFORM
if [ $wm = 1 ]; then
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    openbox_pid=$!
    # The window manager is up once it names itself on the root window.
    i=0
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        i=$((i + 1))
        if [ $i -gt 300 ]; then
            echo "openbox did not start" >&2
            cat "$work/openbox.log" >&2
            exit 1
        fi
        sleep 0.1
    done
    KELVANE_TEST_WM=openbox
else
    KELVANE_TEST_WM=none
fi
export KELVANE_TEST_WM
"$@"
