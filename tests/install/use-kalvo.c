/* A C program built against an installed kalvo through pkg-config. */
#include <kalvo/date-core.h>
#include <kalvo/date-text.h>

#include <stdio.h>
#include <string.h>

int main(void)
{
	dt_date_t d = dt_make_date(DT_YMD, dt_make_ymd(2012, 2, 28));
	char buf[32];
	dt_strfd(buf, sizeof(buf), NULL, dt_dadd(d, dt_make_ddur(DT_DUR_DAYS, 1)));
	if (strcmp(buf, "2012-02-29") != 0) {
		fprintf(stderr, "2012-02-28 plus a day printed as `%s'\n", buf);
		return 1;
	}
	puts(buf);
	return 0;
}
