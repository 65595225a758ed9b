#!/usr/bin/env bash
# Builds the desktop application (in the build scripts/test.sh uses too) and starts it with the
# stand-ins of what lies outside it (scripts/launch.sh says how).
#   scripts/run.sh [--automation]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh ulvo-vexil
exec scripts/launch.sh "$@"
