#!/usr/bin/env bash
# Runs a command as the GUI tests need it: a private X server (Xvfb, no window manager), a private
# D-Bus session with an unlocked gnome-keyring, and HOME and XDG_RUNTIME_DIR in a fresh temporary
# folder that is removed afterwards. The real home directory is never touched.
#
#   tests/gui/run-in-session.sh COMMAND [ARG...]
set -euo pipefail

if [ -z "${ULVO_GUI_SESSION:-}" ]; then
  work="$(mktemp -d "${TMPDIR:-/tmp}/ulvo-gui-XXXXXX")"
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/home" "$work/run"
  chmod 700 "$work/run"
  export ULVO_GUI_SESSION="$work"
  export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
  unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME DBUS_SESSION_BUS_ADDRESS DISPLAY
  # Not exec: the trap removes the folder once the session has ended.
  status=0
  # ULVO_GUI_SCREEN: the screen's size and depth, for the tests of a small screen. -noreset: by
  # default the server resets whenever its last client leaves, and a client connecting meanwhile
  # (a window manager, xdotool, the application) cannot open the display; a desktop's server never
  # loses its last client while a session runs.
  xvfb-run -a -s "-screen 0 ${ULVO_GUI_SCREEN:-1280x800x24} -noreset" dbus-run-session -- "$0" "$@" ||
    status=$?
  exit "$status"
fi

# Inside the session. The keyring runs in the foreground as our child so that it ends with us;
# --unlock creates and unlocks the login collection with this password.
printf %s "ulvo-test-keyring" | gnome-keyring-daemon --foreground --unlock --components=secrets \
  >"$ULVO_GUI_SESSION/keyring.log" 2>&1 &
keyring=$!
trap 'kill "$keyring" 2>/dev/null || true' EXIT
deadline=$((SECONDS + 20))
until gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner org.freedesktop.secrets 2>/dev/null | grep -q true; do
  if [ "$SECONDS" -ge "$deadline" ] || ! kill -0 "$keyring" 2>/dev/null; then
    echo "run-in-session: the keyring did not start" >&2
    cat "$ULVO_GUI_SESSION/keyring.log" >&2
    exit 1
  fi
  sleep 0.05
done

# No accessibility bus: its daemons would only add noise and processes to the session.
export NO_AT_BRIDGE=1
status=0
"$@" || status=$?
exit "$status"
