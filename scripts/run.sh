#!/usr/bin/env bash
# Builds the application and runs it.
# Until the desktop window exists this runs the record reader's benchmark, the one program
# of the build that shows the core at work.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh core
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
exec build/tests/bench/bench_record_reader "$@"
