#!/usr/bin/env bash
# Whole-program throughput of stepgen, side by side with the floor for
# printing as many lines (seq) and with the ways such sequences are made
# without it: a Python loop over datetime and timedelta, and GNU date
# reading relative dates. Best of RUNS runs each; times in milliseconds.
#
#   bench/stepgen-throughput.sh [BUILD-DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
runs=${2:-5}
stepgen=$build/src/stepgen/stepgen
[[ -x $stepgen ]] || { echo "no $stepgen: build first (cmake --build --preset release)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo 'int main() { return 0; }' > "$work/trivial.cpp"
c++ -O2 -static -o "$work/trivial" "$work/trivial.cpp"

# 500,000 lines each
lines=500000
python_dates="import datetime as d
x = d.date(2012, 1, 1)
one = d.timedelta(days=1)
w = __import__('sys').stdout.write
for _ in range($lines):
    w(x.isoformat() + '\n'); x += one"
python_hours="import datetime as d
x = d.datetime(2012, 1, 1)
one = d.timedelta(hours=1)
w = __import__('sys').stdout.write
for _ in range($lines):
    w(x.isoformat() + '\n'); x += one"
seq 0 $((lines - 1)) | sed 's/.*/2012-01-01 + & days/' > "$work/relative-dates"

best_ms() {
  local best=
  for ((i = 0; i < runs; i++)); do
    local start end
    start=$(date +%s%N)
    "$@" > /dev/null
    end=$(date +%s%N)
    local us=$(((end - start) / 1000))
    if [[ -z $best ]] || ((us < best)); then best=$us; fi
  done
  printf '%d.%03d' $((best / 1000)) $((best % 1000))
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

seq_ms=$(best_ms seq 1 $lines)
dates_ms=$(best_ms "$stepgen" 2012-01-01 3380-12-13)
hours_ms=$(best_ms "$stepgen" 2012-01-01T00:00:00 1h 2069-01-14T07:00:00)
one_ms=$(best_ms "$stepgen" 2012-01-01 2012-01-01)
trivial_ms=$(best_ms "$work/trivial")

printf '%-46s %10s %8s\n' "what (500,000 lines unless said)" "ms" "ratio"
printf '%-46s %10s %8s\n' "seq 1 500000" "$seq_ms" "1.00"
printf '%-46s %10s %8s\n' "stepgen 2012-01-01 3380-12-13" "$dates_ms" "$(ratio "$dates_ms" "$seq_ms")"
printf '%-46s %10s %8s\n' "stepgen, hourly datetimes" "$hours_ms" "$(ratio "$hours_ms" "$seq_ms")"
if command -v python3 > /dev/null; then
  py_dates_ms=$(best_ms python3 -c "$python_dates")
  py_hours_ms=$(best_ms python3 -c "$python_hours")
  printf '%-46s %10s %8s\n' "python3 datetime loop, dates" "$py_dates_ms" "$(ratio "$py_dates_ms" "$seq_ms")"
  printf '%-46s %10s %8s\n' "python3 datetime loop, hours" "$py_hours_ms" "$(ratio "$py_hours_ms" "$seq_ms")"
fi
date_ms=$(best_ms date -u -f "$work/relative-dates" +%F)
printf '%-46s %10s %8s\n' "date -u -f - (relative dates)" "$date_ms" "$(ratio "$date_ms" "$seq_ms")"
printf '%-46s %10s %8s\n' "trivial static C++ program, one run" "$trivial_ms" "1.00"
printf '%-46s %10s %8s\n' "stepgen 2012-01-01 2012-01-01, one run" "$one_ms" "$(ratio "$one_ms" "$trivial_ms")"
