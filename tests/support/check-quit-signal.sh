#!/usr/bin/env bash
# check-quit-signal.sh PROGRAM: starts the application offscreen with a home of its own,
# sends SIGTERM (then, in a second run, SIGHUP) once it is up, and checks that it quit
# through its own handler: status 128 + the signal, and its settings saved on the way
# out (the default action of the signal would kill it before it saved anything).
set -u
program="$1"
fail=0
for sig in TERM HUP; do
  home="$(mktemp -d)"
  HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home" QT_QPA_PLATFORM=offscreen \
    "$program" >/dev/null 2>&1 &
  pid=$!
  # No sign of readiness to wait for: a generous pause for the window to come up.
  sleep 3
  kill -"$sig" "$pid"
  wait "$pid"
  code=$?
  expected=$((128 + $(kill -l "$sig")))
  if [ "$code" -ne "$expected" ]; then
    echo "FAIL: SIG$sig: exited $code, expected $expected"
    fail=1
  elif [ ! -s "$home/config/Sonnelo/Sonnelo.conf" ]; then
    echo "FAIL: SIG$sig: exited $code without saving its settings"
    fail=1
  else
    echo "ok: SIG$sig quits with $code"
  fi
  rm -rf "$home"
done
exit "$fail"
