// calendar-kernel: the day arithmetic of the proleptic Gregorian calendar,
// shared by every module that counts days (internal, C++ only, not
// installed).
//
// Days are numbered on one scale, the day count: 1601-01-01 is day 1,
// 1970-01-01 day 134775; earlier days are 0 or negative.  Weekdays are 1
// (Monday) to 7 (Sunday), months 1-12.  Every routine is constexpr and
// inline, so that callers compile down to the arithmetic itself.
//
// The day counts and weekdays follow Howard Hinnant's "chrono-Compatible
// Low-Level Date Algorithms" (days_from_civil, civil_from_days,
// weekday_from_days: years counted from 1 March, so that the leap day ends
// the year, in eras of 400 years); the divisions are the multiply-and-shift
// forms of Cassio Neri and Lorenz Schneider, "Euclidean affine functions and
// their application to calendar algorithms" (Software: Practice and
// Experience, 2023).  The trailing comments give the range of each
// intermediate over the inputs a routine takes; every one fits its type.
#ifndef KALVO_CALENDAR_KERNEL_H
#define KALVO_CALENDAR_KERNEL_H

#include <cstdint>

namespace cal {

// Years the packed dates (ymd, ymcw, bizda, ywd) hold: 1-4095.  Year-day
// dates hold years up to 65535.
constexpr unsigned year_max = 4095U;
constexpr unsigned yd_year_max = 65535U;
// The first year of the day counts (day 1 is 1601-01-01); text gives
// dates of the years 1601-4095.
constexpr int daisy_year_min = 1601;

// Days before each month of a common year, months at indexes 1-13.
constexpr uint16_t mon_yday[14] = {
	0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365,
};

// Floor division and remainder for b > 0 and any a.
constexpr int64_t floor_div(int64_t a, int64_t b)
{
	return a / b - (a % b < 0);  // a % b: -(b - 1) to b - 1
}
constexpr int64_t floor_mod(int64_t a, int64_t b)
{
	return a % b + (a % b < 0 ? b : 0);  // 0 to b - 1
}

// Whether year y (any year from 0) is a leap year.  A multiple of 4 is a
// multiple of 100 exactly when it is one of 25, and then a multiple of 400
// exactly when it is one of 16.
constexpr bool is_leap(unsigned y)
{
	return ((y & 3U) == 0U) & ((y % 25U != 0U) | ((y & 15U) == 0U));
}

// Days of year y (365 or 366).
constexpr unsigned year_days(unsigned y)
{
	return 365U + is_leap(y);
}

constexpr bool month_ok(unsigned m)
{
	return m - 1U < 12U;
}

// Days of year y before month m (1-12).
constexpr unsigned days_before_month(unsigned y, unsigned m)
{
	return mon_yday[m] + (m > 2U && is_leap(y));
}

// Days of month m (1-12) in a common year (leap false) or a leap year.
constexpr unsigned month_days_of(bool leap, unsigned m)
{
	return mon_yday[m + 1U] - mon_yday[m] + (m == 2U && leap ? 1U : 0U);
}

// Days of month m (1-12) of year y.
constexpr unsigned month_days(unsigned y, unsigned m)
{
	return month_days_of(is_leap(y), m);
}

namespace detail {

// The civil arithmetic runs on days since 1 March of year -8000 (20 whole
// 400-year eras before year 0), where all years 0-65535 give non-negative
// numbers and 32 bits suffice.
constexpr int year_shift = 8000;

// Days from 1 March to the 1st of month m (0-15) of a year counted from
// March, January and February at its end: (979 m' - 2919) / 32 with m' the
// month counted from March as 3, read from a table.
constexpr uint16_t mar_mon_days[16] = {
	275, 306, 337, 0, 31, 61, 92, 122, 153, 184, 214, 245, 275, 306, 337, 367,
};

// Days since 1 March of year -8000 of y-m-d, for y 0-65535 and m 1-12.
constexpr int64_t era_days(int y, unsigned m, int d)
{
	uint32_t j = m <= 2U;  // 0-1: January or February
	uint32_t yy = (uint32_t)(y + year_shift) - j;  // 7999-73535: years from March
	uint32_t c = yy / 100U;  // 79-735: centuries
	uint32_t ydays = 1461U * yy / 4U - c + c / 4U;  // 2921574-26858106 (1461 yy < 2^27)
	return (int64_t)ydays + mar_mon_days[m & 15U] + d - 1;  // + 0-337 + d - 1
}

// 1600-12-31 on the era scale: day count 0.
constexpr int64_t era_day0 = era_days(1600, 12, 31);  // 3506633

}  // namespace detail

// Day count of y-m-d: y 0-65535, m 1-12, d any small number (0 is the
// day before the 1st, days past the month run on into the next).
constexpr int64_t days_from_civil(int y, unsigned m, int d)
{
	return detail::era_days(y, m, d) - detail::era_day0;  // -584753 (0000-01-01) to 23351778 (65535-12-31)
}

// Day count of day yd of year y (y 1-65536, yd any small number).
constexpr int64_t days_from_yd(int y, int yd)
{
	return days_from_civil(y - 1, 12, 31) + yd;  // -584388 (0000-12-31) to 23351778, + yd
}

struct civil {
	int y;
	unsigned m;
	unsigned d;
};

// Calendar date of day count n, for the days of the years 0-65535.
constexpr civil civil_from_days(int64_t n)
{
	uint32_t n1 = 4U * (uint32_t)(n + detail::era_day0) + 3U;  // 11687523-107433647 (era days 2921880-26858411)
	uint32_t c = n1 / 146097U;  // 79-735: centuries since 1 March -8000
	uint32_t nc = n1 % 146097U / 4U;  // 0-36524: day of the century
	uint32_t n2 = 4U * nc + 3U;  // 3-146099
	uint64_t p2 = UINT64_C(2939745) * n2;  // 8819235-429493804755 (< 2^39)
	uint32_t z = (uint32_t)(p2 >> 32);  // 0-99: year of the century
	uint32_t ny = (uint32_t)p2 / 2939745U / 4U;  // 0-365: day of the year from 1 March
	uint32_t n3 = 2141U * ny + 197913U;  // 197913-979378: month above bit 16, day below
	uint32_t j = ny >= 306U;  // 0-1: January or February
	civil r{};
	r.y = (int)(100U * c + z + j) - detail::year_shift;  // 0-65535
	r.m = (n3 >> 16) - 12U * j;  // 1-12 (3-14 before the wrap)
	r.d = (n3 & 0xFFFFU) / 2141U + 1U;  // 1-31
	return r;
}

// Day counts plus mon_align are multiples of 7 on Mondays (day 1 is one).
constexpr int64_t mon_align = 6;

// Weekday 1-7 of day count n (any).
constexpr unsigned weekday(int64_t n)
{
	return (unsigned)floor_mod(n + mon_align, 7) + 1U;  // floor_mod 0 (Monday) to 6
}

// A multiple of 7 above the days between 0000-01-01 and day 0.
constexpr int64_t y0_lift = 7 * 100000;

// Weekday 1-7 of a day count from -y0_lift to 2^31 (every day of the years
// 0-65535), in unsigned arithmetic.
constexpr unsigned weekday_from_y0(int64_t n)
{
	return (uint32_t)(n + mon_align + y0_lift) % 7U + 1U;  // sum 6 to 2^31 + 700006 (< 2^32)
}

// Weekdays (Monday to Friday) among the days before day t of a count whose
// day 0 is a Monday (t any).
constexpr int64_t weekdays_before(int64_t t)
{
	int64_t w = floor_mod(t, 7);
	return 5 * floor_div(t, 7) + (w < 5 ? w : 5);
}

// Business days of its month up to and including day n, which is day mday
// (1-31) of its month.
constexpr int64_t month_bdays_upto(int64_t n, unsigned mday)
{
	int64_t t = n + mon_align + 1;
	return weekdays_before(t) - weekdays_before(t - mday);
}

namespace detail {

// Weekday of 1 January for y mod 28 of a year in 1901-2100.
constexpr uint8_t jan01_wday28[28] = {
	5, 7, 1, 2, 3, 5, 6, 7, 1, 3, 4, 5, 6, 1,
	2, 3, 4, 6, 7, 1, 2, 4, 5, 6, 7, 2, 3, 4,
};
constexpr uint8_t jan01_fold[5] = {2000 % 28, 2000 % 28, 1820 % 28, 1724 % 28, 1600 % 28};

}  // namespace detail

// Weekday 1-7 of 1 January of year y (any year from 0): fold the year into
// 1901-2100 by its remainder mod 400 and read the 28-year table.
constexpr unsigned jan01_wday(unsigned y)
{
	unsigned r = y % 400U;  // 0-399; (r + 99) / 100 is 0-4, the fold 0-12
	return detail::jan01_wday28[(r + detail::jan01_fold[(r + 99U) / 100U]) % 28U];  // index 0-27
}

// Weekday 1-7 of day yday (-418 or later) of a year whose 1 January is
// weekday j.
constexpr unsigned wday_of(unsigned j, int yday)
{
	// 420 is a multiple of 7 that keeps the sum positive
	return (unsigned)((int)j + yday + 418) % 7U + 1U;  // sum 1 or more
}

// Weekday 1-7 of the 1st of month m (1-12) of year y.
constexpr unsigned month_first_wday(unsigned y, unsigned m)
{
	return wday_of(jan01_wday(y), (int)days_before_month(y, m) + 1);
}

// Business days (Monday to Friday) of a month of md days (28-31) whose 1st
// is weekday fw (1-7).
constexpr unsigned bdays_of(unsigned fw, unsigned md)
{
	constexpr uint8_t tbl[7][4] = {
		{20, 21, 22, 23}, {20, 21, 22, 23}, {20, 21, 22, 23},
		{20, 21, 22, 22}, {20, 21, 21, 21}, {20, 20, 20, 21},
		{20, 20, 21, 22},
	};
	return tbl[fw - 1U][md - 28U];
}

// Business days of month m of year y; 0 for a month outside 1-12.
constexpr unsigned month_bdays(unsigned y, unsigned m)
{
	return month_ok(m) ? bdays_of(month_first_wday(y, m), month_days(y, m)) : 0U;
}

// Day count of business day b (any) counted from the Monday of day n's
// week (b 0 is that Monday).
constexpr int64_t bday_from_monday(int64_t n, int64_t b)
{
	return n - floor_mod(n + mon_align, 7) + 7 * floor_div(b, 5) + floor_mod(b, 5);
}

namespace detail {

// add_bdays for any n and k, in floor arithmetic.
constexpr int64_t add_bdays_any(int64_t n, int64_t k)
{
	int64_t w = floor_mod(n + mon_align, 7);
	return bday_from_monday(n, (w < 5 ? w : 5) + k - ((k > 0) & (w >= 5)));
}

}  // namespace detail

// k business days (any) from day n, counting only Mondays to Fridays; a
// start on a weekend reaches the adjacent Monday (k > 0) or Friday (k < 0)
// first.
constexpr int64_t add_bdays(int64_t n, int64_t k)
{
	if (n < -y0_lift || n > INT32_MAX || k < INT32_MIN || k > INT32_MAX) {
		return detail::add_bdays_any(n, k);
	}
	// the days from year 0 on and steps of an int, the common case: the
	// same in unsigned arithmetic, the step lifted above 0 by whole weeks
	constexpr int64_t lift = INT64_C(5) << 31;
	unsigned w = weekday_from_y0(n) - 1U;
	uint64_t b = (uint64_t)((w < 5U ? w : 5U) + k - ((k > 0) & (w >= 5U)) + lift);
	return n - w + 7 * ((int64_t)(b / 5U) - lift / 5) + (int64_t)(b % 5U);
}

// ISO week 1 of a year whose 1 January is weekday j starts on its day
// 1 + iso_hang(j) (-2 to 4).
constexpr int iso_hang(unsigned j)
{
	return j >= 5U ? 8 - (int)j : 1 - (int)j;
}

// ISO weeks (52 or 53) of year y whose 1 January is weekday j.
constexpr unsigned iso_weeks(unsigned j, unsigned y)
{
	return 52U + (j == 4U || (j == 3U && is_leap(y)));
}

// First and last day counts of the years 1-4095 the packed dates hold, and
// the last of the year-day dates' years.
constexpr int64_t year1_day = days_from_civil(1, 1, 1);
constexpr int64_t year_max_day = days_from_civil((int)year_max, 12, 31);
constexpr int64_t yd_year_max_day = days_from_civil((int)yd_year_max, 12, 31);

// Whether day n lies in the years 1 to the year whose last day is last.
constexpr bool in_years(int64_t n, int64_t last = year_max_day)
{
	return n >= year1_day && n <= last;
}

// ---------------------------------------------------------------------------
// The years 0-4096, read from a table
//
// The packed dates hold the years 1-4095.  For them table loads replace the
// era arithmetic: the day count of the day before each year's 1 January,
// whether it is a leap year and the weekday of its 1 January, in arrays of
// their own so that a caller loads only what it uses (28 KiB in all).  A
// day within its year is read from tables with a row for common and one
// for leap years; month and day go as one number, md = month * 64 + day,
// the low bits of a packed ymd date.

constexpr unsigned table_year_max = year_max + 1U;

struct year_facts {
	int32_t jan00;		// day count of the day before 1 January
	unsigned row;		// leap_row for a leap year, else 0
	unsigned jan01_wday;	// 1-7

	constexpr bool leap() const { return row != 0U; }
};

// The row offset of leap years in the md-indexed table, 1 << 10; the other
// tables' rows are this shifted down.
constexpr unsigned leap_row = 1U << 10;

namespace detail {

struct year_table {
	int32_t jan00[table_year_max + 1U];
	uint16_t row[table_year_max + 1U];
	uint8_t jan01_wday[table_year_max + 1U];
};

constexpr year_table make_year_table()
{
	year_table t{};
	for (unsigned y = 0; y <= table_year_max; y++) {
		int64_t j = days_from_civil((int)y, 1, 1);
		t.jan00[y] = (int32_t)(j - 1);
		t.row[y] = (uint16_t)(leap_row * is_leap(y));
		t.jan01_wday[y] = (uint8_t)weekday(j);
	}
	return t;
}

inline constexpr year_table year_rows = make_year_table();

// Month and day of each day of the year, from 1 (1 January), as md, for
// common years and leap years in rows of 512.
struct yday_table {
	uint16_t md[2 * 512];
};

constexpr yday_table make_yday_table()
{
	yday_table t{};
	for (unsigned leap = 0; leap < 2U; leap++) {
		unsigned i = 512U * leap + 1U;
		for (unsigned m = 1; m <= 12U; m++) {
			for (unsigned d = 1; d <= month_days_of(leap, m); d++, i++) {
				t.md[i] = (uint16_t)(m * 64U + d);
			}
		}
	}
	return t;
}

inline constexpr yday_table yday_rows = make_yday_table();

}  // namespace detail

// Facts of year y (0-4096).
constexpr year_facts facts_of_year(unsigned y)
{
	return {detail::year_rows.jan00[y], detail::year_rows.row[y], detail::year_rows.jan01_wday[y]};
}

// Days of the year before month m, and the days of month m.  The month
// field of a packed date has 4 bits; the months 0 and 13-15 have
// no_month_days days before them, so far below any day that a day count built
// from them fails every range test without a test of its own.
struct month_facts {
	int32_t before;
	unsigned len;
};

constexpr int32_t no_month_days = -(1 << 24);

namespace detail {

struct month_table {
	int32_t before[32];	// common year, then leap year
	uint8_t len[32];
};

constexpr month_table make_month_table()
{
	month_table t{};
	for (unsigned leap = 0; leap < 2U; leap++) {
		for (unsigned m = 0; m < 16U; m++) {
			bool ok = month_ok(m);
			t.before[16U * leap + m] = ok ? (int32_t)(mon_yday[m] + (m > 2U && leap)) : no_month_days;
			t.len[16U * leap + m] = (uint8_t)(ok ? month_days_of(leap, m) : 0U);
		}
	}
	return t;
}

inline constexpr month_table month_rows = make_month_table();

}  // namespace detail

// Facts of month m (any 0-15) of the year of facts f.
constexpr month_facts facts_of_month(year_facts f, unsigned m)
{
	unsigned i = f.row / (leap_row / 16U) | (m & 15U);
	return {detail::month_rows.before[i], detail::month_rows.len[i]};
}

namespace detail {

// Day of the year (from 1) of each md, a day beyond its month counting as
// the month's last and day 0 as the day before the 1st; months 0 and 13-15
// give no_month_days and below.
struct md_table {
	int32_t yday[2 * leap_row];
};

constexpr md_table make_md_table()
{
	md_table t{};
	for (unsigned leap = 0; leap < 2U; leap++) {
		for (unsigned md = 0; md < leap_row; md++) {
			unsigned m = md >> 6, d = md & 63U;
			unsigned len = month_days_of(leap, month_ok(m) ? m : 1U);
			t.yday[leap_row * leap + md] = month_ok(m) ? (int32_t)(mon_yday[m] + (m > 2U && leap) + (d < len ? d : len))
							    : no_month_days;
		}
	}
	return t;
}

inline constexpr md_table md_rows = make_md_table();

}  // namespace detail

// Day of the year of md (any 10 bits) in the year of facts f: a day beyond
// the month is the month's last; an invalid month gives no_month_days or less.
constexpr int32_t yday_of_md(year_facts f, unsigned md)
{
	return detail::md_rows.yday[f.row | (md & (leap_row - 1U))];
}

// Day count of y-m-d: y 0-4096, m 1-12, d any small number, as
// days_from_civil.
constexpr int64_t days_from_civil_4k(unsigned y, unsigned m, int d)
{
	year_facts f = facts_of_year(y);
	return f.jan00 + facts_of_month(f, m).before + d;
}

namespace detail {

// Year of day count n (of the years 1-4095) or the year after: the days
// since 0001-01-01 (lifted by 4) times 2^32 / 365.2425 rounded up.  The
// estimate never falls as n grows, so checking each year's first and last
// day proves it for every day.
constexpr unsigned year_estimate(int64_t n)
{
	// n - year1_day + 4: 4-1495671; the product is below 2^45; result 1-4096
	return (unsigned)(((uint64_t)(uint32_t)(n - year1_day + 4) * UINT64_C(11759222)) >> 32) + 1U;
}

constexpr bool year_estimate_ok()
{
	for (unsigned y = 1; y <= year_max; y++) {
		unsigned lo = year_estimate(days_from_civil((int)y, 1, 1));
		unsigned hi = year_estimate(days_from_civil((int)y, 12, 31));
		if (lo < y || hi > y + 1U) {
			return false;
		}
	}
	return true;
}
static_assert(year_estimate_ok());

}  // namespace detail

// Year of day count n, a day of the years 1-4095.
constexpr unsigned year_of_days_4k(int64_t n)
{
	unsigned y = detail::year_estimate(n);
	return y - ((int32_t)n <= facts_of_year(y).jan00);
}

// Weekday 1-7 of day count n, a day of the years 0-4096.  The division by
// 7 is a multiply by 2^32 / 7 rounded up (613566757), exact below 2^32 / 3
// and so for the lifted day counts here, all below 2^21.
constexpr unsigned weekday_4k(int64_t n)
{
	uint32_t u = (uint32_t)(n + mon_align + y0_lift);  // 115253-1611652
	uint32_t q = (uint32_t)(((uint64_t)u * 613566757U) >> 32);  // u / 7, product < 2^50
	return u - 7U * q + 1U;  // u - 7 q: 0-6
}

// Calendar date of day count n, a day of the years 1-4095.
constexpr civil civil_from_days_4k(int64_t n)
{
	unsigned y = year_of_days_4k(n);  // 1-4095
	year_facts f = facts_of_year(y);
	unsigned md = detail::yday_rows.md[f.row / 2U + (unsigned)((int32_t)n - f.jan00)];  // index 1-365 or 513-878
	return {(int)y, md >> 6, md & 63U};
}

namespace detail {
constexpr bool mar_mon_days_ok()
{
	for (unsigned m = 0; m < 16U; m++) {
		unsigned mm = m + 12U * (m <= 2U);
		if (mar_mon_days[m] != (979U * mm - 2919U) / 32U) {
			return false;
		}
	}
	return true;
}
static_assert(mar_mon_days_ok());
}  // namespace detail

// Known facts the rest of the library builds on.
static_assert(days_from_civil(1601, 1, 1) == 1);
static_assert(detail::era_day0 == 3506633 && days_from_civil(0, 1, 1) == -584753 &&
	days_from_civil(0, 12, 31) == -584388 && days_from_civil(65535, 12, 31) == 23351778);
static_assert(days_from_civil(1970, 1, 1) == 134775);
static_assert(days_from_civil(4094, 5, 4) == 910674);
static_assert(days_from_yd(1970, 1) == 134775);
static_assert(days_from_civil(0, 1, 0) > -7 * 100000 + mon_align);
static_assert(weekday_from_y0(days_from_civil(0, 1, 1)) == weekday(days_from_civil(0, 1, 1)));
static_assert(weekday(1) == 1);		// 1601-01-01, a Monday
static_assert(weekday(134775) == 4);	// 1970-01-01, a Thursday
static_assert(weekday(910674) == 2);	// 4094-05-04, a Tuesday
static_assert(jan01_wday(1601) == 1 && jan01_wday(1970) == 4 && jan01_wday(2000) == 6);
static_assert(civil_from_days(910674).y == 4094 && civil_from_days(910674).m == 5 &&
	      civil_from_days(910674).d == 4);
static_assert(civil_from_days(1).y == 1601 && civil_from_days(0).y == 1600 &&
	      civil_from_days(0).m == 12 && civil_from_days(0).d == 31);
static_assert(civil_from_days(days_from_civil(0, 1, 1)).y == 0 &&
	      civil_from_days(days_from_civil(65535, 12, 31)).d == 31);
static_assert(is_leap(2000) && !is_leap(1900) && is_leap(2024) && !is_leap(2023));
static_assert(month_days(2024, 2) == 29 && month_days(2100, 2) == 28);
static_assert(floor_div(INT64_MIN, 7) == INT64_MIN / 7 - 1 && floor_mod(INT64_MIN, 7) == 6);
static_assert(floor_div(-1, 7) == -1 && floor_div(-7, 7) == -1 && floor_mod(-8, 7) == 6 && floor_mod(-1, 7) == 6 && floor_div(7, 7) == 1);
static_assert(add_bdays(5, 1) == 8 && add_bdays(6, 1) == 8 && add_bdays(6, -1) == 5);
static_assert(month_bdays(2024, 2) == 21 && iso_weeks(jan01_wday(2020), 2020) == 53);

}  // namespace cal

#endif
