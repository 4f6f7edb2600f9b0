#!/usr/bin/env bash
# Whole-program throughput of snapto on 2,000,000 lines of ISO datetimes,
# side by side with cat (the floor: reading and writing the same bytes) and
# GNU date reformatting the same file (a peer that parses and prints each
# line). Best of RUNS runs each; lines per second and the ratios to both.
#
#   bench/snapto-throughput.sh [BUILD-DIR] [RUNS] [LINES]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
runs=${2:-3}
lines=${3:-2000000}
snapto=$build/src/snapto/snapto
[[ -x $snapto ]] || { echo "no $snapto: build first (cmake --build --preset release)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# datetimes 37 minutes and 13 seconds apart from 2012-01-01 on
awk -v n="$lines" 'BEGIN {
  t = 1325376000
  for (i = 0; i < n; i++) { print strftime("%Y-%m-%dT%H:%M:%S", t, 1); t += 2233 }
}' > "$work/in"
sed 's/^/seen at /; s/$/ by the watcher/' "$work/in" > "$work/text"

best_us() {
  local input=$1; shift
  local best=
  for ((i = 0; i < runs; i++)); do
    local start end
    start=$(date +%s%N)
    "$@" < "$input" > /dev/null
    end=$(date +%s%N)
    local us=$(((end - start) / 1000))
    if [[ -z $best ]] || ((us < best)); then best=$us; fi
  done
  echo "$best"
}

cat_us=$(best_us "$work/in" cat)
date_us=$(best_us "$work/in" date -u -f - +%FT%T)
line_us=$(best_us "$work/in" "$snapto" /1h)
sed_us=$(best_us "$work/text" "$snapto" -S Mon)
empty_us=$(best_us "$work/in" "$snapto" -E /1d)

report() {
  awk -v what="$1" -v us="$2" -v n="$lines" -v cat="$cat_us" -v date="$date_us" 'BEGIN {
    printf "%-34s %9.1f %12.0f %10.1f %10.2f\n", what, us / 1000, n / (us / 1e6), date / us, us / cat
  }'
}
printf '%-34s %9s %12s %10s %10s\n' "what ($lines lines)" "ms" "lines/s" "x date" "x cat time"
report "cat" "$cat_us"
report "date -u -f - +%FT%T" "$date_us"
report "snapto /1h (line mode)" "$line_us"
report "snapto -S Mon (sed mode, in text)" "$sed_us"
report "snapto -E /1d (empty mode)" "$empty_us"
