# Shared by the desktop tests and the start-up benchmark (sourced): a private
# Xvfb display and a polling wait. The caller sets $work (a scratch folder)
# and kills $xvfb_pid when done.

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local limit=$1
  shift
  local deadline=$((SECONDS + limit))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.2
  done
}

# Starts Xvfb on whatever display number is free and exports DISPLAY, with
# HOME and the XDG folders inside $work so nothing touches the user's own.
start_x_session() {
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.err" &
  xvfb_pid=$!
  wait_for 30 test -s "$work/display" || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$(head -n1 "$work/display")" NO_AT_BRIDGE=1
  export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
  export XDG_DATA_HOME=$work/home/.local/share XDG_CACHE_HOME=$work/home/.cache
  export XDG_RUNTIME_DIR=$work/runtime
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
}

# Finds the program's window and keeps its id in $window; meant for
# wait_for.
window=""
find_window() {
  window=$(xdotool search --onlyvisible --name '^Oakscribe$' 2>/dev/null | head -n1)
  [ -n "$window" ]
}

# Presses Return until the window titled $1 is gone (up to 30 seconds): on a
# loaded machine a file dialog's location completion can take a press first.
confirm_until_closed() {
  local deadline=$((SECONDS + 30))
  while xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    xdotool key Return
    sleep 2
  done
}

# A small book at $1: project.json named $2 and one chapter.
make_book() {
  mkdir -p "$1/manuscript"
  printf '{\n  "name": "%s"\n}\n' "$2" >"$1/project.json"
  printf '# Chapter 1\n\nThe ferry left at dawn.\n' >"$1/manuscript/chapter-01.md"
}

# Clicks into the chapter shown in window $1, types $3 at its end and checks
# that the chapter file $2 holds it a moment later: the book is open in the
# editor and saving. Meant for wait_for, which repeats it until then.
typed_into_chapter() {
  xdotool mousemove --window "$1" 700 400 click 1 key ctrl+End type --delay 20 " $3"
  sleep 3
  grep -q "$3" "$2"
}
