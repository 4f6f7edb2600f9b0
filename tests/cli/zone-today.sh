#!/bin/sh
# "now", "today" and the defaults for a missing LAST read with --from-zone
# are that zone's current time and date, checked against date(1) run with
# the zone in TZ just before and after each program (a run that straddles
# the zone's midnight may show either day). The two zones are 25 hours
# apart, so on any day at least one of them has another date than UTC.
#   zone-today.sh STEPGEN SNAPTO
set -u
stepgen=$1 snapto=$2
fail=0

# check WHAT FORMAT COMMAND...: the last line COMMAND prints is date(1)'s
# FORMAT under TZ=$ref (default $zone) before or after the run.
check() {
	what=$1 fmt=$2 tz=${ref:-$zone}
	shift 2
	before=$(TZ=$tz date "+$fmt")
	got=$("$@" | tail -n 1)
	after=$(TZ=$tz date "+$fmt")
	if [ "$got" != "$before" ] && [ "$got" != "$after" ]; then
		echo "FAIL $what in $zone: got '$got', date says '$before' / '$after'" >&2
		fail=1
	fi
}

for zone in Pacific/Kiritimati Pacific/Pago_Pago; do
	check "stepgen today" %F "$stepgen" --from-zone "$zone" today
	check "stepgen yesterday to the default LAST (today)" %F "$stepgen" --from-zone "$zone" yesterday
	check "stepgen now printed in the zone" %F "$stepgen" --from-zone "$zone" -z "$zone" -f %F now
	check "stepgen now, its offset" %:z "$stepgen" --from-zone "$zone" -z "$zone" -f %Z now
	ref=UTC
	check "stepgen now printed in UTC" %F "$stepgen" --from-zone "$zone" -f %F now
	ref=
	# from the zone's midnight to the default LAST (now): one day
	check "stepgen the default LAST of a datetime (now)" %F \
		"$stepgen" --from-zone "$zone" -z "$zone" -f %F "$(TZ=$zone date +%FT00:00:00)"
	check "snapto today" %F "$snapto" --from-zone "$zone" today /1d
	check "snapto now rounded down to the zone's day" %F \
		"$snapto" --from-zone "$zone" -z "$zone" -f %F now /-1d
	check "snapto now, its offset" %:z "$snapto" --from-zone "$zone" -z "$zone" -f %Z now /-1d
done

# in UTC the same words are UTC's (the input zone changes nothing there)
zone=UTC
check "stepgen today" %F "$stepgen" today
check "snapto today" %F "$snapto" today /1d
exit $fail
