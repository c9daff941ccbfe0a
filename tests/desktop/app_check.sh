# Shared by the checks that start the desktop program (sourced): a scratch
# folder, the X session, and a fail that shows what the program printed.
# The caller starts the program as app_pid with its output in
# $work/app.out and $work/app.err.
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  for f in "$work"/app.out "$work"/app.err; do [ -s "$f" ] && sed 's/^/  | /' "$f" >&2; done
  exit 1
}

source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
