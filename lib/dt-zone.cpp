// dt-zone: datetimes moved into and out of a zone's local time, with the
// zone's offset kept in the value's flags.
#include <kalvo/dt-zone.h>

namespace {

// Seconds of a quarter hour, the unit of zdiff.
constexpr int32_t quarter_hour = 900;

// Values a zone leaves alone: invalid ones (no kind, no time) and dates
// without a time of day.
bool zone_free_p(dt_dt_t d)
{
	return !dt_dt_has_time(d) && (dt_dt_typ(d) == DT_UNK || dt_dt_has_date(d));
}

// D moved by SECS seconds, with the offset OFFS (seconds east of UTC)
// recorded: its sign in zdiff_neg, its quarter hours in zdiff. The sign is
// always that of OFFS, whatever D carried before.
dt_dt_t shift(dt_dt_t d, int32_t secs, int64_t offs)
{
	if (secs != 0) {
		d = dt_dtadd(d, dt_make_dtdur(DT_DUR_SECONDS, secs));
	}
	const int64_t mag = offs < 0 ? -offs : offs;
	d = dt_dt_set_zdiff_neg(d, offs < 0);
	return dt_dt_set_zdiff(d, static_cast<unsigned>(mag / quarter_hour));
}

// The difference of two instants as the signed 32-bit number it is stored
// as (real zone offsets are far below its range).
int32_t diff32(int64_t to, int64_t from)
{
	return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(to) - static_cast<uint64_t>(from)));
}

} // namespace

dt_dt_t dtz_forgetz(dt_dt_t d, zif_t zone)
{
	if (zone == nullptr || zone_free_p(d) || dt_dt_zone_fixed(d)) {
		return d;
	}
	const int64_t t = dt_to_unix_epoch(d);
	const int32_t diff = diff32(zif_utc_time(zone, t), t);
	if (diff == 0) {
		return d;
	}
	return dt_dt_set_zone_fixed(shift(d, diff, -int64_t{diff}), 1);
}

dt_dt_t dtz_enrichz(dt_dt_t d, zif_t zone)
{
	if (zone == nullptr || zone_free_p(d)) {
		return d;
	}
	const int64_t t = dt_to_unix_epoch(d);
	const int32_t diff = diff32(zif_local_time(zone, t), t);
	return shift(d, diff, diff);
}
