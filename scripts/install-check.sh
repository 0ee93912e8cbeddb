#!/usr/bin/env bash
# Installs the build into a scratch root and runs the installed program:
# its version, then one session against a real telnet server, headless.
# usage: scripts/install-check.sh BUILD_DIR
set -euo pipefail
build=$1
root=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$root"' EXIT
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
kelvane="$root/usr/bin/kelvane"

for lib in "$root"/usr/lib/*/kelvane/*.so "$root"/usr/lib/kelvane/*.so; do
    [[ -e "$lib" ]] || continue
    if ldd -r "$lib" 2>&1 | grep -E 'undefined symbol|not found'; then
        echo "install check: $lib does not load on its own" >&2
        exit 1
    fi
done

QT_QPA_PLATFORM=offscreen "$kelvane" --version | grep -q '^kelvane ' || {
    echo "install check: the installed kelvane --version failed" >&2
    exit 1
}

# The telnet server runs a program that leaves a mark once the session is up.
work="$root/session"
mkdir -p "$work/settings"
cat >"$work/login.sh" <<SH
#!/bin/sh
touch "$work/connected"
exec cat
SH
chmod +x "$work/login.sh"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
socat TCP-LISTEN:"$port",bind=127.0.0.1,reuseaddr,fork EXEC:"/usr/sbin/telnetd -h -E $work/login.sh",nofork &
sleep 0.5
KELVANE_WINDOWS_DIR="$work/settings" QT_QPA_PLATFORM=offscreen "$kelvane" "telnet://127.0.0.1:$port/" &
program=$!
for _ in $(seq 100); do
    [[ -e "$work/connected" ]] && break
    sleep 0.2
done
kill "$program" 2>/dev/null || true
wait "$program" 2>/dev/null || true
[[ -e "$work/connected" ]] || {
    echo "install check: the installed kelvane did not reach the telnet server" >&2
    exit 1
}
grep -q '^\[Phone Directory\]' "$work/settings/kelvane.ini" || {
    echo "install check: the first start did not copy the shipped settings file" >&2
    exit 1
}
echo "install check: the installed program starts, sets up its settings and connects"
