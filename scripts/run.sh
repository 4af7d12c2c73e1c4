#!/usr/bin/env bash
# Starts the application, or says why it cannot be shown.
set -euo pipefail
bin="$(dirname "$0")/../build/bin/sonnelo"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "sonnelo: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
  echo "Start it from a desktop session, or set QT_QPA_PLATFORM=offscreen to run it without a screen." >&2
  exit 1
fi
exec "$bin" "$@"
