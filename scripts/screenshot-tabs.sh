#!/usr/bin/env bash
# Takes the README pictures of the three tabs: starts the built application on a
# virtual X server, picks a folder in the tree and a tab with xdotool, and captures
# the 1100x740 window with ImageMagick's `import`. A development step only; needs the
# Debian packages xvfb, x11-utils, xdotool and imagemagick, a recorder volume mounted
# under /media, and the folders named below. The application starts with no
# remembered settings (a scratch XDG_CONFIG_HOME).
#   scripts/screenshot-tabs.sh TAB_X TAB_Y OUTPUT.png [TREE_KEYS...]
# TAB_X/TAB_Y: where the tab's label is in the window; TREE_KEYS: keys that walk the
# folder tree from its first row, the home folder (its folders are shown, then the
# places: music folder, each volume under /media, File System). AFTER_TAB may hold
# xdotool commands (one per line, window-relative mouse positions use $win) to run on
# the tab before the picture is taken.
# scripts/screenshot-readme.sh takes all four README pictures with this script.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$root/build/bin/sonnelo"
tab_x="$1"; tab_y="$2"; out="$3"; shift 3

for tool in Xvfb xdpyinfo xwininfo xdotool import; do
  command -v "$tool" >/dev/null 2>&1 || { echo "screenshot: '$tool' is missing" >&2; exit 1; }
done
display=91
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1100x740x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
app_pid=""
config="$(mktemp -d)"
cleanup() { [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null; kill "$xvfb_pid" 2>/dev/null; rm -rf "$config"; true; }
trap cleanup EXIT
export DISPLAY=":$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break || sleep 0.1; done

# The user's folder names (the tree's music place) without the user's settings.
cp "${XDG_CONFIG_HOME:-$HOME/.config}/user-dirs.dirs" "$config/" 2>/dev/null || true
XDG_CONFIG_HOME="$config" QT_QPA_PLATFORM=xcb "$bin" >/dev/null 2>&1 &
app_pid=$!
for _ in $(seq 100); do xwininfo -name Sonnelo >/dev/null 2>&1 && break || sleep 0.1; done
win="$(xdotool search --name '^Sonnelo$' | head -1)"
xdotool windowsize "$win" 1100 740
sleep 2
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
# The tree's first row (the home folder), then the keys that walk to the folder.
xdotool mousemove --window "$win" 60 28 click 1
sleep 0.3
for key in "$@"; do xdotool key "$key"; sleep 0.3; done
xdotool mousemove --window "$win" "$tab_x" "$tab_y" click 1
sleep 1.5
if [ -n "${AFTER_TAB:-}" ]; then
  while IFS= read -r line; do
    [ -n "$line" ] || continue
    eval "xdotool $line"
    sleep 0.5
  done <<< "$AFTER_TAB"
fi
mkdir -p "$(dirname "$out")"
import -window Sonnelo "$out"
echo "screenshot: wrote $out"
