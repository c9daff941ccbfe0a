#!/usr/bin/env bash
# Every suite: the backend (under sanitizers) and the desktop checks through
# ctest, then the interface's unit and browser suites.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
status=0
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" || status=1
(cd frontend && npm run --silent test) || status=1
build_dir=$(cd "$build" && pwd)
(cd frontend && OAKSCRIBE_BUILD_DIR="$build_dir" npm run --silent e2e) || status=1
exit $status
