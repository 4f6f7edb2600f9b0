// Times of day: reading, printing, adding and comparing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <string>

#include "time-text-internal.h"
#include <kalvo/token.h>

namespace {

std::string hms(dt_time_t t)
{
	char buf[32];
	std::snprintf(buf, sizeof(buf), "%02u:%02u:%02u.%09u", dt_t_hour(t), dt_t_min(t),
		      dt_t_sec(t), (unsigned)dt_t_ns(t));
	return buf;
}

struct tm tm_of(int secs)
{
	struct tm tm {};
	tm.tm_hour = secs / 3600;
	tm.tm_min = secs / 60 % 60;
	tm.tm_sec = secs % 60;
	return tm;
}

TEST(TimeCoreLayout, FieldsAndOrder)
{
	const dt_time_t t = dt_t_make(23, 59, 60, 999999999);
	EXPECT_EQ(dt_t_hour(t), 23U);
	EXPECT_EQ(dt_t_min(t), 59U);
	EXPECT_EQ(dt_t_sec(t), 60U);
	EXPECT_EQ(dt_t_ns(t), 999999999U);
	EXPECT_EQ(dt_t_typ(t), 1U);
	EXPECT_EQ(dt_t_carry(t), 0);
	EXPECT_EQ(t >> 56, 23U);
	EXPECT_EQ(t & 0xffU, 1U);
	EXPECT_EQ(dt_t_pack(1, 2, 3, 4), dt_t_make(1, 2, 3, 4) & ~(dt_time_t)1);
}

struct ReadCase {
	const char *text;
	const char *fmt;
	const char *want;	// hh:mm:ss.nnnnnnnnn, or null for no time
	ptrdiff_t used;
};

TEST(TimeCoreRead, Cases)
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
			EXPECT_EQ(t, 0U);
		} else {
			EXPECT_EQ(dt_t_typ(t), 1U);
			EXPECT_EQ(hms(t), c.want);
			EXPECT_EQ(dt_t_flags(t), 0U);
		}
		EXPECT_EQ(ep - c.text, c.used);
		EXPECT_EQ(dt_strpt(c.text, c.fmt, nullptr), t);
	}
}

// Every second of the day, printed by the C library and read back.
TEST(TimeCoreRead, WholeDayAgainstStrftime)
{
	const struct {
		const char *cfmt, *fmt;
	} pairs[] = {{"%H:%M:%S", nullptr}, {"%I:%M:%S %p", "%I:%M:%S %p"}, {"%T", "%T"}};
	for (int s = 0; s < 86400; s += 7) {
		const struct tm tm = tm_of(s);
		for (const auto &p : pairs) {
			char buf[32];
			std::strftime(buf, sizeof(buf), p.cfmt, &tm);
			const dt_time_t t = dt_strpt(buf, p.fmt, nullptr);
			ASSERT_EQ(hms(t), hms(dt_t_make(tm.tm_hour, tm.tm_min, tm.tm_sec, 0))) << buf;
		}
	}
}

TEST(TimeCoreRead, TextEndingAnywhere)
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

struct PrintCase {
	dt_time_t t;
	const char *fmt;
	const char *want;
};

TEST(TimeCorePrint, Cases)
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
		const size_t n = dt_strft(buf, sizeof(buf), c.fmt, c.t);
		EXPECT_EQ(n, std::strlen(c.want));
		EXPECT_STREQ(buf, c.want);
	}
}

TEST(TimeCorePrint, WholeDayAgainstStrftime)
{
	const char *fmts[] = {"%H:%M:%S", "%I %p", "%T", "%H.%M|%S", "%I %P"};
	for (int s = 0; s < 86400; s += 7) {
		const struct tm tm = tm_of(s);
		const dt_time_t t = dt_t_make(tm.tm_hour, tm.tm_min, tm.tm_sec, 0);
		for (const char *f : fmts) {
			char want[32], got[32];
			std::strftime(want, sizeof(want), f, &tm);
			dt_strft(got, sizeof(got), f, t);
			ASSERT_STREQ(got, want) << f;
		}
	}
}

// Every buffer size: never past the buffer, NUL-terminated when room is
// left, and the text a prefix of the full output ("%T" prints all or
// nothing).
TEST(TimeCorePrint, EveryBufferSize)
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
			if (n < bsz) {
				EXPECT_EQ(buf[n], '\0') << f;
			}
			if (std::strcmp(f, "%T y") != 0) {
				EXPECT_EQ(std::string(buf.get(), n), std::string(full, n)) << f << " in " << bsz;
			}
		}
	}
	char one[1] = {'q'};
	EXPECT_EQ(dt_strft(one, 0, "%H", t), 0U);
	EXPECT_EQ(one[0], 'q');
	char eight[8];
	EXPECT_EQ(dt_strft(eight, 8, "%T", t), 8U);
	EXPECT_EQ(std::string(eight, 8), "19:05:03");
}

TEST(TimeCoreCard, FormatNames)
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

TEST(TimeCoreCard, Guess)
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
	EXPECT_EQ(__strpt_card(&d, text, __tok_spec("%T", nullptr), &ep), -1);
	EXPECT_EQ(ep, text);
	EXPECT_EQ(__strpt_card(&d, text, __tok_spec("%Y", nullptr), &ep), -1);
	d = strpt_card_t{};
	EXPECT_EQ(__strpt_card(&d, text, __tok_spec("%H", nullptr), &ep), 0);
	EXPECT_EQ(ep, text + 2);
	EXPECT_EQ(d.h, 12);
	EXPECT_EQ(d.flags, STRPT_HOUR);
}

struct AddCase {
	dt_time_t t;
	int64_t secs;
	int corr;
	const char *want;
	int carry;
};

TEST(TimeCoreAdd, Cases)
{
	const dt_time_t t0 = dt_t_make(0, 0, 0, 0);
	const AddCase cases[] = {
		{dt_t_make(23, 59, 59, 0), 1, 0, "00:00:00.000000000", 1},
		{dt_t_make(23, 59, 59, 0), 1, 1, "23:59:60.000000000", 0},
		{dt_t_make(23, 59, 60, 0), 1, 1, "00:00:00.000000000", 1},
		{dt_t_make(23, 59, 59, 0), 2, 1, "00:00:00.000000000", 1},
		{t0, -1, 0, "23:59:59.000000000", -1},
		{t0, -1, 1, "23:59:60.000000000", -1},
		{dt_t_make(23, 59, 58, 0), 1, -1, "00:00:00.000000000", 1},
		{dt_t_make(12, 0, 0, 7), 3 * 86400, 0, "12:00:00.000000007", 3},
		{dt_t_make(12, 0, 0, 0), -8 * 86400, 0, "12:00:00.000000000", -8},
		{dt_t_make(12, 0, 0, 0), 7 * 86400 + 43199, 0, "23:59:59.000000000", 7},
		{dt_t_make(24, 0, 0, 0), 0, 0, "00:00:00.000000000", 1},
		{dt_t_make(10, 30, 0, 0), -37800, 0, "00:00:00.000000000", 0},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(hms(c.t) + " + " + std::to_string(c.secs));
		const dt_time_t r = dt_tadd_s(c.t, c.secs, c.corr);
		EXPECT_EQ(hms(r), c.want);
		EXPECT_EQ(dt_t_carry(r), c.carry);
		EXPECT_EQ(dt_t_typ(r), 1U);
	}
}

TEST(TimeCoreAdd, KeepsOnlyTheMiddleFlag)
{
	const dt_time_t t = dt_t_make(1, 2, 3, 4) | (7U << 1);
	const dt_time_t r = dt_tadd_s(t, 60, 0);
	EXPECT_EQ(dt_t_flags(r), 2U);
	EXPECT_EQ(hms(r), "01:03:03.000000004");
	EXPECT_EQ(dt_t_typ(dt_tadd_s(dt_t_pack(1, 0, 0, 0), 0, 0)), 1U);
}

// Plain days against the standard library's floor arithmetic.
TEST(TimeCoreAdd, AgainstChrono)
{
	using namespace std::chrono;
	std::mt19937 rng(20120630);
	std::uniform_int_distribution<int> tod(0, 86399);
	std::uniform_int_distribution<int64_t> delta(-7 * 86400, 7 * 86400);

	for (int i = 0; i < 20000; i++) {
		const int s0 = tod(rng);
		const int64_t d = delta(rng);
		const seconds total{s0 + d};
		const auto day = floor<days>(total);
		const hh_mm_ss<seconds> want{total - day};
		const dt_time_t r = dt_tadd_s(dt_t_make(s0 / 3600, s0 / 60 % 60, s0 % 60, 0), d, 0);

		ASSERT_EQ(dt_t_hour(r), (unsigned)want.hours().count()) << s0 << "+" << d;
		ASSERT_EQ(dt_t_min(r), (unsigned)want.minutes().count());
		ASSERT_EQ(dt_t_sec(r), (unsigned)want.seconds().count());
		ASSERT_EQ(dt_t_carry(r), (int)day.count());
	}
}

TEST(TimeCoreDiff, SecondsNanosecondsAndOrder)
{
	const dt_time_t ten = dt_t_make(10, 0, 0, 0);
	const dt_time_t nine = dt_t_make(9, 0, 0, 0);
	const dt_time_t ten_ns = dt_t_make(10, 0, 0, 1);
	const dt_time_t late = dt_t_make(23, 59, 60, 999999999);

	EXPECT_EQ(dt_tdiff_s(ten, nine), -3600);
	EXPECT_EQ(dt_tdiff_s(nine, ten), 3600);
	EXPECT_EQ(dt_tdiff_s(ten, ten_ns), 0);
	EXPECT_EQ(dt_tdiff_ns(ten, ten_ns), 1);
	EXPECT_EQ(dt_tdiff_ns(ten_ns, nine), -3600000000001LL);
	EXPECT_EQ(dt_tdiff_ns(dt_t_make(0, 0, 0, 0), late), 86400999999999LL);

	EXPECT_EQ(dt_tcmp(ten_ns, ten), 1);
	EXPECT_EQ(dt_tcmp(ten, ten_ns), -1);
	EXPECT_EQ(dt_tcmp(ten, ten), 0);
	EXPECT_EQ(dt_tcmp(nine, ten), -1);
	EXPECT_EQ(dt_tcmp(late, ten), 1);
	// flags and carry do not take part
	EXPECT_EQ(dt_tcmp(ten, ten & ~(dt_time_t)1), 0);
	EXPECT_EQ(dt_tcmp(dt_tadd_s(ten, 86400, 0), ten), 0);
}

TEST(TimeCoreNow, AgreesWithTheSystemClock)
{
	for (int attempt = 0; attempt < 3; attempt++) {
		const time_t before = time(nullptr);
		const dt_time_t now = dt_time();
		const time_t after = time(nullptr);
		const long lo = before % 86400, hi = after % 86400;
		if (hi < lo) {
			continue;	// midnight passed in between
		}
		const long got = (long)(dt_t_hour(now) * 3600 + dt_t_min(now) * 60 + dt_t_sec(now));
		EXPECT_GE(got, lo);
		EXPECT_LE(got, hi);
		EXPECT_EQ(dt_t_typ(now), 0U);
		EXPECT_EQ(dt_t_ns(now) % 1000U, 0U);
		EXPECT_LT(dt_t_ns(now), 1000000000U);
		return;
	}
	FAIL() << "clock kept crossing midnight";
}

}  // namespace
