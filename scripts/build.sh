#!/usr/bin/env bash
# The one build that scripts/run.sh and scripts/test.sh share (same folder, same options), so
# running the tests after the application, or the other way round, rebuilds nothing twice.
#   scripts/build.sh [TARGET...]     default: everything
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh core web gui
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DULVO_WERROR=ON >/dev/null
if [ $# -gt 0 ]; then
  cmake --build build --target "$@"
else
  cmake --build build
fi
