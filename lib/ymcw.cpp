// ymcw: dates as the c-th weekday w of a month (w 0 is read as Thursday by
// the week counts): their fix-up, year count, week steps, order and
// differences.
#include "ymcw-internal.h"

#include "calendar-kernel.h"
#include "date-core-internal.h"

using namespace cal;
using namespace kalvo;

namespace {

// Number of times weekday w (1-7) occurs in a month of md days whose 1st is
// weekday fw.
inline unsigned wday_count(unsigned w, unsigned fw, unsigned md)
{
	return 4U + ((w + 7U - fw) % 7U < md - 28U);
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

}  // namespace

namespace kalvo {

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

}  // namespace kalvo

extern "C" {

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

}  // extern "C"
