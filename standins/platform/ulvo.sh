#!/bin/sh
# Launcher of the stand-in platform: subcommands stream and patch, handled by scripts/launcher.py.
exec python3 "$(dirname "$0")/scripts/launcher.py" "$@"
