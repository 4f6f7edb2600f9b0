// Finding dates inside lines: the search keys of formats, the needle of a
// format list, and which match a line search finds.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <kalvo/dt-io-find.h>
#include <kalvo/dt-io-zone.h>
#include <kalvo/dt-locale.h>
#include <kalvo/dt-text.h>

#include "dt-io-find-internal.h"
#include "dt-locale-internal.h"

namespace {

// Each case names a format and the key calc_grep_atom must choose for it. The key is either a
// literal byte with the range of bytes from the match start back to it, negated, or 1 with a flag
// for formats without a usable literal. For example, "%d.%m.%Y" has one or two day digits before
// its '.', hence -2..-1.
TEST(GrepAtom, KeysOfFormats)
{
	const struct {
		const char *fmt;
		// 1 means the key is a character class given by flags; 0 means the format yields no key at
		// all.
		char needle;
		unsigned flags;
		int off_min, off_max;
	} cases[] = {
		{nullptr, '-', 0, -4, -4},
		{"%F", '-', 0, -4, -4},
		{"%FT%T", '-', 0, -4, -4},
		{"%T", ':', 0, -2, -1},
		{"%d.%m.%Y", '.', 0, -2, -1},
		{"%Y-%m-%d", '-', 0, -4, -4},
		{"%y/%m", '/', 0, -2, -2},
		{"%_y%m", 1, DT_GREP_DIGITS, 2, 3},
		{"%Y%m%d", 1, DT_GREP_DIGITS, 6, 8},
		{"%H%M%S", 1, DT_GREP_DIGITS, 3, 6},
		{"%j", 1, DT_GREP_DIGITS, 1, 3},
		{"%s", 1, DT_GREP_DIGITS, 1, 10},
		{"%dth", 1, DT_GREP_ORDINALS, 1, 4},
		{"%b %d", ' ', 0, -3, -3},
		{"%B %d", ' ', 0, -9, -3},
		{"%a%d", 1, DT_GREP_WDAY_NAME, 0, 0},
		{"%d%b", 1, DT_GREP_MON_NAME, 1, 0},	// name after a field of varying width: no position
		{"%m%b", 1, DT_GREP_MON_NAME, 1, 0},
		{"%Y%b", 1, DT_GREP_MON_NAME, -4, -4},
		{"%_a%d", 1, DT_GREP_WDAY_ONE, 0, 0},
		{"%_b", 1, DT_GREP_MON_ONE, 0, 0},
		{"%b%a", 1, DT_GREP_WDAY_NAME, -3, -3},
		{"%p", 1, DT_GREP_AMPM, 0, 0},
		{"%d%%", '%', 0, -2, -1},
		{"%d%t", '\t', 0, -2, -1},
		{"%d%n", '\n', 0, -2, -1},
		{"%Y%Q", 'Q', 0, -4, -4},
		{"%d%x", '%', 0, -2, -1},
		{"%N", 0, 0, 0, 0},
		{"", 0, 0, 0, 0},
		{"julian", 1, DT_GREP_DIGITS, 1, 10},
		{"ldn", 1, DT_GREP_DIGITS, 1, 10},
		{"ymd", '-', 0, -4, -4},
	};
	// SCOPED_TRACE cannot take null, so the default format is traced as "(null)".
	for (const auto &c : cases) {
		SCOPED_TRACE(c.fmt ? c.fmt : "(null)");
		dt_grep_atom_t a = calc_grep_atom(c.fmt);
		EXPECT_EQ(a.needle, c.needle);
		EXPECT_EQ(a.flags, c.flags);
		// Keyless cases such as "%N" and "" are checked only for needle and flags.
		if (c.needle != 0) {
			EXPECT_EQ(a.off_min, c.off_min);
			EXPECT_EQ(a.off_max, c.off_max);
			// EXPECT_EQ on two const char* compares pointers, so the atom must keep the caller's
			// own format pointer.
			EXPECT_EQ(a.fmt, c.fmt);
		}
	}
}

// Raw storage with pointer alignment, sized by DT_GREP_NEEDLE_SIZE for 16 atoms, into which
// build_needle lays the needle string and its atom records.
struct needle_buf {
	alignas(void *) char bytes[DT_GREP_NEEDLE_SIZE(16)];
};

// Six formats of which "%N" has no key, so five atoms result. The needle string is sorted by key
// byte: 1 (the digit key of "%Y%m%d") first, then '-', '.', '.' and ':'. atoms[i] belongs to
// needle[i], and the two '.' formats keep their list order, "%d.%m.%Y" before "%m.%d".
TEST(GrepNeedle, SortedByCharacterInFormatOrder)
{
	const char *fmts[] = {"%d.%m.%Y", "%Y%m%d", "%d-%m", "%N", "%m.%d", "%H:%M"};
	needle_buf b;
	dt_grep_needle_t n = build_needle(b.bytes, 16, fmts, 6);
	ASSERT_EQ(n.nneedle, 5U);
	EXPECT_STREQ(n.needle, "\x01-..:");
	EXPECT_EQ(n.atoms[0].fmt, fmts[1]);
	EXPECT_EQ(n.atoms[1].fmt, fmts[2]);
	EXPECT_EQ(n.atoms[2].fmt, fmts[0]);
	EXPECT_EQ(n.atoms[3].fmt, fmts[4]);
	EXPECT_EQ(n.atoms[4].fmt, fmts[5]);

	// With no formats, the built-in needle has two keys: '-' for dates and ':' for times. The ':'
	// atom spans -2..-1, as for "%T".
	dt_grep_needle_t none = build_needle(b.bytes, 16, nullptr, 0);
	ASSERT_EQ(none.nneedle, 2U);
	EXPECT_STREQ(none.needle, "-:");
	EXPECT_EQ(none.atoms[1].off_min, -2);
	EXPECT_EQ(none.atoms[1].off_max, -1);

	// a capacity of 24 bytes per atom holds the needle and its records
	EXPECT_LE(DT_GREP_NEEDLE_SIZE(1), 24U);
	// The per-atom bound must hold as the atom count grows, not only for one atom.
	EXPECT_LE(DT_GREP_NEEDLE_SIZE(8), 8U * 24U);
	// With room for two atoms, the first two keyed formats in list order are taken, "%d.%m.%Y" and
	// "%Y%m%d", and then sorted. That gives 1 then '.', and the '-' of "%d-%m" is dropped.
	dt_grep_needle_t cut = build_needle(b.bytes, 2, fmts, 6);
	EXPECT_EQ(cut.nneedle, 2U);
	EXPECT_STREQ(cut.needle, "\x01.");
}

// One search scenario: the formats that build the needle, the line, the exact span expected and
// the value printed with the default format.
struct find_case {
	const char *what;
	std::vector<const char *> fmts;
	const char *line;
	const char *match;	// the text found, or null
	const char *value;	// the value read, printed by default
};

TEST(FindInLine, WhichMatchIsFound)
{
	// Notable cases: " 1.3.2012" is matched from its blank, since the '.' key lets the start lie
	// two bytes back. In "ref 123 20120301" only the first digit run is tried, so nothing is
	// found. In "-03-01" the first '-' would put the start four bytes before the line, so there is
	// no hit.
	const find_case cases[] = {
		{"default date inside text", {}, "on 2012-03-01 at noon", "2012-03-01", "2012-03-01"},
		{"default time by the colon", {}, "at 12:30:00", "12:30:00", "12:30:00"},
		{"a datetime whole", {}, "x 2012-03-01T12:00:00 y", "2012-03-01T12:00:00", "2012-03-01T12:00:00"},
		{"the earliest hit wins", {}, "12:00:00 then 2012-03-01", "12:00:00", "12:00:00"},
		{"short day inside text", {"%d.%m.%Y"}, "due 1.3.2012", " 1.3.2012", "2012-03-01"},
		{"at the line start", {"%d.%m.%Y"}, "1.3.2012", "1.3.2012", "2012-03-01"},
		{"padded", {"%d.%m.%Y"}, "due 01.03.2012!", "01.03.2012", "2012-03-01"},
		{"first digit run only", {"%Y%m%d"}, "ref 123 20120301", nullptr, nullptr},
		{"digit run", {"%Y%m%d"}, "ref 20120301 x", "20120301", "2012-03-01"},
		{"month name before a blank", {"%b %d %Y"}, "seen Mar 01 2012.", "Mar 01 2012", "2012-03-01"},
		{"weekday name by its letters", {"%a%d.%m.%Y"}, "x Thu01.03.2012", "Thu01.03.2012", "2012-03-01"},
		{"formats of one character in order", {"%d-%m-%Y", "%Y-%m-%d"}, "2012-03-01", "2012-03-01", "2012-03-01"},
		{"AM/PM alone never matches", {"%p"}, "AM PM am", nullptr, nullptr},
		{"nothing", {}, "no date here", nullptr, nullptr},
		{"empty line", {}, "", nullptr, nullptr},
		{"a window before the line start", {}, "-03-01", nullptr, nullptr},
	};
	for (const find_case &c : cases) {
		SCOPED_TRACE(c.what);
		needle_buf b;
		// An empty format list passes a size of 0, which gives the built-in '-' and ':' needle
		// used by the default cases.
		dt_grep_needle_t n = build_needle(b.bytes, 16, c.fmts.data(), c.fmts.size());
		const char *sp = nullptr;
		const char *ep = nullptr;
		dt_dt_t d = dt_io_find_strpdt2(c.line, std::strlen(c.line), &n, &sp, &ep, nullptr);
		if (c.match == nullptr) {
			// The low five bits of d being zero marks "no date". On a miss, both span ends are set
			// to the line start rather than left null.
			EXPECT_EQ(d.d & 0x1FU, 0U);
			EXPECT_EQ(sp, c.line);
			EXPECT_EQ(ep, c.line);
			continue;
		}
		ASSERT_NE(d.d & 0x1FU, 0U);
		EXPECT_EQ(std::string(sp, static_cast<size_t>(ep - sp)), c.match);
		char out[64];
		dt_strfdt(out, sizeof(out), nullptr, d);
		EXPECT_STREQ(out, c.value);
	}
}

// The longest month name a locale may give, DT_FIND_WINDOW bytes, is found
// in a line by a format that reads it before its first literal character,
// as the first name of its line and after a shorter one.
TEST(FindInLine, LocaleNamesAsLongAsTheWindow)
{
	// A month name exactly DT_FIND_WINDOW bytes long, the longest the search must still reach back
	// over.
	const std::string longest(DT_FIND_WINDOW, 'q');
	char path[] = "/tmp/kalvo-find-locale-XXXXXX";
	int fd = mkstemp(path);
	ASSERT_GE(fd, 0);
	// A locale entry named "long" whose third long month name, March's place, is the window-long
	// string. Reading it therefore gives month 3, as the expected 2012-03-01 shows.
	std::string entry = "long\nMo\nMonday\nJan\tFeb\tMar\nJanuary\tFebruary\t" + longest + "\n";
	ASSERT_EQ(write(fd, entry.data(), entry.size()), static_cast<ssize_t>(entry.size()));
	close(fd);
	setenv("LOCALE_FILE", path, 1);
	// setilocale reads the entry from the file named by LOCALE_FILE; kvt_rlong_mon.max then
	// records the longest long month name.
	ASSERT_EQ(setilocale("long"), 0);
	ASSERT_EQ(kvt_rlong_mon.max, static_cast<size_t>(DT_FIND_WINDOW));

	const std::vector<const char *> fmts = {"%B %d %Y"};
	needle_buf b;
	dt_grep_needle_t n = build_needle(b.bytes, 16, fmts.data(), fmts.size());
	// The name is tried with nothing before it, after the shorter name "February" earlier in the
	// line, and after one byte. The span must exclude " on " and the final '.'.
	for (const char *before : {"", "due February 3 ", "x"}) {
		std::string line = std::string(before) + " on " + longest + " 01 2012.";
		SCOPED_TRACE(line.substr(0, 40));
		const char *sp = nullptr;
		const char *ep = nullptr;
		dt_dt_t d = dt_io_find_strpdt2(line.c_str(), line.size(), &n, &sp, &ep, nullptr);
		ASSERT_NE(d.d & 0x1FU, 0U);
		EXPECT_EQ(std::string(sp, static_cast<size_t>(ep - sp)), longest + " 01 2012");
		char out[64];
		dt_strfdt(out, sizeof(out), nullptr, d);
		EXPECT_STREQ(out, "2012-03-01");
	}
	// Restoring the default locale and removing the file keeps the window-long names out of later
	// tests.
	EXPECT_EQ(setilocale(nullptr), 0);
	unsetenv("LOCALE_FILE");
	unlink(path);
}

TEST(FindInLine, StaysInsideTheLine)
{
	// the line's length bounds the search, not its NUL
	const char text[] = "2012-03-01 2012-04-01";
	needle_buf b;
	dt_grep_needle_t n = build_needle(b.bytes, 16, nullptr, 0);
	const char *sp;
	const char *ep;
	// text + 11 with length 10 is exactly "2012-04-01", so its end is also the line's end. A
	// length of 3 leaves only "201", and nothing is found even though a full date follows in
	// memory.
	dt_dt_t d = dt_io_find_strpdt2(text + 11, 10, &n, &sp, &ep, nullptr);
	ASSERT_NE(d.d & 0x1FU, 0U);
	EXPECT_EQ(sp, text + 11);
	d = dt_io_find_strpdt2(text, 3, &n, &sp, &ep, nullptr);
	EXPECT_EQ(d.d & 0x1FU, 0U);
}

TEST(FindInLine, MovesTheValueFromTheZoneToUtc)
{
	// Asia/Kolkata is 5:30 ahead of UTC all year
	zif_t zone = dt_io_zone("Asia/Kolkata");
	ASSERT_NE(zone, nullptr);
	needle_buf b;
	dt_grep_needle_t n = build_needle(b.bytes, 16, nullptr, 0);
	const char *line = "at 2012-03-01T10:30:00 local";
	const char *sp;
	const char *ep;
	// Passing a zone makes the value move from that zone to UTC: 10:30 minus 5:30 is 05:00. The
	// span still points at the local text.
	dt_dt_t d = dt_io_find_strpdt2(line, std::strlen(line), &n, &sp, &ep, zone);
	char out[64];
	dt_strfdt(out, sizeof(out), nullptr, d);
	EXPECT_STREQ(out, "2012-03-01T05:00:00");
	EXPECT_EQ(std::string(sp, static_cast<size_t>(ep - sp)), "2012-03-01T10:30:00");
	// Drops the zones loaded by dt_io_zone.
	dt_io_clear_zones();
}

TEST(FindSimple, WholeStringThenNeedleOccurrences)
{
	const char *fmts[] = {"%Y-%m-%d"};
	const char *sp;
	const char *ep;
	const char *whole = "2012-03-01";
	// This older form takes a needle string and one offset. The whole string is tried first, so
	// the hit starts at the string itself.
	dt_dt_t d = dt_io_find_strpdt(whole, fmts, 1, "-", -4, &sp, &ep, nullptr);
	EXPECT_NE(d.d & 0x1FU, 0U);
	EXPECT_EQ(sp, whole);

	const char *inside = "a-b 2012-03-01";
	// The '-' at index 1 would put the start at -3 and is skipped. The '-' at index 8 gives a
	// start of 4 and an end of 14.
	d = dt_io_find_strpdt(inside, fmts, 1, "-", -4, &sp, &ep, nullptr);
	ASSERT_NE(d.d & 0x1FU, 0U);
	EXPECT_EQ(sp, inside + 4);
	EXPECT_EQ(ep, inside + 14);

	d = dt_io_find_strpdt("no-date", fmts, 1, "-", -4, &sp, &ep, nullptr);
	EXPECT_EQ(d.d & 0x1FU, 0U);
	// Unlike dt_io_find_strpdt2, a miss here leaves the start pointer null.
	EXPECT_EQ(sp, nullptr);
}

// The direct reader of YYYY-MM-DDTHH:MM:SS against the general reader of
// the built-in shapes: whatever it takes must read the same there, value
// and end; the plain datetimes must be taken. Random datetimes, the edges
// of months, leap days and the calendar, and each mutated in one byte or cut.
TEST(FindDirectRead, SameAsTheGeneralReader)
{
	// A fixed seed, so each failure repeats.
	std::mt19937 rng(20261213);
	auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
	// pick(0, sizeof(bytes) - 2) leaves out the terminating NUL.
	static const char bytes[] = "0123456789-:T t\tZz+.,/aAx\n";
	size_t taken = 0;
	size_t plain = 0;
	// Returns whether the direct reader took the text. Texts it rejects need not agree with
	// dt_strpdt, but anything it takes must equal both the wide reader and dt_strpdt in value and
	// end.
	auto check = [&taken](const std::string &text) {
		dt_dt_t fast;
		const char *fast_ep = nullptr;
		const bool took = kalvo_find::read_iso_datetime(text.c_str(), &fast, &fast_ep);
		// the wide form, on the text as a line, takes the same
		dt_dt_t wide;
		const char *wide_ep = nullptr;
		EXPECT_EQ(kalvo_find::read_iso_datetime_in(text.c_str(), text.c_str() + text.size(), &wide, &wide_ep),
			  took)
			<< text;
		if (!took) {
			return false;
		}
		EXPECT_EQ(wide.d, fast.d) << text;
		EXPECT_EQ(wide.t, fast.t) << text;
		EXPECT_EQ(wide_ep, fast_ep) << text;
		taken++;
		const char *ep = nullptr;
		dt_dt_t want = dt_strpdt(text.c_str(), nullptr, &ep);
		EXPECT_EQ(fast.d, want.d) << text;
		EXPECT_EQ(fast.t, want.t) << text;
		EXPECT_EQ(fast_ep, ep) << text;
		return true;
	};
	for (int i = 0; i < 40000; i++) {
		const int edge_years[] = {0, 1, 1600, 1601, 1900, 2000, 2012, 2100, 4095, 4096, 9999};
		// A third of the years come from the edge list, the rest from 1..4095. Months, days,
		// hours, minutes and seconds are sometimes pushed just past their ranges.
		int y = pick(0, 2) == 0 ? edge_years[pick(0, 10)] : pick(1, 4095);
		int m = pick(0, 9) == 0 ? pick(0, 13) : pick(1, 12);
		int d = pick(0, 2) == 0 ? pick(28, 32) : pick(0, 31);
		int h = pick(0, 9) == 0 ? pick(22, 25) : pick(0, 23);
		int mi = pick(0, 9) == 0 ? pick(58, 61) : pick(0, 59);
		int sec = pick(0, 9) == 0 ? pick(58, 61) : pick(0, 59);
		char buf[64];
		std::snprintf(buf, sizeof(buf), "%04d-%02d-%02d%c%02d:%02d:%02d", y, m, d, pick(0, 3) == 0 ? ' ' : 'T', h,
			      mi, sec);
		std::string text = buf;
		const char *tails[] = {"", " ", "\t", " by the watcher", "Z", ".5", "+01:00", " +01:00", "x", "0"};
		text += tails[pick(0, 9)];
		// The cases the direct reader must accept: years 1601..4095 and a day no greater than
		// __get_mdays for that month.
		const bool valid = y >= 1601 && y <= 4095 && m >= 1 && m <= 12 && d >= 1 &&
				   d <= static_cast<int>(__get_mdays(static_cast<unsigned>(y), static_cast<unsigned>(m))) &&
				   h <= 23 && mi <= 59 && sec <= 59;
		// Nineteen bytes is YYYY-MM-DDTHH:MM:SS. Only a text that stops there or goes on with a
		// blank or tab must be taken; tails such as "Z", ".5" or "0" leave it optional.
		const bool ends = text.size() == 19 || text[19] == ' ' || text[19] == '\t';
		const bool got = check(text);
		if (valid && ends) {
			EXPECT_TRUE(got) << text;
			plain++;
		}
		// one byte changed, or the text cut
		std::string mutated = text;
		// Only one of the first 19 bytes is changed, and the cut keeps 0 to 19 bytes, so each
		// mutation hits the datetime itself.
		mutated[static_cast<size_t>(pick(0, 18))] = bytes[pick(0, sizeof(bytes) - 2)];
		check(mutated);
		check(text.substr(0, static_cast<size_t>(pick(0, 19))));
	}
	// Ensures the random mix really exercises the accepting path, and that each required text was
	// taken.
	EXPECT_GT(plain, 1000U);
	EXPECT_GE(taken, plain);
}

// The search with its direct paths (the wide reader, a line that starts
// with the commonest shape) against the search with the general readers
// only: the same value and ends on lines that start with, hold or nearly
// hold datetimes, with the built-in needle and with formats.
TEST(FindDirectSearch, SameAsTheGeneralSearch)
{
	std::mt19937 rng(20261214);
	auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
	static const char bytes[] = "0123456789-:T t\tZ+./ax";
	const char *fmts[] = {"%Y-%m-%d", "%H:%M"};
	needle_buf builtin_b;
	needle_buf formats_b;
	const dt_grep_needle_t needles[] = {
		build_needle(builtin_b.bytes, 16, nullptr, 0),
		build_needle(formats_b.bytes, 16, fmts, 2),
	};
	size_t direct_starts = 0;
	for (int i = 0; i < 30000; i++) {
		const int edge_years[] = {1, 999, 1600, 1601, 2000, 2012, 4095, 4096};
		const int y = pick(0, 3) == 0 ? edge_years[pick(0, 7)] : pick(1601, 4095);
		char buf[64];
		std::snprintf(buf, sizeof(buf), "%04d-%02d-%02d%c%02d:%02d:%02d", y, pick(0, 13), pick(0, 32),
			      pick(0, 3) == 0 ? ' ' : 'T', pick(0, 25), pick(0, 61), pick(0, 61));
		const char *heads[] = {"", "", "", "seen at ", "-", "1", "12:30 ", "x:"};
		const char *tails[] = {"", " by the watcher", "\t", "Z", ":00", "-01"};
		std::string line = std::string(heads[pick(0, 7)]) + buf + tails[pick(0, 5)];
		// One line in three gets one byte changed and one in six is cut, so near misses and short
		// lines appear.
		if (pick(0, 2) == 0) {
			line[static_cast<size_t>(pick(0, static_cast<int>(line.size()) - 1))] =
				bytes[pick(0, sizeof(bytes) - 2)];
		}
		if (pick(0, 5) == 0) {
			line.resize(static_cast<size_t>(pick(0, static_cast<int>(line.size()))));
		}
		for (const dt_grep_needle_t &n : needles) {
			const char *gsp;
			const char *gep;
			const char *dsp;
			const char *dep;
			const dt_dt_t want = kalvo_find::find_in_line(line.c_str(), line.size(), &n, &gsp, &gep, false);
			// The last argument turns the direct paths on. With false, only the general readers
			// run, which gives the reference result.
			const dt_dt_t got = kalvo_find::find_in_line(line.c_str(), line.size(), &n, &dsp, &dep, true);
			EXPECT_EQ(got.d, want.d) << line;
			EXPECT_EQ(got.t, want.t) << line;
			EXPECT_EQ(dsp - line.c_str(), gsp - line.c_str()) << line;
			EXPECT_EQ(dep - line.c_str(), gep - line.c_str()) << line;
			// the public search, with its own copy of the shortcut
			const char *psp;
			const char *pep;
			// The public entry, with no zone, must agree with the reference too.
			const dt_dt_t pub = dt_io_find_strpdt2(line.c_str(), line.size(), &n, &psp, &pep, nullptr);
			EXPECT_EQ(pub.d, want.d) << line;
			EXPECT_EQ(pub.t, want.t) << line;
			EXPECT_EQ(psp - line.c_str(), gsp - line.c_str()) << line;
			EXPECT_EQ(pep - line.c_str(), gep - line.c_str()) << line;
			// Counts searches whose hit is a valid date starting at the line start and 19 bytes
			// long, the shape the shortcut serves.
			direct_starts += dt_date_valid_p(got.d) && dsp == line.c_str() && dep - dsp == 19;
		}
	}
	// Over 60000 searches, more than 3000 must take that shape, so the shortcut is really compared
	// and not merely skipped.
	EXPECT_GT(direct_starts, 3000U);
}

} // namespace
