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
clang-format --dry-run --Werror "${files[@]}" 2>&1 | grep -E '^[^ ].*: (warning|error):' | cut -d: -f1 | sort -u |
    sed 's/^/not formatted: /' | tee /dev/stderr | grep -q . && exit 1
echo "format check: all ${#files[@]} files formatted"
