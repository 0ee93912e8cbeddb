#!/usr/bin/env bash
# Runs every fuzz target in BUILD_DIR briefly, seeded from its corpus folder
# (tests/fuzz/corpus/NAME when it exists). The emulator fuzzer runs longest.
set -euo pipefail
dir=${1:?build directory}
root=$(cd "$(dirname "$0")/.." && pwd)
found=0
while IFS= read -r -d '' bin; do
    name=$(basename "$bin")
    found=1
    seconds=${FUZZ_SECONDS:-20}
    [[ "$name" == *video* || "$name" == *emulator* ]] && seconds=${FUZZ_SECONDS_EMULATOR:-60}
    work=$(mktemp -d)
    seeds=()
    [[ -d "$root/tests/fuzz/corpus/$name" ]] && seeds+=("$root/tests/fuzz/corpus/$name")
    echo "-- $name for ${seconds}s"
    ASAN_OPTIONS=detect_leaks=0 "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=0 "$work" "${seeds[@]}" > "$work.log" 2>&1 || {
        tail -50 "$work.log"
        echo "fuzzer $name found a problem" >&2
        exit 1
    }
    rm -rf "$work" "$work.log"
done < <(find "$dir" -type f -executable -name 'fuzz_*' -print0)
[[ $found == 1 ]] || echo "(no fuzz targets built)"
