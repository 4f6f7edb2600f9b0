/* yd: dates as year and day of year, the routines the rest of the library
 * uses (internal, not installed). */
#ifndef KALVO_YD_INTERNAL_H
#define KALVO_YD_INTERNAL_H

#include <kalvo/date-core.h>

#ifdef __cplusplus
#include "calendar-kernel.h"

namespace kalvo {

// The yd payload of day count DN; 0 outside the years 1-65535.
inline dt_yd_t yd_of_dn(int64_t dn)
{
	if (!cal::in_years(dn, cal::yd_year_max_day)) {
		return 0U;
	}
	cal::civil c = cal::civil_from_days(dn);
	return dt_make_yd((unsigned)c.y, (int)cal::days_before_month((unsigned)c.y, c.m) + (int)c.d);
}

// yd date D moved by N days.
dt_date_t add_yd_days(dt_date_t d, int64_t n);

// l - e for yd values, e <= l: whole years, then days.
dt_yd_t diff_yd(dt_yd_t e, dt_yd_t l);

}  // namespace kalvo
#endif

#endif
