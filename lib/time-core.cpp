// time-core: adding, differencing and comparing times of day.
#include <kalvo/time-core.h>
#include <kalvo/date-core.h>

#include <sys/time.h>


namespace {

constexpr int64_t day_secs = DT_DAY_SECS;

}  // namespace

dt_time_t dt_tadd_s(dt_time_t t, int64_t secs, int corr)
{
	const int64_t len = day_secs + corr > 0 ? day_secs + corr : day_secs;
	const int64_t tt = dt_t_hour(t) * 3600 + dt_t_min(t) * 60 + dt_t_sec(t) + secs;
	/* most steps stay within the day: no division by the day's length */
	const bool same_day = tt >= 0 && tt < len;
	int64_t carry = same_day ? 0 : tt / len;
	int64_t r = same_day ? tt : tt % len;
	unsigned h = 23, m = 59, s;

	if (r < 0) {
		/* floor semantics: a negative time borrows whole days */
		r += len;
		carry--;
	}
	if (r >= day_secs) {
		/* only in a leap-second-long day: 23:59:60 and on */
		s = (unsigned)(60 + r - day_secs);
	} else {
		h = (unsigned)(r / 3600);
		m = (unsigned)(r % 3600 / 60);
		s = (unsigned)(r % 60);
	}
	return dt_t_make(h, m, s, dt_t_ns(t)) | (t & DT_TIME_KEEP_FLAG) |
		((dt_time_t)((uint64_t)carry & 0xfU) << DT_TIME_CARRY_SHIFT);
}

int32_t dt_tdiff_s(dt_time_t t1, dt_time_t t2)
{
	auto secs = [](dt_time_t t) {
		return (int32_t)(dt_t_hour(t) * 3600 + dt_t_min(t) * 60 + dt_t_sec(t));
	};
	return secs(t2) - secs(t1);
}

int64_t dt_tdiff_ns(dt_time_t t1, dt_time_t t2)
{
	return (int64_t)dt_tdiff_s(t1, t2) * 1000000000 +
		((int64_t)dt_t_ns(t2) - (int64_t)dt_t_ns(t1));
}

int dt_tcmp(dt_time_t t1, dt_time_t t2)
{
	const uint64_t a = t1 >> 8;
	const uint64_t b = t2 >> 8;

	return (a > b) - (a < b);
}

dt_time_t dt_time(void)
{
	struct timeval tv;

	if (gettimeofday(&tv, nullptr) < 0) {
		return 0;
	}
	int64_t s = (int64_t)tv.tv_sec % day_secs;
	s += s < 0 ? day_secs : 0;
	return dt_t_pack((unsigned)(s / 3600), (unsigned)(s % 3600 / 60),
			 (unsigned)(s % 60), (uint32_t)tv.tv_usec * 1000U);
}
