#!/usr/bin/env bash
# Installs the Debian and npm packages the build and the tests need.
# Idempotent and quick when everything is already there.
set -euo pipefail
cd "$(dirname "$0")/.."

DEBIAN_PACKAGES=(
  g++ cmake make pkg-config clang-format
  libgtk-3-dev libwebkit2gtk-4.1-dev libglib2.0-dev libglib2.0-dev-bin
  nlohmann-json3-dev libgit2-dev libcurl4-openssl-dev libsecret-1-dev
  libcpp-httplib-dev libgtest-dev libgmock-dev libbenchmark-dev libicu-dev
  libmd4c-dev libzip-dev libpango1.0-dev libcairo2-dev
  fonts-courier-prime fonts-liberation2 fonts-wqy-microhei poppler-utils libxml2-utils unzip
  git chromium
  xvfb xdotool imagemagick x11-utils xclip
  dbus dbus-x11 gnome-keyring libsecret-tools
  libenchant-2-dev hunspell-en-us
  librsvg2-bin desktop-file-utils appstream dpkg-dev file
)
# `--judges`: also the outside judges of the compiled formats, which only
# `make check-formats` runs.
if [ "${1:-}" = "--judges" ]; then
  DEBIAN_PACKAGES+=(epubcheck libreoffice-writer-nogui)
fi

sudo_if_needed() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for pkg in "${DEBIAN_PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done
# Node.js often comes from its own repository with npm built in; Debian's npm
# would conflict with it, so only ask Debian for it when there is no npm at all.
command -v npm >/dev/null 2>&1 || missing+=(nodejs npm)
if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing Debian packages: ${missing[*]}"
  sudo_if_needed apt-get update -qq
  sudo_if_needed env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ -f frontend/package-lock.json ]; then
  stamp=frontend/node_modules/.oakscribe-lock
  if [ ! -f "$stamp" ] || ! cmp -s frontend/package-lock.json "$stamp"; then
    (cd frontend && npm ci --no-audit --no-fund)
    cp frontend/package-lock.json "$stamp"
  fi
fi
