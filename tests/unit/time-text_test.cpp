// Times of day as text: reading and printing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "time-text-internal.h"
#include "format-mix.h"
#include <kalvo/token.h>

#include "time-hms.h"

namespace {

// Splits a second of the day into hour, minute and second; every other field of the tm stays zero.
// For example 3725 gives 1:02:05.
struct tm tm_of(int secs)
{
	struct tm tm {};
	tm.tm_hour = secs / 3600;
	tm.tm_min = secs / 60 % 60;
	tm.tm_sec = secs % 60;
	return tm;
}

// The same time as a dt_time_t with zero nanoseconds, for comparing with what was read or printed.
dt_time_t time_of(const struct tm &tm)
{
	return dt_t_make((unsigned)tm.tm_hour, (unsigned)tm.tm_min, (unsigned)tm.tm_sec, 0);
}

// The C library's strftime with a format of the tables below.
size_t c_strftime(char *buf, size_t size, const char *fmt, const struct tm &tm)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
	return std::strftime(buf, size, fmt, &tm);
#pragma GCC diagnostic pop
}

// One read: the text, the format (null for the default), the expected time and how many characters
// the read must consume.
struct ReadCase {
	const char *text;
	const char *fmt;
	const char *want;	// hh:mm:ss.nnnnnnnnn, or null for no time
	ptrdiff_t used;
};

TEST(TimeTextRead, Cases)
{
	const ReadCase cases[] = {
		{"12:34:56", nullptr, "12:34:56.000000000", 8},
		{"12:34", nullptr, "12:34:00.000000000", 5},
		{"12:34:56 rest", "hms", "12:34:56.000000000", 8},
		{"12:34:56", "HMS", "12:34:56.000000000", 8},
		{"24:00:00", nullptr, nullptr, 0},
		{"23:59:60", nullptr, "23:59:60.000000000", 8},
		{"23:59:61", nullptr, nullptr, 0},
		{"07:05 PM", "%I:%M %p", "19:05:00.000000000", 8},
		{"12:00 am", "%I:%M %p", "00:00:00.000000000", 8},
		{"12:00 pm", "%I:%M %P", "12:00:00.000000000", 8},
		{"5 pM", "%I %p", "17:00:00.000000000", 4},
		{"5 xm", "%I %p", nullptr, 0},
		{"00:00", "%I:%M", nullptr, 0},
		{"1.5", "%S.%N", "00:00:01.500000000", 3},
		{"1.123", "%S.%N", "00:00:01.123000000", 5},
		{"1.000000001", "%S.%N", "00:00:01.000000001", 11},
		{"1.1234567891", "%S.%N", "00:00:01.123456789", 11},
		{"08:15:00", "%T", "08:15:00.000000000", 8},
		{"08-15-00", "%T", nullptr, 0},
		{"08:15", "%T", nullptr, 0},
		{"12h30", "%Hh%M", "12:30:00.000000000", 5},
		{"12%30", "%H%%%M", "12:30:00.000000000", 5},
		{"12\t30\n", "%H%t%M%n", "12:30:00.000000000", 6},
		{"12:30", "%H:%x", nullptr, 0},
		{"12:%x", "%H:%x", "12:00:00.000000000", 4},
		{"12:3a", nullptr, nullptr, 0},
		{"T12", "T%H", "12:00:00.000000000", 3},
		{"X12", "T%H", nullptr, 0},
		{"2012", "%Y", nullptr, 0},
		{"AM", "%p", nullptr, 0},
		{"", nullptr, nullptr, 0},
		{"12:34:56", "", nullptr, 0},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.text) + " / " + (c.fmt ? c.fmt : "(null)"));
		const char *ep = nullptr;
		const dt_time_t t = dt_strpt(c.text, c.fmt, &ep);
		if (c.want == nullptr) {
			// Without a time, the whole result is 0 and ep stays at the start of the text.
			EXPECT_EQ(t, 0U);
		} else {
			EXPECT_EQ(dt_t_typ(t), 1U);
			EXPECT_EQ(hms(t), c.want);
			EXPECT_EQ(dt_t_flags(t), 0U);
		}
		EXPECT_EQ(ep - c.text, c.used);
		// A null end pointer must not change the result.
		EXPECT_EQ(dt_strpt(c.text, c.fmt, nullptr), t);
	}
}

// Every second of the day, printed by the C library and read back.
TEST(TimeTextRead, WholeDayAgainstStrftime)
{
	// Each pair is a format for the C library's printing and the matching format for reading; null
	// reads with the default.
	const struct {
		const char *cfmt, *fmt;
	} pairs[] = {{"%H:%M:%S", nullptr}, {"%I:%M:%S %p", "%I:%M:%S %p"}, {"%T", "%T"}};
	// Steps of 7 seconds give 12343 times, each printed and read back in all three pairs.
	for (int s = 0; s < 86400; s += 7) {
		const struct tm tm = tm_of(s);
		for (const auto &p : pairs) {
			char buf[32];
			c_strftime(buf, sizeof(buf), p.cfmt, tm);
			const dt_time_t t = dt_strpt(buf, p.fmt, nullptr);
			ASSERT_EQ(hms(t), hms(time_of(tm))) << buf;
		}
	}
}

// Each prefix of the text, k characters long, sits in a buffer of exactly k + 1 bytes. Whether or
// not the read succeeds, the end pointer must stay inside that prefix.
TEST(TimeTextRead, TextEndingAnywhere)
{
	const char *text = "11:22:33.123456789 PM";
	const size_t n = std::strlen(text);
	for (size_t k = 0; k <= n; k++) {
		auto buf = std::make_unique<char[]>(k + 1);
		std::memcpy(buf.get(), text, k);
		buf[k] = '\0';
		const char *ep = nullptr;
		dt_strpt(buf.get(), "%H:%M:%S.%N %p", &ep);
		ASSERT_GE(ep, buf.get());
		ASSERT_LE(ep, buf.get() + k);
	}
}

// The walk of plain formats ("%T", "%H", "%M", "%S" and literals) reads what
// the general walk reads, over printed and damaged text and formats mixing
// plain tokens with others.
TEST(TimeTextRead, PlainFormatsReadAsTheGeneralWalk)
{
	// Plain tokens are mixed with tokens the plain walk does not handle, and with a lone trailing
	// "%".
	const std::vector<const char *> pool = {"%T", "%T", "%H", "%M", "%S", ":", ":", " ", "T",
						".", "%N", "%I", "%p", "%-H", "%%", "%n", "%"};
	FormatMix mix(20161231);
	const int read = same_as_general_walk(
		mix, pool, 40000,
		[&mix](const char *fmt) {
			// Prints a random second of the day. When pick(50) is 0 it adds one to the second, so
			// a second of 59 becomes 60.
			const int s = mix.pick(86400);
			char buf[64];
			dt_strft(buf, sizeof buf, fmt,
				 dt_t_make((unsigned)s / 3600U, (unsigned)s / 60U % 60U,
					   (unsigned)(s % 60 + (mix.pick(50) == 0)), 0));
			return std::string(buf);
		},
		[](const char *text, const char *fmt, int plain) {
			strpt_card_t c{};
			const char *end = text;
			// A negative return means no read, shown as an empty vector. Otherwise the consumed
			// length, the guessed time and every field of the card are compared between the plain
			// and the general walks.
			if (kalvo::strpt_fmt(&c, &end, fmt, plain) < 0) {
				return std::vector<int64_t>{};
			}
			return std::vector<int64_t>{end - text, (int64_t)__guess_ttyp(&c), c.h, c.m, c.s,
						    c.ns, c.flags};
		});
	// texts that read and texts that do not both came up often
	EXPECT_GT(read, 2000);
	// Out of 40000 trials, both successes and failures must be frequent, so neither path goes
	// untested.
	EXPECT_LT(read, 38000);
}

// One print: time, format (null for the default) and the exact expected text.
struct PrintCase {
	dt_time_t t;
	const char *fmt;
	const char *want;
};

// The cases show the flags: "-" drops padding, " " pads with a space and "0" with zeros. %N always
// prints nine digits. An unknown %x prints a lone "%", and date fields such as %Y, %d, %Z and %s
// print nothing. "hmsx" is not a format name, so it prints as literal text. Hour 0 prints as 12 AM
// under %I, and second 60 prints as 60.
TEST(TimeTextPrint, Cases)
{
	const dt_time_t t = dt_t_make(9, 5, 3, 5000000);
	const PrintCase cases[] = {
		{t, nullptr, "09:05:03"},
		{t, "hms", "09:05:03"},
		{t, "%-H.%M", "9.05"},
		{t, "% H|%0M|%-S", " 9|05|3"},
		{t, "%T", "09:05:03"},
		{t, "%S.%N", "03.005000000"},
		{t, "at %H", "at 09"},
		{t, "%x", "%"},
		{t, "%%%t%n", "%\t\n"},
		{t, "%Y%d%Z%s", ""},
		{t, "", ""},
		{t, "hmsx", "hmsx"},
		{dt_t_make(0, 30, 0, 0), "%I %p", "12 AM"},
		{dt_t_make(12, 0, 0, 0), "%I %p", "12 PM"},
		{dt_t_make(13, 0, 0, 0), "%I %P", "01 pm"},
		{dt_t_make(23, 59, 60, 0), "%-I:%M:%S%p", "11:59:60PM"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.fmt ? c.fmt : "(null)");
		char buf[64];
		// The return is the printed length without the NUL.
		const size_t n = dt_strft(buf, sizeof(buf), c.fmt, c.t);
		EXPECT_EQ(n, std::strlen(c.want));
		EXPECT_STREQ(buf, c.want);
	}
}

TEST(TimeTextPrint, WholeDayAgainstStrftime)
{
	// Formats that the C library and dt_strft must print identically for every time.
	const char *fmts[] = {"%H:%M:%S", "%I %p", "%T", "%H.%M|%S", "%I %P"};
	for (int s = 0; s < 86400; s += 7) {
		const struct tm tm = tm_of(s);
		const dt_time_t t = time_of(tm);
		for (const char *f : fmts) {
			char want[32], got[32];
			c_strftime(want, sizeof(want), f, tm);
			dt_strft(got, sizeof(got), f, t);
			ASSERT_STREQ(got, want) << f;
		}
	}
}

// Every buffer size: never past the buffer, NUL-terminated when room is
// left, and the text a prefix of the full output ("%T" prints all or
// nothing).
TEST(TimeTextPrint, EveryBufferSize)
{
	const dt_time_t t = dt_t_make(19, 5, 3, 123456789);
	const char *fmts[] = {"%H:%M:%S.%N %p", "at %-I%P", "%%%t%n", "x %T", "%T y"};
	for (const char *f : fmts) {
		char full[64];
		const size_t len = dt_strft(full, sizeof(full), f, t);
		for (size_t bsz = 0; bsz <= len + 1; bsz++) {
			auto buf = std::make_unique<char[]>(bsz);
			const size_t n = dt_strft(bsz ? buf.get() : nullptr, bsz, f, t);
			ASSERT_LE(n, bsz) << f;
			// A NUL is only required when the output stopped short of the buffer size. When it
			// filled the buffer, there is no NUL, as the eight-byte "%T" case shows.
			if (n < bsz) {
				EXPECT_EQ(buf[n], '\0') << f;
			}
			// With "%T y" the later " y" may still be printed after "%T" is dropped, so the output
			// need not be a prefix of the full text and only the bound is checked.
			if (std::strcmp(f, "%T y") != 0) {
				EXPECT_EQ(std::string(buf.get(), n), std::string(full, n)) << f << " in " << bsz;
			}
		}
	}
	// Size 0 writes nothing, so the byte keeps its 'q'.
	char one[1] = {'q'};
	EXPECT_EQ(dt_strft(one, 0, "%H", t), 0U);
	EXPECT_EQ(one[0], 'q');
	char eight[8];
	// Exactly eight bytes take all of "19:05:03" and leave no room for a NUL.
	EXPECT_EQ(dt_strft(eight, 8, "%T", t), 8U);
	EXPECT_EQ(std::string(eight, 8), "19:05:03");
}

// __trans_tfmt swaps a null format, or "hms" in any letter case, for hms_dflt. It returns 1 only
// when a name was swapped; null yields the default but returns 0. Any other string stays
// unchanged.
TEST(TimeTextCard, FormatNames)
{
	const struct {
		const char *fmt;
		int want;
		bool dflt;
	} cases[] = {
		{nullptr, 0, true}, {"hms", 1, true}, {"HmS", 1, true},
		{"%H", 0, false}, {"hmsx", 0, false}, {"", 0, false},
	};
	for (const auto &c : cases) {
		const char *f = c.fmt;
		EXPECT_EQ(__trans_tfmt(&f), c.want);
		EXPECT_EQ(f, c.dflt ? hms_dflt : c.fmt);
	}
	EXPECT_STREQ(hms_dflt, "%H:%M:%S");
}

// An empty card guesses 0. A card with only the nanosecond flag gives a time holding just those
// nanoseconds. Hour 11 with the AM/PM and PM flags gives 23. A minute of -1 makes the whole guess
// 0.
TEST(TimeTextCard, Guess)
{
	strpt_card_t c{};
	EXPECT_EQ(__guess_ttyp(&c), 0U);
	c.ns = 5;
	c.flags = STRPT_NS;
	EXPECT_EQ(hms(__guess_ttyp(&c)), "00:00:00.000000005");
	c.flags = STRPT_HOUR | STRPT_AMPM | STRPT_PM;
	c.h = 11;
	EXPECT_EQ(dt_t_hour(__guess_ttyp(&c)), 23U);
	c.m = -1;
	EXPECT_EQ(__guess_ttyp(&c), 0U);

	// a failing field leaves the end at the field
	strpt_card_t d{};
	const char *text = "12:3x";
	const char *ep = nullptr;
	// A %T spec fails on "12:3x" and leaves the end pointer at the start of the text. A %Y spec
	// fails because it is not a time field.
	EXPECT_EQ(__strpt_card(&d, text, __tok_spec("%T", nullptr), &ep), -1);
	EXPECT_EQ(ep, text);
	EXPECT_EQ(__strpt_card(&d, text, __tok_spec("%Y", nullptr), &ep), -1);
	// A fresh card, so that only what %H reads shows up: the hour 12, two characters and the hour
	// flag alone.
	d = strpt_card_t{};
	EXPECT_EQ(__strpt_card(&d, text, __tok_spec("%H", nullptr), &ep), 0);
	EXPECT_EQ(ep, text + 2);
	EXPECT_EQ(d.h, 12);
	EXPECT_EQ(d.flags, STRPT_HOUR);
}

}  // namespace
