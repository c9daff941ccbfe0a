#!/usr/bin/env bash
# Starts the real desktop program under Xvfb and checks what a person would
# see: the window, its title and minimum size, a painted start screen, the
# bridge answering from the page (a project made through it), the menus and
# Ctrl+Q ending the program without losing what was just typed.
# Usage: smoke.sh PROGRAM ARTIFACT_DIR MENU_CHECK_PROGRAM
set -euo pipefail
program=$1
artifacts=$2
menu_check=$3
source "$(dirname "$0")/app_check.sh"

# 1. Without a display the shell cannot start: "Error: " on stderr, status 0.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work" "$program" >/dev/null 2>"$work/nodisplay.err" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status without a display"
grep -q '^Error: ' "$work/nodisplay.err" || fail "no 'Error: ' line without a display"

# 2. The program on a display of its own.
start_x_session || fail "no X session"

OAKSCRIBE_PAGE_PROBE="$(realpath "$(dirname "$0")")/bridge_check.js" "$program" >"$work/app.out" \
  2>"$work/app.err" &
app_pid=$!

wait_for 90 find_window || fail "no window appeared"
[ "$(xdotool getwindowname "$window")" = "Oakscribe" ] || fail "window title is not Oakscribe"

size() { xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
[ "$(size)" = "1180x780" ] || fail "window starts at $(size), not 1180x780"
xdotool windowsize "$window" 400 300
is_minimum() { [ "$(size)" = "900x600" ]; }
wait_for 10 is_minimum || fail "window resized below its minimum: $(size)"

# 3. The bridge: the page calls operations and the shell's clipboard while
# CreateProject waits on its folder dialog.
bridge_reported() { grep -q '^oakscribe-bridge ' "$work/app.out"; }
wait_for 90 bridge_reported || fail "the page reported no bridge results"
sed -n 's/^oakscribe-bridge //p' "$work/app.out" >"$work/bridge.json"
node - "$work/bridge.json" <<'JS' || fail "bridge results differ"
const fs = require("fs");
const { results: got, createStillWaiting } = JSON.parse(fs.readFileSync(process.argv[2], "utf8"));
const want = [
  { op: "SupportURL", ok: true },
  { op: "TipProducts", ok: true, payload: [] },
  { op: "Tip", ok: false, payload: "tips are not available in this version" },
  { op: "Tip", ok: false, payload: "the arguments must be a JSON array" },
  { op: "NoSuchOperation", ok: false, payload: 'unknown operation "NoSuchOperation"' },
  { op: null, ok: false, payload: "the call names no operation" },
  { op: "shell.setClipboard", ok: true, payload: true },
];
let bad = got.length !== want.length;
want.forEach((w, i) => {
  const g = got[i] ?? {};
  const same = g.op === w.op && g.ok === w.ok &&
    ("payload" in w ? JSON.stringify(g.payload) === JSON.stringify(w.payload) : typeof g.payload === "string");
  if (!same) { bad = true; console.error("  call", i, "got", JSON.stringify(g), "want", JSON.stringify(w)); }
});
if (createStillWaiting !== true) { bad = true; console.error("  CreateProject settled before its dialog was answered"); }
process.exit(bad ? 1 : 0);
JS
clipboard=$(xclip -o -selection clipboard 2>/dev/null || true)
[ "$clipboard" = "oakscribe bridge check" ] || fail "clipboard holds '$clipboard'"

# The folder dialog, answered with the books folder: the project is made
# there, and a chapter written through the bridge is on disk byte for byte.
books=$HOME/Documents
mkdir -p "$books"
dialog=""
dialog_titled() {
  dialog=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1)
  [ -n "$dialog" ]
}
wait_for 60 dialog_titled "Choose where to create your project" || fail "no folder dialog for CreateProject"
xdotool windowfocus --sync "$dialog"
xdotool key ctrl+l type --delay 20 "$books/"
confirm_until_closed "Choose where to create your project" || fail "the folder dialog did not close"
project_reported() { grep -q '^oakscribe-project ' "$work/app.out"; }
wait_for 60 project_reported || fail "the page reported no project"
sed -n 's/^oakscribe-project //p' "$work/app.out" >"$work/project.json"
node - "$work/project.json" "$books/smoke-book" <<'JS' || fail "project round trip differs"
const fs = require("fs");
const got = JSON.parse(fs.readFileSync(process.argv[2], "utf8"));
const folder = process.argv[3];
const problems = [];
const expect = (what, ok) => { if (!ok) problems.push(what); };
const { project, text, written, read, listed } = got;
expect("CreateProject resolves with the new folder",
  project.ok && project.payload.path === folder && project.payload.meta.name === "Smoke Book");
expect("WriteChapter resolves with a stamp for that write",
  written?.ok && typeof written.payload === "string" && written.payload !== "");
expect("ReadChapter gives the text back unchanged", read?.ok && read.payload === text);
expect("the chapter file holds the text",
  fs.readFileSync(`${folder}/manuscript/chapter-01.md`, "utf8") === text);
const chapter = listed?.ok && listed.payload.length === 1 && listed.payload[0];
expect("ListChapters lists the chapter with its title",
  chapter && chapter.filename === "chapter-01.md" && chapter.title === "A \u201cquoted\u201d chapter" &&
  Number.isInteger(chapter.wordCount));
if (problems.length) { console.error("  " + problems.join("\n  ") + "\n  got " + JSON.stringify(got)); }
process.exit(problems.length ? 1 : 0);
JS

# 4. The page rendered: below the menu bar the theme background (within a few
# shades, the start screen has a soft glow) dominates and some text stands
# out from it.
shot=$artifacts/desktop-smoke.png
page_painted() {
  import -window "$window" "$shot" 2>/dev/null || return 1
  local page=$work/page.png
  convert "$shot" -crop +0+40 +repage "$page"
  background=$(convert "$page" -fuzz 3% -fill black +opaque '#111113' -fill white -opaque '#111113' \
    -format '%[fx:mean]' info:)
  text=$(convert "$page" -colorspace Gray -threshold 50% -format '%[fx:mean]' info:)
  awk -v b="$background" -v t="$text" 'BEGIN { exit !(b > 0.6 && t > 0.0005) }'
}
wait_for 90 page_painted || fail "page not painted (background $background, text $text; see $shot)"

# 5. Exactly three menus: the application menu, "Edit" and an empty "View".
"$menu_check" >"$work/menus.txt" 2>"$work/menus.err" || fail "the menu check did not run"
tab=$'\t'
cat >"$work/menus.want" <<EOF
Oakscribe
  Hide Oakscribe
  Hide Others
  Show All
  -
  Quit Oakscribe$tab<Primary>q
Edit
  Undo$tab<Primary>z
  Redo$tab<Primary><Shift>z
  -
  Cut$tab<Primary>x
  Copy$tab<Primary>c
  Paste$tab<Primary>v
  Paste and Match Style$tab<Primary><Shift>v
  Delete${tab}Delete
  Select All$tab<Primary>a
  -
  Speech
    Start Speaking
    Stop Speaking
View
EOF
diff -u "$work/menus.want" "$work/menus.txt" >&2 || fail "the menu bar differs"

# 6. Quitting keeps a line typed a moment before. The new project opens from
# the start screen with its chapter in the editor; once a first word typed
# there has been autosaved (the editor is ready), a line is typed and Ctrl+Q
# follows within the autosave delay. The program ends with status 0 and the
# line is in the chapter file.
chapter=$books/smoke-book/manuscript/chapter-01.md
xdotool windowfocus --sync "$window" 2>/dev/null || true
# "Open Project" is the start screen's second button.
xdotool key Tab Tab Return
wait_for 60 dialog_titled "Open a project folder" || fail "no folder dialog for Open Project"
xdotool windowfocus --sync "$dialog"
# The chooser opens on its recent files, where a typed folder cannot be
# chosen; from the home folder it can.
xdotool key alt+Home ctrl+l type --delay 20 "$books/smoke-book/"
confirm_until_closed "Open a project folder" || fail "the Open Project dialog did not close"
wait_for 60 typed_into_chapter "$window" "$chapter" Lantern ||
  fail "nothing typed into the chapter was autosaved"
line="Quitting keeps this line."
xdotool key Return type --delay 20 "$line"
xdotool key ctrl+q
exited() { ! kill -0 "$app_pid" 2>/dev/null; }
wait_for 20 exited || fail "Ctrl+Q did not quit"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "exit status $status after Ctrl+Q"
grep -qF "$line" "$chapter" || fail "the line typed before Ctrl+Q is not in the chapter: $(cat "$chapter")"
echo "desktop smoke: ok (screenshot $shot)"
