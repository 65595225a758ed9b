#!/usr/bin/env bash
# Starts the built desktop application with the stand-ins of what lies outside it, as
# scripts/run.sh does once it has built it:
# - the local backend (standins/backend) on 127.0.0.1:8000 when nothing listens there, keeping
#   its accounts in the user's data folder; it is stopped again when the application ends;
# - the Python platform and launcher script (standins/platform), laid out in build/run/platform
#   with the application working in its desktop/ folder, so that every command that starts the
#   platform finds it; $HOME/Documents/ULVO/Vexil/ulvo-platform is linked there when absent;
# - python3.12: where the machine has none that runs, the application alone gets python3 under
#   that name (build/run/bin first on its PATH).
# Without a graphical session it starts nothing and says how to get one.
#   scripts/launch.sh [APPLICATION ARGUMENTS...]      ULVO_APP: another build of the application
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
app="${ULVO_APP:-$repo/build/src/main/ulvo-vexil}"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<TEXT
run: no graphical session (neither DISPLAY nor WAYLAND_DISPLAY is set), so the application was
not started. ULVO Vexil is a desktop application: start it from a desktop session, or without
a screen under a virtual X server and a private session bus:
  xvfb-run -a dbus-run-session -- scripts/run.sh
TEXT
  exit 1
fi
if [ ! -x "$app" ]; then
  echo "run: $app is not built (scripts/run.sh builds it)" >&2
  exit 1
fi

run="$repo/build/run"
platform="$run/platform"
mkdir -p "$platform/desktop" "$run/bin"
for entry in src scripts ulvo.sh; do
  ln -sfn "$repo/standins/platform/$entry" "$platform/$entry"
done
# The developer tools import src.cli.main from the application's own working directory.
ln -sfn ../src "$platform/desktop/src"

if [ -n "${HOME:-}" ]; then
  root="$HOME/Documents/ULVO/Vexil/ulvo-platform"
  if [ ! -e "$root" ] && [ ! -L "$root" ]; then
    mkdir -p "$(dirname "$root")"
    ln -s "$platform" "$root"
    echo "run: $root now links to the stand-in platform ($platform)"
  fi
fi

child_path="$PATH"
if ! python3.12 -c '' >/dev/null 2>&1; then
  if python="$(python3 -c 'import sys; print(sys.executable)' 2>/dev/null)" && [ -n "$python" ]; then
    ln -sfn "$python" "$run/bin/python3.12"
    child_path="$run/bin:$PATH"
    echo "run: no working python3.12 here; the application runs $python under that name"
  else
    echo "run: neither python3.12 nor python3 runs here; platform commands will fail to start" >&2
  fi
fi

backend=""
app_pid=""
stop() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; fi
  if [ -n "$backend" ]; then kill "$backend" 2>/dev/null || true; fi
}
trap stop EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

listening() { (exec 3<>/dev/tcp/127.0.0.1/8000) 2>/dev/null; }
if ! listening; then
  node "$repo/standins/backend/server.mjs" --port 8000 &
  backend=$!
  deadline=$((SECONDS + 15))
  until listening; do
    if ! kill -0 "$backend" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
      echo "run: the stand-in backend did not start; signing in will fail" >&2
      break
    fi
    sleep 0.1
  done
fi

cd "$platform/desktop"
# In the background, so that a TERM reaching this script stops the application and the backend;
# standard input stays the application's own.
PATH="$child_path" "$app" "$@" <&0 &
app_pid=$!
status=0
wait "$app_pid" || status=$?
app_pid=""
exit "$status"
