#!/usr/bin/env bash
# Runs every benchmark of the build, then prints one table of the rows they report:
# operation, size, our time, the floor or peer measured in the same run, the ratio.
set -uo pipefail
build="${1:-build}"
cmake --build "$build" --target benchmarks -j "$(nproc)" >/dev/null || exit 1
rows="$(mktemp)"
trap 'rm -f "$rows"' EXIT
status=0
for b in "$build"/bin/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  if ! "$b" | tee >(grep '^BENCH	' >> "$rows") | grep -v '^BENCH	'; then
    status=1
  fi
done
sleep 0.2  # let the row collectors finish
echo
awk -F '\t' '
  BEGIN { printf "%-28s %-28s %10s %12s  %-26s %6s\n", "operation", "size", "ours ms", "ref ms", "reference", "ratio";
          printf "%-28s %-28s %10s %12s  %-26s %6s\n", "---------", "----", "-------", "------", "---------", "-----" }
  { ratio = ($5 == "-" || $5 == 0) ? "-" : sprintf("%.2fx", $4 / $5);
    printf "%-28s %-28s %10s %12s  %-26s %6s\n", $2, $3, $4, $5, $6, ratio }
' "$rows"
exit $status
