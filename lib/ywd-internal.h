/* ywd: ISO 8601 week dates, the routines the rest of the library uses
 * (internal, not installed). */
#ifndef KALVO_YWD_INTERNAL_H
#define KALVO_YWD_INTERNAL_H

#include <kalvo/date-core.h>

#ifdef __cplusplus
#include "calendar-kernel.h"
#endif

DT_BEGIN_DECLS

/* Calendar year of the day a ywd date denotes. */
unsigned __ywd_get_year(dt_ywd_t x);
/* ISO week date from a week count c of convention wk_cnt and weekday w
 * (0-7, 0 read as Thursday). */
dt_ywd_t __make_ywd_c(unsigned year, unsigned c, unsigned w, unsigned wk_cnt);
/* X moved by N weeks, its weekday kept; 0 when it leaves the years. */
dt_ywd_t __ywd_add_w(dt_ywd_t x, int n);

DT_END_DECLS

#ifdef __cplusplus
namespace kalvo {

/* Day of year, relative to year y, of a ywd date; weekday 0 reads as
 * Thursday, the day that always lies in the week's own ISO year. */
inline int ywd_yday(dt_ywd_t x)
{
	unsigned w = dt_ywd_w(x);
	return 7 * (int)dt_ywd_c(x) + dt_ywd_hang(x) + (int)(w ? w : 4U) - 7;
}

/* ISO week date of day YD (1 to the year's length) of year Y, 1-4095
 * (inline: the hot path of conversions from calendar dates). */
inline dt_ywd_t ywd_of_yd(unsigned y, int yd)
{
	unsigned j = cal::facts_of_year(y).jan01_wday;
	int hang = cal::iso_hang(j);
	unsigned w = cal::wday_of(j, yd);
	// yd - hang + 6 is at least 3
	int c = (int)((unsigned)(yd - hang + 6) / 7U);
	if (c < 1) {
		// days before week 1 are in the last week of the year before
		unsigned py = y - 1U;
		unsigned pj = cal::wday_of(j, 1 - (int)cal::year_days(py));
		return dt_make_ywd(py, cal::iso_weeks(pj, py), w, cal::iso_hang(pj));
	}
	if (c > 52 && (unsigned)c > cal::iso_weeks(j, y)) {
		unsigned nj = cal::wday_of(j, (int)cal::year_days(y) + 1);
		return dt_make_ywd(y + 1U, 1U, w, cal::iso_hang(nj));
	}
	return dt_make_ywd(y, (unsigned)c, w, hang);
}

/* ISO week date of day count DN; 0 for a day outside the years 1-4095 and
 * for the days of those years whose ISO year is 0 or 4096. */
dt_ywd_t ywd_of_dn(int64_t dn);

// l - e for ywd values, e <= l: ISO years, weeks and days.
dt_ywd_t diff_ywd(dt_ywd_t e, dt_ywd_t l);

}  // namespace kalvo
#endif

#endif
