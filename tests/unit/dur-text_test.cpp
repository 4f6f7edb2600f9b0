// Date and datetime durations as text: reading and printing.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include <kalvo/date-core.h>
#include <kalvo/dt-core.h>
#include <kalvo/dur-text.h>

namespace {

dt_date_t ymd(unsigned y, unsigned m, unsigned d)
{
	return dt_make_date(DT_YMD, dt_make_ymd(y, m, d));
}

// A short format name is replaced in place by the default format it stands for, and the call
// returns a code: for date durations "bizda" gives 3 and bizdadur_dflt, for datetime durations
// "ywd" gives 4 and ywdhmsdur_dflt.
TEST(DurTextNames, DefaultFormats)
{
	const char *f = "bizda";
	EXPECT_EQ(__trans_ddurfmt(&f), 3);
	EXPECT_STREQ(f, bizdadur_dflt);
	f = "ywd";
	EXPECT_EQ(__trans_dtdurfmt(&f), 4);
	EXPECT_STREQ(f, ywdhmsdur_dflt);
}

// One reading case: the text, the unit and count expected, how many bytes the reader consumed
// (END), and the real and slash flags expected when a unit was read.
struct dur_case {
	const char *text;
	dt_durtyp_t unit;
	int64_t count;
	size_t end;
	bool real;
	bool slash;
};

TEST(DurText, ReadingDatetimeDurations)
{
	// The table pins down reading rules. A bare number reads as days. Letter case can change the
	// unit: "2Mo" is months but "2MO" stops after "2M" as minutes. "3BD" stops after "3B". Only
	// the first unit of "3b2d" is read. A leading blank is skipped, but "5 d" fails. Both ends of
	// the int32 range are accepted. Every failed reading leaves END at the start of the text.
	const dur_case cases[] = {
		{"1d", DT_DUR_DAYS, 1, 2, false, false},
		{"1", DT_DUR_DAYS, 1, 1, false, false},
		{"1D", DT_DUR_DAYS, 1, 2, false, false},
		{"-3b", DT_DUR_BDAYS, -3, 3, false, false},
		{"+3B", DT_DUR_BDAYS, 3, 3, false, false},
		{"3bd", DT_DUR_BDAYS, 3, 3, false, false},
		{"3Bd", DT_DUR_BDAYS, 3, 3, false, false},
		{"3bdx", DT_DUR_BDAYS, 3, 3, false, false},
		{"3BD", DT_DUR_BDAYS, 3, 2, false, false},
		{"3b2d", DT_DUR_BDAYS, 3, 2, false, false},
		{" 2w", DT_DUR_WEEKS, 2, 3, false, false},
		{"2mo", DT_DUR_MONTHS, 2, 3, false, false},
		{"2Mo", DT_DUR_MONTHS, 2, 3, false, false},
		{"2MO", DT_DUR_MINUTES, 2, 2, false, false},
		{"2m", DT_DUR_MINUTES, 2, 2, false, false},
		{"5'", DT_DUR_MINUTES, 5, 2, false, false},
		{"1q", DT_DUR_QUARTERS, 1, 2, false, false},
		{"1y2mo", DT_DUR_YEARS, 1, 2, false, false},
		{"3h", DT_DUR_HOURS, 3, 2, false, false},
		{"90s", DT_DUR_SECONDS, 90, 3, false, false},
		{"90\"", DT_DUR_SECONDS, 90, 3, false, false},
		{"100ns", DT_DUR_NANOS, 100, 5, false, false},
		{"100n", DT_DUR_NANOS, 100, 4, false, false},
		{"100nS", DT_DUR_NANOS, 100, 4, false, false},
		{"2W", DT_DUR_WEEKS, 2, 2, false, false},
		{"1Q", DT_DUR_QUARTERS, 1, 2, false, false},
		{"1Y", DT_DUR_YEARS, 1, 2, false, false},
		{"3H", DT_DUR_HOURS, 3, 2, false, false},
		{"90S", DT_DUR_SECONDS, 90, 3, false, false},
		{"1rr", DT_DUR_DAYS, 1, 3, true, false},
		{"1rs", DT_DUR_SECONDS, 1, 3, true, false},
		{"1rrd", DT_DUR_DAYS, 1, 4, true, false},
		{"/5d", DT_DUR_DAYS, 5, 3, false, true},
		{"2147483647d", DT_DUR_DAYS, 2147483647, 11, false, false},
		{"-2147483648d", DT_DUR_DAYS, -2147483648LL, 12, false, false},
		{"x", DT_DUR_NONE, 0, 0, false, false},
		{"5x", DT_DUR_NONE, 0, 0, false, false},
		{"5N", DT_DUR_NONE, 0, 0, false, false},
		{"5 d", DT_DUR_NONE, 0, 0, false, false},
		{"", DT_DUR_NONE, 0, 0, false, false},
		{"/", DT_DUR_NONE, 0, 0, false, false},
	};
	// END is checked on every case. The flags and the zero second word are checked only when a
	// unit was read, since a failed reading may keep partial flags.
	for (const dur_case &c : cases) {
		SCOPED_TRACE(c.text);
		const char *end = nullptr;
		const dt_dtdur_t dur = dt_strpdtdur(c.text, &end);
		EXPECT_EQ(dt_dtdur_unit(dur), c.unit);
		EXPECT_EQ(dt_dtdur_count(dur), c.count);
		EXPECT_EQ((size_t)(end - c.text), c.end);
		if (c.unit != DT_DUR_NONE) {
			EXPECT_EQ(dt_dtdur_real(dur) != 0, c.real);
			EXPECT_EQ(dt_dtdur_slash(dur) != 0, c.slash);
			EXPECT_EQ(dur.t, 0U);
		}
	}
}

TEST(DurText, ReadingDateDurations)
{
	const char *end = nullptr;
	// For date durations "m" means months, whereas for datetime durations "2m" reads as minutes.
	dt_ddur_t dur = dt_strpddur("2m", &end);
	EXPECT_EQ(dt_ddur_unit(dur), DT_DUR_MONTHS);
	EXPECT_EQ(dt_ddur_amount(dur), 2);
	// Clock units have no date form. Each of these fails and leaves END at the start of the text.
	const char *texts[] = {"2h", "2s", "2n", "5'"};
	for (const char *t : texts) {
		EXPECT_EQ(dt_ddur_unit(dt_strpddur(t, &end)), DT_DUR_NONE) << t;
		EXPECT_EQ(end, t);
	}
	// a failed unit keeps the flags read so far
	const dt_dtdur_t bad = dt_strpdtdur("/5x", &end);
	EXPECT_EQ(dt_dtdur_unit(bad), DT_DUR_NONE);
	EXPECT_TRUE(dt_dtdur_slash(bad));
	dur = dt_strpddur("-7w", &end);
	EXPECT_EQ(dt_ddur_unit(dur), DT_DUR_WEEKS);
	EXPECT_EQ(dt_ddur_amount(dur), -7);
	// A null text reads as no duration.
	EXPECT_EQ(dt_ddur_unit(dt_strpddur(nullptr, &end)), DT_DUR_NONE);
}

// Counts outside int32 fail and set errno to ERANGE. This includes a bare "2147483648", one past
// INT32_MAX read as days.
TEST(DurText, OutOfRange)
{
	const char *texts[] = {"3000000000d", "-3000000000d", "99999999999999999999999d",
			       "2147483648"};
	for (const char *t : texts) {
		SCOPED_TRACE(t);
		const char *end = nullptr;
		// errno is cleared first so that an ERANGE left over from an earlier call cannot satisfy
		// the check.
		errno = 0;
		EXPECT_EQ(dt_dtdur_unit(dt_strpdtdur(t, &end)), DT_DUR_NONE);
		EXPECT_EQ(errno, ERANGE);
		// The reader stops after the sign and digits, so for "3000000000d" END sits on the 'd', 10
		// bytes in.
		EXPECT_EQ(end, t + strspn(t, "-0123456789"));
		errno = 0;
		EXPECT_EQ(dt_ddur_unit(dt_strpddur(t, &end)), DT_DUR_NONE);
		EXPECT_EQ(errno, ERANGE);
	}
}

std::string strfddur(const char *fmt, dt_ddur_t dur)
{
	char buf[128];
	// The printer's return value is the length of the text, so the string is built from that count
	// without relying on a terminating NUL.
	return std::string(buf, dt_strfddur(buf, sizeof buf, fmt, dur));
}

std::string strfdtdur(const char *fmt, dt_dtdur_t dur)
{
	char buf[128];
	return std::string(buf, dt_strfdtdur(buf, sizeof buf, fmt, dur));
}

// A datetime in ymd with a clock.
dt_dt_t ymdt(unsigned y, unsigned m, unsigned d, unsigned hh, unsigned mi, unsigned ss)
{
	dt_dt_t x{};
	// DT_HAS_TIME_BIT marks the clock word as meaningful. The nanoseconds are always 0 here.
	x.d = ymd(y, m, d) | DT_HAS_TIME_BIT;
	x.t = dt_t_make(hh, mi, ss, 0);
	return x;
}

TEST(DurText, PrintingDateDurations)
{
	const struct {
		dt_ddur_t dur;
		const char *fmt;
		const char *out;
	} cases[] = {
		{dt_make_ddur(DT_DUR_MONTHS, 14), "%Y years %m months", "1 years 2 months"},
		{dt_make_ddur(DT_DUR_MONTHS, -14), "%Y years %m months", "-2 years 10 months"},
		{dt_make_ddur(DT_DUR_MONTHS, 14), "%m months", "14 months"},
		{dt_make_ddur(DT_DUR_DAYS, 10), "%w weeks %d days", "1 weeks 3 days"},
		{dt_make_ddur(DT_DUR_DAYS, -10), "%w weeks %d days", "-2 weeks 4 days"},
		{dt_make_ddur(DT_DUR_WEEKS, 2), "%w|%d", "2|0"},
		{dt_make_ddur(DT_DUR_WEEKS, 2), "%d", "14"},
		{dt_make_ddur(DT_DUR_QUARTERS, 1), "%m", "3"},
		{dt_make_ddur(DT_DUR_YEARS, 3), "%Y-%m", "3-0"},
		{dt_make_ddur(DT_DUR_BDAYS, 3), "%db", "3b"},
		{dt_make_ddur(DT_DUR_DAYS, 5), "%0d%%%t%n%c", "5%\t\n0"},
		{dt_make_ddur(DT_DUR_DAYS, 5), "%Od%H", ""},
		{dt_make_ddur(DT_DUR_DAYS, -5), nullptr, "-5d"},
		{dt_make_ddur(DT_DUR_BDAYS, 3), nullptr, "3b"},
		{dt_make_ddur(DT_DUR_WEEKS, 2), nullptr, "2w"},
		{dt_make_ddur(DT_DUR_MONTHS, 2), nullptr, "2mo"},
		{dt_make_ddur(DT_DUR_QUARTERS, 2), nullptr, "2q"},
		{dt_make_ddur(DT_DUR_YEARS, 2), nullptr, "2y"},
		{0, nullptr, ""},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.fmt ? c.fmt : "(null)");
		EXPECT_EQ(strfddur(c.fmt, c.dur), c.out);
	}
	// unit durations read back from their default text
	const char *texts[] = {"-5d", "3b", "2w", "2mo", "1q", "7y"};
	// Each unit duration's default text reads back to a value that prints as the same text.
	for (const char *t : texts) {
		EXPECT_EQ(strfddur(nullptr, dt_strpddur(t, nullptr)), t);
	}
}

TEST(DurText, PrintingDateShapedDifferences)
{
	// From 2012-01-15 to 2013-03-20 is 1 year, 2 months and 5 days. In DT_YD it is 1 year and 64
	// days: 31 days to Feb 15, 28 to Mar 15, then 5 more.
	const dt_date_t a = ymd(2012, 1, 15), b = ymd(2013, 3, 20);
	EXPECT_EQ(strfddur(nullptr, dt_ddiff(DT_YMD, a, b, 0)), "1-2-5");
	EXPECT_EQ(strfddur(nullptr, dt_ddiff(DT_YMD, b, a, 0)), "-1-2-5");
	EXPECT_EQ(strfddur("%m months", dt_ddiff(DT_YMD, a, b, 0)), "2 months");
	EXPECT_EQ(strfddur(nullptr, dt_ddiff(DT_YD, a, b, 0)), "1-64");
	EXPECT_EQ(strfddur("ymd", dt_ddiff(DT_YMD, a, b, 0)), "1-2-5");
	const dt_ddur_t wd = dt_ddiff(DT_YWD, dt_dconv(DT_YWD, a), dt_dconv(DT_YWD, b), 0);
	EXPECT_EQ(strfddur(nullptr, wd), "1-W9-3");
	// A datetime duration whose second word is 0 prints like the date duration it carries.
	EXPECT_EQ(strfdtdur(nullptr, dt_dtdur_t{dt_ddiff(DT_YMD, a, b, 0), 0}), "1-2-5");
}

TEST(DurText, PrintingDatetimeDurations)
{
	// %S and %N convert clock units and add an "s" or "ns" suffix, with an "r" inserted for real
	// durations. Month-based units cannot become seconds, so "%N%S" prints nothing. %s prints the
	// bare number. A zero datetime duration prints "0".
	const dt_dtdur_t h2 = dt_make_dtdur(DT_DUR_HOURS, 2);
	dt_dtdur_t s3600 = dt_make_dtdur(DT_DUR_SECONDS, 3600);
	const struct {
		dt_dtdur_t dur;
		const char *fmt;
		const char *out;
	} cases[] = {
		{s3600, "%S", "3600s"},
		{dt_dtdur_set_real(s3600, 1), "%S", "3600rs"},
		{h2, "%T", "7200s"},
		{dt_make_dtdur(DT_DUR_MINUTES, -3), "%S", "-180s"},
		{dt_make_dtdur(DT_DUR_DAYS, 2), "%S", "172800s"},
		{dt_make_dtdur(DT_DUR_NANOS, 100), "%N", "100ns"},
		{dt_make_dtdur(DT_DUR_SECONDS, 2), "%N", "2000000000ns"},
		{dt_dtdur_set_real(dt_make_dtdur(DT_DUR_NANOS, 5), 1), "%N", "5rns"},
		{dt_make_dtdur(DT_DUR_MONTHS, 2), "%N%S", ""},
		{dt_make_dtdur(DT_DUR_MONTHS, 2), "%m", "2"},
		{dt_make_dtdur(DT_DUR_WEEKS, 3), "%w|%d", "3|0"},
		{dt_make_dtdur(DT_DUR_QUARTERS, 2), "%m", "6"},
		{dt_make_dtdur(DT_DUR_YEARS, 2), "%Y", "2"},
		{dt_make_dtdur(DT_DUR_MONTHS, 14), "%Y-%m", "1-2"},
		{dt_make_dtdur(DT_DUR_DAYS, 9), "%d", "9"},
		{dt_make_dtdur(DT_DUR_BDAYS, 4), "%db", "4b"},
		{h2, nullptr, "2h"},
		{dt_make_dtdur(DT_DUR_MINUTES, 5), nullptr, "5m"},
		{dt_dtdur_set_real(s3600, 1), nullptr, "3600rs"},
		{dt_make_dtdur(DT_DUR_NANOS, 7), nullptr, "7ns"},
		{dt_make_dtdur(DT_DUR_MONTHS, -2), nullptr, "-2mo"},
		{h2, "%s", "7200"},
		{dt_dtdur_t{0, 0}, nullptr, "0"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.fmt ? c.fmt : "(null)");
		EXPECT_EQ(strfdtdur(c.fmt, c.dur), c.out);
	}
	// a date-shaped difference with a clock part takes the datetime default
	const dt_dtdur_t diff = dt_dtdiff(DT_DUR_YMD, ymdt(2012, 1, 15, 10, 0, 0), ymdt(2012, 3, 20, 12, 30, 5));
	// The clock part runs from 10:00:00 to 12:30:05, which is 2*3600 + 30*60 + 5 = 9005 seconds.
	ASSERT_EQ(dt_dtdur_clk(diff), 2 * 3600 + 30 * 60 + 5);
	EXPECT_EQ(strfdtdur(nullptr, diff), "0-2-5T2:30:5");
	EXPECT_EQ(strfdtdur("ymd", diff), "0-2-5T2:30:5");
	EXPECT_EQ(strfdtdur("%d days %H hours", diff), "5 days 2 hours");
	// the printed text of clock durations reads back
	const char *texts[] = {"2h", "-5m", "90s", "1rs", "100ns", "3d", "2mo"};
	for (const char *t : texts) {
		EXPECT_EQ(strfdtdur(nullptr, dt_strpdtdur(t, nullptr)), t);
	}
}

// Counts at the ends of what a duration holds print exactly: weeks in days,
// quarters in months, and the split into years and months or weeks and days
// need more than 32 bits.
TEST(DurText, ExtremeCountsPrintExactly)
{
	// Rounds toward negative infinity: floor_div(-10, 7) is -1 - 1 = -2, matching the printers'
	// splits.
	auto floor_div = [](int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); };
	// 7 * INT32_MAX is about 1.5e10, so every expected value is computed in int64.
	const int32_t counts[] = {INT32_MAX, INT32_MIN, 400000000, 800000000, -400000000, 1};
	for (int32_t n : counts) {
		SCOPED_TRACE(n);
		const int64_t n64 = n;
		const std::string weeks_in_days = std::to_string(7 * n64);
		const std::string quarters_in_months = std::to_string(3 * n64);
		EXPECT_EQ(strfddur("%d", dt_make_ddur(DT_DUR_WEEKS, n)), weeks_in_days);
		EXPECT_EQ(strfdtdur("%d", dt_make_dtdur(DT_DUR_WEEKS, n)), weeks_in_days);
		EXPECT_EQ(strfddur("%m", dt_make_ddur(DT_DUR_QUARTERS, n)), quarters_in_months);
		EXPECT_EQ(strfdtdur("%m", dt_make_dtdur(DT_DUR_QUARTERS, n)), quarters_in_months);
		// days split into weeks and days, months into years and months
		const int64_t w = floor_div(n64, 7), y = floor_div(n64, 12);
		EXPECT_EQ(strfddur("%w %d", dt_make_ddur(DT_DUR_DAYS, n)),
			  std::to_string(w) + ' ' + std::to_string(n64 - 7 * w));
		EXPECT_EQ(strfddur("%Y %m", dt_make_ddur(DT_DUR_MONTHS, n)),
			  std::to_string(y) + ' ' + std::to_string(n64 - 12 * y));
		// Quarters become 3n months before the split into years, so the remainder is taken of 3n
		// months, not of n.
		const int64_t qy = floor_div(3 * n64, 12);
		EXPECT_EQ(strfdtdur("%Y %m", dt_make_dtdur(DT_DUR_QUARTERS, n)),
			  std::to_string(qy) + ' ' + std::to_string(3 * n64 - 12 * qy));
		const int64_t ww = floor_div(7 * n64, 7);
		EXPECT_EQ(strfdtdur("%w %d", dt_make_dtdur(DT_DUR_WEEKS, n)), std::to_string(ww) + " 0");
	}
	// the nanoseconds of a seconds difference over four centuries exceed
	// 64 bits and still print exactly
	const dt_dtdur_t secs = dt_dtdiff(DT_DUR_SECONDS, ymdt(1700, 1, 1, 0, 0, 0), ymdt(2100, 1, 1, 0, 0, 1));
	namespace chr = std::chrono;
	// The expected count comes independently from std::chrono's calendar: the day difference times
	// 86400, plus the extra second.
	const int64_t want = (chr::sys_days{chr::year{2100} / 1 / 1} - chr::sys_days{chr::year{1700} / 1 / 1}).count() * 86400 + 1;
	ASSERT_EQ(dt_dtdur_count(secs), want);
	// The expected nanosecond text is made by appending nine zeros, because want times 1e9 (about
	// 1.26e19) would overflow int64.
	EXPECT_EQ(strfdtdur("%N", secs), std::to_string(want) + "000000000ns");
	EXPECT_EQ(strfdtdur("%N", dt_neg_dtdur(secs)), '-' + std::to_string(want) + "000000000ns");
	EXPECT_EQ(strfdtdur("%N", dt_make_dtdur(DT_DUR_SECONDS, 0)), "0ns");
}

TEST(DurText, PrintersTruncate)
{
	const dt_ddur_t dd = dt_make_ddur(DT_DUR_MONTHS, -14);
	const dt_dtdur_t dtd = dt_make_dtdur(DT_DUR_SECONDS, 123456);
	const std::string full1 = strfddur("%Y years %m months", dd);
	const std::string full2 = strfdtdur("x%S|%N", dtd);
	for (size_t bsz = 0; bsz <= full2.size() + 1; bsz++) {
		// At least one byte is allocated so that get() is always valid. Size 0 instead passes a
		// null buffer, which must yield 0.
		std::unique_ptr<char[]> buf(new char[bsz ? bsz : 1]);
		size_t n = dt_strfddur(bsz ? buf.get() : nullptr, bsz, "%Y years %m months", dd);
		ASSERT_LE(n, bsz);
		EXPECT_EQ(std::string(buf.get(), n), full1.substr(0, n));
		n = dt_strfdtdur(bsz ? buf.get() : nullptr, bsz, "x%S|%N", dtd);
		ASSERT_LE(n, bsz);
		EXPECT_EQ(std::string(buf.get(), n), full2.substr(0, n));
		// The datetime printer fills the whole buffer before stopping and keeps no byte back for a
		// terminator.
		EXPECT_EQ(n, std::min(bsz, full2.size()));
	}
}

}  // namespace
