#!/bin/sh
# N lines as a log carries them, on standard output: datetimes 2233 s apart
# from 2012-01-01 on, alone or with text after them, dates alone, text
# without a date and empty lines, in a fixed cycle of seven. The parallel
# test and the speed table read the same input.
#   mixed-lines.sh N
awk -v n="$1" 'BEGIN {
	t = 1325376000
	for (i = 0; i < n; i++) {
		r = i % 7
		if (r == 3) print "no date in line " i
		else if (r == 5) print ""
		else if (r == 6) print strftime("%Y-%m-%dT%H:%M:%S", t, 1) " and text"
		else if (r == 1) print strftime("%Y-%m-%d", t, 1)
		else print strftime("%Y-%m-%dT%H:%M:%S", t, 1)
		t += 2233
	}
}'
