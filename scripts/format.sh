#!/usr/bin/env bash
# Formats the tracked C and C++ sources with .clang-format, or with --check only reports the
# files that differ from it (what CI runs; exit status 1 then).
#   scripts/format.sh [--check]
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp')
if [ ${#files[@]} -eq 0 ]; then
  echo "format: no tracked C or C++ sources found (is this a git checkout?)" >&2
  exit 1
fi
if [ "${1:-}" = "--check" ]; then
  exec clang-format --dry-run -Werror "${files[@]}"
fi
exec clang-format -i "${files[@]}"
