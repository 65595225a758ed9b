#!/usr/bin/env bash
# Installs what the project needs on a fresh Debian machine: only the missing Debian packages
# (with at most one apt-get update) and the web interface's npm packages. Silent when
# everything is already there; safe to run again.
#
#   scripts/setup.sh [GROUP...]      groups: core fuzz web gui (default: core)
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A packages=(
  # libsimdjson-dev is for the reader benchmark only (a side-by-side figure); nothing else uses it.
  # libfontconfig-dev: the shell rules' test reads the font configuration they write with it.
  [core]="g++ cmake ninja-build pkg-config clang-format clang-tidy nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev libsimdjson-dev libbrotli-dev libfontconfig-dev python3"
  [fuzz]="clang libclang-rt-14-dev"
  [web]="chromium"
  # The desktop shell and its headless tests (Xvfb, WebDriver, keyring, fonts for Korean and emoji;
  # weston for a Wayland session, openbox for a window manager, x11-utils to read windows' state).
  # Never dbus-x11: GTK would autolaunch a session bus that outlives the application.
  [gui]="libwebkit2gtk-4.1-dev libayatana-appindicator3-dev libkeybinder-3.0-dev libsecret-1-dev libbrotli-dev xvfb xdotool webkit2gtk-driver gnome-keyring fonts-nanum fonts-noto-color-emoji libgl1-mesa-dri imagemagick libsecret-tools python3-gi gir1.2-gtk-3.0 xcompmgr weston openbox x11-utils"
)

groups=("$@")
[ ${#groups[@]} -gt 0 ] || groups=(core)

wanted=()
for group in "${groups[@]}"; do
  if [ -z "${packages[$group]+set}" ]; then
    echo "setup: unknown group '$group' (known: ${!packages[*]})" >&2
    exit 2
  fi
  wanted+=(${packages[$group]})
done

missing=()
for package in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$package")
done
# Node may come from another repository than Debian's: ask for it only when absent.
if [[ " ${groups[*]} " == *" web "* ]] && ! command -v npm >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# npm packages of the web interface, reinstalled only when the lock file changed.
if [[ " ${groups[*]} " == *" web "* ]] && [ -f web/package-lock.json ]; then
  stamp=web/node_modules/.ulvo-lock-stamp
  if [ ! -f "$stamp" ] || ! cmp -s web/package-lock.json "$stamp"; then
    echo "setup: installing npm packages of web/"
    npm ci --prefix web --no-audit --no-fund --loglevel=error >/dev/null
    cp web/package-lock.json "$stamp"
  fi
fi
