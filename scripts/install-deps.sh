#!/usr/bin/env bash
# Installs the Debian packages Sonnelo needs to build, test and run, if any are missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev libgl-dev
  # the audition plays through QAudioSink
  qt6-multimedia-dev
  libburn-dev
  libsndfile1-dev libsoxr-dev libebur128-dev
  # the loudness tests compare with ffmpeg's ebur128 filter
  ffmpeg
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  sox
  # a private message bus for the UDisks2 ejector's tests
  dbus-daemon
  cdrdao cuetools
  # the checks of the installed data files: the manual page formatted as man does, and
  # the AppStream metainfo validated
  groff-base appstream
  # the end-to-end test's disk images: FAT made and filled without mounting, mounted
  # read-only with fusefat; a writable exFAT volume through exfat-fuse
  dosfstools mtools fusefat fuse exfatprogs exfat-fuse
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  echo "error: these Debian packages are missing and neither root nor sudo is available:" >&2
  echo "  ${missing[*]}" >&2
  echo "Install them with: apt-get install ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
if ! "${SUDO[@]}" apt-get update -q || ! "${SUDO[@]}" apt-get install -y -q "${missing[@]}"; then
  echo "error: could not install: ${missing[*]}" >&2
  exit 1
fi
