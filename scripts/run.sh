#!/usr/bin/env bash
# Builds the application and runs it.
# Until the desktop window exists this runs the headless command runner, ulvo-invoke, with the
# given arguments (default: load_config, which prints the current settings).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh core
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target ulvo-invoke
if [ $# -eq 0 ]; then set -- load_config; fi
exec build/src/invoke/ulvo-invoke "$@"
