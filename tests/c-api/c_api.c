/* The public headers compile as C, and the shared library exports the date
 * core with C linkage. */
#include "public-headers.h"
#include <kalvo/kalvo.h> /* the umbrella header, after every header it includes */
#include <kalvo/date-core.h>

#include <stdio.h>

int main(void)
{
	dt_date_t d = dt_make_date(DT_YMD, dt_make_ymd(2012, 1, 31));
	dt_date_t m = dt_dadd(d, dt_make_ddur(DT_DUR_MONTHS, 1));
	dt_date_t x = dt_dconv(DT_DAISY, m);
	int ok = dt_get_wday(d) == DT_TUESDAY
		&& dt_date_payload(m) == dt_make_ymd(2012, 2, 31)
		&& dt_conv_to_daisy(dt_make_date(DT_YMD, dt_make_ymd(1970, 1, 1))) == DT_DAISY_UNIX
		&& dt_dcmp(dt_dconv(DT_YMD, x), dt_make_date(DT_YMD, dt_make_ymd(2012, 2, 29))) == 0
		&& __get_bdays(2012, 2) == 21U;
	if (!ok) {
		fputs("date core through the C interface: wrong results\n", stderr);
		return 1;
	}
	puts("1 passed, 0 failed");
	return 0;
}
