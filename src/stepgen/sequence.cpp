#include "sequence.h"

#include <kalvo/date-core.h>
#include <kalvo/dt-zone.h>

namespace stepgen {

namespace {

constexpr int64_t ns_per_day = DT_DAY_SECS * 1000000000;

// The weekday is that of the day printed: a month step keeps the day
// unclamped (2015-02-30 stands for 2015-02-28), so it is fixed up first.
// With a wall zone, the weekday is that of the day in the zone.
bool skipped(const sequence &s, dt_dt_t v)
{
	if (s.ss == 0) {
		return false;
	}
	if (s.wall != nullptr) {
		v = dtz_enrichz(v, s.wall);
	}
	return ((s.ss >> dt_get_wday(dt_fixup(v).d)) & 1U) != 0;
}

// The day counter of a bare time: the signed 32-bit date payload.
int32_t day_counter(dt_dt_t v)
{
	return static_cast<int32_t>(dt_date_payload(v.d));
}

int64_t clock_ns(dt_time_t t)
{
	return (int64_t{dt_t_hour(t)} * 3600 + dt_t_min(t) * 60 + dt_t_sec(t)) * 1000000000 + dt_t_ns(t);
}

// A bare time's place on the time line of the sequence.
int64_t time_position(dt_dt_t v)
{
	return day_counter(v) * ns_per_day + clock_ns(v.t);
}

// v plus one step whose result must move in direction dir; a step that does
// not leaves the loops below, and the main loop reports it.
bool advance(const sequence &s, int dir, dt_dt_t *v, const dt_dtdur_t *durs, size_t n)
{
	dt_dt_t next = add_durations(*v, durs, n, s.wall);
	bool moved = order(next, *v) == dir;
	*v = next;
	return moved;
}

} // namespace

bool no_value_p(dt_dt_t v)
{
	dt_dttyp_t typ = dt_dt_typ(v);
	if (typ >= DT_YMD && typ <= DT_MDN) {
		return dt_date_payload(v.d) == 0U;
	}
	return typ == DT_UNK && !dt_dt_has_time(v);
}

value_kind kind_of(dt_dt_t v)
{
	dt_dttyp_t typ = dt_dt_typ(v);
	if (!dt_dt_has_time(v)) {
		return typ >= DT_YMD && typ <= DT_MDN ? value_kind::date : value_kind::other;
	}
	return typ == DT_UNK ? value_kind::time : value_kind::datetime;
}

dt_dt_t zone_free(dt_dt_t v)
{
	return dt_dt_set_zdiff(dt_dt_set_zdiff_neg(dt_dt_set_zone_fixed(v, 0), 0), 0);
}

dt_dt_t add_durations(dt_dt_t v, const dt_dtdur_t *durs, size_t n, zif_t wall)
{
	bool bare = kind_of(v) == value_kind::time;
	for (size_t i = 0; i < n; i++) {
		if (wall != nullptr && !bare && !dt_dtdur_clock_unit_p(durs[i])) {
			dt_dt_t local = dt_dtadd(zone_free(dtz_enrichz(v, wall)), durs[i]);
			v = zone_free(dtz_forgetz(local, wall));
			continue;
		}
		v = dt_dtadd(v, durs[i]);
		if (bare) {
			// move the clock's day carry into the day counter
			auto days = static_cast<uint32_t>(day_counter(v) + dt_t_carry(v.t));
			v.d = dt_date_set_payload(v.d, days);
			v.t &= ~(dt_time_t{0xF} << DT_TIME_CARRY_SHIFT);
		}
	}
	return v;
}

int order(dt_dt_t a, dt_dt_t b)
{
	if (kind_of(a) == value_kind::time && kind_of(b) == value_kind::time) {
		int64_t x = time_position(a), y = time_position(b);
		return (x > y) - (x < y);
	}
	return dt_dtcmp(a, b);
}

bool in_range(const sequence &s, dt_dt_t v)
{
	if (s.dir == 0 || no_value_p(v)) {
		return false;
	}
	if (kind_of(v) != value_kind::time) {
		return s.dir > 0 ? dt_dt_in_range_p(v, s.fst, s.lst) == 1 : dt_dt_in_range_p(v, s.lst, s.fst) == 1;
	}
	int64_t f = clock_ns(s.fst.t);
	int64_t l = clock_ns(s.lst.t);
	int64_t t = time_position(v);
	if (s.dir > 0) {
		int64_t end = l >= f ? l : l + ns_per_day;
		return f <= t && t <= end;
	}
	int64_t end = l <= f ? l : l - ns_per_day;
	return end <= t && t <= f;
}

dt_dt_t skip_adjust(const sequence &s, dt_dt_t v, int step_dir)
{
	// nothing to skip and nothing to skip with: every value stays
	if (s.ss == 0 && s.naltite == 0) {
		return v;
	}
	if (!skipped(s, v) && in_range(s, v)) {
		return v;
	}
	if (s.naltite > 0) {
		// the alternative increment is added at least once
		while (advance(s, s.dir, &v, s.altite, s.naltite) && skipped(s, v) && in_range(s, v)) {
		}
		return v;
	}
	if (s.nite == 0 || s.ss == 0) {
		return v;
	}
	while (skipped(s, v) && in_range(s, v) && advance(s, step_dir, &v, s.ite, s.nite)) {
	}
	return v;
}

int64_t day_count_step(const sequence &s)
{
	if (kind_of(s.fst) != value_kind::date || dt_dt_typ(s.fst) != DT_DAISY || dt_dt_typ(s.lst) != DT_DAISY ||
	    s.fst.t != s.lst.t || s.ss != 0 || s.naltite != 0 || s.nite != 1) {
		return 0;
	}
	dt_dtdur_t dur = s.ite[0];
	dt_durtyp_t unit = dt_dtdur_unit(dur);
	if (unit != DT_DUR_DAYS && unit != DT_DUR_WEEKS) {
		return 0;
	}
	int64_t step = dt_dtdur_count(dur) * (unit == DT_DUR_WEEKS ? 7 : 1);
	return (step > 0 && s.dir > 0) || (step < 0 && s.dir < 0) ? step : 0;
}

int64_t clock_step(const sequence &s)
{
	if (kind_of(s.fst) != value_kind::datetime || dt_dt_typ(s.fst) != DT_YMD || dt_dt_typ(s.lst) != DT_YMD ||
	    s.wall != nullptr || s.ss != 0 || s.naltite != 0 || s.nite != 1 || s.dir <= 0) {
		return 0;
	}
	dt_dtdur_t dur = s.ite[0];
	int64_t unit;
	switch (dt_dtdur_unit(dur)) {
	case DT_DUR_HOURS:
		unit = 3600;
		break;
	case DT_DUR_MINUTES:
		unit = 60;
		break;
	case DT_DUR_SECONDS:
		unit = 1;
		break;
	default:
		return 0;
	}
	int64_t n = dt_dtdur_count(dur);
	if (dt_dtdur_real(dur) || dt_dtdur_neg(dur) || dt_dtdur_clk(dur) != 0 || n <= 0 || n >= 86400 / unit) {
		return 0;
	}
	return n * unit;
}

namespace {

// Nanoseconds on the time line of values with fixed-length steps, wide
// enough for every datetime of the calendar.
using wide = __int128;

wide floor_div(wide a, wide b)
{
	wide q = a / b;
	return q * b != a && (a < 0) != (b < 0) ? q - 1 : q;
}

// The place of v on the time line: a bare time by its day counter and
// clock, a date or datetime by its day count and clock. False for values
// without such a place (epoch counts, a leap second, no day).
bool position(dt_dt_t v, wide *x)
{
	value_kind k = kind_of(v);
	if (k == value_kind::time) {
		*x = time_position(v);
		return true;
	}
	if (k == value_kind::other || (dt_dt_has_time(v) && dt_t_sec(v.t) > 59)) {
		return false;
	}
	dt_daisy_t day = dt_conv_to_daisy(dt_fixup(v).d);
	if (day == 0U) {
		return false;
	}
	*x = wide{day} * ns_per_day + (dt_dt_has_time(v) ? clock_ns(v.t) : 0);
	return true;
}

// The length of one step of the increment on values like v, when each of
// its durations has one: days and weeks on dates and datetimes, hours,
// minutes, seconds and nanoseconds on datetimes and bare times. 0 for
// anything else (calendar units, business days, real time, encodings whose
// day steps are not plain days).
wide fixed_step(const sequence &s, dt_dt_t v)
{
	value_kind k = kind_of(v);
	dt_dttyp_t typ = dt_dt_typ(v);
	if (k == value_kind::other || typ == DT_BIZDA || typ == DT_BIZSI) {
		return 0;
	}
	wide step = 0;
	for (size_t i = 0; i < s.nite; i++) {
		dt_dtdur_t dur = s.ite[i];
		if (dt_dtdur_real(dur) || dt_dtdur_clk(dur) != 0) {
			return 0;
		}
		int64_t n = dt_dtdur_count(dur);
		wide len;
		switch (dt_dtdur_unit(dur)) {
		case DT_DUR_DAYS:
		case DT_DUR_WEEKS:
			if (s.wall != nullptr) {
				// a day of the wall clock is not always 24 hours
				return 0;
			}
			len = dt_dtdur_unit(dur) == DT_DUR_DAYS ? ns_per_day : 7 * ns_per_day;
			break;
		case DT_DUR_HOURS:
			len = int64_t{3600} * 1000000000;
			break;
		case DT_DUR_MINUTES:
			len = int64_t{60} * 1000000000;
			break;
		case DT_DUR_SECONDS:
			len = 1000000000;
			break;
		case DT_DUR_NANOS:
			len = 1;
			break;
		default:
			return 0;
		}
		bool clock = dt_dtdur_clock_unit_p(dur) != 0;
		if (clock ? k == value_kind::date : k == value_kind::time) {
			// a clock step leaves a date, a day step a bare time, as it is
			return 0;
		}
		// a clock count may keep its sign in the neg flag
		step += wide{clock && dt_dtdur_neg(dur) ? -n : n} * len;
	}
	return step;
}

// v moved by delta nanoseconds on the time line, in at most three
// additions: days, then seconds and nanoseconds.
dt_dt_t jump(dt_dt_t v, wide delta)
{
	dt_dtdur_t durs[3];
	size_t n = 0;
	wide ns = delta;
	if (kind_of(v) != value_kind::time) {
		wide days = floor_div(delta, ns_per_day);
		ns = delta - days * ns_per_day;
		if (days != 0) {
			durs[n++] = dt_make_dtdur(DT_DUR_DAYS, static_cast<int64_t>(days));
		}
	}
	if (wide secs = ns / 1000000000; secs != 0) {
		durs[n++] = dt_make_dtdur(DT_DUR_SECONDS, static_cast<int64_t>(secs));
	}
	if (wide rest = ns % 1000000000; rest != 0) {
		durs[n++] = dt_make_dtdur(DT_DUR_NANOS, static_cast<int64_t>(rest));
	}
	return add_durations(v, durs, n);
}

// The value that walking back from LAST (l, in range) reaches, found by
// arithmetic when each step has a fixed length: the values of the walk are
// l minus whole steps, so the one nearest FIRST is l minus as many steps as
// the span holds; with skipped weekdays it is the one nearest FIRST that is
// not skipped, or, when only LAST is left, LAST, or, when that is skipped
// too, the first value past FIRST. *exact tells whether the result needs no
// further walk (else one step shows that it leaves the range). False when
// the steps have no fixed length or the result does not land where the
// arithmetic says; the caller walks then.
bool back_by_arithmetic(const sequence &s, dt_dt_t l, dt_dt_t *res, bool *exact)
{
	wide step = s.naltite == 0 ? fixed_step(s, l) : 0;
	wide lx, fx;
	if (step == 0 || !position(l, &lx) || !position(s.fst, &fx)) {
		return false;
	}
	// with the increment negated, a step moves against the direction
	const int dir = s.dir;
	if (step * dir >= 0) {
		return false;
	}
	step = step < 0 ? -step : step;
	if (kind_of(l) == value_kind::time) {
		fx = clock_ns(s.fst.t);
	}
	wide span = dir * (lx - fx);
	if (span < 0) {
		return false;
	}
	wide j = span / step;
	auto at = [&](wide i) { return lx - dir * i * step; };
	// the walk applies no skips to the value found without them
	const bool skips = s.ss != 0 && kind_of(l) != value_kind::time;
	if (skips && s.wall != nullptr) {
		// the skipped days are those of the wall clock: walked
		return false;
	}
	if (skips) {
		auto skipped_day = [&s](wide x) {
			dt_date_t day = dt_make_date(DT_DAISY, static_cast<uint32_t>(floor_div(x, ns_per_day)));
			return ((s.ss >> dt_get_wday(day)) & 1U) != 0;
		};
		if ((s.ss & 0xFEU) == 0xFEU) {
			j = 0;
		}
		while (j > 0 && skipped_day(at(j))) {
			// on to the first value of the next day towards LAST
			wide day = floor_div(at(j), ns_per_day);
			wide edge = dir > 0 ? (day + 1) * ns_per_day : day * ns_per_day - 1;
			wide room = dir * (lx - edge);
			j = room < 0 ? 0 : room / step;
		}
		if (j == 0 && skipped_day(lx)) {
			// every value is skipped: one step past FIRST, out of range
			*res = jump(l, at(span / step + 1) - lx);
			*exact = true;
			return !in_range(s, *res);
		}
	}
	*res = jump(l, at(j) - lx);
	wide got;
	*exact = skips;
	return position(*res, &got) && got == at(j) && in_range(s, *res);
}

} // namespace

dt_dt_t start_from_last(sequence &s)
{
	auto negate = [&s] {
		for (size_t i = 0; i < s.nite; i++) {
			s.ite[i] = dt_neg_dtdur(s.ite[i]);
		}
	};
	negate();
	dt_dt_t v = s.lst;
	if (kind_of(v) == value_kind::time) {
		// a range that wraps past midnight reaches LAST's clock on the
		// next (or, descending, the previous) day
		int64_t f = clock_ns(s.fst.t), l = clock_ns(s.lst.t);
		int32_t days = s.dir > 0 && l < f ? 1 : s.dir < 0 && l > f ? -1 : 0;
		v.d = dt_date_set_payload(v.d, static_cast<uint32_t>(day_counter(v) + days));
	}
	bool exact = false;
	if (dt_dt_t far; in_range(s, v) && back_by_arithmetic(s, v, &far, &exact)) {
		v = far;
	} else {
		exact = false;
	}
	if (!exact && in_range(s, v)) {
		// walk back while each step moves back and stays in range (from
		// the value found by arithmetic, one step that leaves the range)
		for (dt_dt_t prev = v;; prev = v) {
			v = skip_adjust(s, add_durations(prev, s.ite, s.nite, s.wall), -s.dir);
			if (!in_range(s, v) || order(v, prev) != -s.dir) {
				v = prev;
				break;
			}
		}
	}
	v = skip_adjust(s, v, -s.dir);
	negate();
	return v;
}

namespace {

// ASCII letters compare without their case bit.
char up(char c)
{
	return static_cast<char>(c & ~0x20);
}

// Weekday code of a name by its first two characters, letter case ignored;
// a one-letter name stands alone. 0 for no weekday.
unsigned weekday_code(const char *name)
{
	char a = up(name[0]);
	if (a == '\0') {
		return 0;
	}
	if (name[1] == '\0') {
		switch (a) {
		case 'M': return 1;
		case 'W': return 3;
		case 'F': return 5;
		case 'A': return 6;
		case 'S': return 7;
		default: return 0;
		}
	}
	static constexpr const char *codes[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};
	char b = up(name[1]);
	for (unsigned i = 0; i < 7; i++) {
		if (codes[i][0] == a && codes[i][1] == b) {
			return i + 1;
		}
	}
	return 0;
}

} // namespace

uint8_t read_skip(char *piece, uint8_t ss)
{
	char *dash = piece;
	while (*dash != '\0' && *dash != '-') {
		dash++;
	}
	if (*dash == '\0') {
		if (unsigned w = weekday_code(piece)) {
			return static_cast<uint8_t>(ss | 1U << w);
		}
		bool weekend = up(piece[0]) == 'S' && up(piece[1]) == 'S';
		return weekend ? static_cast<uint8_t>(ss | 1U << 6 | 1U << 7) : ss;
	}
	// a range of weekdays, wrapping past Sunday; an unknown end names none
	*dash = '\0';
	unsigned a = weekday_code(piece);
	unsigned b = weekday_code(dash + 1);
	unsigned e = b < a ? b + 7 : b;
	for (unsigned i = a; a != 0 && b != 0 && i <= e; i++) {
		ss = static_cast<uint8_t>(ss | 1U << (i > 7 ? i - 7 : i));
	}
	return ss;
}

} // namespace stepgen
