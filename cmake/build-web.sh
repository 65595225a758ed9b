#!/usr/bin/env bash
# Builds the web interface into $1 for embedding; installs its npm packages first when missing.
set -euo pipefail
outdir="$1"
web="$(cd "$(dirname "${BASH_SOURCE[0]}")/../web" && pwd)"
cd "$web"
if [ ! -x node_modules/.bin/vite ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
node_modules/.bin/vite build --logLevel warn --outDir "$outdir" --emptyOutDir
