// snapto's rounding engine.
//
// Named rules set one element (month, weekday, day of the month,
// business day, ISO week, hour, minute, second) and move the more
// significant ones to the next (previous) occurrence; co-class ones move
// the value to the next (previous) multiple of a unit. Dates in encodings
// other than year-month-day are rounded on the day they denote and given
// back in their own encoding; a business-day date whose result falls on a
// Saturday or Sunday comes back as a year-month-day date.
#include "round.h"

#include "calendar-kernel.h"

#include <cstdint>
#include <cstdlib>

#include <kalvo/date-core.h>
#include <kalvo/dt-io.h>

namespace {

constexpr int64_t day_secs = 86400;

using cal::floor_mod;

// Days are counted from 1970-01-01 (a Thursday) on the proleptic Gregorian
// calendar, through all the years the year-month encodings hold; no_day
// stands for a date that denotes no day.
constexpr int64_t no_day = INT64_MIN;
constexpr int64_t unix_day = cal::days_from_civil(1970, 1, 1);

using cal::civil;

// Years 0-65535.
int64_t days_from_civil(int64_t y, unsigned m, unsigned d)
{
	return cal::days_from_civil(static_cast<int>(y), m, static_cast<int>(d)) - unix_day;
}

civil civil_from_days(int64_t z)
{
	return cal::civil_from_days(z + unix_day);
}

dt_dow_t wday_of(int64_t day)
{
	return static_cast<dt_dow_t>(cal::weekday(day + unix_day));
}

bool year_ok(int64_t y)
{
	return y >= 1 && y <= 4095;
}

unsigned mdays(int64_t y, unsigned m)
{
	return __get_mdays(static_cast<unsigned>(y), m);
}

// The first day of month U, counted from January of year 0.
int64_t first_of_month(int64_t u)
{
	return days_from_civil(u / 12, static_cast<unsigned>(u % 12 + 1), 1);
}

// Weekdays of the month before day D.
unsigned bdays_before(int64_t first, unsigned d)
{
	unsigned n = 0;
	for (unsigned i = 0; i + 1 < d; i++) {
		n += wday_of(first + i) < DT_SATURDAY;
	}
	return n;
}

// The day a date denotes.
int64_t day_of(dt_date_t d)
{
	const uint32_t p = dt_date_payload(d);
	switch (dt_date_typ(d)) {
	case DT_YMD: {
		unsigned y = dt_ymd_y(p), m = dt_ymd_m(p), md = dt_ymd_d(p);
		if (!year_ok(y) || m < 1 || m > 12 || md < 1) {
			return no_day;
		}
		return days_from_civil(y, m, md < mdays(y, m) ? md : mdays(y, m));
	}
	case DT_YMCW: {
		unsigned y = dt_ymcw_y(p), m = dt_ymcw_m(p), c = dt_ymcw_c(p), w = dt_ymcw_w(p);
		if (!year_ok(y) || m < 1 || m > 12 || c < 1 || w < 1) {
			return no_day;
		}
		int64_t first = days_from_civil(y, m, 1);
		int64_t day = first + (w - static_cast<unsigned>(wday_of(first)) + 7U) % 7U + (c - 1) * int64_t{7};
		// a fifth weekday the month does not have is its last one
		return day < first + mdays(y, m) ? day : day - 7;
	}
	case DT_BIZDA: {
		unsigned y = dt_bizda_y(p), m = dt_bizda_m(p), bd = dt_bizda_bd(p);
		if (dt_date_param(d) != 0U) {
			break;
		}
		if (!year_ok(y) || m < 1 || m > 12 || bd < 1) {
			return no_day;
		}
		unsigned last = __get_bdays(y, m);
		bd = bd < last ? bd : last;
		int64_t day = days_from_civil(y, m, 1);
		for (unsigned n = 0;; day++) {
			n += wday_of(day) < DT_SATURDAY;
			if (n == bd) {
				return day;
			}
		}
	}
	default:
		break;
	}
	// the other encodings through their calendar day, which every day of
	// the years 1-4095 has
	const dt_ymd_t x = dt_date_payload(dt_dconv(DT_YMD, d));
	return x == 0 ? no_day : days_from_civil(dt_ymd_y(x), dt_ymd_m(x), dt_ymd_d(x));
}

// The flag bits of a date word that a new date keeps.
constexpr uint64_t flag_bits = 0xFFF0U;

// DAY in encoding ENC with the flags of ORIG; a business-day date on a
// Saturday or Sunday as a year-month-day date; 0 outside the calendar.
dt_date_t date_of_day(dt_dtyp_t enc, int64_t day, dt_date_t orig)
{
	const civil c = civil_from_days(day);
	const auto y = static_cast<unsigned>(c.y);
	dt_date_t res = 0U;
	if (!year_ok(c.y)) {
		return 0U;
	}
	const dt_dow_t w = wday_of(day);
	if (enc == DT_YMD || (enc == DT_BIZDA && w >= DT_SATURDAY)) {
		res = dt_make_date(DT_YMD, dt_make_ymd(y, c.m, c.d));
	} else if (enc == DT_YMCW) {
		res = dt_make_date(DT_YMCW, dt_make_ymcw(y, c.m, (c.d - 1) / 7 + 1, w));
	} else if (enc == DT_BIZDA) {
		unsigned bd = bdays_before(day - c.d + 1, c.d) + 1;
		res = dt_make_bizda_date(dt_make_bizda(y, c.m, bd), 0U);
	} else {
		res = dt_dconv(enc, dt_make_date(DT_YMD, dt_make_ymd(y, c.m, c.d)));
		if (dt_date_typ(res) == DT_UNK || dt_date_payload(res) == 0U) {
			return 0U;
		}
	}
	return (res & ~flag_bits) | (orig & flag_bits);
}

// The next (previous) occurrence of a clamped element: TARGET in a period
// whose element is now CUR, the period's length being LEN_NOW (and, one
// period on, LEN_NEXT). Returns the step of the period (-1, 0, 1) and the
// element in *RES.
int step_period(unsigned cur, unsigned target, unsigned len_now, unsigned len_next, unsigned len_prev,
		bool down, bool next, unsigned *res)
{
	auto clamp = [target](unsigned len) { return target < len ? target : len; };
	if (!down) {
		// the occurrence in this period, clamped to its length; with next
		// it must lie strictly after the value
		unsigned here = clamp(len_now);
		if (here > cur || (here == cur && !next)) {
			*res = here;
			return 0;
		}
		*res = clamp(len_next);
		return 1;
	}
	if (cur > target || (cur == target && !next)) {
		*res = clamp(len_now);
		return 0;
	}
	*res = clamp(len_prev);
	return -1;
}

struct rounding {
	bool down;
	bool next;
	unsigned value;	// the element value (named) or multiple (co-class)
};

// Named month M of a ymd date.
dt_date_t round_month(dt_date_t d, unsigned target, const rounding &r)
{
	dt_ymd_t p = dt_date_payload(d);
	if (dt_date_typ(d) != DT_YMD || target < 1 || target > 12) {
		return d;
	}
	int y = static_cast<int>(dt_ymd_y(p));
	unsigned cur = dt_ymd_m(p);
	if (!r.down && (cur > target || (cur == target && r.next))) {
		y++;
	} else if (r.down && (cur < target || (cur == target && r.next))) {
		y--;
	}
	if (y < 1 || y > 4095) {
		return 0U;
	}
	unsigned len = __get_mdays(static_cast<unsigned>(y), target);
	unsigned day = dt_ymd_d(p) < len ? dt_ymd_d(p) : len;
	return dt_date_set_payload(d, dt_make_ymd(static_cast<unsigned>(y), target, day));
}

// Element TARGET (r.value) of a month, from element CUR of month U
// (counted from January of year 0), in months of LEN(year, month)
// elements: *U becomes the month of the next (previous) occurrence, *RES
// the element. False when that month is outside the calendar.
template <typename Len>
bool step_month(int64_t *u, unsigned cur, const rounding &r, Len len, unsigned *res)
{
	auto at = [&len](int64_t v) {
		return v < 12 || v >= 4096 * 12 ? 0U : len(static_cast<unsigned>(v / 12), static_cast<unsigned>(v % 12 + 1));
	};
	*u += step_period(cur, r.value, at(*u), at(*u + 1), at(*u - 1), r.down, r.next, res);
	return *u >= 12 && *u < 4096 * 12;
}

// Named day of the month of a ymd date.
dt_date_t round_mday(dt_date_t d, const rounding &r)
{
	dt_ymd_t p = dt_date_payload(d);
	if (dt_date_typ(d) != DT_YMD || r.value == 0) {
		return d;
	}
	int64_t u = int64_t{dt_ymd_y(p)} * 12 + dt_ymd_m(p) - 1;
	unsigned day;
	if (!step_month(&u, dt_ymd_d(p), r, __get_mdays, &day)) {
		return 0U;
	}
	return dt_date_set_payload(d, dt_make_ymd(static_cast<unsigned>(u / 12), static_cast<unsigned>(u % 12 + 1), day));
}

// Named business day of the month of a bizda date.
dt_date_t round_bday(dt_date_t d, const rounding &r)
{
	if (dt_date_typ(d) != DT_BIZDA) {
		serror("Warning: rounding to n-th business day not supported for input value");
		return d;
	}
	dt_bizda_t p = dt_date_payload(d);
	if (r.value == 0) {
		return d;
	}
	int64_t u = int64_t{dt_bizda_y(p)} * 12 + dt_bizda_m(p) - 1;
	unsigned bd;
	if (!step_month(&u, dt_bizda_bd(p), r, __get_bdays, &bd)) {
		return 0U;
	}
	return dt_date_set_payload(d, dt_make_bizda(static_cast<unsigned>(u / 12), static_cast<unsigned>(u % 12 + 1), bd));
}

// Day count of weekday W of ISO week K of ISO year Y.
int64_t iso_week_day(int y, unsigned k, dt_dow_t w)
{
	int64_t jan4 = days_from_civil(y, 1, 4);
	return jan4 - (wday_of(jan4) - 1) + (int64_t{k} - 1) * 7 + (w - 1);
}

// Named ISO week of a ywd date.
dt_date_t round_isowk(dt_date_t d, const rounding &r)
{
	dt_ywd_t p = dt_date_payload(d);
	if (dt_date_typ(d) != DT_YWD || r.value == 0) {
		return d;
	}
	int y = static_cast<int>(dt_ywd_y(p));
	auto weeks = [](int year) { return year < 1 || year > 4095 ? 52U : __get_isowk(static_cast<unsigned>(year)); };
	unsigned wk;
	y += step_period(dt_ywd_c(p), r.value, weeks(y), weeks(y + 1), weeks(y - 1), r.down, r.next, &wk);
	if (y < 2 || y > 4094) {
		return 0U;
	}
	return date_of_day(DT_YWD, iso_week_day(y, wk, dt_get_wday(d)), d);
}

// Named weekday, any encoding.
dt_date_t round_wday(dt_date_t d, unsigned target, const rounding &r)
{
	int64_t day = day_of(d);
	if (day == no_day || target < 1 || target > 7) {
		return d;
	}
	int w = wday_of(day);
	int t = static_cast<int>(target);
	int move;
	if (!r.down) {
		move = t > w ? t - w : t == w && !r.next ? 0 : t - w + 7;
	} else {
		move = t < w ? t - w : t == w && !r.next ? 0 : t - w - 7;
	}
	return move == 0 ? d : date_of_day(dt_date_typ(d), day + move, d);
}

// The first day of the block of months U at which a co-class rounding of
// a date in encoding ENC stops: the first day of the month, for
// year-month-count-weekday dates the first weekday W of the month, for
// business-day dates the first business day.
int64_t block_start(int64_t u, dt_dtyp_t enc, dt_dow_t w)
{
	int64_t first = first_of_month(u);
	dt_dow_t fw = wday_of(first);
	switch (enc) {
	case DT_YMCW:
		return first + (w - fw + 7) % 7;
	case DT_BIZDA:
		return fw == DT_SATURDAY ? first + 2 : fw == DT_SUNDAY ? first + 1 : first;
	default:
		return first;
	}
}

// Co-class months (STEP months a block) of the day DAY.
int64_t round_months(int64_t day, int64_t step, dt_dtyp_t enc, dt_dow_t w, bool down)
{
	civil c = civil_from_days(day);
	int64_t u = int64_t{c.y} * 12 + c.m - 1;
	u -= u % step;
	int64_t b = block_start(u, enc, w);
	if (!down && b < day) {
		b = block_start(u + step, enc, w);
	} else if (down && b > day) {
		b = block_start(u - step, enc, w);
	}
	return b;
}

// The co-class date units: the day they stop at, from DAY (the carry
// already applied).
int64_t round_coclass_date(int64_t day, dt_durtyp_t unit, int64_t count, dt_date_t orig, bool down)
{
	int64_t n = count < 0 ? -count : count;
	dt_dtyp_t enc = dt_date_typ(orig);
	dt_dow_t w = enc == DT_YMCW ? dt_get_wday(orig) : DT_NODOW;
	switch (unit) {
	case DT_DUR_BDAYS: {
		dt_dow_t wd = wday_of(day);
		if (wd >= DT_SATURDAY) {
			day += down ? 5 - wd : 8 - wd;
		}
		return day;
	}
	case DT_DUR_MONTHS:
		return n == 0 ? day : round_months(day, n, enc, w, down);
	case DT_DUR_QUARTERS:
		return n == 0 ? day : round_months(day, 3 * n, enc, w, down);
	case DT_DUR_YEARS:
		return n == 0 ? day : round_months(day, 12 * n, enc, w, down);
	default:
		return day;
	}
}

bool coclass_date_unit(dt_durtyp_t unit)
{
	return unit == DT_DUR_DAYS || unit == DT_DUR_BDAYS || unit == DT_DUR_MONTHS || unit == DT_DUR_QUARTERS ||
	       unit == DT_DUR_YEARS;
}

int64_t clock_step(dt_durtyp_t unit, int64_t n)
{
	int64_t a = n < 0 ? -n : n;
	switch (unit) {
	case DT_DUR_HOURS:
		return a * 3600;
	case DT_DUR_MINUTES:
		return a * 60;
	case DT_DUR_SECONDS:
		return a;
	default:
		return 0;
	}
}

// Seconds since the epoch to the next (previous) multiple of STEP,
// remainders taken towards minus infinity so that every boundary is a
// multiple of STEP before 1970 as well.
int64_t round_secs(int64_t s, int64_t step, const rounding &r)
{
	int64_t rem = floor_mod(s, step);
	if (rem == 0 && !r.next) {
		return s;
	}
	if (r.down) {
		return s - (rem == 0 ? step : rem);
	}
	return s + step - rem;
}

dt_dt_t round_epoch(dt_dt_t d, dt_dtdur_t dur, const rounding &r)
{
	if (!dt_dtdur_slash(dur)) {
		error("Error: Epoch date/times have no divisions to round to.");
		return d;
	}
	int64_t step = clock_step(dt_dtdur_unit(dur), dt_dtdur_count(dur));
	if (step == 0 || day_secs % step != 0) {
		return d;
	}
	return dt_dt_set_sexy(d, round_secs(dt_dt_sexy(d), step, r));
}

// Clock units on the time of day T; the whole days passed go to *CARRY.
[[gnu::always_inline]] inline dt_time_t round_clock(dt_time_t t, dt_dtdur_t dur, const rounding &r, int *carry)
{
	unsigned h = dt_t_hour(t), m = dt_t_min(t), s = dt_t_sec(t);
	uint32_t ns = dt_t_ns(t);
	const dt_time_t low = t & 0xFU;
	dt_durtyp_t unit = dt_dtdur_unit(dur);
	if (dt_dtdur_slash(dur)) {
		// within a day, in 32 bits: a stream rounds every line this way
		int64_t step64 = clock_step(unit, dt_dtdur_count(dur));
		if (step64 <= 0 || step64 > day_secs) {
			return t;
		}
		const auto step = static_cast<int32_t>(step64);
		const auto secs = static_cast<int32_t>(h * 3600 + m * 60 + s);
		const int32_t rem = secs % step;
		if (static_cast<int32_t>(day_secs) % step != 0 || (rem == 0 && !r.next)) {
			return t;
		}
		int32_t to = r.down ? secs - (rem != 0 ? rem : step) : secs + step - rem;
		if (to < 0) {
			to += static_cast<int32_t>(day_secs);
			*carry = -1;
		} else if (to >= day_secs) {
			to -= static_cast<int32_t>(day_secs);
			*carry = 1;
		}
		return dt_t_pack(static_cast<unsigned>(to / 3600), static_cast<unsigned>(to / 60 % 60),
				 static_cast<unsigned>(to % 60), 0) |
		       low;
	}

	// named: the element becomes the value; an element already past it
	// (or at it, with next) moves the next larger element on, and a wrap
	// of the hour moves the day
	unsigned v = r.value;
	auto passed = [&r](unsigned cur, unsigned target) {
		return r.down ? cur < target || (cur == target && r.next) : cur > target || (cur == target && r.next);
	};
	int dir = r.down ? -1 : 1;
	auto bump_hour = [&h, carry, dir] {
		if (dir > 0) {
			h = h == 23 ? (*carry = 1, 0U) : h + 1;
		} else {
			h = h == 0 ? (*carry = -1, 23U) : h - 1;
		}
	};
	switch (unit) {
	case DT_DUR_HOURS:
		if (v > 23) {
			return t;
		}
		if (passed(h, v)) {
			*carry = dir;
		}
		h = v;
		break;
	case DT_DUR_MINUTES:
		if (v > 59) {
			return t;
		}
		if (passed(m, v)) {
			bump_hour();
		}
		m = v;
		break;
	case DT_DUR_SECONDS:
		if (v > 59) {
			return t;
		}
		if (passed(s, v)) {
			if (dir > 0) {
				m = m == 59 ? (bump_hour(), 0U) : m + 1;
			} else {
				m = m == 0 ? (bump_hour(), 59U) : m - 1;
			}
		}
		s = v;
		break;
	default:
		return t;
	}
	return dt_t_pack(h, m, s, ns) | low;
}

// Inlined into the loop of snapto_round, where every line of a stream
// passes.
[[gnu::always_inline]] inline dt_dt_t round_one(dt_dt_t d, dt_dtdur_t dur, bool next)
{
	const dt_durtyp_t unit = dt_dtdur_unit(dur);
	const bool cocl = dt_dtdur_slash(dur);
	const int64_t count = dt_dtdur_count(dur);
	rounding r{};
	r.next = next;
	r.down = dt_dtdur_neg(dur) || count < 0;
	r.value = static_cast<unsigned>(count < 0 ? -count : count);

	if (dt_dt_sexy_p(d)) {
		if (!cocl || (unit >= DT_DUR_HOURS && unit <= DT_DUR_SECONDS)) {
			return round_epoch(d, dur, r);
		}
		return d;
	}

	const bool has_time = dt_dt_has_time(d);
	const bool has_date = dt_dt_has_date(d);
	int carry = 0;
	if (cocl && coclass_date_unit(unit)) {
		bool midnight = dt_t_hour(d.t) == 0 && dt_t_min(d.t) == 0 && dt_t_sec(d.t) == 0;
		if (!r.down) {
			carry = next || !midnight ? 1 : 0;
		} else {
			carry = next && midnight ? -1 : 0;
		}
		d.t &= 0xFU;
	} else if (unit >= DT_DUR_HOURS) {
		if (has_time || !has_date) {
			d.t = round_clock(d.t, dur, r, &carry);
		}
	}

	dt_date_t date = d.d;
	const dt_date_t orig = date;
	if (!has_date) {
		// a bare time has no day to carry into
	} else if (cocl && coclass_date_unit(unit)) {
		int64_t day = day_of(date);
		if (day != no_day) {
			day = round_coclass_date(day + carry, unit, count, orig, r.down);
			date = date_of_day(dt_date_typ(orig), day, orig);
		}
	} else if (carry != 0) {
		int64_t day = day_of(date);
		date = day == no_day ? date : date_of_day(dt_date_typ(orig), day + carry, orig);
	} else if (!cocl) {
		const uint32_t raw = static_cast<uint32_t>(dur.d >> 32);
		switch (unit) {
		case SNAPTO_MONTH_NAME:
			date = round_month(date, (raw >> 6) & 0xFU, r);
			break;
		case DT_DUR_MONTHS:
			date = round_month(date, r.value, r);
			break;
		case DT_DUR_QUARTERS:
			date = r.value >= 1 && r.value <= 4 ? round_month(date, 3 * r.value - 2, r) : date;
			break;
		case SNAPTO_WDAY_NAME:
			date = round_wday(date, raw & 0x7U, r);
			break;
		case DT_DUR_DAYS:
			date = round_mday(date, r);
			break;
		case DT_DUR_BDAYS:
			date = round_bday(date, r);
			break;
		case DT_DUR_WEEKS:
			date = round_isowk(date, r);
			break;
		default:
			break;
		}
	}
	if (has_date && date == 0U) {
		return dt_dt_t{};
	}
	d.d = date;
	d = dt_dt_set_has_time(d, has_time);
	if (!has_time) {
		d.t = 0U;
	}
	return d;
}

bool valid_p(dt_dt_t d)
{
	return (d.d & 0x1FU) != 0U;
}

// A span of time: whole seconds and nanoseconds (0 to 999,999,999).
struct span {
	int64_t s;
	int64_t ns;
};

bool shorter(span a, span b)
{
	return a.s < b.s || (a.s == b.s && a.ns < b.ns);
}

// The place of D on its own wall clock, in *AT; false when it has none.
bool place_of(dt_dt_t d, span *at)
{
	if (dt_dt_sexy_p(d)) {
		*at = span{dt_dt_sexy(d), 0};
		return true;
	}
	int64_t s = 0;
	if (dt_dt_has_date(d)) {
		const int64_t day = day_of(d.d);
		if (day == no_day) {
			return false;
		}
		s = day * day_secs;
	}
	if (dt_dt_has_time(d) || !dt_dt_has_date(d)) {
		s += int64_t{dt_t_hour(d.t)} * 3600 + dt_t_min(d.t) * 60 + dt_t_sec(d.t);
		*at = span{s, dt_t_ns(d.t)};
	} else {
		*at = span{s, 0};
	}
	return true;
}

// The time from A to B; for a bare time (DAILY) the time forward on the
// clock face, as its rounding moves it within a day.
span between(span a, span b, bool daily)
{
	span d{b.s - a.s, b.ns - a.ns};
	if (d.ns < 0) {
		d.ns += 1000000000;
		d.s--;
	}
	if (daily) {
		d.s = floor_mod(d.s, day_secs);
	}
	return d;
}

// The first place after the calendar of D's encoding (LAST) or its first
// place (ISO week dates: of the first and last ISO years rounding gives).
span calendar_edge(dt_dt_t d, bool last)
{
	int64_t day;
	if (dt_dt_typ(d) == DT_YWD) {
		day = last ? iso_week_day(4095, 1, DT_MONDAY) : iso_week_day(2, 1, DT_MONDAY);
	} else {
		day = last ? days_from_civil(4096, 1, 1) : days_from_civil(1, 1, 1);
	}
	return span{day * day_secs, 0};
}

// One rule, out of line, for rounding to the nearest.
[[gnu::noinline]] dt_dt_t round_one_call(dt_dt_t d, dt_dtdur_t dur, bool next)
{
	return round_one(d, dur, next);
}

// The nearer of the next and the previous occurrence of the rule DUR
// (which has no direction of its own), the later one on a tie. The
// previous one is only looked for when the next one is not D itself. An
// occurrence beyond the calendar is the result (an invalid value) unless
// the other one is nearer even than the calendar's end.
dt_dt_t round_nearest(dt_dt_t d, dt_dtdur_t dur, bool next)
{
	dt_dtdur_t down_dur = dur;
	dur.d &= ~DT_DTDUR_NEG_BIT;
	down_dur.d |= DT_DTDUR_NEG_BIT;
	const dt_dt_t up = round_one_call(d, dur, next);
	span at;
	if ((up.d == d.d && up.t == d.t) || !place_of(d, &at)) {
		return up;
	}
	const bool daily = !dt_dt_has_date(d) && !dt_dt_sexy_p(d);
	span to_up, to_down;
	if (!valid_p(up)) {
		const dt_dt_t down = round_one_call(d, down_dur, next);
		return valid_p(down) && place_of(down, &to_down) &&
				       shorter(between(to_down, at, false), between(at, calendar_edge(d, true), false))
			       ? down
			       : up;
	}
	if (!place_of(up, &to_up)) {
		return up;
	}
	const span dist_up = between(at, to_up, daily);
	if (dist_up.s == 0 && dist_up.ns == 0) {
		return up;
	}
	const dt_dt_t down = round_one_call(d, down_dur, next);
	if (!valid_p(down)) {
		return shorter(between(calendar_edge(d, false), at, false), dist_up) ? down : up;
	}
	if (!place_of(down, &to_down)) {
		return up;
	}
	return shorter(between(to_down, at, daily), dist_up) ? down : up;
}

} // namespace

dt_dtdur_t snapto_name_dur(dt_durtyp_t unit, unsigned value, bool down, bool cocl)
{
	dt_dtdur_t dur{};
	uint64_t raw = unit == SNAPTO_MONTH_NAME ? (value & 0xFU) << 6 : value & 0x7U;
	dur.d = raw << 32 | static_cast<uint64_t>(unit);
	if (down) {
		dur.d |= DT_DTDUR_NEG_BIT;
	}
	if (cocl) {
		dur.d |= DT_DTDUR_SLASH_BIT;
	}
	return dur;
}

dt_dt_t snapto_round(dt_dt_t d, const dt_dtdur_t *durs, size_t n, bool next, bool nearest)
{
	if (nearest) {
		for (size_t i = 0; i < n && valid_p(d); i++) {
			d = round_nearest(d, durs[i], next);
		}
		return d;
	}
	for (size_t i = 0; i < n; i++) {
		d = round_one(d, durs[i], next);
		if ((d.d & 0x1FU) == 0U) {
			break;
		}
	}
	return d;
}
