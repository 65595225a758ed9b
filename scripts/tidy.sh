#!/usr/bin/env bash
# clang-tidy over the C++ sources of src/, in parallel, with the flags of a configured build (its
# compile_commands.json); .clang-tidy makes every finding an error, so any finding fails the run.
#   scripts/tidy.sh [BUILD_DIR [JOBS]]      default: build, one job per processor
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
jobs=${2:-$(nproc)}
[ -f "$build/compile_commands.json" ] || { echo "tidy: no $build/compile_commands.json" >&2; exit 2; }
# GCC's warning flags that clang does not know are not findings.
exec run-clang-tidy -p "$build" -j "$jobs" -quiet -extra-arg=-Wno-unknown-warning-option \
  "^$PWD/src/"
