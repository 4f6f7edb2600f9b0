// daynum: the day-number encodings (daisy, jdn, ldn, mdn): the calendar
// date of a daisy and the steps of day numbers.
#include "daynum-internal.h"

#include "calendar-kernel.h"
#include "ymd-internal.h"

using namespace cal;

namespace kalvo {

dt_date_t add_daycnt(dt_date_t d, int64_t n, bool bdays)
{
	unsigned typ = dt_date_typ(d);
	int64_t x;
	if (!daynum_dn_any(typ, dt_date_payload(d), &x)) {
		return d;
	}
	if (bdays) {
		n = add_bdays(x, n) - x;
	}
	return dt_date_set_payload(d, daynum_of_dn(typ, x + n));
}

}  // namespace kalvo

using namespace kalvo;

extern "C" {

dt_ymd_t __daisy_to_ymd(dt_daisy_t x)
{
	// the day counts lie inside the years of the ymd dates
	return daisy_ok(x) ? ymd_of_civil(civil_from_days_4k(x)) : 0U;
}

}  // extern "C"
