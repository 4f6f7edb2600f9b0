#!/bin/sh
# snapto as a line filter under GNU parallel: 200,000 lines of datetimes,
# datetimes with text after them, text without a date and empty lines, cut
# into blocks that run as separate snapto processes (two at a time) and are
# put back together in order, must give the serial run's output byte for
# byte, one line for every line read, no message, and the same exit status.
#   snapto-parallel.sh SNAPTO
set -u
snapto=$1

if ! parallel --version 2>/dev/null | grep -q '^GNU parallel'; then
	echo "FAIL GNU parallel is not installed (scripts/setup installs it)"
	exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# parallel keeps its state under PARALLEL_HOME; --will-cite silences its
# citation notice
export PARALLEL_HOME="$work/home"
mkdir "$PARALLEL_HOME"

lines=200000
sh "$(dirname "$0")/mixed-lines.sh" $lines > "$work/in"

"$snapto" -q -E /1h < "$work/in" > "$work/serial" 2> "$work/serial.err"
serial=$?
parallel --will-cite --pipe --keep-order -j 2 --block 200k "$snapto" -q -E /1h \
	< "$work/in" > "$work/split" 2> "$work/split.err"
par=$?

fail=0
if ! cmp "$work/serial" "$work/split"; then
	echo "FAIL the output through parallel differs from the serial run's"
	fail=1
fi
if [ "$par" != "$serial" ]; then
	echo "FAIL status $par through parallel, $serial serial"
	fail=1
fi
got=$(wc -l < "$work/split")
if [ "$got" -ne $lines ]; then
	echo "FAIL $got lines out for $lines in"
	fail=1
fi
# not every line prints empty
if [ "$(grep -c . "$work/serial")" -lt $((lines / 2)) ]; then
	echo "FAIL fewer than half the lines were rounded"
	fail=1
fi
for f in serial.err split.err; do
	if [ -s "$work/$f" ]; then
		echo "FAIL messages of the ${f%.err} run:"
		head -5 "$work/$f"
		fail=1
	fi
done
[ $fail = 0 ] && echo "$lines lines, the same through parallel"
exit $fail
