#!/usr/bin/env bash
# Typing in the desktop program's own window: a book of one chapter of N
# words opened through the folder dialog, sentence dimming and typewriter
# scrolling on (with the dimmed title and hidden word count, as in focus
# mode), 100 keys sent by xdotool at 25 per second into the middle and at the
# end of the chapter. Per row: key -> next frame (from the page taking the key
# to the first task after the next frame), median and p95, and how far
# behind the page is after the last key (its frame done, less the moment the
# last key was sent), and the processor time spent per key. The yardsticks
# replace the page in the same window and are typed into the same way: a bare
# text field of 500 words, and for each size a bare editable element holding
# the words as the body field does. Opening is timed against that element's
# time to show the same words, and against reading and splitting the file.
# Saving is timed from outside: from the last key at the end of the chapter
# until its file holds every key, less the autosave's pause, and set against
# the same figure at 500 words.
# Usage: bench/desktop_typing.sh [BUILD_DIR] [WORDS...]   (default 500 5000 20000 100000)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
shift || true
sizes=("$@")
[ "${#sizes[@]}" -gt 0 ] || sizes=(500 5000 20000 100000)
program=$build/oakscribe
keys=${KEYS:-100}
[ -x "$program" ] || { echo "no $program: run make first" >&2; exit 1; }

source tests/desktop/app_check.sh
start_x_session

# The page's probe for a setting ("1", "bare:N" or "editable:N"), as a file
# for OAKSCRIBE_PAGE_PROBE.
typing_probe() {
  local file=$work/probe-${1//[:\/]/-}.js
  printf '%s("%s");\n' "$(cat bench/typing_probe.js)" "$1" >"$file"
  echo "$file"
}

# A book of a short first chapter and a second one of $2 words of prose:
# sentences of 8 to 20 words, paragraphs of six sentences, a blank line
# between paragraphs.
make_book() {
  local folder=$1 words=$2
  mkdir -p "$folder/manuscript"
  cat >"$folder/project.json" <<JSON
{"name": "Typing $words", "createdAt": "2026-01-01T00:00:00Z", "updatedAt": "2026-01-01T00:00:00Z",
 "focus": {"dimSentencesAlways": true, "typewriterAlways": true, "dimTitleAlways": true, "hideWordCountAlways": true},
 "manuscriptFormat": "md"}
JSON
  printf '# Prelude\n\nA short beginning.\n' >"$folder/manuscript/chapter-01.md"
  awk -v words="$words" 'BEGIN {
    n = split("the quiet house stood at edge of a long field where wind moved through grass and light fell slow she said nothing for while then turned toward door his hands were cold morning came late", v, " ")
    printf "# Chapter 2\n\n"
    for (written = 0; written < words; s++) {
      len = 8 + (s * 7) % 13; if (len > words - written) len = words - written
      for (i = 0; i < len; i++) {
        w = v[(written + i * 11 + s) % n + 1]
        if (i == 0) w = toupper(substr(w, 1, 1)) substr(w, 2)
        printf "%s%s", w, (i < len - 1 ? " " : (s % 9 == 4 ? "?" : "."))
      }
      written += len
      if (written >= words) break
      printf "%s", (s % 6 == 5 ? "\n\n" : " ")
    }
  }' >"$folder/manuscript/chapter-02.md"
}

# Watches $1 in the background until it is $2 bytes long, and then writes
# the moment (milliseconds since the epoch) to $3. The file is replaced
# whole by each save, so its folder is watched as well as polled.
watch_saved() {
  node -e 'const fs = require("fs");
    const [file, size, into] = [process.argv[1], Number(process.argv[2]), process.argv[3]];
    const check = () => {
      let now;
      try { now = fs.statSync(file).size; } catch { return; }
      if (now !== size) return;
      fs.writeFileSync(into, String(Date.now()));
      process.exit(0);
    };
    fs.watch(require("path").dirname(file), check);
    setInterval(check, 5);' "$1" "$2" "$3" &
}

# The least opening a chapter must do, in milliseconds: read its file and
# split it into its title and lines (median of 5, in Node, warm).
read_and_split_ms() {
  node -e 'const fs = require("fs");
    const times = [];
    for (let i = 0; i < 6; i++) {
      const start = process.hrtime.bigint();
      const lines = fs.readFileSync(process.argv[1], "utf8").split("\n");
      const title = lines.findIndex((line) => line.trim() !== "");
      if (lines.slice(title + 2).join("\n").length < 0) throw 0;
      times.push(Number(process.hrtime.bigint() - start) / 1e6);
    }
    console.log(times.slice(1).sort((a, b) => a - b)[2].toFixed(1));' "$1"
}

has_line() { grep -q "^$1" "$2"; }
dialog=""
dialog_titled() {
  dialog=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1)
  [ -n "$dialog" ]
}
stop_app() {
  [ -n "$app_pid" ] || return 0
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
}

# Processor time a process has used, in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# Sends $keys letters at 25 per second and prints "keys median p95 behind
# cpu last" once the page has reported them (last: when the page took the
# last key, in milliseconds since the epoch; xdotool returns only after its
# pause behind the last key).
type_and_measure() {
  local out=$1 reports sent
  reports=$(grep -c '^oakscribe-typing ' "$out" || true)
  local page_process cpu
  page_process=$(pgrep -P "$app_pid" -f WebKitWebProcess | head -n1)
  cpu=$(( $(cpu_ticks "$page_process") + $(cpu_ticks "$app_pid") ))
  xdotool type --delay 40 "$(head -c "$keys" /dev/zero | tr '\0' 'a')"
  sent=$(date +%s%3N)
  more_reports() { [ "$(grep -c '^oakscribe-typing ' "$out" || true)" -gt "$reports" ]; }
  wait_for 300 more_reports || { echo "nan nan nan nan nan"; return; }
  cpu=$(( ($(cpu_ticks "$page_process") + $(cpu_ticks "$app_pid") - cpu) * 1000 / $(getconf CLK_TCK) ))
  grep '^oakscribe-typing ' "$out" | tail -n1 | sed 's/^oakscribe-typing //' |
    node -e 'const r = JSON.parse(require("fs").readFileSync(0, "utf8"));
      console.log(r.keys, r.median.toFixed(1), r.p95.toFixed(1), (r.lastFrame - Number(process.argv[1])).toFixed(0),
        (Number(process.argv[2]) / r.keys).toFixed(1), r.lastKey.toFixed(0))' "$sent" "$cpu"
}

opening=()
saving=()
# The autosave's pause after the last change (AUTOSAVE_DELAY_MS).
autosave_ms=800
# $1 / $2 to two places.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b + 0 > 0 && a != "nan") printf "%.2f", a / b; else print "nan" }'; }
row() { printf '%-34s %6s %8s %8s %10s %8s\n' "$@"; }
echo "$keys keys at 25 per second; key -> next frame in ms; behind = last frame after last key sent;"
echo "cpu = processor time of the page's and the window's processes per key (steady however busy the machine is)"
row "" keys median p95 "behind ms" "cpu ms"

# The yardsticks, alone in the same window and typed into the middle: the
# engine's own text field holding 500 words, and for each size an editable
# element holding as many words in lines as the body field does (the engine's
# floor for a field built that way, with no overlay and no script of ours).
yardstick() {
  local setting=$1 label=$2
  out=$work/yardstick.out
  OAKSCRIBE_PAGE_PROBE=$(typing_probe "$setting") "$program" >"$out" 2>"$work/yardstick.err" &
  app_pid=$!
  wait_for 60 find_window || { echo "no window" >&2; exit 1; }
  sleep 3
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool mousemove --window "$window" 600 300 click 1 key F8
  sleep 0.5
  read -r n med p95 behind cpu _ < <(type_and_measure "$out")
  row "$label" "$n" "$med" "$p95" "$behind" "$cpu"
  last_open_ms=$(grep '^oakscribe-open ' "$out" | tail -n1 | sed 's/.*"ms":\([0-9.]*\).*/\1/')
  stop_app
}
yardstick bare:500 "bare text field, 500 words"
declare -A floor_open
for words in "${sizes[@]}"; do
  yardstick "editable:$words" "bare editable, $words words"
  floor_open[$words]=$last_open_ms
done

for words in "${sizes[@]}"; do
  book=$work/home/Documents/typing-$words
  make_book "$book" "$words"
  out=$work/app-$words.out
  OAKSCRIBE_PAGE_PROBE=$(typing_probe "floor:$book") OAKSCRIBE_STARTUP_TIMING=1 "$program" >"$out" 2>"$work/app.err" &
  app_pid=$!
  wait_for 60 find_window || { echo "no window" >&2; exit 1; }
  wait_for 60 has_line oakscribe-first-paint "$out" || { echo "no start screen" >&2; exit 1; }
  # "Open Project" is the start screen's second button.
  open_dialog() {
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    xdotool key Tab Tab Return
    wait_for 10 dialog_titled "Open a project folder"
  }
  wait_for 60 open_dialog || { echo "no folder dialog" >&2; exit 1; }
  xdotool windowfocus --sync "$dialog"
  # Typed without a final slash, and the slash the location's completion
  # adds taken off again: with it, the chooser would return the folder's
  # first subfolder.
  xdotool key alt+Home ctrl+l type --delay 20 "$book"
  sleep 1.5
  xdotool key Delete Return
  sleep 1
  confirm_until_closed "Open a project folder" || { echo "the folder dialog did not close" >&2; exit 1; }
  sleep 3
  opens=$(grep -c '^oakscribe-open ' "$out" || true)
  xdotool mousemove --window "$window" 700 400 click 1
  sleep 0.5
  xdotool key F7
  opened() { [ "$(grep -c '^oakscribe-open ' "$out" || true)" -gt "$opens" ]; }
  wait_for 120 opened || { echo "the chapter did not open" >&2; exit 1; }
  open_ms=$(grep '^oakscribe-open ' "$out" | tail -n1 | sed 's/.*"ms":\([0-9.]*\).*/\1/')
  sleep 2
  # The floor beside it: the same chapter through the same bridge, one screenful of it shown bare.
  floors=$(grep -c '^oakscribe-floor ' "$out" || true)
  xdotool key F6
  more_floors() { [ "$(grep -c '^oakscribe-floor ' "$out" || true)" -gt "$floors" ]; }
  bridge_ms=nan
  wait_for 30 more_floors && bridge_ms=$(grep '^oakscribe-floor ' "$out" | tail -n1 | sed 's/.*"ms":\([0-9.]*\).*/\1/')
  opening+=("$(printf '%-34s %8.0f %8.0f %8s %8s %8.0f %8s' "opening $words words" "$open_ms" "${floor_open[$words]:-0}" \
    "$(read_and_split_ms "$book/manuscript/chapter-02.md")" "$(ratio "$open_ms" "${floor_open[$words]:-nan}")" \
    "$bridge_ms" "$(ratio "$bridge_ms" "${floor_open[$words]:-nan}")")")
  sleep 1
  for place in middle end; do
    xdotool mousemove --window "$window" 700 400 click 1
    sleep 0.3
    if [ "$place" = middle ]; then xdotool key F8; else xdotool key F9; fi
    sleep 1
    chapter=$book/manuscript/chapter-02.md
    rm -f "$work/saved-at"
    [ "$place" = end ] && watch_saved "$chapter" $(($(stat -c %s "$chapter") + keys)) "$work/saved-at"
    read -r n med p95 behind cpu last_key < <(type_and_measure "$out")
    row "editor, $words words, $place" "$n" "$med" "$p95" "$behind" "$cpu"
  done
  has_saved() { [ -s "$work/saved-at" ]; }
  saving_ms=nan
  wait_for 30 has_saved && saving_ms=$(($(cat "$work/saved-at") - last_key - autosave_ms))
  [ "$words" = 500 ] && saving_500=$saving_ms
  saving+=("$(printf '%-34s %8s %8s' "saving $words words" "$saving_ms" \
    "$(ratio "$saving_ms" "${saving_500:-nan}")")")
  stop_app
done

echo
echo "opening, ms: the editor from the click to the text on screen; a bare editable element of"
echo "the same words from the text in hand to it on screen; reading and splitting the file;"
echo "bridge: the chapter read through the bridge and its first screenful shown bare (the floor), and its ratio"
printf '%-34s %8s %8s %8s %8s %8s %8s\n' "" editor editable "read+split" "ratio" bridge "ratio"
printf '%s\n' "${opening[@]}"
echo
echo "saving, ms: from the page taking the last key at the end of the chapter until its file holds"
echo "every key, less the autosave pause (${autosave_ms} ms); ratio: to the same figure at 500 words"
printf '%-34s %8s %8s\n' "" saving "ratio"
printf '%s\n' "${saving[@]}"
