#!/usr/bin/env bash
# Checks that clang-format (with the tree's .clang-format) would change no C++ file, and lists
# the files it would change. With --fix it formats them in place instead.
#   scripts/check-format.sh [--fix]
# The formatter is clang-format 14 (Debian 12's); another version may format differently, so
# CLANG_FORMAT may name the binary to use.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ROOT"

fix=0
case "${1:-}" in
    "") ;;
    --fix) fix=1 ;;
    *) echo "usage: $0 [--fix]" >&2; exit 2 ;;
esac

if [ -z "${CLANG_FORMAT:-}" ]; then
    CLANG_FORMAT=clang-format
    command -v clang-format-14 >/dev/null && CLANG_FORMAT=clang-format-14
fi
command -v "$CLANG_FORMAT" >/dev/null || { echo "check-format: $CLANG_FORMAT not found" >&2; exit 2; }

# The C++ sources of the checkout, tracked or new; out/ and other ignored files are not ours.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' | sort -u)
else
    mapfile -t files < <(find . -path ./out -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print | sort)
fi
[ ${#files[@]} -gt 0 ] || exit 0

if [ $fix -eq 1 ]; then
    "$CLANG_FORMAT" -i --style=file "${files[@]}"
    exit 0
fi

changed=()
for f in "${files[@]}"; do
    [ -f "$f" ] || continue   # deleted but not yet staged
    "$CLANG_FORMAT" --style=file "$f" | cmp -s - "$f" || changed+=("$f")
done
if [ ${#changed[@]} -gt 0 ]; then
    echo "check-format: clang-format would change these files (run scripts/check-format.sh --fix):" >&2
    printf '  %s\n' "${changed[@]}" >&2
    exit 1
fi
