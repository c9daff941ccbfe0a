#!/usr/bin/env bash
# A jump from the project search in the real window: it lands on the word
# deep in a chapter that was not open, selected, so that typing replaces it
# (WebKit types elsewhere than a selection made in lines not laid out yet);
# F3 goes on to the next match. After Ctrl+Q the chapter file holds the text
# with exactly those two words replaced.
# Usage: landing.sh PROGRAM
set -euo pipefail
program=$1
source "$(dirname "$0")/app_check.sh"
start_x_session || fail "no X session"

book=$HOME/Documents/landing
make_book "$book" "Landing"
chapter=$book/manuscript/chapter-02.md
# 5,000 words in paragraphs of fifty; the 4,000th is $1 and the 4,500th $2.
prose() {
  local i
  for i in $(seq 1 5000); do
    case $i in 4000) printf '%s' "$1" ;; 4500) printf '%s' "$2" ;; *) printf 'the' ;; esac
    if [ $((i % 50)) -ne 0 ]; then printf ' '; elif [ "$i" -lt 5000 ]; then printf '\n\n'; fi
  done
}
{ printf '# Harbour\n\n'; prose lighthouse lighthouse; } >"$chapter"
{ printf '# Harbour\n\n'; prose beacon lamp; } >"$work/want.md"

"$program" "$book" >"$work/app.out" 2>"$work/app.err" &
app_pid=$!
wait_for 90 find_window || fail "no window appeared"
wait_for 90 typed_into_chapter "$window" "$book/manuscript/chapter-01.md" Ferry || fail "the book did not open"

xdotool key ctrl+f
sleep 1
xdotool type --delay 30 "lighthouse"
sleep 3
xdotool key Return
sleep 3
xdotool type --delay 30 "beacon"
xdotool key F3
sleep 1
xdotool type --delay 30 "lamp"
sleep 1
xdotool key ctrl+q
wait_for 20 bash -c "! kill -0 $app_pid 2>/dev/null" || fail "Ctrl+Q did not quit"
app_pid=""

diff -u "$work/want.md" "$chapter" >&2 || fail "typing after the jump and after F3 did not replace the matches"
echo "desktop landing: ok"
