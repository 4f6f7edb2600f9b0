// date-core: calendar facts, fix-ups, field getters, conversions, arithmetic,
// differences and comparison of packed dates.
//
// Internally every day that has to cross a month or year boundary goes
// through its day count (dn, 1 is 1601-01-01), with the arithmetic of the
// calendar kernel.  The business-day and ISO week calendars are modules of
// their own (bizda, ywd).
#include <kalvo/date-core.h>
#include "date-core-internal.h"
#include "bizda-internal.h"
#include "calendar-kernel.h"
#include "ywd-internal.h"

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>

using namespace cal;
using namespace kalvo;

namespace {

// Month of a day of year without a loop: see yday_get_md().
const uint8_t __yday_get_md_rem[14] = {
	19, 19, 18, 14, 13, 11, 10, 8, 7, 6, 4, 3, 1, 0,
};

// Offset of the Monday of ISO week 1 by weekday of 1 January (index 1-7).
const int8_t __get_isowk_wd_iso[8] = {2, 1, 0, -1, -2, 4, 3, 2};

// Month and day of day of year yd (1 to the year's length) from the 14-byte
// threshold table: with e = yd + 19, q = e / 32 is the month or one below it.
inline void yday_get_md(unsigned y, unsigned yd, unsigned *m, unsigned *d)
{
	bool leap = is_leap(y);
	unsigned e = yd + 19U;
	unsigned q = e / 32U;
	unsigned thr = __yday_get_md_rem[q + 1U] + (leap && q + 1U >= 3U);
	*m = q + ((e % 32U) > thr);
	*d = yd - kMonYday[*m] - (leap && *m > 2U);
}

inline bool daisy_ok(uint32_t x)
{
	return x - DT_DAISY_MIN <= DT_DAISY_MAX - DT_DAISY_MIN;
}

// Payload of the float Julian date.
inline float jdn_of(uint32_t x)
{
	float f;
	std::memcpy(&f, &x, sizeof f);
	return f;
}
inline uint32_t jdn_bits(float f)
{
	uint32_t x;
	std::memcpy(&x, &f, sizeof x);
	return x;
}

constexpr double kJdnOff = DT_JDN_OFFSET;
constexpr int64_t kLdnOff = DT_LDN_OFFSET;
constexpr int64_t kMdnOff = DT_MDN_OFFSET;

// Day count of day number x of a day-number encoding (daisy, jdn, ldn,
// mdn), whatever its range; false for other encodings.
inline bool daynum_dn_any(unsigned typ, uint32_t x, int64_t *dn)
{
	switch (typ) {
	case DT_DAISY:
		*dn = x;
		return true;
	case DT_JDN: {
		double v = (double)jdn_of(x) - kJdnOff;
		if (!(v > -4294967296.0 && v < 4294967296.0)) {
			return false;
		}
		*dn = (int64_t)std::floor(v);
		return true;
	}
	case DT_LDN:
		*dn = (int64_t)x - kLdnOff;
		return true;
	case DT_MDN:
		*dn = (int64_t)x - kMdnOff;
		return true;
	default:
		return false;
	}
}

// Whether day count dn has a day number in encoding typ: daisy holds
// DT_DAISY_MIN-DT_DAISY_MAX, the other day numbers every day of the years
// 1-4095 from their own day 1 on (ldn 1 is 1582-10-15).
inline bool daynum_holds(unsigned typ, int64_t dn)
{
	switch (typ) {
	case DT_DAISY:
		return dn >= DT_DAISY_MIN && dn <= DT_DAISY_MAX;
	case DT_JDN:
		return in_years(dn);
	case DT_LDN:
		return in_years(dn) && dn + kLdnOff >= 1;
	case DT_MDN:
		return in_years(dn) && dn + kMdnOff >= 1;
	default:
		return false;
	}
}

// Day count of a day number when it denotes a day its encoding holds.
inline bool daynum_dn(unsigned typ, uint32_t x, int64_t *dn)
{
	return daynum_dn_any(typ, x, dn) && daynum_holds(typ, *dn);
}

// Day number of day count dn (held by typ).
inline uint32_t dn_to_daynum(unsigned typ, int64_t dn)
{
	switch (typ) {
	case DT_JDN:
		return jdn_bits((float)((double)dn + kJdnOff));
	case DT_LDN:
		return (uint32_t)(dn + kLdnOff);
	case DT_MDN:
		return (uint32_t)(dn + kMdnOff);
	default:
		return (uint32_t)dn;
	}
}

// Number of times weekday w (1-7) occurs in a month of md days whose 1st is
// weekday fw.
inline unsigned wday_count(unsigned w, unsigned fw, unsigned md)
{
	return 4U + ((w + 7U - fw) % 7U < md - 28U);
}

}  // namespace

// ---------------------------------------------------------------------------
// Calendar facts and fix-ups

extern "C" {

dt_dow_t __get_jan01_wday(unsigned year)
{
	return (dt_dow_t)jan01_wday(year);
}

unsigned __get_mdays(unsigned year, unsigned mon)
{
	return month_ok(mon) ? month_days(year, mon) : 0U;
}

unsigned __get_bdays(unsigned year, unsigned mon)
{
	return month_bdays(year, mon);
}

unsigned __get_isowk(unsigned year)
{
	return iso_weeks(jan01_wday(year), year);
}

dt_ymd_t __ymd_fixup(dt_ymd_t x)
{
	unsigned d = dt_ymd_d(x), m = dt_ymd_m(x);
	if (d > 28U && month_ok(m)) {
		unsigned md = month_days(dt_ymd_y(x), m);
		if (d > md) {
			x = dt_make_ymd(dt_ymd_y(x), m, md);
		}
	}
	return x;
}

dt_ymcw_t __ymcw_fixup(dt_ymcw_t x)
{
	unsigned c = dt_ymcw_c(x), w = dt_ymcw_w(x), m = dt_ymcw_m(x), y = dt_ymcw_y(x);
	if (c > 4U && w != 0U && month_ok(m)) {
		unsigned n = wday_count(w, month_first_wday(y, m), month_days(y, m));
		if (c > n) {
			x = dt_make_ymcw(y, m, n, w);
		}
	}
	return x;
}

dt_bizda_t __bizda_fixup(dt_bizda_t x)
{
	unsigned bd = dt_bizda_bd(x), m = dt_bizda_m(x), y = dt_bizda_y(x);
	if (bd > 20U && month_ok(m)) {
		unsigned n = month_bdays(y, m);
		if (bd > n) {
			x = dt_make_bizda(y, m, n);
		}
	}
	return x;
}

dt_ywd_t __ywd_fixup(dt_ywd_t x)
{
	unsigned c = dt_ywd_c(x);
	if (c > 52U) {
		unsigned n = __get_isowk(dt_ywd_y(x));
		if (c > n) {
			x = dt_make_ywd(dt_ywd_y(x), n, dt_ywd_w(x), dt_ywd_hang(x));
		}
	}
	return x;
}

dt_yd_t __yd_fixup(dt_yd_t x)
{
	int d = dt_yd_d(x);
	unsigned y = dt_yd_y(x);
	if (d > 365) {
		int n = y % 4U ? 365 : (int)year_days(y);
		if (d > n) {
			x = dt_make_yd(y, n);
		}
	}
	return x;
}

dt_date_t dt_dfixup(dt_date_t d)
{
	uint32_t p = dt_date_payload(d);
	switch (dt_date_typ(d)) {
	case DT_YMD:
		p = __ymd_fixup(p);
		break;
	case DT_YMCW:
		p = __ymcw_fixup(p);
		break;
	case DT_BIZDA:
		p = __bizda_fixup(p);
		break;
	case DT_YWD:
		p = __ywd_fixup(p);
		break;
	case DT_YD:
		p = __yd_fixup(p);
		break;
	default:
		return d;
	}
	return dt_date_set_payload(d, p);
}

}  // extern "C"


// ---------------------------------------------------------------------------
// Decoding any date to a day, and encoding a day in any encoding

namespace {

// Day number of a ymd payload; a day beyond the month denotes the month's
// last day, as the fix-up reads it.  A month outside 1-12 gives a day
// number below every range (kNoMonthDays).  Two table loads and no branch.
inline int32_t ymd_dn(dt_ymd_t x)
{
	year_facts f = facts_of_year(dt_ymd_y(x));
	return f.jan00 + yday_of_md(f, x);
}

// Whether a ymd payload denotes a day: year, month and day set, the month
// 1-12.
inline bool ymd_ok(dt_ymd_t x)
{
	return dt_ymd_y(x) && month_ok(dt_ymd_m(x)) && dt_ymd_d(x);
}

// Day of year of a ymd payload relative to its year, or 0 when the month is
// out of range or the year is 0.
inline int ymd_yday(dt_ymd_t x)
{
	unsigned y = dt_ymd_y(x), m = dt_ymd_m(x);
	if (y == 0U || !month_ok(m)) {
		return 0;
	}
	return (int)(days_before_month(y, m) + dt_ymd_d(x));
}

// The calendar day a date denotes, as a day number; false when none.
bool date_to_dn(dt_date_t d, int64_t *dn)
{
	uint32_t p = dt_date_payload(d);
	switch (dt_date_typ(d)) {
	case DT_YMD: {
		unsigned y = dt_ymd_y(p), m = dt_ymd_m(p), dd = dt_ymd_d(p);
		if (y == 0U || !month_ok(m) || dd == 0U) {
			return false;
		}
		*dn = ymd_dn(p);
		return true;
	}
	case DT_YMCW: {
		unsigned dd = __ymcw_get_mday(p);
		if (dd == 0U || dt_ymcw_y(p) == 0U) {
			return false;
		}
		*dn = days_from_civil((int)dt_ymcw_y(p), dt_ymcw_m(p), (int)dd);
		return true;
	}
	case DT_BIZDA: {
		unsigned dd = __bizda_get_mday(p, dt_date_param(d));
		if (dd == 0U || dt_bizda_y(p) == 0U) {
			return false;
		}
		*dn = days_from_civil((int)dt_bizda_y(p), dt_bizda_m(p), (int)dd);
		return true;
	}
	case DT_YWD:
		if (dt_ywd_y(p) == 0U) {
			return false;
		}
		*dn = days_from_yd((int)dt_ywd_y(p), ywd_yday(p));
		return true;
	case DT_YD: {
		unsigned y = dt_yd_y(p);
		int yd = dt_yd_d(p);
		if (y == 0U || yd < 1 || yd > (int)year_days(y)) {
			return false;
		}
		*dn = days_from_yd((int)y, yd);
		return true;
	}
	case DT_DAISY:
	case DT_JDN:
	case DT_LDN:
	case DT_MDN: {
		return daynum_dn(dt_date_typ(d), p, dn);
	}
	default:
		return false;
	}
}

// The ymd payload of a calendar date of the years 0-4095: its fields are in
// range, so they need no masking.
inline dt_ymd_t ymd_of_civil(civil c)
{
	return ((uint32_t)c.y << 10) | (c.m << 6) | c.d;
}

inline dt_ymd_t ymd_of_dn(int64_t dn)
{
	return in_years(dn) ? ymd_of_civil(civil_from_days_4k(dn)) : 0U;
}

inline dt_ymcw_t ymcw_of_civil(civil c, unsigned w)
{
	return dt_make_ymcw((unsigned)c.y, c.m, (c.d - 1U) / 7U + 1U, w);
}

inline dt_ymcw_t ymcw_of_dn(int64_t dn)
{
	if (!in_years(dn)) {
		return 0U;
	}
	return ymcw_of_civil(civil_from_days_4k(dn), weekday(dn));
}

inline dt_yd_t yd_of_dn(int64_t dn)
{
	if (!in_years(dn, kYdYearMaxDay)) {
		return 0U;
	}
	civil c = civil_from_days(dn);
	return dt_make_yd((unsigned)c.y, (int)days_before_month((unsigned)c.y, c.m) + (int)c.d);
}

// The payload of day number dn in the encoding typ (bizda counted from the
// month's start): 0 when it lies outside what the encoding holds (years
// 1-4095, 1-65535 for yd, the day numbers' own ranges).
uint32_t payload_of_dn(unsigned typ, int64_t dn)
{
	switch (typ) {
	case DT_YMD:
		return ymd_of_dn(dn);
	case DT_YMCW:
		return ymcw_of_dn(dn);
	case DT_BIZDA:
		return bizda_of_dn(dn);
	case DT_YWD:
		return ywd_of_dn(dn);
	case DT_YD:
		return yd_of_dn(dn);
	default:
		return daynum_holds(typ, dn) ? dn_to_daynum(typ, dn) : 0U;
	}
}

}  // namespace

// ---------------------------------------------------------------------------
// Field getters

extern "C" {

dt_ymd_t __daisy_to_ymd(dt_daisy_t x)
{
	// the day counts lie inside the years of the ymd dates
	return daisy_ok(x) ? ymd_of_civil(civil_from_days_4k(x)) : 0U;
}

unsigned __ymd_get_count(dt_ymd_t x)
{
	unsigned d = dt_ymd_d(x);
	return d ? (d - 1U) / 7U + 1U : 0U;
}

unsigned __ymcw_get_mday(dt_ymcw_t x)
{
	unsigned y = dt_ymcw_y(x), m = dt_ymcw_m(x), c = dt_ymcw_c(x), w = dt_ymcw_w(x);
	if (!month_ok(m) || c == 0U) {
		return 0U;
	}
	unsigned fw = month_first_wday(y, m);
	unsigned d = 7U * (c - 1U) + (w + 14U - fw) % 7U + 1U;
	return d > month_days(y, m) ? d - 7U : d;
}

unsigned __ymcw_get_yday(dt_ymcw_t x)
{
	unsigned y = dt_ymcw_y(x), m = dt_ymcw_m(x), w = dt_ymcw_w(x);
	if (!month_ok(m)) {
		return 0U;
	}
	// w occurs at the days of the year that are r after 1 January's weekday
	unsigned v = w ? w : 4U;
	unsigned r = (v + 7U - jan01_wday(y)) % 7U;
	return dt_ymcw_c(x) + (days_before_month(y, m) + 6U - r) / 7U;
}

int __yd_get_wcnt(dt_yd_t x, dt_dow_t first)
{
	unsigned y = dt_yd_y(x);
	int yd = dt_yd_d(x);
	int s = first == 0 ? 7 : (int)first;
	int delta = s - (int)jan01_wday(y);
	return delta >= 0 ? (yd - delta + 6) / 7 : (yd - delta - 1) / 7;
}

int __yd_get_wcnt_iso(dt_yd_t x)
{
	unsigned y = dt_yd_y(x);
	int yd = dt_yd_d(x);
	unsigned j = jan01_wday(y);
	int wk = (yd - __get_isowk_wd_iso[j] + 7) / 7;
	if (wk < 1) {
		// the day belongs to the last week of the year before
		unsigned py = (y - 1U) & 0xFFFFU;
		unsigned pj = jan01_wday(py);
		wk = (yd + (int)year_days(py) - __get_isowk_wd_iso[pj] + 7) / 7;
	} else if (wk == 53 && iso_weeks(j, y) == 52U) {
		wk = 1;
	}
	return wk;
}

int __yd_get_wcnt_abs(dt_yd_t x)
{
	return (dt_yd_d(x) + 6) / 7;
}

}  // extern "C"

namespace {

// Year and day of year of the calendar day a date denotes.
bool date_to_yd(dt_date_t d, unsigned *y, int *yd)
{
	uint32_t p = dt_date_payload(d);
	if (dt_date_typ(d) == DT_YMD) {
		int r = ymd_yday(p);
		if (r > 0 && r <= 365) {
			*y = dt_ymd_y(p);
			*yd = r;
			return true;
		}
	}
	int64_t dn;
	if (!date_to_dn(d, &dn)) {
		return false;
	}
	dt_yd_t x = yd_of_dn(dn);
	*y = dt_yd_y(x);
	*yd = dt_yd_d(x);
	return true;
}

// Week count of day yd of year y under convention k.
int wcnt_year(unsigned y, int yd, unsigned k)
{
	dt_yd_t x = dt_make_yd(y, yd);
	switch (k) {
	case DT_WCNT_SUN:
		return __yd_get_wcnt(x, DT_SUNDAY);
	case DT_WCNT_MON:
		return __yd_get_wcnt(x, DT_MONDAY);
	case DT_WCNT_ISO:
		return __yd_get_wcnt_iso(x);
	default:
		return __yd_get_wcnt_abs(x);
	}
}

// Business day of the month of a calendar day (Saturday and Sunday give -1).
int bday_of_dn(int64_t dn, unsigned mday)
{
	if (weekday(dn) >= 6U) {
		return -1;
	}
	return (int)month_bdays_upto(dn, mday);
}

}  // namespace

extern "C" {

int dt_get_year(dt_date_t d)
{
	uint32_t p = dt_date_payload(d);
	switch (dt_date_typ(d)) {
	case DT_YMD:
		return (int)dt_ymd_y(p);
	case DT_YMCW:
		return (int)dt_ymcw_y(p);
	case DT_BIZDA:
		return (int)dt_bizda_y(p);
	case DT_DAISY:
		return (int)dt_ymd_y(__daisy_to_ymd(p));
	default:
		return 0;
	}
}

int dt_get_mon(dt_date_t d)
{
	uint32_t p = dt_date_payload(d);
	switch (dt_date_typ(d)) {
	case DT_YMD:
		return (int)dt_ymd_m(p);
	case DT_YMCW:
		return (int)dt_ymcw_m(p);
	case DT_BIZDA:
		return (int)dt_bizda_m(p);
	case DT_YWD:
		return (int)dt_ymd_m(dt_conv_to_ymd(d));
	case DT_DAISY:
		return (int)dt_ymd_m(__daisy_to_ymd(p));
	default:
		return 0;
	}
}

int dt_get_mday(dt_date_t d)
{
	uint32_t p = dt_date_payload(d);
	switch (dt_date_typ(d)) {
	case DT_YMD:
		return (int)dt_ymd_d(p);
	case DT_YMCW:
		return (int)__ymcw_get_mday(p);
	case DT_BIZDA:
		return (int)__bizda_get_mday(p, dt_date_param(d));
	case DT_DAISY:
		return (int)dt_ymd_d(__daisy_to_ymd(p));
	default:
		return 0;
	}
}

dt_dow_t dt_get_wday(dt_date_t d)
{
	uint32_t p = dt_date_payload(d);
	// ymd, the common case, before the dispatch
	if (dt_date_typ(d) == DT_YMD) {
		// none for year 0, day 0 of January and months outside 1-12,
		// whose days fall below year 1
		unsigned y = dt_ymd_y(p);
		if (y == 0U || (p & 0x3FFU) == 1U << 6) {
			return DT_NODOW;
		}
		int64_t n = days_from_civil_4k(y, dt_ymd_m(p), (int)dt_ymd_d(p));
		return n >= kYear1Day ? (dt_dow_t)weekday_4k(n) : DT_NODOW;
	}
	switch (dt_date_typ(d)) {
	case DT_YMCW:
		return (dt_dow_t)dt_ymcw_w(p);
	case DT_BIZDA:
		return (dt_dow_t)bizda_get_wday(p, dt_date_param(d));
	case DT_YWD:
		return (dt_dow_t)dt_ywd_w(p);
	case DT_DAISY:
		return daisy_ok(p) ? (dt_dow_t)weekday_from_y0(p) : DT_NODOW;
	default:
		return DT_NODOW;
	}
}

int dt_get_yday(dt_date_t d)
{
	uint32_t p = dt_date_payload(d);
	switch (dt_date_typ(d)) {
	case DT_YMD:
		return ymd_yday(p);
	case DT_YMCW: {
		unsigned md = __ymcw_get_mday(p);
		return md ? (int)(days_before_month(dt_ymcw_y(p), dt_ymcw_m(p)) + md) : 0;
	}
	case DT_BIZDA:
		return (int)__bizda_get_yday(p, dt_date_param(d));
	case DT_YWD:
		return ywd_yday(p);
	case DT_DAISY: {
		unsigned y;
		int yd;
		return date_to_yd(d, &y, &yd) ? yd : 0;
	}
	default:
		return 0;
	}
}

int dt_get_wcnt_mon(dt_date_t d)
{
	uint32_t p = dt_date_payload(d);
	switch (dt_date_typ(d)) {
	case DT_YMD:
		return (int)__ymd_get_count(p);
	case DT_YMCW:
		return (int)dt_ymcw_c(p);
	case DT_BIZDA:
		return bizda_get_wcnt_mon(p, dt_date_param(d));
	case DT_YWD:
	case DT_DAISY:
		return (int)__ymd_get_count(dt_conv_to_ymd(d));
	default:
		return 0;
	}
}

int dt_get_wcnt_year(dt_date_t d, unsigned wk_cnt)
{
	uint32_t p = dt_date_payload(d);
	switch (dt_date_typ(d)) {
	case DT_YMCW:
		return (int)__ymcw_get_yday(p);
	case DT_YWD:
		if (wk_cnt == DT_WCNT_ISO) {
			return (int)dt_ywd_c(p);
		}
		// the other conventions count in the calendar year of the day
		[[fallthrough]];
	case DT_YMD:
	case DT_YD:
	case DT_DAISY: {
		unsigned y;
		int yd;
		if (dt_date_typ(d) == DT_YD) {
			y = dt_yd_y(p);
			yd = dt_yd_d(p);
			if (y == 0U || yd < 1 || yd > (int)year_days(y)) {
				return 0;
			}
		} else if (!date_to_yd(d, &y, &yd)) {
			return 0;
		}
		return wcnt_year(y, yd, wk_cnt);
	}
	default:
		return 0;
	}
}

int dt_get_bday(dt_date_t d)
{
	uint32_t p = dt_date_payload(d);
	switch (dt_date_typ(d)) {
	case DT_YMD:
		if (dt_ymd_d(p) == 0U) {
			return 0;
		}
		[[fallthrough]];
	case DT_YMCW:
	case DT_DAISY: {
		int64_t dn;
		if (!date_to_dn(d, &dn)) {
			return 0;
		}
		return bday_of_dn(dn, civil_from_days(dn).d);
	}
	case DT_BIZDA:
		return bizda_get_bday(p, dt_date_param(d));
	default:
		return 0;
	}
}

int dt_get_bday_q(dt_date_t d, unsigned param)
{
	switch (dt_date_typ(d)) {
	case DT_YMD:
	case DT_YMCW:
	case DT_DAISY:
		return dt_bizda_ab(param) == DT_BIZDA_AFTER && dt_bizda_ref(param) == 0U
			? dt_get_bday(d) : -1;
	case DT_BIZDA:
		return bizda_get_bday_q(dt_date_payload(d), dt_date_param(d), param);
	default:
		return 0;
	}
}

int dt_get_quarter(dt_date_t d)
{
	unsigned m;
	uint32_t p = dt_date_payload(d);
	switch (dt_date_typ(d)) {
	case DT_YMD:
		m = dt_ymd_m(p);
		break;
	case DT_YMCW:
		m = dt_ymcw_m(p);
		break;
	case DT_BIZDA:
		m = dt_bizda_m(p);
		break;
	default:
		return 0;
	}
	return month_ok(m) ? (int)((m - 1U) / 3U + 1U) : 0;
}

// ---------------------------------------------------------------------------
// Conversions

dt_ymd_t dt_conv_to_ymd(dt_date_t d)
{
	uint32_t p = dt_date_payload(d);
	switch (dt_date_typ(d)) {
	case DT_YMD:
		return dt_ymd_y(p) && month_ok(dt_ymd_m(p)) && dt_ymd_d(p) ? __ymd_fixup(p) : 0U;
	case DT_YMCW: {
		unsigned md = __ymcw_get_mday(p);
		return md ? dt_make_ymd(dt_ymcw_y(p), dt_ymcw_m(p), md) : 0U;
	}
	case DT_BIZDA: {
		unsigned md = __bizda_get_mday(p, dt_date_param(d));
		return md ? dt_make_ymd(dt_bizda_y(p), dt_bizda_m(p), md) : 0U;
	}
	case DT_DAISY:
		return __daisy_to_ymd(p);
	default: {
		int64_t dn;
		return date_to_dn(d, &dn) ? payload_of_dn(DT_YMD, dn) : 0U;
	}
	}
}

dt_ymcw_t dt_conv_to_ymcw(dt_date_t d)
{
	uint32_t p = dt_date_payload(d);
	if (dt_date_typ(d) == DT_YMD) {
		p = __ymd_fixup(p);
		int yd = ymd_yday(p);
		if (yd == 0 || dt_ymd_d(p) == 0U) {
			return 0U;
		}
		unsigned y = dt_ymd_y(p);
		return dt_make_ymcw(y, dt_ymd_m(p), __ymd_get_count(p), wday_of(jan01_wday(y), yd));
	}
	int64_t dn;
	return date_to_dn(d, &dn) ? payload_of_dn(DT_YMCW, dn) : 0U;
}

// Inlined into its callers in this file: gcc inlines a function of this size
// only when told to, and "inline" would leave no out-of-line copy for the
// other modules. gcc warns that such a function "might not be inlinable",
// which holds only for the calls from other files.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
[[gnu::always_inline]] dt_ywd_t dt_conv_to_ywd(dt_date_t d)
{
	uint32_t p = dt_date_payload(d);
	unsigned y;
	int yd;
	switch (dt_date_typ(d)) {
	case DT_YMD:
		if (!ymd_ok(p)) {
			return 0U;
		}
		y = dt_ymd_y(p);
		yd = ymd_dn(p) - facts_of_year(y).jan00;
		p = ywd_of_yd(y, yd);
		// the ISO year can leave the range that the calendar year stays in
		return dt_ywd_y(p) ? p : 0U;
	case DT_YWD:
		return dt_ywd_y(p) ? p : 0U;
	default:
		break;
	}
	int64_t dn;
	return date_to_dn(d, &dn) ? payload_of_dn(DT_YWD, dn) : 0U;
}
#pragma GCC diagnostic pop

dt_yd_t dt_conv_to_yd(dt_date_t d)
{
	uint32_t p = dt_date_payload(d);
	switch (dt_date_typ(d)) {
	case DT_YD: {
		int yd = dt_yd_d(p);
		return dt_yd_y(p) && yd >= 1 && yd <= (int)year_days(dt_yd_y(p)) ? p : 0U;
	}
	case DT_BIZDA:
		return 0U;
	default: {
		int64_t dn;
		return date_to_dn(d, &dn) ? payload_of_dn(DT_YD, dn) : 0U;
	}
	}
}

// The encodings other than ymd, out of line so that the ymd path stays a
// leaf without a stack frame.
__attribute__((noinline)) static dt_daisy_t conv_to_daisy_any(dt_date_t d)
{
	uint32_t p = dt_date_payload(d);
	switch (dt_date_typ(d)) {
	case DT_DAISY:
		return daisy_ok(p) ? p : 0U;
	default: {
		int64_t dn;
		return date_to_dn(d, &dn) ? payload_of_dn(DT_DAISY, dn) : 0U;
	}
	}
}

dt_daisy_t dt_conv_to_daisy(dt_date_t d)
{
	if (dt_date_typ(d) == DT_YMD) {
		// earlier years and months outside 1-12 fall below the range
		uint32_t x = (uint32_t)ymd_dn(dt_date_payload(d));
		return daisy_ok(x) ? x : 0U;
	}
	return conv_to_daisy_any(d);
}

dt_date_t dt_date_of_daycount(dt_dtyp_t typ, int64_t n)
{
	return typ == DT_BIZDA || typ == DT_BIZSI ? dt_make_date(typ, 0U) : dt_make_date(typ, payload_of_dn(typ, n));
}

int dt_date_daycount(dt_date_t d, int64_t *n)
{
	int64_t dn;
	if (!date_to_dn(d, &dn)) {
		return 0;
	}
	*n = dn;
	return 1;
}

static dt_date_t dconv_any(dt_dtyp_t target, dt_date_t d);

dt_date_t dt_dconv(dt_dtyp_t target, dt_date_t d)
{
	// the common conversions of a ymd date, without fix-up and dispatch:
	// they read a day past the month's end as its last day already
	if (dt_date_typ(d) == DT_YMD) {
		if (target == DT_YWD) {
			return dt_make_date(target, dt_conv_to_ywd(d));
		}
		if (target == DT_DAISY) {
			return dt_make_date(target, dt_conv_to_daisy(d));
		}
	}
	return dconv_any(target, d);
}

__attribute__((noinline)) static dt_date_t dconv_any(dt_dtyp_t target, dt_date_t d)
{
	d = dt_dfixup(d);
	uint32_t p;
	switch (target) {
	case DT_YMD:
		p = dt_conv_to_ymd(d);
		break;
	case DT_YMCW:
		p = dt_conv_to_ymcw(d);
		break;
	case DT_BIZDA:
		// only a bizda date converts; it is re-expressed from the month's start
		p = dt_date_typ(d) == DT_BIZDA ? bizda_from_start(d) : 0U;
		break;
	case DT_YWD:
		p = dt_conv_to_ywd(d);
		break;
	case DT_YD:
		p = dt_conv_to_yd(d);
		break;
	case DT_DAISY:
		p = dt_conv_to_daisy(d);
		break;
	case DT_JDN:
	case DT_LDN:
	case DT_MDN: {
		int64_t dn;
		p = date_to_dn(d, &dn) ? payload_of_dn(target, dn) : 0U;
		break;
	}
	default:
		return 0U;
	}
	return dt_make_date(target, p);
}

dt_date_t dt_date(dt_dtyp_t typ)
{
	if ((unsigned)typ > DT_MDN) {
		return 0U;
	}
	time_t now = time(nullptr);
	int64_t n = floor_div((int64_t)now, DT_DAY_SECS);
	int64_t dn = DT_DAISY_UNIX + n;
	uint32_t p = 0U;
	switch (typ) {
	case DT_YMD:
	case DT_YWD:
	case DT_YD:
	case DT_DAISY:
	case DT_JDN:
	case DT_LDN:
	case DT_MDN:
		p = payload_of_dn(typ, dn);
		break;
	case DT_YMCW:
		// the current date stores Sunday as 0
		p = payload_of_dn(typ, dn);
		if (dt_ymcw_w(p) == DT_SUNDAY) {
			p &= ~7U;
		}
		break;
	default:
		break;
	}
	return dt_make_date(typ, p);
}

}  // extern "C"

// ---------------------------------------------------------------------------
// Arithmetic

extern "C" {

// Inlined into its callers in this file: gcc inlines a function of this size
// only when told to, and "inline" would leave no out-of-line copy for the
// other modules. gcc warns that such a function "might not be inlinable",
// which holds only for the calls from other files.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
[[gnu::always_inline]] dt_ymd_t __ymd_add_d(dt_ymd_t x, int n)
{
	unsigned y = dt_ymd_y(x), m = dt_ymd_m(x), d = dt_ymd_d(x);
	if (m == 0U) {
		m = 1U;
	} else if (!month_ok(m)) {
		return x;
	}
	year_facts f = facts_of_year(y);
	month_facts mf = facts_of_month(f, m);
	d = d < mf.len ? d : mf.len;
	int64_t s = (int64_t)d + n;
	if (s >= 1 && s <= 28) {
		return dt_make_ymd(y, m, (unsigned)s);
	}
	return ymd_of_dn(f.jan00 + mf.before + s);
}
#pragma GCC diagnostic pop

dt_ymcw_t __ymcw_add_w(dt_ymcw_t x, int n)
{
	unsigned c = dt_ymcw_c(x), w = dt_ymcw_w(x);
	int64_t s = (int64_t)c + n;
	if (s >= 1 && s <= 4) {
		return dt_make_ymcw(dt_ymcw_y(x), dt_ymcw_m(x), (unsigned)s, w);
	}
	unsigned md = __ymcw_get_mday(x);
	if (md == 0U) {
		return x;
	}
	int64_t dn = days_from_civil((int)dt_ymcw_y(x), dt_ymcw_m(x), (int)md) + 7 * (int64_t)n;
	return in_years(dn) ? ymcw_of_civil(civil_from_days(dn), w) : 0U;
}

}  // extern "C"

namespace {

// Year y moved by n years, when the result lies in 1 to last.
inline bool shift_year(unsigned *y, int64_t n, int64_t last = kYearMax)
{
	int64_t r = (int64_t)*y + n;
	if (r < 1 || r > last) {
		return false;
	}
	*y = (unsigned)r;
	return true;
}

// Month shift of year and month fields (any month 0-15): m + n with the year
// carried; false, the fields unchanged, when the year leaves 1-4095.  The
// months since year 0 are range-checked first, so the division is unsigned.
inline bool shift_mon(unsigned *y, unsigned *m, int64_t n)
{
	int64_t u = 12 * (int64_t)*y + *m - 1 + n;
	if (u < 12 || u >= 12 * ((int64_t)kYearMax + 1)) {
		return false;
	}
	*y = (uint32_t)u / 12U;
	*m = (uint32_t)u % 12U + 1U;
	return true;
}

inline dt_date_t unk_of(dt_date_t d)
{
	return d & 0xFFFFFFF0U;
}

// A ymd payload (ymd_ok) moved by n business days.
inline dt_ymd_t ymd_add_b(dt_ymd_t x, int64_t n)
{
	return ymd_of_dn(add_bdays(ymd_dn(x), n));
}

// Adds n days, or n business days (bdays), to a date through its day number.
dt_date_t add_days(dt_date_t d, int64_t n, bool bdays)
{
	int64_t dn;
	uint32_t p = dt_date_payload(d);
	if (dt_date_typ(d) == DT_YMD && ymd_ok(p)) {
		// the common case without the dispatch of the general decoder
		return dt_date_set_payload(d, bdays ? ymd_add_b(p, n) : ymd_of_dn(ymd_dn(p) + n));
	}
	if (!date_to_dn(d, &dn)) {
		return d;
	}
	dn = bdays ? add_bdays(dn, n) : dn + n;
	return dt_date_set_payload(d, payload_of_dn(dt_date_typ(d), dn));
}

// Day counts move without a calendar, so any value moves.
dt_date_t add_daycnt(dt_date_t d, int64_t n, bool bdays)
{
	unsigned typ = dt_date_typ(d);
	int64_t x;
	if (!daynum_dn_any(typ, dt_date_payload(d), &x)) {
		return d;
	}
	if (bdays) {
		n = add_bdays(x, n) - x;
	}
	return dt_date_set_payload(d, payload_of_dn(typ, x + n));
}

dt_date_t add_yd_days(dt_date_t d, int64_t n)
{
	uint32_t p = dt_date_payload(d);
	int64_t s = dt_yd_d(p) + n;
	if (s >= 1 && s <= 365) {
		return dt_date_set_payload(d, dt_make_yd(dt_yd_y(p), (int)s));
	}
	if (dt_yd_y(p) == 0U) {
		return d;
	}
	return dt_date_set_payload(d, yd_of_dn(days_from_yd((int)dt_yd_y(p), 0) + s));
}

}  // namespace

extern "C" {

dt_date_t dt_dadd_d(dt_date_t d, int n)
{
	uint32_t p = dt_date_payload(d);
	// ymd, the common case, before the dispatch
	if (dt_date_typ(d) == DT_YMD) {
		return n != 0 ? dt_date_set_payload(d, __ymd_add_d(p, n)) : d;
	}
	if (n == 0) {
		return d;
	}
	switch (dt_date_typ(d)) {
	case DT_YMCW:
	case DT_YWD:
		return add_days(d, n, false);
	case DT_BIZDA:
		return bizda_add(d, n, false);
	case DT_YD:
		return add_yd_days(d, n);
	case DT_DAISY:
	case DT_JDN:
	case DT_LDN:
	case DT_MDN:
		return add_daycnt(d, n, false);
	default:
		return unk_of(d);
	}
}

dt_date_t dt_dadd_b(dt_date_t d, int n)
{
	if (n == 0) {
		return d;
	}
	uint32_t p = dt_date_payload(d);
	// ymd, the common case, before the dispatch
	if (dt_date_typ(d) == DT_YMD && ymd_ok(p)) {
		return dt_date_set_payload(d, ymd_add_b(p, n));
	}
	switch (dt_date_typ(d)) {
	case DT_YMD:
	case DT_YMCW:
	case DT_YD:
		return add_days(d, n, true);
	case DT_BIZDA:
		return bizda_add(d, n, true);
	case DT_YWD:
		return d;
	case DT_DAISY:
	case DT_JDN:
	case DT_LDN:
	case DT_MDN:
		return add_daycnt(d, n, true);
	default:
		return unk_of(d);
	}
}

dt_date_t dt_dadd_w(dt_date_t d, int n)
{
	if (n == 0) {
		return d;
	}
	uint32_t p = dt_date_payload(d);
	int64_t n7 = 7 * (int64_t)n;
	switch (dt_date_typ(d)) {
	case DT_YMD:
		if (n7 >= INT_MIN && n7 <= INT_MAX) {
			return dt_date_set_payload(d, __ymd_add_d(p, (int)n7));
		}
		return add_days(d, n7, false);
	case DT_YMCW:
		return dt_date_set_payload(d, __ymcw_add_w(p, n));
	case DT_BIZDA:
		return bizda_add(d, n7, false);
	case DT_YWD:
		return dt_date_set_payload(d, __ywd_add_w(p, n));
	case DT_YD:
		return add_yd_days(d, n7);
	case DT_DAISY:
	case DT_JDN:
	case DT_LDN:
	case DT_MDN:
		return add_daycnt(d, n7, false);
	default:
		return unk_of(d);
	}
}

}  // extern "C"

namespace {

dt_date_t add_months(dt_date_t d, int64_t n)
{
	uint32_t p = dt_date_payload(d);
	unsigned y, m;
	switch (dt_date_typ(d)) {
	case DT_YMD:
		y = dt_ymd_y(p), m = dt_ymd_m(p);
		return dt_date_set_payload(d, shift_mon(&y, &m, n) ? dt_make_ymd(y, m, dt_ymd_d(p)) : 0U);
	case DT_YMCW:
		y = dt_ymcw_y(p), m = dt_ymcw_m(p);
		return dt_date_set_payload(
			d, shift_mon(&y, &m, n) ? dt_make_ymcw(y, m, dt_ymcw_c(p), dt_ymcw_w(p)) : 0U);
	case DT_BIZDA:
		y = dt_bizda_y(p), m = dt_bizda_m(p);
		return dt_date_set_payload(d, shift_mon(&y, &m, n) ? dt_make_bizda(y, m, dt_bizda_bd(p)) : 0U);
	case DT_YWD:
	case DT_YD:
	case DT_DAISY:
	case DT_JDN:
	case DT_LDN:
	case DT_MDN:
		return d;
	default:
		return unk_of(d);
	}
}

}  // namespace

extern "C" {

dt_date_t dt_dadd_m(dt_date_t d, int n)
{
	return n == 0 ? d : add_months(d, n);
}

dt_date_t dt_dadd_y(dt_date_t d, int n)
{
	if (n == 0) {
		return d;
	}
	uint32_t p = dt_date_payload(d);
	unsigned y;
	switch (dt_date_typ(d)) {
	case DT_YMD:
		y = dt_ymd_y(p);
		return dt_date_set_payload(d, shift_year(&y, n) ? dt_make_ymd(y, dt_ymd_m(p), dt_ymd_d(p)) : 0U);
	case DT_YMCW:
		y = dt_ymcw_y(p);
		return dt_date_set_payload(
			d, shift_year(&y, n) ? dt_make_ymcw(y, dt_ymcw_m(p), dt_ymcw_c(p), dt_ymcw_w(p)) : 0U);
	case DT_BIZDA:
		y = dt_bizda_y(p);
		return dt_date_set_payload(
			d, shift_year(&y, n) ? dt_make_bizda(y, dt_bizda_m(p), dt_bizda_bd(p)) : 0U);
	case DT_YWD:
		y = dt_ywd_y(p);
		return dt_date_set_payload(
			d, shift_year(&y, n) ? dt_make_ywd(y, dt_ywd_c(p), dt_ywd_w(p), iso_hang(jan01_wday(y))) : 0U);
	case DT_YD:
		y = dt_yd_y(p);
		return dt_date_set_payload(d, shift_year(&y, n, kYdYearMax) ? dt_make_yd(y, dt_yd_d(p)) : 0U);
	case DT_DAISY:
	case DT_JDN:
	case DT_LDN:
	case DT_MDN:
		return d;
	default:
		return unk_of(d);
	}
}

dt_date_t dt_dadd(dt_date_t d, dt_ddur_t dur)
{
	int32_t n = dt_ddur_amount(dur);
	if (n == 0) {
		return d;
	}
	switch (dt_ddur_unit(dur)) {
	case DT_DUR_DAYS:
		return dt_dadd_d(d, n);
	case DT_DUR_BDAYS:
		return dt_dadd_b(d, n);
	case DT_DUR_WEEKS:
		return dt_dadd_w(d, n);
	case DT_DUR_MONTHS:
		return dt_dadd_m(d, n);
	case DT_DUR_QUARTERS:
		return add_months(d, 3 * (int64_t)n);
	case DT_DUR_YEARS:
		return dt_dadd_y(d, n);
	default:
		return d;
	}
}

dt_ddur_t dt_neg_dur(dt_ddur_t dur)
{
	unsigned u = dt_ddur_unit(dur);
	if (u >= DT_DUR_DAYS && u <= DT_DUR_YEARS) {
		uint32_t a = 0U - (uint32_t)(dur >> 32);
		dur = ((dt_ddur_t)a << 32) | (dur & 0xFFFFFFFFU);
	}
	return dur ^ DT_DUR_NEG_BIT;
}

int dt_dur_neg_p(dt_ddur_t dur)
{
	unsigned u = dt_ddur_unit(dur);
	if (u >= DT_DUR_DAYS && u <= DT_DUR_YEARS) {
		return dt_ddur_amount(dur) < 0;
	}
	return (dur & DT_DUR_NEG_BIT) != 0U;
}

// ---------------------------------------------------------------------------
// Comparison

int __ymcw_cmp(dt_ymcw_t a, dt_ymcw_t b)
{
	// y, m and c in packed order above the weekday bits
	uint32_t ha = a >> 3, hb = b >> 3;
	if (ha != hb) {
		return ha < hb ? -1 : 1;
	}
	unsigned m = dt_ymcw_m(a);
	unsigned fw = month_ok(m) ? month_first_wday(dt_ymcw_y(a), m) : 1U;
	unsigned wa = dt_ymcw_w(a), wb = dt_ymcw_w(b);
	unsigned da = ((wa ? wa : 7U) + 7U - fw) % 7U;
	unsigned db = ((wb ? wb : 7U) + 7U - fw) % 7U;
	return da < db ? -1 : da > db;
}

int dt_dcmp(dt_date_t d1, dt_date_t d2)
{
	unsigned t = dt_date_typ(d1);
	if (t != dt_date_typ(d2) || t == DT_UNK || t > DT_DAISY) {
		return -2;
	}
	d1 = dt_dfixup(d1);
	d2 = dt_dfixup(d2);
	uint32_t a = dt_date_payload(d1), b = dt_date_payload(d2);
	if (t == DT_YMCW) {
		return __ymcw_cmp(a, b);
	}
	return a < b ? -1 : a > b;
}

int dt_d_in_range_p(dt_date_t d, dt_date_t lo, dt_date_t hi)
{
	int c1 = dt_dcmp(d, lo);
	if (c1 == -2 || dt_date_typ(hi) != dt_date_typ(d)) {
		return -1;
	}
	int c2 = dt_dcmp(d, hi);
	if (c2 == -2) {
		return -1;
	}
	return c1 >= 0 && c2 <= 0;
}

}  // extern "C"


// ---------------------------------------------------------------------------
// Differences

namespace {

inline int payload_cmp(unsigned typ, uint32_t a, uint32_t b)
{
	if (typ == DT_YMCW) {
		return __ymcw_cmp(a, b);
	}
	return a < b ? -1 : a > b;
}

// Packs a month count and a day count as ymd or ymcw magnitude fields.
inline void split_mon(int64_t mu, unsigned *y, unsigned *m)
{
	if (mu < 0) {
		mu = 0;
	}
	*y = (unsigned)(mu / 12);
	*m = (unsigned)(mu % 12);
}

// l - e for ymd values, e <= l: whole months, then days.  When the days are
// negative one month is borrowed; an earlier day beyond the borrowed month's
// length counts from that month's last day (the day a month shift clamps to).
dt_ymd_t diff_ymd(dt_ymd_t e, dt_ymd_t l)
{
	int64_t mu = 12 * ((int64_t)dt_ymd_y(l) - dt_ymd_y(e)) + (int64_t)dt_ymd_m(l) - dt_ymd_m(e);
	int64_t delta = (int64_t)dt_ymd_d(l) - dt_ymd_d(e);
	if (delta < 0 && mu > 0) {
		unsigned py = dt_ymd_y(l), pm = dt_ymd_m(l) - 1U;
		if (pm == 0U) {
			pm = 12U;
			py--;
		}
		unsigned len = month_ok(pm) ? month_days(py, pm) : 31U;
		unsigned ed = dt_ymd_d(e) < len ? dt_ymd_d(e) : len;
		mu--;
		delta = (int64_t)dt_ymd_d(l) + len - ed;
	}
	unsigned y, m;
	split_mon(mu, &y, &m);
	return dt_make_ymd(y, m, delta > 0 ? (unsigned)delta : 0U);
}

// Day number of the c-th w of the month mu months after e's month.
inline bool ymcw_anchor(dt_ymcw_t e, int64_t mu, int64_t *dn)
{
	unsigned y = dt_ymcw_y(e), m = dt_ymcw_m(e);
	shift_mon(&y, &m, mu);
	dt_ymcw_t a = dt_make_ymcw(y, m, dt_ymcw_c(e), dt_ymcw_w(e));
	unsigned md = __ymcw_get_mday(a);
	*dn = days_from_civil((int)y, m, (int)md);
	return md != 0U;
}

// l - e for ymcw values, e <= l: the months that move e's c-th weekday to the
// latest such day not after l, then the days from there as weeks and days.
dt_ymcw_t diff_ymcw(dt_ymcw_t e, dt_ymcw_t l)
{
	int64_t mu = 12 * ((int64_t)dt_ymcw_y(l) - dt_ymcw_y(e)) + (int64_t)dt_ymcw_m(l) - dt_ymcw_m(e);
	int64_t delta = 0, a;
	unsigned ld = __ymcw_get_mday(l);
	if (ld && mu >= 0 && ymcw_anchor(e, mu, &a)) {
		int64_t dl = days_from_civil((int)dt_ymcw_y(l), dt_ymcw_m(l), (int)ld);
		if (a > dl && mu > 0) {
			ymcw_anchor(e, --mu, &a);
		}
		delta = dl - a;
	}
	if (delta < 0 || delta > 62) {
		delta = 0;
	}
	unsigned y, m;
	split_mon(mu, &y, &m);
	return dt_make_ymcw(y, m, (unsigned)delta / 7U, (unsigned)delta % 7U);
}

// l - e for ywd values, e <= l: ISO years, weeks and days.
dt_ywd_t diff_ywd(dt_ywd_t e, dt_ywd_t l)
{
	unsigned ew = dt_ywd_w(e), lw = dt_ywd_w(l);
	int delta = (int)(lw ? lw : 7U) - (int)(ew ? ew : 7U);
	int64_t kappa = (int64_t)dt_ywd_c(l) - dt_ywd_c(e) - (delta < 0);
	int64_t psi = (int64_t)dt_ywd_y(l) - dt_ywd_y(e);
	// borrow a year; a week 53 that the borrowed year lacks borrows one more
	for (unsigned i = 1U; kappa < 0 && psi > 0 && i <= 2U; i++) {
		kappa += __get_isowk(dt_ywd_y(l) - i);
		psi--;
	}
	if (delta < 0) {
		delta += 7;
	}
	return dt_make_ywd(psi > 0 ? (unsigned)psi : 0U, kappa > 0 ? (unsigned)kappa : 0U,
			   (unsigned)delta, 0);
}

// l - e for yd values, e <= l: whole years from e's month and day (29
// February taken as the 28th in a common year), then the days from there.
dt_yd_t diff_yd(dt_yd_t e, dt_yd_t l)
{
	unsigned ey = dt_yd_y(e), ly = dt_yd_y(l);
	int ed = dt_yd_d(e), ld = dt_yd_d(l);
	int64_t years = (int64_t)ly - ey;
	if (ey == 0U || ly == 0U || ed < 1 || ld < 1 || ed > (int)year_days(ey) || ld > (int)year_days(ly)) {
		// values that do not convert: plain field differences
		return dt_make_yd(years > 0 ? (unsigned)years : 0U, ld > ed ? ld - ed : 0);
	}
	unsigned em, emd;
	yday_get_md(ey, (unsigned)ed, &em, &emd);
	auto anchor = [em, emd](int64_t yy) {
		unsigned md = month_days((unsigned)yy, em);
		return days_from_civil((int)yy, em, (int)(emd < md ? emd : md));
	};
	int64_t dl = days_from_yd((int)ly, ld);
	int64_t a = anchor(ly);
	if (a > dl) {
		years--;
		a = anchor((int64_t)ly - 1);
	}
	return dt_make_yd((unsigned)years, (int)(dl - a));
}

}  // namespace

extern "C" {

dt_ddur_t dt_ddiff(dt_dtyp_t target, dt_date_t d1, dt_date_t d2, long tdiff)
{
	switch (target) {
	case DT_DAISY:
	case DT_BIZSI: {
		int64_t a = dt_conv_to_daisy(dt_dfixup(d1));
		int64_t b = dt_conv_to_daisy(dt_dfixup(d2));
		if (a == 0 || b == 0) {
			// no date: no difference
			return 0U;
		}
		int64_t n = target == DT_DAISY ? b - a : weekdays_before(b) - weekdays_before(a);
		return dt_make_ddur(DT_DUR_DAYS, (int32_t)n);
	}
	case DT_YMD:
	case DT_YMCW:
	case DT_YWD:
	case DT_YD:
		break;
	default:
		return 0U;
	}
	uint32_t a = dt_date_payload(dt_dconv(target, d1));
	uint32_t b = dt_date_payload(dt_dconv(target, d2));
	if (a == 0U || b == 0U) {
		return 0U;
	}
	dt_ddur_t flags = (dt_ddur_t)target;
	int s = (tdiff > 0) - (tdiff < 0);
	int order = payload_cmp(target, a, b);
	if (s != 0 && s == order) {
		// the clock part runs against the dates: borrow a day for it (the
		// direction stays that of the dates, even when they meet)
		b = dt_date_payload(dt_dadd_d(dt_make_date(target, b), s));
		flags |= DT_DUR_BORROW_BIT;
	}
	uint32_t e = a, l = b;
	if (order > 0) {
		e = b;
		l = a;
		flags |= DT_DUR_NEG_BIT;
	}
	uint32_t mag;
	switch (target) {
	case DT_YMD:
		mag = diff_ymd(e, l);
		break;
	case DT_YMCW:
		mag = diff_ymcw(e, l);
		break;
	case DT_YWD:
		mag = diff_ywd(e, l);
		break;
	default:
		mag = diff_yd(e, l);
		break;
	}
	return ((dt_ddur_t)mag << 32) | flags;
}

}  // extern "C"
