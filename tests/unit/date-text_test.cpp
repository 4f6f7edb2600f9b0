// Dates as text: reading and printing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "date-core-internal.h"
#include "date-text-internal.h"
#include <kalvo/dur-text.h>
#include <kalvo/dt-core.h>

#include "calendar-facts.h"
#include "format-mix.h"
#include "sweep.h"

namespace {

using namespace std::chrono;

// Prints d with fmt into a 256-byte stack buffer and builds the string from the count dt_strfd
// returns, so tests compare the printed length as well as the bytes. A null fmt is passed through,
// which makes dt_strfd print by the encoding's default format.
std::string strfd(const char *fmt, dt_date_t d)
{
	char buf[256];
	const size_t n = dt_strfd(buf, sizeof buf, fmt, d);
	return std::string(buf, n);
}

// Packs the three fields into a DT_YMD value without checking them, so tests can build dates such
// as 2012-03-04 or year 987 directly.
dt_date_t ymd(unsigned y, unsigned m, unsigned d)
{
	return dt_make_date(DT_YMD, dt_make_ymd(y, m, d));
}

// Daisy of a civil date from std::chrono: days since 1600-12-31.
dt_daisy_t daisy_of(year_month_day ymd)
{
	// The difference of two sys_days is a day count, so 1601-01-01 gives 1, matching DT_DAISY
	// payload 1 printing as 1601-01-01 in Printing, and 4095-12-31 is checked against DT_DAISY_MAX
	// below.
	return (dt_daisy_t)(sys_days(ymd) - sys_days(year(1600) / December / 31)).count();
}

// A heap copy of exactly N bytes of S (no terminator when N == strlen), so
// that the sanitizer catches any read past it.
std::unique_ptr<char[]> exact(const char *s, size_t n)
{
	// The buffer holds n + 1 bytes with '\0' at index n, so the reader sees only the first n bytes
	// of s; e.g. exact("2012-03-04", 4) is "2012".
	std::unique_ptr<char[]> p(new char[n + 1]);
	memcpy(p.get(), s, n);
	p[n] = '\0';
	return p;
}

// Only the date part of the base is set, to 15 June of y; the rest stays zero. Two-digit years
// read by %y and %_y are placed in windows around this base, as YearWindowsFollowTheBase checks.
void set_base_year(unsigned y)
{
	dt_dt_t b{};
	b.d = ymd(y, 6, 15);
	dt_set_base(b);
}

// Each test starts with base year 2024, so one test changing the base cannot leak into the next;
// the %y and %_y cases in Formats rely on this.
class DateText : public ::testing::Test {
protected:
	void SetUp() override { set_base_year(2024); }
};

// ---------------------------------------------------------------------------
// Standard shapes

struct std_case {
	const char *text;
	// A null printed value marks a text that must be rejected; the remaining fields are then zero.
	const char *printed;	// by the encoding's default format; null: no date
	dt_dtyp_t typ;
	// Bytes the reader consumed; trailing text such as " rest" is not counted, and a rejected text
	// consumes 0.
	size_t end;
	// Whether the result carries the flag for a field that was clamped, e.g. 2012-02-30 reads as
	// 2012-02-29 with the flag set.
	bool fix;
};

TEST_F(DateText, StandardShapes)
{
	// A fifth weekday the month lacks prints as the fourth (2012-03-05-03 gives 2012-03-04-03,
	// since March 2012 has four Wednesdays) but is not flagged, unlike the clamped day-of-month
	// cases. Day 366 of the common year 2011 prints as 365, also unflagged.
	const std_case cases[] = {
		{"2012-03-04", "2012-03-04", DT_YMD, 10, false},
		{"2012-03-04 rest", "2012-03-04", DT_YMD, 10, false},
		{"2012-02-30", "2012-02-29", DT_YMD, 10, true},
		{"2012-03", "2012-03-00", DT_YMD, 7, false},
		{"2012-03-05-03", "2012-03-04-03", DT_YMCW, 13, false},
		{"2012-03-05-05", "2012-03-05-05", DT_YMCW, 13, false},
		{"2012-03-01-07", "2012-03-01-07", DT_YMCW, 13, false},
		{"2012-03-04b", "2012-03-04b", DT_BIZDA, 11, false},
		{"2012-03-04B", "2012-03-04B", DT_BIZDA, 11, false},
		{"2012-02-30b", "2012-02-21b", DT_BIZDA, 11, true},
		{"2012-W09-7", "2012-W09-7", DT_YWD, 10, false},
		/* a week without a weekday prints as its Thursday */
		{"2012-W09", "2012-W09-4", DT_YWD, 8, false},
		{"2012-W09 x", "2012-W09-4", DT_YWD, 8, false},
		{"2012-064", "2012-064", DT_YD, 8, false},
		{"2011-366", "2011-365", DT_YD, 8, false},
		{"4095-12-31", "4095-12-31", DT_YMD, 10, false},
		{"1600-01-01", nullptr, DT_UNK, 0, false},
		{"4096-01-01", nullptr, DT_UNK, 0, false},
		{"2012-W01x", nullptr, DT_UNK, 0, false},
		{"2012-W54-1", nullptr, DT_UNK, 0, false},
		{"2012-W01-8", nullptr, DT_UNK, 0, false},
		{"2012-03-06-03", nullptr, DT_UNK, 0, false},
		{"2012-03-05-08", nullptr, DT_UNK, 0, false},
		{"2012-03-32", nullptr, DT_UNK, 0, false},
		{"2012-367", nullptr, DT_UNK, 0, false},
		{"2012-13", nullptr, DT_UNK, 0, false},
		{"2012-03b", nullptr, DT_UNK, 0, false},
		{"2012-064B", nullptr, DT_UNK, 0, false},
		{"2012-99-01", nullptr, DT_UNK, 0, false},
		{"2012-13-01b", nullptr, DT_UNK, 0, false},
		{"2012", nullptr, DT_UNK, 0, false},
		{"", nullptr, DT_UNK, 0, false},
		{"x2012-03-04", nullptr, DT_UNK, 0, false},
	};
	for (const std_case &c : cases) {
		SCOPED_TRACE(c.text);
		const char *end = nullptr;
		// With a null format the reader guesses the encoding from the shape of the text and
		// reports through end how far it read.
		const dt_date_t d = dt_strpd(c.text, nullptr, &end);
		EXPECT_EQ(dt_date_typ(d), c.typ);
		EXPECT_EQ((size_t)(end - c.text), c.end);
		if (c.printed != nullptr) {
			EXPECT_EQ(strfd(nullptr, d), c.printed);
			// Checked only for accepted texts, since a rejected text yields the zero value, which
			// has no flags.
			EXPECT_EQ(dt_date_fix_p(d) != 0, c.fix);
		} else {
			// Every rejected shape yields the zero value.
			EXPECT_EQ(d, 0U);
		}
	}
}

TEST_F(DateText, StandardShapeFields)
{
	// a month beyond the year is kept with day 0 and flagged
	dt_date_t d = dt_strpd("2012-13-01", nullptr, nullptr);
	// With a null format, "2012-13-01" is accepted with month 13 and day 0 and flagged. The same
	// text is rejected with "%Y-%m-%d" in Formats, and "2012-13-01b" is rejected as a shape.
	ASSERT_EQ(dt_date_typ(d), DT_YMD);
	EXPECT_EQ(dt_ymd_m(dt_date_payload(d)), 13U);
	EXPECT_EQ(dt_ymd_d(dt_date_payload(d)), 0U);
	EXPECT_TRUE(dt_date_fix_p(d));

	d = dt_strpd("2012-W01", nullptr, nullptr);
	ASSERT_EQ(dt_date_typ(d), DT_YWD);
	// A week given without a weekday keeps its week number, 1, in the c field; it prints with
	// weekday 4 in StandardShapes.
	EXPECT_EQ(dt_ywd_c(dt_date_payload(d)), 1U);

	d = dt_strpd("2012-03-04B", nullptr, nullptr);
	// A capital B reads as counting before, with the day number 4 kept in the payload.
	EXPECT_EQ(dt_bizda_ab(dt_date_param(d)), DT_BIZDA_BEFORE);
	EXPECT_EQ(dt_bizda_bd(dt_date_payload(d)), 4U);
}

// ---------------------------------------------------------------------------
// Formats

struct fmt_case {
	const char *text;
	const char *fmt;
	// A null printed value means the read must fail and leave end at the start of the text.
	const char *printed;	// "%F" of the result (or the default for non-ymd)
	size_t end;
};

TEST_F(DateText, Formats)
{
	// The %y window for base 2024 runs 1974..2073, so 73 reads as 2073 and 74 as 1974. The %_y
	// window runs base..base+9, so 3 reads as 2033 and 4 as 2024. %Q and %q set the first month of
	// the quarter (Q3 gives month 07). %x matches a literal '%'. "%Y-%m-%db" reads a text with no
	// b as a bizda date, and a leading blank before %d is accepted.
	const fmt_case cases[] = {
		{"2012-03-04", "%F", "2012-03-04", 10},
		{"2012-03-04", "ymd", "2012-03-04", 10},
		{"2012-03-04", "YMD", "2012-03-04", 10},
		{"2012-03-04", "%Y-%m-%d", "2012-03-04", 10},
		{"2012-03", "%Y-%m-%d", "2012-03-00", 7},
		{"2012-13-01", "%Y-%m-%d", nullptr, 0},
		{"12-03-04", "%y-%m-%d", "2012-03-04", 8},
		{"80-03-04", "%y-%m-%d", "1980-03-04", 8},
		{"73-03-04", "%y-%m-%d", "2073-03-04", 8},
		{"74-03-04", "%y-%m-%d", "1974-03-04", 8},
		{"3-03-04", "%_y-%m-%d", "2033-03-04", 7},
		{"4-03-04", "%_y-%m-%d", "2024-03-04", 7},
		{"1st March 2012", "%dth %B %Y", "2012-03-01", 14},
		{"March 1st, 2012", "%B %dth, %Y", "2012-03-01", 15},
		{"22nd mar 2012", "%dth %b %Y", "2012-03-22", 13},
		{"Sunday 04 Mar 2012", "%A %d %b %Y", "2012-03-04", 18},
		{"H 2012", "%_b %Y", "2012-03-00", 6},
		{"MMXII-III-IV", "%OY-%Om-%Od", "2012-03-04", 12},
		{"XII-III-IV", "%Oy-%Om-%Od", "2012-03-04", 10},
		{"LXX-I-I", "%Oy-%Om-%Od", "1970-01-01", 7},
		{"V-I-I", "%O_y-%Om-%Od", "2015-01-01", 5},
		{" 4.03.2012", "%d.%m.%Y", "2012-03-04", 10},
		{"2012-064", "%Y-%j", "2012-064", 8},
		{"2012-064", "yd", "2012-064", 8},
		{"2012-Q3", "%Y-%Q", "2012-07-00", 7},
		{"2012-3", "%Y-%q", "2012-07-00", 6},
		{"2012-03-05-03", "%Y-%m-%c-%w", "2012-03-04-03", 13},
		{"2012-03-05-03", "ymcw", "2012-03-04-03", 13},
		{"2012-04-05-05", "%Y-%m-%c-%w", "2012-04-04-05", 13},
		{"2012-03-05-05", "%Y-%m-%c-%w", "2012-03-05-05", 13},
		{"2012-03-04B", "%Y-%m-%db", "2012-03-04B", 11},
		{"2012-03-04b", "%Y-%m-%db", "2012-03-04b", 11},
		{"2012-03-04", "%Y-%m-%db", "2012-03-04b", 10},
		{"2012-03-04b", "bizda", "2012-03-04b", 11},
		{"2012-W09-7", "ywd", "2012-W09-7", 10},
		{"2012-W09-7", "%G-W%V-%u", "2012-W09-7", 10},
		{"2012 09 1", "%Y %W %w", "2012-W09-1", 9},
		{"100%2012", "100%%%Y", "2012-00-00", 8},
		{"2012\t03", "%Y%t%m", "2012-03-00", 7},
		{"2012\n03", "%Y%n%m", "2012-03-00", 7},
		{"2012-03-04", "%Y-%m-%x", nullptr, 0},
		{"2012-03-%", "%Y-%m-%x", "2012-03-00", 9},
		{"2012x03", "%Y-%m", nullptr, 0},
		{"2012-03-04", "%H", nullptr, 0},
		{"2012-03-04", "", nullptr, 0},
		{"", "%F", nullptr, 0},
		{"2012-2-3", "julian", nullptr, 0},
		{"sexy", "sexy", nullptr, 0},
		{"Funday 2012", "%A %Y", nullptr, 0},
		{"2012-Q5", "%Y-%Q", nullptr, 0},
		{"2012-q1", "%Y-%Q", nullptr, 0},
		{"2012-03-1", "%Y-%m-%q", nullptr, 0},
	};
	for (const fmt_case &c : cases) {
		SCOPED_TRACE(std::string(c.text) + " | " + c.fmt);
		const char *end = nullptr;
		const dt_date_t d = dt_strpd(c.text, c.fmt, &end);
		// A failed read leaves end exactly at the start, not at the point where matching stopped.
		if (c.printed == nullptr) {
			EXPECT_EQ(d, 0U);
			EXPECT_EQ(end, c.text);
			continue;
		}
		// Printing by default shows the result in its own encoding, which is how YD, YMCW, YWD and
		// bizda results appear in the printed column.
		EXPECT_EQ(strfd(nullptr, d), c.printed);
		EXPECT_EQ((size_t)(end - c.text), c.end);
	}
}

// With base 1999, the %y window becomes 1949..2048 (48 gives 2048, 49 gives 1949), and the %_y
// window becomes 1999..2008 (8 gives 2008, 9 gives 1999).
TEST_F(DateText, YearWindowsFollowTheBase)
{
	set_base_year(1999);
	EXPECT_EQ(strfd(nullptr, dt_strpd("48-01-01", "%y-%m-%d", nullptr)), "2048-01-01");
	EXPECT_EQ(strfd(nullptr, dt_strpd("49-01-01", "%y-%m-%d", nullptr)), "1949-01-01");
	EXPECT_EQ(strfd(nullptr, dt_strpd("8", "%_y", nullptr)), "2008-00-00");
	EXPECT_EQ(strfd(nullptr, dt_strpd("9", "%_y", nullptr)), "1999-00-00");
}

// ---------------------------------------------------------------------------
// Printing

struct print_case {
	dt_date_t d;
	const char *fmt;
	const char *out;
};

// Among the cases below: time specifiers (%H %M %s %Z) print nothing while the literals around
// them stay. %w prints Sunday as 07. %C is the week of the year counted from 1 January, (64 + 6) /
// 7 = 10 for day 064. %db counts business days from the month's start: 2012-03-05 is the 3rd (1,
// 2, 5 March). %dB counts those left after it: 6-9, 12-16, 19-23 and 26-30 make 19. A Saturday
// prints an empty %db.
TEST_F(DateText, Printing)
{
	const dt_date_t d0304 = ymd(2012, 3, 4);
	const dt_date_t bizda4b = dt_strpd("2012-03-04b", nullptr, nullptr);
	// "04B" denotes 2012-03-26, the Monday with four business days (27-30) after it in March.
	const dt_date_t bizda4e = dt_strpd("2012-03-04B", nullptr, nullptr);
	const print_case cases[] = {
		{d0304, nullptr, "2012-03-04"},
		{d0304, "%d/%m/%y", "04/03/12"},
		{d0304, "%-d.%-m.", "4.3."},
		{d0304, "% d|%0d|%_y", " 4|04|2"},
		{d0304, "%dth", "4th"},
		{ymd(2012, 3, 1), "%dth", "1st"},
		{ymd(2012, 3, 2), "%dth of %B", "2nd of March"},
		{ymd(2012, 3, 23), "%dth", "23rd"},
		{ymd(2012, 3, 11), "%dth", "11th"},
		{ymd(987, 3, 11), "%Y|% Y|%-Y", "0987| 987|987"},
		{d0304, "%a %A %_a %b %B %_b %h", "Sun Sunday S Mar March H Mar"},
		{d0304, "%w %u %-w % w", "07 7 7  7"},
		{d0304, "%c %U %W %V %C", "01 10 09 09 10"},
		{d0304, "%q %Q", "01 Q1"},
		{ymd(2012, 8, 1), "%q %Q", "03 Q3"},
		{d0304, "%OY-%Om-%Od %Oc %Oy %O_y", "MMXII-III-IV I XII II"},
		{d0304, "%j %D", "064 064"},
		{ymd(2012, 3, 5), "%db %dB", "03b 19B"},
		{ymd(2012, 3, 3), "[%db]", "[]"},
		{d0304, "%% %t %n %x", "% \t \n %"},
		{d0304, "%H:%M %s %Z", ":  "},
		{d0304, "ywd", "2012-W09-7"},
		{d0304, "yd", "2012-064"},
		{d0304, "ymcw", "2012-03-01-07"},
		{d0304, "YMCW", "2012-03-01-07"},
		{d0304, "daisy", "2012-03-04"},
		{d0304, "sexy", "sexy"},
		{d0304, "unknown", "unknown"},
		{ymd(2012, 3, 2), "bizda", "2012-03-02b"},
		{d0304, "bizda", ""},
		{d0304, "bizsi", ""},
		{d0304, "julian", "2455990.500000"},
		{d0304, "lilian", "156831"},
		{d0304, "matlab", "734932"},
		{dt_dconv(DT_JDN, d0304), "%F", "2012-03-04"},
		{dt_dconv(DT_LDN, d0304), "%F %a", "2012-03-04 Sun"},
		{dt_dconv(DT_MDN, d0304), "ymd", "2012-03-04"},
		{bizda4b, "%F %a %j %jb", "2012-03-06 Tue 066 047b"},
		{bizda4e, "%F %a %db %dth", "2012-03-26 Mon 04B 26th"},
		{bizda4e, "%j %jb", "086 "},
		{bizda4b, "ymd", "2012-03-06"},
		{bizda4e, "bizda", "2012-03-04B"},
		{dt_dconv(DT_BIZDA, d0304), nullptr, ""},
		{dt_make_date(DT_BIZDA, 0), "%F", ""},
		{dt_make_date(DT_BIZSI, 12), nullptr, ""},
		{dt_strpd("2012-W09-7", nullptr, nullptr), "%F %G %Y %j %c %d", "2012-03-04 2012 2012 064 01 04"},
		{dt_strpd("2015-W01-1", nullptr, nullptr), "%F %G %Y %g %rY", "2014-12-29 2015 2014 15 2015"},
		{dt_strpd("2012-064", nullptr, nullptr), "%F %d %D %m %j", "2012-03-04 04 064 03 064"},
		{dt_strpd("2012-03-05-03", nullptr, nullptr), "%F %q", "2012-03-28 01"},
		{ymd(2010, 1, 2), "%G %g %V %rY", "2009 09 53 2009"},
		{dt_make_date(DT_DAISY, 1), nullptr, "1601-01-01"},
		{dt_make_date(DT_DAISY, 0), nullptr, ""},
		{dt_make_date(DT_JDN, 0), nullptr, ""},
	};
	// The trace names the format because several cases share the same date.
	for (const print_case &c : cases) {
		SCOPED_TRACE(c.fmt ? c.fmt : "(null)");
		EXPECT_EQ(strfd(c.fmt, c.d), c.out);
	}
}

// The reference names come from the C library's strftime under the program's current locale. Each
// month's first day supplies one month name and one weekday name.
TEST_F(DateText, NamesComeFromTheOutputTables)
{
	for (unsigned m = 1; m <= 12; m++) {
		const dt_date_t d = ymd(2012, m, 1);
		char want[64];
		struct tm tm {};
		// tm_year counts from 1900, so 112 is 2012; tm_wday takes chrono's C encoding, in which
		// Sunday is 0.
		tm.tm_year = 112;
		tm.tm_mon = (int)m - 1;
		tm.tm_mday = 1;
		tm.tm_wday = (int)(weekday(sys_days(year(2012) / (int)m / 1)).c_encoding());
		strftime(want, sizeof want, "%b %B %a %A", &tm);
		EXPECT_EQ(strfd("%b %B %a %A", d), want);
	}
}

// Every day of years starting on each weekday, leap or not, against the C
// library and std::chrono.
TEST_F(DateText, FieldsAgreeWithCAndChrono)
{
	// 2001..2028 covers every weekday of 1 January, leap and common
	for (int y = 2001; y <= 2028; y++) {
		// Walks each day of the year through chrono, so month lengths and leap days come from the
		// standard library rather than from the code under test.
		for (sys_days sd = sys_days(year(y) / January / 1);
		     sd <= sys_days(year(y) / December / 31); sd += days(1)) {
			const year_month_day c(sd);
			const unsigned m = (unsigned)c.month(), dd = (unsigned)c.day();
			const dt_date_t d = ymd((unsigned)y, m, dd);
			const int yday = (int)(sd - sys_days(year(y) / January / 1)).count() + 1;
			struct tm tm {};
			tm.tm_year = y - 1900;
			tm.tm_mon = (int)m - 1;
			tm.tm_mday = (int)dd;
			// strftime needs tm_yday (zero-based) and tm_wday to derive %j, %U, %W, %V and %G; the
			// other tm fields stay zero.
			tm.tm_yday = yday - 1;
			tm.tm_wday = (int)weekday(sd).c_encoding();
			char want[128];
			strftime(want, sizeof want, "%a %b %d %j %U %W %V %G %u %y %g", &tm);
			ASSERT_EQ(strfd("%a %b %d %j %U %W %V %G %u %y %g", d), want) << y << "-" << m << "-" << dd;
			char own[64];
			// %w is "0" plus the ISO weekday (Sunday 7), so it is always two digits. %C is (yday +
			// 6) / 7. %c is the weekday's occurrence in the month, (dd - 1) / 7 + 1, e.g. day 29
			// gives 5.
			snprintf(own, sizeof own, "0%u %02d %02u", weekday(sd).iso_encoding(),
				 (yday + 6) / 7, (dd - 1) / 7 + 1);
			ASSERT_EQ(strfd("%w %C %c", d), own);
		}
	}
}

// Every day of the range (every N-th of a sweep step, see sweep.h) in every
// encoding prints with its default format and reads back as the same day.
TEST_F(DateText, RoundTripEveryDay)
{
	// Business days are left out here because weekend days have no bizda form; they are handled by
	// name below.
	const dt_dtyp_t encs[] = {DT_YMD, DT_YMCW, DT_YWD, DT_YD, DT_DAISY};
	char buf[64];
	// The step comes from sweep.h, so the loop need not land exactly on DT_DAISY_MAX; the ends of
	// the range are checked separately below.
	for (dt_daisy_t n = DT_DAISY_MIN; n <= DT_DAISY_MAX; n += static_cast<dt_daisy_t>(sweep_step())) {
		const dt_date_t day = dt_make_date(DT_DAISY, n);
		for (dt_dtyp_t e : encs) {
			const dt_date_t d = dt_dconv(e, day);
			// Prints by the encoding's default format and reads back with a null format, so the
			// shape guess must recover a day equal to n whatever the encoding.
			dt_strfd(buf, sizeof buf, nullptr, d);
			const dt_date_t back = dt_strpd(buf, nullptr, nullptr);
			ASSERT_EQ(dt_conv_to_daisy(back), n) << buf << " enc " << e;
		}
		// business days, through the conversion by name
		if (dt_strfd(buf, sizeof buf, "bizda", day) > 0) {
			const dt_date_t back = dt_strpd(buf, "bizda", nullptr);
			ASSERT_EQ(dt_conv_to_daisy(back), n) << buf;
		} else {
			// The empty print must come from a weekend day, i.e. a weekday value at or above
			// DT_SATURDAY.
			ASSERT_GE(dt_get_wday(day), DT_SATURDAY);
		}
	}
	// the calendar facts of the ends of the range
	EXPECT_EQ(strfd(nullptr, dt_dconv(DT_YMD, dt_make_date(DT_DAISY, DT_DAISY_MIN))), "1601-01-01");
	EXPECT_EQ(strfd(nullptr, dt_dconv(DT_YMD, dt_make_date(DT_DAISY, DT_DAISY_MAX))), "4095-12-31");
	// Confirms the range's upper constant against chrono's day count, independently of the
	// library's own conversion.
	EXPECT_EQ(daisy_of(year(4095) / December / 31), DT_DAISY_MAX);
}

// Exact truncation: every buffer size from 0 to the full length.
TEST_F(DateText, PrintingTruncates)
{
	const char *fmts[] = {"%Y-%m-%d %A %B", "%a %j %U %V %G %u %w %y %C %q %Q %%", "%OY/%Om/%Od",
			      "abc", "%db|%dB", "julian", "%dth|%Ocrd", nullptr};
	const dt_date_t d = ymd(2012, 3, 4);
	for (const char *f : fmts) {
		const std::string full = strfd(f, d);
		// Sizes go one past the full length, so the case where the text just fits with its
		// terminator is covered.
		for (size_t bsz = 0; bsz <= full.size() + 1; bsz++) {
			SCOPED_TRACE(std::string(f ? f : "(null)") + " size " + std::to_string(bsz));
			// Size 0 passes a null buffer, checking that dt_strfd writes nothing then; the 1-byte
			// allocation only keeps buf.get() valid for the comparison.
			std::unique_ptr<char[]> buf(new char[bsz ? bsz : 1]);
			const size_t n = dt_strfd(bsz ? buf.get() : nullptr, bsz, f, d);
			ASSERT_LE(n, bsz);
			// Whatever is written must be a prefix of the full output.
			EXPECT_EQ(std::string(buf.get(), n), full.substr(0, n));
			if (f == nullptr) {
				// "%F" prints whole or not at all
				EXPECT_EQ(n, bsz >= 10 ? 10U : 0U);
				continue;
			}
			// Every other format is cut byte-exactly at the buffer size, and a terminator follows
			// whenever room remains.
			EXPECT_EQ(n, std::min(bsz, full.size()));
			if (n < bsz) {
				EXPECT_EQ(buf[n], '\0');
			}
		}
	}
	char five[5] = "xxxx";
	// Five bytes cannot hold the 10 characters of "%F", so nothing is printed but buf[0] is still
	// set to '\0'.
	EXPECT_EQ(dt_strfd(five, 5, "%F", d), 0U);
	EXPECT_EQ(five[0], '\0');
	EXPECT_EQ(dt_strfd(five, 0, "%F", d), 0U);
}

// Readers on text cut at every position, garbage and long digit runs never
// read past the text.
TEST_F(DateText, ReadersStayInsideTheText)
{
	const char *texts[] = {"2012-03-04", "2012-03-05-03", "2012-W09-7", "2012-064", "2012-03-04B",
			       "1st March 2012", "MMXII-III-IV", "Sunday"};
	const char *fmts[] = {nullptr, "%F", "%Y-%m-%d", "%dth %B %Y", "%OY-%Om-%Od", "%A", "%Y-%m-%db",
			      "ymcw", "%"};
	for (const char *t : texts) {
		// Every prefix, including the empty one, is read through an exact-size heap copy, so a
		// read past n bytes hits the terminator or the end of the allocation.
		for (size_t n = 0; n <= strlen(t); n++) {
			const auto cut = exact(t, n);
			for (const char *f : fmts) {
				const char *end = nullptr;
				const dt_date_t d = dt_strpd(cut.get(), f, &end);
				// A result must end within the cut text, and a zero result must leave end at the
				// start.
				ASSERT_GE(end, cut.get());
				ASSERT_LE(end, cut.get() + n);
				if (d == 0U) {
					ASSERT_EQ(end, cut.get());
				}
			}
		}
	}
	// A 200-digit run checks that number reading stops without overflowing or running on.
	const std::string longrun(200, '9');
	const char *garbage[] = {"-", "--", "-1-2-3", "2012-W", "2012-W-", "2012--3", "\xff\xfe",
				 longrun.c_str()};
	for (const char *g : garbage) {
		for (const char *f : fmts) {
			const char *end = nullptr;
			EXPECT_EQ(dt_strpd(g, f, &end), 0U) << g;
			EXPECT_EQ(end, g);
		}
	}
	// dangling "%" in the format
	const char *dangling[] = {"%", "%Y-%", "%Y-%0", "%Y-% -_"};
	for (const char *f : dangling) {
		const char *text = "2012-";
		const char *end = nullptr;
		const dt_date_t d = dt_strpd(text, f, &end);
		// A format ending in a lone "%" or in dangling flags must either fail cleanly or stop
		// within the five bytes of "2012-".
		EXPECT_TRUE(d == 0U ? end == text : end <= text + 5);
		char buf[32];
		// The bound the test holds: at most the format's length plus four bytes.
		EXPECT_LE(dt_strfd(buf, sizeof buf, f, ymd(2012, 3, 4)), strlen(f) + 4);
	}
	// Null text is rejected with a zero result, and a null end pointer is accepted.
	EXPECT_EQ(dt_strpd(nullptr, nullptr, nullptr), 0U);
}

// Any 64-bit value, valid date or not, prints without a fault and within
// the buffer, in every encoding's format and by every specifier.
TEST_F(DateText, ArbitraryValuesPrintSafely)
{
	const char *fmts[] = {nullptr, "%F %Y %y %_y %G %g %m %d %db %dB %j %jb %D %c %w %u %U %W %V %C",
			      "%q %Q %a %A %_a %b %B %_b %OY %Oy %Om %Od %Oc %dth %%", "ymd", "ymcw",
			      "bizda", "ywd", "yd", "daisy", "bizsi", "julian", "lilian", "matlab"};
	// Xorshift steps (13, 7, 17) from a fixed nonzero seed give the same 100000 values on each
	// run.
	uint64_t x = 0x9E3779B97F4A7C15ULL;
	char buf[512];
	for (int i = 0; i < 100000; i++) {
		x ^= x << 13;
		x ^= x >> 7;
		x ^= x << 17;
		// keep the tag mostly within the encodings, flags and all
		const dt_date_t d = (x & ~(uint64_t)0xF) | (x % 11U);
		for (const char *f : fmts) {
			const size_t n = dt_strfd(buf, sizeof buf, f, d);
			// Also requires strlen(buf) == n: a terminator sits at n and no zero byte is printed
			// before it.
			ASSERT_LT(n, sizeof buf);
			ASSERT_EQ(strlen(buf), n);
		}
	}
}

// Random text over the characters the readers care about never leads them
// past the text.
TEST_F(DateText, RandomTextStaysInside)
{
	static const char alphabet[] = "0123456789--WbBdmoqyhsn/rMarSunIVX% \t";
	const char *fmts[] = {nullptr, "%F", "%Y-%m-%d", "%y%_y%q%Q", "%a %A %b %B %_a %_b",
			      "%dth %jb %c %w %U", "%OY %Om %Od %Oc", "ymcw"};
	uint64_t x = 0x2545F4914F6CDD1DULL;
	for (int i = 0; i < 30000; i++) {
		char text[32];
		x ^= x << 13;
		x ^= x >> 7;
		x ^= x << 17;
		// Lengths 0..23 fit text[32]; exact() supplies the terminator, so text itself is never
		// terminated.
		const size_t n = x % 24U;
		for (size_t k = 0; k < n; k++) {
			// Each position takes a byte of x selected by k % 8 plus an offset k * 5, modulo the
			// alphabet length without its terminator.
			text[k] = alphabet[((x >> (k % 8 * 8)) + k * 5) % (sizeof alphabet - 1)];
		}
		const auto cut = exact(text, n);
		for (const char *f : fmts) {
			const char *end = nullptr;
			const dt_date_t d = dt_strpd(cut.get(), f, &end);
			// Stricter than ReadersStayInsideTheText: an accepted read must also consume at least
			// one byte.
			ASSERT_TRUE(d == 0U ? end == cut.get() : end > cut.get() && end <= cut.get() + n);
		}
		const char *end = nullptr;
		(void)dt_strpdtdur(cut.get(), &end);
		ASSERT_TRUE(end >= cut.get() && end <= cut.get() + n);
	}
}

// The everyday "YYYY-MM-DD" shortcut of dt_strpd gives the date and end
// the shape reader and type guess give, in range or not (months and days
// 00-99, any year) and whatever follows the shape.
TEST_F(DateText, EverydayShapeReadsAsTheShapeReader)
{
	static const char *const tails[] = {"", "T10:37:13", " x", "-", "b", "B", "0", "th", "\t1", "+01"};
	std::mt19937 gen(20120301);
	int dates = 0;
	for (int i = 0; i < 40000; i++) {
		char text[40];
		const int y = std::uniform_int_distribution<int>(0, 9999)(gen);
		// One iteration in four draws months 00-99 and another draws days 00-99; otherwise they
		// stay near the valid range (months to 13, days to 32). Years 0-9999 reach well past both
		// ends of the date range.
		const int m = std::uniform_int_distribution<int>(0, i % 4 == 0 ? 99 : 13)(gen);
		const int d = std::uniform_int_distribution<int>(0, i % 4 == 1 ? 99 : 32)(gen);
		const char *tail = tails[std::uniform_int_distribution<size_t>(0, std::size(tails) - 1)(gen)];
		std::snprintf(text, sizeof text, "%04d-%02d-%02d%s", y, m, d, tail);

		const char *fast_end = nullptr;
		const dt_date_t fast = dt_strpd(text, nullptr, &fast_end);
		strpd_card_t card{};
		const char *end = text;
		// __strpd_std fills the card and returns 0 on success, and __guess_dtyp turns the card
		// into a date; a failure counts as the zero value.
		const dt_date_t walk = __strpd_std(&card, text, &end) == 0 ? __guess_dtyp(&card) : 0U;
		ASSERT_EQ(fast, walk) << text;
		// The shortcut must report the walk's end on success, and the start of the text on
		// failure.
		ASSERT_EQ(fast_end, walk != 0U ? end : text) << text;
		dates += fast != 0U;
	}
	// texts that read and texts that do not both came up often
	EXPECT_GT(dates, 4000);
	EXPECT_LT(dates, 36000);
}

TEST(DateTextNames, SpecialNames)
{
	// Names match case-insensitively and only as whole words ("ymdx" and "matlabx" give 0); jdn
	// and julian share code 8, and so do the ldn/lilian and mdn/matlab pairs.
	const struct {
		const char *name;
		int enc;
	} cases[] = {
		{"ymd", 1}, {"YmCw", 2}, {"bizda", 3}, {"ywd", 4}, {"YD", 5}, {"daisy", 6}, {"bizsi", 7},
		{"jdn", 8}, {"Julian", 8}, {"ldn", 9}, {"LILIAN", 9}, {"mdn", 10}, {"matlab", 10},
		{"sexy", 0}, {"y", 0}, {"ymdx", 0}, {"matlabx", 0}, {"", 0}, {"%F", 0},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(__trans_dfmt_special(c.name), c.enc) << c.name;
	}
	const char *f = "ywd";
	// For "ywd", the translation replaces the name with the encoding's default format ywd_dflt.
	EXPECT_EQ(__trans_dfmt(&f), 4);
	EXPECT_STREQ(f, ywd_dflt);
	f = "julian";
	EXPECT_EQ(__trans_dfmt(&f), 8);
	// "julian" returns its code, but the pointer still holds the name, because that encoding
	// prints a number rather than a format.
	EXPECT_STREQ(f, "julian");
	f = "%F";
	EXPECT_EQ(__trans_dfmt(&f), 0);
	f = nullptr;
	EXPECT_EQ(__trans_dfmt(&f), 0);
	// A null format gives 0 and stays null.
	EXPECT_EQ(f, nullptr);
}

// The walk of plain formats ("%F", "%Y", "%m", "%d" and literals) reads what
// the general walk reads, over printed and damaged text and formats mixing
// plain tokens with others.
TEST_F(DateText, PlainFormatsReadAsTheGeneralWalk)
{
	// "%F" appears twice to draw it more often; the pool mixes plain tokens with ones that force
	// the general walk.
	const std::vector<const char *> pool = {"%F", "%F", "%Y", "%m", "%d", "-", "/", " ", "T",
						"%Fth", "%db", "%dB", "%-d", "%j", "%y", "%%", "%t",
						"th", "b", "%"};
	FormatMix mix(20120229);
	// Texts come from printing a random date in the mixed format, and the reader lambda is run
	// once per walk, as picked by the plain argument.
	const int read = same_as_general_walk(
		mix, pool, 40000,
		[&mix](const char *fmt) {
			return strfd(fmt, ymd(1590U + (unsigned)mix.pick(2520), 1U + (unsigned)mix.pick(12),
					      1U + (unsigned)mix.pick(28)));
		},
		[](const char *text, const char *fmt, int plain) {
			strpd_card_t c{};
			const char *end = text;
			// A failing walk returns an empty vector. Otherwise the vector holds the bytes
			// consumed, the guessed type and the card's fields, so any difference between the
			// walks shows field by field.
			if (kalvo::strpd_fmt(&c, &end, fmt, plain) < 0) {
				return std::vector<int64_t>{};
			}
			return std::vector<int64_t>{end - text, (int64_t)__guess_dtyp(&c), c.y, c.m, c.d,
						    c.c, c.w, c.b, c.flags};
		});
	// texts that read and texts that do not both came up often
	EXPECT_GT(read, 2000);
	// As above, the bounds require many texts both to read and to fail.
	EXPECT_LT(read, 38000);
}

TEST(DateTextDifferential, EveryFormPrintsTheFieldsOfItsDay)
{
	// For each random day, calendar-facts.h computes the expected fields independently, and every
	// encoding of that day must print the same fields_text through fields_fmt.
	for (int64_t daisy : random_days(17, 3000)) {
		const Day x = facts(daisy);
		const std::string want = fields_text(x);
		for (const Form &f : day_forms(x)) {
			ASSERT_EQ(strfd(fields_fmt, f.d), want) << daisy << " as " << f.what;
		}
	}
}

TEST_F(DateText, PrintsTheDayAValueDenotes)
{
	// one month after 2012-01-31 is held as 2012-02-31 and prints as the
	// month's last day, in any format and through a calendar name
	const dt_date_t feb31 = dt_dadd(ymd(2012, 1, 31), dt_make_ddur(DT_DUR_MONTHS, 1));
	// Adding one month to 2012-01-31 keeps day 31 in the payload and sets no clamped day.
	EXPECT_EQ(dt_ymd_d(dt_date_payload(feb31)), 31U);
	// 2012-02-31 is printed as February's last day, the 29th, a Wednesday, day 060 of the leap
	// year.
	EXPECT_EQ(strfd("%F %a %j", feb31), "2012-02-29 Wed 060");
	EXPECT_EQ(strfd(nullptr, feb31), "2012-02-29");
	EXPECT_EQ(strfd("ywd", feb31), "2012-W09-3");
	// roman numerals for every encoding
	EXPECT_EQ(strfd("%OY-%Om-%Od %Oc", dt_strpd("2012-W09-4", nullptr, nullptr)), "MMXII-III-I I");
	// %Od on a business-day value prints the calendar day, 1 March, as I.
	EXPECT_EQ(strfd("%Od", dt_strpd("2012-03-01b", nullptr, nullptr)), "I");
	// ordinals are not padded, whatever the width or padding asked for
	const struct {
		dt_date_t d;
		const char *fmt, *out;
	} cases[] = {
		{ymd(2012, 3, 5), "%jth %0jth % jth %dth %0dth", "65th 65th 65th 5th 5th"},
		{ymd(2012, 1, 7), "%jth|%Dth|%cth|%uth|%wth|%mth|%Uth", "7th|7th|1st|6th|6th|1st|1st"},
		{ymd(2012, 4, 12), "%jth %dth %Vth", "103rd 12th 15th"},
		{ymd(987, 3, 11), "%Yth", "987th"},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(strfd(c.fmt, c.d), c.out) << c.fmt;
	}
}

}  // namespace
