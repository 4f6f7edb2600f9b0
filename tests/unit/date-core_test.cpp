// date-core: packed dates, calendar facts, conversions, arithmetic,
// differences and comparison.  Calendar facts are checked against
// std::chrono (and strftime/strptime for the Sunday and Monday week counts)
// over every day that the day-count encoding covers.
#include <kalvo/date-core.h>
#include "date-core-internal.h"
#include "bizda-internal.h"
#include "calendar-kernel.h"
#include "ywd-internal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

#include "calendar-facts.h"

namespace {

// ---------------------------------------------------------------------------
// Calendar facts

TEST(DateCoreFacts, YearFactsMatchChrono)
{
	for (unsigned y = 0; y <= 4095; y++) {
		chr::year cy{(int)y};
		ASSERT_EQ((unsigned)kalvo::get_jan01_wday(y), iso_wday(chr::sys_days{cy / 1 / 1})) << y;
		// ISO weeks: the week of 28 December
		Day dec28 = facts(daisy_of(chr::sys_days{cy / 12 / 28}));
		ASSERT_EQ(__get_isowk(y), dec28.isow) << y;
		for (unsigned m = 1; m <= 12; m++) {
			chr::year_month_day_last last{cy / chr::month{m} / chr::last};
			ASSERT_EQ(__get_mdays(y, m), (unsigned)last.day()) << y << '-' << m;
		}
	}
	EXPECT_EQ(__get_mdays(2012, 0), 0U);
	EXPECT_EQ(__get_mdays(2012, 13), 0U);
}

TEST(DateCoreFacts, BusinessDaysPerMonthMatchChrono)
{
	for (unsigned y = 1601; y <= 4094; y++) {
		for (unsigned m = 1; m <= 12; m++) {
			chr::year_month ym{chr::year{(int)y}, chr::month{m}};
			unsigned n = 0;
			for (chr::sys_days sd{ym / 1}; sd <= chr::sys_days{ym / chr::last}; sd += chr::days{1}) {
				n += iso_wday(sd) <= 5U;
			}
			ASSERT_EQ(__get_bdays(y, m), n) << y << '-' << m;
		}
	}
	// outside 1-12 there is no month to count
	EXPECT_EQ(__get_bdays(2012, 0), 0U);
	EXPECT_EQ(__get_bdays(2012, 13), 0U);
}

TEST(DateCoreFacts, FixupsClamp)
{
	struct {
		dt_date_t in, out;
	} cases[] = {
		{ymd_date(2013, 4, 31), ymd_date(2013, 4, 30)},
		{ymd_date(2011, 2, 31), ymd_date(2011, 2, 28)},
		{ymd_date(2012, 2, 31), ymd_date(2012, 2, 29)},
		{ymd_date(2013, 13, 40), ymd_date(2013, 13, 40)},
		{ymd_date(2013, 0, 40), ymd_date(2013, 0, 40)},
		// fifth Monday of February 2012 (four Mondays) becomes the fourth
		{dt_make_date(DT_YMCW, dt_make_ymcw(2012, 2, 5, 1)), dt_make_date(DT_YMCW, dt_make_ymcw(2012, 2, 4, 1))},
		{dt_make_date(DT_YMCW, dt_make_ymcw(2012, 1, 5, 1)), dt_make_date(DT_YMCW, dt_make_ymcw(2012, 1, 5, 1))},
		{dt_make_date(DT_YMCW, dt_make_ymcw(2012, 2, 5, 0)), dt_make_date(DT_YMCW, dt_make_ymcw(2012, 2, 5, 0))},
		// February 2011 has 20 business days
		{dt_make_date(DT_BIZDA, dt_make_bizda(2011, 2, 23)), dt_make_date(DT_BIZDA, dt_make_bizda(2011, 2, 20))},
		{dt_make_date(DT_YWD, dt_make_ywd(2014, 53, 1, -2)), dt_make_date(DT_YWD, dt_make_ywd(2014, 52, 1, -2))},
		{dt_make_date(DT_YWD, dt_make_ywd(2015, 53, 1, -3)), dt_make_date(DT_YWD, dt_make_ywd(2015, 53, 1, -3))},
		{dt_make_date(DT_YD, dt_make_yd(2013, 366)), dt_make_date(DT_YD, dt_make_yd(2013, 365))},
		{dt_make_date(DT_YD, dt_make_yd(2012, 367)), dt_make_date(DT_YD, dt_make_yd(2012, 366))},
		{dt_make_date(DT_YD, dt_make_yd(2100, 366)), dt_make_date(DT_YD, dt_make_yd(2100, 365))},
		{daisy_date(5000000), daisy_date(5000000)},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(dt_dfixup(c.in | DT_FIX_BIT), c.out | DT_FIX_BIT) << std::hex << c.in;
	}
	// a ymd day beyond its month becomes the month's last day, in every month
	for (unsigned y = 1; y <= 4095; y += 7) {
		for (unsigned m = 1; m <= 12; m++) {
			unsigned last = (unsigned)chr::year_month_day_last{chr::year{(int)y} / chr::month{m} / chr::last}.day();
			for (unsigned d = 1; d <= 63; d++) {
				ASSERT_EQ(__ymd_fixup(dt_make_ymd(y, m, d)), dt_make_ymd(y, m, d < last ? d : last));
			}
		}
	}
}

// ---------------------------------------------------------------------------
// Every day of the day-count range

TEST(DateCoreDays, GettersAndConversionsMatchChrono)
{
	unsigned bmon = 0, byear = 0;
	for (int64_t daisy = 1; daisy <= daisy_max; daisy++) {
		Day x = facts(daisy);
		Encodings enc = encode(x);
		if (x.d == 1U) {
			bmon = 0;
		}
		if (x.yday == 1U) {
			byear = 0;
		}
		bool wkday = x.wd <= 5U;
		bmon += wkday;
		byear += wkday;

		dt_date_t ymd = enc.e[DT_YMD];
		ASSERT_EQ(__daisy_to_ymd((uint32_t)daisy), dt_date_payload(ymd)) << daisy;
		ASSERT_EQ(dt_conv_to_daisy(ymd), (uint32_t)daisy) << daisy;
		ASSERT_EQ((unsigned)dt_get_wday(ymd), x.wd) << daisy;
		ASSERT_EQ((unsigned)dt_get_wday(enc.e[DT_DAISY]), x.wd) << daisy;
		ASSERT_EQ((unsigned)dt_get_yday(ymd), x.yday) << daisy;
		ASSERT_EQ(dt_get_bday(ymd), wkday ? (int)bmon : -1) << daisy;
		ASSERT_EQ(dt_get_wcnt_year(ymd, DT_WCNT_ISO), (int)x.isow) << daisy;
		ASSERT_EQ(dt_get_wcnt_year(ymd, DT_WCNT_ABS), (int)(x.yday - 1U) / 7 + 1) << daisy;
		ASSERT_EQ(dt_get_wcnt_year(enc.e[DT_YD], DT_WCNT_ISO), (int)x.isow) << daisy;
		ASSERT_EQ(dt_get_wcnt_year(enc.e[DT_YWD], DT_WCNT_SUN), strf_week(x, "%U")) << daisy;
		ASSERT_EQ(dt_get_wcnt_year(enc.e[DT_DAISY], DT_WCNT_MON), strf_week(x, "%W")) << daisy;
		int wsun = dt_get_wcnt_year(ymd, DT_WCNT_SUN);
		int wmon = dt_get_wcnt_year(ymd, DT_WCNT_MON);
		ASSERT_EQ(wsun, strf_week(x, "%U")) << daisy;
		ASSERT_EQ(wmon, strf_week(x, "%W")) << daisy;

		// a week count of each convention builds the ISO week date back
		ASSERT_EQ(__make_ywd_c(x.y, (unsigned)wsun, x.wd, DT_WCNT_SUN), dt_date_payload(enc.e[DT_YWD])) << daisy;
		ASSERT_EQ(__make_ywd_c(x.y, (unsigned)wmon, x.wd, DT_WCNT_MON), dt_date_payload(enc.e[DT_YWD])) << daisy;
		ASSERT_EQ(__make_ywd_c(x.y, (x.yday - 1U) / 7U + 1U, x.wd, DT_WCNT_ABS), dt_date_payload(enc.e[DT_YWD])) << daisy;
		ASSERT_EQ(__make_ywd_c(x.isoy, x.isow, x.wd, DT_WCNT_ISO), dt_date_payload(enc.e[DT_YWD])) << daisy;

		// business days: the count from the start and back from the end
		if (wkday) {
			unsigned total = __get_bdays(x.y, x.m);
			dt_date_t after = dt_make_date(DT_BIZDA, dt_make_bizda(x.y, x.m, bmon));
			dt_date_t before = dt_make_bizda_date(dt_make_bizda(x.y, x.m, total - bmon),
							      dt_make_bizda_param(DT_BIZDA_BEFORE, 0));
			ASSERT_EQ(dt_dconv(DT_YMD, after), ymd) << daisy;
			ASSERT_EQ(dt_dconv(DT_YMD, before), ymd) << daisy;
			ASSERT_EQ(dt_dconv(DT_DAISY, before), enc.e[DT_DAISY]) << daisy;
			ASSERT_EQ(dt_get_yday(after), (int)byear) << daisy;
			ASSERT_EQ(dt_get_yday(before), (int)byear) << daisy;
			ASSERT_EQ((unsigned)dt_get_wday(before), x.wd) << daisy;
			ASSERT_EQ(dt_dconv(DT_YMCW, before), enc.e[DT_YMCW]) << daisy;
		}

		// every encoding to ymd and back; the full matrix on a stride
		for (dt_dtyp_t s : day_types) {
			ASSERT_EQ(dt_dconv(DT_YMD, enc.e[s]), ymd) << daisy << " from " << s;
			ASSERT_EQ(dt_dconv(s, ymd), enc.e[s]) << daisy << " to " << s;
		}
		if (daisy % 13 == 0) {
			for (dt_dtyp_t s : day_types) {
				for (dt_dtyp_t t : day_types) {
					ASSERT_EQ(dt_dconv(t, enc.e[s]), enc.e[t]) << daisy << ' ' << s << "->" << t;
				}
				ASSERT_EQ((unsigned)dt_get_wday(dt_dconv(DT_YMCW, enc.e[s])), x.wd);
			}
			ASSERT_EQ(dt_get_yday(enc.e[DT_YMCW]), (int)x.yday);
			ASSERT_EQ(dt_get_yday(enc.e[DT_DAISY]), (int)x.yday);
			ASSERT_EQ(dt_get_mday(enc.e[DT_YMCW]), (int)x.d);
			ASSERT_EQ(dt_get_mday(enc.e[DT_DAISY]), (int)x.d);
			ASSERT_EQ(dt_get_year(enc.e[DT_DAISY]), (int)x.y);
			ASSERT_EQ(dt_get_mon(enc.e[DT_DAISY]), (int)x.m);
			ASSERT_EQ(dt_get_mon(enc.e[DT_YWD]), (int)x.m);
			ASSERT_EQ(dt_get_wcnt_mon(enc.e[DT_YWD]), (int)(x.d - 1U) / 7 + 1);
			ASSERT_EQ(dt_get_bday(enc.e[DT_YMCW]), wkday ? (int)bmon : -1);
			ASSERT_EQ(dt_get_bday(enc.e[DT_DAISY]), wkday ? (int)bmon : -1);
			// the c-th weekday of the month is the c-th of the year too
			unsigned nth = (x.yday - 1U) / 7U + 1U;
			ASSERT_EQ(__ymcw_get_yday(dt_date_payload(enc.e[DT_YMCW])), nth);
		}
	}
}

TEST(DateCoreDays, WeekCountsReadByStrptime)
{
	// glibc computes the day from %Y, %U/%W and the weekday
	for (int64_t daisy = 1; daisy <= daisy_max; daisy += 97) {
		Day x = facts(daisy);
		if (x.y < 1900U) {
			continue;
		}
		for (unsigned k : {DT_WCNT_SUN, DT_WCNT_MON}) {
			char buf[32];
			snprintf(buf, sizeof buf, "%u-%02d-%u", x.y, dt_get_wcnt_year(ymd_date(x.y, x.m, x.d), k), x.wd % 7U);
			struct tm tm {};
			ASSERT_NE(strptime(buf, k == DT_WCNT_SUN ? "%Y-%U-%w" : "%Y-%W-%w", &tm), nullptr);
			ASSERT_EQ(tm.tm_yday + 1, (int)x.yday) << buf;
		}
	}
	// a year that begins on a Friday: week 1 of %W starts on 4 January
	dt_date_t d = dt_make_date(DT_YWD, __make_ywd_c(2016, 1, 1, DT_WCNT_MON));
	EXPECT_EQ(dt_dconv(DT_YMD, d), ymd_date(2016, 1, 4));
	struct tm tm {};
	ASSERT_NE(strptime("2016-01-1", "%Y-%W-%u", &tm), nullptr);
	EXPECT_EQ(tm.tm_mday, 4);
}

// The day counts and day numbers hold every day of the years the other
// encodings hold: daisy from 1601-01-01 to 4095-12-31, the day numbers from
// their own day 1 (ldn 1582-10-15, mdn and jdn before year 1) to 4095-12-31.
TEST(DateCoreDays, DayNumbersCoverTheCalendarYears)
{
	const chr::sys_days last{chr::year{4095} / 12 / 31};
	EXPECT_EQ(dt_conv_to_daisy(ymd_date(4095, 12, 31)), (dt_daisy_t)daisy_of(last));
	EXPECT_EQ(dt_conv_to_daisy(ymd_date(4094, 5, 5)), (dt_daisy_t)daisy_of(chr::sys_days{chr::year{4094} / 5 / 5}));
	EXPECT_EQ(dt_dconv(DT_YMD, daisy_date((uint32_t)daisy_of(last))), ymd_date(4095, 12, 31));
	const chr::sys_days lilian1{chr::year{1582} / 10 / 15};
	const chr::sys_days ymd1{chr::year{1} / 1 / 1};
	struct {
		chr::sys_days day;
		unsigned y, m, d;
	} rows[] = {
		{lilian1, 1582, 10, 15}, {chr::sys_days{chr::year{1600} / 12 / 31}, 1600, 12, 31},
		{chr::sys_days{chr::year{4094} / 5 / 5}, 4094, 5, 5}, {last, 4095, 12, 31},
		{ymd1, 1, 1, 1}, {chr::sys_days{chr::year{1000} / 3 / 1}, 1000, 3, 1},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.y);
		const dt_date_t ymd = ymd_date(r.y, r.m, r.d);
		// Lilian day 1 is 1582-10-15; MATLAB day 1 is 0000-01-01
		const int64_t ldn = (r.day - lilian1).count() + 1;
		const int64_t mdn = (r.day - chr::sys_days{chr::year{0} / 1 / 1}).count() + 1;
		if (ldn >= 1) {
			EXPECT_EQ(dt_dconv(DT_LDN, ymd), dt_make_date(DT_LDN, (uint32_t)ldn));
			EXPECT_EQ(dt_dconv(DT_YMD, dt_make_date(DT_LDN, (uint32_t)ldn)), ymd);
		}
		EXPECT_EQ(dt_dconv(DT_MDN, ymd), dt_make_date(DT_MDN, (uint32_t)mdn));
		EXPECT_EQ(dt_dconv(DT_YMD, dt_make_date(DT_MDN, (uint32_t)mdn)), ymd);
		const dt_date_t jdn = dt_dconv(DT_JDN, ymd);
		ASSERT_EQ(dt_date_typ(jdn), DT_JDN);
		EXPECT_NE(dt_date_payload(jdn), 0U);
		EXPECT_EQ(dt_dconv(DT_YMD, jdn), ymd);
		EXPECT_EQ(dt_dconv(DT_YWD, dt_dconv(DT_YMD, dt_dconv(DT_MDN, ymd))), dt_dconv(DT_YWD, ymd));
		// a day of arithmetic on the day number lands on the next day
		EXPECT_EQ(dt_dconv(DT_YMD, dt_dadd_d(dt_dconv(DT_MDN, ymd), 1)),
			  r.y == 4095 ? dt_make_date(DT_YMD, 0) : dt_dadd_d(ymd, 1));
	}
	// mdn of the day before year 1 is no date
	EXPECT_EQ(dt_dconv(DT_YMD, dt_make_date(DT_MDN, 366)), dt_make_date(DT_YMD, 0));
}

TEST(DateCoreDays, OutOfRangeDayCountsConvertToNothing)
{
	EXPECT_EQ(dt_dconv(DT_YMD, daisy_date(0)), dt_make_date(DT_YMD, 0));
	EXPECT_EQ(dt_dconv(DT_YMD, daisy_date(daisy_max + 1)), dt_make_date(DT_YMD, 0));
	EXPECT_EQ(dt_conv_to_daisy(ymd_date(1600, 12, 31)), 0U);
	EXPECT_EQ(dt_conv_to_daisy(ymd_date(1, 1, 1)), 0U);
	EXPECT_EQ(dt_dconv(DT_LDN, ymd_date(1582, 10, 14)), dt_make_date(DT_LDN, 0));
	EXPECT_EQ(dt_dconv(DT_LDN, daisy_date(daisy_max + 1)), dt_make_date(DT_LDN, 0));
	EXPECT_EQ(dt_dconv(DT_LDN, ymd_date(1500, 1, 1)), dt_make_date(DT_LDN, 0));
	EXPECT_EQ(dt_dconv(DT_DAISY, dt_make_date(DT_LDN, 6653)), dt_make_date(DT_DAISY, 0));
	EXPECT_EQ(dt_dconv(DT_DAISY, dt_make_date(DT_LDN, 6654)), dt_make_date(DT_DAISY, 1));
	EXPECT_EQ(dt_dconv(DT_DAISY, dt_make_date(DT_MDN, 12)), dt_make_date(DT_DAISY, 0));
	// conversions outside the day counts' range still work between calendars
	Day x = facts(daisy_of(chr::sys_days{chr::year{1234} / 5 / 6}));
	EXPECT_EQ(dt_dconv(DT_YMD, encode(x).e[DT_YWD]), ymd_date(1234, 5, 6));
	EXPECT_EQ(dt_dconv(DT_YD, ymd_date(4095, 12, 31)), dt_make_date(DT_YD, dt_make_yd(4095, 365)));
	EXPECT_EQ(dt_dconv(DT_YWD, daisy_date(1)), dt_make_date(DT_YWD, dt_make_ywd(1601, 1, 1, 0)));
	EXPECT_EQ(dt_dconv(DT_BIZSI, ymd_date(2012, 1, 1)), 0U);
	EXPECT_EQ(dt_dconv(DT_UNK, ymd_date(2012, 1, 1)), 0U);
	EXPECT_EQ(dt_dconv((dt_dtyp_t)12, ymd_date(2012, 1, 1)), 0U);
	// bizda converts only from bizda
	EXPECT_EQ(dt_dconv(DT_BIZDA, ymd_date(2012, 1, 2)), dt_make_date(DT_BIZDA, 0));
}

// ---------------------------------------------------------------------------
// The day-count codec

// Whether encoding typ holds the day x, from the facts alone.
bool codec_holds(dt_dtyp_t typ, const Day &x)
{
	const bool years = x.y >= 1 && x.y <= 4095;
	switch (typ) {
	case DT_YWD:
		return years && x.isoy >= 1 && x.isoy <= 4095;
	case DT_YD:
		return x.y >= 1 && x.y <= 65535;
	case DT_DAISY:
		return x.daisy >= DT_DAISY_MIN && x.daisy <= DT_DAISY_MAX;
	case DT_LDN:
		return years && day_of(x.daisy) >= chr::sys_days{chr::year{1582} / 10 / 15};
	default:
		return years;
	}
}

// Every day from before year 1 to after year 4095, and the last days of
// the year-day dates' years: each encoding gives the day std::chrono
// builds, or payload 0 exactly where it does not hold the day, and reads
// back as the same day count.
TEST(DateCoreCodec, EveryEncodingRoundTrips)
{
	const int64_t first = daisy_of(chr::sys_days{chr::year{1} / 1 / 1});
	const int64_t last = daisy_of(chr::sys_days{chr::year{4095} / 12 / 31});
	for (int64_t n = first - 400; n <= last + 400; n++) {
		const Day x = facts(n);
		const Encodings want = encode(x);
		for (dt_dtyp_t typ : day_types) {
			const dt_date_t got = dt_date_of_daycount(typ, n);
			if (!codec_holds(typ, x)) {
				ASSERT_EQ(got, dt_make_date(typ, 0U)) << typ << ' ' << n;
				continue;
			}
			ASSERT_EQ(got, want.e[typ]) << typ << ' ' << n;
			int64_t back = -1;
			ASSERT_EQ(dt_date_daycount(got, &back), 1) << typ << ' ' << n;
			ASSERT_EQ(back, n) << typ << ' ' << n;
		}
		for (dt_dtyp_t typ : {DT_BIZDA, DT_BIZSI, DT_UNK, (dt_dtyp_t)11, (dt_dtyp_t)15}) {
			ASSERT_EQ(dt_date_of_daycount(typ, n), dt_make_date(typ, 0U)) << typ << ' ' << n;
		}
	}
}

// The year-day dates hold the years up to 65535, beyond std::chrono's
// years: their last days are taken 84 cycles of 400 years (146,097 days
// each) lower, where the days of the year are the same.
TEST(DateCoreCodec, YearDaysToTheirLastYear)
{
	constexpr int64_t cycles = 84;
	constexpr int64_t cycle_days = 146097;
	const int64_t yd_last = daisy_of(chr::sys_days{chr::year{65535 - 400 * cycles} / 12 / 31}) + cycles * cycle_days;
	for (int64_t n = yd_last - 800; n <= yd_last + 3; n++) {
		const Day x = facts(n - cycles * cycle_days);
		const dt_date_t got = dt_date_of_daycount(DT_YD, n);
		if (n > yd_last) {
			ASSERT_EQ(got, dt_make_date(DT_YD, 0U)) << n;
			continue;
		}
		ASSERT_EQ(got, dt_make_date(DT_YD, dt_make_yd(x.y + 400 * cycles, (int)x.yday))) << n;
		int64_t back = -1;
		ASSERT_EQ(dt_date_daycount(got, &back), 1) << n;
		ASSERT_EQ(back, n) << n;
		// the encodings of the years 1-4095 hold none of these days
		ASSERT_EQ(dt_date_of_daycount(DT_YMD, n), dt_make_date(DT_YMD, 0U)) << n;
	}
}

// Decoding: the clamps the fix-ups make, the business days by their
// param, and the values that denote no day (which leave *n alone).
TEST(DateCoreCodec, DecodesWhatEachEncodingDenotes)
{
	auto count = [](int y, unsigned m, unsigned d) {
		return daisy_of(chr::sys_days{chr::year{y} / chr::month{m} / chr::day{d}});
	};
	const struct {
		dt_date_t d;
		bool ok;
		int64_t want;
	} cases[] = {
		{ymd_date(1970, 1, 1), true, DT_DAISY_UNIX},
		{ymd_date(2011, 2, 31), true, count(2011, 2, 28)},
		{ymd_date(2012, 2, 63), true, count(2012, 2, 29)},
		{ymd_date(1, 1, 1), true, count(1, 1, 1)},
		{ymd_date(4095, 12, 31), true, count(4095, 12, 31)},
		{ymd_date(0, 1, 1), false, 0},
		{ymd_date(2012, 0, 1), false, 0},
		{ymd_date(2012, 13, 1), false, 0},
		{ymd_date(2012, 1, 0), false, 0},
		// 2012-02 has four Fridays (the fifth is missing): the fourth
		{dt_make_date(DT_YMCW, dt_make_ymcw(2012, 2, 5, DT_FRIDAY)), true, count(2012, 2, 24)},
		{dt_make_date(DT_YMCW, dt_make_ymcw(2012, 2, 5, DT_WEDNESDAY)), true, count(2012, 2, 29)},
		{dt_make_date(DT_YMCW, dt_make_ymcw(2012, 2, 0, DT_WEDNESDAY)), false, 0},
		// business days from the start, and the last but one from the end
		{dt_make_date(DT_BIZDA, dt_make_bizda(2012, 5, 1)), true, count(2012, 5, 1)},
		{dt_make_date(DT_BIZDA, dt_make_bizda(2012, 5, 23)), true, count(2012, 5, 31)},
		{dt_make_date(DT_BIZDA, dt_make_bizda(2012, 5, 24)), false, 0},
		{dt_make_bizda_date(dt_make_bizda(2012, 5, 1), dt_make_bizda_param(DT_BIZDA_BEFORE, 0U)),
		 true, count(2012, 5, 30)},
		{dt_make_date(DT_YD, dt_make_yd(2012, 366)), true, count(2012, 12, 31)},
		{dt_make_date(DT_YD, dt_make_yd(2011, 366)), false, 0},
		// (65535 is beyond std::chrono: 84 cycles of 400 years lower)
		{dt_make_date(DT_YD, dt_make_yd(65535, 1)), true, count(65535 - 400 * 84, 1, 1) + 84 * 146097},
		{daisy_date(DT_DAISY_MAX), true, count(4095, 12, 31)},
		{daisy_date(DT_DAISY_MAX + 1U), false, 0},
		{daisy_date(0U), false, 0},
		{dt_make_date(DT_BIZSI, 5U), false, 0},
		{dt_make_date(DT_UNK, 5U), false, 0},
	};
	for (const auto &c : cases) {
		int64_t n = -7;
		const int ok = dt_date_daycount(c.d, &n);
		EXPECT_EQ(ok, c.ok ? 1 : 0) << std::hex << c.d;
		EXPECT_EQ(n, c.ok ? c.want : -7) << std::hex << c.d;
	}
}

// ---------------------------------------------------------------------------
// Getters whose rules only this library defines

TEST(DateCoreGetters, FieldsOfEachEncoding)
{
	dt_date_t b1 = dt_make_date(DT_BIZDA, dt_make_bizda(2012, 1, 1));
	EXPECT_EQ(dt_get_wday(b1), DT_MONDAY);
	EXPECT_EQ(dt_get_mday(b1), 2);
	EXPECT_EQ(dt_get_quarter(b1), 1);
	EXPECT_EQ(dt_get_quarter(ymd_date(2012, 12, 1)), 4);
	EXPECT_EQ(dt_get_quarter(ymd_date(2012, 13, 1)), 0);
	EXPECT_EQ(dt_get_quarter(daisy_date(1)), 0);
	// ywd week 1 of 2015 starts on 29 December 2014
	dt_date_t w = dt_make_date(DT_YWD, dt_make_ywd(2015, 1, 1, -3));
	EXPECT_EQ(dt_get_yday(w), -2);
	EXPECT_EQ(dt_get_mon(w), 12);
	EXPECT_EQ(dt_get_year(w), 0);
	EXPECT_EQ(__ywd_get_year(dt_make_ywd(2015, 1, 1, -3)), 2014U);
	EXPECT_EQ(__ywd_get_year(dt_make_ywd(2015, 53, 5, -3)), 2016U);
	EXPECT_EQ(__ywd_get_year(dt_make_ywd(2015, 20, 0, -3)), 2015U);
	// ymcw: the fifth Monday of January 2012 is the 30th; of February the fourth
	EXPECT_EQ(dt_get_mday(dt_make_date(DT_YMCW, dt_make_ymcw(2012, 1, 5, 1))), 30);
	EXPECT_EQ(dt_get_mday(dt_make_date(DT_YMCW, dt_make_ymcw(2012, 2, 5, 1))), 27);
	// the week count of the year of a ymcw date is its weekday's count
	EXPECT_EQ(dt_get_wcnt_year(dt_make_date(DT_YMCW, dt_make_ymcw(2012, 2, 1, 1)), DT_WCNT_ISO), 6);
	EXPECT_EQ(dt_get_wcnt_year(b1, DT_WCNT_ISO), 0);
	EXPECT_EQ(__ymd_get_count(dt_make_ymd(2012, 1, 15)), 3U);
	// Saturday 2012-01-07 has no business day; Monday 9th is the sixth
	EXPECT_EQ(dt_get_bday(ymd_date(2012, 1, 7)), -1);
	EXPECT_EQ(dt_get_bday(ymd_date(2012, 1, 9)), 6);
	EXPECT_EQ(dt_get_bday(ymd_date(2012, 1, 0)), 0);
	EXPECT_EQ(dt_get_bday(dt_make_date(DT_YMCW, dt_make_ymcw(2012, 1, 2, 1))), 6);
	// business week of the month: the last five business days are week 5
	EXPECT_EQ(dt_get_wcnt_mon(dt_make_date(DT_BIZDA, dt_make_bizda(2012, 1, 17))), 4);
	EXPECT_EQ(dt_get_wcnt_mon(dt_make_date(DT_BIZDA, dt_make_bizda(2012, 1, 18))), 5);
	EXPECT_EQ(dt_get_wcnt_mon(dt_make_date(DT_BIZDA, dt_make_bizda(2012, 1, 6))), 2);
	// week counts of ymd 2012-01-01, a Sunday
	dt_date_t sun = ymd_date(2012, 1, 1);
	EXPECT_EQ(dt_get_wcnt_year(sun, DT_WCNT_SUN), 1);
	EXPECT_EQ(dt_get_wcnt_year(sun, DT_WCNT_MON), 0);
	EXPECT_EQ(dt_get_wcnt_year(sun, DT_WCNT_ISO), 52);
	EXPECT_EQ(dt_get_wcnt_year(sun, DT_WCNT_ABS), 1);
	// no getter serves the day numbers
	for (dt_dtyp_t t : {DT_JDN, DT_LDN, DT_MDN, DT_BIZSI, DT_UNK}) {
		dt_date_t d = dt_make_date(t, 700000);
		EXPECT_EQ(dt_get_year(d) | dt_get_mon(d) | dt_get_mday(d) | (int)dt_get_wday(d) | dt_get_yday(d)
				  | dt_get_wcnt_mon(d) | dt_get_wcnt_year(d, 2) | dt_get_bday(d) | dt_get_quarter(d),
			  0)
			<< t;
	}
}

TEST(DateCoreGetters, BusinessDayReferences)
{
	// January 2012 has 22 business days; B is counted back from the count
	const unsigned before = dt_make_bizda_param(DT_BIZDA_BEFORE, 0);
	const unsigned after = dt_make_bizda_param(DT_BIZDA_AFTER, 0);
	dt_date_t a = dt_make_bizda_date(dt_make_bizda(2012, 1, 20), after);
	dt_date_t b = dt_make_bizda_date(dt_make_bizda(2012, 1, 2), before);
	EXPECT_EQ(dt_get_bday(a), 20);
	EXPECT_EQ(dt_get_bday(b), 20);
	EXPECT_EQ(dt_get_mday(b), 27);
	EXPECT_EQ(dt_get_wday(b), DT_FRIDAY);
	EXPECT_EQ(dt_get_bday_q(a, after), 20);
	EXPECT_EQ(dt_get_bday_q(a, before), 2);
	EXPECT_EQ(dt_get_bday_q(b, before), 2);
	EXPECT_EQ(dt_get_bday_q(b, after), 20);
	EXPECT_EQ(dt_get_bday_q(a, dt_make_bizda_param(DT_BIZDA_AFTER, 3)), 0);
	EXPECT_EQ(dt_get_bday_q(ymd_date(2012, 1, 27), after), 20);
	EXPECT_EQ(dt_get_bday_q(ymd_date(2012, 1, 27), before), -1);
	// converting clears the param and keeps the day
	EXPECT_EQ(dt_dconv(DT_BIZDA, b), dt_make_date(DT_BIZDA, dt_make_bizda(2012, 1, 20)));
	// a reference other than ultimo has no business day
	dt_date_t r = dt_make_bizda_date(dt_make_bizda(2012, 1, 2), dt_make_bizda_param(DT_BIZDA_AFTER, 5));
	EXPECT_EQ(dt_get_bday(r), 0);
	EXPECT_EQ(dt_get_yday(r), 0);
	EXPECT_EQ(dt_conv_to_daisy(r), 0U);
	// bd 0 denotes no day
	dt_date_t z = dt_make_date(DT_BIZDA, dt_make_bizda(2012, 1, 0));
	EXPECT_EQ(dt_get_mday(z), 0);
	EXPECT_EQ(dt_get_wday(z), DT_NODOW);
	EXPECT_EQ(dt_dconv(DT_YMD, z), dt_make_date(DT_YMD, 0));
	// business day 30 lies beyond every month
	EXPECT_EQ(dt_get_mday(dt_make_date(DT_BIZDA, dt_make_bizda(2012, 1, 30))), 0);
	// business day of the year in February and March of leap years
	for (unsigned y : {2012U, 2016U, 2000U, 2024U, 2013U}) {
		for (unsigned m : {2U, 3U, 12U}) {
			int n = 0;
			chr::sys_days end{chr::year{(int)y} / chr::month{m} / 1};
			for (chr::sys_days sd{chr::year{(int)y} / 1 / 1}; sd <= end; sd += chr::days{1}) {
				n += iso_wday(sd) <= 5U;
			}
			const int bd = dt_get_bday(dt_make_date(DT_YMD, dt_make_ymd(y, m, 1)));
			if (bd == -1) {
				n++;
			}
			EXPECT_EQ(dt_get_yday(dt_make_date(DT_BIZDA, dt_make_bizda(y, m, 1))), n) << y << '-' << m;
		}
	}
}

TEST(DateCoreGetters, TodayMatchesTheClock)
{
	for (int tries = 0; tries < 3; tries++) {
		chr::sys_days before = chr::floor<chr::days>(chr::system_clock::now());
		dt_date_t ymd = dt_date(DT_YMD), daisy = dt_date(DT_DAISY), ymcw = dt_date(DT_YMCW);
		dt_date_t jdn = dt_date(DT_JDN);
		chr::sys_days after = chr::floor<chr::days>(chr::system_clock::now());
		if (before != after) {
			continue;
		}
		Encodings e = encode(facts(daisy_of(before)));
		EXPECT_EQ(ymd, e.e[DT_YMD]);
		EXPECT_EQ(daisy, e.e[DT_DAISY]);
		EXPECT_EQ(jdn, e.e[DT_JDN]);
		EXPECT_EQ(dt_date(DT_YWD), e.e[DT_YWD]);
		EXPECT_EQ(dt_date(DT_YD), e.e[DT_YD]);
		// the current ymcw date keeps Sunday as 0
		dt_ymcw_t w = dt_date_payload(e.e[DT_YMCW]);
		EXPECT_EQ(ymcw, dt_make_date(DT_YMCW, dt_make_ymcw(dt_ymcw_y(w), dt_ymcw_m(w), dt_ymcw_c(w), dt_ymcw_w(w) % 7U)));
		EXPECT_EQ(dt_date(DT_BIZDA), dt_make_date(DT_BIZDA, 0));
		EXPECT_EQ(dt_date(DT_BIZSI), dt_make_date(DT_BIZSI, 0));
		EXPECT_EQ(dt_date((dt_dtyp_t)11), 0U);
		return;
	}
	FAIL() << "the day changed three times";
}

// ---------------------------------------------------------------------------
// Arithmetic

// n business days from a day, by walking day by day.
int64_t walk_bdays(int64_t daisy, int64_t n)
{
	int64_t step = n > 0 ? 1 : -1;
	for (int64_t left = n > 0 ? n : -n; left > 0;) {
		daisy += step;
		left -= iso_wday(day_of(daisy)) <= 5U;
	}
	return daisy;
}

bool in_range(int64_t daisy)
{
	return daisy >= 1 && daisy <= daisy_max;
}

TEST(DateCoreAdd, DaysAndWeeksMatchChrono)
{
	const int amounts[] = {1, -1, 2, -3, 6, -7, 13, 28, -29, 31, -59, 365, -366, 1000, -10000, 123457, -654321};
	for (int64_t daisy = 1; daisy <= daisy_max; daisy++) {
		bool wide = daisy % 37 == 0;
		Encodings from = encode(facts(daisy));
		for (int n : amounts) {
			// every day steps one forward; the other amounts run on a stride
			if (!wide && n != 1 && (daisy % 3 != 0 || (n != -1 && n != 31))) {
				continue;
			}
			if (in_range(daisy + n)) {
				Encodings to = encode(facts(daisy + n));
				for (dt_dtyp_t t : day_types) {
					ASSERT_EQ(dt_dadd_d(from.e[t], n), to.e[t]) << daisy << '+' << n << ' ' << t;
				}
				ASSERT_EQ(dt_dadd(from.e[DT_YMD], dt_make_ddur(DT_DUR_DAYS, n)), to.e[DT_YMD]);
			}
			if (wide && in_range(daisy + 7 * (int64_t)n)) {
				Encodings to = encode(facts(daisy + 7 * (int64_t)n));
				for (dt_dtyp_t t : day_types) {
					ASSERT_EQ(dt_dadd_w(from.e[t], n), to.e[t]) << daisy << '+' << n << "w " << t;
				}
			}
		}
	}
}

TEST(DateCoreAdd, BusinessDaysMatchAWalk)
{
	const int amounts[] = {1, -1, 2, -2, 3, -4, 5, -5, 6, -9, 10, -23, 100, -250, 1000, -1000};
	for (int64_t daisy = 1; daisy <= daisy_max; daisy += 11) {
		Day x = facts(daisy);
		Encodings from = encode(x);
		for (int n : amounts) {
			if ((n > 50 || n < -50) && daisy % 1001 != 0) {
				continue;
			}
			int64_t to_daisy = walk_bdays(daisy, n);
			if (!in_range(to_daisy)) {
				continue;
			}
			Encodings to = encode(facts(to_daisy));
			for (dt_dtyp_t t : day_types) {
				if (t == DT_YWD) {
					ASSERT_EQ(dt_dadd_b(from.e[t], n), from.e[t]);
					continue;
				}
				ASSERT_EQ(dt_dadd_b(from.e[t], n), to.e[t]) << daisy << '+' << n << "b " << t;
			}
			if (x.wd <= 5U) {
				// a business-day date moves by the same amount
				dt_date_t b = dt_dconv(DT_BIZDA, dt_make_date(DT_BIZDA, dt_make_bizda(x.y, x.m, (unsigned)dt_get_bday(from.e[DT_YMD]))));
				ASSERT_EQ(dt_dconv(DT_YMD, dt_dadd_b(b, n)), to.e[DT_YMD]) << daisy << '+' << n << "b bizda";
			}
		}
	}
}

TEST(DateCoreAdd, BizdaCalendarDaysStopOnBusinessDays)
{
	for (int64_t daisy = 15; daisy <= daisy_max - 40; daisy += 5) {
		Day x = facts(daisy);
		if (x.wd > 5U) {
			continue;
		}
		unsigned bd = (unsigned)dt_get_bday(ymd_date(x.y, x.m, x.d));
		for (int n : {1, -1, 3, -3, 7, -8, 30}) {
			int64_t want = daisy + n;
			unsigned wd = iso_wday(day_of(want));
			if (wd > 5U) {
				want += n > 0 ? 5 - (int)wd : 8 - (int)wd;
			}
			for (unsigned ab : {DT_BIZDA_AFTER, DT_BIZDA_BEFORE}) {
				unsigned stored = ab ? __get_bdays(x.y, x.m) - bd : bd;
				dt_date_t b = dt_make_bizda_date(dt_make_bizda(x.y, x.m, stored), dt_make_bizda_param(ab, 0));
				dt_date_t r = dt_dadd_d(b, n);
				ASSERT_EQ(dt_date_param(r), dt_date_param(b));
				ASSERT_EQ(dt_dconv(DT_DAISY, r), daisy_date((uint32_t)want)) << daisy << '+' << n << " ab " << ab;
			}
		}
	}
}

TEST(DateCoreAdd, RulesOfTheLibrary)
{
	auto ymcw = [](unsigned y, unsigned m, unsigned c, unsigned w) { return dt_make_date(DT_YMCW, dt_make_ymcw(y, m, c, w)); };
	auto bizda = [](unsigned y, unsigned m, unsigned bd) { return dt_make_date(DT_BIZDA, dt_make_bizda(y, m, bd)); };
	auto dur = [](dt_durtyp_t u, int n) { return dt_make_ddur(u, n); };
	auto ywd = [](unsigned y, unsigned c, unsigned w) {
		// 4 January is in ISO week 1 of its year
		int hang = facts((chr::sys_days{chr::year{(int)y} / 1 / 4} - daisy0).count()).hang;
		return dt_make_date(DT_YWD, dt_make_ywd(y, c, w, hang));
	};
	auto yd = [](unsigned y, int d) { return dt_make_date(DT_YD, dt_make_yd(y, d)); };
	auto none = [](dt_dtyp_t t) { return dt_make_date(t, 0U); };
	struct {
		dt_date_t d;
		dt_ddur_t dur;
		dt_date_t want;
	} cases[] = {
		// months and years keep the day unclamped
		{ymd_date(2012, 1, 31), dur(DT_DUR_MONTHS, 1), ymd_date(2012, 2, 31)},
		{ymd_date(2012, 2, 31), dur(DT_DUR_MONTHS, 1), ymd_date(2012, 3, 31)},
		{ymd_date(2012, 1, 31), dur(DT_DUR_MONTHS, 13), ymd_date(2013, 2, 31)},
		{ymd_date(2012, 1, 31), dur(DT_DUR_MONTHS, -1), ymd_date(2011, 12, 31)},
		{ymd_date(2012, 1, 31), dur(DT_DUR_MONTHS, -25), ymd_date(2009, 12, 31)},
		{ymd_date(2012, 11, 30), dur(DT_DUR_QUARTERS, 1), ymd_date(2013, 2, 30)},
		{ymd_date(2012, 2, 29), dur(DT_DUR_YEARS, 1), ymd_date(2013, 2, 29)},
		{ymd_date(2012, 0, 5), dur(DT_DUR_MONTHS, 1), ymd_date(2012, 1, 5)},
		{ymcw(2012, 1, 5, 1), dur(DT_DUR_MONTHS, 1), ymcw(2012, 2, 5, 1)},
		{bizda(2012, 1, 22), dur(DT_DUR_MONTHS, 1), bizda(2012, 2, 22)},
		{bizda(2012, 1, 22), dur(DT_DUR_YEARS, -2), bizda(2010, 1, 22)},
		{ymcw(2012, 1, 5, 1), dur(DT_DUR_YEARS, 3), ymcw(2015, 1, 5, 1)},
		{dt_make_date(DT_YD, dt_make_yd(2012, 366)), dur(DT_DUR_YEARS, 1), dt_make_date(DT_YD, dt_make_yd(2013, 366))},
		// the ISO year shift recomputes hang and keeps week and weekday
		{dt_make_date(DT_YWD, dt_make_ywd(2015, 53, 5, -3)), dur(DT_DUR_YEARS, 1), dt_make_date(DT_YWD, dt_make_ywd(2016, 53, 5, 3))},
		// the day is clamped before days are added
		{ymd_date(2013, 2, 31), dur(DT_DUR_DAYS, 1), ymd_date(2013, 3, 1)},
		// weekends with business days
		{ymd_date(2012, 1, 6), dur(DT_DUR_BDAYS, 1), ymd_date(2012, 1, 9)},
		{ymd_date(2012, 1, 7), dur(DT_DUR_BDAYS, 1), ymd_date(2012, 1, 9)},
		{ymd_date(2012, 1, 7), dur(DT_DUR_BDAYS, -1), ymd_date(2012, 1, 6)},
		{ymd_date(2012, 1, 9), dur(DT_DUR_BDAYS, -1), ymd_date(2012, 1, 6)},
		{ymd_date(2012, 1, 11), dur(DT_DUR_BDAYS, -1000), ymd_date(2008, 3, 12)},
		{ymcw(2012, 1, 1, 6), dur(DT_DUR_BDAYS, 1), ymcw(2012, 1, 2, 1)},
		{bizda(2012, 1, 20), dur(DT_DUR_BDAYS, 1), bizda(2012, 1, 21)},
		{bizda(2012, 1, 22), dur(DT_DUR_BDAYS, 1), bizda(2012, 2, 1)},
		{bizda(2012, 2, 1), dur(DT_DUR_BDAYS, -1), bizda(2012, 1, 22)},
		// a bd past the month runs on into the next
		{bizda(2012, 2, 23), dur(DT_DUR_BDAYS, 1), bizda(2012, 3, 3)},
		// a Friday plus one calendar day stays, a Monday minus one too
		{bizda(2012, 1, 5), dur(DT_DUR_DAYS, 1), bizda(2012, 1, 5)},
		{bizda(2012, 1, 6), dur(DT_DUR_DAYS, -1), bizda(2012, 1, 6)},
		{bizda(2012, 1, 5), dur(DT_DUR_WEEKS, 1), bizda(2012, 1, 10)},
		// units that do not apply leave the date alone
		{daisy_date(5000), dur(DT_DUR_MONTHS, 1), daisy_date(5000)},
		{daisy_date(5000), dur(DT_DUR_YEARS, 1), daisy_date(5000)},
		{dt_make_date(DT_YWD, dt_make_ywd(2015, 3, 5, -3)), dur(DT_DUR_MONTHS, 1), dt_make_date(DT_YWD, dt_make_ywd(2015, 3, 5, -3))},
		{dt_make_date(DT_YD, dt_make_yd(2015, 3)), dur(DT_DUR_QUARTERS, 1), dt_make_date(DT_YD, dt_make_yd(2015, 3))},
		{dt_make_date(DT_YWD, dt_make_ywd(2015, 3, 5, -3)), dur(DT_DUR_BDAYS, 1), dt_make_date(DT_YWD, dt_make_ywd(2015, 3, 5, -3))},
		{ymd_date(2012, 1, 1), dur(DT_DUR_YMD, 5), ymd_date(2012, 1, 1)},
		{ymd_date(2012, 1, 1), dur(DT_DUR_DAYS, 0), ymd_date(2012, 1, 1)},
		// no date moves to no date, keeping the low bits
		{dt_make_date(DT_BIZSI, 77) | DT_FIX_BIT, dur(DT_DUR_DAYS, 1), DT_FIX_BIT},
		{dt_make_date((dt_dtyp_t)12, 77), dur(DT_DUR_MONTHS, 1), 0U},
		{dt_make_date(DT_BIZSI, 77), dur(DT_DUR_DAYS, 0), dt_make_date(DT_BIZSI, 77)},
		// a step that leaves the years an encoding holds (1-4095, 1-65535
		// for yd, day counts 1-910674) gives its encoding with payload 0,
		// which no date has, never a date of another era; the last steps
		// inside still arrive
		{ymd_date(4095, 11, 30), dur(DT_DUR_MONTHS, 1), ymd_date(4095, 12, 30)},
		{ymd_date(4095, 12, 1), dur(DT_DUR_DAYS, 30), ymd_date(4095, 12, 31)},
		{ymd_date(2012, 1, 1), dur(DT_DUR_YEARS, 2083), ymd_date(4095, 1, 1)},
		{ymd_date(2012, 1, 1), dur(DT_DUR_YEARS, -2011), ymd_date(1, 1, 1)},
		{ymd_date(1, 1, 2), dur(DT_DUR_DAYS, -1), ymd_date(1, 1, 1)},
		// one step further gives no date
		{ymd_date(4095, 12, 1), dur(DT_DUR_MONTHS, 1), none(DT_YMD)},
		{ymd_date(4095, 11, 1), dur(DT_DUR_QUARTERS, 1), none(DT_YMD)},
		{ymd_date(2012, 1, 1), dur(DT_DUR_YEARS, 3000), none(DT_YMD)},
		{ymd_date(2012, 1, 1), dur(DT_DUR_YEARS, -2012), none(DT_YMD)},
		{ymd_date(2012, 1, 1), dur(DT_DUR_MONTHS, INT32_MAX), none(DT_YMD)},
		{ymd_date(2012, 1, 1), dur(DT_DUR_QUARTERS, INT32_MIN), none(DT_YMD)},
		{ymd_date(2012, 1, 1), dur(DT_DUR_YEARS, INT32_MIN), none(DT_YMD)},
		{ymd_date(4095, 12, 31), dur(DT_DUR_DAYS, 1), none(DT_YMD)},
		{ymd_date(1, 1, 1), dur(DT_DUR_DAYS, -1), none(DT_YMD)},
		{ymd_date(4095, 12, 29), dur(DT_DUR_BDAYS, 3), none(DT_YMD)},
		{ymd_date(4095, 12, 25), dur(DT_DUR_WEEKS, 1), none(DT_YMD)},
		{ymd_date(2012, 1, 1), dur(DT_DUR_DAYS, INT32_MIN), none(DT_YMD)},
		{ymcw(4095, 12, 1, 1), dur(DT_DUR_MONTHS, 1), none(DT_YMCW)},
		{ymcw(4095, 12, 4, 1), dur(DT_DUR_WEEKS, 2), none(DT_YMCW)},
		{ymcw(1, 1, 1, 1), dur(DT_DUR_DAYS, -1), none(DT_YMCW)},
		{bizda(4095, 12, __get_bdays(4095, 12)), dur(DT_DUR_BDAYS, 1), none(DT_BIZDA)},
		{bizda(4095, 12, 1), dur(DT_DUR_YEARS, 1), none(DT_BIZDA)},
		{bizda(1, 1, 1), dur(DT_DUR_DAYS, -3), none(DT_BIZDA)},
		{ywd(4095, 10, 1), dur(DT_DUR_YEARS, 1), none(DT_YWD)},
		{ywd(4095, 52, 1), dur(DT_DUR_WEEKS, 1), none(DT_YWD)},
		{ywd(2, 1, 1), dur(DT_DUR_WEEKS, -60), none(DT_YWD)},
		{yd(65535, 365), dur(DT_DUR_DAYS, 1), none(DT_YD)},
		{yd(65535, 1), dur(DT_DUR_YEARS, 1), none(DT_YD)},
		{yd(1, 1), dur(DT_DUR_YEARS, -1), none(DT_YD)},
		{daisy_date(DT_DAISY_MAX), dur(DT_DUR_DAYS, 1), none(DT_DAISY)},
		{daisy_date(DT_DAISY_MIN), dur(DT_DUR_WEEKS, -1), none(DT_DAISY)},
		{daisy_date(DT_DAISY_MIN), dur(DT_DUR_DAYS, INT32_MAX), none(DT_DAISY)},
		{dt_make_date(DT_LDN, DT_DAISY_MAX + DT_LDN_OFFSET), dur(DT_DUR_BDAYS, 2), none(DT_LDN)},
		// flags stay with the date that is none
		{ymd_date(4095, 12, 1) | DT_FIX_BIT, dur(DT_DUR_MONTHS, 1), none(DT_YMD) | DT_FIX_BIT},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(dt_dadd(c.d, c.dur), c.want) << std::hex << c.d << " + " << c.dur;
	}
	// a day beyond its month reads as the month's last day wherever a day is needed
	EXPECT_EQ(dt_dadd_b(ymd_date(2012, 2, 31), 1), ymd_date(2012, 3, 1));
	EXPECT_EQ(dt_dadd_w(ymd_date(2012, 2, 31), 1), ymd_date(2012, 3, 7));
	EXPECT_EQ(dt_conv_to_daisy(ymd_date(2012, 2, 31)), dt_conv_to_daisy(ymd_date(2012, 2, 29)));
	EXPECT_EQ(dt_conv_to_ywd(ymd_date(2012, 2, 31)), dt_conv_to_ywd(ymd_date(2012, 2, 29)));
	// flags and param pass through
	dt_date_t flagged = ymd_date(2012, 1, 31) | DT_FIX_BIT | (1U << 4);
	EXPECT_EQ(dt_dadd_d(flagged, 1), ymd_date(2012, 2, 1) | DT_FIX_BIT | (1U << 4));
}

TEST(DateCoreAdd, NegatedDurations)
{
	dt_ddur_t d3 = dt_make_ddur(DT_DUR_DAYS, 3);
	dt_ddur_t n3 = dt_neg_dur(d3);
	EXPECT_EQ(dt_ddur_amount(n3), -3);
	EXPECT_NE(n3 & DT_DUR_NEG_BIT, 0U);
	EXPECT_EQ(dt_dur_neg_p(n3), 1);
	EXPECT_EQ(dt_dur_neg_p(d3), 0);
	EXPECT_EQ(dt_neg_dur(n3), d3);
	dt_ddur_t ymd = dt_make_date((dt_dtyp_t)DT_DUR_YMD, dt_make_ymd(1, 2, 3));
	EXPECT_EQ(dt_dur_neg_p(ymd), 0);
	EXPECT_EQ(dt_neg_dur(ymd), ymd | DT_DUR_NEG_BIT);
	EXPECT_EQ(dt_dur_neg_p(dt_neg_dur(ymd)), 1);
	EXPECT_EQ(dt_ddur_amount(dt_neg_dur(dt_make_ddur(DT_DUR_WEEKS, INT32_MIN))), INT32_MIN);
}

// ---------------------------------------------------------------------------
// Differences and comparison

TEST(DateCoreDiff, DaysAndBusinessDays)
{
	std::mt19937 rng(3);
	std::uniform_int_distribution<int64_t> pick(1, daisy_max);
	std::uniform_int_distribution<int64_t> span(-3000, 3000);
	for (int i = 0; i < 20000; i++) {
		int64_t a = pick(rng), b = i % 2 ? a + span(rng) : pick(rng);
		if (!in_range(b)) {
			continue;
		}
		Encodings ea = encode(facts(a)), eb = encode(facts(b));
		EXPECT_EQ(dt_ddiff(DT_DAISY, ea.e[DT_YMD], eb.e[DT_YWD], 0), dt_make_ddur(DT_DUR_DAYS, (int32_t)(b - a)));
		if (i % 2) {
			int64_t n = 0;
			for (int64_t t = std::min(a, b) + 1; t <= std::max(a, b); t++) {
				n += iso_wday(day_of(t)) <= 5U;
			}
			ASSERT_EQ(dt_ddiff(DT_BIZSI, ea.e[DT_DAISY], eb.e[DT_YD], 0),
				  dt_make_ddur(DT_DUR_DAYS, (int32_t)(b >= a ? n : -n)))
				<< a << ' ' << b;
		}
	}
}

// Checks that adding the difference of e and l to e reaches l.
TEST(DateCoreDiff, CalendarDifferencesAddBack)
{
	std::mt19937 rng(7);
	std::uniform_int_distribution<int64_t> pick(1, daisy_max - 20000);
	std::uniform_int_distribution<int64_t> span(0, 20000);
	for (int i = 0; i < 40000; i++) {
		int64_t a = pick(rng), b = a + (i % 4 ? span(rng) % 800 : span(rng));
		Day fa = facts(a), fb = facts(b);
		Encodings ea = encode(fa), eb = encode(fb);
		dt_date_t target = eb.e[DT_DAISY];

		dt_ddur_t r = dt_ddiff(DT_YMD, ea.e[DT_DAISY], eb.e[DT_YMD], 0);
		dt_ymd_t m = dt_date_payload(r);
		ASSERT_EQ(r & 0xFFFFFFFFU, (dt_ddur_t)DT_DUR_YMD);
		ASSERT_LT(dt_ymd_m(m), 12U);
		int months = (int)(12U * dt_ymd_y(m) + dt_ymd_m(m));
		dt_date_t x = dt_dadd_m(ea.e[DT_YMD], months);
		ASSERT_EQ(dt_dconv(DT_DAISY, dt_dadd_d(x, (int)dt_ymd_d(m))), target) << a << ' ' << b;
		// as many whole months as fit (one more may reach the day only by clamping)
		ASSERT_GE(dt_dcmp(dt_dadd_m(ea.e[DT_YMD], months + 1), eb.e[DT_YMD]), 0) << a << ' ' << b;
		// the reverse order has the same magnitude and the neg flag
		ASSERT_EQ(dt_ddiff(DT_YMD, eb.e[DT_YMD], ea.e[DT_YMD], 0), r | (a != b ? DT_DUR_NEG_BIT : 0U));

		r = dt_ddiff(DT_YMCW, ea.e[DT_YMD], eb.e[DT_YMD], 0);
		dt_ymcw_t c = dt_date_payload(r);
		months = (int)(12U * dt_ymcw_y(c) + dt_ymcw_m(c));
		x = dt_dadd_m(ea.e[DT_YMCW], months);
		ASSERT_EQ(dt_dconv(DT_DAISY, dt_dadd_d(x, (int)(7U * dt_ymcw_c(c) + dt_ymcw_w(c)))), target) << a << ' ' << b;
		ASSERT_GE(dt_dcmp(dt_dadd_m(ea.e[DT_YMCW], months + 1), eb.e[DT_YMCW]), 0) << a << ' ' << b;

		r = dt_ddiff(DT_YD, ea.e[DT_YMD], eb.e[DT_YMD], 0);
		dt_yd_t y = dt_date_payload(r);
		// whole years keep the month and day (29 February becomes the 28th)
		chr::year_month_day ya{chr::year{(int)(fa.y + dt_yd_y(y))}, chr::month{fa.m}, chr::day{fa.d}};
		if (!ya.ok()) {
			ya = chr::year_month_day{ya.year(), ya.month(), chr::day{28}};
		}
		ASSERT_LT(dt_yd_d(y), 366);
		ASSERT_EQ(daisy_of(chr::sys_days{ya}) + dt_yd_d(y), b) << a << ' ' << b;

		if (fa.isow <= 52U) {
			r = dt_ddiff(DT_YWD, ea.e[DT_YMD], eb.e[DT_YMD], 0);
			dt_ywd_t w = dt_date_payload(r);
			x = dt_dadd_y(ea.e[DT_YWD], (int)dt_ywd_y(w));
			x = dt_dadd_w(x, (int)dt_ywd_c(w));
			ASSERT_EQ(dt_dconv(DT_DAISY, dt_dadd_d(x, (int)dt_ywd_w(w))), target) << a << ' ' << b;
		}
	}
}

TEST(DateCoreDiff, RulesOfTheLibrary)
{
	auto yd = [](unsigned y, int d) { return dt_make_date(DT_YD, dt_make_yd(y, d)); };
	struct {
		dt_dtyp_t target;
		dt_date_t d1, d2;
		long tdiff;
		dt_ddur_t want;
	} cases[] = {
		{DT_YMD, ymd_date(2012, 1, 15), ymd_date(2012, 3, 10), 0, dt_make_date(DT_YMD, dt_make_ymd(0, 1, 24))},
		{DT_YMD, ymd_date(2012, 3, 10), ymd_date(2012, 1, 15), 0, dt_make_date(DT_YMD, dt_make_ymd(0, 1, 24)) | DT_DUR_NEG_BIT},
		{DT_YMD, ymd_date(2011, 12, 15), ymd_date(2012, 1, 10), 0, dt_make_date(DT_YMD, dt_make_ymd(0, 0, 26))},
		// 31 January to 1 March: one month reaches 29 February, one day more
		{DT_YMD, ymd_date(2012, 1, 31), ymd_date(2012, 3, 1), 0, dt_make_date(DT_YMD, dt_make_ymd(0, 1, 1))},
		{DT_YMD, ymd_date(2011, 1, 31), ymd_date(2011, 3, 1), 0, dt_make_date(DT_YMD, dt_make_ymd(0, 1, 1))},
		// six hours earlier on the second day borrows a day
		{DT_YMD, ymd_date(2012, 1, 1), ymd_date(2012, 1, 3), -21600, dt_make_date(DT_YMD, dt_make_ymd(0, 0, 1)) | DT_DUR_BORROW_BIT},
		{DT_YMD, ymd_date(2012, 1, 3), ymd_date(2012, 1, 1), 21600, dt_make_date(DT_YMD, dt_make_ymd(0, 0, 1)) | DT_DUR_BORROW_BIT | DT_DUR_NEG_BIT},
		{DT_YMD, ymd_date(2012, 1, 1), ymd_date(2012, 1, 3), 21600, dt_make_date(DT_YMD, dt_make_ymd(0, 0, 2))},
		{DT_YMD, ymd_date(2012, 1, 1), ymd_date(2012, 1, 1), 0, dt_make_date(DT_YMD, 0)},
		{DT_YD, yd(2011, 60), yd(2012, 61), 0, dt_make_date(DT_YD, dt_make_yd(1, 0))},
		{DT_YD, ymd_date(2044, 2, 18), ymd_date(2061, 2, 10), 0, dt_make_date(DT_YD, dt_make_yd(16, 358))},
		{DT_YD, yd(2012, 61), yd(2012, 60), 3600, dt_make_date(DT_YD, 0) | DT_DUR_BORROW_BIT | DT_DUR_NEG_BIT},
		// the first Monday of January to the first Monday of February
		{DT_YMCW, ymd_date(2012, 1, 2), ymd_date(2012, 2, 6), 0, dt_make_date(DT_YMCW, dt_make_ymcw(0, 1, 0, 0))},
		{DT_YMCW, ymd_date(2012, 1, 2), ymd_date(2012, 2, 5), 0, dt_make_date(DT_YMCW, dt_make_ymcw(0, 0, 4, 6))},
		{DT_YWD, ymd_date(2012, 1, 2), ymd_date(2013, 1, 1), 0, dt_make_date(DT_YWD, dt_make_ywd(1, 0, 1, 0))},
		{DT_DAISY, daisy_date(100), daisy_date(110), 0, dt_make_ddur(DT_DUR_DAYS, 10)},
		// Friday to Monday, Saturday to Sunday, Monday back to Friday
		{DT_BIZSI, ymd_date(2012, 1, 6), ymd_date(2012, 1, 9), 0, dt_make_ddur(DT_DUR_DAYS, 1)},
		{DT_BIZSI, ymd_date(2012, 1, 7), ymd_date(2012, 1, 8), 0, dt_make_ddur(DT_DUR_DAYS, 0)},
		{DT_BIZSI, ymd_date(2012, 1, 9), ymd_date(2012, 1, 6), 0, dt_make_ddur(DT_DUR_DAYS, -1)},
		{DT_BIZDA, ymd_date(2012, 1, 9), ymd_date(2012, 1, 6), 0, 0U},
		{DT_JDN, ymd_date(2012, 1, 9), ymd_date(2012, 1, 6), 0, 0U},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(dt_ddiff(c.target, c.d1, c.d2, c.tdiff), c.want)
			<< c.target << ' ' << std::hex << c.d1 << ' ' << c.d2;
	}
}

// A value that is no date has no difference to anything: every target
// gives the all-zero duration, in either order and against itself.
TEST(DateCoreDiff, NoDateGivesTheZeroDuration)
{
	const dt_date_t no_dates[] = {
		ymd_date(2012, 13, 1),
		ymd_date(2012, 0, 5),
		dt_make_date(DT_YMD, 0),
		dt_make_date(DT_DAISY, 0),
		dt_make_date(DT_YWD, 0),
		dt_make_date(DT_YD, dt_make_yd(2012, 0)),
		dt_make_date(DT_YMCW, dt_make_ymcw(2012, 13, 1, 1)),
		0U,
	};
	const dt_date_t day = ymd_date(2012, 3, 1);
	for (dt_date_t n : no_dates) {
		// the conversions say so with a payload of 0
		EXPECT_EQ(dt_conv_to_daisy(n), 0U) << std::hex << n;
		for (dt_dtyp_t t : day_types) {
			EXPECT_EQ(dt_date_payload(dt_dconv(t, n)), 0U) << std::hex << n << ' ' << t;
		}
		for (int t = DT_UNK; t <= DT_MDN; t++) {
			auto target = (dt_dtyp_t)t;
			EXPECT_EQ(dt_ddiff(target, n, day, 0), 0U) << std::hex << n << ' ' << t;
			EXPECT_EQ(dt_ddiff(target, day, n, 0), 0U) << std::hex << n << ' ' << t;
			EXPECT_EQ(dt_ddiff(target, n, n, 3600), 0U) << std::hex << n << ' ' << t;
		}
	}
}

// ISO week dates whose day lies in the calendar year before or after their
// ISO year give the month of that day, by std::chrono.
TEST(DateCoreGetters, MonthOfIsoWeekDatesAtTheYearsEnds)
{
	for (unsigned y = 1602; y <= 4094; y++) {
		// Monday of ISO week 1: the Monday on or before 4 January
		chr::sys_days jan4{chr::year{(int)y} / 1 / 4};
		chr::sys_days wk1 = jan4 - chr::days{iso_wday(jan4) - 1};
		for (int k = 0; k < 7; k++) {
			Day first = facts(daisy_of(wk1 + chr::days{k}));
			Day last = facts(daisy_of(wk1 + chr::days{7 * (int)__get_isowk(y) - 7 + k}));
			dt_date_t a = dt_make_date(DT_YWD, dt_make_ywd(y, 1, first.wd, first.hang));
			dt_date_t b = dt_make_date(DT_YWD, dt_make_ywd(y, __get_isowk(y), last.wd, first.hang));
			ASSERT_EQ(dt_get_mon(a), (int)first.m) << y << " W01-" << first.wd;
			ASSERT_EQ(dt_get_mon(b), (int)last.m) << y << " W" << __get_isowk(y) << '-' << last.wd;
		}
	}
	// 2015-W01-1 is 2014-12-29; 2015-W53-7 is 2016-01-03
	EXPECT_EQ(dt_get_mon(dt_make_date(DT_YWD, dt_make_ywd(2015, 1, 1, -3))), 12);
	EXPECT_EQ(dt_get_mon(dt_make_date(DT_YWD, dt_make_ywd(2015, 53, 7, -3))), 1);
}

TEST(DateCoreCompare, OrderMatchesTheDays)
{
	std::mt19937 rng(11);
	std::uniform_int_distribution<int64_t> pick(1, daisy_max);
	std::uniform_int_distribution<int64_t> near(-40, 40);
	for (int i = 0; i < 50000; i++) {
		int64_t a = pick(rng), b = i % 2 ? a + near(rng) : pick(rng);
		if (!in_range(b)) {
			continue;
		}
		Encodings ea = encode(facts(a)), eb = encode(facts(b));
		int want = a < b ? -1 : a > b;
		for (dt_dtyp_t t : {DT_YMD, DT_YMCW, DT_YWD, DT_YD, DT_DAISY}) {
			ASSERT_EQ(dt_dcmp(ea.e[t], eb.e[t]), want) << a << ' ' << b << ' ' << t;
		}
	}
	// the first Sunday of a month that begins on a Monday comes after its first Saturday
	EXPECT_EQ(__ymcw_cmp(dt_make_ymcw(2012, 10, 1, 7), dt_make_ymcw(2012, 10, 1, 6)), 1);
	EXPECT_EQ(__ymcw_cmp(dt_make_ymcw(2012, 10, 1, 0), dt_make_ymcw(2012, 10, 1, 7)), 0);
	EXPECT_EQ(dt_dcmp(ymd_date(2012, 1, 1), daisy_date(5)), -2);
	EXPECT_EQ(dt_dcmp(dt_make_date(DT_JDN, 5), dt_make_date(DT_JDN, 5)), -2);
	EXPECT_EQ(dt_dcmp(0U, 0U), -2);
	// bizda orders by y, m, bd; an unclamped day equals its clamped form
	EXPECT_EQ(dt_dcmp(dt_make_date(DT_BIZDA, dt_make_bizda(2012, 2, 1)), dt_make_date(DT_BIZDA, dt_make_bizda(2012, 1, 22))), 1);
	EXPECT_EQ(dt_dcmp(ymd_date(2012, 2, 31), ymd_date(2012, 2, 29)), 0);

	dt_date_t d = ymd_date(2012, 5, 5);
	EXPECT_EQ(dt_d_in_range_p(d, d, d), 1);
	EXPECT_EQ(dt_d_in_range_p(d, ymd_date(2012, 1, 1), ymd_date(2012, 12, 31)), 1);
	EXPECT_EQ(dt_d_in_range_p(d, ymd_date(2012, 6, 1), ymd_date(2012, 12, 31)), 0);
	EXPECT_EQ(dt_d_in_range_p(d, ymd_date(2012, 6, 1), ymd_date(2012, 1, 1)), 0);
	EXPECT_EQ(dt_d_in_range_p(d, ymd_date(2012, 1, 1), daisy_date(900000)), -1);
	EXPECT_EQ(dt_d_in_range_p(d, daisy_date(1), ymd_date(2012, 12, 31)), -1);
}

// ---------------------------------------------------------------------------
// Fast paths against the general code

// Packed ymd values, many of them no date: year 0, 1 and 4095, month 0 and
// 13-15, day 0 and days past the month's end.
std::vector<dt_ymd_t> odd_ymds()
{
	std::mt19937 rng(5);
	std::vector<dt_ymd_t> v;
	const unsigned ys[] = {0, 1, 2, 1600, 1601, 1900, 2000, 2024, 4094, 4095};
	for (unsigned y : ys) {
		for (unsigned m = 0; m < 16; m++) {
			for (unsigned d = 0; d < 64; d++) {
				v.push_back(dt_make_ymd(y, m, d));
			}
		}
	}
	for (int i = 0; i < 200000; i++) {
		v.push_back(rng() & 0x3FFFFFU);
	}
	return v;
}

TEST(DateCoreFastPaths, KernelStepsMatchFloorArithmetic)
{
	std::mt19937_64 rng(9);
	const int64_t ks[] = {0, 1, -1, 4, 5, -5, 6, INT32_MAX, INT32_MIN, INT64_C(1) + INT32_MAX,
			      INT64_C(-1) + INT32_MIN, INT64_C(1) << 40, -(INT64_C(1) << 40)};
	const int64_t ns[] = {-cal::y0_lift - 1, -cal::y0_lift, 0, 1, INT32_MAX, INT64_C(1) + INT32_MAX};
	for (int64_t n : ns) {
		for (int64_t k : ks) {
			ASSERT_EQ(cal::add_bdays(n, k), cal::detail::add_bdays_any(n, k)) << n << ' ' << k;
		}
	}
	std::uniform_int_distribution<int64_t> day(-cal::y0_lift - 10, INT64_C(10) + INT32_MAX);
	std::uniform_int_distribution<int64_t> step(INT64_C(-3) << 31, INT64_C(3) << 31);
	std::uniform_int_distribution<int64_t> small(-1000, 1000);
	for (int i = 0; i < 1000000; i++) {
		int64_t n = i % 2 ? day(rng) : small(rng) * 1000 + small(rng);
		int64_t k = i % 3 ? small(rng) : step(rng);
		ASSERT_EQ(cal::add_bdays(n, k), cal::detail::add_bdays_any(n, k)) << n << ' ' << k;
		if (n >= -cal::y0_lift && n <= INT32_MAX) {
			ASSERT_EQ(cal::weekday_from_y0(n), cal::weekday(n)) << n;
		}
	}
}

// The table routines against std::chrono over every day of the years 1-4095,
// and the month table's lengths and its months 0 and 13-15 for every year.
TEST(DateCoreFastPaths, YearTablesMatchChrono)
{
	for (unsigned y = 0; y <= cal::table_year_max; y++) {
		cal::year_facts f = cal::facts_of_year(y);
		chr::year cy{(int)y};
		ASSERT_EQ(f.jan00, daisy_of(chr::sys_days{cy / 1 / 1}) - 1) << y;
		ASSERT_EQ(f.leap(), cy.is_leap()) << y;
		ASSERT_EQ(f.jan01_wday, iso_wday(chr::sys_days{cy / 1 / 1})) << y;
		for (unsigned m = 0; m < 16; m++) {
			cal::month_facts mf = cal::facts_of_month(f, m);
			if (m < 1 || m > 12) {
				// below the day counts of year 0, whatever the year and day
				ASSERT_LT(f.jan00 + mf.before + 63, cal::days_from_civil(0, 1, 0) - cal::y0_lift);
				for (unsigned d = 0; d < 64; d++) {
					ASSERT_LT(f.jan00 + cal::yday_of_md(f, m * 64 + d),
						  cal::days_from_civil(0, 1, 0) - cal::y0_lift);
				}
				continue;
			}
			chr::year_month_day_last last{cy / chr::month{m} / chr::last};
			ASSERT_EQ(mf.len, (unsigned)last.day()) << y << '-' << m;
			ASSERT_EQ(cal::days_from_civil_4k(y, m, 1), daisy_of(chr::sys_days{cy / chr::month{m} / 1}));
			// day 0 is the day before the 1st; days past the end are the last
			chr::sys_days first{cy / chr::month{m} / 1};
			for (unsigned d = 0; d < 64; d++) {
				chr::sys_days want = d == 0 ? first - chr::days{1}
					: d <= (unsigned)last.day() ? first + chr::days{d - 1} : chr::sys_days{last};
				ASSERT_EQ(f.jan00 + cal::yday_of_md(f, m * 64 + d), daisy_of(want)) << y << '-' << m << '-' << d;
			}
		}
	}
	for (int64_t n = cal::year1_day; n <= cal::year_max_day; n++) {
		chr::year_month_day want{day_of(n)};
		cal::civil c = cal::civil_from_days_4k(n);
		ASSERT_EQ(c.y, (int)want.year()) << n;
		ASSERT_EQ(c.m, (unsigned)want.month()) << n;
		ASSERT_EQ(c.d, (unsigned)want.day()) << n;
		ASSERT_EQ(cal::weekday_4k(n), iso_wday(day_of(n))) << n;
	}
}

// The ymd conversions to ISO week dates and day counts, which read the day
// of the year, give what the general decoder's day count gives.
TEST(DateCoreFastPaths, YmdConversionsMatchTheDayCount)
{
	for (dt_ymd_t x : odd_ymds()) {
		dt_date_t d = dt_make_date(DT_YMD, x);
		int64_t n = 0;
		bool ok = dt_date_daycount(d, &n) != 0;
		dt_ywd_t ywd = ok ? kalvo::ywd_of_dn(n) : 0U;
		ASSERT_EQ(dt_dconv(DT_YWD, d), dt_make_date(DT_YWD, ywd)) << std::hex << x;
		ASSERT_EQ(dt_dconv(DT_YWD, dt_dfixup(d)), dt_make_date(DT_YWD, ywd)) << std::hex << x;
		// (a day count reads day 0 as the day before the 1st, which the
		// general decoder refuses)
		dt_daisy_t daisy = ok && n >= DT_DAISY_MIN && n <= DT_DAISY_MAX ? (dt_daisy_t)n : 0U;
		if (dt_ymd_d(x) != 0U) {
			ASSERT_EQ(dt_dconv(DT_DAISY, d), dt_make_date(DT_DAISY, daisy)) << std::hex << x;
			ASSERT_EQ(dt_conv_to_daisy(d), daisy) << std::hex << x;
		}
		// the other targets read a ymd date as its fix-up
		for (unsigned t = 0; t < 16; t++) {
			ASSERT_EQ(dt_dconv((dt_dtyp_t)t, d), dt_dconv((dt_dtyp_t)t, dt_dfixup(d))) << t << ' ' << std::hex << x;
		}
	}
}

// Business days from a ymd date: the day count moved in floor arithmetic;
// a value that is no date stays as it is.
TEST(DateCoreFastPaths, YmdBusinessDaysMatchTheDayCount)
{
	std::mt19937 rng(13);
	std::uniform_int_distribution<int> amt(-3000, 3000);
	const int wide[] = {INT32_MAX, INT32_MIN, 1000000, -1000000};
	size_t i = 0;
	for (dt_ymd_t x : odd_ymds()) {
		int k = i++ % 50 ? amt(rng) : wide[i % 4];
		if (k == 0) {
			continue;
		}
		dt_date_t d = dt_make_date(DT_YMD, x);
		int64_t n = 0;
		dt_date_t want = d;
		if (dt_date_daycount(d, &n)) {
			int64_t r = cal::detail::add_bdays_any(n, k);
			dt_ymd_t y = 0U;
			if (cal::in_years(r)) {
				cal::civil c = cal::civil_from_days(r);
				y = dt_make_ymd((unsigned)c.y, c.m, c.d);
			}
			want = dt_make_date(DT_YMD, y);
		}
		ASSERT_EQ(dt_dadd_b(d, k), want) << std::hex << x << std::dec << ' ' << k;
	}
}

// ---------------------------------------------------------------------------
// The word

// A word holds a value when it has a tag, or (in a datetime's date word)
// the has-time flag alone; payload, param and fix flag do not make one.
TEST(DateCoreWord, ValidityOfWords)
{
	static_assert(DT_DAY_SECS == std::chrono::seconds(std::chrono::days(1)).count());
	for (unsigned typ = DT_YMD; typ <= DT_MDN; typ++) {
		EXPECT_TRUE(dt_date_valid_p(dt_make_date((dt_dtyp_t)typ, 0U))) << typ;
		EXPECT_TRUE(dt_date_valid_p(dt_make_date((dt_dtyp_t)typ, 12345U))) << typ;
	}
	const struct {
		dt_date_t word;
		bool valid;
	} cases[] = {
		{0U, false},
		{dt_make_date(DT_UNK, 12345U), false},
		{(dt_date_t)0xFFFFU << 16, false},
		{DT_FIX_BIT, false},
		{(dt_date_t)1 << 4, true},	// a bare time's date word
		{(dt_date_t)1 << 5, false},
		{dt_make_date(DT_DAISY, 1U) | DT_FIX_BIT, true},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(dt_date_valid_p(c.word) != 0, c.valid) << std::hex << c.word;
	}
}

}  // namespace
