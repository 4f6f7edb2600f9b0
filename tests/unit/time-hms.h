// A time of day as hh:mm:ss.nnnnnnnnn, for comparing times in tests.
#ifndef KALVO_TESTS_TIME_HMS_H
#define KALVO_TESTS_TIME_HMS_H

#include <cstdio>
#include <string>

#include <kalvo/time-core.h>

inline std::string hms(dt_time_t t)
{
	char buf[40];
	std::snprintf(buf, sizeof(buf), "%02u:%02u:%02u.%09u", dt_t_hour(t), dt_t_min(t),
		      dt_t_sec(t), (unsigned)dt_t_ns(t));
	return buf;
}

#endif
