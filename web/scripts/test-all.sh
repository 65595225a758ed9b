#!/usr/bin/env bash
# Web interface checks in order: build, component tests, then page tests in Chromium against the
# built page and the stand-in backend, each on a free loopback port. Cleans up what it started.
set -euo pipefail

web="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
repo="$(dirname "$web")"
cd "$web"

if [ ! -d node_modules ]; then
  npm ci --no-audit --no-fund
fi
if [ ! -x "${CHROMIUM_PATH:-/usr/bin/chromium}" ]; then
  echo "test-all: Chromium not found at ${CHROMIUM_PATH:-/usr/bin/chromium} (Debian package: chromium)" >&2
  exit 1
fi

work="$(mktemp -d)"
cleanup() {
  # start_server runs in a command substitution, so the ids come back through files.
  for file in "$work"/*.pid; do
    [ -e "$file" ] || continue
    kill "$(cat "$file")" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

# Starts a server that prints "... listening on URL" first; echoes the URL once it has.
start_server() {
  local log="$1"; shift
  "$@" >"$log" 2>&1 &
  local pid="$!" deadline=$((SECONDS + 20)) url=""
  echo "$pid" >"$log.pid"
  while [ -z "$url" ]; do
    url="$(grep -om1 'listening on http://127\.0\.0\.1:[0-9]*' "$log" | sed 's/listening on //' || true)"
    if [ -n "$url" ]; then break; fi
    if ! kill -0 "$pid" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
      echo "test-all: server did not start: $*" >&2
      cat "$log" >&2
      return 1
    fi
    sleep 0.1
  done
  echo "$url"
}

echo "== build"
npm run build

echo "== component tests"
npm test

echo "== page tests"
ULVO_E2E_BACKEND_URL="$(start_server "$work/backend" node "$repo/standins/backend/server.mjs" --port 0 --memory)"
ULVO_E2E_PAGE_URL="$(start_server "$work/dist" node scripts/serve-dist.mjs --port 0)"
export ULVO_E2E_BACKEND_URL ULVO_E2E_PAGE_URL
npm run e2e
