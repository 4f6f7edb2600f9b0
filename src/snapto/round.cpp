// snapto's rounding engine.
//
// Named rules set one element (month, weekday, day of the month,
// business day, ISO week, hour, minute, second) and move the more
// significant ones to the next (previous) occurrence; co-class ones move
// the value to the next (previous) multiple of a unit. Dates in encodings
// other than year-month-day are rounded on the day they denote and given
// back in their own encoding; a business-day date whose result falls on a
// Saturday or Sunday comes back as a year-month-day date.
//
// Days are taken apart and built with the library's day-count codec
// (dt_date_daycount, dt_date_of_daycount); the clock is rounded on the
// seconds of the day.
#include "round.h"

#include <cstdint>
#include <cstdlib>

#include <kalvo/date-core.h>
#include <kalvo/dt-io.h>

namespace {

constexpr int64_t day_secs = DT_DAY_SECS;

// Remainder of A / B (B > 0) towards minus infinity: 0 to B - 1.
constexpr int64_t floor_mod(int64_t a, int64_t b)
{
	return a % b + (a % b < 0 ? b : 0);
}

// Days are the library's day counts (dt_date_daycount: 1601-01-01, a
// Monday, is day 1); no_day stands for a date that denotes no day.
constexpr int64_t no_day = INT64_MIN;

bool year_ok(int64_t y)
{
	return y >= 1 && y <= 4095;
}

// The day count of Y-M-D, a day of the years 1-4095 (D at most the
// month's length).
int64_t count_of_ymd(unsigned y, unsigned m, unsigned d)
{
	int64_t n = no_day;
	dt_date_daycount(dt_make_date(DT_YMD, dt_make_ymd(y, m, d)), &n);
	return n;
}

// The first and the last day of the years 1-4095.
const int64_t first_day = count_of_ymd(1, 1, 1);
const int64_t last_day = count_of_ymd(4095, 12, 31);

// Weekday of day count N: day 1 is a Monday.
dt_dow_t weekday_of_count(int64_t n)
{
	return static_cast<dt_dow_t>(floor_mod(n - 1, 7) + 1);
}

// The first day of month U, counted from January of year 0; a month before
// year 1 gives a day well before the calendar, one after year 4095 a day
// well after it (rounding gives no date there).
int64_t first_of_month(int64_t u)
{
	if (u < 12) {
		return first_day - 400;
	}
	if (u >= 4096 * 12) {
		return last_day + 400;
	}
	return count_of_ymd(static_cast<unsigned>(u / 12), static_cast<unsigned>(u % 12 + 1), 1);
}

// The month of day N counted from January of year 0 (see first_of_month):
// a day outside the years 1-4095 as December of year 0 or January of 4096.
int64_t month_of_count(int64_t n)
{
	if (n < first_day) {
		return 11;
	}
	if (n > last_day) {
		return 4096 * 12;
	}
	const dt_ymd_t x = dt_date_payload(dt_date_of_daycount(DT_YMD, n));
	return int64_t{dt_ymd_y(x)} * 12 + dt_ymd_m(x) - 1;
}

// The day a date denotes.
int64_t day_of(dt_date_t d)
{
	const uint32_t p = dt_date_payload(d);
	int64_t n = no_day;
	switch (dt_date_typ(d)) {
	case DT_YMD: {
		// a day past the month's end is its last
		if (!year_ok(dt_ymd_y(p)) || dt_ymd_m(p) < 1 || dt_ymd_m(p) > 12 || dt_ymd_d(p) < 1) {
			return no_day;
		}
		dt_date_daycount(d, &n);
		return n;
	}
	case DT_YMCW:
		// a fifth weekday the month does not have is its last one
		if (!year_ok(dt_ymcw_y(p)) || dt_ymcw_m(p) < 1 || dt_ymcw_m(p) > 12 || dt_ymcw_c(p) < 1 ||
		    dt_ymcw_w(p) < 1) {
			return no_day;
		}
		dt_date_daycount(d, &n);
		return n;
	case DT_BIZDA: {
		unsigned y = dt_bizda_y(p), m = dt_bizda_m(p), bd = dt_bizda_bd(p);
		if (dt_date_param(d) != 0U) {
			break;
		}
		if (!year_ok(y) || m < 1 || m > 12 || bd < 1) {
			return no_day;
		}
		// a business day past the month's last is its last
		unsigned last = __get_bdays(y, m);
		dt_date_daycount(dt_make_date(DT_BIZDA, dt_make_bizda(y, m, bd < last ? bd : last)), &n);
		return n;
	}
	default:
		break;
	}
	// the other encodings through their calendar day, which every day of
	// the years 1-4095 has
	const dt_date_t x = dt_dconv(DT_YMD, d);
	return dt_date_payload(x) == 0U || !dt_date_daycount(x, &n) ? no_day : n;
}

// The flag bits of a date word that a new date keeps.
constexpr uint64_t flag_bits = 0xFFF0U;

// DAY in encoding ENC with the flags of ORIG; a business-day date on a
// Saturday or Sunday as a year-month-day date; 0 outside the calendar.
dt_date_t date_of_day(dt_dtyp_t enc, int64_t day, dt_date_t orig)
{
	const dt_date_t ymd = dt_date_of_daycount(DT_YMD, day);
	dt_date_t res = ymd;
	if (dt_date_payload(ymd) == 0U) {
		return 0U;
	}
	if (enc == DT_BIZDA) {
		const int bd = dt_get_bday(ymd);
		if (bd > 0) {
			const dt_ymd_t x = dt_date_payload(ymd);
			res = dt_make_bizda_date(
				dt_make_bizda(dt_ymd_y(x), dt_ymd_m(x), static_cast<unsigned>(bd)), 0U);
		}
	} else if (enc != DT_YMD) {
		res = dt_date_of_daycount(enc, day);
		if (dt_date_payload(res) == 0U) {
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
	int64_t jan4 = count_of_ymd(static_cast<unsigned>(y), 1, 4);
	return jan4 - (weekday_of_count(jan4) - 1) + (int64_t{k} - 1) * 7 + (w - 1);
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
	int w = weekday_of_count(day);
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
	dt_dow_t fw = weekday_of_count(first);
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
	int64_t u = month_of_count(day);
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
		dt_dow_t wd = weekday_of_count(day);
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

// The time of day T to the next (previous) multiple of the clock unit of
// the co-class rule DUR, within a day and in 32 bits (a stream rounds every
// line this way); the whole day passed goes to *CARRY.
[[gnu::always_inline]] inline dt_time_t round_clock_multiple(dt_time_t t, dt_dtdur_t dur, const rounding &r,
							     int *carry)
{
	const int64_t step64 = clock_step(dt_dtdur_unit(dur), dt_dtdur_count(dur));
	if (step64 <= 0 || step64 > day_secs) {
		return t;
	}
	const auto step = static_cast<int32_t>(step64);
	const auto secs = static_cast<int32_t>(dt_t_hour(t) * 3600 + dt_t_min(t) * 60 + dt_t_sec(t));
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
	       (t & 0xFU);
}

// The named clock element of DUR (hour, minute or second) of the time of
// day T set to r.value: an element already past it (or at it, with next)
// moves the next larger element on, and a wrap of the hour moves the day
// (into *CARRY).
dt_time_t round_clock_named(dt_time_t t, dt_dtdur_t dur, const rounding &r, int *carry)
{
	unsigned h = dt_t_hour(t), m = dt_t_min(t), s = dt_t_sec(t);
	const unsigned v = r.value;
	auto passed = [&r](unsigned cur, unsigned target) {
		return r.down ? cur < target || (cur == target && r.next) : cur > target || (cur == target && r.next);
	};
	const int dir = r.down ? -1 : 1;
	auto bump_hour = [&h, carry, dir] {
		if (dir > 0) {
			h = h == 23 ? (*carry = 1, 0U) : h + 1;
		} else {
			h = h == 0 ? (*carry = -1, 23U) : h - 1;
		}
	};
	switch (dt_dtdur_unit(dur)) {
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
	return dt_t_pack(h, m, s, dt_t_ns(t)) | (t & 0xFU);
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
			d.t = cocl ? round_clock_multiple(d.t, dur, r, &carry) : round_clock_named(d.t, dur, r, &carry);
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
		day = last ? last_day + 1 : first_day;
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
	if (!dt_date_valid_p(up.d)) {
		const dt_dt_t down = round_one_call(d, down_dur, next);
		return dt_date_valid_p(down.d) && place_of(down, &to_down) &&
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
	if (!dt_date_valid_p(down.d)) {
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
		for (size_t i = 0; i < n && dt_date_valid_p(d.d); i++) {
			d = round_nearest(d, durs[i], next);
		}
		return d;
	}
	for (size_t i = 0; i < n; i++) {
		d = round_one(d, durs[i], next);
		if (!dt_date_valid_p(d.d)) {
			break;
		}
	}
	return d;
}

namespace {

// A valid year-month-day date of the years 1-4095 (its day within the
// month) in *Y, *M, *D.
bool plain_ymd(dt_date_t date, unsigned *y, unsigned *m, unsigned *d)
{
	if (dt_date_typ(date) != DT_YMD) {
		return false;
	}
	const dt_ymd_t p = dt_date_payload(date);
	*y = dt_ymd_y(p);
	*m = dt_ymd_m(p);
	*d = dt_ymd_d(p);
	return *y >= 1 && *m >= 1 && *m <= 12 && *d >= 1 && (*d <= 28 || *d <= __get_mdays(*y, *m));
}

// ymd_moved across a month's end.
[[gnu::noinline]] dt_date_t ymd_moved_far(dt_date_t orig, unsigned y, unsigned m, unsigned d, int k);

// Y-M-D moved by K days (-7 to 7) with the flags of ORIG, as date_of_day
// gives it; 0 outside the years 1-4095. A day that stays within 1-28 is
// made in line (the commonest move, once a line in empty mode).
inline dt_date_t ymd_moved(dt_date_t orig, unsigned y, unsigned m, unsigned d, int k)
{
	const int dd = static_cast<int>(d) + k;
	if (dd >= 1 && dd <= 28 && y >= 1 && y <= 4095) {
		return dt_make_date(DT_YMD, dt_make_ymd(y, m, static_cast<unsigned>(dd))) | (orig & flag_bits);
	}
	return ymd_moved_far(orig, y, m, d, k);
}

dt_date_t ymd_moved_far(dt_date_t orig, unsigned y, unsigned m, unsigned d, int k)
{
	int dd = static_cast<int>(d) + k;
	if (dd > 28) {
		const auto len = static_cast<int>(__get_mdays(y, m));
		if (dd > len) {
			dd -= len;
			m = m == 12 ? (y++, 1U) : m + 1;
		}
	} else if (dd < 1) {
		m = m == 1 ? (y--, 12U) : m - 1;
		dd += static_cast<int>(__get_mdays(y, m));
	}
	if (y < 1 || y > 4095) {
		return 0U;
	}
	return dt_make_date(DT_YMD, dt_make_ymd(y, m, static_cast<unsigned>(dd))) | (orig & flag_bits);
}

} // namespace

snapto_plan snapto_prepare(const dt_dtdur_t *durs, size_t n, bool next, bool nearest)
{
	snapto_plan p{};
	p.durs = durs;
	p.n = n;
	p.next = next;
	p.nearest = nearest;
	p.fast = snapto_fast::none;
	if (n != 1 || nearest) {
		return p;
	}
	const dt_dtdur_t dur = durs[0];
	const dt_durtyp_t unit = dt_dtdur_unit(dur);
	const int64_t count = dt_dtdur_count(dur);
	p.down = dt_dtdur_neg(dur) || count < 0;
	if (dt_dtdur_slash(dur)) {
		const int64_t step = clock_step(unit, count);
		if (step > 0 && step <= day_secs && day_secs % step == 0) {
			p.fast = snapto_fast::clock_multiple;
			p.step = static_cast<int32_t>(step);
			p.step_inv = (uint64_t{1} << 40) / static_cast<uint64_t>(step) + 1U;
		} else if (unit == DT_DUR_DAYS) {
			p.fast = snapto_fast::coclass_day;
		}
	} else if (unit == SNAPTO_WDAY_NAME) {
		p.target = static_cast<unsigned>(dur.d >> 32) & 0x7U;
		if (p.target >= 1) {
			p.fast = snapto_fast::weekday;
		}
	}
	return p;
}

dt_dt_t snapto_round_plan_rest(dt_dt_t d, const snapto_plan &p)
{
	unsigned y, m, day;
	switch (p.fast) {
	case snapto_fast::clock_multiple: {
		if (dt_dt_sexy_p(d) || !dt_dt_has_time(d)) {
			break;
		}
		const dt_time_t t = d.t;
		const auto secs = static_cast<int32_t>(dt_t_hour(t) * 3600 + dt_t_min(t) * 60 + dt_t_sec(t));
		const int32_t rem = secs % p.step;
		if (rem == 0 && !p.next) {
			return d;
		}
		int32_t to = p.down ? secs - (rem != 0 ? rem : p.step) : secs + p.step - rem;
		int carry = 0;
		if (to < 0) {
			to += static_cast<int32_t>(day_secs);
			carry = -1;
		} else if (to >= day_secs) {
			to -= static_cast<int32_t>(day_secs);
			carry = 1;
		}
		const dt_time_t moved = dt_t_pack(static_cast<unsigned>(to / 3600), static_cast<unsigned>(to / 60 % 60),
						  static_cast<unsigned>(to % 60), 0) |
					(t & 0xFU);
		if (carry == 0 || !dt_dt_has_date(d)) {
			d.t = moved;
			return d;
		}
		if (!plain_ymd(d.d, &y, &m, &day)) {
			break;
		}
		d.d = ymd_moved(d.d, y, m, day, carry);
		d.t = moved;
		return d.d == 0U ? dt_dt_t{} : d;
	}
	case snapto_fast::coclass_day: {
		if (dt_dt_sexy_p(d) || !dt_dt_has_date(d) || !plain_ymd(d.d, &y, &m, &day)) {
			break;
		}
		const bool midnight = dt_t_hour(d.t) == 0 && dt_t_min(d.t) == 0 && dt_t_sec(d.t) == 0;
		d.d = ymd_moved(d.d, y, m, day, snapto_day_carry(p, midnight));
		if (d.d == 0U) {
			return dt_dt_t{};
		}
		d.t = dt_dt_has_time(d) ? d.t & 0xFU : 0U;
		return d;
	}
	case snapto_fast::weekday: {
		if (dt_dt_sexy_p(d) || !dt_dt_has_date(d) || !plain_ymd(d.d, &y, &m, &day)) {
			break;
		}
		const int move = snapto_weekday_move(p, snapto_weekday_of_ymd(y, m, day));
		if (move != 0) {
			d.d = ymd_moved(d.d, y, m, day, move);
			if (d.d == 0U) {
				return dt_dt_t{};
			}
		}
		if (!dt_dt_has_time(d)) {
			d.t = 0U;
		}
		return d;
	}
	case snapto_fast::none:
		break;
	}
	return snapto_round(d, p.durs, p.n, p.next, p.nearest);
}
