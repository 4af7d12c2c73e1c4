#!/usr/bin/env bash
# Runs every benchmark binary of the build.
set -euo pipefail
build="${1:-build}"
cmake --build "$build" --target benchmarks -j "$(nproc)" >/dev/null
status=0
for b in "$build"/bin/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" || status=1
done
exit $status
