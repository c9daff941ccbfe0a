#!/usr/bin/env bash
# Starts the desktop program, or the dev server where there is no window yet.
set -euo pipefail
build=${1:-build}
if [ -x "$build/oakscribe" ]; then
  exec "$build/oakscribe"
fi
exec "$build/oakscribe-devserver"
