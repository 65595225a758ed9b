#!/usr/bin/env bash
# Builds everything and runs every test; then builds the core and the shell's GTK-free rules with
# AddressSanitizer and UBSan (folder build-sanitized, without the GTK half of the shell) and runs
# their unit and integration tests again there. The output ends with ctest's summary of that
# second run.
#   scripts/test.sh                       everything
#   scripts/test.sh [ctest arguments...]  only the tests of the main build they select, e.g. -L unit
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
if [ $# -gt 0 ]; then
  exec ctest --test-dir build --output-on-failure -j"$(nproc)" "$@"
fi

status=0
ctest --test-dir build --output-on-failure -j"$(nproc)" || status=$?
cmake -S . -B build-sanitized -G Ninja -DCMAKE_BUILD_TYPE=Debug -DULVO_WERROR=ON \
  -DULVO_SANITIZE=ON -DULVO_BUILD_GUI=OFF -DULVO_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-sanitized
ctest --test-dir build-sanitized --output-on-failure -j"$(nproc)" -L 'unit|integration' ||
  status=$?
exit "$status"
