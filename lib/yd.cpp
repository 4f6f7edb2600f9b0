// yd: dates as year and day of year: their fix-up, week counts, day steps
// and differences.
#include "yd-internal.h"

#include "calendar-kernel.h"

using namespace cal;
using namespace kalvo;

namespace {

// Month of a day of year without a loop: see yday_get_md().
const uint8_t yday_get_md_rem[14] = {19, 19, 18, 14, 13, 11, 10, 8, 7, 6, 4, 3, 1, 0};

// Offset of the Monday of ISO week 1 by weekday of 1 January (index 1-7).
const int8_t get_isowk_wd_iso[8] = {2, 1, 0, -1, -2, 4, 3, 2};

// Month and day of day of year yd (1 to the year's length) from the 14-byte
// threshold table: with e = yd + 19, q = e / 32 is the month or one below it.
inline void yday_get_md(unsigned y, unsigned yd, unsigned *m, unsigned *d)
{
	bool leap = is_leap(y);
	unsigned e = yd + 19U;
	unsigned q = e / 32U;
	unsigned thr = yday_get_md_rem[q + 1U] + (leap && q + 1U >= 3U);
	*m = q + ((e % 32U) > thr);
	*d = yd - mon_yday[*m] - (leap && *m > 2U);
}

}  // namespace

namespace kalvo {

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

}  // namespace kalvo

extern "C" {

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
	int wk = (yd - get_isowk_wd_iso[j] + 7) / 7;
	if (wk < 1) {
		// the day belongs to the last week of the year before
		unsigned py = (y - 1U) & 0xFFFFU;
		unsigned pj = jan01_wday(py);
		wk = (yd + (int)year_days(py) - get_isowk_wd_iso[pj] + 7) / 7;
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
