// Facts about days taken from std::chrono alone, and the same day built in
// every encoding from those facts: the independent reference of the
// calendar and printing tests.
#ifndef KALVO_TEST_CALENDAR_FACTS_H
#define KALVO_TEST_CALENDAR_FACTS_H

#include <kalvo/date-core.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

namespace {

namespace chr = std::chrono;

const chr::sys_days daisy0 = chr::sys_days{chr::year{1600} / 12 / 31};
constexpr uint32_t daisy_max = DT_DAISY_MAX;

inline chr::sys_days day_of(int64_t daisy)
{
	return daisy0 + chr::days{daisy};
}

inline int64_t daisy_of(chr::sys_days sd)
{
	return (sd - daisy0).count();
}

inline unsigned iso_wday(chr::sys_days sd)
{
	return chr::weekday{sd}.iso_encoding();
}

// Everything the test knows about one day, from std::chrono alone.
struct Day {
	int64_t daisy;
	unsigned y, m, d, wd, yday;
	unsigned isoy, isow;
	int hang;
};

inline Day facts(int64_t daisy)
{
	chr::sys_days sd = day_of(daisy);
	chr::year_month_day ymd{sd};
	Day r;
	r.daisy = daisy;
	r.y = (unsigned)(int)ymd.year();
	r.m = (unsigned)ymd.month();
	r.d = (unsigned)ymd.day();
	r.wd = iso_wday(sd);
	r.yday = (unsigned)(sd - chr::sys_days{ymd.year() / 1 / 1}).count() + 1U;
	// the ISO year is the year of the week's Thursday
	chr::sys_days thu = sd - chr::days{r.wd - 1} + chr::days{3};
	chr::year iy = chr::year_month_day{thu}.year();
	r.isoy = (unsigned)(int)iy;
	r.isow = (unsigned)(thu - chr::sys_days{iy / 1 / 1}).count() / 7U + 1U;
	// Monday of ISO week 1 is day 1 + hang of the ISO year
	chr::sys_days jan1 = chr::sys_days{iy / 1 / 1};
	chr::sys_days wk1 = jan1 + chr::days{3} - chr::days{iso_wday(jan1 + chr::days{3}) - 1};
	r.hang = (int)(wk1 - jan1).count();
	return r;
}

inline dt_date_t ymd_date(unsigned y, unsigned m, unsigned d)
{
	return dt_make_date(DT_YMD, dt_make_ymd(y, m, d));
}

inline dt_date_t daisy_date(uint32_t x)
{
	return dt_make_date(DT_DAISY, x);
}

inline uint32_t jdn_bits(double v)
{
	float f = (float)v;
	uint32_t x;
	std::memcpy(&x, &f, sizeof x);
	return x;
}

// The day in every encoding, built from the facts alone.
struct Encodings {
	dt_date_t e[11];
};

inline Encodings encode(const Day &x)
{
	chr::sys_days sd = day_of(x.daisy);
	Encodings r{};
	r.e[DT_YMD] = ymd_date(x.y, x.m, x.d);
	r.e[DT_YMCW] = dt_make_date(DT_YMCW, dt_make_ymcw(x.y, x.m, (x.d - 1U) / 7U + 1U, x.wd));
	r.e[DT_YWD] = dt_make_date(DT_YWD, dt_make_ywd(x.isoy, x.isow, x.wd, x.hang));
	r.e[DT_YD] = dt_make_date(DT_YD, dt_make_yd(x.y, (int)x.yday));
	r.e[DT_DAISY] = daisy_date((uint32_t)x.daisy);
	// Julian date at 00:00 from the Unix epoch's 2440587.5
	double jd = (double)(sd - chr::sys_days{}).count() + 2440587.5;
	r.e[DT_JDN] = dt_make_date(DT_JDN, jdn_bits(jd));
	// Lilian day 1 is 1582-10-15; MATLAB day 1 is 0000-01-01
	auto lil = (sd - chr::sys_days{chr::year{1582} / 10 / 15}).count() + 1;
	auto mat = (sd - chr::sys_days{chr::year{0} / 1 / 1}).count() + 1;
	r.e[DT_LDN] = dt_make_date(DT_LDN, (uint32_t)lil);
	r.e[DT_MDN] = dt_make_date(DT_MDN, (uint32_t)mat);
	return r;
}

const dt_dtyp_t day_types[] = {DT_YMD, DT_YMCW, DT_YWD, DT_YD, DT_DAISY, DT_JDN, DT_LDN, DT_MDN};

// The day as strftime takes it.
inline struct tm tm_of(const Day &x)
{
	struct tm tm {};
	tm.tm_year = (int)x.y - 1900;
	tm.tm_mon = (int)x.m - 1;
	tm.tm_mday = (int)x.d;
	tm.tm_yday = (int)x.yday - 1;
	tm.tm_wday = (int)(x.wd % 7U);
	return tm;
}

// strftime of a week count (%U or %W) of a day.
inline int strf_week(const Day &x, const char *fmt)
{
	const struct tm tm = tm_of(x);
	char buf[8];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
	strftime(buf, sizeof buf, fmt, &tm);
#pragma GCC diagnostic pop
	return atoi(buf);
}

// Business days (Monday to Friday) of a month.
inline unsigned month_bdays(unsigned y, unsigned m)
{
	const chr::year_month ym{chr::year{(int)y}, chr::month{m}};
	const chr::sys_days first{ym / 1}, last{ym / chr::last};
	unsigned n = 0;
	for (chr::sys_days sd = first; sd <= last; sd += chr::days{1}) {
		n += iso_wday(sd) <= 5U;
	}
	return n;
}

// Business day of the month of a Monday to Friday, counted from the 1st.
inline unsigned bday_of(const Day &x)
{
	unsigned n = 0;
	for (unsigned d = 1; d <= x.d; d++) {
		n += iso_wday(chr::sys_days{chr::year{(int)x.y} / chr::month{x.m} / chr::day{d}}) <= 5U;
	}
	return n;
}

// A day in one encoding, and what that form is.
struct Form {
	std::string what;
	dt_date_t d;
};

// Every form the day can be held in: each encoding, bizda counted from
// the month's start and from its end, and the unfixed forms that denote
// it (a day, a weekday count or a business day beyond the month, Sunday
// stored as weekday 0, an ISO week without weekday for its Thursday).
inline std::vector<Form> day_forms(const Day &x)
{
	static const char *const names[] = {"", "ymd", "ymcw", "bizda", "ywd", "yd",
					    "daisy", "bizsi", "jdn", "ldn", "mdn"};
	const Encodings enc = encode(x);
	std::vector<Form> r;
	for (dt_dtyp_t t : day_types) {
		r.push_back({names[t], enc.e[t]});
	}
	const unsigned mdays = (unsigned)(chr::year_month_day_last{
		chr::year{(int)x.y} / chr::month{x.m} / chr::last}.day());
	const unsigned c = (x.d - 1U) / 7U + 1U;
	if (x.d == mdays) {
		for (unsigned d = x.d + 1U; d <= 31U; d++) {
			r.push_back({"ymd day " + std::to_string(d), ymd_date(x.y, x.m, d)});
		}
	}
	if (x.d + 7U > mdays && c < 5U) {
		r.push_back({"ymcw count 5", dt_make_date(DT_YMCW, dt_make_ymcw(x.y, x.m, 5, x.wd))});
	}
	if (x.wd == 7U) {
		r.push_back({"ymcw weekday 0", dt_make_date(DT_YMCW, dt_make_ymcw(x.y, x.m, c, 0))});
	}
	if (x.wd == 4U) {
		r.push_back({"ywd weekday 0",
			     dt_make_date(DT_YWD, dt_make_ywd(x.isoy, x.isow, 0, x.hang))});
	}
	if (x.wd <= 5U) {
		const unsigned bd = bday_of(x), n = month_bdays(x.y, x.m);
		r.push_back({"bizda", dt_make_bizda_date(dt_make_bizda(x.y, x.m, bd),
			dt_make_bizda_param(DT_BIZDA_AFTER, 0))});
		if (bd < n) {
			r.push_back({"bizda from the end", dt_make_bizda_date(dt_make_bizda(x.y, x.m, n - bd),
				dt_make_bizda_param(DT_BIZDA_BEFORE, 0))});
		} else {
			r.push_back({"bizda beyond the month", dt_make_bizda_date(dt_make_bizda(x.y, x.m, 23),
				dt_make_bizda_param(DT_BIZDA_AFTER, 0))});
		}
	}
	return r;
}

// Every day, week, weekday and quarter specifier, and the text they give
// for a day, from std::chrono's facts (strftime for the Sunday and Monday
// week counts and the English names).
const char fields_fmt[] = "%F|%Y|%y|%G|%g|%m|%d|%-d|%j|%D|%c|%U|%W|%V|%C|%q|%Q|%w|%u|%a|%A|%b|%B|%dth|%jth";

inline std::string ordinal(unsigned v)
{
	const char *sfx = v % 100U / 10U == 1U ? "th"
		: v % 10U == 1U ? "st" : v % 10U == 2U ? "nd" : v % 10U == 3U ? "rd" : "th";
	return std::to_string(v) + sfx;
}

inline std::string fields_text(const Day &x)
{
	const struct tm tm = tm_of(x);
	char names[64];
	strftime(names, sizeof names, "%a|%A|%b|%B", &tm);
	const unsigned q = (x.m - 1U) / 3U + 1U;
	char buf[256];
	snprintf(buf, sizeof buf,
		 "%04u-%02u-%02u|%04u|%02u|%04u|%02u|%02u|%02u|%u|%03u|%03u|%02u|%02d|%02d|%02u|%02u|0%u|Q%u|0%u|%u|%s|%s|%s",
		 x.y, x.m, x.d, x.y, x.y % 100U, x.isoy, x.isoy % 100U, x.m, x.d, x.d, x.yday, x.yday,
		 (x.d - 1U) / 7U + 1U, strf_week(x, "%U"), strf_week(x, "%W"), x.isow,
		 (x.yday + 6U) / 7U, q, q, x.wd, x.wd, names, ordinal(x.d).c_str(),
		 ordinal(x.yday).c_str());
	return buf;
}

// Seeded random days: half anywhere in the day-count range, half within a
// week of a new year, where the week counts and ISO years turn.
inline std::vector<int64_t> random_days(unsigned seed, size_t n)
{
	std::mt19937 gen(seed);
	std::uniform_int_distribution<int64_t> any(1, daisy_max);
	std::uniform_int_distribution<int> year(1602, 4093), off(-7, 7);
	std::vector<int64_t> r;
	for (size_t i = 0; i < n; i++) {
		r.push_back(i % 2U ? any(gen)
			: daisy_of(chr::sys_days{chr::year{year(gen)} / 1 / 1} + chr::days{off(gen)}));
	}
	return r;
}

}  // namespace

#endif
