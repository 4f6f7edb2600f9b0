/* date-core: routines shared inside the library (not installed).  The
 * routines of single encodings are in their own modules' internal headers
 * (ymd, ymcw, yd, daynum, bizda, ywd). */
#ifndef KALVO_DATE_CORE_INTERNAL_H
#define KALVO_DATE_CORE_INTERNAL_H

#include <kalvo/date-core.h>

DT_BEGIN_DECLS

/* Conversions to bare payloads; 0 when the source does not convert. */
dt_ymd_t dt_conv_to_ymd(dt_date_t d);
dt_ymcw_t dt_conv_to_ymcw(dt_date_t d);
dt_ywd_t dt_conv_to_ywd(dt_date_t d);
dt_yd_t dt_conv_to_yd(dt_date_t d);

DT_END_DECLS

namespace kalvo {

/* Weekday (1 Monday .. 7 Sunday) of 1 January of year y. */
dt_dow_t get_jan01_wday(unsigned year);

}  // namespace kalvo

#ifdef __cplusplus
#include "calendar-kernel.h"

namespace kalvo {

// Month shift of year and month fields (any month 0-15): m + n with the year
// carried; false, the fields unchanged, when the year leaves 1-4095.  The
// months since year 0 are range-checked first, so the division is unsigned.
inline bool shift_mon(unsigned *y, unsigned *m, int64_t n)
{
	int64_t u = 12 * (int64_t)*y + *m - 1 + n;
	if (u < 12 || u >= 12 * ((int64_t)cal::year_max + 1)) {
		return false;
	}
	*y = (uint32_t)u / 12U;
	*m = (uint32_t)u % 12U + 1U;
	return true;
}

// Packs a month count as the year and month magnitude fields of a ymd or
// ymcw difference.
inline void split_mon(int64_t mu, unsigned *y, unsigned *m)
{
	if (mu < 0) {
		mu = 0;
	}
	*y = (unsigned)(mu / 12);
	*m = (unsigned)(mu % 12);
}

}  // namespace kalvo
#endif

#endif
