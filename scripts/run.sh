#!/usr/bin/env bash
# Starts the desktop program, or the dev server where there is no window yet.
set -euo pipefail
build=${1:-build}
if [ -x "$build/oakscribe" ]; then
  exec "$build/oakscribe"
fi
echo "No desktop program in $build: starting the dev server instead."
echo "Open the address on the next line in a browser; Ctrl+C stops the server."
exec "$build/oakscribe-devserver"
