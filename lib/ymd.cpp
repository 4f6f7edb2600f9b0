// ymd: calendar dates (year, month, day): their fix-up, week count and
// differences.  The conversions and steps that date-core's hot paths use
// are inline in ymd-internal.h.
#include "ymd-internal.h"

#include "calendar-kernel.h"
#include "date-core-internal.h"

using namespace cal;

namespace kalvo {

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

}  // namespace kalvo

extern "C" {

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

unsigned __ymd_get_count(dt_ymd_t x)
{
	unsigned d = dt_ymd_d(x);
	return d ? (d - 1U) / 7U + 1U : 0U;
}

}  // extern "C"
