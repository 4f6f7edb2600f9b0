/* ymcw: dates as the c-th weekday w of a month, the routines the rest of
 * the library uses (internal, not installed). */
#ifndef KALVO_YMCW_INTERNAL_H
#define KALVO_YMCW_INTERNAL_H

#include <kalvo/date-core.h>

DT_BEGIN_DECLS

/* X moved by N weeks, its weekday kept; 0 when it leaves the years. */
dt_ymcw_t __ymcw_add_w(dt_ymcw_t x, int n);

DT_END_DECLS

#ifdef __cplusplus
#include "calendar-kernel.h"

extern "C" {

// Day of month of the c-th w of a ymcw date (a missing fifth gives the
// fourth); 0 when the value denotes no day.  Inline: every decoding of a
// ymcw date starts here.
inline unsigned __ymcw_get_mday(dt_ymcw_t x)
{
	unsigned y = dt_ymcw_y(x), m = dt_ymcw_m(x), c = dt_ymcw_c(x), w = dt_ymcw_w(x);
	if (!cal::month_ok(m) || c == 0U) {
		return 0U;
	}
	unsigned fw = cal::month_first_wday(y, m);
	unsigned d = 7U * (c - 1U) + (w + 14U - fw) % 7U + 1U;
	return d > cal::month_days(y, m) ? d - 7U : d;
}

}  // extern "C"

namespace kalvo {

inline dt_ymcw_t ymcw_of_civil(cal::civil c, unsigned w)
{
	return dt_make_ymcw((unsigned)c.y, c.m, (c.d - 1U) / 7U + 1U, w);
}

inline dt_ymcw_t ymcw_of_dn(int64_t dn)
{
	if (!cal::in_years(dn)) {
		return 0U;
	}
	return ymcw_of_civil(cal::civil_from_days_4k(dn), cal::weekday(dn));
}

// l - e for ymcw values, e <= l: months, then weeks and days.
dt_ymcw_t diff_ymcw(dt_ymcw_t e, dt_ymcw_t l);

}  // namespace kalvo
#endif

#endif
