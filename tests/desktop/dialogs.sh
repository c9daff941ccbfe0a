#!/usr/bin/env bash
# The desktop's dialogs opened from a worker thread, as operations open them,
# and answered in the real GTK dialogs: a save accepted with its default
# name, a folder dialog cancelled, a file typed into the open dialog.
# Usage: dialogs.sh DIALOG_CHECK_PROGRAM
set -euo pipefail
program=$1
source "$(dirname "$0")/app_check.sh"
start_x_session || fail "no X session"
mkdir -p "$work/cwd" "$work/maps"
: >"$work/maps/river.png"

(cd "$work/cwd" && exec "$program") >"$work/app.out" 2>"$work/app.err" &
app_pid=$!

# Waits for the dialog titled $1, focuses it and presses the keys after it.
answer() {
  local title=$1 dialog=""
  shift
  shown() {
    dialog=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n1)
    [ -n "$dialog" ]
  }
  wait_for 60 shown || fail "no dialog \"$title\""
  xdotool windowfocus --sync "$dialog"
  "$@"
}
answered() { grep -q "^$1: " "$work/app.out"; }
expect() {
  wait_for 30 answered "$1" || fail "no answer from the $1 dialog"
  local got
  got=$(sed -n "s/^$1: //p" "$work/app.out")
  [ "$got" = "$2" ] || fail "$1 dialog answered '$got', not '$2'"
}

expect "main loop" "error a dialog cannot be awaited on the main loop"
answer "Export Manuscript" xdotool key Return
expect save "$work/cwd/book.md"
answer "Open Project" xdotool key Escape
expect folder ""
answer "Import Map" xdotool key ctrl+l type --delay 20 "$work/maps/river.png"
confirm_until_closed "Import Map" || fail "the open dialog did not close"
expect open "$work/maps/river.png"
wait_for 30 bash -c "! kill -0 $app_pid 2>/dev/null" || fail "the check did not finish"
echo "desktop dialogs: ok"
