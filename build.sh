#!/usr/bin/env bash
# Set-up, build and run on Debian 12, as root:
#   ./build.sh run [ARGS...]   install what is missing, build, start Kelvane with ARGS
#   ./build.sh test            install what is missing, build, run the whole test suite
# Both skip work already done (installed packages, up-to-date builds).
set -euo pipefail
cd "$(dirname "$0")"
here=$(pwd)
jobs=$(nproc 2>/dev/null || echo 2)

install_missing() {
    local missing=()
    while read -r pkg; do
        [[ -z "$pkg" || "$pkg" == \#* ]] && continue
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done < scripts/packages.txt
    if ((${#missing[@]})); then
        echo "Installing: ${missing[*]}"
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

# build DIR [cmake options...]
build() {
    local dir=$1
    shift
    if [[ ! -f "$dir/build.ninja" ]]; then
        cmake -S . -B "$dir" -G Ninja "$@"
    fi
    ninja -C "$dir" -j "$jobs"
}

runtime_dir() {
    if [[ -z "${XDG_RUNTIME_DIR:-}" || ! -d "${XDG_RUNTIME_DIR}" ]]; then
        export XDG_RUNTIME_DIR=/tmp/kelvane-runtime-$(id -u)
        mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
    fi
}

run_tests() {
    runtime_dir
    echo "== house rules: formatting and the code map"
    scripts/format-check.sh
    /usr/bin/python3 scripts/code-map-check.py
    build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    echo "== unit, transcript and integration tests"
    (cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" --timeout 300)
    echo "== the installed program"
    scripts/install-check.sh build
    echo "== the Debian package"
    scripts/build-deb.sh build-deb
    echo "== the same tests with AddressSanitizer and UndefinedBehaviorSanitizer"
    build build-asan -DCMAKE_BUILD_TYPE=Debug -DKELVANE_SANITIZE=ON
    (cd build-asan && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --output-on-failure -j "$jobs" --timeout 600)
    echo "== fuzzers"
    build build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVANE_FUZZ=ON -DKELVANE_TESTS=OFF \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
    scripts/run-fuzzers.sh build-fuzz
}

cmd=${1:-}
shift || true
case "$cmd" in
run)
    install_missing
    build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    runtime_dir
    case " $* " in *" --help "* | *" --version "*) exec "$here/build/app/kelvane" "$@" ;; esac
    if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
        echo "No display found: starting Kelvane under a virtual X server (xvfb-run)." >&2
        exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$here/build/app/kelvane" "$@"
    fi
    exec "$here/build/app/kelvane" "$@"
    ;;
test)
    install_missing
    run_tests
    echo "All tests passed."
    ;;
*)
    echo "usage: $0 run [ARGS...] | test" >&2
    exit 2
    ;;
esac
