#!/usr/bin/env bash
# Retakes the four README pictures (docs/screenshot-*.png) with scripts/screenshot.sh
# and scripts/screenshot-tabs.sh. The clicks assume the window's first layout and need:
#   - $HOME with Documents/, Music/Imports/ and Music/Session1/ holding tr01.wav to
#     tr04.wav (16-bit mono 48 kHz) and tr05.flac (24-bit); no other folders in $HOME
#     or $HOME/Music that sort before them (a scratch HOME is simplest);
#   - one recorder volume, mounted at /media/REC, with the songs Song01 (six tracks;
#     2mix/Mix 1.wav and 2mix/Mix 2.wav, 16-bit stereo 44.1 kHz) and Song02
#     (2mix/Mix 1.wav); sonnelo-cli export makes the songs from trNN.wav files.
#   HOME=/path/to/scratch-home scripts/screenshot-readme.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
docs="$root/docs"

scripts/screenshot.sh "$docs/screenshot-main.png"

# Import: Home > Music > Imports as the destination, Song01 with its tracks ticked.
scripts/screenshot-tabs.sh 296 32 "$docs/screenshot-import.png" Down Down Right Down

# Export: the files of Home > Music > Session1 into a new song "Session1".
AFTER_TAB='mousemove --window $win 700 670 click --repeat 3 --delay 80 1
type --delay 30 Session1' \
  scripts/screenshot-tabs.sh 360 32 "$docs/screenshot-export.png" Down Down Right Down Down

# CD Writer: the 2mix files of Song01 and Song02, titled, with the disc's CD-TEXT.
AFTER_TAB='mousemove --window $win 464 64 click 1
mousemove --window $win 340 185 click 1
keydown shift mousemove --window $win 340 205 click 1 keyup shift
mousemove --window $win 680 357 click 1
mousemove --window $win 958 91 click 1
key Down Return
mousemove --window $win 340 185 click 1
mousemove --window $win 680 357 click 1
mousemove --window $win 806 185 click --repeat 2 --delay 80 1
key ctrl+a
type --delay 30 Daybreak
key Return
mousemove --window $win 806 205 click --repeat 2 --delay 80 1
key ctrl+a
type --delay 30 "Blue Hour"
key Return
mousemove --window $win 806 225 click --repeat 2 --delay 80 1
key ctrl+a
type --delay 30 "Last Call"
key Return
mousemove --window $win 513 690 click 1
type --delay 30 "Live at the Barn"
mousemove --window $win 925 690 click 1
type --delay 30 "The Sonnelo Band"' \
  scripts/screenshot-tabs.sh 432 32 "$docs/screenshot-cdwriter.png"
