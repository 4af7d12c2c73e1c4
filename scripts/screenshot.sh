#!/usr/bin/env bash
# Takes the README picture of the main window: starts the built application on a
# virtual X server (Xvfb) and captures its window with ImageMagick's `import`.
# A development step only; needs the Debian packages xvfb, x11-utils, xdotool and
# imagemagick. The window is 1100x740 and starts with no remembered settings (a
# scratch XDG_CONFIG_HOME); the folder tree starts at $HOME.
#   scripts/screenshot.sh [output.png]   (default docs/screenshot-main.png)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/docs/screenshot-main.png}"
bin="$root/build/bin/sonnelo"

for tool in Xvfb xdpyinfo xwininfo xdotool import; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "screenshot: '$tool' is missing; install it with: apt-get install xvfb x11-utils xdotool imagemagick" >&2
    exit 1
  fi
done
[ -x "$bin" ] || { echo "screenshot: $bin not built; run 'make build' first" >&2; exit 1; }

# The first free display number from :90 on.
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
  display=$((display + 1))
done

Xvfb ":$display" -screen 0 1100x740x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
app_pid=""
config="$(mktemp -d)"
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$config"
}
trap cleanup EXIT

export DISPLAY=":$display"
for _ in $(seq 50); do
  xdpyinfo >/dev/null 2>&1 && break || sleep 0.1
done

# The user's folder names (the tree's music place) without the user's settings.
cp "${XDG_CONFIG_HOME:-$HOME/.config}/user-dirs.dirs" "$config/" 2>/dev/null || true
XDG_CONFIG_HOME="$config" QT_QPA_PLATFORM=xcb "$bin" >/dev/null 2>&1 &
app_pid=$!
# Give the window time to map and paint.
for _ in $(seq 100); do
  xwininfo -name Sonnelo >/dev/null 2>&1 && break || sleep 0.1
done
xdotool windowsize "$(xdotool search --name '^Sonnelo$' | head -1)" 1100 740
sleep 2

mkdir -p "$(dirname "$out")"
import -window Sonnelo "$out"
echo "screenshot: wrote $out"
