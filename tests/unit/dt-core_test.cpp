// dt-core: datetimes, "now", the base date, epoch seconds, arithmetic with
// and without leap seconds, order and differences.  Epoch seconds are
// checked against timegm/gmtime_r, calendar days against std::chrono, and
// leap seconds against the leap-seconds list read independently.
#include <kalvo/dt-core.h>
#include "dt-core-internal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <initializer_list>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <kalvo/leap-seconds.h>

namespace {

namespace chr = std::chrono;
using Kinds = std::initializer_list<dt_dttyp_t>;

constexpr int64_t ntp_unix = 2208988800;
constexpr int64_t gps_unix = 315964800;
// Unix seconds of the first and past the last day the day counts hold.
const int64_t min_unix = (1 - (int64_t)DT_DAISY_UNIX) * 86400;
const int64_t end_unix = ((int64_t)DT_DAISY_MAX - DT_DAISY_UNIX + 1) * 86400;

// The list the build compiled, as (Unix second from which, TAI - UTC).
struct LeapLine {
	int64_t unix;
	int32_t corr;
};

std::vector<LeapLine> read_list()
{
	std::ifstream in(KALVO_LEAP_LIST);
	std::vector<LeapLine> lines;
	std::string line;
	while (std::getline(in, line)) {
		if (line.empty() || line[0] == '#') {
			continue;
		}
		std::istringstream fields(line);
		int64_t ntp = 0;
		int32_t corr = 0;
		fields >> ntp >> corr;
		lines.push_back({ntp - ntp_unix, corr});
	}
	return lines;
}

// TAI - UTC at Unix second t by the list.
int32_t list_corr(const std::vector<LeapLine> &list, int64_t t)
{
	int32_t c = 10;
	for (const LeapLine &l : list) {
		if (l.unix <= t) {
			c = l.corr;
		}
	}
	return c;
}

// The real leap seconds: the Unix second just after each inserted one.
std::vector<int64_t> leap_instants(const std::vector<LeapLine> &list)
{
	std::vector<int64_t> r;
	for (size_t i = 1; i < list.size(); i++) {
		if (list[i].corr > list[i - 1].corr) {
			r.push_back(list[i].unix);
		}
	}
	return r;
}

struct tm utc(int64_t t)
{
	time_t tt = (time_t)t;
	struct tm tm{};
	gmtime_r(&tt, &tm);
	return tm;
}

int64_t unix_of(int y, int m, int d, int hh = 0, int mi = 0, int ss = 0)
{
	struct tm tm{};
	tm.tm_year = y - 1900;
	tm.tm_mon = m - 1;
	tm.tm_mday = d;
	tm.tm_hour = hh;
	tm.tm_min = mi;
	tm.tm_sec = ss;
	return (int64_t)timegm(&tm);
}

dt_dt_t ymdt(int y, int m, int d, int hh, int mi, int ss, uint32_t ns = 0)
{
	return dt_make_dt(dt_make_date(DT_YMD, dt_make_ymd((unsigned)y, (unsigned)m, (unsigned)d)),
			  dt_t_make((unsigned)hh, (unsigned)mi, (unsigned)ss, ns));
}

dt_dt_t ymd_only(int y, int m, int d)
{
	return dt_make_dt(dt_make_date(DT_YMD, dt_make_ymd((unsigned)y, (unsigned)m, (unsigned)d)), 0);
}

// The ymd datetime of Unix second t, from gmtime_r.
dt_dt_t ymdt_of_unix(int64_t t, uint32_t ns = 0)
{
	struct tm tm = utc(t);
	return ymdt(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ns);
}

dt_dt_t bare(int hh, int mi, int ss, uint32_t ns = 0)
{
	return dt_make_dt(0, dt_t_make((unsigned)hh, (unsigned)mi, (unsigned)ss, ns));
}

// Clock and date fields for messages and comparisons.
struct Fields {
	unsigned y, m, d, hh, mi, ss;
	uint32_t ns;
	bool operator==(const Fields &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Fields &f)
{
	return os << f.y << '-' << f.m << '-' << f.d << 'T' << f.hh << ':' << f.mi << ':' << f.ss << '.' << f.ns;
}

Fields fields(dt_dt_t dt)
{
	dt_date_t d = dt_dt_typ(dt) == DT_YMD ? dt.d : dt_dconv(DT_YMD, dt.d);
	uint32_t p = dt_date_payload(d);
	return {dt_ymd_y(p), dt_ymd_m(p), dt_ymd_d(p), dt_t_hour(dt.t), dt_t_min(dt.t), dt_t_sec(dt.t), dt_t_ns(dt.t)};
}

Fields F(int y, int m, int d, int hh, int mi, int ss, uint32_t ns = 0)
{
	return {(unsigned)y, (unsigned)m, (unsigned)d, (unsigned)hh, (unsigned)mi, (unsigned)ss, ns};
}

dt_dtdur_t dur(dt_durtyp_t u, int64_t n, bool real = false)
{
	return dt_dtdur_set_real(dt_make_dtdur(u, n), real);
}

// A spread of Unix seconds over every day the day counts hold, with the
// ends included.
std::vector<int64_t> spread(size_t n, uint32_t seed)
{
	std::mt19937_64 rng(seed);
	std::uniform_int_distribution<int64_t> pick(min_unix, end_unix - 1);
	std::vector<int64_t> r{min_unix, end_unix - 1, -1, 0, 1, 946684800, gps_unix};
	while (r.size() < n) {
		r.push_back(pick(rng));
	}
	return r;
}

// Runs before every other test of this file in one process: the base is
// not yet set.
TEST(DtBase, DefaultIsNow)
{
	dt_dt_t now = dt_datetime(DT_YMD);
	dt_dt_t b = dt_get_base();
	EXPECT_EQ(b.d, now.d);
	EXPECT_EQ(b.t, now.t);
	EXPECT_EQ(dt_get_dbase(), now.d);
	EXPECT_EQ(dt_get_tbase(), now.t);
}

TEST(DtLayout, FlagsAndFields)
{
	dt_dt_t dt = ymdt(2012, 3, 4, 5, 6, 7);
	EXPECT_EQ(dt_dt_typ(dt), (dt_dttyp_t)DT_YMD);
	EXPECT_TRUE(dt_dt_has_time(dt));
	EXPECT_TRUE(dt_dt_has_date(dt));
	EXPECT_FALSE(dt_dt_bare_time(dt));
	EXPECT_EQ(dt.d & 0x10U, 0x10U);

	dt = dt_dt_set_zone_fixed(dt, 1);
	dt = dt_dt_set_zdiff_neg(dt, 1);
	dt = dt_dt_set_zdiff(dt, 63);
	EXPECT_EQ(dt.d & 0xFFFFU, 0x10U | 0x20U | 0x200U | (63U << 10) | DT_YMD);
	EXPECT_TRUE(dt_dt_zone_fixed(dt));
	EXPECT_TRUE(dt_dt_zdiff_neg(dt));
	EXPECT_EQ(dt_dt_zdiff(dt), 63U);
	EXPECT_EQ(dt_date_payload(dt.d), dt_make_ymd(2012, 3, 4));
	dt = dt_dt_set_zdiff(dt_dt_set_zdiff_neg(dt_dt_set_zone_fixed(dt, 0), 0), 0);
	EXPECT_EQ(dt.d, ymdt(2012, 3, 4, 0, 0, 0).d);
	EXPECT_FALSE(dt_dt_has_time(dt_dt_set_has_time(dt, 0)));

	EXPECT_TRUE(dt_dt_bare_time(bare(1, 2, 3)));
	EXPECT_FALSE(dt_dt_has_time(ymd_only(2012, 3, 4)));
	EXPECT_EQ(ymd_only(2012, 3, 4).t, 0U);

	// the 48-bit seconds: sign-extended, both ends, the low 16 bits kept
	for (int64_t s : {INT64_C(0), INT64_C(-1), INT64_C(86400), DT_SEXY_MIN, DT_SEXY_MAX}) {
		dt_dt_t x = dt_make_sexy(DT_SEXY, s);
		EXPECT_EQ(dt_dt_sexy(x), s);
		EXPECT_EQ(dt_dt_typ(x), (dt_dttyp_t)DT_SEXY);
		EXPECT_EQ((uint64_t)dt_dt_sexy(x) << 16 | DT_SEXY, x.d);
		x = dt_dt_set_zone_fixed(dt_dt_set_sexy(x, -s), 1);
		EXPECT_EQ(dt_dt_sexy(x), s == DT_SEXY_MIN ? s : -s);
		EXPECT_TRUE(dt_dt_zone_fixed(x));
	}
	EXPECT_EQ(dt_dt_sexy(dt_make_sexy(DT_SEXY, DT_SEXY_MAX + 1)), DT_SEXY_MIN);
}

TEST(DtLayout, Durations)
{
	struct Case {
		dt_durtyp_t unit;
		int64_t n;
		int64_t count;
	} cases[] = {
		{DT_DUR_DAYS, -3, -3},
		{DT_DUR_YEARS, INT32_MAX, INT32_MAX},
		{DT_DUR_MONTHS, INT32_MIN, INT32_MIN},
		{DT_DUR_HOURS, -1, -1},
		{DT_DUR_NANOS, DT_SEXY_MAX, DT_SEXY_MAX},
		{DT_DUR_SECONDS, DT_SEXY_MIN, DT_SEXY_MIN},
		{DT_DUR_YMD, 5, 0},
	};
	for (const Case &c : cases) {
		dt_dtdur_t d = dur(c.unit, c.n);
		EXPECT_EQ(dt_dtdur_unit(d), c.unit);
		EXPECT_EQ(dt_dtdur_count(d), c.count);
		EXPECT_EQ(d.t, 0U);
		EXPECT_TRUE(dt_dtdur_real(dt_dtdur_set_real(d, 1)));
		EXPECT_EQ(dt_dtdur_set_real(d, 1).d, d.d | 0x40U);
	}
	EXPECT_EQ(dur(DT_DUR_DAYS, -3).d, (uint64_t)(uint32_t)-3 << 32 | 6U);
	EXPECT_EQ(dur(DT_DUR_MINUTES, -2).d, (uint64_t)-2 << 16 | 13U);
	for (int32_t s : {0, 1, -1, 86400, -86400, (1 << 25) - 1, -(1 << 25)}) {
		dt_dtdur_t d = dt_dtdur_set_clk(dur(DT_DUR_DAYS, 1), s);
		EXPECT_EQ(dt_dtdur_clk(d), s);
		EXPECT_EQ(d.t >> 34, 0U);
		EXPECT_EQ(d.t & 0xFFU, 0U);
	}
}

TEST(DtNow, OneInstantPerProcess)
{
	dt_dt_t a = dt_datetime(DT_YMD);
	dt_dt_t b = dt_datetime(DT_YMD);
	EXPECT_EQ(a.d, b.d);
	EXPECT_EQ(a.t, b.t);
	EXPECT_EQ(dt_dt_typ(a), (dt_dttyp_t)DT_YMD);
	EXPECT_TRUE(dt_dt_has_time(a));
	EXPECT_EQ(dt_t_typ(a.t), 1U);
	EXPECT_EQ(dt_t_ns(a.t) % 1000U, 0U);

	// every kind holds the same instant
	int64_t s = dt_to_unix_epoch(a);
	dt_dt_t sexy = dt_datetime(DT_SEXY);
	EXPECT_EQ(dt_dt_typ(sexy), (dt_dttyp_t)DT_SEXY);
	EXPECT_EQ(dt_dt_sexy(sexy), s);
	EXPECT_EQ(dt_dt_sexy(dt_datetime(DT_SEXY_LEAPS)), dt_dt_sexy(dt_dtconv(DT_SEXY_LEAPS, a)));
	for (dt_dttyp_t k : Kinds{DT_YMCW, DT_YWD, DT_YD, DT_DAISY, DT_JDN, DT_LDN, DT_MDN}) {
		dt_dt_t x = dt_datetime(k);
		EXPECT_EQ(dt_dt_typ(x), k);
		EXPECT_EQ(x.t, a.t);
		EXPECT_EQ(x.d, dt_dtconv(k, a).d) << k;
	}
	dt_dt_t t = dt_datetime(DT_UNK);
	EXPECT_TRUE(dt_dt_bare_time(t));
	EXPECT_EQ(t.t, a.t);
	for (dt_dttyp_t k : Kinds{DT_BIZDA, DT_BIZSI, DT_YMDHMS}) {
		dt_dt_t x = dt_datetime(k);
		EXPECT_EQ(dt_dt_typ(x), k);
		EXPECT_EQ(dt_date_payload(x.d), 0U);
		EXPECT_EQ(x.t, a.t);
	}
	EXPECT_EQ(dt_datetime(14).d, 0U);
}

// Epoch seconds of ymd datetimes both ways against the C library.
TEST(DtEpoch, AgainstTheCLibrary)
{
	for (int64_t t : spread(20000, 1)) {
		SCOPED_TRACE(t);
		struct tm tm = utc(t);
		dt_dt_t dt = ymdt(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 5);
		EXPECT_EQ(dt_to_unix_epoch(dt), t);
		EXPECT_EQ(dt_to_gps_epoch(dt), t - gps_unix);
		EXPECT_EQ(unix_of(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec), t);

		dt_dt_t sexy = dt_dtconv(DT_SEXY, dt);
		EXPECT_EQ(dt_dt_typ(sexy), (dt_dttyp_t)DT_SEXY);
		EXPECT_FALSE(dt_dt_has_time(sexy));
		EXPECT_EQ(dt_dt_sexy(sexy), t);
		EXPECT_EQ(dt_to_unix_epoch(sexy), t);
		EXPECT_EQ(dt_to_gps_epoch(sexy), t - gps_unix);

		dt_dt_t back = dt_dtconv(DT_YMD, dt_make_sexy(DT_SEXY, t));
		EXPECT_EQ(fields(back), fields(ymdt_of_unix(t)));
		EXPECT_TRUE(dt_dt_has_time(back));

		// a date without time counts as midnight
		dt_dt_t day = ymd_only(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
		int64_t midnight = t - (tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec);
		EXPECT_EQ(dt_to_unix_epoch(day), midnight);
		EXPECT_EQ(dt_to_gps_epoch(day), midnight - gps_unix);
		EXPECT_EQ(dt_dt_sexy(dt_dtconv(DT_SEXY, day)), midnight);
	}
}

TEST(DtEpoch, Examples)
{
	EXPECT_EQ(dt_to_unix_epoch(ymd_only(1970, 1, 1)), 0);
	EXPECT_EQ(dt_to_unix_epoch(ymdt(2000, 1, 1, 0, 0, 0)), unix_of(2000, 1, 1));
	EXPECT_EQ(dt_to_unix_epoch(dt_make_sexy(DT_SEXY, -1)), -1);
	EXPECT_EQ(dt_to_gps_epoch(ymd_only(1980, 1, 6)), 0);
	EXPECT_EQ(dt_to_gps_epoch(ymdt(1980, 1, 7, 0, 0, 1)), unix_of(1980, 1, 7, 0, 0, 1) - unix_of(1980, 1, 6));
	EXPECT_EQ(dt_to_gps_epoch(dt_make_sexy(DT_SEXY, unix_of(1980, 1, 6))), 0);
	EXPECT_EQ(dt_dt_sexy(dt_dtconv(DT_SEXY, ymdt(1970, 1, 2, 0, 0, 0))), 86400);
	EXPECT_EQ(fields(dt_dtconv(DT_YMD, dt_make_sexy(DT_SEXY, -1))), F(1969, 12, 31, 23, 59, 59));
	// nothing to count: a bare time for GPS, no date, the compact form
	EXPECT_EQ(dt_to_gps_epoch(bare(1, 0, 0)), 0);
	dt_dt_t none = {0, 0};
	EXPECT_EQ(dt_to_unix_epoch(none), 0);
	EXPECT_EQ(dt_to_gps_epoch(none), 0);
	dt_dt_t compact = {DT_YMDHMS, 0};
	EXPECT_EQ(dt_to_unix_epoch(compact), 0);
	// a date that denotes no day
	EXPECT_EQ(dt_to_unix_epoch(ymd_only(2012, 13, 1)), 0);
}

// Every day of the years 1-4095 has its Unix seconds, also the days that lie
// outside the day counts (before 1601, after May 4094), in every calendar.
TEST(DtEpoch, DaysOutsideTheDayCounts)
{
	struct {
		int y, m, d, hh, mi, ss;
	} cases[] = {
		{4094, 5, 5, 0, 0, 0}, {4094, 5, 6, 12, 30, 1}, {4095, 12, 31, 23, 59, 59},
		{1600, 12, 31, 23, 59, 59}, {1000, 3, 1, 0, 0, 0}, {1, 1, 1, 0, 0, 0},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.y);
		int64_t want = unix_of(c.y, c.m, c.d, c.hh, c.mi, c.ss);
		dt_dt_t dt = ymdt(c.y, c.m, c.d, c.hh, c.mi, c.ss);
		EXPECT_EQ(dt_to_unix_epoch(dt), want);
		for (dt_dttyp_t k : Kinds{DT_YMCW, DT_YWD, DT_YD}) {
			dt_dt_t other = dt_dtconv(k, dt);
			ASSERT_EQ(dt_dt_typ(other), k);
			EXPECT_EQ(dt_to_unix_epoch(other), want) << k;
		}
		EXPECT_EQ(dt_dt_sexy(dt_dtconv(DT_SEXY, dt)), want);
	}
}

// Leap-counting seconds: the correction of the list at every row boundary,
// and the Unix seconds back.
TEST(DtEpoch, LeapSecondCounts)
{
	auto list = read_list();
	ASSERT_FALSE(list.empty());
	for (const LeapLine &l : list) {
		for (int64_t t = l.unix - 2; t <= l.unix + 1; t++) {
			SCOPED_TRACE(t);
			dt_dt_t dt = ymdt_of_unix(t);
			dt_dt_t tai = dt_dtconv(DT_SEXY_LEAPS, dt);
			EXPECT_EQ(dt_dt_typ(tai), (dt_dttyp_t)DT_SEXY_LEAPS);
			EXPECT_EQ(dt_dt_sexy(tai), t + list_corr(list, t));
			EXPECT_EQ(dt_to_unix_epoch(tai), t);
			EXPECT_EQ(dt_to_gps_epoch(tai), t - gps_unix);
			EXPECT_EQ(dt_dt_sexy(dt_dtconv(DT_SEXY_LEAPS, dt_make_sexy(DT_SEXY, t))), dt_dt_sexy(tai));
			EXPECT_EQ(dt_dt_sexy(dt_dtconv(DT_SEXY, tai)), t);
			EXPECT_EQ(fields(dt_dtconv(DT_YMD, tai)), fields(dt));
		}
	}
	// the inserted second has a count of its own and reads as 23:59:60
	for (int64_t t : leap_instants(list)) {
		SCOPED_TRACE(t);
		struct tm tm = utc(t - 1);
		dt_dt_t leap = ymdt(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, 23, 59, 60);
		dt_dt_t tai = dt_dtconv(DT_SEXY_LEAPS, leap);
		int64_t before = dt_dt_sexy(dt_dtconv(DT_SEXY_LEAPS, ymdt_of_unix(t - 1)));
		int64_t after = dt_dt_sexy(dt_dtconv(DT_SEXY_LEAPS, ymdt_of_unix(t)));
		EXPECT_EQ(dt_dt_sexy(tai), before + 1);
		EXPECT_EQ(after, before + 2);
		dt_dt_t back = dt_dtconv(DT_YMD, tai);
		EXPECT_EQ(fields(back), fields(leap));
		EXPECT_EQ(dt_to_unix_epoch(tai), t - 1);
	}
}

TEST(DtEpoch, BareTimeOnTheBaseDate)
{
	dt_set_base(ymdt(2012, 3, 4, 5, 6, 7));
	EXPECT_EQ(dt_to_unix_epoch(bare(12, 0, 1)), unix_of(2012, 3, 4, 12, 0, 1));
	dt_set_base(ymd_only(1969, 12, 31));
	EXPECT_EQ(dt_to_unix_epoch(bare(23, 59, 59)), -1);
}

// Conversions between the calendar kinds keep the time, the flags and the
// day; the epoch kinds come back to the same instant.
TEST(DtConv, BetweenKinds)
{
	const dt_dttyp_t kinds[] = {DT_YMD, DT_YMCW, DT_YWD, DT_YD, DT_DAISY, DT_JDN, DT_LDN, DT_MDN};
	for (int64_t t : spread(3000, 2)) {
		SCOPED_TRACE(t);
		dt_dt_t dt = dt_dt_set_zdiff(dt_dt_set_zone_fixed(ymdt_of_unix(t, 250), 1), 9);
		for (dt_dttyp_t k : kinds) {
			dt_dt_t x = dt_dtconv(k, dt);
			ASSERT_EQ(dt_dt_typ(x), k);
			EXPECT_EQ(x.t, dt.t);
			EXPECT_TRUE(dt_dt_has_time(x));
			EXPECT_TRUE(dt_dt_zone_fixed(x));
			EXPECT_EQ(dt_dt_zdiff(x), 9U);
			EXPECT_EQ(dt_date_payload(x.d), dt_date_payload(dt_dconv((dt_dtyp_t)k, dt.d)));
			EXPECT_EQ(dt_to_unix_epoch(x), t);
			dt_dt_t y = dt_dtconv(DT_YMD, x);
			EXPECT_EQ(y.d, dt.d);
			EXPECT_EQ(y.t, dt.t);
			// from the epoch count to the kind directly
			dt_dt_t z = dt_dtconv(k, dt_dtconv(DT_SEXY, x));
			EXPECT_EQ(dt_date_payload(z.d), dt_date_payload(x.d));
			EXPECT_EQ(z.t, dt.t);
			EXPECT_TRUE(dt_dt_zone_fixed(z));
		}
	}
}

TEST(DtConv, Refused)
{
	dt_dt_t dt = ymdt(2012, 3, 4, 5, 6, 7);
	for (dt_dttyp_t k : Kinds{(dt_dttyp_t)DT_UNK, (dt_dttyp_t)DT_YMDHMS, 14U, 15U}) {
		dt_dt_t x = dt_dtconv(k, dt);
		EXPECT_EQ(x.d, 0U);
		EXPECT_EQ(x.t, 0U);
		x = dt_dtconv(k, dt_make_sexy(DT_SEXY, 5));
		EXPECT_EQ(x.d, 0U);
	}
	// only a bizda date converts to bizda
	EXPECT_EQ(dt_dtconv(DT_BIZDA, dt).d, 0U);
	// the compact form is not supported
	dt_dt_t compact = {DT_YMDHMS | DT_HAS_TIME_BIT, dt_t_make(1, 2, 3, 0)};
	EXPECT_EQ(dt_dtconv(DT_YMD, compact).d, 0U);
	// a bare time stays what it is
	dt_dt_t b = bare(1, 2, 3);
	EXPECT_EQ(dt_dtconv(DT_YMD, b).d, b.d);
	EXPECT_EQ(dt_dtconv(DT_YMD, b).t, b.t);
	// epoch counts outside the day counts have no day count, and those
	// outside the years 1-4095 no date at all
	EXPECT_EQ(dt_dtconv(DT_DAISY, dt_make_sexy(DT_SEXY, min_unix - 1)).d, 0U);
	EXPECT_EQ(dt_dtconv(DT_DAISY, dt_make_sexy(DT_SEXY, end_unix)).d, 0U);
	EXPECT_EQ(dt_dtconv(DT_YMD, dt_make_sexy(DT_SEXY, end_unix)).d, 0U);
	EXPECT_EQ(dt_dtconv(DT_YMD, dt_make_sexy(DT_SEXY, unix_of(1, 1, 1, 0, 0, 0) - 1)).d, 0U);
	EXPECT_EQ(dt_dtconv(DT_YMD, dt_make_sexy(DT_SEXY, DT_SEXY_MAX)).d, 0U);
}

// Epoch seconds of every day of the years 1-4095 convert to the calendars
// that hold the day, also before 1601 and in the last years.
TEST(DtConv, EpochSecondsOfTheCalendarYears)
{
	const int64_t secs[] = {
		unix_of(1, 1, 1, 0, 0, 0), unix_of(1000, 3, 1, 12, 0, 0),
		unix_of(1600, 12, 31, 23, 59, 59), min_unix, 67065630778 /* 4095-03-23 */,
		end_unix - 1,
	};
	for (int64_t s : secs) {
		SCOPED_TRACE(s);
		const chr::sys_seconds ss{chr::seconds{s}};
		const chr::sys_days day = chr::floor<chr::days>(ss);
		const chr::year_month_day ymd{day};
		const int64_t sod = (ss - day).count();
		dt_dt_t x = dt_dtconv(DT_YMD, dt_make_sexy(DT_SEXY, s));
		ASSERT_EQ(dt_dt_typ(x), (dt_dttyp_t)DT_YMD);
		EXPECT_EQ(dt_date_payload(x.d), dt_make_ymd((unsigned)(int)ymd.year(), (unsigned)ymd.month(),
							  (unsigned)ymd.day()));
		EXPECT_EQ(x.t, dt_t_make((unsigned)(sod / 3600), (unsigned)(sod / 60 % 60), (unsigned)(sod % 60), 0));
		EXPECT_EQ(dt_to_unix_epoch(x), s);
		dt_dt_t yd = dt_dtconv(DT_YD, dt_make_sexy(DT_SEXY, s));
		ASSERT_EQ(dt_dt_typ(yd), (dt_dttyp_t)DT_YD);
		EXPECT_EQ(dt_to_unix_epoch(yd), s);
	}
}

TEST(DtBase, SetAndGet)
{
	// an ISO week date is stored as the same day in ymd, time kept
	dt_dt_t wk = dt_dtconv(DT_YWD, ymdt(2012, 3, 4, 5, 6, 7));
	ASSERT_EQ(dt_dt_typ(wk), (dt_dttyp_t)DT_YWD);
	dt_dt_t b = dt_set_base(wk);
	EXPECT_EQ(b.d, ymdt(2012, 3, 4, 5, 6, 7).d);
	EXPECT_EQ(b.t, dt_t_make(5, 6, 7, 0));
	EXPECT_EQ(dt_get_base().d, b.d);
	EXPECT_EQ(dt_get_dbase(), b.d);
	EXPECT_EQ(dt_get_tbase(), b.t);
	// an epoch count, a date alone, a time alone on the base day
	b = dt_set_base(dt_make_sexy(DT_SEXY, unix_of(1999, 12, 31, 23, 0, 0)));
	EXPECT_EQ(fields(b), F(1999, 12, 31, 23, 0, 0));
	b = dt_set_base(ymd_only(2001, 2, 3));
	EXPECT_EQ(b.d, ymd_only(2001, 2, 3).d);
	EXPECT_EQ(dt_get_tbase(), 0U);
	b = dt_set_base(bare(4, 5, 6));
	EXPECT_EQ(fields(b), F(2001, 2, 3, 4, 5, 6));
	// nothing to store: the base stays
	dt_dt_t none = {0, 0};
	EXPECT_EQ(dt_set_base(none).d, 0U);
	EXPECT_EQ(fields(dt_get_base()), F(2001, 2, 3, 4, 5, 6));
}

TEST(DtFixups, MilitaryMidnightAndClamp)
{
	EXPECT_EQ(fields(dt_milfup(ymdt(2012, 12, 31, 24, 0, 0))), F(2013, 1, 1, 0, 0, 0));
	EXPECT_EQ(fields(dt_milfup(ymdt(2012, 2, 28, 24, 0, 0))), F(2012, 2, 29, 0, 0, 0));
	dt_dt_t d = dt_dtconv(DT_DAISY, ymdt(2012, 2, 29, 24, 0, 0));
	EXPECT_EQ(fields(dt_milfup(d)), F(2012, 3, 1, 0, 0, 0));
	dt_dt_t other = ymdt(2012, 12, 31, 23, 0, 0);
	EXPECT_EQ(dt_milfup(other).d, other.d);
	EXPECT_EQ(dt_milfup(other).t, other.t);
	dt_dt_t b = bare(24, 0, 0);
	EXPECT_EQ(dt_milfup(b).t, b.t);

	dt_dt_t x = dt_dt_set_zone_fixed(ymdt(2011, 2, 30, 1, 2, 3), 1);
	dt_dt_t f = dt_fixup(x);
	EXPECT_EQ(dt_date_payload(f.d), dt_make_ymd(2011, 2, 28));
	EXPECT_TRUE(dt_dt_zone_fixed(f));
	EXPECT_TRUE(dt_dt_has_time(f));
	EXPECT_EQ(f.t, x.t);
	EXPECT_EQ(dt_fixup(b).d, b.d);
}

// Clock units added to ymd datetimes agree with Unix second arithmetic.
TEST(DtAdd, ClockUnitsAgainstUnixSeconds)
{
	std::mt19937_64 rng(3);
	std::uniform_int_distribution<int64_t> amount(-400000000, 400000000);
	const struct {
		dt_durtyp_t unit;
		int64_t secs;
	} units[] = {{DT_DUR_HOURS, 3600}, {DT_DUR_MINUTES, 60}, {DT_DUR_SECONDS, 1}};
	const int64_t lo = unix_of(1700, 1, 1), hi = unix_of(4000, 1, 1);
	for (int64_t t : spread(6000, 4)) {
		if (t < lo || t > hi) {
			continue;
		}
		for (const auto &u : units) {
			int64_t n = amount(rng) / u.secs;
			SCOPED_TRACE(t);
			SCOPED_TRACE(n);
			dt_dt_t r = dt_dtadd(ymdt_of_unix(t, 7), dur(u.unit, n));
			EXPECT_EQ(fields(r), fields(ymdt_of_unix(t + n * u.secs, 7)));
			EXPECT_EQ(dt_t_carry(r.t), 0);
			dt_dt_t s = dt_dtadd(dt_make_sexy(DT_SEXY, t), dur(u.unit, n));
			EXPECT_EQ(dt_dt_sexy(s), t + n * u.secs);
		}
		// days with the clock part of a difference
		int64_t n = amount(rng) / 86400;
		dt_dtdur_t dd = dt_dtdur_set_clk(dur(DT_DUR_DAYS, n), -3601);
		EXPECT_EQ(fields(dt_dtadd(ymdt_of_unix(t), dd)), fields(ymdt_of_unix(t + n * 86400 - 3601)));
		EXPECT_EQ(dt_dt_sexy(dt_dtadd(dt_make_sexy(DT_SEXY, t), dd)), t + n * 86400 - 3601);
	}
}

TEST(DtAdd, Examples)
{
	struct Case {
		dt_dt_t dt;
		dt_dtdur_t d;
		Fields want;
	} cases[] = {
		{ymdt(2012, 3, 4, 23, 0, 0), dur(DT_DUR_HOURS, 2), F(2012, 3, 5, 1, 0, 0)},
		{ymdt(2012, 3, 4, 0, 0, 0), dur(DT_DUR_SECONDS, -1), F(2012, 3, 3, 23, 59, 59)},
		{ymdt(2012, 3, 4, 12, 0, 0), dur(DT_DUR_DAYS, 1), F(2012, 3, 5, 12, 0, 0)},
		{ymdt(2012, 1, 31, 12, 0, 0), dur(DT_DUR_MONTHS, 1), F(2012, 2, 31, 12, 0, 0)}, // day unclamped
		{ymdt(2012, 3, 2, 8, 0, 0), dur(DT_DUR_BDAYS, 1), F(2012, 3, 5, 8, 0, 0)},
		{ymdt(2012, 3, 4, 12, 0, 0, 750000000), dur(DT_DUR_NANOS, 1000000000), F(2012, 3, 4, 12, 0, 1, 750000000)},
		{ymdt(2012, 3, 4, 0, 0, 0, 250000000), dur(DT_DUR_NANOS, -500000000), F(2012, 3, 3, 23, 59, 59, 750000000)},
		{ymdt(2012, 3, 4, 0, 0, 0), dur(DT_DUR_HOURS, -49), F(2012, 3, 1, 23, 0, 0)},
		{ymdt(2012, 3, 4, 0, 0, 0), dur(DT_DUR_MINUTES, 1440 * 365), F(2013, 3, 4, 0, 0, 0)},
	};
	for (const Case &c : cases) {
		dt_dt_t r = dt_dtadd(c.dt, c.d);
		EXPECT_EQ(fields(r), c.want);
		EXPECT_EQ(dt_dt_typ(r), (dt_dttyp_t)DT_YMD);
		EXPECT_TRUE(dt_dt_has_time(r));
	}
	// half a second twice
	dt_dt_t x = ymdt(2012, 3, 4, 12, 0, 0, 750000000);
	x = dt_dtadd(dt_dtadd(x, dur(DT_DUR_NANOS, 500000000)), dur(DT_DUR_NANOS, 500000000));
	EXPECT_EQ(fields(x), F(2012, 3, 4, 12, 0, 1, 750000000));

	// clock units leave a date without time alone
	dt_dt_t day = ymd_only(2012, 3, 4);
	for (dt_durtyp_t u : {DT_DUR_HOURS, DT_DUR_MINUTES, DT_DUR_SECONDS, DT_DUR_NANOS}) {
		EXPECT_EQ(dt_dtadd(day, dur(u, 2)).d, day.d);
		EXPECT_EQ(dt_dtadd(day, dur(u, 2)).t, 0U);
	}
	EXPECT_EQ(dt_date_payload(dt_dtadd(day, dur(DT_DUR_DAYS, 2)).d), dt_make_ymd(2012, 3, 6));
	EXPECT_FALSE(dt_dt_has_time(dt_dtadd(day, dur(DT_DUR_DAYS, 2))));

	// a bare time wraps, and its carry field counts the days passed
	struct {
		dt_dt_t start;
		dt_dtdur_t d;
		dt_time_t clock;
		int days;
	} wraps[] = {
		{bare(23, 0, 0), dur(DT_DUR_HOURS, 2), dt_t_make(1, 0, 0, 0), 1},
		{bare(0, 0, 0), dur(DT_DUR_SECONDS, -1), dt_t_make(23, 59, 59, 0), -1},
		{bare(10, 0, 0), dur(DT_DUR_HOURS, 1), dt_t_make(11, 0, 0, 0), 0},
		{bare(10, 0, 0), dur(DT_DUR_HOURS, 24), dt_t_make(10, 0, 0, 0), 1},
		{bare(10, 0, 0), dur(DT_DUR_HOURS, -73), dt_t_make(9, 0, 0, 0), -3},
		{bare(1, 0, 0), dur(DT_DUR_HOURS, -50), dt_t_make(23, 0, 0, 0), -3},
		{bare(10, 0, 0), dur(DT_DUR_HOURS, 24 * 100), dt_t_make(10, 0, 0, 0), 7},
	};
	const dt_time_t carry = (dt_time_t)0xF << DT_TIME_CARRY_SHIFT;
	for (const auto &w : wraps) {
		dt_dt_t b = dt_dtadd(w.start, w.d);
		EXPECT_TRUE(dt_dt_bare_time(b));
		EXPECT_EQ(b.t & ~carry, w.clock);
		EXPECT_EQ(dt_t_carry(b.t), w.days);
	}

	// the other encodings step the same way
	for (dt_dttyp_t k : Kinds{DT_YMCW, DT_YWD, DT_YD, DT_DAISY, DT_MDN}) {
		dt_dt_t r = dt_dtadd(dt_dtconv(k, ymdt(2012, 12, 31, 23, 0, 0)), dur(DT_DUR_HOURS, 2));
		EXPECT_EQ(dt_dt_typ(r), k);
		EXPECT_EQ(fields(r), F(2013, 1, 1, 1, 0, 0)) << k;
	}
}

// Epoch counts: clock units on the count, calendar units through the
// calendar.
TEST(DtAdd, EpochCounts)
{
	dt_dt_t s = dt_make_sexy(DT_SEXY, unix_of(2012, 1, 31, 10, 0, 0));
	EXPECT_EQ(dt_dt_sexy(dt_dtadd(s, dur(DT_DUR_NANOS, -1500000000))), dt_dt_sexy(s) - 1);
	EXPECT_EQ(dt_dt_sexy(dt_dtadd(s, dur(DT_DUR_BDAYS, 2))), dt_dt_sexy(s) + 2 * 86400);
	dt_dtdur_t none = {(uint64_t)-5 << 16, 0};
	EXPECT_EQ(dt_dt_sexy(dt_dtadd(s, none)), dt_dt_sexy(s) - 5);
	struct Case {
		dt_dtdur_t d;
		int64_t want;
	} cases[] = {
		{dur(DT_DUR_MONTHS, 1), unix_of(2012, 2, 29, 10, 0, 0)},
		{dur(DT_DUR_QUARTERS, -1), unix_of(2011, 10, 31, 10, 0, 0)},
		{dur(DT_DUR_YEARS, 1), unix_of(2013, 1, 31, 10, 0, 0)},
		{dur(DT_DUR_WEEKS, 2), unix_of(2012, 2, 14, 10, 0, 0)},
	};
	for (const Case &c : cases) {
		dt_dt_t r = dt_dtadd(s, c.d);
		EXPECT_EQ(dt_dt_typ(r), (dt_dttyp_t)DT_SEXY);
		EXPECT_EQ(dt_dt_sexy(r), c.want);
		dt_dt_t l = dt_dtadd(dt_dtconv(DT_SEXY_LEAPS, s), c.d);
		EXPECT_EQ(dt_dt_typ(l), (dt_dttyp_t)DT_SEXY_LEAPS);
		EXPECT_EQ(dt_to_unix_epoch(l), c.want);
	}
	// the count wraps at 48 bits
	EXPECT_EQ(dt_dt_sexy(dt_dtadd(dt_make_sexy(DT_SEXY, DT_SEXY_MAX), dur(DT_DUR_SECONDS, 1))), DT_SEXY_MIN);
}

// The leap second at the end of 2016 and every other one, in ymd, ymcw and
// daisy, forward and back.
TEST(DtAdd, RealSecondsAcrossLeapSeconds)
{
	struct Case {
		int h, m, s;	// start on the leap day, or on the day after (h < 0)
		int64_t n;
		bool real;
		int day;	// 0 leap day, 1 the day after
		int wh, wm, ws;
	} cases[] = {
		{23, 59, 59, 1, true, 0, 23, 59, 60},
		{23, 59, 59, 2, true, 1, 0, 0, 0},
		{23, 59, 59, 1, false, 1, 0, 0, 0},
		{23, 59, 60, 1, true, 1, 0, 0, 0},
		{23, 59, 58, 3, true, 1, 0, 0, 0},
		{12, 0, 0, 43201, true, 1, 0, 0, 0},
		{-0, 0, 0, -1, true, 0, 23, 59, 60},
		{-0, 0, 0, -2, true, 0, 23, 59, 59},
		{-0, 0, 0, -1, false, 0, 23, 59, 59},
		{-0, 0, 1, -2, true, 0, 23, 59, 60},
		{-12, 0, 0, -43201, true, 0, 23, 59, 60},
	};
	auto list = read_list();
	auto leaps = leap_instants(list);
	ASSERT_FALSE(leaps.empty());
	for (int64_t after : leaps) {
		struct tm ld = utc(after - 1), nd = utc(after);
		for (const Case &c : cases) {
			bool next = c.n < 0;
			const struct tm &sd = next ? nd : ld;
			const struct tm &wd = c.day ? nd : ld;
			dt_dt_t start = ymdt(sd.tm_year + 1900, sd.tm_mon + 1, sd.tm_mday, c.h < 0 ? -c.h : c.h, c.m, c.s);
			Fields want = F(wd.tm_year + 1900, wd.tm_mon + 1, wd.tm_mday, c.wh, c.wm, c.ws);
			for (dt_dttyp_t k : Kinds{DT_YMD, DT_YMCW, DT_DAISY}) {
				SCOPED_TRACE(::testing::Message() << after << " kind " << k << " +" << c.n << (c.real ? "rs" : "s"));
				dt_dt_t r = dt_dtadd(dt_dtconv(k, start), dur(DT_DUR_SECONDS, c.n, c.real));
				EXPECT_EQ(dt_dt_typ(r), k);
				EXPECT_EQ(fields(r), want);
			}
		}
	}
	// across every leap second of the list at once
	int64_t from = list.front().unix, to = leaps.back();
	int64_t n = to - from + (list_corr(list, to) - list_corr(list, from));
	for (dt_dttyp_t k : Kinds{DT_YMD, DT_YMCW, DT_DAISY}) {
		dt_dt_t start = dt_dtconv(k, ymdt_of_unix(from));
		EXPECT_EQ(fields(dt_dtadd(start, dur(DT_DUR_SECONDS, n, true))), fields(ymdt_of_unix(to)));
		EXPECT_EQ(fields(dt_dtadd(start, dur(DT_DUR_SECONDS, n - 1, true))),
			  F(utc(to - 1).tm_year + 1900, utc(to - 1).tm_mon + 1, utc(to - 1).tm_mday, 23, 59, 60));
		dt_dt_t end = dt_dtconv(k, ymdt_of_unix(to));
		EXPECT_EQ(fields(dt_dtadd(end, dur(DT_DUR_SECONDS, -n, true))), fields(ymdt_of_unix(from)));
		EXPECT_EQ(fields(dt_dtadd(end, dur(DT_DUR_HOURS, -1, true))), fields(ymdt_of_unix(to - 3599)));
	}
	// real days count the leap second too; plain dates have none
	dt_dt_t eve = ymdt(2016, 12, 31, 12, 0, 0);
	EXPECT_EQ(fields(dt_dtadd(eve, dur(DT_DUR_DAYS, 1, true))), F(2017, 1, 1, 11, 59, 59));
	dt_dt_t day = ymd_only(2016, 12, 31);
	EXPECT_EQ(dt_dtadd(day, dur(DT_DUR_DAYS, 1, true)).d, ymd_only(2017, 1, 1).d);
	// epoch counts step plainly
	dt_dt_t s = dt_make_sexy(DT_SEXY, leaps.back());
	EXPECT_EQ(dt_dt_sexy(dt_dtadd(s, dur(DT_DUR_SECONDS, -1, true))), dt_dt_sexy(s) - 1);
}

// The leap index: the row of the correction in force, by the list, for
// every encoding with a column; a leap day counts its own leap second only
// after 23:59:60.
TEST(DtLeapIndex, AroundEveryLeapSecond)
{
	auto list = read_list();
	for (int64_t after : leap_instants(list)) {
		struct tm ld = utc(after - 1);
		int y = ld.tm_year + 1900, m = ld.tm_mon + 1, d = ld.tm_mday;
		int32_t before = list_corr(list, after - 1), now = list_corr(list, after);
		const struct {
			dt_dt_t dt;
			int32_t corr;
		} cases[] = {
			{ymd_only(y, m, d), before},
			{ymdt(y, m, d, 0, 0, 0), before},
			{ymdt(y, m, d, 23, 59, 59), before},
			{ymdt(y, m, d, 23, 59, 60), before},
			{ymdt(y, m, d, 23, 59, 61), now},
			{ymdt_of_unix(after), now},
			{ymdt_of_unix(after - 86400 - 1), list_corr(list, after - 86400 - 1)},
		};
		for (const auto &c : cases) {
			for (dt_dttyp_t k : Kinds{DT_YMD, DT_YMCW, DT_DAISY}) {
				SCOPED_TRACE(::testing::Message() << after << " kind " << k << ' ' << fields(c.dt));
				EXPECT_EQ(leaps_corr[leaps_before(dt_dtconv(k, c.dt))], c.corr);
			}
		}
		for (int64_t t = after - 2; t <= after + 1; t++) {
			EXPECT_EQ(leaps_corr[leaps_before(dt_make_sexy(DT_SEXY, t))], list_corr(list, t)) << t;
			EXPECT_EQ(leaps_corr[leaps_before(dt_dtconv(DT_SEXY_LEAPS, ymdt_of_unix(t)))], list_corr(list, t)) << t;
		}
		// every day of a leap month in ymcw as in ymd (the packed ymcw order
		// within a month is not the calendar's)
		for (int md = 1; md <= d; md++) {
			dt_dt_t x = ymdt(y, m, md, 23, 59, 59);
			EXPECT_EQ(leaps_before(dt_dtconv(DT_YMCW, x)), leaps_before(x)) << y << '-' << m << '-' << md;
		}
	}
	EXPECT_EQ(leaps_corr[leaps_before(ymdt(1960, 1, 1, 0, 0, 0))], 10);
	EXPECT_EQ(leaps_before(dt_dtconv(DT_YWD, ymdt(2020, 1, 1, 0, 0, 0))), 0U);
	EXPECT_EQ(leaps_before(bare(1, 2, 3)), 0U);
}

// The order of datetimes agrees with their Unix seconds.
TEST(DtCmp, AgainstUnixSeconds)
{
	auto ts = spread(2000, 5);
	std::mt19937 rng(6);
	const dt_dttyp_t kinds[] = {DT_YMD, DT_YMCW, DT_YWD, DT_YD, DT_DAISY, DT_JDN, DT_LDN, DT_MDN, DT_SEXY, DT_SEXY_LEAPS};
	for (size_t i = 0; i + 1 < ts.size(); i++) {
		int64_t a = ts[i], b = i % 3 == 0 ? ts[i] + (int64_t)(rng() % 5) - 2 : ts[i + 1];
		if (b < min_unix || b >= end_unix) {
			continue;
		}
		int want = (a > b) - (a < b);
		for (dt_dttyp_t k : kinds) {
			dt_dt_t x = dt_dtconv(k, ymdt_of_unix(a)), y = dt_dtconv(k, ymdt_of_unix(b));
			EXPECT_EQ(dt_dtcmp(x, y), want) << a << ' ' << b << " kind " << k;
			EXPECT_EQ(dt_dtcmp(y, x), -want);
		}
	}
}

// The order of ymd datetimes and day counts taken from their packed words
// is the order of their fixed-up dates, then of their clocks: random fields
// on both sides of the 28th, in and out of their months, near each other.
TEST(DtCmp, DifferentialPackedOrderIsTheFixedUpOrder)
{
	std::mt19937 rng(29);
	auto field = [&rng](unsigned lo, unsigned hi) { return lo + (unsigned)(rng() % (hi - lo + 1)); };
	for (int i = 0; i < 100000; i++) {
		const unsigned y = field(1, 4095), m = field(0, 15);
		const bool close = i % 2 == 0;
		const unsigned y2 = close ? y : field(1, 4095), m2 = close ? m : field(0, 15);
		const dt_time_t t1 = dt_t_make(field(0, 23), field(0, 59), field(0, 60), 0);
		const dt_time_t t2 = i % 4 == 0 ? t1 : dt_t_make(field(0, 23), field(0, 59), field(0, 60), 0);
		const dt_dt_t pairs[][2] = {
			{dt_make_dt(dt_make_date(DT_YMD, dt_make_ymd(y, m, field(0, 63))), t1),
			 dt_make_dt(dt_make_date(DT_YMD, dt_make_ymd(y2, m2, field(0, 63))), t2)},
			{dt_make_dt(dt_make_date(DT_DAISY, field(0, DT_DAISY_MAX + 1)), t1),
			 dt_make_dt(dt_make_date(DT_DAISY, field(0, DT_DAISY_MAX + 1)), t2)},
		};
		for (const auto &p : pairs) {
			const int dates = dt_dcmp(p[0].d, p[1].d);
			const int want = dates != 0 ? dates : dt_tcmp(p[0].t, p[1].t);
			ASSERT_EQ(dt_dtcmp(p[0], p[1]), want) << fields(p[0]) << " " << fields(p[1]);
		}
	}
}

TEST(DtCmp, KindsAndRanges)
{
	dt_dt_t a = ymdt(2012, 3, 4, 5, 6, 7);
	EXPECT_EQ(dt_dtcmp(a, dt_dtconv(DT_YWD, a)), -2);
	EXPECT_EQ(dt_dtcmp(a, a), 0);
	EXPECT_EQ(dt_dtcmp(ymdt(2012, 3, 4, 5, 6, 7, 1), a), 1);
	EXPECT_EQ(dt_dtcmp(bare(1, 0, 0), bare(2, 0, 0)), -1);
	// epoch counts by their seconds, nanoseconds after
	EXPECT_EQ(dt_dtcmp(dt_make_sexy(DT_SEXY, -5), dt_make_sexy(DT_SEXY, 3)), -1);
	EXPECT_EQ(dt_dtcmp(dt_make_sexy(DT_SEXY_LEAPS, 7), dt_make_sexy(DT_SEXY_LEAPS, 7)), 0);
	EXPECT_EQ(dt_dtcmp(dt_dtconv(DT_SEXY, ymdt(2012, 1, 1, 0, 0, 0, 5)), dt_make_sexy(DT_SEXY, unix_of(2012, 1, 1))), 1);
	EXPECT_EQ(dt_dtcmp(dt_make_sexy(DT_SEXY, 1), dt_make_sexy(DT_SEXY_LEAPS, 1)), -2);

	dt_dt_t lo = ymdt(2012, 3, 1, 0, 0, 0), hi = ymdt(2012, 3, 31, 12, 0, 0);
	const struct {
		dt_dt_t dt;
		int want;
	} cases[] = {
		{lo, 1},
		{hi, 1},
		{a, 1},
		{ymdt(2012, 3, 31, 12, 0, 1), 0},
		{ymdt(2012, 2, 29, 23, 59, 59), 0},
		{dt_dtconv(DT_DAISY, a), -1},
		{ymd_only(2012, 3, 4), 1},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(dt_dt_in_range_p(c.dt, lo, hi), c.want) << fields(c.dt);
	}
	EXPECT_EQ(dt_dt_in_range_p(a, hi, lo), 0);
	EXPECT_EQ(dt_dt_in_range_p(a, lo, dt_dtconv(DT_YD, hi)), -1);
	// a range of epoch counts is not empty
	dt_dt_t s = dt_make_sexy(DT_SEXY, 10);
	EXPECT_EQ(dt_dt_in_range_p(s, dt_make_sexy(DT_SEXY, 0), dt_make_sexy(DT_SEXY, 20)), 1);
	EXPECT_EQ(dt_dt_in_range_p(s, dt_make_sexy(DT_SEXY, 11), dt_make_sexy(DT_SEXY, 20)), 0);
}

// Second differences agree with Unix seconds, and adding a day difference
// gives back the second datetime.
TEST(DtDiff, SecondsAndDaysAgainstUnixSeconds)
{
	auto ts = spread(3000, 7);
	for (size_t i = 0; i + 1 < ts.size(); i++) {
		int64_t a = ts[i], b = ts[i + 1];
		SCOPED_TRACE(::testing::Message() << a << " to " << b);
		dt_dt_t x = ymdt_of_unix(a, 100), y = ymdt_of_unix(b, 50);
		dt_dtdur_t d = dt_dtdiff(DT_DUR_SECONDS, x, y);
		EXPECT_EQ(dt_dtdur_unit(d), DT_DUR_SECONDS);
		EXPECT_EQ(dt_dtdur_count(d), b - a);
		EXPECT_FALSE(dt_dtdur_real(d));
		EXPECT_EQ(dt_dtdur_neg_p(d), b < a);
		EXPECT_EQ(dt_dtdur_count(dt_dtdiff(DT_DUR_HOURS, dt_dtconv(DT_YWD, x), dt_dtconv(DT_YWD, y))), b - a);
		// 50 ns short of b - a seconds, truncated toward zero
		EXPECT_EQ(dt_dtdur_count(dt_dtdiff(DT_DUR_NANOS, x, y)), b - a - (b > a));
		// epoch counts, alone or with a calendar kind
		dt_dt_t sx = dt_make_sexy(DT_SEXY, a), sy = dt_dtconv(DT_SEXY_LEAPS, y);
		EXPECT_EQ(dt_dtdur_count(dt_dtdiff(DT_DUR_SECONDS, sx, sy)), b - a);
		EXPECT_EQ(dt_dtdur_count(dt_dtdiff(DT_DUR_SECONDS, x, dt_make_sexy(DT_SEXY, b))), b - a);

		dt_dtdur_t days = dt_dtdiff(DT_DUR_DAYS, x, y);
		EXPECT_EQ(dt_dtdur_unit(days), DT_DUR_DAYS);
		dt_dt_t back = dt_dtadd(x, days);
		EXPECT_EQ(fields(back), fields(ymdt_of_unix(b, 100)));
		EXPECT_EQ(dt_dtdur_neg_p(days), b < a || (b == a && false));
		dt_dtdur_t sdays = dt_dtdiff(DT_DUR_DAYS, sx, dt_make_sexy(DT_SEXY, b));
		EXPECT_EQ(dt_dtdur_count(sdays), dt_dtdur_count(days));
		EXPECT_EQ(dt_dtdur_clk(sdays), dt_dtdur_clk(days));
	}
}

// A datetime whose date is no day (a month 13, a payload of 0) and the
// zero value have no difference to anything, in any unit.
TEST(DtDiff, NoDayGivesTheZeroDuration)
{
	dt_dt_t m13 = ymdt(2012, 13, 1, 10, 0, 0);
	dt_dt_t nul = ymdt(2012, 3, 1, 10, 0, 0);
	nul.d = dt_date_set_payload(nul.d, 0U);
	dt_dt_t daisy0 = dt_dtconv(DT_DAISY, ymdt(2012, 3, 1, 10, 0, 0));
	daisy0.d = dt_date_set_payload(daisy0.d, 0U);
	const dt_dt_t no_days[] = {m13, nul, daisy0, dt_dt_t{}};
	const dt_dt_t day = ymdt(2012, 3, 1, 12, 30, 0);
	const unsigned units[] = {DT_DUR_YMD, DT_DUR_YMCW, DT_DUR_YWD, DT_DUR_YD, DT_DUR_DAYS, DT_DUR_BDAYS,
				  DT_DUR_HOURS, DT_DUR_MINUTES, DT_DUR_SECONDS, DT_DUR_NANOS,
				  DT_DUR_SECONDS + DT_DUR_REAL};
	for (dt_dt_t n : no_days) {
		for (unsigned u : units) {
			for (auto [a, b] : {std::pair{n, day}, std::pair{day, n}, std::pair{n, n}}) {
				dt_dtdur_t r = dt_dtdiff(u, a, b);
				EXPECT_EQ(r.d, 0U) << std::hex << n.d << ' ' << std::dec << u;
				EXPECT_EQ(r.t, 0U) << std::hex << n.d << ' ' << std::dec << u;
			}
		}
	}
	// bare times are values: their difference stays
	EXPECT_EQ(dt_dtdur_count(dt_dtdiff(DT_DUR_SECONDS, bare(10, 0, 0), bare(11, 0, 0))), 3600);
}

TEST(DtDiff, RealSeconds)
{
	auto list = read_list();
	auto leaps = leap_instants(list);
	for (int64_t after : leaps) {
		for (dt_dttyp_t k : Kinds{DT_YMD, DT_YMCW, DT_DAISY, DT_SEXY}) {
			dt_dt_t x = dt_dtconv(k, ymdt_of_unix(after - 1));
			dt_dt_t y = dt_dtconv(k, ymdt_of_unix(after));
			dt_dtdur_t d = dt_dtdiff(DT_DUR_SECONDS + DT_DUR_REAL, x, y);
			EXPECT_EQ(dt_dtdur_unit(d), DT_DUR_SECONDS);
			EXPECT_TRUE(dt_dtdur_real(d));
			EXPECT_EQ(dt_dtdur_count(d), 2) << after << " kind " << k;
			EXPECT_EQ(dt_dtdur_count(dt_dtdiff(DT_DUR_SECONDS + DT_DUR_REAL, y, x)), -2);
			EXPECT_EQ(dt_dtdur_count(dt_dtdiff(DT_DUR_SECONDS, x, y)), 1);
		}
		// the inserted second itself
		struct tm ld = utc(after - 1);
		dt_dt_t leap = ymdt(ld.tm_year + 1900, ld.tm_mon + 1, ld.tm_mday, 23, 59, 60);
		EXPECT_EQ(dt_dtdur_count(dt_dtdiff(DT_DUR_SECONDS + DT_DUR_REAL, ymdt_of_unix(after - 1), leap)), 1);
		EXPECT_EQ(dt_dtdur_count(dt_dtdiff(DT_DUR_SECONDS + DT_DUR_REAL, leap, ymdt_of_unix(after))), 1);
	}
	// all of them: the civil seconds and the leap seconds between
	int64_t from = list.front().unix - 86400 * 400, to = leaps.back() + 86400 * 400;
	int64_t want = to - from + list_corr(list, to) - list_corr(list, from);
	for (dt_dttyp_t k : Kinds{DT_YMD, DT_YMCW, DT_DAISY, DT_SEXY, DT_SEXY_LEAPS}) {
		dt_dtdur_t d = dt_dtdiff(DT_DUR_SECONDS + DT_DUR_REAL, dt_dtconv(k, ymdt_of_unix(from)), dt_dtconv(k, ymdt_of_unix(to)));
		EXPECT_EQ(dt_dtdur_count(d), want) << k;
		EXPECT_EQ(dt_dtdur_count(dt_dtdiff(DT_DUR_MINUTES + DT_DUR_REAL, dt_dtconv(k, ymdt_of_unix(to)), dt_dtconv(k, ymdt_of_unix(from)))), -want);
	}
}

TEST(DtDiff, DateShapedAndBareTimes)
{
	// a day borrowed for the clock: one day and 22 hours
	dt_dtdur_t d = dt_dtdiff(DT_DUR_YMD, ymdt(2012, 1, 1, 10, 0, 0), ymdt(2012, 1, 3, 8, 0, 0));
	EXPECT_EQ(dt_dtdur_unit(d), DT_DUR_YMD);
	EXPECT_TRUE(dt_dtdur_borrow(d));
	EXPECT_FALSE(dt_dtdur_neg(d));
	EXPECT_EQ(dt_ymd_d((uint32_t)(d.d >> 32)), 1U);
	EXPECT_EQ(dt_dtdur_clk(d), 22 * 3600);
	// no borrow: the months and days, the clock part as it is
	d = dt_dtdiff(DT_DUR_YMD, ymdt(2012, 1, 15, 8, 0, 0), ymdt(2012, 3, 10, 9, 0, 0));
	EXPECT_EQ(d.d >> 32, dt_make_ymd(0, 1, 24));
	EXPECT_EQ(dt_dtdur_clk(d), 3600);
	// backwards: neg, and the clock part turned with it
	d = dt_dtdiff(DT_DUR_YMD, ymdt(2012, 3, 10, 9, 0, 0), ymdt(2012, 1, 15, 8, 0, 0));
	EXPECT_TRUE(dt_dtdur_neg(d));
	EXPECT_EQ(dt_dtdur_neg_p(d), 1);
	EXPECT_EQ(dt_dtdur_clk(d), 3600);
	// dates without time have no clock part
	d = dt_dtdiff(DT_DUR_DAYS, ymd_only(2012, 1, 1), ymdt(2012, 1, 3, 8, 0, 0));
	EXPECT_EQ(dt_dtdur_count(d), 2);
	EXPECT_EQ(d.t, 0U);
	d = dt_dtdiff(DT_DUR_BDAYS, ymd_only(2012, 3, 2), ymd_only(2012, 3, 5));
	EXPECT_EQ(dt_dtdur_count(d), 1);
	d = dt_dtdiff(DT_DUR_NONE, ymd_only(2012, 3, 2), ymd_only(2012, 3, 5));
	EXPECT_EQ(d.d, 0U);
	EXPECT_EQ(d.t, 0U);

	// bare times: the magnitude, with the sign in neg
	d = dt_dtdiff(DT_DUR_SECONDS, bare(10, 0, 0), bare(9, 0, 0));
	EXPECT_EQ(dt_dtdur_unit(d), DT_DUR_SECONDS);
	EXPECT_EQ(dt_dtdur_count(d), 3600);
	EXPECT_TRUE(dt_dtdur_neg(d));
	EXPECT_EQ(dt_dtdur_neg_p(d), 1);
	EXPECT_EQ(dt_dtadd(bare(10, 0, 0), d).t, bare(9, 0, 0).t);
	EXPECT_EQ(dt_dtdur_neg_p(dt_neg_dtdur(d)), 0);
	EXPECT_EQ(dt_dtadd(bare(9, 0, 0), dt_neg_dtdur(d)).t, bare(10, 0, 0).t);
	d = dt_dtdiff(DT_DUR_NANOS, bare(9, 0, 0, 5), bare(9, 0, 1));
	EXPECT_EQ(dt_dtdur_unit(d), DT_DUR_NANOS);
	EXPECT_EQ(dt_dtdur_count(d), 999999995);
	EXPECT_EQ(dt_dtdur_neg_p(d), 0);
}

TEST(DtDur, NegationAndSign)
{
	const struct {
		dt_dtdur_t d;
		int neg;
	} cases[] = {
		{dur(DT_DUR_DAYS, -1), 1},
		{dur(DT_DUR_DAYS, 0), 0},
		{dt_dtdur_set_clk(dur(DT_DUR_DAYS, 0), -5), 1},
		{dt_dtdur_set_clk(dur(DT_DUR_DAYS, 1), -5), 0},
		{dur(DT_DUR_MONTHS, 3), 0},
		{dur(DT_DUR_HOURS, -1), 1},
		{dur(DT_DUR_NANOS, 1), 0},
		{{dt_make_ymd(0, 1, 0) * (UINT64_C(1) << 32) | DT_DUR_YMD | DT_DUR_NEG_BIT, 0}, 1},
		{{dt_make_ymd(0, 1, 0) * (UINT64_C(1) << 32) | DT_DUR_YMD, 0}, 0},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.d.d);
		EXPECT_EQ(dt_dtdur_neg_p(c.d), c.neg);
		dt_dtdur_t n = dt_neg_dtdur(c.d);
		bool zero = dt_dtdur_count(c.d) == 0 && dt_dtdur_clk(c.d) == 0 && dt_dtdur_unit(c.d) >= DT_DUR_DAYS;
		EXPECT_EQ(dt_dtdur_neg_p(n), zero ? 0 : !c.neg);
		EXPECT_EQ(dt_dtdur_count(n), -dt_dtdur_count(c.d));
		dt_dtdur_t nn = dt_neg_dtdur(n);
		EXPECT_EQ(nn.d, c.d.d);
		EXPECT_EQ(nn.t, c.d.t);
	}
	// negating a difference and adding it goes back
	dt_dt_t a = ymdt(2012, 3, 4, 5, 6, 7), b = ymdt(2013, 1, 2, 3, 4, 5);
	for (unsigned u : {DT_DUR_DAYS, DT_DUR_SECONDS}) {
		dt_dtdur_t d = dt_dtdiff(u, a, b);
		EXPECT_EQ(fields(dt_dtadd(b, dt_neg_dtdur(d))), fields(a)) << u;
	}
}

// Arbitrary words in both halves of datetimes and durations: every routine
// returns, and the few invariants hold.
TEST(DtBadInput, ArbitraryWords)
{
	std::mt19937_64 rng(8);
	auto word = [&rng]() {
		uint64_t w = rng();
		switch (rng() % 4) {
		case 0:
			return w;
		case 1:
			return w & 0xFFFFFFFF0000003FU;	// a kind with flags, a payload
		case 2:
			return (w & ~UINT64_C(0xF)) | (12U + (w & 1U));	// an epoch count
		default:
			return (w & 0xFFFF0000FFFF0000U) | (rng() % 16);
		}
	};
	for (int i = 0; i < 30000; i++) {
		dt_dt_t a = {word(), rng()}, b = {word(), rng()}, c = {word(), rng()};
		dt_dtdur_t d = {rng() % 3 ? (rng() & ~UINT64_C(0xF)) | (rng() % 16) : rng(), rng()};
		int cmp = dt_dtcmp(a, b);
		EXPECT_TRUE(cmp >= -2 && cmp <= 1);
		if (cmp != -2) {
			EXPECT_EQ(dt_dtcmp(b, a), -cmp);
		}
		int in = dt_dt_in_range_p(a, b, c);
		EXPECT_TRUE(in >= -1 && in <= 1);
		EXPECT_GE(dt_dtdur_neg_p(d), 0);
		dt_dtdur_t nn = dt_neg_dtdur(dt_neg_dtdur(d));
		EXPECT_EQ(nn.d, d.d);
		EXPECT_EQ(nn.t, d.t);
		(void)dt_dtadd(a, d);
		(void)dt_dtadd(a, dt_dtdur_set_real(d, 1));
		(void)dt_dtdiff((unsigned)(rng() % 32), a, b);
		(void)dt_dtconv((dt_dttyp_t)(rng() % 16), a);
		(void)dt_to_unix_epoch(a);
		(void)dt_to_gps_epoch(a);
		(void)dt_milfup(a);
		(void)dt_fixup(a);
		(void)leaps_before(a);
		int leap;
		(void)kalvo::unleap((int64_t)rng() >> 16, &leap);
	}
}

}  // namespace
