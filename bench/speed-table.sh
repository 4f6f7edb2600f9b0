#!/usr/bin/env bash
# The whole suite's speed side by side with its peers, in one run: prints the
# machine it ran on and one markdown table of time ratios.
#
#   stepgen, dates and hourly datetimes: against seq (the floor for printing
#     as many lines), a Python datetime loop and GNU date -f reading
#     relative dates;
#   snapto line, sed and empty modes: against cat (the floor for reading and
#     writing the same bytes), GNU date -u -f - +%FT%T reformatting the same
#     datetimes, and a Python loop rounding them to the hour;
#   snapto -q -E through GNU parallel on all cores, on mixed lines (the
#     lines of the parallel test): against the serial run on the same lines;
#   one-value runs of stepgen and snapto: against a trivial static program;
#   zif_local_time/zif_utc_time (bench/tzraw_bench): against glibc's
#     localtime_r/mktime, inside a zone's table and beyond it (its rule);
#   reading with a format (bench/text-io_bench): against glibc's strptime
#     (and timegm for datetimes), and printing with the formats people write
#     most against strftime;
#   date conversions and additions (bench/date-core_bench): against the
#     same work in std::chrono.
#
#   bench/speed-table.sh [BUILD-DIR]
#
# Whole programs are timed by hyperfine (scripts/setup bench installs it),
# best of KALVO_BENCH_RUNS runs (5) after one warm-up; one-value runs take
# 20 times as many. KALVO_BENCH_LINES sets the lines of every throughput run
# (by default 500,000 for stepgen, 2,000,000 for snapto), so that e.g.
# KALVO_BENCH_LINES=2000 KALVO_BENCH_RUNS=2 is a quick try. Before timing,
# the peers' output is checked to be the same as kalvo's where they do the
# same work.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
runs=${KALVO_BENCH_RUNS:-5}
step_lines=${KALVO_BENCH_LINES:-500000}
snap_lines=${KALVO_BENCH_LINES:-2000000}
stepgen=$build/src/stepgen/stepgen
snapto=$build/src/snapto/snapto
tzraw=$build/bench/tzraw_bench
textio=$build/bench/text-io_bench
datecore=$build/bench/date-core_bench

for tool in "$stepgen" "$snapto" "$tzraw" "$textio" "$datecore"; do
  [[ -x $tool ]] || { echo "no $tool: build first (cmake --build --preset release)" >&2; exit 1; }
done
for tool in hyperfine python3 c++ parallel; do
  command -v "$tool" > /dev/null || { echo "no $tool on PATH (scripts/setup bench installs hyperfine)" >&2; exit 1; }
done
[[ $step_lines =~ ^[1-9][0-9]*$ && $runs =~ ^[1-9][0-9]*$ ]] ||
  { echo "KALVO_BENCH_LINES and KALVO_BENCH_RUNS must be positive numbers" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
note() { echo "speed-table: $*" >&2; }

note "preparing inputs"
# the interpreter itself, not a wrapper script that would be timed with it
python=$(python3 -c 'import sys; print(sys.executable)')
echo 'int main() { return 0; }' > "$work/trivial.cpp"
c++ -O2 -static -o "$work/trivial" "$work/trivial.cpp"

# stepgen: step_lines days or hours from 2012-01-01 on
last_day=$(date -u -d "2012-01-01 + $((step_lines - 1)) days" +%F)
last_hour=$(date -u -d "2012-01-01 + $((step_lines - 1)) hours" +%FT%T)
for unit in days hours; do
  seq 0 $((step_lines - 1)) | sed "s/.*/2012-01-01 + & $unit/" > "$work/relative-$unit"
done
for unit in days hours; do
  case $unit in
    days) start='d.date(2012, 1, 1)' ;;
    hours) start='d.datetime(2012, 1, 1)' ;;
  esac
  cat > "$work/step-$unit.py" <<EOF
import datetime as d, sys
x = $start
one = d.timedelta($unit=1)
w = sys.stdout.write
for _ in range($step_lines):
    w(x.isoformat() + '\n'); x += one
EOF
done

# snapto: datetimes 37 minutes and 13 seconds apart from 2012-01-01 on, alone
# on their lines and inside text
awk -v n="$snap_lines" 'BEGIN {
  t = 1325376000
  for (i = 0; i < n; i++) { print strftime("%Y-%m-%dT%H:%M:%S", t, 1); t += 2233 }
}' > "$work/in"
sed 's/^/seen at /; s/$/ by the watcher/' "$work/in" > "$work/text"
cat > "$work/snap-hour.py" <<'EOF'
import datetime as d, sys
one = d.timedelta(hours=1)
w = sys.stdout.write
for line in sys.stdin:
    x = d.datetime.fromisoformat(line.rstrip('\n'))
    r = x.replace(minute=0, second=0)
    w((r if r == x else r + one).isoformat() + '\n')
EOF

# the same output, or the ratio compares different work
same() {
  local first=$1; shift
  local want got
  want=$(sh -c "$first" | md5sum)
  for other in "$@"; do
    got=$(sh -c "$other" | md5sum)
    [[ $got == "$want" ]] || { echo "speed-table: '$other' does not print what '$first' prints" >&2; exit 1; }
  done
}
note "checking that the peers print the same"
same "$stepgen 2012-01-01 $last_day" "$python $work/step-days.py" "date -u -f $work/relative-days +%F"
same "$stepgen 2012-01-01T00:00:00 1h $last_hour" "$python $work/step-hours.py" "date -u -f $work/relative-hours +%FT%T"
same "$snapto /1h < $work/in" "$python $work/snap-hour.py < $work/in"

# bench GROUP [HYPERFINE-OPTION]... -- NAME COMMAND [NAME COMMAND]...:
# times each COMMAND into $work/GROUP.json under NAME
bench() {
  local group=$1; shift
  local options=()
  while [[ $1 != -- ]]; do options+=("$1"); shift; done
  shift
  local commands=()
  while (($#)); do commands+=(-n "$1" "$2"); shift 2; done
  note "timing $group"
  hyperfine --style none --warmup 1 "${options[@]}" --export-json "$work/$group.json" "${commands[@]}" > /dev/null
}

bench stepgen -N --runs "$runs" -- \
  seq "seq 1 $step_lines" \
  dates "$stepgen 2012-01-01 $last_day" \
  py-dates "$python $work/step-days.py" \
  date-dates "date -u -f $work/relative-days +%F" \
  hours "$stepgen 2012-01-01T00:00:00 1h $last_hour" \
  py-hours "$python $work/step-hours.py" \
  date-hours "date -u -f $work/relative-hours +%FT%T"

# these read standard input, so through the shell, whose start hyperfine
# measures and takes off; each mode right after the cat it is held
# against, as the machine's speed drifts over the minutes the slow peers
# take
bench snapto --runs "$runs" -- \
  cat "cat < $work/in" \
  line "$snapto /1h < $work/in" \
  empty "$snapto -E /1d < $work/in" \
  cat-text "cat < $work/text" \
  sed "$snapto -S Mon < $work/text" \
  date "date -u -f - +%FT%T < $work/in" \
  python "$python $work/snap-hour.py < $work/in"

# --- snapto through GNU parallel ---
# the lines of the parallel test: datetimes, dates, datetimes with text after
# them, text without a date and empty lines; cut into blocks for each of the
# cores, whole (--pipe-part) or read by parallel (--pipe)
par_lines=${KALVO_BENCH_LINES:-200000}
tests/cli/mixed-lines.sh "$par_lines" > "$work/mixed"
export PARALLEL_HOME="$work/parallel-home"
mkdir "$PARALLEL_HOME"
cores=$(nproc)
block=$(( ($(wc -c < "$work/mixed") + 4 * cores - 1) / (4 * cores) ))
same "$snapto -q -E /1h < $work/mixed" \
  "parallel --will-cite --pipe --keep-order --block $block $snapto -q -E /1h < $work/mixed" \
  "parallel --will-cite --pipe-part -a $work/mixed --block -1 --keep-order $snapto -q -E /1h"
bench parallel --runs "$runs" -- \
  serial "$snapto -q -E /1h < $work/mixed" \
  pipe "parallel --will-cite --pipe --keep-order --block $block $snapto -q -E /1h < $work/mixed" \
  pipe-part "parallel --will-cite --pipe-part -a $work/mixed --block -1 --keep-order $snapto -q -E /1h"
# --- end of snapto through GNU parallel ---

bench one -N --runs $((20 * runs)) -- \
  trivial "$work/trivial" \
  stepgen "$stepgen 2012-01-01 2012-01-01" \
  snapto "$snapto 2012-01-01T00:37:13 /1h"

min_time=()
[[ -z ${KALVO_BENCH_LINES-} ]] || min_time=(--benchmark_min_time=0.01)
for b in tzraw textio datecore; do
  note "timing ${!b##*/}"
  # repetitions interleaved at random, so that a slow spell of the machine
  # falls on kalvo and its peer alike
  "${!b}" --benchmark_format=json --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true \
    "${min_time[@]}" > "$work/$b.json" 2> /dev/null
done

cpu=$(sed -n 's/^\(model name\|Model\)[[:space:]]*: *//p' /proc/cpuinfo | head -1)
echo "Machine: ${cpu:-unknown CPU}, $(nproc) cores, $(uname -sr); $(hyperfine --version), $(date --version | head -1), $("$python" --version)."
echo
python3 - "$work" "$step_lines" "$snap_lines" "$runs" "$par_lines" "$cores" "$(parallel --will-cite --version | head -1)" <<'EOF'
import json, sys

work, step_lines, snap_lines, runs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
par_lines, cores, parallel = int(sys.argv[5]), int(sys.argv[6]), sys.argv[7]

def hyperfine(group):
    with open(f'{work}/{group}.json') as f:
        return {r['command']: r['min'] for r in json.load(f)['results']}

def ratio(ours, theirs):
    # below 0.1 as 1/N: kalvo takes an N-th of the peer's time; none where a
    # time too short to tell from the shell's start came out as nothing
    if ours <= 0 or theirs <= 0:
        return '-'
    r = ours / theirs
    if r >= 10:
        return f'{r:.0f}'
    return f'{r:.2f}' if r >= 0.1 else f'1/{1 / r:.0f}'

def ms(seconds):
    return f'{seconds * 1e3:.1f} ms' if seconds >= 0.01 else f'{seconds * 1e3:.2f} ms'

rows = []
def group(what, ours, peers, show=ms):
    for i, (peer, theirs) in enumerate(peers):
        rows.append((what if i == 0 else '', show(ours) if i == 0 else '', peer, show(theirs), ratio(ours, theirs)))

t = hyperfine('stepgen')
n = f'{step_lines:,}'
group(f'`stepgen`, {n} dates', t['dates'], [
    (f'`seq 1 {step_lines}`', t['seq']),
    ('Python `datetime` loop', t['py-dates']),
    ('GNU `date -u -f` on relative dates', t['date-dates'])])
group(f'`stepgen`, {n} hourly datetimes', t['hours'], [
    (f'`seq 1 {step_lines}`', t['seq']),
    ('Python `datetime` loop', t['py-hours']),
    ('GNU `date -u -f` on relative dates', t['date-hours'])])

t = hyperfine('snapto')
n = f'{snap_lines:,}'
peers = [('GNU `date -u -f - +%FT%T`', t['date']), ('Python loop rounding to the hour', t['python'])]
group(f'`snapto /1h`, line mode, {n} datetimes', t['line'], [('`cat`', t['cat'])] + peers)
group(f'`snapto -S Mon`, sed mode, {n} lines of text', t['sed'], [('`cat`', t['cat-text'])] + peers)
group(f'`snapto -E /1d`, empty mode, {n} datetimes', t['empty'], [('`cat`', t['cat'])] + peers)

# --- snapto through GNU parallel ---
t = hyperfine('parallel')
n = f'{par_lines:,}'
group(f'`snapto -q -E /1h`, {n} mixed lines, {parallel} `--pipe` on {cores} cores', t['pipe'],
      [('the same, serial', t['serial'])])
group(f'`snapto -q -E /1h`, {n} mixed lines, {parallel} `--pipe-part` on {cores} cores', t['pipe-part'],
      [('the same, serial', t['serial'])])
# --- end of snapto through GNU parallel ---

t = hyperfine('one')
group('`stepgen 2012-01-01 2012-01-01`, one value', t['stepgen'], [('trivial static program', t['trivial'])])
group('`snapto 2012-01-01T00:37:13 /1h`, one value', t['snapto'], [('trivial static program', t['trivial'])])

def google_benchmark(name, per_item=False):
    # the median of 5 runs: CPU time per call in ns, or per item where a
    # run handles many
    with open(f'{work}/{name}.json') as f:
        runs = [b for b in json.load(f)['benchmarks'] if b.get('aggregate_name') == 'median']
    assert all(b['time_unit'] == 'ns' for b in runs)
    return {b['run_name']: 1e9 / b['items_per_second'] if per_item else b['cpu_time'] for b in runs}

def nanos(v):
    return f'{v:.1f} ns' if v >= 1 else f'{v:.2f} ns'

ns = google_benchmark('tzraw')
for ours, theirs in (('zif_local_time', 'localtime_r'), ('zif_utc_time', 'mktime')):
    for beyond, where in (('0', ''), ('1', ' beyond the table (by its rule)')):
        for arg, instants in (('1', 'nearby'), ('0', 'random')):
            run = f'nearby:{arg}/beyond:{beyond}'
            group(f'`{ours}`, Europe/London, {instants} instants{where}', ns[f'BM_{ours}/{run}'],
                  [(f'glibc `{theirs}`', ns[f'BM_{theirs}/{run}'])], show=nanos)

ns = google_benchmark('textio')
group('`dt_strpd` with "%F"', ns['BM_strpd_fmt'], [('glibc `strptime`', ns['BM_libc_strptime_date'])], show=nanos)
group('`dt_strpdt` with "%FT%T"', ns['BM_strpdt_fmt'],
      [('glibc `strptime` and `timegm`', ns['BM_libc_strptime_timegm'])], show=nanos)
# the formats people write, on the same 256 values (dates read and printed
# as dates, the others as datetimes)
for fmt, date in (('%Y-%m-%d', True), ('%d/%m/%Y', True), ('%d.%m.%Y %H:%M', False),
                  ('%Y-%m-%d %H:%M:%S', False), ('%Y-%m-%dT%H:%M:%S', False),
                  ('%b %d %H:%M:%S', False), ('%s', False)):
    group(f'`{"dt_strpd" if date else "dt_strpdt"}` with "{fmt}"', ns[f'BM_strp_kalvo/{fmt}'],
          [('glibc `strptime`' + ('' if date else ' and `timegm`'), ns[f'BM_strp_libc/{fmt}'])], show=nanos)
for fmt, date in (('%Y-%m-%d', True), ('%d/%m/%Y', True), ('%d.%m.%Y %H:%M', False),
                  ('%Y-%m-%d %H:%M:%S', False), ('%Y-%m-%dT%H:%M:%S', False),
                  ('%b %d %H:%M:%S', False), ('%s', False), ('%a, %d %b %Y %T', False)):
    group(f'`{"dt_strfd" if date else "dt_strfdt"}` with "{fmt}"', ns[f'BM_strf_kalvo/{fmt}'],
          [('glibc `strftime`', ns[f'BM_strf_libc/{fmt}'])], show=nanos)

ns = google_benchmark('datecore', per_item=True)
for what, ours, theirs in (
        ('ymd date to day count', 'YmdToDaisy', 'YmdToDays'),
        ('day count to ymd date', 'DaisyToYmd', 'DaysToYmd'),
        ('ymd date to ISO week date', 'YmdToYwd', 'YmdToIsoWeek'),
        ('weekday of a ymd date', 'Weekday', 'Weekday'),
        ('ymd date plus -400 to 400 days', 'AddDays', 'AddDays'),
        ('ymd date plus one day', 'AddOneDay', 'AddOneDay'),
        ('ymd date plus -50 to 50 months', 'AddMonths', 'AddMonths'),
        ('ymd date plus -400 to 400 business days', 'AddBusinessDays', 'AddBusinessDays')):
    group(f'date-core: {what}', ns[f'BM_DateCore{ours}'], [('std::chrono', ns[f'BM_Chrono{theirs}'])], show=nanos)

print("Ratio: kalvo's time over the peer's (below 1, kalvo is faster; 1/N: it takes an N-th of the peer's time). "
      f'Programs: best of {runs} runs ({20 * runs} for one value) under hyperfine; '
      f'library calls: median CPU time of 5 interleaved runs per call (per value for date-core) in bench/.')
print()
print('| kalvo | time | peer | peer\'s time | ratio |')
print('|---|---:|---|---:|---:|')
for row in rows:
    print('| ' + ' | '.join(row) + ' |')
EOF
