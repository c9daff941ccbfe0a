#!/usr/bin/env bash
# Takes the screenshot the AppStream metadata shows: the program under Xvfb
# with a small sample book open, saved as data/screenshots/main-window.png.
# Usage: take-screenshot.sh [BUILD_DIR]   (after `make backend`)
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(cd "${1:-build}" && pwd)/oakscribe
out=$PWD/data/screenshots/main-window.png
source tests/desktop/app_check.sh

start_x_session
book=$HOME/Documents/the-salt-road
make_book "$book" "The Salt Road"
cat >"$book/manuscript/chapter-01.md" <<'TEXT'
# The Ferry at Dawn

The ferry left at dawn, as it always had, with the tide already turning under its hull. Mara stood at the rail and counted the lamps along the harbour wall until the fog took them one by one.

Nobody on the crossing asked where she was going. That was the first kindness of the salt road: it carried you without questions, and it never looked back.

By the time the bell rang for the open water she had decided two things. She would not write to her brother until she reached the lighthouse, and she would not open the letter in her coat until she had somewhere to burn it.
TEXT
printf '# The Lighthouse Keeper\n\nThe keeper had not spoken to anyone in eleven days.\n' >"$book/manuscript/chapter-02.md"
printf '# Letters in the Stove\n\nThe stove took the first page without complaint.\n' >"$book/manuscript/chapter-03.md"

"$program" "$book" >"$work/app.out" 2>&1 &
app_pid=$!
wait_for 90 find_window || { echo "no window" >&2; exit 1; }
# Time for the book to open and the page to settle.
sleep 10
xdotool mousemove --window "$window" 1170 770
sleep 1
import -window "$window" "$work/shot.png"
convert "$work/shot.png" -strip -define png:compression-level=9 "$out"
echo "wrote $out ($(identify -format '%wx%h' "$out"), $(stat -c %s "$out") bytes)"
