#!/bin/sh
# Runs a command beside a Secret Service of its own: a private D-Bus session
# (dbus-run-session) with gnome-keyring-daemon unlocked in it, its keyrings in
# a scratch folder that is removed afterwards.
scratch=$(mktemp -d)
export HOME="$scratch" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
dbus-run-session -- sh -c '
  echo kivftp-test | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null &
  daemon=$!
  # Ready once it owns the Secret Service name on the bus.
  tries=0
  until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
          org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"; do
    tries=$((tries + 1))
    [ $tries -gt 100 ] && { echo "gnome-keyring-daemon did not start" >&2; kill $daemon; exit 1; }
    sleep 0.1
  done
  "$@"; status=$?
  kill $daemon 2>/dev/null; wait $daemon 2>/dev/null
  exit $status' sh "$@"
status=$?
rm -rf "$scratch"
exit $status
