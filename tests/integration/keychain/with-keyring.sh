#!/bin/sh
# Runs a command against a real, unlocked gnome-keyring in a throw-away home folder. Meant to run
# inside `dbus-run-session`, so the keyring lives on a private session bus; the daemon is stopped
# and the folder removed afterwards, whatever the command's outcome.
HOME="$(mktemp -d)"
export HOME
printf '%s' 'test-only-password' | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
KR=$!
i=0
until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'; do
  i=$((i + 1))
  if [ $i -gt 100 ]; then
    echo "keyring did not start" >&2
    kill $KR 2>/dev/null
    rm -rf "$HOME"
    exit 1
  fi
  sleep 0.05
done
rc=0
"$@" || rc=$?
kill $KR 2>/dev/null
wait $KR 2>/dev/null
rm -rf "$HOME"
exit $rc
