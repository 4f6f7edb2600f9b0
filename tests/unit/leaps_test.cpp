// The generated leap-second columns against the leap-seconds list and the
// standard calendar, and the searches over them.
#include <chrono>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <kalvo/date-core.h>
#include <kalvo/leap-seconds.h>
#include <kalvo/leaps.h>

namespace {

using namespace std::chrono;

// One data line of the list: its first two whitespace-separated fields, with anything after them
// on the line ignored.
struct list_line {
	int64_t ntp;  // NTP second from which corr applies
	int32_t corr; // TAI - UTC
};

// The list the build compiled, read independently of bissgen.
std::vector<list_line> read_list()
{
	// If the list cannot be opened, getline fails at once and the list comes back empty, so
	// CountsAndSentinels fails its row-count assertion instead of passing vacuously.
	std::ifstream in(KALVO_LEAP_LIST);
	std::vector<list_line> lines;
	std::string line;
	while (std::getline(in, line)) {
		if (line.empty() || line[0] == '#') {
			continue;
		}
		std::istringstream fields(line);
		list_line l{};
		fields >> l.ntp >> l.corr;
		lines.push_back(l);
	}
	return lines;
}

// Seconds from the NTP epoch (1900-01-01) to the Unix epoch (1970-01-01): 25567 days of 86400
// seconds.
constexpr int64_t ntp_to_unix = 2208988800;

dt_ymd_t ymd_of(sys_days day)
{
	year_month_day ymd{day};
	return dt_make_ymd(static_cast<unsigned>(static_cast<int>(ymd.year())), static_cast<unsigned>(ymd.month()),
			   static_cast<unsigned>(ymd.day()));
}

// The count is which occurrence of its weekday the day is in its month: days 1 to 7 give 1, 8 to
// 14 give 2, day 31 gives (31 - 1) / 7 + 1 = 5; the weekday is ISO, Monday 1 to Sunday 7.
dt_ymcw_t ymcw_of(sys_days day)
{
	year_month_day ymd{day};
	unsigned d = static_cast<unsigned>(ymd.day());
	return dt_make_ymcw(static_cast<unsigned>(static_cast<int>(ymd.year())), static_cast<unsigned>(ymd.month()),
			    (d - 1) / 7 + 1, weekday{day}.iso_encoding());
}

TEST(LeapTables, CountsAndSentinels)
{
	// Each column has the list's rows plus two sentinels: row 0, lying before every leap with
	// correction 10, and a last row holding the largest keys and repeating the final correction.
	size_t rows = read_list().size() + 2;
	ASSERT_GE(rows, 30U);
	for (size_t n : {nleaps, nleaps_corr, nleaps_ymd, nleaps_ymcw, nleaps_d, nleaps_s, nleaps_hms}) {
		EXPECT_EQ(n, rows);
	}
	EXPECT_EQ(leaps_corr[0], 10);
	EXPECT_EQ(leaps_ymd[0], 0U);
	EXPECT_EQ(leaps_ymcw[0], 0U);
	EXPECT_EQ(leaps_d[0], 0U);
	EXPECT_EQ(leaps_s[0], INT32_MIN);
	EXPECT_EQ(leaps_hms[0], UINT32_MAX);
	size_t last = nleaps - 1;
	EXPECT_EQ(leaps_corr[last], leaps_corr[last - 1]);
	EXPECT_EQ(leaps_ymd[last], UINT32_MAX);
	EXPECT_EQ(leaps_ymcw[last], UINT32_MAX);
	EXPECT_EQ(leaps_d[last], UINT32_MAX);
	EXPECT_EQ(leaps_s[last], INT32_MAX);
	EXPECT_EQ(leaps_hms[last], UINT32_MAX);
}

// Every real row names the day that ends just before the list's instant, in
// each encoding, checked with std::chrono.
TEST(LeapTables, RowsMatchTheListAndTheCalendar)
{
	auto list = read_list();
	for (size_t i = 0; i < list.size(); i++) {
		SCOPED_TRACE(list[i].ntp);
		size_t row = i + 1;
		int64_t unix_start = list[i].ntp - ntp_to_unix;
		// One second before the instant is the last second of the day that takes the leap. The
		// first row's 63072000 - 1 falls on 1971-12-31.
		sys_days day = floor<days>(sys_seconds{seconds{unix_start - 1}});
		// Days counted so that 1601-01-01 is 1. 1971-12-31 is 134774 + 729 days on from
		// 1601-01-01, giving 135504, as in the table below.
		auto daisy = static_cast<uint32_t>((day - sys_days{1601y / January / 1}).count() + 1);

		EXPECT_EQ(leaps_corr[row], list[i].corr);
		EXPECT_EQ(leaps_s[row], unix_start - 1);
		EXPECT_EQ(leaps_d[row], daisy);
		EXPECT_EQ(leaps_ymd[row], ymd_of(day));
		// a clean packed ymcw value: nothing above the date's own bits
		EXPECT_EQ(leaps_ymcw[row], ymcw_of(day));
		// Every real row holds the same time-of-day value.
		EXPECT_EQ(leaps_hms[row], 0x173B3CU);
	}
}

// The published table as the library ships it today.
TEST(LeapTables, CurrentContents)
{
	// Only four columns are listed; ymcw and hms are checked against the calendar above.
	struct row {
		int32_t s;
		uint32_t ymd;
		uint32_t d;
		int32_t corr;
	};
	const row expected[] = {
		{63071999, 0x1ECF1F, 135504, 10},   {78796799, 0x1ED19E, 135686, 11},
		{94694399, 0x1ED31F, 135870, 12},   {126230399, 0x1ED71F, 136235, 13},
		{157766399, 0x1EDB1F, 136600, 14},  {189302399, 0x1EDF1F, 136965, 15},
		{220924799, 0x1EE31F, 137331, 16},  {252460799, 0x1EE71F, 137696, 17},
		{283996799, 0x1EEB1F, 138061, 18},  {315532799, 0x1EEF1F, 138426, 19},
		{362793599, 0x1EF59E, 138973, 20},  {394329599, 0x1EF99E, 139338, 21},
		{425865599, 0x1EFD9E, 139703, 22},  {489023999, 0x1F059E, 140434, 23},
		{567993599, 0x1F0F1F, 141348, 24},  {631151999, 0x1F171F, 142079, 25},
		{662687999, 0x1F1B1F, 142444, 26},  {709948799, 0x1F219E, 142991, 27},
		{741484799, 0x1F259E, 143356, 28},  {773020799, 0x1F299E, 143721, 29},
		{820454399, 0x1F2F1F, 144270, 30},  {867715199, 0x1F359E, 144817, 31},
		{915148799, 0x1F3B1F, 145366, 32},  {1136073599, 0x1F571F, 147923, 33},
		{1230767999, 0x1F631F, 149019, 34}, {1341100799, 0x1F719E, 150296, 35},
		{1435708799, 0x1F7D9E, 151391, 36}, {1483228799, 0x1F831F, 151941, 37},
	};
	// 28 real rows plus the two sentinels; row 29, the last sentinel, repeats 37.
	ASSERT_EQ(nleaps, 30U);
	for (size_t i = 0; i < std::size(expected); i++) {
		SCOPED_TRACE(i + 1);
		EXPECT_EQ(leaps_s[i + 1], expected[i].s);
		EXPECT_EQ(leaps_ymd[i + 1], expected[i].ymd);
		EXPECT_EQ(leaps_d[i + 1], expected[i].d);
		EXPECT_EQ(leaps_corr[i + 1], expected[i].corr);
	}
	EXPECT_EQ(leaps_corr[29], 37);
}

// The row a key falls in, found by walking the column.
template <typename T>
size_t linear_before(const T *values, size_t n, T key)
{
	size_t i = 0;
	// Stops at the first row whose successor is not below KEY, and never passes n - 2, so the last
	// sentinel is never returned. A key equal to a row's value falls in the row before it; with
	// {INT64_MIN, -5, 0, INT64_MAX}, -5 gives 0 and -4 gives 1.
	while (i + 2 < n && values[i + 1] < key) {
		i++;
	}
	return i;
}

TEST(LeapsBefore, EverySecondAroundEveryRow)
{
	// A 64-bit copy of the same values, so that both searches can be compared on one column.
	std::vector<int64_t> s64(leaps_s, leaps_s + nleaps);
	for (size_t row = 0; row < nleaps; row++) {
		for (int delta = -1; delta <= 1; delta++) {
			int64_t key64 = int64_t{leaps_s[row]} + delta;
			// Around the sentinels, the key one past INT32_MIN or INT32_MAX would not fit the
			// 32-bit search.
			if (key64 < INT32_MIN || key64 > INT32_MAX) {
				continue;
			}
			auto key = static_cast<int32_t>(key64);
			SCOPED_TRACE(key);
			size_t want = linear_before(leaps_s, nleaps, key);
			EXPECT_EQ(leaps_before_si32(leaps_s, nleaps, key), want);
			EXPECT_EQ(leaps_before_si64(s64.data(), nleaps, key64), want);
		}
	}
}

TEST(LeapsBefore, DateColumnsAroundEveryRow)
{
	std::vector<uint64_t> d64(leaps_d, leaps_d + nleaps);
	for (const uint32_t *column : {leaps_ymd, leaps_ymcw, leaps_d}) {
		// The sentinel rows are skipped because 0 - 1 and UINT32_MAX + 1 would wrap the key.
		for (size_t row = 1; row + 1 < nleaps; row++) {
			for (uint32_t key : {column[row] - 1, column[row], column[row] + 1}) {
				EXPECT_EQ(leaps_before_ui32(column, nleaps, key), linear_before(column, nleaps, key));
			}
		}
	}
	for (size_t row = 1; row + 1 < nleaps; row++) {
		uint64_t key = d64[row] + 1;
		EXPECT_EQ(leaps_before_ui64(d64.data(), nleaps, key), linear_before(d64.data(), nleaps, key));
	}
}

TEST(LeapsBefore, Bounds)
{
	EXPECT_EQ(leaps_before_si32(leaps_s, nleaps, INT32_MIN), 0U);
	EXPECT_EQ(leaps_before_si32(leaps_s, nleaps, 0), 0U);
	// INT32_MAX equals the last sentinel, so the walk is capped at the last real row.
	EXPECT_EQ(leaps_before_si32(leaps_s, nleaps, INT32_MAX), nleaps - 2);
	EXPECT_EQ(leaps_before_ui32(leaps_ymd, nleaps, 0), 0U);
	EXPECT_EQ(leaps_before_ui32(leaps_ymd, nleaps, UINT32_MAX), nleaps - 2);
	const uint64_t two[] = {5, 9};
	// With two rows, the walk cannot step at all, so every key gives row 0.
	for (uint64_t key : {0U, 5U, 6U, 9U, 10U}) {
		EXPECT_EQ(leaps_before_ui64(two, 2, key), 0U);
	}
	const int64_t wide[] = {INT64_MIN, -5, 0, INT64_MAX};
	EXPECT_EQ(leaps_before_si64(wide, 4, -5), 0U);
	EXPECT_EQ(leaps_before_si64(wide, 4, -4), 1U);
	EXPECT_EQ(leaps_before_si64(wide, 4, INT64_MAX), 2U);
}

// TAI - UTC at every instant the list names, and one second before it.
TEST(LeapsBefore, CorrectionInForce)
{
	auto list = read_list();
	for (size_t i = 0; i < list.size(); i++) {
		auto t = static_cast<int32_t>(list[i].ntp - ntp_to_unix);
		// At the instant itself, the key is one past the row's last second, so the row's own
		// correction applies. One second earlier, the key equals that value and falls in the
		// previous row.
		EXPECT_EQ(leaps_corr[leaps_before_si32(leaps_s, nleaps, t)], list[i].corr) << t;
		// Before the first listed instant, row 0's correction of 10 applies.
		int32_t before = i == 0 ? 10 : list[i - 1].corr;
		EXPECT_EQ(leaps_corr[leaps_before_si32(leaps_s, nleaps, t - 1)], before) << t - 1;
	}
	// The leap day itself does not yet count its own leap second.
	sys_days leap_day = 2016y / December / 31;
	// 2016-12-31 is the value of real row 28, so an equal key stops at row 27.
	EXPECT_EQ(leaps_before_ui32(leaps_ymd, nleaps, ymd_of(leap_day)), 27U);
	EXPECT_EQ(leaps_before_ui32(leaps_ymd, nleaps, ymd_of(leap_day + days{1})), 28U);
	EXPECT_EQ(leaps_before_ui32(leaps_ymcw, nleaps, ymcw_of(leap_day)), 27U);
	EXPECT_EQ(leaps_before_ui32(leaps_ymcw, nleaps, ymcw_of(leap_day + days{1})), 28U);
}

} // namespace
