// date-core: the dispatch over the date encodings (fix-ups, field getters,
// conversions, arithmetic, differences and comparison of packed dates), the
// calendar facts, and the decoding of any date to a day and back.
//
// Internally every day that has to cross a month or year boundary goes
// through its day count (dn, 1 is 1601-01-01), with the arithmetic of the
// calendar kernel.  Each encoding's own routines are in its module: ymd,
// ymcw, yd, daynum (daisy, jdn, ldn, mdn), bizda and ywd.
#include <kalvo/date-core.h>
#include "date-core-internal.h"
#include "bizda-internal.h"
#include "calendar-kernel.h"
#include "daynum-internal.h"
#include "yd-internal.h"
#include "ymcw-internal.h"
#include "ymd-internal.h"
#include "ywd-internal.h"

#include <climits>
#include <cstdint>
#include <ctime>

using namespace cal;
using namespace kalvo;

// ---------------------------------------------------------------------------
// Calendar facts and fix-ups

dt_dow_t kalvo::get_jan01_wday(unsigned year)
{
	return (dt_dow_t)jan01_wday(year);
}

extern "C" {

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
		return daynum_of_dn(typ, dn);
	}
}

}  // namespace

// ---------------------------------------------------------------------------
// Field getters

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
		return n >= year1_day ? (dt_dow_t)weekday_4k(n) : DT_NODOW;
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
		return date_to_dn(d, &dn) ? ymd_of_dn(dn) : 0U;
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
	return date_to_dn(d, &dn) ? ymcw_of_dn(dn) : 0U;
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
	return date_to_dn(d, &dn) ? ywd_of_dn(dn) : 0U;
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
		return date_to_dn(d, &dn) ? yd_of_dn(dn) : 0U;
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
		return date_to_dn(d, &dn) ? daynum_of_dn(DT_DAISY, dn) : 0U;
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

namespace {

// Year y moved by n years, when the result lies in 1 to last.
inline bool shift_year(unsigned *y, int64_t n, int64_t last = year_max)
{
	int64_t r = (int64_t)*y + n;
	if (r < 1 || r > last) {
		return false;
	}
	*y = (unsigned)r;
	return true;
}

inline dt_date_t unk_of(dt_date_t d)
{
	return d & 0xFFFFFFF0U;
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
		return dt_date_set_payload(d, shift_year(&y, n, yd_year_max) ? dt_make_yd(y, dt_yd_d(p)) : 0U);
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
