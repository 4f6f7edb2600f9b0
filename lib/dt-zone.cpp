// dt-zone: datetimes moved into and out of a zone's local time, with the
// zone's offset kept in the value's flags.
#include <kalvo/dt-zone.h>

namespace {

// Seconds of a quarter hour, the unit of zdiff.
constexpr int32_t quarter_hour = 900;
constexpr int64_t day_secs = 86400;

// Values a zone leaves alone: invalid ones (no kind, no time) and dates
// without a time of day.
bool zone_free_p(dt_dt_t d)
{
	return !dt_dt_has_time(d) && (dt_dt_typ(d) == DT_UNK || dt_dt_has_date(d));
}

// D with the offset OFFS (seconds east of UTC) recorded: its sign in
// zdiff_neg, its quarter hours in zdiff. The sign is always that of OFFS,
// whatever D carried before.
dt_dt_t record(dt_dt_t d, int64_t offs)
{
	const int64_t mag = offs < 0 ? -offs : offs;
	d = dt_dt_set_zdiff_neg(d, offs < 0);
	return dt_dt_set_zdiff(d, static_cast<unsigned>(mag / quarter_hour));
}

// D moved by SECS seconds, with the offset OFFS recorded.
dt_dt_t shift(dt_dt_t d, int32_t secs, int64_t offs)
{
	if (secs != 0) {
		d = dt_dtadd(d, dt_make_dtdur(DT_DUR_SECONDS, secs));
	}
	return record(d, offs);
}

// A year-month-day datetime with a valid date and clock: its Unix seconds
// in *T; false for every other value, which goes the general way.
bool ymd_unix(dt_dt_t d, int64_t *t)
{
	if (dt_dt_typ(d) != DT_YMD || !dt_dt_has_time(d)) {
		return false;
	}
	const dt_ymd_t x = dt_date_payload(d.d);
	const unsigned h = dt_t_hour(d.t), mi = dt_t_min(d.t), s = dt_t_sec(d.t), md = dt_ymd_d(x);
	int64_t n;
	if (h > 23 || mi > 59 || s > 59 || md == 0 || (md > 28 && md > __get_mdays(dt_ymd_y(x), dt_ymd_m(x))) ||
	    !dt_date_daycount(d.d, &n)) {
		return false;
	}
	*t = (n - DT_DAISY_UNIX) * day_secs + h * 3600 + mi * 60 + s;
	return true;
}

// D (as ymd_unix takes it, at Unix second T) at Unix second TO, built
// from TO as moving its clock would: the date's flags and the clock's
// nanoseconds and kept flag stay, the clock is set; false when the day
// lies beyond the calendar.
bool ymd_at(dt_dt_t *d, int64_t t, int64_t to)
{
	const int64_t day = to >= 0 ? to / day_secs : -((day_secs - 1 - to) / day_secs);
	const int64_t sod = to - day * day_secs;
	if (day != (t >= 0 ? t / day_secs : -((day_secs - 1 - t) / day_secs))) {
		const dt_date_t x = dt_date_of_daycount(DT_YMD, day + DT_DAISY_UNIX);
		if (dt_date_payload(x) == 0U) {
			return false;
		}
		d->d = dt_date_set_payload(d->d, dt_date_payload(x));
	}
	d->t = dt_t_make(static_cast<unsigned>(sod / 3600), static_cast<unsigned>(sod / 60 % 60),
			 static_cast<unsigned>(sod % 60), dt_t_ns(d->t)) |
	       (d->t & DT_TIME_KEEP_FLAG);
	return true;
}

// The difference of two instants as the signed 32-bit number it is stored
// as (real zone offsets are far below its range).
int32_t diff32(int64_t to, int64_t from)
{
	return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(to) - static_cast<uint64_t>(from)));
}

} // namespace

namespace {

// dtz_forgetz of a value the zone moves, out of line so that a stream
// without a zone pays only for the test.
[[gnu::noinline]] dt_dt_t forget_zone(dt_dt_t d, zif_t zone)
{
	int64_t t;
	if (ymd_unix(d, &t)) {
		const int64_t to = zif_utc_time(zone, t);
		const int32_t diff = diff32(to, t);
		if (diff == 0) {
			return d;
		}
		dt_dt_t r = d;
		if (ymd_at(&r, t, t + diff)) {
			return dt_dt_set_zone_fixed(record(r, -int64_t{diff}), 1);
		}
		return dt_dt_set_zone_fixed(shift(d, diff, -int64_t{diff}), 1);
	}
	t = dt_to_unix_epoch(d);
	const int32_t diff = diff32(zif_utc_time(zone, t), t);
	if (diff == 0) {
		return d;
	}
	return dt_dt_set_zone_fixed(shift(d, diff, -int64_t{diff}), 1);
}

} // namespace

dt_dt_t dtz_forgetz(dt_dt_t d, zif_t zone)
{
	if (zone == nullptr || zone_free_p(d) || dt_dt_zone_fixed(d)) {
		return d;
	}
	return forget_zone(d, zone);
}

dt_dt_t dtz_enrichz(dt_dt_t d, zif_t zone)
{
	if (zone == nullptr || zone_free_p(d)) {
		return d;
	}
	int64_t t;
	if (ymd_unix(d, &t)) {
		const int32_t diff = diff32(zif_local_time(zone, t), t);
		dt_dt_t r = d;
		if (diff != 0 && ymd_at(&r, t, t + diff)) {
			return record(r, diff);
		}
		return shift(d, diff, diff);
	}
	t = dt_to_unix_epoch(d);
	const int32_t diff = diff32(zif_local_time(zone, t), t);
	return shift(d, diff, diff);
}
