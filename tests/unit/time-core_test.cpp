// Times of day: layout, adding and comparing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>

#include <kalvo/time-core.h>

#include "time-hms.h"

namespace {

// A time made with the largest fields, second 60 and 999999999 ns included, gives each field back
// unchanged. The raw checks fix the layout: the hour is the value shifted right by 56, and the low
// byte is 1 for a made time. dt_t_pack gives the same bits as dt_t_make with bit 0 cleared.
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

// One addition: the start time, the seconds to add, the value passed as dt_tadd_s's third
// argument, the expected time as hms text and the expected day carry.
struct AddCase {
	dt_time_t t;
	int64_t secs;
	int corr;
	const char *want;
	int carry;
};

// The table shows that the third argument 1 lets 23:59:59 + 1 stop at 23:59:60, while -1 makes
// 23:59:58 + 1 reach midnight. The carry counts whole days crossed and is negative going back:
// 12:00 - 8 days gives carry -8. An hour of 24 comes out as 00:00:00 with carry 1.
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
		// The result is always of the made kind, typ 1, whatever the start.
		EXPECT_EQ(dt_t_typ(r), 1U);
	}
}

TEST(TimeCoreAdd, KeepsOnlyTheMiddleFlag)
{
	// 7U << 1 sets three bits above bit 0. After the add, dt_t_flags reads 2, so only one of them
	// is kept. A packed input with typ 0 comes back with typ 1.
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
	// A fixed seed makes a failing draw repeat on every run.
	std::mt19937 rng(20120630);
	std::uniform_int_distribution<unsigned> tod(0, 86399);
	std::uniform_int_distribution<int64_t> delta(-7 * 86400, 7 * 86400);

	for (int i = 0; i < 20000; i++) {
		const unsigned s0 = tod(rng);
		const int64_t d = delta(rng);
		// floor<days> rounds toward minus infinity. For example s0 = 0 and d = -1 gives day -1 and
		// 23:59:59, which is the carry of -1 that dt_tadd_s must report.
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

// dt_tdiff_s(a, b) is b minus a: (10:00, 9:00) gives -3600. A one-nanosecond gap is 0 in seconds
// but 1 in nanoseconds. Second 60 counts as a full second, so midnight to 23:59:60.999999999 is
// 86400999999999 ns.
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

	// The order includes nanoseconds: 10:00:00.000000001 is later than 10:00:00.
	EXPECT_EQ(dt_tcmp(ten_ns, ten), 1);
	EXPECT_EQ(dt_tcmp(ten, ten_ns), -1);
	EXPECT_EQ(dt_tcmp(ten, ten), 0);
	EXPECT_EQ(dt_tcmp(nine, ten), -1);
	EXPECT_EQ(dt_tcmp(late, ten), 1);
	// flags and carry do not take part
	EXPECT_EQ(dt_tcmp(ten, ten & ~(dt_time_t)1), 0);
	// Adding a whole day leaves the time of day equal, so the carry it sets does not change the
	// order.
	EXPECT_EQ(dt_tcmp(dt_tadd_s(ten, 86400, 0), ten), 0);
}

TEST(TimeCoreNow, AgreesWithTheSystemClock)
{
	// Each attempt reads time() on both sides of dt_time. Its time of day must then lie between
	// the two readings taken modulo 86400.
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
		// A clock reading has typ 0, and its nanoseconds are a whole number of microseconds below
		// one second.
		EXPECT_EQ(dt_t_typ(now), 0U);
		EXPECT_EQ(dt_t_ns(now) % 1000U, 0U);
		EXPECT_LT(dt_t_ns(now), 1000000000U);
		return;
	}
	// Reached only if all three attempts straddled midnight.
	FAIL() << "clock kept crossing midnight";
}

}  // namespace
