#!/usr/bin/env bash
# Runs a command with HOME and the working directory in a fresh temporary folder (removed
# afterwards), so a test never reads or writes the real home directory.
#   tests/support/in-temp-home.sh COMMAND [ARG...]
set -euo pipefail
work="$(mktemp -d "${TMPDIR:-/tmp}/ulvo-test-XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir "$work/home" "$work/cwd"
export HOME="$work/home"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME
cd "$work/cwd"
status=0
"$@" || status=$?
exit "$status"
