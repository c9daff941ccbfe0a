#!/usr/bin/env bash
# Start-up time and memory of the desktop program beside a bare WebKitGTK
# window (bench/bare_window.c, built here), run alternately under one Xvfb:
#   window  process start -> window mapped
#   paint   process start -> first frame showing the page's content
#   PSS     the program and all its WebKit processes, idle on the start screen
# Then what the hardware acceleration policy costs in drawing speed: the bare
# window scrolls a long page under each policy.
# Usage: bench/desktop_startup.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
runs=${2:-5}
program=$build/oakscribe
bare=$build/bench_bare_window
[ -x "$program" ] || { echo "no $program: run make first" >&2; exit 1; }
cc -O2 -o "$bare" bench/bare_window.c $(pkg-config --cflags --libs gtk+-3.0 webkit2gtk-4.1)

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
source tests/desktop/x_session.sh
start_x_session

descendants() {
  local pid
  for pid in $(ps -o pid= --ppid "$1"); do
    echo "$pid"
    descendants "$pid"
  done
}

pss_kb() {
  local total=0 pid kb
  for pid in "$1" $(descendants "$1"); do
    kb=$(awk '/^Pss:/ {print $2}' "/proc/$pid/smaps_rollup" 2>/dev/null || echo 0)
    total=$((total + ${kb:-0}))
  done
  echo "$total"
}

has_line() { grep -q "^$1" "$2"; }

# One start: prints "window_ms paint_ms pss_kb".
measure() {
  local out=$work/run.out start pid mapped painted pss
  : >"$out"
  start=$(date +%s%6N)
  env OAKSCRIBE_STARTUP_TIMING=1 "$@" >"$out" 2>/dev/null &
  pid=$!
  if ! wait_for 60 has_line oakscribe-first-paint "$out"; then
    kill "$pid"; wait "$pid" 2>/dev/null || true
    echo "no first paint from $*" >&2
    return 1
  fi
  sleep 3  # idle on the start screen
  pss=$(pss_kb "$pid")
  kill "$pid"; wait "$pid" 2>/dev/null || true
  mapped=$(awk '/^oakscribe-window-mapped/ {print $2}' "$out")
  painted=$(awk '/^oakscribe-first-paint/ {print $2}' "$out")
  echo "$(((mapped - start) / 1000)) $(((painted - start) / 1000)) $pss"
}

median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }

# Warm the page cache once for each, then alternate.
measure "$program" >/dev/null
measure "$bare" >/dev/null
: >"$work/oakscribe" ; : >"$work/bare" ; : >"$work/bare-never"
for i in $(seq "$runs"); do
  measure "$program" >>"$work/oakscribe"
  measure "$bare" >>"$work/bare"
  measure BARE_POLICY=never "$bare" >>"$work/bare-never"
done

summary() {
  local file=$work/$1
  printf '%-22s window %5s ms   paint %5s ms   PSS %6.1f MB\n' "$2" \
    "$(awk '{print $1}' "$file" | median)" "$(awk '{print $2}' "$file" | median)" \
    "$(awk '{print $3}' "$file" | median | awk '{print $1 / 1024}')"
}
echo "median of $runs runs"
summary oakscribe "oakscribe"
summary bare "bare window (default)"
summary bare-never "bare window (never)"
ours=$(awk '{print $3}' "$work/oakscribe" | median)
yard=$(awk '{print $3}' "$work/bare" | median)
awk -v a="$ours" -v b="$yard" 'BEGIN { printf "PSS ratio oakscribe / bare window: %.2f (target <= 1.15)\n", a / b }'
echo "targets: window <= 300 ms, paint <= 700 ms"

echo "scrolling 300 frames of a long page in the bare window:"
for policy in ondemand always never; do
  for i in $(seq "$runs"); do
    out=$work/scroll.out
    : >"$out"
    BARE_POLICY=$policy BARE_PAGE=scroll "$bare" >"$out" 2>/dev/null &
    pid=$!
    wait_for 300 has_line oakscribe-scroll "$out" || echo "oakscribe-scroll nan" >>"$out"
    kill "$pid"; wait "$pid" 2>/dev/null || true
    awk '/^oakscribe-scroll/ {print $2}' "$out"
  done | median | awk -v p="$policy" '{printf "  policy %-9s %7.1f ms (%.1f frames/s)\n", p, $1, 300000 / $1}'
done
