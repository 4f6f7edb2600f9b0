// Datetime text: standard shapes, formats, day numbers, completion from the
// base, zone suffixes and printing.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "dt-text-internal.h"
#include "format-mix.h"
#include "calendar-facts.h"

namespace {

// Builds a year-month-day date from raw fields without checking them, so a day such as February 30
// reaches the printer as it stands; the Printing cases show such a value printed as 2012-02-29.
dt_date_t ymd(unsigned y, unsigned m, unsigned d)
{
	return dt_make_date(DT_YMD, dt_make_ymd(y, m, d));
}

// Joins a ymd date with a clock whose nanoseconds are zero; SetUp and most cases build their
// datetimes this way.
dt_dt_t ymdhms(unsigned y, unsigned mo, unsigned d, unsigned h, unsigned mi, unsigned s)
{
	return dt_make_dt(ymd(y, mo, d), dt_t_make(h, mi, s, 0));
}

// Prints into a 256-byte stack buffer and builds the string from the count dt_strfdt returns, so a
// print that yields nothing comes back as "" and the cases use "" as the expected text for it.
std::string strfdt(const char *fmt, dt_dt_t dt)
{
	char buf[256];
	return std::string(buf, dt_strfdt(buf, sizeof buf, fmt, dt));
}

// Copies exactly n bytes into a new heap block of n + 1 bytes and ends it with a NUL, so a reader
// that goes beyond the cut text leaves the block instead of finding more bytes of the original
// literal.
std::unique_ptr<char[]> exact(const char *s, size_t n)
{
	std::unique_ptr<char[]> p(new char[n + 1]);
	memcpy(p.get(), s, n);
	p[n] = '\0';
	return p;
}

// Before each test the base is set to 2012-03-04T01:02:03; fields that a partial text leaves open
// come from it, e.g. "Sun" read with "%a" gives the whole base and "30" read with "%M" gives
// 01:30:00.
class DtText : public ::testing::Test {
protected:
	void SetUp() override { dt_set_base(ymdhms(2012, 3, 4, 1, 2, 3)); }
};

// One read in the guessed default shape: text is the input, typ the expected kind, end the number
// of bytes consumed, and zone_fixed whether a zone suffix was taken.
struct std_case {
	const char *text;
	const char *printed;	// null format; null: failure
	dt_dttyp_t typ;
	size_t end;
	bool zone_fixed;
};

TEST_F(DtText, StandardShapes)
{
	// A clock that cannot be read leaves only the date consumed, e.g. "T25:00:00" ends at 10. Zone
	// offsets are folded into the printed time: "-0130" adds 1:30, so 05:06:07 becomes 06:36:07. A
	// half-written offset such as "+05:3" is not consumed, and end stays at 19.
	const std_case cases[] = {
		{"2012-03-04T05:06:07", "2012-03-04T05:06:07", DT_YMD, 19, false},
		{"2012-03-04 05:06", "2012-03-04T05:06:00", DT_YMD, 16, false},
		{"2012-03-04\t05:06:07 x", "2012-03-04T05:06:07", DT_YMD, 19, false},
		{"2012-03-04", "2012-03-04", DT_YMD, 10, false},
		{"2012-03-04T", "2012-03-04", DT_YMD, 10, false},
		{"2012-03-04Tx", "2012-03-04", DT_YMD, 10, false},
		{"2012-03-04T05", "2012-03-04", DT_YMD, 10, false},
		{"2012-03-04T24:00:00", "2012-03-04T24:00:00", DT_YMD, 19, false},
		{"2012-03-04T24:00:00.000", "2012-03-04T24:00:00", DT_YMD, 23, false},
		{"2012-03-04T24:00:01", "2012-03-04", DT_YMD, 10, false},
		{"2012-03-04T24:00:00.5", "2012-03-04", DT_YMD, 10, false},
		{"2012-03-04T25:00:00", "2012-03-04", DT_YMD, 10, false},
		{"2012-03-04T05:06:60", "2012-03-04T05:06:60", DT_YMD, 19, false},
		{"2012-03-04T05:06:07.123", "2012-03-04T05:06:07", DT_YMD, 23, false},
		{"2012-03-04T05:06:07.1234567891", "2012-03-04T05:06:07", DT_YMD, 29, false},
		{"2012-03-04T05:06:07.", "2012-03-04T05:06:07", DT_YMD, 19, false},
		{"2012-03-04T05:06:x", "2012-03-04T05:06:00", DT_YMD, 16, false},
		{"2012-03-04T05:06:07-0130", "2012-03-04T06:36:07", DT_YMD, 24, true},
		{"2012-03-04T05:06:07+01:00", "2012-03-04T04:06:07", DT_YMD, 25, true},
		{"2012-03-04T05:06:07+05:30:15", "2012-03-03T23:35:52", DT_YMD, 28, true},
		{"2012-03-04T05:06:07+05:30:1", "2012-03-03T23:36:07", DT_YMD, 25, true},
		{"2012-03-04T23:30:00-01:00", "2012-03-05T00:30:00", DT_YMD, 25, true},
		{"2012-03-04T05:06:07Z", "2012-03-04T05:06:07", DT_YMD, 20, true},
		{"2012-03-04T05:06:07+00:00", "2012-03-04T05:06:07", DT_YMD, 25, true},
		{"2012-03-04T05:06:07+05", "2012-03-04T00:06:07", DT_YMD, 22, true},
		{"2012-03-04T05:06:07+05:3", "2012-03-04T05:06:07", DT_YMD, 19, false},
		{"2012-03-04T05:06:07+053", "2012-03-04T05:06:07", DT_YMD, 19, false},
		{"2012-03-04T05:06:07+05:", "2012-03-04T05:06:07", DT_YMD, 19, false},
		{"2012-03-04T05:06:07+5", "2012-03-04T05:06:07", DT_YMD, 19, false},
		{"2012-03-04T05:06:07+15", "2012-03-04T05:06:07", DT_YMD, 19, false},
		{"2012-03-04T05:06:07*", "2012-03-04T05:06:07", DT_YMD, 19, false},
		{"2012-W09-7T05:06:07", "2012-W09-7T05:06:07", DT_YWD, 19, false},
		{"2012-03-01-07 05:06:07", "2012-03-01-07T05:06:07", DT_YMCW, 22, false},
		{"2012-03-04b 05:06:07", "2012-03-04bT05:06:07", DT_BIZDA, 20, false},
		{"2012-064T05:06:07", "2012-064T05:06:07", DT_YD, 17, false},
		{"12:30:00", "12:30:00", DT_UNK, 8, false},
		{"12:30", "12:30:00", DT_UNK, 5, false},
		{"12:30:00Z", "12:30:00", DT_UNK, 8, false},
		{"@1330837567", "2012-03-04T05:06:07", DT_SEXY, 11, false},
		{"@0", "1970-01-01T00:00:00", DT_SEXY, 2, false},
		{"@-1", "1969-12-31T23:59:59", DT_SEXY, 3, false},
		{"@", nullptr, DT_UNK, 0, false},
		{"@x", nullptr, DT_UNK, 0, false},
		{"@999999999999999999", nullptr, DT_UNK, 0, false},
		{"", nullptr, DT_UNK, 0, false},
		{"x", nullptr, DT_UNK, 0, false},
		{"1600-01-01T00:00:00", nullptr, DT_UNK, 0, false},
		{"12", nullptr, DT_UNK, 0, false},
		{"25:00", nullptr, DT_UNK, 0, false},
	};
	for (const std_case &c : cases) {
		SCOPED_TRACE(c.text);
		const char *end = nullptr;
		// A null format lets the reader pick the shape from the text itself.
		const dt_dt_t dt = dt_strpdt(c.text, nullptr, &end);
		// The end is checked for failures as well, where it must stay at the start of the text.
		EXPECT_EQ((size_t)(end - c.text), c.end);
		if (c.printed == nullptr) {
			// Failure is signalled by both words of the result being zero.
			EXPECT_EQ(dt.d, 0U);
			EXPECT_EQ(dt.t, 0U);
			continue;
		}
		EXPECT_EQ(dt_dt_typ(dt), c.typ);
		// With a null format the value prints in the default shape of its own kind, so a week date
		// prints as a week date.
		EXPECT_EQ(strfdt(nullptr, dt), c.printed);
		EXPECT_EQ(dt_dt_zone_fixed(dt) != 0, c.zone_fixed);
	}
	// fractions are checked, not kept
	EXPECT_EQ(dt_t_ns(dt_strpdt("2012-03-04T05:06:07.123", nullptr, nullptr).t), 0U);
	// The "@" form keeps its seconds as they are, so -1 reads back as -1 and not as a calendar
	// date.
	EXPECT_EQ(dt_dt_sexy(dt_strpdt("@-1", nullptr, nullptr)), -1);
	// "12:30" has no date part and is marked as a bare time.
	EXPECT_TRUE(dt_dt_bare_time(dt_strpdt("12:30", nullptr, nullptr)));
}

struct fmt_case {
	const char *text;
	const char *fmt;
	const char *printed;	// null format; null: failure
	size_t end;
};

TEST_F(DtText, Formats)
{
	// A named format such as "ymd" expands to its date-and-time default (see DefaultFormats), so a
	// date alone fails with it. With "%Z", an "x" that is not a zone still lets the read succeed
	// at 20, while a text ending in the space fails. Day numbers take digits and one point only.
	const fmt_case cases[] = {
		{"2012-03-04T05:06:07", "%FT%T", "2012-03-04T05:06:07", 19},
		{"2012-03-04T05:06:07xyz", "%FT%T", "2012-03-04T05:06:07", 19},
		{"2012-03-04T05:06:07", "ymd", "2012-03-04T05:06:07", 19},
		{"2012-03-04", "ymd", nullptr, 0},
		{"2012-03", "%Y-%m-%d", nullptr, 0},
		{"2012-03-04", "%Y-%m-%d", "2012-03-04", 10},
		{"2012-03-01-07T05:06:07", "ymcw", "2012-03-01-07T05:06:07", 22},
		{"2012-03-04bT05:06:07", "bizda", "2012-03-04bT05:06:07", 20},
		{"2012-W09-7T05:06:07", "ywd", "2012-W09-7T05:06:07", 19},
		{"04.03.2012 05:06:07 pm", "%d.%m.%Y %I:%M:%S %p", "2012-03-04T17:06:07", 22},
		{"2012-03-04 05:06:07 +0100", "%F %T %Z", "2012-03-04T04:06:07", 25},
		{"2012-03-04 05:06:07 Z", "%F %T %Z", "2012-03-04T05:06:07", 21},
		{"2012-03-04 05:06:07 x", "%F %T %Z", "2012-03-04T05:06:07", 20},
		{"2012-03-04 05:06:07 ", "%F %T %Z", nullptr, 0},
		{"12:00", "%H:%M", "12:00:00", 5},
		{"04 12:00", "%d %H:%M", "2012-03-04T12:00:00", 8},
		{"Mar", "%b", "2012-03-00", 3},
		{"Sun", "%a", "2012-03-04T01:02:03", 3},
		{"30", "%M", "01:30:00", 2},
		{"2010", "%Y", "2010-00-00", 4},
		{"1330837567", "%s", "2012-03-04T05:06:07", 10},
		{"@1330837567", "%s", "2012-03-04T05:06:07", 11},
		{"1330837567123456789", "%s%N", "2012-03-04T05:06:07", 19},
		{"0", "%s", nullptr, 0},
		{"x", "%s", nullptr, 0},
		{"", "%s", nullptr, 0},
		{"2456000.5", "julian", "2456000.500000", 9},
		{"2456000.5", "JDN", "2456000.500000", 9},
		{"2456000.5 rest", "julian", "2456000.500000", 9},
		{"2456000.5x", "julian", nullptr, 0},
		{"nan", "julian", nullptr, 0},
		{"-5", "julian", nullptr, 0},
		{"150000.25", "lilian", "150000.250000", 9},
		{"150000", "ldn", "150000", 6},
		{"734932", "matlab", "734932", 6},
		{"734932.5", "mdn", "734932.500000", 8},
		{"150000x", "lilian", nullptr, 0},
		{"150000.25x", "lilian", nullptr, 0},
		{"-150000", "lilian", nullptr, 0},
		// a day fraction is digits only: no exponent, so no day of hours
		// beyond 24 and no infinity
		{"98.8E888", "lilian", nullptr, 0},
		{"150000.5e1", "lilian", nullptr, 0},
		{"734932.5E-1", "matlab", nullptr, 0},
		{"150000.", "lilian", nullptr, 0},
		{"150000.-5", "lilian", nullptr, 0},
		{"734932.000000000000000000000000000000000000000000000000000000000005", "matlab", "734932.000000", 67},
		{"2012-03-04", "%Y-%m-%x", nullptr, 0},
		{"2012-03-04", "%F%", nullptr, 0},
	};
	for (const fmt_case &c : cases) {
		SCOPED_TRACE(std::string(c.text) + " | " + c.fmt);
		const char *end = nullptr;
		// The format is given here, so the text must match it and nothing is guessed.
		const dt_dt_t dt = dt_strpdt(c.text, c.fmt, &end);
		EXPECT_EQ((size_t)(end - c.text), c.end);
		if (c.printed == nullptr) {
			EXPECT_EQ(dt.d, 0U);
			EXPECT_EQ(dt.t, 0U);
			continue;
		}
		EXPECT_EQ(strfdt(nullptr, dt), c.printed);
	}
	// The fraction .25 of a day is 0.25 × 24 = 6 hours, which the hour check confirms.
	const dt_dt_t l = dt_strpdt("150000.25", "lilian", nullptr);
	EXPECT_EQ(dt_dt_typ(l), (dt_dttyp_t)DT_LDN);
	EXPECT_EQ(dt_date_payload(l.d), 150000U);
	EXPECT_EQ(dt_t_hour(l.t), 6U);
	// With "%s%N" the 19 digits split into 10 digits of seconds and 9 of nanoseconds, so the
	// seconds come back as 1330837567.
	EXPECT_EQ(dt_dt_sexy(dt_strpdt("1330837567123456789", "%s%N", nullptr)), 1330837567);
	// "Z" fixes the zone; an "x" in its place is read past without fixing it.
	EXPECT_TRUE(dt_dt_zone_fixed(dt_strpdt("2012-03-04 05:06:07 Z", "%F %T %Z", nullptr)));
	EXPECT_FALSE(dt_dt_zone_fixed(dt_strpdt("2012-03-04 05:06:07 x", "%F %T %Z", nullptr)));
}

TEST_F(DtText, Printing)
{
	const dt_dt_t dt = ymdhms(2012, 3, 4, 5, 6, 7);
	dt_dt_t z = dt;
	// The zone difference counts quarter hours: 20 prints as +05:00, and 22 with the negative flag
	// is 22 × 15 = 330 minutes, printed as -05:30.
	z = dt_dt_set_zdiff_neg(dt_dt_set_zdiff(z, 22), 1);
	// The date word holds only the has-time bit, so this is a clock with no date. Date specifiers
	// print nothing for it, and "%s" gives the seconds of the day, 12 × 3600 + 30 × 60 = 45000.
	dt_dt_t bare{};
	bare.d = DT_HAS_TIME_BIT;
	bare.t = dt_t_make(12, 30, 0, 0);
	const struct {
		dt_dt_t dt;
		const char *fmt;
		const char *out;
	} cases[] = {
		{dt, nullptr, "2012-03-04T05:06:07"},
		{dt, "%F %T", "2012-03-04 05:06:07"},
		{dt, "%I:%M %p %P", "05:06 AM am"},
		{dt, "%s", "1330837567"},
		{dt, "%s%N", "1330837567000000000"},
		{dt, "%Z", "+00:00"},
		{z, "%Z", "-05:30"},
		{dt_dt_set_zdiff(dt, 20), "%Z", "+05:00"},
		{dt, "ywd", "2012-W09-7T05:06:07"},
		{dt, "ymcw", "2012-03-01-07T05:06:07"},
		{dt, "yd", "2012-064T05:06:07"},
		{dt, "daisy", "2012-03-04T05:06:07"},
		{dt, "bizda", ""},
		{ymdhms(2012, 3, 5, 5, 6, 7), "bizda", "2012-03-03bT05:06:07"},
		{dt, "bizsi", ""},
		{dt, "julian", "2455990.712581"},
		{dt_make_dt(ymd(2012, 3, 4), 0), "julian", "2455990.500000"},
		{dt_make_dt(ymd(2012, 3, 4), 0), "lilian", "156831"},
		{ymdhms(2012, 3, 4, 12, 0, 0), "matlab", "734932.500000"},
		{dt_make_dt(ymd(2012, 3, 4), 0), nullptr, "2012-03-04"},
		{dt_make_dt(ymd(2012, 3, 4), 0), "%FT%T", "2012-03-04T00:00:00"},
		{dt_make_sexy(DT_SEXY, 1330837567), nullptr, "2012-03-04T05:06:07"},
		{dt_make_sexy(DT_SEXY, 1330837567), "%s %a", "1330837567 Sun"},
		{dt_make_sexy(DT_SEXY, -1), "%s%N", "-1000000000"},
		{dt_make_sexy(DT_SEXY_LEAPS, 1330837567), nullptr, ""},
		{bare, nullptr, "12:30:00"},
		{bare, "hms", "12:30:00"},
		{bare, "%H|%F|%a|%s", "12|||45000"},
		{bare, "ymd", "12:30:00"},
		{ymdhms(2012, 3, 4, 24, 0, 0), nullptr, "2012-03-04T24:00:00"},
		{ymdhms(2012, 3, 4, 24, 0, 0), "%F", "2012-03-05"},
		{ymdhms(2012, 3, 4, 24, 0, 0), "%F %I:%M", "2012-03-05 12:00"},
		{ymdhms(2012, 3, 4, 24, 0, 0), "%F %H", "2012-03-04 24"},
		{ymdhms(2012, 2, 30, 1, 0, 0), nullptr, "2012-02-29T01:00:00"},
		{dt_dt_t{}, nullptr, ""},
	};
	// Sunday March 4 has no business-day form and prints "". Monday the 5th is the third business
	// day of March 2012 (Thu 1, Fri 2, Mon 5), hence "2012-03-03b". For julian, 05:06:07 is 18367
	// / 86400 = 0.212581 of a day, added to 2455990.5.
	for (const auto &c : cases) {
		SCOPED_TRACE(c.fmt ? c.fmt : "(null)");
		EXPECT_EQ(strfdt(c.fmt, c.dt), c.out);
	}
	// "%s%N" reads back what it prints
	dt_dt_t ns = dt;
	// The nanoseconds live in the time word and come out only through "%N".
	ns.t = dt_t_make(5, 6, 7, 123456789);
	EXPECT_EQ(strfdt("%s%N", ns), "1330837567123456789");
}

// Seconds since the epoch and the calendar agree with the C library.
TEST_F(DtText, EpochAgreesWithC)
{
	// Each step adds 37 days plus 3607 seconds, so the clock moves by 1:00:07 each time and the
	// walk covers many times of day as well as dates.
	for (int64_t s = -11644473600LL; s < 67037673600LL; s += 86400 * 37 + 3607) {
		const time_t tt = (time_t)s;
		struct tm tm {};
		gmtime_r(&tt, &tm);
		char want[64];
		strftime(want, sizeof want, "%Y-%m-%dT%H:%M:%S", &tm);
		const dt_dt_t x = dt_make_sexy(DT_SEXY, s);
		// The default print of the epoch value must match what gmtime and strftime give for the
		// same second.
		ASSERT_EQ(strfdt(nullptr, x), want);
		const dt_dt_t back = dt_strpdt(want, nullptr, nullptr);
		ASSERT_EQ(strfdt("%s", back), std::to_string(s));
		// timegm on the C library's fields and the library's epoch conversion of the read-back
		// value must agree.
		ASSERT_EQ(timegm(&tm), (time_t)dt_to_unix_epoch(back));
	}
}

// Every day of the range, at a spread of times, prints and reads back.
TEST_F(DtText, RoundTrip)
{
	const dt_dtyp_t encs[] = {DT_YMCW, DT_BIZDA, DT_YWD, DT_DAISY};
	char buf[64];
	for (dt_daisy_t n = DT_DAISY_MIN; n <= DT_DAISY_MAX; n++) {
		// Multiplying by 7919 modulo 86400 spreads the clock over the whole day while staying
		// reproducible for each day number.
		const unsigned secs = (unsigned)((n * 7919ULL) % 86400U);
		const dt_time_t t = dt_t_make(secs / 3600, secs / 60 % 60, secs % 60, 0);
		// The day number is converted to year-month-day, so the default print and read use the ymd
		// shape.
		const dt_dt_t dt = dt_make_dt(dt_dconv(DT_YMD, dt_make_date(DT_DAISY, n)), t);
		dt_strfdt(buf, sizeof buf, nullptr, dt);
		const dt_dt_t back = dt_strpdt(buf, nullptr, nullptr);
		ASSERT_EQ(back.d, dt.d) << buf;
		ASSERT_EQ(back.t, dt.t) << buf;
		// Only every 97th day is also checked in the other encodings, to keep the run short.
		if (n % 97 != 0) {
			continue;
		}
		for (dt_dtyp_t e : encs) {
			// Business days are printed through the "bizda" name from the ymd value, and the other
			// kinds through conversion. A print of 0, such as a weekend day as bizda, is skipped.
			if (dt_strfdt(buf, sizeof buf, e == DT_BIZDA ? "bizda" : nullptr,
				      e == DT_BIZDA ? dt : dt_dtconv(e, dt)) == 0) {
				continue;
			}
			const dt_dt_t b = dt_strpdt(buf, nullptr, nullptr);
			ASSERT_EQ(dt_conv_to_daisy(b.d & ~(uint64_t)0xFFF0), n) << buf;
			ASSERT_EQ(b.t, t) << buf;
		}
	}
}

// try_zone returns the offset in seconds and how many bytes it took. "+05:30:15" gives 5 × 3600 +
// 30 × 60 + 15 = 19815. "Z" returns 0 but consumes one byte, which tells it apart from the
// rejected forms, which consume nothing.
TEST_F(DtText, ZoneSuffixes)
{
	const struct {
		const char *text;
		int32_t off;
		size_t used;
	} cases[] = {
		{"Z", 0, 1}, {"+01:00", 3600, 6}, {"-0130", -5400, 5}, {"+05", 18000, 3},
		{"+05:30:15", 19815, 9}, {"+0530x", 19800, 5}, {"+05:3", 0, 0}, {"+5", 0, 0},
		{"+15", 0, 0}, {"+05:60", 0, 0}, {"-", 0, 0}, {"", 0, 0}, {"x", 0, 0},
	};
	for (const auto &c : cases) {
		const char *end = nullptr;
		EXPECT_EQ(try_zone(c.text, &end), c.off) << c.text;
		EXPECT_EQ((size_t)(end - c.text), c.used) << c.text;
	}
}

TEST_F(DtText, ReadersStayInsideTheText)
{
	const char *texts[] = {"2012-03-04T05:06:07.123+01:30", "@1330837567", "12:30:00",
			       "2456000.5", "150000.25", "2012-03-04 05:06:07 pm Z"};
	const char *fmts[] = {nullptr, "%FT%T", "julian", "lilian", "%F %T %P %Z", "%s%N", "%s", "%"};
	for (const char *t : texts) {
		// Every prefix length from 0 to the full text is tried with every format, so each reader
		// meets text that ends at each byte.
		for (size_t n = 0; n <= strlen(t); n++) {
			const auto cut = exact(t, n);
			for (const char *f : fmts) {
				const char *end = nullptr;
				const dt_dt_t dt = dt_strpdt(cut.get(), f, &end);
				ASSERT_GE(end, cut.get());
				ASSERT_LE(end, cut.get() + n);
				// A failed read must leave the end at the start of the text.
				if (dt.d == 0U && dt.t == 0U) {
					ASSERT_EQ(end, cut.get());
				}
			}
		}
	}
	const std::string longrun(300, '7');
	const std::string longfrac = "2012-03-04T05:06:07." + longrun;
	const char *garbage[] = {"@-", "--", "T", "::", "+01:00", longrun.c_str()};
	for (const char *g : garbage) {
		const char *end = nullptr;
		const dt_dt_t dt = dt_strpdt(g, nullptr, &end);
		EXPECT_EQ(dt.d | dt.t, 0U) << g;
		EXPECT_EQ(end, g);
	}
	const char *end = nullptr;
	EXPECT_EQ(dt_strpdt(longfrac.c_str(), nullptr, &end).t, dt_t_make(5, 6, 7, 0));
	// At most nine fraction digits are consumed: 19 bytes of datetime, the point and 9 digits make
	// 29, and the rest of the 300 sevens is left.
	EXPECT_EQ((size_t)(end - longfrac.c_str()), 29U);
	// A null text yields the all-zero failure value.
	EXPECT_EQ(dt_strpdt(nullptr, nullptr, &end).d, 0U);
}

TEST_F(DtText, PrintingTruncates)
{
	const char *fmts[] = {nullptr, "%FT%T %Z %s", "%s%N|%A %B", "%I %p %N", "julian", "%dth %T"};
	const dt_dt_t dt = ymdhms(2012, 3, 21, 5, 6, 7);
	for (const char *f : fmts) {
		const std::string full = strfdt(f, dt);
		// Sizes run from 0, where the buffer pointer is null, to one beyond the full text.
		for (size_t bsz = 0; bsz <= full.size() + 1; bsz++) {
			SCOPED_TRACE(std::string(f ? f : "(null)") + " size " + std::to_string(bsz));
			std::unique_ptr<char[]> buf(new char[bsz ? bsz : 1]);
			const size_t n = dt_strfdt(bsz ? buf.get() : nullptr, bsz, f, dt);
			// A short buffer gives a prefix of the full text, and a NUL follows it whenever there
			// is room.
			ASSERT_LE(n, bsz);
			EXPECT_EQ(std::string(buf.get(), n), full.substr(0, n));
			if (n < bsz) {
				EXPECT_EQ(buf[n], '\0');
			}
		}
	}
}

TEST_F(DtText, ArbitraryValuesPrintSafely)
{
	const char *fmts[] = {nullptr, "%FT%T %s %s%N %Z %H %I %M %S %N %p %P %a %j %V",
			      "ymd", "ywd", "bizda", "julian", "lilian", "hms"};
	uint64_t x = 0xD1B54A32D192ED03ULL;
	char buf[512];
	for (int i = 0; i < 50000; i++) {
		// A xorshift step with shifts 13, 7 and 17 gives a fixed sequence of 64-bit values.
		x ^= x << 13;
		x ^= x >> 7;
		x ^= x << 17;
		dt_dt_t dt;
		// The top 60 bits of the date word are random, and the low four are set to a value from 0
		// to 13.
		dt.d = (x & ~(uint64_t)0xF) | (x % 14U);
		// The fields go beyond valid clocks: hour up to 24 and second up to 60.
		dt.t = dt_t_make((unsigned)(x >> 8) % 25U, (unsigned)(x >> 16) % 60U,
				 (unsigned)(x >> 24) % 61U, (uint32_t)(x >> 32) % 1000000000U);
		for (const char *f : fmts) {
			const size_t n = dt_strfdt(buf, sizeof buf, f, dt);
			// Whatever the value, the text must fit the 512-byte buffer and end in a NUL at the
			// returned count.
			ASSERT_LT(n, sizeof buf);
			ASSERT_EQ(strlen(buf), n);
		}
	}
	// Seconds at the extremes of their range print as "".
	EXPECT_EQ(strfdt(nullptr, dt_make_sexy(DT_SEXY, DT_SEXY_MAX)), "");
	EXPECT_EQ(strfdt(nullptr, dt_make_sexy(DT_SEXY, DT_SEXY_MIN)), "");
}

TEST_F(DtText, RandomTextStaysInside)
{
	static const char alphabet[] = "0123456789--::TZ+.@ \t2012-03-04T05:06:07pmx";
	const char *fmts[] = {nullptr, "%FT%T", "%F %T %Z", "%s", "%s%N", "julian", "lilian",
			      "%I:%M %p", "%d %H"};
	uint64_t x = 0x9E3779B97F4A7C15ULL;
	for (int i = 0; i < 30000; i++) {
		char text[40];
		x ^= x << 13;
		x ^= x >> 7;
		x ^= x << 17;
		// The length is 0 to 31, and each byte is picked from the alphabet by one byte of x
		// shifted by the position.
		const size_t n = x % 32U;
		for (size_t k = 0; k < n; k++) {
			text[k] = alphabet[((x >> (k % 8 * 8)) + k * 3) % (sizeof alphabet - 1)];
		}
		const auto cut = exact(text, n);
		for (const char *f : fmts) {
			const char *end = nullptr;
			const dt_dt_t dt = dt_strpdt(cut.get(), f, &end);
			const bool none = dt.d == 0U && dt.t == 0U;
			// A successful read must consume at least one byte and no more than the text holds.
			ASSERT_TRUE(none ? end == cut.get() : end > cut.get() && end <= cut.get() + n);
		}
	}
}

// Every form of a day as a datetime, as seconds since the epoch and as
// 24:00:00 of the day before prints the fields of that day; the default
// format keeps the time and reads back as the same datetime.
TEST_F(DtText, DifferentialEveryFormPrintsTheFieldsOfItsDay)
{
	// Each expected text is the day's fields, followed by the clock as "|HH:MM:SS".
	const std::string fmt = std::string(fields_fmt) + "|%H:%M:%S";
	std::mt19937 gen(23);
	std::uniform_int_distribution<unsigned> secs(0, 86399);
	for (int64_t daisy : random_days(29, 3000)) {
		const Day x = facts(daisy);
		const unsigned s = secs(gen);
		const dt_time_t t = dt_t_make(s / 3600U, s / 60U % 60U, s % 60U, 0);
		char clock[16];
		snprintf(clock, sizeof clock, "|%02u:%02u:%02u", s / 3600U, s / 60U % 60U, s % 60U);
		const std::string want = fields_text(x) + clock;
		for (const Form &f : day_forms(x)) {
			const dt_dt_t dt = dt_make_dt(f.d, t);
			ASSERT_EQ(strfdt(fmt.c_str(), dt), want) << daisy << " as " << f.what;
			// Only kinds up to DT_DAISY are printed in the default shape and read back.
			if (dt_date_typ(f.d) > DT_DAISY) {
				continue;
			}
			const std::string text = strfdt(nullptr, dt);
			const char *end = nullptr;
			const dt_dt_t back = dt_strpdt(text.c_str(), nullptr, &end);
			ASSERT_EQ(*end, '\0') << text;
			ASSERT_EQ(strfdt(fmt.c_str(), back), want) << daisy << " as " << f.what << ": " << text;
		}
		// The days since the Unix epoch are taken from the chrono calendar; times 86400 plus the
		// clock, they give the seconds value of the same moment.
		const int64_t unix_days = (day_of(daisy) - chr::sys_days{}).count();
		ASSERT_EQ(strfdt(fmt.c_str(), dt_make_sexy(DT_SEXY, unix_days * 86400 + s)), want) << daisy;
		// 24:00:00 on the previous day must print the fields of this day. Only the fields are
		// compared here, without the clock.
		if (daisy > 1) {
			const Day prev = facts(daisy - 1);
			const dt_dt_t midnight = dt_make_dt(ymd(prev.y, prev.m, prev.d), dt_t_make(24, 0, 0, 0));
			ASSERT_EQ(strfdt(fields_fmt, midnight), fields_text(x)) << daisy;
		}
	}
}

// The shortcut for plain ymd values gives the text of the format walker,
// which prints the same shapes from the long-hand format, over random
// fields (valid or not), clocks, formats and buffer sizes; it takes most
// valid values and leaves the rest to the walker.
TEST_F(DtText, DifferentialYmdShortcutPrintsAsTheWalker)
{
	struct shape {
		const char *fmt;
		bool has_time;
		const char *longhand;
	} shapes[] = {
		{nullptr, false, "%Y-%m-%d"},
		{nullptr, true, "%Y-%m-%dT%H:%M:%S"},
		{"%F", false, "%Y-%m-%d"},
		{"%F", true, "%Y-%m-%d"},
		{"%FT%T", true, "%Y-%m-%dT%H:%M:%S"},
		{"%FT%T", false, "%Y-%m-%dT%H:%M:%S"},
		{"%FT%T ", true, "%Y-%m-%dT%H:%M:%S "},
		{"%F%T", true, "%Y-%m-%d%H:%M:%S"},
		// near the clock's format, byte by byte: none of them its shape
		{"%FT", true, "%Y-%m-%dT"},
		{"%FT%", true, "%Y-%m-%dT%"},
		{"%FT%M", true, "%Y-%m-%dT%M"},
		{"%FTxT", true, "%Y-%m-%dTxT"},
		{"%FT%Tx", true, "%Y-%m-%dT%H:%M:%Sx"},
	};
	std::mt19937 gen(41);
	std::uniform_int_distribution<unsigned> any(0, ~0U);
	size_t taken = 0;
	for (int i = 0; i < 200000; i++) {
		const unsigned r = any(gen), c = any(gen);
		// mostly valid fields, now and then anything the fields hold
		const bool wild = r % 16U == 0U;
		const unsigned y = wild ? r >> 4 & 0xFFFU : 1U + (r >> 4) % 4095U;
		const unsigned m = wild ? r >> 16 & 0xFU : 1U + (r >> 16) % 12U;
		const unsigned d = wild ? r >> 20 & 0x3FU : 1U + (r >> 20) % 31U;
		const unsigned h = wild ? c % 26U : c % 24U;
		const dt_time_t t = dt_t_make(h, (c >> 8) % (wild ? 100U : 60U), (c >> 16) % (wild ? 100U : 61U),
					      c % 1000000000U);
		const shape &sh = shapes[(r >> 26) % (sizeof shapes / sizeof *shapes)];
		// For date-only shapes the has-time bit is cleared, so the value holds no clock.
		dt_dt_t dt = dt_make_dt(ymd(y, m, d), sh.has_time ? t : 0U);
		if (!sh.has_time) {
			dt.d &= ~DT_HAS_TIME_BIT;
		}
		// Buffer sizes are 1 to 24, below and above the 20 bytes a full datetime needs.
		const size_t bsz = 1U + c % 24U;
		char fast[32], walker[32];
		// Filling with 'x' makes a missing terminator after the shortcut's text show up.
		memset(fast, 'x', sizeof fast);
		const size_t n = kalvo::strfdt_ymd_std(fast, bsz, sh.fmt, dt);
		// A count of 0 means the shortcut declined the value.
		if (n == 0) {
			continue;
		}
		taken++;
		// The walker gets the long-hand format and the same buffer size, and must give the same
		// bytes.
		const size_t want = dt_strfdt(walker, bsz, sh.longhand, dt);
		ASSERT_EQ(std::string(fast, n), std::string(walker, want))
			<< y << "-" << m << "-" << d << " " << h << " " << (sh.fmt ? sh.fmt : "default");
		ASSERT_EQ(fast[n], '\0');
		char whole[32];
		// The public printer with the short format must give the shortcut's text as well.
		ASSERT_EQ(std::string(whole, dt_strfdt(whole, bsz, sh.fmt, dt)), std::string(fast, n));
	}
	// At least one value in eight must be taken by the shortcut.
	EXPECT_GT(taken, 200000U / 8U);
	// what it leaves alone: other kinds, fix-ups, hour 24, other formats
	char buf[32];
	EXPECT_EQ(kalvo::strfdt_ymd_std(buf, sizeof buf, nullptr, dt_make_dt(ymd(2012, 2, 30), 0U)), 0U);
	EXPECT_EQ(kalvo::strfdt_ymd_std(buf, sizeof buf, nullptr, ymdhms(2012, 2, 3, 24, 0, 0)), 0U);
	EXPECT_EQ(kalvo::strfdt_ymd_std(buf, sizeof buf, "%F ", ymdhms(2012, 2, 3, 4, 0, 0)), 0U);
	EXPECT_EQ(kalvo::strfdt_ymd_std(buf, sizeof buf, nullptr, dt_make_dt(dt_make_date(DT_DAISY, 4000), 0U)), 0U);
	// "2012-02-03T04:05:06" is 19 bytes and needs 20 with its NUL; at 19 the shortcut declines
	// rather than cut the text.
	EXPECT_EQ(kalvo::strfdt_ymd_std(buf, 19, nullptr, ymdhms(2012, 2, 3, 4, 5, 6)), 0U);
	EXPECT_EQ(kalvo::strfdt_ymd_std(buf, 20, nullptr, ymdhms(2012, 2, 3, 4, 5, 6)), 19U);
	EXPECT_STREQ(buf, "2012-02-03T04:05:06");
}

TEST_F(DtText, YearDayDatetimesKeepTheirTime)
{
	const char *end = nullptr;
	const dt_dt_t dt = dt_strpdt("2012-061T10:00:00", "yd", &end);
	EXPECT_EQ(*end, '\0');
	EXPECT_EQ(dt_dt_typ(dt), (dt_dttyp_t)DT_YD);
	EXPECT_EQ(dt_t_hour(dt.t), 10U);
	EXPECT_EQ(strfdt(nullptr, dt), "2012-061T10:00:00");
	EXPECT_EQ(strfdt("yd", ymdhms(2012, 3, 1, 23, 59, 58)), "2012-061T23:59:58");
	// a date alone keeps the date format
	EXPECT_EQ(strfdt(nullptr, dt_strpdt("2012-061", nullptr, nullptr)), "2012-061");
	// Like "ymd", the named "yd" format expects a time part, so a date alone does not read as a
	// year-day datetime.
	EXPECT_EQ(dt_dt_typ(dt_strpdt("2012-061", "yd", nullptr)), (dt_dttyp_t)DT_UNK);
}

// The walk of plain formats ("%F", "%T" and their parts, literals) reads
// what the general walk reads, over printed and damaged text and formats
// mixing plain tokens with others.
TEST_F(DtText, PlainFormatsReadAsTheGeneralWalk)
{
	const std::vector<const char *> pool = {"%F", "%T", "%FT%T", "%F %T", "%Y", "%m", "%d",
						"%H", "%M", "%S", "-", ":", "T", " ", "%Z", "%s",
						"%N", "%db", "%Fth", "%j", "%%", "%"};
	// Seeding the mix makes the sequence of formats and texts the same on each run.
	FormatMix mix(20150630);
	// Texts are printed from random datetimes between years 1590 and 4109, then read by both walks
	// under formats built from the pool. The count of texts that read is returned.
	const int read = same_as_general_walk(
		mix, pool, 40000,
		[&mix](const char *fmt) {
			const int s = mix.pick(86400);
			return strfdt(fmt, ymdhms(1590U + (unsigned)mix.pick(2520), 1U + (unsigned)mix.pick(12),
						  1U + (unsigned)mix.pick(28), (unsigned)s / 3600U,
						  (unsigned)s / 60U % 60U, (unsigned)s % 60U));
		},
		[](const char *text, const char *fmt, int plain) {
			strpdt_card_t c{};
			const char *end = text;
			// A negative return means no read, and the empty vector stands for it. Otherwise the
			// bytes consumed and every field of the card are compared.
			if (kalvo::strpdt_fmt(&c, &end, fmt, plain) < 0) {
				return std::vector<int64_t>{};
			}
			return std::vector<int64_t>{end - text, c.d.y, c.d.m, c.d.d, c.d.c, c.d.w, c.d.b,
						    c.d.flags, c.t.h, c.t.m, c.t.s, c.t.ns, c.t.flags,
						    c.sexy, c.zone_off, c.zone_given};
		});
	// texts that read and texts that do not both came up often
	EXPECT_GT(read, 2000);
	EXPECT_LT(read, 38000);
}

TEST(DtTextNames, DefaultFormats)
{
	const char *f = "ymd";
	// A named format is replaced by its default text, and the return tells which name it was (1
	// for ymd, 7 for bizsi). "lilian" keeps its text and returns 9, and a plain "%" format is no
	// name and returns 0.
	EXPECT_EQ(__trans_dtfmt(&f), 1);
	EXPECT_STREQ(f, ymdhms_dflt);
	f = "bizsi";
	EXPECT_EQ(__trans_dtfmt(&f), 7);
	EXPECT_STREQ(f, bizsihms_dflt);
	f = "lilian";
	EXPECT_EQ(__trans_dtfmt(&f), 9);
	EXPECT_STREQ(f, "lilian");
	f = "%F";
	EXPECT_EQ(__trans_dtfmt(&f), 0);
}

}  // namespace
