#!/usr/bin/env bash
# check-version.sh PROGRAM EXPECTED: runs `PROGRAM --version` with no display to reach
# (a Qt program that opened one would fail here) and checks that it exits 0 having
# printed exactly the line EXPECTED and nothing on stderr.
set -u
program="$1"
expected="$2"
err="$(mktemp)"
trap 'rm -f "$err"' EXIT
out="$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$program" --version 2>"$err")"
code=$?
if [ "$code" -ne 0 ]; then
  echo "FAIL: $program --version exited $code: $(cat "$err")"
  exit 1
fi
if [ "$out" != "$expected" ]; then
  echo "FAIL: $program --version printed '$out', expected '$expected'"
  exit 1
fi
if [ -s "$err" ]; then
  echo "FAIL: $program --version wrote to stderr: $(cat "$err")"
  exit 1
fi
echo "ok: $out"
