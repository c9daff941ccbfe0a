#!/usr/bin/env bash
# Runs the system secret store tests against a real GNOME Keyring in a
# private D-Bus session, with a fresh home, and once more with no D-Bus
# session at all. Usage: keyring_session.sh BACKEND_TESTS
set -euo pipefail
tests=$1
filter='Backends/CredentialStore.*System*:SystemSecretStore.*'

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
export HOME=$root/home XDG_DATA_HOME=$root/data XDG_CONFIG_HOME=$root/config \
  XDG_CACHE_HOME=$root/cache XDG_RUNTIME_DIR=$root/run
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# No display: nothing may start a bus of its own or ask for a password.
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

echo "== without a Secret Service"
DBUS_SESSION_BUS_ADDRESS="unix:path=$root/no-bus" OAKSCRIBE_TEST_KEYRING=absent \
  "$tests" --gtest_filter="$filter"

echo "== with GNOME Keyring"
dbus-run-session -- bash -c '
  set -euo pipefail
  # Creates and unlocks the login keyring with a throwaway password; the
  # daemon ends with the session bus.
  printf throwaway | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  OAKSCRIBE_TEST_KEYRING=session "$1" --gtest_filter="$2"
' keyring "$tests" "$filter"
