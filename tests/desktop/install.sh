#!/usr/bin/env bash
# Oakscribe installed into a staging folder the way `make install` puts it
# on a machine: every file in its standard place and nothing else, a valid
# launcher entry and AppStream metadata, icons of the sizes they claim, a
# program that holds no path into the source or build folders, its command
# line, and the installed program opening a book named on that command line
# in a window the launcher can match to its entry.
# Usage: install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
here=$(dirname "$0")
source "$here/app_check.sh"
source "$here/layout.sh"

# 1. Exactly the expected files under the prefix.
stage=$work/stage
DESTDIR=$stage cmake --install "$build" --prefix /usr --strip >"$work/install.log" 2>&1 ||
  fail "install failed: $(cat "$work/install.log")"
usr=$stage/usr
(cd "$usr" && find . -type f -printf '%P\n' -o -type l -printf '%P\n' | LC_ALL=C sort) >"$work/files"
diff -u <(installed_files) "$work/files" >&2 || fail "the installed files differ"
[ -x "$usr/bin/oakscribe" ] || fail "the program is not executable"
for size in "${icon_sizes[@]}"; do
  png=$usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png
  got=$(identify -format '%wx%h' "$png")
  [ "$got" = "${size}x${size}" ] || fail "the ${size} px icon is $got"
done

# 2. The launcher entry and the metadata pass their validators and agree
# with the program.
desktop=$usr/share/applications/$app_id.desktop
metainfo=$usr/share/metainfo/$app_id.metainfo.xml
desktop-file-validate "$desktop" >&2 || fail "desktop-file-validate rejects the entry"
appstreamcli validate --no-net "$metainfo" >"$work/appstream.txt" 2>&1 ||
  fail "appstreamcli rejects the metadata: $(cat "$work/appstream.txt")"
entry() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(entry Icon)" = "$app_id" ] || fail "the entry's icon is '$(entry Icon)'"
[ "$(entry StartupWMClass)" = "$app_id" ] || fail "the entry's window class is '$(entry StartupWMClass)'"
[ "$(entry Exec)" = "oakscribe %f" ] || fail "the entry runs '$(entry Exec)'"
[ "$(entry GenericName)" = "Writing Workspace" ] || fail "the entry's generic name is '$(entry GenericName)'"
[ "$(entry Categories)" = "Office;WordProcessor;" ] || fail "the entry's categories are '$(entry Categories)'"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
  fail "the metadata does not launch the entry"
version=$("$usr/bin/oakscribe" --version) || fail "--version failed"
release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo" | head -n1)
[ "$version" = "Oakscribe $release" ] || fail "--version says '$version', the newest release is $release"
screenshot=$(sed -n 's|.*<image>.*/\(screenshots/[^<]*\)</image>.*|\1|p' "$metainfo")
[ -n "$screenshot" ] && [ -f "$source_dir/data/$screenshot" ] ||
  fail "the metadata's screenshot '$screenshot' is not in data/"

# 3. Nothing in the program points into the trees it was built from.
for tree in "$source_dir" "$build"; do
  if strings -a "$usr/bin/oakscribe" | grep -qF "$tree"; then fail "the program names $tree"; fi
done

# 4. The command line.
"$usr/bin/oakscribe" --help >"$work/help.txt" || fail "--help failed"
head -n1 "$work/help.txt" | grep -qx 'Usage: oakscribe \[BOOK\]' || fail "--help says: $(cat "$work/help.txt")"
status=0
"$usr/bin/oakscribe" --no-such-option 2>"$work/misuse.txt" || status=$?
[ "$status" -eq 2 ] || fail "an unknown option ends with status $status"
grep -q '^oakscribe: unknown option “--no-such-option”$' "$work/misuse.txt" ||
  fail "an unknown option says: $(cat "$work/misuse.txt")"

# 5. The installed program, started with a book's folder relative to where
# it is started, shows that book at once; its window carries the entry's
# class and the installed icon.
start_x_session || fail "no X session"
export XDG_DATA_DIRS=$usr/share:/usr/share
book=$HOME/Documents/ash
make_book "$book" "Ash"
(cd "$HOME" && exec "$usr/bin/oakscribe" Documents/ash) >"$work/app.out" 2>"$work/app.err" &
app_pid=$!
wait_for 90 find_window || fail "no window appeared"
class=$(xprop -id "$window" WM_CLASS)
[ "$class" = "WM_CLASS(STRING) = \"$app_id\", \"$app_id\"" ] || fail "window class: $class"
# The window maps before its icon is set, so its icon may follow a moment later.
has_icon() { xprop -id "$window" _NET_WM_ICON | grep -q 'Icon (32 x 32)'; }
wait_for 30 has_icon || fail "the window shows no icon from the installed theme"
wait_for 90 typed_into_chapter "$window" "$book/manuscript/chapter-01.md" Lantern ||
  fail "the book named on the command line did not open in the editor"
xdotool key ctrl+q
wait_for 20 bash -c "! kill -0 $app_pid 2>/dev/null" || fail "Ctrl+Q did not quit"
app_pid=""
echo "desktop install: ok"
