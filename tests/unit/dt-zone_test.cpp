// Datetimes moved from zones' local time to UTC and back, checked against
// the offsets the system's zdump shows for real zones.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <kalvo/dt-text.h>
#include <kalvo/dt-zone.h>

#include "zdump-view.h"

namespace {

const std::string zoneinfo = "/usr/share/zoneinfo";

struct zone_ptr {
	zif_t z;
	explicit zone_ptr(const std::string &name) : z(zif_open(name.c_str())) {}
	~zone_ptr() { zif_close(z); }
	zone_ptr(const zone_ptr &) = delete;
	zone_ptr &operator=(const zone_ptr &) = delete;
};

// A ymd datetime whose wall clock shows the epoch second T.
dt_dt_t wall(int64_t t)
{
	return dt_dtconv(DT_YMD, dt_make_sexy(DT_SEXY, t));
}

// The offset fields a conversion by OFFS seconds east of UTC records.
struct fields {
	bool neg;
	unsigned qh;
};
fields fields_of(int64_t offs)
{
	return {offs < 0, static_cast<unsigned>((offs < 0 ? -offs : offs) / 900) & 0x3FU};
}

// "+05:30" for OFFS seconds east of UTC, as %Z prints it.
std::string zone_text(int64_t offs)
{
	char buf[16];
	const int64_t mag = offs < 0 ? -offs : offs;
	std::snprintf(buf, sizeof buf, "%c%02d:%02d", offs < 0 ? '-' : '+', (int)(mag / 3600), (int)(mag / 60 % 60));
	return buf;
}

std::string print(dt_dt_t d, const char *fmt)
{
	char buf[64];
	return std::string(buf, dt_strfdt(buf, sizeof buf, fmt, d));
}

// Zones east and west of UTC, with half-hour offsets and a half-hour shift.
const char *const real_zones[] = {"America/New_York", "Europe/Berlin", "Asia/Kolkata", "Australia/Lord_Howe",
				  "America/St_Johns", "Pacific/Chatham"};

// zdump's changes of ZONE.
std::vector<offset_change> changes_of(const std::string &zone)
{
	std::vector<offset_change> ch = zdump_changes(zoneinfo + "/" + zone);
	EXPECT_FALSE(ch.empty()) << zone;
	return ch;
}

// Times to try: one in each half of 2012, and for every change of CH from
// 2011 to 2013 the second before, at and after it: as instants, or with
// LOCAL as local times at both ends of the jump.
std::vector<int64_t> probes(const std::vector<offset_change> &ch, bool local)
{
	std::vector<int64_t> ts = {utc(2012, 1, 15, 12), utc(2012, 7, 15, 12)};
	for (const offset_change &c : ch) {
		if (c.at < utc(2011, 1, 1) || c.at >= utc(2014, 1, 1)) {
			continue;
		}
		std::vector<int64_t> edges = {c.at};
		if (local) {
			edges = {c.at + c.before, c.at + c.after};
		}
		for (int64_t edge : edges) {
			ts.insert(ts.end(), {edge - 1, edge, edge + 1});
		}
	}
	return ts;
}

TEST(DtzEnrichz, UtcToLocalAsZdumpShows)
{
	for (const char *name : real_zones) {
		zone_ptr z(zoneinfo + "/" + name);
		ASSERT_NE(z.z, nullptr) << name;
		const std::vector<offset_change> ch = changes_of(name);
		for (int64_t u : probes(ch, false)) {
			const int64_t offs = ref_offset(ch, u);
			const fields want = fields_of(offs);
			const dt_dt_t got = dtz_enrichz(wall(u), z.z);
			EXPECT_EQ(dt_to_unix_epoch(got), u + offs) << name << " at " << u;
			EXPECT_EQ(dt_dt_typ(got), DT_YMD);
			EXPECT_EQ(dt_dt_zdiff_neg(got), want.neg) << name << " at " << u;
			EXPECT_EQ(dt_dt_zdiff(got), want.qh) << name << " at " << u;
			EXPECT_FALSE(dt_dt_zone_fixed(got));
			EXPECT_EQ(print(got, "%Z"), zone_text(offs / 900 * 900)) << name << " at " << u;

			// an epoch count moves the same way and stays one
			const dt_dt_t sexy = dtz_enrichz(dt_make_sexy(DT_SEXY, u), z.z);
			EXPECT_EQ(dt_dt_typ(sexy), DT_SEXY);
			EXPECT_EQ(dt_dt_sexy(sexy), u + offs);
		}
	}
}

TEST(DtzForgetz, LocalToUtcAsZdumpShowsAcrossGapsAndFolds)
{
	for (const char *name : real_zones) {
		zone_ptr z(zoneinfo + "/" + name);
		ASSERT_NE(z.z, nullptr) << name;
		const std::vector<offset_change> ch = changes_of(name);
		for (int64_t t : probes(ch, true)) {
			const int64_t u = ref_utc(ch, t);
			const fields want = fields_of(t - u);
			const dt_dt_t got = dtz_forgetz(wall(t), z.z);
			EXPECT_EQ(dt_to_unix_epoch(got), u) << name << " local " << t;
			EXPECT_TRUE(dt_dt_zone_fixed(got)) << name << " local " << t;
			EXPECT_EQ(dt_dt_zdiff_neg(got), want.neg) << name << " local " << t;
			EXPECT_EQ(dt_dt_zdiff(got), want.qh) << name << " local " << t;
		}
	}
}

TEST(DtzForgetz, SpringGapInBerlin)
{
	zone_ptr berlin(zoneinfo + "/Europe/Berlin");
	const std::vector<offset_change> ch = changes_of("Europe/Berlin");
	const dt_dt_t got = dtz_forgetz(dt_strpdt("2012-03-25T02:30:00", nullptr, nullptr), berlin.z);
	const int64_t local = utc(2012, 3, 25, 2, 30);
	// inside the gap: the offset in force before it applies
	EXPECT_EQ(dt_to_unix_epoch(got), ref_utc(ch, local));
	EXPECT_EQ(print(got, nullptr), "2012-03-25T01:30:00");
	EXPECT_TRUE(dt_dt_zone_fixed(got));
	EXPECT_FALSE(dt_dt_zdiff_neg(got));
	EXPECT_EQ(dt_dt_zdiff(got), fields_of(local - ref_utc(ch, local)).qh);
}

// The sign of the recorded offset is the sign of the offset just applied,
// whatever the value carried from an earlier conversion.
TEST(DtzEnrichz, SignFollowsTheLastOffset)
{
	struct row {
		const char *from;	// zone the value was read in
		const char *to;		// zone it is printed in
	};
	const row rows[] = {
		{"America/New_York", "Asia/Kolkata"},
		{"America/New_York", "Europe/Berlin"},
		{"Asia/Kolkata", "America/New_York"},
		{"America/St_Johns", "Australia/Lord_Howe"},
		{"America/New_York", "Africa/Abidjan"},
	};
	const int64_t local = utc(2012, 1, 15, 7);
	for (const row &r : rows) {
		zone_ptr from(zoneinfo + "/" + r.from), to(zoneinfo + "/" + r.to);
		const dt_dt_t read = dtz_forgetz(wall(local), from.z);
		const int64_t u = ref_utc(zdump_changes(zoneinfo + "/" + r.from), local);
		ASSERT_EQ(dt_to_unix_epoch(read), u) << r.from;
		const int64_t offs = ref_offset(zdump_changes(zoneinfo + "/" + r.to), u);
		const dt_dt_t shown = dtz_enrichz(read, to.z);
		EXPECT_EQ(dt_dt_zdiff_neg(shown), offs < 0) << r.from << " then " << r.to;
		EXPECT_EQ(print(shown, "%Z"), zone_text(offs)) << r.from << " then " << r.to;
		EXPECT_EQ(dt_to_unix_epoch(shown), u + offs);
	}
}

TEST(DtzForgetz, SignFollowsTheOffsetToo)
{
	zone_ptr ny(zoneinfo + "/America/New_York"), kolkata(zoneinfo + "/Asia/Kolkata");
	const int64_t local = utc(2012, 1, 15, 7);
	// a value carrying a negative offset from printing, read in again east
	// of UTC
	dt_dt_t d = dtz_enrichz(wall(local), ny.z);
	ASSERT_TRUE(dt_dt_zdiff_neg(d));
	d = dtz_forgetz(d, kolkata.z);
	EXPECT_TRUE(dt_dt_zone_fixed(d));
	EXPECT_FALSE(dt_dt_zdiff_neg(d));
}

TEST(DtzBoth, ValuesLeftAlone)
{
	zone_ptr berlin(zoneinfo + "/Europe/Berlin");
	zif_t utc_zone = zif_open("UTC");
	const dt_dt_t plain = dt_strpdt("2012-03-25", nullptr, nullptr);
	const dt_dt_t fixed = dt_strpdt("2012-03-25T02:30:00+05:00", nullptr, nullptr);
	const dt_dt_t clock = dt_strpdt("2012-03-25T02:30:00", nullptr, nullptr);
	ASSERT_TRUE(dt_dt_zone_fixed(fixed));
	struct row {
		const char *what;
		dt_dt_t d;
		zif_t zone;
	};
	const row forget_rows[] = {
		{"no zone", clock, nullptr},
		{"a date without time", plain, berlin.z},
		{"an invalid value", dt_dt_t{}, berlin.z},
		{"a value with its own offset", fixed, berlin.z},
		{"a zone of offset 0", clock, utc_zone},
	};
	for (const row &r : forget_rows) {
		const dt_dt_t got = dtz_forgetz(r.d, r.zone);
		EXPECT_EQ(got.d, r.d.d) << r.what;
		EXPECT_EQ(got.t, r.d.t) << r.what;
	}
	const row enrich_rows[] = {
		{"no zone", dt_dt_set_zdiff(clock, 3), nullptr},
		{"a date without time", plain, berlin.z},
		{"an invalid value", dt_dt_t{}, berlin.z},
	};
	for (const row &r : enrich_rows) {
		const dt_dt_t got = dtz_enrichz(r.d, r.zone);
		EXPECT_EQ(got.d, r.d.d) << r.what;
		EXPECT_EQ(got.t, r.d.t) << r.what;
	}
	// offset 0 clears an earlier offset and keeps the other flags
	const dt_dt_t earlier = dt_dt_set_zdiff(dt_dt_set_zdiff_neg(fixed, 1), 20);
	const dt_dt_t got = dtz_enrichz(earlier, utc_zone);
	EXPECT_EQ(got.d, fixed.d & ~(DT_ZDIFF_MASK | DT_ZDIFF_NEG_BIT));
	EXPECT_EQ(got.t, fixed.t);
}

// The general way a value moves: its Unix seconds, the zone's offset, and
// the clock moved by that offset with dt_dtadd, the offset recorded.
dt_dt_t moved_generally(dt_dt_t d, zif_t zone, bool to_utc)
{
	const int64_t t = dt_to_unix_epoch(d);
	const int64_t to = to_utc ? zif_utc_time(zone, t) : zif_local_time(zone, t);
	const auto diff = static_cast<int32_t>(to - t);
	if (to_utc && diff == 0) {
		return d;
	}
	if (diff != 0) {
		d = dt_dtadd(d, dt_make_dtdur(DT_DUR_SECONDS, diff));
	}
	const int64_t offs = to_utc ? -int64_t{diff} : diff;
	d = dt_dt_set_zdiff(dt_dt_set_zdiff_neg(d, offs < 0), static_cast<unsigned>((offs < 0 ? -offs : offs) / 900));
	return to_utc ? dt_dt_set_zone_fixed(d, 1) : d;
}

// Year-month-day datetimes, which both directions rebuild from the moved
// seconds, against the general way: days across month, year and calendar
// ends, nanoseconds, the fix flag and the clock's kept flag, and values
// the shortcut leaves to the general way (a day past the month's end,
// hour 24, a leap second).
TEST(DtzBoth, YmdValuesMoveAsTheGeneralWay)
{
	std::vector<dt_dt_t> values;
	std::mt19937_64 rng(7);
	for (int i = 0; i < 3000; i++) {
		const unsigned y = i % 10 == 0 ? (i % 20 == 0 ? 1U : 4095U) : 1900U + static_cast<unsigned>(rng() % 200U);
		const unsigned m = 1U + static_cast<unsigned>(rng() % 12U);
		const unsigned md = i % 7 == 0 ? 1U : i % 7 == 1 ? 31U : 1U + static_cast<unsigned>(rng() % 31U);
		const unsigned h = i % 50 == 0 ? 24U : static_cast<unsigned>(rng() % 24U);
		const unsigned s = i % 60 == 0 ? 60U : static_cast<unsigned>(rng() % 60U);
		dt_dt_t d{};
		d.d = dt_make_date(DT_YMD, dt_make_ymd(y, m, md)) | DT_HAS_TIME_BIT | (i % 3 == 0 ? DT_FIX_BIT : 0U);
		d.t = dt_t_make(h, static_cast<unsigned>(rng() % 60U), s, i % 4 == 0 ? 0U : static_cast<uint32_t>(rng() % 1000000000U)) |
		      (i % 5 == 0 ? DT_TIME_KEEP_FLAG : 0U);
		values.push_back(d);
	}
	for (const char *name : real_zones) {
		zone_ptr z(zoneinfo + "/" + name);
		ASSERT_NE(z.z, nullptr) << name;
		for (const dt_dt_t d : values) {
			const std::string in = print(d, "%FT%T.%N");
			const dt_dt_t fwant = moved_generally(d, z.z, true);
			const dt_dt_t fgot = dtz_forgetz(d, z.z);
			ASSERT_EQ(fgot.d, fwant.d) << name << ' ' << in;
			ASSERT_EQ(fgot.t, fwant.t) << name << ' ' << in;
			const dt_dt_t ewant = moved_generally(d, z.z, false);
			const dt_dt_t egot = dtz_enrichz(d, z.z);
			ASSERT_EQ(egot.d, ewant.d) << name << ' ' << in;
			ASSERT_EQ(egot.t, ewant.t) << name << ' ' << in;
		}
	}
}

} // namespace
