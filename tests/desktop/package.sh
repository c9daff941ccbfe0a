#!/usr/bin/env bash
# The Debian package `make package` builds: its control fields, dependencies
# that cover every library the program links, exactly the installed files,
# no maintainer scripts; then installed into and removed from a private dpkg
# root, where a writer's book stays as it was.
# Usage: package.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

here=$(dirname "$0")
source "$here/x_session.sh"
source "$here/layout.sh"

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$work/cpack.log")"
debs=("$work"/out/oakscribe_*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single package: ${debs[*]}"
deb=${debs[0]}

# 1. Control fields.
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = oakscribe ] || fail "package name $(field Package)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture $(field Architecture)"
[[ "$(field Recommends)" == hunspell-en-us* ]] || fail "recommends '$(field Recommends)'"
[ -n "$(field Description)" ] && [ -n "$(field Maintainer)" ] || fail "no description or maintainer"

# 2. Every library the program links comes from a package it depends on.
dpkg-deb -x "$deb" "$work/tree"
version=$("$work/tree/usr/bin/oakscribe" --version)
[ "Oakscribe $(field Version)" = "$version" ] || fail "package version $(field Version), program: $version"
depends=" $(field Depends | tr ',|' '  ') "
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
for soname in $(readelf -d "$work/tree/usr/bin/oakscribe" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
  # Merged /usr: the library's package may list it under either folder.
  owner=$( (dpkg -S "/usr/lib/$multiarch/$soname" "/lib/$multiarch/$soname" 2>/dev/null || true) |
    head -n1 | cut -d: -f1)
  [ -n "$owner" ] || fail "no package holds $soname"
  [[ "$depends" == *" $owner "* ]] || fail "$soname comes from $owner, which is not among: $(field Depends)"
done

# 3. Exactly the installed files, under /usr, and nothing run at install or removal.
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -n 's|^\./usr/||p' | grep -v -e '/$' -e '^$' | LC_ALL=C sort >"$work/files"
diff -u <(installed_files) "$work/files" >&2 || fail "the package's files differ"
scripts=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -vx -e '' -e control -e md5sums || true)
[ -z "$scripts" ] || fail "maintainer scripts: $scripts"

# 4. Installed and removed in a private root: the program comes and goes,
# the writer's book stays byte for byte.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
: >"$root/var/lib/dpkg/status"
book=$root/home/writer/Documents/ash
make_book "$book" "Ash"
(cd "$root/home" && find . -type f -exec sha256sum {} + | sort) >"$work/before"
dpkg_in_root() { dpkg --root="$root" --force-not-root --force-depends --log=/dev/null "$@"; }
dpkg_in_root --install "$deb" >"$work/dpkg.log" 2>&1 || fail "install: $(cat "$work/dpkg.log")"
[ -x "$root/usr/bin/oakscribe" ] || fail "the program was not installed"
dpkg_in_root --purge oakscribe >"$work/dpkg.log" 2>&1 || fail "purge: $(cat "$work/dpkg.log")"
left=$(cd "$root" && find usr -type f 2>/dev/null || true)
[ -z "$left" ] || fail "left behind: $left"
(cd "$root/home" && find . -type f -exec sha256sum {} + | sort) >"$work/after"
diff -u "$work/before" "$work/after" >&2 || fail "removing the package changed the book"
echo "desktop package: ok ($(basename "$deb"))"
