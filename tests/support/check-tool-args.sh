#!/usr/bin/env bash
# check-tool-args.sh PROGRAM...: each helper program of the tests, run in an empty
# folder, prints its usage for --help and -h (exit 0) and refuses an option it does not
# know (exit 2, naming it), and none of these runs writes anything.
set -u
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failed=0
for program in "$@"; do
  name="$(basename "$program")"
  for args in "--help" "-h" "--bogus" "--bogus SONG"; do
    # shellcheck disable=SC2086  # the cases are split into their words on purpose
    out="$(QT_QPA_PLATFORM=offscreen "$program" $args 2>"$work.err")"
    code=$?
    err="$(cat "$work.err")"
    case "$args" in
      --help | -h) want=0; text="$out"; part="usage: $name" ;;
      *) want=2; text="$err"; part="$name: unknown option --bogus" ;;
    esac
    if [ "$code" -ne "$want" ]; then
      echo "FAIL: $name $args exited $code, expected $want: $err"; failed=1
    elif [[ "$text" != *"$part"* ]]; then
      echo "FAIL: $name $args printed '$text', expected '$part'"; failed=1
    fi
    written="$(ls -A "$work")"
    if [ -n "$written" ]; then
      echo "FAIL: $name $args wrote $written"; failed=1
      find "$work" -mindepth 1 -delete
    fi
  done
done
rm -f "$work.err"
[ "$failed" -eq 0 ] && echo "ok: $# programs"
exit "$failed"
