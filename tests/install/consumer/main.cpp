// A C++ program built against an installed kalvo through find_package.
#include <kalvo/date-core.h>
#include <kalvo/date-text.h>

#include <cstdio>
#include <string>

int main()
{
	dt_date_t d = dt_make_date(DT_YMD, dt_make_ymd(2011, 12, 30));
	char buf[32];
	dt_strfd(buf, sizeof(buf), ywd_dflt, d);
	if (std::string(buf) != "2011-W52-5") {
		std::fprintf(stderr, "2011-12-30 printed as ISO week date `%s'\n", buf);
		return 1;
	}
	std::puts(buf);
	return 0;
}
