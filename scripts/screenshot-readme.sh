#!/usr/bin/env bash
# Takes the README pictures under a virtual X server: the built application started
# with no remembered settings and an empty peak cache, walked with xdotool, each view
# captured with ImageMagick's `import`. A development step only; needs the Debian
# packages xvfb, x11-utils, xdotool and imagemagick, and:
#   - $HOME with Documents/ and Music/ (holding Session1/ with tr01.wav to tr05.wav),
#     nothing else that sorts before them (a scratch HOME is simplest);
#   - one recorder volume mounted at /media/REC with the song Band (tracks with audio,
#     locate points A and B set, a 2mix/ folder of three files).
#   HOME=/path/to/scratch-home scripts/screenshot-readme.sh [WIDTHxHEIGHT] [OUTPUT_FOLDER]
# Sizes: 1024x700 (the window's default, the README's pictures, into docs/) or
# 1920x1080; the clicks below are placed for the default layout at these two sizes.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
size="${1:-1024x700}"
out="${2:-$root/docs}"
bin="$root/build/bin/sonnelo"
suffix=""
[ "$size" = "1024x700" ] || suffix="-$size"

for tool in Xvfb xdpyinfo xwininfo xdotool import; do
  command -v "$tool" >/dev/null 2>&1 || {
    echo "screenshot: '$tool' is missing; install it with: apt-get install xvfb x11-utils xdotool imagemagick" >&2
    exit 1
  }
done
[ -x "$bin" ] || { echo "screenshot: $bin not built; run 'make build' first" >&2; exit 1; }
case "$size" in
  1024x700) hover="700 452"; add="522 545" ;;
  1920x1080) hover="1200 606"; add="820 924" ;;
  *) echo "screenshot: size is 1024x700 or 1920x1080" >&2; exit 2 ;;
esac

display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
app_pid=""
scratch="$(mktemp -d)"
cleanup() { [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null; kill "$xvfb_pid" 2>/dev/null; rm -rf "$scratch"; true; }
trap cleanup EXIT
export DISPLAY=":$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break || sleep 0.1; done

mkdir -p "$scratch/config" "$scratch/cache"
cp "${XDG_CONFIG_HOME:-$HOME/.config}/user-dirs.dirs" "$scratch/config/" 2>/dev/null || true
XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache" QT_QPA_PLATFORM=xcb "$bin" >/dev/null 2>&1 &
app_pid=$!
for _ in $(seq 100); do xwininfo -name Sonnelo >/dev/null 2>&1 && break || sleep 0.1; done
win="$(xdotool search --name '^Sonnelo$' | head -1)"
xdotool windowmove "$win" 0 0 windowsize "$win" ${size/x/ }
sleep 2.5
mkdir -p "$out"
shot() { import -window root "$out/$1$suffix.png"; echo "screenshot: wrote $out/$1$suffix.png"; }
click() { xdotool mousemove --window "$win" "$1" "$2" click 1; sleep "${3:-0.5}"; }

# Import: the song view of Band, the whole song; then A to B with a block's tooltip.
shot screenshot-import
click 396 140 0.3
xdotool mousemove --window "$win" $hover
sleep 2.5
shot screenshot-main
# Export: Home > Music > Session1, its levels measured.
click 299 32 0.3
click 60 28 0.2
xdotool key Down Down Right Down Down
sleep 2.5
shot screenshot-export
# CD Writer: the 2mix files of Band added, their levels measured.
click 372 32 1
click 403 63 1
click 250 198 0.2
xdotool key ctrl+a
click $add 6
shot screenshot-cdwriter
