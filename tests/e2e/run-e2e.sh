#!/usr/bin/env bash
# End to end on real mounted volumes, mounted under /media/<user>/<LABEL> as the desktop
# mounts removable disks, driven through sonnelo-cli and the real main window
# (offscreen). Removes everything it made, also when a step fails.
#
#   run-e2e.sh BIN_DIR [BUILD_DIR]   (with BUILD_DIR, the Debian package is made from
#                                     it and unpacked into a scratch root)
#
# 1. A FAT image as recorder disks carry (mkfs.vfat), the song put on it with mtools
#    and mounted read-only with fusefat: listing, info, the window, import from it, and
#    an export that must stop with "This song is Protected." and change nothing.
#    (Debian's fusefat 0.1a puts a write that does not start at the end of a file at
#    the wrong offset, so it cannot hold a song being edited; a kernel vfat mount is
#    used for step 2 where the kernel has vfat.)
# 2. A writable volume: kernel vfat on a loop device where available, else exFAT
#    through exfat-fuse (a FAT-family file system: no owners, no links, names without
#    case): import, export into a new song, import of that song, same samples.
# Exit 0 passed, 1 failed, 77 skipped (with a one-line reason).
set -u

bin="$(cd "${1:?usage: run-e2e.sh BIN_DIR [BUILD_DIR]}" && pwd)"
build="${2:-}"
cli="$bin/sonnelo-cli"

skip() { echo "e2e skipped: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "needs root to mount disk images"
for tool in mkfs.vfat mcopy fusefat fusermount losetup soxi cmp md5sum; do
  command -v "$tool" >/dev/null 2>&1 \
    || skip "'$tool' is missing (Debian packages dosfstools, mtools, fusefat, fuse, mount, sox)"
done
[ -e /dev/fuse ] || skip "no FUSE device"

user="$(id -un)"
work="$(mktemp -d /tmp/sonnelo-e2e-XXXXXX)"
failures=0
mounts=()
loops=()

unmount() {  # unmount DIR
  grep -q " $1 " /proc/self/mountinfo 2>/dev/null || return 0
  fusermount -u "$1" 2>/dev/null || umount "$1" 2>/dev/null || umount -l "$1" 2>/dev/null
}
cleanup() {
  for m in "${mounts[@]}"; do unmount "$m"; rmdir "$m" 2>/dev/null; done
  for l in "${loops[@]}"; do losetup -d "$l" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

wait_mounted() {  # wait_mounted DIR
  for _ in $(seq 50); do
    grep -q " $1 " /proc/self/mountinfo && return 0
    sleep 0.1
  done
  return 1
}

check() {  # check NAME COMMAND...: runs the command, counts a failure
  if "${@:2}"; then
    echo "ok    $1"
  else
    echo "FAIL  $1"
    failures=$((failures + 1))
  fi
}

expect_out() {  # expect_out EXPECTED COMMAND...: the command's standard output
  local want="$1"; shift
  local got
  got="$("$@" 2>/dev/null)"
  [ "$got" = "$want" ] || { printf '  expected: %q\n  got:      %q\n' "$want" "$got"; return 1; }
}

"$bin/e2e_make_song" "$work/song/Song01" || { echo "FAIL  writing the song"; exit 1; }
mkdir -p "$work/first" "$work/second" "$work/from-fat"

# --- 1. FAT, read-only -------------------------------------------------------------
label="SNLFAT$$"; label="${label:0:11}"
fat="/media/$user/$label"
truncate -s 64M "$work/fat.img"
mkfs.vfat -n "$label" "$work/fat.img" >/dev/null && MTOOLS_SKIP_CHECK=1 mcopy -s -i "$work/fat.img" "$work/song/Song01" ::/ \
  || { echo "FAIL  making the FAT image"; exit 1; }
mkdir -p "$fat"; mounts+=("$fat")
fusefat -o ro "$work/fat.img" "$fat" >/dev/null 2>&1 && wait_mounted "$fat" || { echo "FAIL  mounting the FAT image"; exit 1; }
sum_before="$(md5sum < "$work/fat.img")"

check "volumes lists the FAT disk" bash -c "'$cli' volumes | grep -qxF \"$label	$fat\""
check "songs lists the song" expect_out "Song01" "$cli" songs "$fat"
check "info shows the song" expect_out "$(printf 'rate\t48000\nbits\t16\ntracks\t1,2\nlocate A\t12000\nlocate B\t50000')" \
  "$cli" info "$fat/Song01"
check "the window lists the volume" bash -c "'$bin/e2e_gui_probe' '$label' 2>/dev/null | grep -qxF \"volume	$label\""
check "the window offers the song's tracks" expect_out "$(printf 'song\tSong01\ntracks\t1,2\nimport\tenabled')" \
  bash -c "'$bin/e2e_gui_probe' '$label' 2>/dev/null | grep -v '^volume'"
check "import from the FAT disk" "$cli" import "$fat/Song01" "$work/from-fat"
check "imported files read by soxi" bash -c "[ \"\$(soxi -c '$work/from-fat/tr01.wav')\" = 1 ] && [ \"\$(soxi -r '$work/from-fat/tr02.wav')\" = 48000 ] && [ \"\$(soxi -s '$work/from-fat/tr02.wav')\" = 60000 ]"
out="$("$cli" export --yes "$work/from-fat" "$fat/Song01" 2>&1)"; status=$?
check "read-only disk: export stops as protected" bash -c "[ $status -ne 0 ] && grep -q 'This song is Protected.' <<< \"\$1\"" _ "$out"
unmount "$fat"
check "read-only disk: nothing changed" bash -c "[ \"\$(md5sum < '$work/fat.img')\" = '$sum_before' ]"

# --- 2. A writable volume ------------------------------------------------------------
label="SNLRW$$"; label="${label:0:11}"
rw="/media/$user/$label"
mkdir -p "$rw"; mounts+=("$rw")
truncate -s 64M "$work/rw.img"
loop="$(losetup -f --show "$work/rw.img" 2>/dev/null)" || skip "no loop device for the writable volume"
loops+=("$loop")
kind=""
if grep -qw vfat /proc/filesystems && mkfs.vfat -n "$label" "$loop" >/dev/null && mount -t vfat "$loop" "$rw" 2>/dev/null; then
  kind="FAT (kernel vfat)"
elif command -v mkfs.exfat >/dev/null && command -v mount.exfat-fuse >/dev/null \
     && mkfs.exfat -L "$label" "$loop" >/dev/null 2>&1 && mount.exfat-fuse "$loop" "$rw" >/dev/null 2>&1 \
     && wait_mounted "$rw"; then
  kind="exFAT (exfat-fuse)"
else
  check "mounting a writable volume (kernel vfat, or exfatprogs and exfat-fuse)" false
fi
if [ -n "$kind" ]; then
  echo "      writable volume: $kind"
  cp -r "$work/song/Song01" "$rw/"
  check "import the song" "$cli" import "$rw/Song01" "$work/first"
  check "same samples as from the FAT disk" bash -c "cmp '$work/first/tr01.wav' '$work/from-fat/tr01.wav' && cmp '$work/first/tr02.wav' '$work/from-fat/tr02.wav'"
  check "export into a new song" "$cli" export --yes "$work/first" "$rw/Song02"
  check "the new song is on the disk" expect_out "$(printf 'Song01\nSong02')" "$cli" songs "$rw"
  check "recorder files read by soxi" bash -c "ls '$rw'/Song02/vek8*.wav >/dev/null && for f in '$rw'/Song02/vek8*.wav; do [ \"\$(soxi -b \"\$f\")\" = 16 ] && [ \"\$(soxi -c \"\$f\")\" = 1 ] || exit 1; done"
  check "import of the new song" "$cli" import "$rw/Song02" "$work/second"
  check "round trip gives the same samples" bash -c "cmp '$work/first/tr01.wav' '$work/second/tr01.wav' && cmp '$work/first/tr02.wav' '$work/second/tr02.wav'"
  unmount "$rw"
fi

# --- 3. The Debian package -----------------------------------------------------------
if [ -n "$build" ] && command -v cpack >/dev/null 2>&1 && command -v dpkg >/dev/null 2>&1; then
  (cd "$work" && cpack -G DEB -B "$work/pkg" --config "$build/CPackConfig.cmake" >/dev/null 2>&1)
  deb="$(ls "$work"/pkg/sonnelo_*.deb 2>/dev/null | head -1)"
  if [ -n "$deb" ]; then
    root="$work/root"
    dpkg -x "$deb" "$root"
    check "the packaged CLI runs" bash -c "'$root/usr/bin/sonnelo-cli' help | grep -q 'sonnelo-cli import'"
    check "the package has its menu entry, metainfo, icon and manual page" \
      test -f "$root/usr/share/applications/io.sonnelo.Sonnelo.desktop" -a \
      -f "$root/usr/share/metainfo/io.sonnelo.Sonnelo.metainfo.xml" -a \
      -f "$root/usr/share/icons/hicolor/scalable/apps/sonnelo.svg" -a \
      -f "$root/usr/share/man/man1/sonnelo-cli.1.gz"
  else
    check "making the Debian package" false
  fi
fi

if [ "$failures" -ne 0 ]; then
  echo "e2e: $failures step(s) failed"
  exit 1
fi
echo "e2e: all steps passed"
