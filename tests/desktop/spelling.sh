#!/usr/bin/env bash
# Spelling checked out of the box, with the user's language and without one:
# under an English locale and under the C locale the program checks with the
# installed English dictionary, misspelled words typed into a chapter get
# the engine's underline, and right-clicking one offers its suggestions.
# Usage: spelling.sh PROGRAM
set -euo pipefail
program=$1
source "$(dirname "$0")/app_check.sh"
start_x_session || fail "no X session"

# The pixels of the spelling underline (a red wave, blended into the dark
# page) in a screenshot, white on black, below the menu bar.
marks() {
  convert "$1" -crop +0+40 +repage -fuzz 20% -fill black +opaque '#a00607' \
    -fill white -opaque '#a00607' "$2"
}
mark_count() { convert "$1" -format '%[fx:round(mean*w*h)]' info:; }

check_locale() {
  local locale=$1 book=$HOME/Documents/book-${1%%.*}
  make_book "$book" "Spelling"
  local chapter=$book/manuscript/chapter-01.md
  env LANG="$locale" LC_ALL= LANGUAGE= OAKSCRIBE_SPELLING_REPORT=1 "$program" "$book" \
    >"$work/app.out" 2>"$work/app.err" &
  app_pid=$!
  wait_for 90 find_window || fail "$locale: no window appeared"
  wait_for 90 typed_into_chapter "$window" "$chapter" Lantern || fail "$locale: the book did not open"
  languages=$(sed -n 's/^oakscribe-spelling //p' "$work/app.out")
  [[ "$languages" == *'"en_US"'* ]] || fail "$locale: spelling checks with $languages"

  import -window "$window" "$work/before.png"
  marks "$work/before.png" "$work/before-marks.png"
  xdotool type --delay 30 " Teh writter wnet today. "
  # The underline is drawn once the words are checked.
  underlined() {
    import -window "$window" "$work/after.png" 2>/dev/null || return 1
    marks "$work/after.png" "$work/marks.png"
    [ "$(mark_count "$work/marks.png")" -gt "$(mark_count "$work/before-marks.png")" ]
  }
  wait_for 30 underlined || fail "$locale: no misspelled word is underlined"

  # Right-click the middle of the underlined words, "writter": the engine's
  # suggestions are in the menu.
  sleep 2
  underlined || fail "$locale: the underline went away"
  read -r x y width < <(convert "$work/marks.png" -trim -format '%X %Y %w\n' info: | tr -d '+')
  xdotool mousemove --window "$window" $((x + width / 2)) $((y + 40 - 6)) click 3
  menu_shown() { grep -q '^oakscribe-context-menu ' "$work/app.out"; }
  wait_for 20 menu_shown || fail "$locale: no context menu"
  menu=$(sed -n 's/^oakscribe-context-menu //p' "$work/app.out" | tail -n1)
  [[ "$menu" == '[{"guess":true,"label":"writer"}'* ]] || fail "$locale: the menu offers $menu"
  xdotool key Escape
  xdotool key ctrl+q
  wait_for 20 bash -c "! kill -0 $app_pid 2>/dev/null" || fail "$locale: Ctrl+Q did not quit"
  app_pid=""
}

check_locale C.UTF-8
check_locale en_US.UTF-8
echo "desktop spelling: ok"
