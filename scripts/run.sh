#!/usr/bin/env bash
# Builds the desktop application and runs it. When nothing listens on 127.0.0.1:8000, the
# stand-in local backend is started first and stopped again when the application exits.
#   scripts/run.sh [--automation]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh core web gui
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target ulvo-vexil

backend=""
if ! (exec 3<>/dev/tcp/127.0.0.1/8000) 2>/dev/null; then
  node standins/backend/server.mjs --port 8000 &
  backend=$!
  trap 'kill "$backend" 2>/dev/null || true' EXIT
fi
status=0
build/src/main/ulvo-vexil "$@" || status=$?
exit "$status"
