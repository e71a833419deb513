#!/bin/sh
# Runs a command against a real gnome-keyring in a throw-away home folder. Meant to run inside
# `dbus-run-session`, so the keyring lives on a private session bus; the daemon is stopped and the
# folder removed afterwards, whatever the command's outcome.
#   with-keyring.sh [--locked] command...
# --locked locks the login collection before the command runs, as a screen lock does; with no
# display nothing can prompt for it to be unlocked again.
locked=no
if [ "$1" = "--locked" ]; then
  locked=yes
  shift
fi
HOME="$(mktemp -d)"
export HOME
printf '%s' 'test-only-password' | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
KR=$!
stop() {
  kill $KR 2>/dev/null
  wait $KR 2>/dev/null
  rm -rf "$HOME"
}
i=0
until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'; do
  i=$((i + 1))
  if [ $i -gt 100 ]; then
    echo "keyring did not start" >&2
    stop
    exit 1
  fi
  sleep 0.05
done
if [ $locked = yes ]; then
  secrets() {
    dbus-send --session --print-reply --dest=org.freedesktop.secrets "$@"
  }
  collection=/org/freedesktop/secrets/collection/login
  if ! secrets /org/freedesktop/secrets org.freedesktop.Secret.Service.Lock "array:objpath:$collection" >/dev/null ||
     ! secrets $collection org.freedesktop.DBus.Properties.Get string:org.freedesktop.Secret.Collection string:Locked |
       grep -q 'boolean true'; then
    echo "the login collection could not be locked" >&2
    stop
    exit 1
  fi
fi
rc=0
"$@" || rc=$?
stop
exit $rc
