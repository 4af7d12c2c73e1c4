#!/usr/bin/env bash
# check-metainfo.sh METAINFO VERSION: validates the AppStream metainfo offline, and checks
# that the desktop file it launches is beside it and that its newest release is VERSION.
# Exits 77 (skipped) when appstreamcli is not installed.
set -u
metainfo="$1"
version="$2"
dir="$(dirname "$metainfo")"
launchable="$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")"
if [ -z "$launchable" ] || [ ! -f "$dir/$launchable" ]; then
  echo "FAIL: the launchable desktop file '$launchable' is not in $dir"
  exit 1
fi
newest="$(sed -n 's|.*<release version="\([^"]*\)".*|\1|p' "$metainfo" | head -1)"
if [ "$newest" != "$version" ]; then
  echo "FAIL: the newest release of $metainfo is '$newest', the project version is '$version'"
  exit 1
fi
if ! command -v appstreamcli >/dev/null 2>&1; then
  echo "skipped: appstreamcli (Debian package appstream) is not installed"
  exit 77
fi
appstreamcli validate --no-net "$metainfo"
