/* ymd: calendar dates (year, month, day), the routines the rest of the
 * library uses (internal, not installed).  The small ones are inline: they
 * are the hot paths of date-core's conversions and steps. */
#ifndef KALVO_YMD_INTERNAL_H
#define KALVO_YMD_INTERNAL_H

#include <kalvo/date-core.h>

#ifdef __cplusplus
#include "calendar-kernel.h"

namespace kalvo {

// Day number of a ymd payload; a day beyond the month denotes the month's
// last day, as the fix-up reads it.  A month outside 1-12 gives a day
// number below every range (no_month_days).  Two table loads and no branch.
inline int32_t ymd_dn(dt_ymd_t x)
{
	cal::year_facts f = cal::facts_of_year(dt_ymd_y(x));
	return f.jan00 + cal::yday_of_md(f, x);
}

// Whether a ymd payload denotes a day: year, month and day set, the month
// 1-12.
inline bool ymd_ok(dt_ymd_t x)
{
	return dt_ymd_y(x) && cal::month_ok(dt_ymd_m(x)) && dt_ymd_d(x);
}

// Day of year of a ymd payload relative to its year, or 0 when the month is
// out of range or the year is 0.
inline int ymd_yday(dt_ymd_t x)
{
	unsigned y = dt_ymd_y(x), m = dt_ymd_m(x);
	if (y == 0U || !cal::month_ok(m)) {
		return 0;
	}
	return (int)(cal::days_before_month(y, m) + dt_ymd_d(x));
}

// The ymd payload of a calendar date of the years 0-4095: its fields are in
// range, so they need no masking.
inline dt_ymd_t ymd_of_civil(cal::civil c)
{
	return ((uint32_t)c.y << 10) | (c.m << 6) | c.d;
}

inline dt_ymd_t ymd_of_dn(int64_t dn)
{
	return cal::in_years(dn) ? ymd_of_civil(cal::civil_from_days_4k(dn)) : 0U;
}

// A ymd payload (ymd_ok) moved by n business days.
inline dt_ymd_t ymd_add_b(dt_ymd_t x, int64_t n)
{
	return ymd_of_dn(cal::add_bdays(ymd_dn(x), n));
}

// l - e for ymd values, e <= l: whole months, then days.
dt_ymd_t diff_ymd(dt_ymd_t e, dt_ymd_t l);

}  // namespace kalvo

extern "C" {

// X moved by N days; a day beyond the month counts from the month's last
// day, month 0 as January.  Always inlined: gcc inlines a function of this
// size only when told to, and date-core's day steps are built on it.
[[gnu::always_inline]] inline dt_ymd_t __ymd_add_d(dt_ymd_t x, int n)
{
	unsigned y = dt_ymd_y(x), m = dt_ymd_m(x), d = dt_ymd_d(x);
	if (m == 0U) {
		m = 1U;
	} else if (!cal::month_ok(m)) {
		return x;
	}
	cal::year_facts f = cal::facts_of_year(y);
	cal::month_facts mf = cal::facts_of_month(f, m);
	d = d < mf.len ? d : mf.len;
	int64_t s = (int64_t)d + n;
	if (s >= 1 && s <= 28) {
		return dt_make_ymd(y, m, (unsigned)s);
	}
	return kalvo::ymd_of_dn(f.jan00 + mf.before + s);
}

}  // extern "C"
#endif

#endif
