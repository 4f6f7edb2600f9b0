// Reading arguments into datetimes and durations, writing values and
// diagnostics.
#include <unistd.h>

#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <chrono>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <kalvo/dt-io.h>
#include <kalvo/dt-text.h>

#include "zdump-view.h"

// The diagnostics checked in the zone tests start with this text followed by a colon, so the
// library's messages are expected to carry this name.
const char *prog = "test";

namespace {

// What FN writes to the stream FD (1 or 2).
std::string capture(int fd, const std::function<void()> &fn)
{
	// Only 1 selects stdout; any other value captures stderr.
	FILE *stream = fd == 1 ? stdout : stderr;
	// Flushing before the redirect keeps output buffered earlier from landing in the temporary
	// file.
	std::fflush(stream);
	FILE *tmp = std::tmpfile();
	int saved = dup(fd);
	// The redirect is done on the descriptor, not the FILE, so writes through stdio and direct
	// writes to the descriptor both reach the temporary file.
	dup2(fileno(tmp), fd);
	fn();
	// Output FN left in the stdio buffer must be flushed while the descriptor still points at the
	// file, or it would appear on the real stream after the restore.
	std::fflush(stream);
	dup2(saved, fd);
	close(saved);
	std::string out;
	// Reading starts from the beginning of the file, where the writes began.
	std::rewind(tmp);
	for (int c; (c = std::fgetc(tmp)) != EOF;) {
		out += static_cast<char>(c);
	}
	std::fclose(tmp);
	return out;
}

std::string text_of(dt_dt_t d)
{
	char buf[64];
	// The returned count, not a terminator, bounds the text, so only the bytes written are kept.
	size_t n = dt_strfdt(buf, sizeof(buf), nullptr, d);
	return std::string(buf, n);
}

TEST(DtIoSpecial, WholeWordsInAnyCase)
{
	struct {
		const char *text;
		dt_io_special_t code;
	} cases[] = {
		{"now", DT_IO_SPECIAL_NOW},
		{"NOW", DT_IO_SPECIAL_NOW},
		{"Today", DT_IO_SPECIAL_TODAY},
		{"date", DT_IO_SPECIAL_TODAY},
		{"time", DT_IO_SPECIAL_TIME},
		{"tomo", DT_IO_SPECIAL_TOMORROW},
		{"TOMORROW", DT_IO_SPECIAL_TOMORROW},
		{"yest", DT_IO_SPECIAL_YESTERDAY},
		{"YDAY", DT_IO_SPECIAL_YESTERDAY},
		{"Yesterday", DT_IO_SPECIAL_YESTERDAY},
		{"", DT_IO_SPECIAL_NONE},
		{"no", DT_IO_SPECIAL_NONE},
		{"nowadays", DT_IO_SPECIAL_NONE},
		{"now ", DT_IO_SPECIAL_NONE},
		{" now", DT_IO_SPECIAL_NONE},
		{"now\n", DT_IO_SPECIAL_NONE},
		{"yesterdays", DT_IO_SPECIAL_NONE},
		{"t\xc3\xb6" "day", DT_IO_SPECIAL_NONE},
		{"2012-01-01", DT_IO_SPECIAL_NONE},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(dt_io_strpdt_special(c.text), c.code) << c.text;
	}
	// The length limits the match: "TODAYx" read as five bytes finds the entry, and the entry's
	// word is the lowercase spelling.
	ASSERT_NE(__strpdt_special("TODAYx", 5), nullptr);
	EXPECT_STREQ(__strpdt_special("TODAYx", 5)->word, "today");
	// Four bytes of "today" are "toda", which is not a whole word, so nothing matches.
	EXPECT_EQ(__strpdt_special("today", 4), nullptr);
}

TEST(DtIoStrpdt, SpecialWordsAreTheCurrentUtcDay)
{
	dt_dt_t now = dt_datetime(DT_YMD);
	// Clearing the time bit turns the current datetime into the bare date that "today" is expected
	// to give.
	dt_date_t today = now.d & ~DT_HAS_TIME_BIT;

	dt_dt_t v = dt_io_strpdt("now", nullptr, 0, nullptr);
	EXPECT_EQ(v.d, now.d);
	EXPECT_EQ(v.t, now.t);

	v = dt_io_strpdt("today", nullptr, 0, nullptr);
	EXPECT_EQ(v.d, today);
	EXPECT_EQ(v.t, 0U);

	v = dt_io_strpdt("Time", nullptr, 0, nullptr);
	// "time" carries a time of day but no date type, so the type stays unknown.
	EXPECT_EQ(dt_dt_typ(v), DT_UNK);
	EXPECT_TRUE(dt_dt_has_time(v));
	EXPECT_EQ(v.t, now.t);

	v = dt_io_strpdt("yday", nullptr, 0, nullptr);
	// Yesterday and tomorrow are today moved by one day through dt_dadd, so month and year ends
	// are handled there.
	EXPECT_EQ(v.d, dt_dadd(today, dt_make_ddur(DT_DUR_DAYS, -1)));
	EXPECT_EQ(v.t, 0U);
	v = dt_io_strpdt("TOMO", nullptr, 0, nullptr);
	EXPECT_EQ(v.d, dt_dadd(today, dt_make_ddur(DT_DUR_DAYS, 1)));
}

// The special words on a zone's wall clock: the UTC instant moved by the
// offset zdump gives for it. Kiritimati (+14) and Pago Pago (-11) have a
// date other than UTC's at any time of day.
TEST(DtIoSpecial, WordsOnAZonesWallClock)
{
	auto text = [](const char *fmt, dt_dt_t v) {
		char buf[64];
		// Only the bytes dt_strfdt reports as written are kept.
		return std::string(buf, dt_strfdt(buf, sizeof buf, fmt, v));
	};
	int y;
	unsigned mo, d;
	int h, mi, sec;
	const std::string now_utc = text("%FT%T", dt_io_special(DT_IO_SPECIAL_NOW, nullptr));
	ASSERT_EQ(std::sscanf(now_utc.c_str(), "%d-%u-%uT%d:%d:%d", &y, &mo, &d, &h, &mi, &sec), 6);
	// The current UTC instant is read back from its printed form and turned into seconds with the
	// zdump-view helper.
	const int64_t u = utc(y, mo, d, h, mi, sec);
	for (const char *name : {"Pacific/Kiritimati", "Pacific/Pago_Pago", "Europe/Berlin"}) {
		zif_t z = zif_open((std::string("/usr/share/zoneinfo/") + name).c_str());
		ASSERT_NE(z, nullptr) << name;
		// The wall-clock second count is the UTC instant plus the offset zdump lists for that
		// instant.
		const int64_t local = u + ref_offset(zdump_changes(name), u);
		// Floor division for negative counts: local = -1 gives (-1 - 86399) / 86400 = -1, the day
		// before the epoch, where plain division would give day 0.
		const std::chrono::sys_days day{std::chrono::days{local >= 0 ? local / 86400 : (local - 86399) / 86400}};
		// The seconds into that day, from 0 to 86399.
		const int64_t tod = local - day.time_since_epoch().count() * 86400LL;
		auto ymd = [](std::chrono::sys_days sd) {
			std::chrono::year_month_day v{sd};
			char buf[16];
			std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(v.year()),
				      static_cast<unsigned>(v.month()), static_cast<unsigned>(v.day()));
			return std::string(buf);
		};
		char clock[32];
		std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", static_cast<int>(tod / 3600),
			      static_cast<int>(tod / 60 % 60), static_cast<int>(tod % 60));

		const dt_dt_t now = dt_io_special(DT_IO_SPECIAL_NOW, z);
		EXPECT_EQ(text("%FT%T", now), ymd(day) + "T" + clock) << name;
		// The value holds the zone's wall clock and records no fixed-zone flag and no zone
		// difference.
		EXPECT_EQ(now.d & (DT_ZONE_FIXED_BIT | DT_ZDIFF_NEG_BIT | DT_ZDIFF_MASK), 0U) << name;
		EXPECT_EQ(text("%F", dt_io_special(DT_IO_SPECIAL_TODAY, z)), ymd(day)) << name;
		EXPECT_EQ(text("%F", dt_io_special(DT_IO_SPECIAL_YESTERDAY, z)), ymd(day - std::chrono::days{1})) << name;
		EXPECT_EQ(text("%F", dt_io_special(DT_IO_SPECIAL_TOMORROW, z)), ymd(day + std::chrono::days{1})) << name;
		const dt_dt_t time = dt_io_special(DT_IO_SPECIAL_TIME, z);
		EXPECT_EQ(dt_dt_typ(time), DT_UNK) << name;
		EXPECT_EQ(text("%T", time), clock) << name;
		zif_close(z);
	}
}

TEST(DtIoStrpdt, FirstFormatThatReads)
{
	const char *fmts[] = {"%d.%m.%Y", "%Y-%m-%d"};
	// Formats are tried in order; the first one that reads the whole text decides the result.
	dt_dt_t v = dt_io_strpdt("2019-01-28", fmts, 2, nullptr);
	EXPECT_EQ(text_of(v), "2019-01-28");
	v = dt_io_strpdt("28.01.2019", fmts, 2, nullptr);
	EXPECT_EQ(text_of(v), "2019-01-28");

	v = dt_io_strpdt("2019/01/28", fmts, 2, nullptr);
	// A text that no format reads leaves the low five bits of the date zero.
	EXPECT_EQ(v.d & 0x1FU, 0U);
	// the built-in shapes without formats
	v = dt_io_strpdt("2019-01-28T10:11:12", nullptr, 0, nullptr);
	EXPECT_EQ(text_of(v), "2019-01-28T10:11:12");

	const char *ep = nullptr;
	const char *text = "2019-01-28 rest";
	v = dt_io_strpdt_ep(text, fmts + 1, 1, &ep, nullptr);
	EXPECT_EQ(text_of(v), "2019-01-28");
	// The end pointer stops after the ten characters of the date, at the blank before "rest".
	EXPECT_EQ(ep, text + 10);
	// no special words through the end-pointer reader
	v = dt_io_strpdt_ep("today", nullptr, 0, &ep, nullptr);
	EXPECT_EQ(v.d & 0x1FU, 0U);
}

// Owns the duration array that the reader grows; the destructor frees it.
struct durations {
	dt_io_durstate_t st{};
	~durations() { std::free(st.durs); }

	// reads one whole argument; the results of each call
	std::string read(const char *arg)
	{
		std::string results;
		// One argument may need several calls: each call reads one duration and leaves st.cont set
		// while text remains, so "-1d2h" takes two calls and gives "00".
		do {
			results += dt_io_strpdtdur(&st, arg) == 0 ? '0' : 'F';
		} while (st.cont != nullptr);
		return results;
	}
};

TEST(DtIoDurations, SignsAndContinuation)
{
	durations d;
	EXPECT_EQ(d.read("-1d2h"), "00");
	ASSERT_EQ(d.st.ndurs, 2U);
	EXPECT_EQ(dt_dtdur_unit(d.st.durs[0]), DT_DUR_DAYS);
	EXPECT_EQ(dt_dtdur_count(d.st.durs[0]), -1);
	EXPECT_EQ(dt_dtdur_unit(d.st.durs[1]), DT_DUR_HOURS);
	// The leading minus of the argument also applies to the later "2h", and the state's sign is
	// back to 0 once the argument ends.
	EXPECT_TRUE(dt_dtdur_neg_p(d.st.durs[1]));
	EXPECT_EQ(d.st.sign, 0);

	EXPECT_EQ(d.read("+1d"), "0");
	EXPECT_FALSE(dt_dtdur_neg_p(d.st.durs[2]));
	// A leading blank is skipped.
	EXPECT_EQ(d.read(" 3b"), "0");
	EXPECT_EQ(dt_dtdur_unit(d.st.durs[3]), DT_DUR_BDAYS);
	EXPECT_EQ(dt_dtdur_count(d.st.durs[3]), 3);
	// a strengthened sign leaves the duration as read
	EXPECT_EQ(d.read(">-2d"), "0");
	EXPECT_EQ(dt_dtdur_count(d.st.durs[4]), -2);
	EXPECT_EQ(d.st.sign, 0);
	// No argument here had a slash, so no duration carries the slash flag.
	for (size_t i = 0; i < d.st.ndurs; i++) {
		EXPECT_FALSE(dt_dtdur_slash(d.st.durs[i]));
	}
}

TEST(DtIoDurations, SlashMarksEveryLaterDuration)
{
	durations d;
	EXPECT_EQ(d.read("/1y"), "0");
	// "2mo" has no slash of its own but still gets the flag from the earlier "/1y".
	EXPECT_EQ(d.read("2mo"), "0");
	ASSERT_EQ(d.st.ndurs, 2U);
	EXPECT_TRUE(dt_dtdur_slash(d.st.durs[0]));
	EXPECT_TRUE(dt_dtdur_slash(d.st.durs[1]));
	EXPECT_EQ(dt_dtdur_unit(d.st.durs[0]), DT_DUR_YEARS);
	EXPECT_EQ(d.read("/-30m"), "0");
	EXPECT_TRUE(dt_dtdur_neg_p(d.st.durs[2]));
}

// The durations that one argument gives, as "unit:count" separated by
// blanks, or "F" when a call fails.
std::string durations_of(const char *arg)
{
	durations d;
	if (d.read(arg).find('F') != std::string::npos) {
		return "F";
	}
	std::string res;
	for (size_t i = 0; i < d.st.ndurs; i++) {
		// Indexed by the unit's value; the first six entries are empty, so a unit there prints as
		// a bare count.
		static const char *const units[] = {"", "", "", "", "", "", "d", "b", "w", "mo", "q", "y",
						    "h", "m", "s", "ns"};
		if (i > 0) {
			res += ' ';
		}
		res += std::to_string(dt_dtdur_count(d.st.durs[i]));
		res += units[dt_dtdur_unit(d.st.durs[i])];
	}
	return res;
}

TEST(DtIoDurations, Iso8601)
{
	const struct {
		const char *arg, *want;
	} cases[] = {
		// M before the T is months, after it minutes
		{"P1Y2M", "1y 2mo"},
		{"PT90M", "90m"},
		{"P1DT12H", "1d 12h"},
		{"P1Y2M3W4DT5H6M7S", "1y 2mo 3w 4d 5h 6m 7s"},
		{"P2M", "2mo"},
		{"PT2M", "2m"},
		{"P1MT1M", "1mo 1m"},
		{"p1y2m", "1y 2mo"},
		{"P1dt2h", "1d 2h"},
		{"P0D", "0d"},
		{"P2147483647D", "2147483647d"},
		// a fraction of a second in nanoseconds
		{"PT1.5S", "1s 500000000ns"},
		{"PT0,25S", "250000000ns"},
		{"PT2.000000001S", "2s 1ns"},
		{"PT3.0S", "3s"},
		// the sign of the argument for every unit
		{"-P1DT12H", "-1d -12h"},
		{"+P1D", "1d"},
		{"/-PT30M", "-30m"},
		{" P1W", "1w"},
		// kalvo's own forms stay as they are
		{"1m", "1m"},
		{"1mo", "1mo"},
		{"1y2m", "1y 2m"},
		// malformed
		{"P", "F"},
		{"PT", "F"},
		{"P1H", "F"},
		{"PT1D", "F"},
		{"P1DT", "F"},
		{"P1D1Y", "F"},
		{"P1D1D", "F"},
		{"PT1S2M", "F"},
		{"P1D2h", "F"},
		{"P1.5D", "F"},
		{"PT1.S", "F"},
		{"PT.5S", "F"},
		{"PT1.0000000001S", "F"},
		{"P-1D", "F"},
		{"P 1D", "F"},
		{"P1D ", "F"},
		{"PP1D", "F"},
		{"P3b", "F"},
		{"P2147483648D", "F"},
		// "P" is no prefix to skip inside an argument
		{"1dP2h", "F"},
	};
	// Each row is read as one whole argument; any failing call turns the whole result into "F".
	for (const auto &c : cases) {
		EXPECT_EQ(durations_of(c.arg), c.want) << c.arg;
	}
}

TEST(DtIoDurations, Iso8601ReadWhole)
{
	durations d;
	// one call reads every unit and ends the argument
	EXPECT_EQ(d.read("P1Y2MT3H"), "0");
	// "P1Y2MT3H" gives three durations from one call, with nothing left to continue.
	EXPECT_EQ(d.st.ndurs, 3U);
	EXPECT_EQ(d.st.cont, nullptr);
	EXPECT_EQ(d.st.sign, 0);
	// a malformed one appends nothing
	EXPECT_EQ(d.read("P1Y2H"), "F");
	// A failed ISO duration leaves the count of stored durations where it was.
	EXPECT_EQ(d.st.ndurs, 3U);
	EXPECT_EQ(d.st.cont, nullptr);
	errno = 0;
	EXPECT_EQ(d.read("P9999999999Y"), "F");
	// A count too large for a duration fails with errno set to ERANGE.
	EXPECT_EQ(errno, ERANGE);
	// the co-class flag on every unit
	EXPECT_EQ(d.read("/P1DT1H"), "0");
	ASSERT_EQ(d.st.ndurs, 5U);
	// The slash on the ISO argument marks each of its units, and none of the durations stored
	// before it.
	EXPECT_TRUE(dt_dtdur_slash(d.st.durs[3]));
	EXPECT_TRUE(dt_dtdur_slash(d.st.durs[4]));
	EXPECT_FALSE(dt_dtdur_slash(d.st.durs[0]));
}

TEST(DtIoDurations, Failures)
{
	durations d;
	EXPECT_EQ(d.read(""), "F");
	EXPECT_EQ(d.st.ndurs, 0U);
	EXPECT_EQ(d.st.cont, nullptr);
	EXPECT_EQ(d.st.sign, 0);
	// A sign with nothing after it fails and does not leave the sign pending for the next
	// argument.
	EXPECT_EQ(d.read("-"), "F");
	EXPECT_EQ(d.st.sign, 0);
	EXPECT_EQ(dt_io_strpdtdur(&d.st, nullptr), -1);
	EXPECT_EQ(d.read("x"), "F");
	EXPECT_EQ(d.st.ndurs, 0U);
	// Adding an all-zero duration is refused with -1.
	EXPECT_EQ(__add_dur(&d.st, dt_dtdur_t{}), -1);
}

TEST(DtIoDurations, GrowsInBlocksOfSixteen)
{
	durations d;
	// Seventeen single durations go one past the first block of sixteen, so the array must grow
	// once.
	for (int i = 1; i <= 17; i++) {
		std::string arg = std::to_string(i) + "d";
		ASSERT_EQ(dt_io_strpdtdur(&d.st, arg.c_str()), 0);
	}
	ASSERT_EQ(d.st.ndurs, 17U);
	for (int i = 0; i < 17; i++) {
		EXPECT_EQ(dt_dtdur_count(d.st.durs[i]), i + 1);
	}
	// the rest of the second block is zeroed
	for (size_t i = 17; i < 32; i++) {
		EXPECT_EQ(d.st.durs[i].d, 0U);
		EXPECT_EQ(d.st.durs[i].t, 0U);
	}
}

TEST(DtIoUnescape, Table)
{
	struct {
		const char *in;
		const char *out;
	} cases[] = {
		{"a\\tb", "a\tb"},
		{"x\\", "x"},
		{"plain", "plain"},
		{"\\\\", "\\"},
		{"\\%", "%"},
		{"\\a\\b\\e\\f\\n\\r\\t\\v", "\a\b\x1b\f\n\r\t\v"},
		{"\\c\\d\\g\\m\\o\\s\\u", "cdgmosu"},
		{"\\w\\x\\z\\A", "wxzA"},
		{"%F\\n", "%F\n"},
	};
	for (const auto &c : cases) {
		std::string s = c.in;
		// Unescaping works in place on the writable buffer.
		dt_io_unescape(s.data());
		EXPECT_STREQ(s.c_str(), c.out) << c.in;
	}
	// A null pointer must be accepted without effect.
	dt_io_unescape(nullptr);
}

TEST(DtIoWrite, AppendsOneLineEnd)
{
	dt_dt_t d = dt_strpdt("2012-03-04T05:06:07", nullptr, nullptr);
	int res = 0;
	// With no format the value prints in its default form, and the line end is appended.
	EXPECT_EQ(capture(1, [&] { res = dt_io_write(d, nullptr, nullptr, '\n'); }), "2012-03-04T05:06:07\n");
	EXPECT_EQ(res, 0);
	// A format that already ends in the line end does not get a second one.
	EXPECT_EQ(capture(1, [&] { dt_io_write(d, "%F\n", nullptr, '\n'); }), "2012-03-04\n");
	// A line end of 0 appends nothing.
	EXPECT_EQ(capture(1, [&] { dt_io_write(d, "%F", nullptr, 0); }), "2012-03-04");
	EXPECT_EQ(capture(1, [&] { res = dt_io_write(d, "", nullptr, '\n'); }), "");
	// An empty format writes nothing and returns -1.
	EXPECT_EQ(res, -1);

	// an offset recorded on the value is dropped without a zone
	dt_dt_t zoned = dt_dt_set_zdiff(dt_dt_set_zdiff_neg(d, 1), 4);
	// Without an output zone, a value with a recorded negative zone difference prints the same as
	// the plain value.
	EXPECT_EQ(capture(1, [&] { dt_io_write(zoned, "%FT%T%Z", nullptr, '\n'); }),
		  capture(1, [&] { dt_io_write(d, "%FT%T%Z", nullptr, '\n'); }));

	// a long format is cut so that the line end still fits
	std::string fmt(400, 'x');
	std::string out = capture(1, [&] { dt_io_write(d, fmt.c_str(), nullptr, '\n'); });
	ASSERT_FALSE(out.empty());
	// A 400-byte format is cut so that the whole line, newline included, is at most 256 bytes.
	EXPECT_LE(out.size(), 256U);
	EXPECT_EQ(out.back(), '\n');
}

// Values read in an input zone reach UTC, values printed in an output zone
// show its local time and offset; the offsets are zdump's.
TEST(DtIoZones, ReadInOneZonePrintedInAnother)
{
	const std::string zoneinfo = "/usr/share/zoneinfo/";
	zif_t ny = zif_open((zoneinfo + "America/New_York").c_str());
	zif_t kolkata = zif_open((zoneinfo + "Asia/Kolkata").c_str());
	ASSERT_NE(ny, nullptr);
	ASSERT_NE(kolkata, nullptr);

	const int64_t local = utc(2012, 1, 15, 7);
	// 07:00 wall clock in New York is turned into its UTC instant with the offsets zdump lists.
	const int64_t u = ref_utc(zdump_changes(zoneinfo + "America/New_York"), local);
	const char *const fmts[] = {"%d.%m.%Y %H:%M"};
	const dt_dt_t read = dt_io_strpdt("2012-01-15T07:00:00", nullptr, 0, ny);
	EXPECT_EQ(dt_to_unix_epoch(read), u);
	// A value read in an input zone is marked as fixed to a zone.
	EXPECT_TRUE(dt_dt_zone_fixed(read));
	const char *ep = nullptr;
	const dt_dt_t read_ep = dt_io_strpdt_ep("15.01.2012 07:00 rest", fmts, 1, &ep, ny);
	EXPECT_EQ(dt_to_unix_epoch(read_ep), u);
	// The end pointer stops just past the minutes, so the rest of the text starts with the blank.
	EXPECT_STREQ(ep, " rest");

	// printed east of UTC after a value from west of it: a plus sign
	const int64_t offs = ref_offset(zdump_changes(zoneinfo + "Asia/Kolkata"), u);
	char want[64];
	const int64_t shown = u + offs;
	// The expected line is the UTC instant moved by Kolkata's offset, then a sign and hh:mm; an
	// offset of 19800 s gives 19800 / 3600 = 5 and 19800 / 60 % 60 = 30, so "+05:30".
	std::snprintf(want, sizeof want, "%s%c%02d:%02d\n", text_of(dt_dtconv(DT_YMD, dt_make_sexy(DT_SEXY, shown))).c_str(),
		      offs < 0 ? '-' : '+', (int)(std::abs(offs) / 3600), (int)(std::abs(offs) / 60 % 60));
	EXPECT_EQ(capture(1, [&] { dt_io_write(read, "%FT%T%Z", kolkata, '\n'); }), want);

	// left alone: a plain date, a value with its own offset, special words
	const struct {
		const char *text;
		const char *printed;
	} rows[] = {
		{"2012-01-15", "2012-01-15"},
		{"2012-01-15T07:00:00Z", "2012-01-15T07:00:00"},
		{"2012-01-15T07:00:00+01:00", "2012-01-15T06:00:00"},
	};
	for (const auto &r : rows) {
		// A plain date is not shifted, and a value with its own offset keeps it: 07:00 at +01:00
		// prints as 06:00 UTC, not moved by New York.
		EXPECT_EQ(text_of(dt_io_strpdt(r.text, nullptr, 0, ny)), r.printed) << r.text;
	}
	const dt_dt_t now = dt_io_strpdt("now", nullptr, 0, ny);
	// "now" ignores the input zone and stays the current UTC datetime.
	EXPECT_EQ(now.d, dt_datetime(DT_YMD).d);
	EXPECT_EQ(now.t, dt_datetime(DT_YMD).t);

	zif_close(ny);
	zif_close(kolkata);
}

} // namespace
