#!/usr/bin/env bash
# Every C++ file of the tree is as the checked-in .clang-format lays it out.
# usage: scripts/format-check.sh [--fix]
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [[ "${1:-}" == "--fix" ]]; then
    clang-format -i "${files[@]}"
    exit 0
fi
bad=$(clang-format --dry-run "${files[@]}" 2>&1 | grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' |
    cut -d: -f1 | sort -u || true)
if [[ -n "$bad" ]]; then
    sed 's/^/not formatted: /' <<<"$bad" >&2
    echo "run scripts/format-check.sh --fix" >&2
    exit 1
fi
echo "format check: all ${#files[@]} files formatted"
