#!/usr/bin/env bash
# A long chapter edited in the real window, where its lines are shown in
# several blocks: two lines joined and split again across a block's edge, a
# selection over an edge typed over and taken back with Undo, words added at
# the end. After Ctrl+Q the chapter file holds exactly the text as edited.
# Usage: long_chapter.sh PROGRAM
set -euo pipefail
program=$1
source "$(dirname "$0")/app_check.sh"
start_x_session || fail "no X session"

book=$HOME/Documents/long
make_book "$book" "Long"
chapter=$book/manuscript/chapter-01.md
lines=()
for n in $(seq 0 199); do lines+=("Line $n."); done
{ printf '# Chapter 1\n\n'; printf '%s\n' "${lines[@]}"; } >"$chapter"

"$program" "$book" >"$work/app.out" 2>"$work/app.err" &
app_pid=$!
wait_for 90 find_window || fail "no window appeared"
# Typed on the empty line after the last line feed.
wait_for 90 typed_into_chapter "$window" "$chapter" Lantern || fail "the book did not open"

# The caret at the start of line $1, from the top; the lines are short
# enough never to wrap.
to_line() {
  xdotool key ctrl+Home
  [ "$1" -eq 0 ] || xdotool key --delay 20 --repeat "$1" Down
  sleep 0.3
}
# Line 64 starts the second block: joined to line 63, split again after a "+".
to_line 64
xdotool key BackSpace type "+"
xdotool key Return
lines[63]="Line 63.+"
sleep 0.5
# Lines 60 to 69 selected over that edge, typed over, and taken back.
to_line 60
xdotool key --delay 20 --repeat 10 shift+Down
xdotool type "X"
sleep 0.5
xdotool key ctrl+z
sleep 0.5
xdotool key ctrl+End
xdotool type --delay 20 " at the end."
sleep 0.5
xdotool key ctrl+q
wait_for 20 bash -c "! kill -0 $app_pid 2>/dev/null" || fail "Ctrl+Q did not quit"
app_pid=""

{ printf '# Chapter 1\n\n'; printf '%s\n' "${lines[@]}"; printf ' Lantern at the end.'; } >"$work/want.md"
diff -u "$work/want.md" "$chapter" >&2 || fail "the chapter file is not the text as edited"
echo "desktop long chapter: ok"
