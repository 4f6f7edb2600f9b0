// ywd: ISO 8601 week dates.
#include "ywd-internal.h"

#include "calendar-kernel.h"

using namespace cal;

namespace kalvo {

// 0 for a day outside the years 1-4095, and for the days of those years
// whose ISO year is 0 or 4096.
dt_ywd_t ywd_of_dn(int64_t dn)
{
	if (!in_years(dn)) {
		return 0U;
	}
	unsigned y = year_of_days_4k(dn);
	dt_ywd_t x = ywd_of_yd(y, (int)(dn - facts_of_year(y).jan00));
	return dt_ywd_y(x) != 0U ? x : 0U;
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
		unsigned by = dt_ywd_y(l) - i;
		kappa += iso_weeks(jan01_wday(by), by);
		psi--;
	}
	if (delta < 0) {
		delta += 7;
	}
	return dt_make_ywd(psi > 0 ? (unsigned)psi : 0U, kappa > 0 ? (unsigned)kappa : 0U,
		(unsigned)delta, 0);
}

}  // namespace kalvo

using namespace kalvo;

namespace {

inline int64_t ywd_dn(dt_ywd_t x)
{
	return days_from_yd((int)dt_ywd_y(x), ywd_yday(x));
}

// x with its weekday field replaced by w.
inline dt_ywd_t ywd_set_w(dt_ywd_t x, unsigned w)
{
	return (x & ~(7U << 3)) | ((w & 7U) << 3);
}

}  // namespace

extern "C" {

unsigned __ywd_get_year(dt_ywd_t x)
{
	unsigned y = dt_ywd_y(x);
	int yd = ywd_yday(x);
	if (yd < 1) {
		return y - 1U;
	}
	return yd > (int)year_days(y) ? y + 1U : y;
}

dt_ywd_t __make_ywd_c(unsigned year, unsigned c, unsigned w, unsigned wk_cnt)
{
	unsigned j = jan01_wday(year);
	w &= 7U;
	if (wk_cnt == DT_WCNT_ISO) {
		return dt_make_ywd(year, c, w, iso_hang(j));
	}
	// find the day of the year that the count denotes, then its ISO week
	int v = w ? (int)w : 4;
	int wk = (int)(c & 0x7FU) - 1;
	int yd;
	switch (wk_cnt) {
	case DT_WCNT_SUN:
		yd = 1 + (7 - (int)j) % 7 + 7 * wk + v % 7;
		break;
	case DT_WCNT_MON:
		yd = 1 + (8 - (int)j) % 7 + 7 * wk + v - 1;
		break;
	default:
		yd = 1 + 7 * wk + (v + 7 - (int)j) % 7;
		break;
	}
	dt_ywd_t x = ywd_of_dn(days_from_yd((int)year, yd));
	return x != 0U ? ywd_set_w(x, w) : 0U;
}

dt_ywd_t __ywd_add_w(dt_ywd_t x, int n)
{
	int64_t c = (int64_t)dt_ywd_c(x) + n;
	if (c >= 1 && c <= 52) {
		return dt_make_ywd(dt_ywd_y(x), (unsigned)c, dt_ywd_w(x), dt_ywd_hang(x));
	}
	dt_ywd_t r = ywd_of_dn(ywd_dn(x) + 7 * (int64_t)n);
	return r != 0U ? ywd_set_w(r, dt_ywd_w(x)) : 0U;
}

dt_ywd_t __ywd_fixup(dt_ywd_t x)
{
	unsigned c = dt_ywd_c(x);
	if (c > 52U) {
		unsigned n = iso_weeks(jan01_wday(dt_ywd_y(x)), dt_ywd_y(x));
		if (c > n) {
			x = dt_make_ywd(dt_ywd_y(x), n, dt_ywd_w(x), dt_ywd_hang(x));
		}
	}
	return x;
}

}  // extern "C"
