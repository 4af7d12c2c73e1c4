#!/usr/bin/env bash
# check-manpage.sh PAGE VERSION: checks that the page's title line names Sonnelo VERSION,
# then formats the page as man does and fails on any warning of the formatter; exits 77
# (skipped) when neither groff nor mandoc is installed.
set -u
page="$1"
version="$2"
if ! grep -q "^\.TH .*\"Sonnelo $version\"" "$page"; then
  echo "FAIL: the .TH line of $page does not name \"Sonnelo $version\": $(grep '^\.TH' "$page")"
  exit 1
fi
if command -v groff >/dev/null 2>&1; then
  warnings="$(groff -man -Tutf8 -ww -z "$page" 2>&1)"
  code=$?
elif command -v mandoc >/dev/null 2>&1; then
  warnings="$(mandoc -T lint -W warning "$page" 2>&1)"
  code=$?
else
  echo "skipped: neither groff nor mandoc is installed"
  exit 77
fi
if [ "$code" -ne 0 ] || [ -n "$warnings" ]; then
  echo "FAIL: $page does not format cleanly (exit $code):"
  echo "$warnings"
  exit 1
fi
echo "ok: $page formats without warnings"
