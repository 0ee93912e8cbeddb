#!/usr/bin/env bash
# Makes docs/screenshots/{mc,htop}-beside-xterm.png: the program in Kelvane
# (the shipped settings file, so "Telnet Default" with the Linux console
# colours and TERMID=xterm) against a real telnetd on loopback, and beside
# it the same program in xterm given the console's colours, both under Xvfb
# with openbox and away from the screen's corner. Both run in the C locale.
# usage: scripts/xterm-screenshots.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
out=$root/docs/screenshots
ninja -C "$build" kelvane >/dev/null
work=$(mktemp -d /tmp/kelvane-shots-XXXXXX)
pids=()
finish() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
    sleep 1 # the session's shell leaves after the window
    rm -rf "$work" || true
}
trap finish EXIT INT TERM

Xvfb -displayfd 3 -screen 0 1600x900x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -n 1 "$work/display")
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
sleep 1

port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
socat "TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr,fork" \
    EXEC:"/usr/sbin/telnetd -h -E /bin/sh",nofork >/dev/null 2>&1 &
pids+=($!)
mkdir -p "$work/win" "$work/home-kelvane" "$work/home-xterm"
cp "$root/app/shipped/kelvane.ini" "$work/win/"
mkdir -p -m 0700 "$work/run"
XDG_RUNTIME_DIR=$work/run KELVANE_WINDOWS_DIR=$work/win QT_QPA_PLATFORM=xcb \
    "$build/app/kelvane" "127.0.0.1:$port" >/dev/null 2>&1 &
pids+=($!)
kelvane=$(xdotool search --sync --onlyvisible --class kelvane | head -n 1)
xdotool windowmove --sync "$kelvane" 40 60
sleep 3

# Types a command line into Kelvane's window.
kelvane_run() {
    xdotool windowfocus --sync "$kelvane"
    xdotool type --delay 20 "$1"
    xdotool key Return
}

# The Linux console's sixteen colours, in xterm's order.
console=(000000 aa0000 00aa00 aa5500 0000aa aa00aa 00aaaa aaaaaa
    555555 ff5555 55ff55 ffff55 5555ff ff55ff 55ffff ffffff)
palette=()
for i in "${!console[@]}"; do palette+=(-xrm "XTerm*color$i: #${console[i]}"); done

# One program in both terminals, shot and put side by side.
shoot() {
    local name=$1 command=$2
    kelvane_run "clear; $command"
    HOME=$work/home-xterm LANG=C LC_ALL=C xterm -geometry 80x24+760+60 -bg black \
        -fg 'rgb:aa/aa/aa' "${palette[@]}" -fa 'DejaVu Sans Mono' -fs 9 -e sh -c "cd /usr/share/doc; $command" &
    local xterm_pid=$!
    local xterm
    xterm=$(xdotool search --sync --onlyvisible --pid "$xterm_pid" | head -n 1)
    sleep 5
    import -frame -window "$kelvane" "$work/$name-kelvane.png"
    import -frame -window "$xterm" "$work/$name-xterm.png"
    kill "$xterm_pid" 2>/dev/null || true
    wait "$xterm_pid" 2>/dev/null || true
    montage -font DejaVu-Sans -pointsize 14 -background '#303030' -fill white \
        -label 'Kelvane (Linux console colours)' "$work/$name-kelvane.png" \
        -label 'xterm' "$work/$name-xterm.png" \
        -tile 2x1 -geometry +12+12 "$out/$name-beside-xterm.png"
}

kelvane_run "export HOME=$work/home-kelvane LANG=C LC_ALL=C; cd /usr/share/doc"
sleep 1
shoot mc mc
xdotool windowfocus --sync "$kelvane"
xdotool key F10
sleep 1
shoot htop htop
xdotool windowfocus --sync "$kelvane"
xdotool key q
echo "wrote $out/mc-beside-xterm.png and $out/htop-beside-xterm.png"
