// The zone reader against zones compiled here with the system's zic and
// against the system's zdump, hand-made TZif files for what zic never
// writes, hostile files, and the pseudo-zones against the leap-seconds list.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <kalvo/tzraw.h>
#include "tzraw-internal.h"
#include "zdump-view.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

const std::string zoneinfo = "/usr/share/zoneinfo";

// ---------------------------------------------------------------- helpers

// A scratch directory with the zones of this file compiled by zic.
class Scratch {
public:
	Scratch()
	{
		char tmpl[] = "/tmp/tzraw-test-XXXXXX";
		dir_ = mkdtemp(tmpl);
	}
	~Scratch() { fs::remove_all(dir_); }
	const std::string &dir() const { return dir_; }
	std::string path(const std::string &name) const { return dir_ + "/" + name; }

	// Compiles SOURCE with zic (fat output, so every transition is
	// written) and returns the path of zone NAME.
	std::string zic(const std::string &name, const std::string &source, const std::string &leaps = "")
	{
		std::string file = name;
		std::replace(file.begin(), file.end(), '/', '-');
		const std::string src = path(file + ".zi");
		spit(src, source);
		std::string cmd = std::string(ZIC) + " -b fat -d " + path("zones");
		if (!leaps.empty()) {
			spit(path(file + ".leaps"), leaps);
			cmd += " -L " + path(file + ".leaps");
		}
		cmd += " " + src + " 2>&1";
		const std::string out = run(cmd);
		const std::string zone = path("zones/" + name);
		EXPECT_TRUE(fs::exists(zone)) << cmd << "\n" << out;
		return zone;
	}

private:
	std::string dir_;
};

Scratch &scratch()
{
	static Scratch s;
	return s;
}

struct zone_ptr {
	zif_t z;
	explicit zone_ptr(zif_t zone) : z(zone) {}
	explicit zone_ptr(const std::string &name) : z(zif_open(name.c_str())) {}
	~zone_ptr() { zif_close(z); }
	zone_ptr(const zone_ptr &) = delete;
	zone_ptr &operator=(const zone_ptr &) = delete;
};

// Checks Z against zdump's view of ZONE around every change up to the last
// transition the file holds: instants one second before, at and after each
// change, and the local times around both edges of each change.  Returns the
// number of changes checked.
size_t check_against_zdump(zif_t z, const std::string &zone)
{
	std::vector<offset_change> ch = zdump_changes(zone);
	const size_t n = zif_ntrans(z);
	if (n == 0) {
		return 0;
	}
	const int64_t last = z->trs[n - 1];
	ch.erase(std::remove_if(ch.begin(), ch.end(), [last](const offset_change &c) { return c.at > last; }), ch.end());
	if (ch.empty()) {
		return 0;
	}
	// Every transition of the file that changes the offset is one of zdump's.
	for (size_t i = 0; i < n; i++) {
		if (zif_troffs(z, (ptrdiff_t)i) != zif_troffs(z, (ptrdiff_t)i - 1)) {
			const bool known = std::any_of(ch.begin(), ch.end(), [&](const offset_change &c) { return c.at == z->trs[i]; });
			EXPECT_TRUE(known) << zone << " transition " << i << " at " << z->trs[i];
		}
	}
	int failures = 0;
	for (const offset_change &c : ch) {
		for (int64_t d : {-1, 0, 1}) {
			const int64_t u = c.at + d;
			const int64_t want = u + ref_offset(ch, u);
			if (zif_local_time(z, u) != want && failures++ < 5) {
				ADD_FAILURE() << zone << ": local time of " << u << " is " << zif_local_time(z, u) << ", zdump " << want;
			}
		}
		for (int64_t edge : {c.at + c.before, c.at + c.after}) {
			for (int64_t d : {-1, 0, 1}) {
				const int64_t t = edge + d;
				const int64_t want = ref_utc(ch, t);
				if (zif_utc_time(z, t) != want && failures++ < 5) {
					ADD_FAILURE() << zone << ": instant of local " << t << " is " << zif_utc_time(z, t)
						      << ", zdump " << want;
				}
			}
		}
	}
	return ch.size();
}

// ------------------------------------------------------- TZif files by hand

// The parts of a TZif file; write() lays out a version-1 block and, for
// other versions, the 64-bit block and an empty footer.
struct tzif {
	char version = '2';
	std::vector<int64_t> times;
	std::vector<uint8_t> idxs;
	std::vector<int32_t> offs = {0};
	uint32_t leapcnt = 0;

	static void put32(std::string &s, uint32_t v)
	{
		for (int sh = 24; sh >= 0; sh -= 8) {
			s += (char)(v >> sh);
		}
	}
	void block(std::string &s, int tsize) const
	{
		s += "TZif";
		s += version;
		s.append(15, '\0');
		for (uint32_t c : {0U, 0U, leapcnt, (uint32_t)times.size(), (uint32_t)offs.size(), 4U}) {
			put32(s, c);
		}
		for (int64_t t : times) {
			if (tsize == 8) {
				put32(s, (uint32_t)((uint64_t)t >> 32));
			}
			put32(s, (uint32_t)t);
		}
		for (uint8_t i : idxs) {
			s += (char)i;
		}
		for (int32_t o : offs) {
			put32(s, (uint32_t)o);
			s += '\0';
			s += '\0';
		}
		s.append("ABC", 4);
		for (uint32_t i = 0; i < leapcnt; i++) {
			s.append((size_t)tsize + 4, '\0');
		}
	}
	std::string write() const
	{
		std::string s;
		block(s, 4);
		if (version != '\0') {
			block(s, 8);
			s += "\n\n";
		}
		return s;
	}
};

zif_t open_bytes(const std::string &name, const std::string &bytes)
{
	const std::string path = scratch().path(name);
	spit(path, bytes);
	return zif_open(path.c_str());
}

// ---------------------------------------------------------- compiled zones

// Pre-1970 daylight saving west of UTC, from a local mean time.
const char old_source[] = R"(Rule	Old	1920	1965	-	Apr	lastSun	2:00	1:00	D
Rule	Old	1920	1965	-	Oct	lastSun	2:00	0	S
Zone	Test/Old	-3:20:00 -	LMT	1905
			-3:00	Old	X%sT
)";

// Over 800 transitions, west of UTC.
const char many_source[] = R"(Rule	Many	1700	2100	-	Mar	Sun>=8	2:00	1:00	D
Rule	Many	1700	2100	-	Nov	Sun>=1	2:00	0	S
Zone	Test/Many	-5:00	Many	E%sT
)";

// Only the abbreviation changes in 1990; the offset changes in 2000.
const char equal_source[] = R"(Zone	Test/Equal	0:00	-	AAA	1990
			0:00	-	BBB	2000
			1:00	-	CCC
)";

// A 30-minute shift east of UTC.
const char half_source[] = R"(Rule	Half	2000	2010	-	Oct	Sun>=1	2:00	0:30	-
Rule	Half	2000	2010	-	Apr	Sun>=1	2:00	0	-
Zone	Test/Half	10:30	Half	+1030/+11
)";

const char leap_list[] = R"(Leap	1972	Jun	30	23:59:60	+	S
Leap	1972	Dec	31	23:59:60	+	S
Leap	2016	Dec	31	23:59:60	+	S
)";

std::string compiled(const char *name)
{
	static std::vector<std::pair<std::string, std::string>> cache;
	for (const auto &[n, p] : cache) {
		if (n == name) {
			return p;
		}
	}
	const std::string n = name;
	const char *src = n == "Test/Old" ? old_source : n == "Test/Many" ? many_source
		: n == "Test/Equal" ? equal_source : half_source;
	cache.emplace_back(n, scratch().zic(n, src));
	return cache.back().second;
}

// The version-1 form of a fat zic file: its first block alone, version NUL.
std::string as_version1(const std::string &fat)
{
	auto cnt = [&](size_t at) {
		const auto *p = reinterpret_cast<const unsigned char *>(fat.data()) + 20 + at * 4;
		return (size_t)p[0] << 24 | (size_t)p[1] << 16 | (size_t)p[2] << 8 | p[3];
	};
	const size_t len = 44 + 5 * cnt(3) + 6 * cnt(4) + cnt(5) + 8 * cnt(2) + cnt(1) + cnt(0);
	std::string v1 = fat.substr(0, len);
	v1[4] = '\0';
	return v1;
}

TEST(TzrawCompiled, AgreesWithZdumpOnOwnZones)
{
	for (const char *name : {"Test/Old", "Test/Many", "Test/Equal", "Test/Half"}) {
		const std::string path = compiled(name);
		zone_ptr z(path);
		ASSERT_NE(z.z, nullptr) << name;
		EXPECT_GT(check_against_zdump(z.z, path), 0U) << name;
	}
}

TEST(TzrawCompiled, VersionOneFileKeepsPreEpochTransitions)
{
	const std::string v1 = scratch().path("old-v1");
	spit(v1, as_version1(slurp(compiled("Test/Old"))));
	zone_ptr z(v1);
	ASSERT_NE(z.z, nullptr);
	ASSERT_GT(zif_ntrans(z.z), 80U);
	// The first transition ends local mean time in 1905: sign-extended.
	EXPECT_EQ(z.z->trs[0], utc(1905, 1, 1, 3, 20));
	EXPECT_LT(z.z->trs[zif_ntrans(z.z) - 1], 0);
	EXPECT_EQ(zif_troffs(z.z, -1), -12000);
	EXPECT_GT(check_against_zdump(z.z, v1), 80U);
	// Same view as the 64-bit data of the original file.
	zone_ptr fat(compiled("Test/Old"));
	ASSERT_EQ(zif_ntrans(fat.z), zif_ntrans(z.z));
	EXPECT_TRUE(std::equal(z.z->trs, z.z->trs + zif_ntrans(z.z), fat.z->trs));
}

TEST(TzrawCompiled, EqualOffsetsOfDifferentTypesAreKept)
{
	zone_ptr z(compiled("Test/Equal"));
	ASSERT_NE(z.z, nullptr);
	ASSERT_EQ(zif_ntrans(z.z), 2U);
	EXPECT_EQ(z.z->trs[0], utc(1990, 1, 1));
	EXPECT_EQ(z.z->trs[1], utc(2000, 1, 1));
	EXPECT_EQ(zif_troffs(z.z, 0), 0);
	EXPECT_EQ(zif_troffs(z.z, 1), 3600);
	EXPECT_NE(z.z->tys[0], z.z->tys[1]);
}

TEST(TzrawCompiled, LeapRecordsAreCountedNotRead)
{
	std::string source = equal_source;
	source.replace(source.find("Test/Equal"), 10, "Test/Leapy");
	const std::string path = scratch().zic("Test/Leapy", source, leap_list);
	zone_ptr z(path);
	ASSERT_NE(z.z, nullptr);
	EXPECT_EQ(z.z->nlp, 3U);
	EXPECT_EQ(zif_ntrans(z.z), 2U);
}

TEST(TzrawCompiled, VersionFourReadsLikeTwo)
{
	std::string bytes = slurp(compiled("Test/Many"));
	zone_ptr two(compiled("Test/Many"));
	const size_t second = as_version1(bytes).size();
	for (char v : {'3', '4'}) {
		bytes[4] = bytes[second + 4] = v;
		zone_ptr z(open_bytes(std::string("many-v") + v, bytes));
		ASSERT_NE(z.z, nullptr) << v;
		ASSERT_EQ(zif_ntrans(z.z), zif_ntrans(two.z));
		EXPECT_TRUE(std::equal(z.z->trs, z.z->trs + zif_ntrans(z.z), two.z->trs));
	}
	for (char v : {'1', '5', 'T'}) {
		bytes[4] = bytes[second + 4] = v;
		EXPECT_EQ(open_bytes("many-bad", bytes), nullptr) << v;
	}
}

// ------------------------------------------------------------- real zones

TEST(TzrawSystem, NamedZonesAgreeWithZdump)
{
	for (const char *name : {"Europe/Berlin", "America/New_York", "Australia/Lord_Howe", "Asia/Kolkata",
				 "Europe/London", "America/St_Johns", "Pacific/Chatham", "Pacific/Apia"}) {
		zone_ptr z(zoneinfo + "/" + name);
		ASSERT_NE(z.z, nullptr) << name;
		EXPECT_GT(check_against_zdump(z.z, zoneinfo + "/" + name), 0U) << name;
	}
}

TEST(TzrawSystem, EveryCanonicalZoneAgreesWithZdump)
{
	std::ifstream tab(zoneinfo + "/zone1970.tab");
	ASSERT_TRUE(tab) << "zone1970.tab is missing: install tzdata";
	size_t zones = 0;
	for (std::string line; std::getline(tab, line);) {
		if (line.empty() || line[0] == '#') {
			continue;
		}
		std::istringstream f(line);
		std::string cc, coord, name;
		f >> cc >> coord >> name;
		const std::string path = zoneinfo + "/" + name;
		zone_ptr z(path);
		ASSERT_NE(z.z, nullptr) << name;
		check_against_zdump(z.z, path);
		zones++;
	}
	EXPECT_GT(zones, 200U);
}

TEST(TzrawSystem, RelativeNamesAndPseudoZoneNames)
{
	// Relative names are looked up under the build's zoneinfo directory.
	zone_ptr rel("Europe/Berlin");
	zone_ptr abs(zoneinfo + "/Europe/Berlin");
	ASSERT_NE(rel.z, nullptr);
	ASSERT_EQ(zif_ntrans(rel.z), zif_ntrans(abs.z));
	EXPECT_TRUE(std::equal(rel.z->trs, rel.z->trs + zif_ntrans(rel.z), abs.z->trs));
	// "UTC" is the pseudo-zone even though a file of that name exists.
	ASSERT_TRUE(fs::exists(zoneinfo + "/UTC"));
	EXPECT_EQ(zif_open("UTC")->cz, ZIF_UTC);
	EXPECT_EQ(zif_open("TAI")->cz, ZIF_TAI);
	EXPECT_EQ(zif_open("GPS")->cz, ZIF_GPS);
	zone_ptr etc("Etc/UTC");
	ASSERT_NE(etc.z, nullptr);
	EXPECT_EQ(etc.z->cz, ZIF_FILE);
	// Only the exact names are pseudo-zones; others are files.
	for (const char *name : {"utc", "UTC ", "TAI/x", "gps"}) {
		EXPECT_EQ(zif_open(name), nullptr) << name;
	}
}

// ------------------------------------------------------ gaps and folds

struct edge_case {
	const char *zone;
	int year;       // the first offset change of this year is used
	int32_t into;   // seconds after the local time where the change starts
	const char *what;
};

// Local times inside a gap map with the offset before it; times of a fold
// map to their later occurrence; times at the edges belong to one side.
const edge_case edge_cases[] = {
	{"America/New_York", 2024, 0, "spring gap start, west"},
	{"America/New_York", 2024, 1800, "inside the spring gap, west"},
	{"America/New_York", 2024, 3599, "last second of the gap, west"},
	{"America/New_York", 2024, 3600, "first time after the gap, west"},
	{"America/New_York", 2024, -1, "last time before the gap, west"},
	{"Europe/Berlin", 2024, 0, "spring gap start, east"},
	{"Europe/Berlin", 2024, 1800, "inside the spring gap, east"},
	{"Europe/Berlin", 2024, 3600, "first time after the gap, east"},
	{"Australia/Lord_Howe", 2024, 0, "30-minute fold start, east"},
	{"Australia/Lord_Howe", 2024, 900, "inside the 30-minute fold"},
	{"Australia/Lord_Howe", 2024, 1799, "last second of the 30-minute fold"},
	{"Australia/Lord_Howe", 2024, 1800, "after the 30-minute fold"},
	{"America/St_Johns", 2024, 1800, "inside a gap at -3:30"},
	{"Pacific/Chatham", 2024, 1800, "inside a fold at +13:45"},
};

TEST(TzrawEdges, GapsAndFoldsOnBothSidesOfUtc)
{
	for (const edge_case &e : edge_cases) {
		const std::string path = zoneinfo + "/" + e.zone;
		const std::vector<offset_change> ch = zdump_changes(path);
		auto c = std::find_if(ch.begin(), ch.end(), [&](const offset_change &x) { return x.at >= utc(e.year, 1, 1); });
		ASSERT_NE(c, ch.end()) << e.what;
		// The change's local times start at the lower of its two walls.
		const int64_t t = c->at + std::min(c->before, c->after) + e.into;
		const int lo = std::min(c->before, c->after), hi = std::max(c->before, c->after);
		int64_t want;
		if (e.into < 0 || e.into >= hi - lo) {
			want = ref_utc(ch, t); // outside the change, one occurrence
		} else if (c->after > c->before) {
			want = t - c->before; // gap: the offset before it
		} else {
			want = t - c->after; // fold: the later occurrence
		}
		zone_ptr z(path);
		ASSERT_NE(z.z, nullptr);
		EXPECT_EQ(zif_utc_time(z.z, t), want) << e.what;
		// A fresh zone and one whose cache was elsewhere agree.
		zif_local_time(z.z, utc(1900, 1, 1));
		EXPECT_EQ(zif_utc_time(z.z, t), want) << e.what << " after a far lookup";
	}
}

TEST(TzrawEdges, HeaderExamples)
{
	zone_ptr ny(zoneinfo + "/America/New_York");
	zone_ptr berlin(zoneinfo + "/Europe/Berlin");
	EXPECT_EQ(zif_utc_time(ny.z, utc(2024, 3, 10, 2, 30)), utc(2024, 3, 10, 7, 30));
	EXPECT_EQ(zif_utc_time(ny.z, utc(2024, 11, 3, 1, 30)), utc(2024, 11, 3, 6, 30));
	EXPECT_EQ(zif_local_time(berlin.z, utc(2024, 3, 31, 1)), utc(2024, 3, 31, 3));
	const zrng_t r = zif_find_zrng(ny.z, utc(2024, 3, 10, 7));
	EXPECT_EQ(r.prev, utc(2024, 3, 10, 7));
	EXPECT_EQ(r.next, utc(2024, 11, 3, 6));
	EXPECT_EQ(r.offs, -14400);
}

TEST(TzrawEdges, InstantsAtTransitionsAndBeyondTheTable)
{
	zone_ptr z(compiled("Test/Many"));
	ASSERT_NE(z.z, nullptr);
	const auto n = (ptrdiff_t)zif_ntrans(z.z);
	ASSERT_GT(n, 300);
	const int64_t *trs = z.z->trs;
	struct row {
		int64_t t;
		ptrdiff_t trans;
	};
	const row rows[] = {
		{trs[0] - 1, -1}, {trs[0], 0}, {trs[1] - 1, 0}, {trs[1], 1}, {trs[299], 299}, {trs[300], 300},
		{trs[n - 1] - 1, n - 2}, {trs[n - 1], n - 1}, {trs[n - 1] + 1, n - 1}, {INT64_MAX, n - 1}, {INT64_MIN, -1},
	};
	for (const row &r : rows) {
		EXPECT_EQ(zif_find_trans(z.z, r.t), r.trans) << r.t;
		const zrng_t g = zif_find_zrng(z.z, r.t);
		EXPECT_EQ(g.prev, r.trans < 0 ? ZIF_OPEN_LOW : trs[r.trans]) << r.t;
		EXPECT_EQ(g.next, r.trans == n - 1 ? ZIF_OPEN_HIGH : trs[r.trans + 1]) << r.t;
		EXPECT_EQ(g.trno, (uint32_t)std::max<ptrdiff_t>(r.trans, 0)) << r.t;
		EXPECT_EQ(g.offs, zif_troffs(z.z, r.trans)) << r.t;
		if (r.t != INT64_MIN) {
			EXPECT_EQ(zif_local_time(z.z, r.t) - r.t, (int64_t)g.offs) << r.t;
		}
	}
	EXPECT_EQ(zif_troffs(z.z, -1), -18000);
	EXPECT_EQ(zif_troffs(z.z, n), zif_troffs(z.z, n - 1));
	EXPECT_EQ(zif_troffs(z.z, PTRDIFF_MAX), zif_troffs(z.z, n - 1));
	// Results at the ends of the number range hold instead of wrapping.
	EXPECT_EQ(zif_local_time(z.z, INT64_MIN), INT64_MIN);
	EXPECT_EQ(zif_utc_time(z.z, INT64_MAX), INT64_MAX);
}

// The cache answers like the whole-table search, whatever the order of the
// lookups, in a zone of over 800 transitions, and a copy answers alike.
TEST(TzrawCache, LookupsInAnyOrderMatchTheTableSearch)
{
	zone_ptr z(compiled("Test/Many"));
	ASSERT_NE(z.z, nullptr);
	std::vector<int64_t> ts;
	const int64_t lo = utc(1690, 1, 1), hi = utc(2110, 1, 1);
	for (int64_t t = lo; t < hi; t += 86400 * 7 + 3601) {
		ts.push_back(t);
	}
	std::vector<int64_t> backwards(ts.rbegin(), ts.rend());
	std::vector<int64_t> shuffled = ts;
	std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937_64(7));
	std::vector<int64_t> far_near;
	for (size_t i = 0; i + 1 < ts.size() / 2; i++) {
		far_near.push_back(ts[i]);
		far_near.push_back(ts[ts.size() - 1 - i]);
		far_near.push_back(ts[i] + 1);
	}
	zone_ptr copy(zif_copy(z.z));
	ASSERT_NE(copy.z, nullptr);
	EXPECT_EQ(copy.z->cache.prev, ZIF_OPEN_HIGH); // a copy starts empty
	for (const auto *order : {&ts, &backwards, &shuffled, &far_near}) {
		for (int64_t t : *order) {
			const int64_t want = t + zif_find_zrng(z.z, t).offs;
			ASSERT_EQ(zif_local_time(z.z, t), want) << t;
			ASSERT_EQ(zif_local_time(copy.z, t), want) << t;
			ASSERT_EQ(z.z->cache.trno, zif_find_zrng(z.z, t).trno);
		}
	}
	// Far before the first transition, then a recent date: its own offset.
	zif_local_time(z.z, INT64_MIN / 2);
	EXPECT_EQ(zif_local_time(z.z, utc(2020, 7, 1)), utc(2020, 7, 1) - 4 * 3600);
	zif_close(nullptr);
}

TEST(TzrawCache, ConversionsBothWaysAgreeWithZdumpInTheBigZone)
{
	const std::string path = compiled("Test/Many");
	zone_ptr z(path);
	const std::vector<offset_change> ch = zdump_changes(path);
	ASSERT_GT(ch.size(), 300U);
	std::mt19937_64 rng(3);
	std::uniform_int_distribution<int64_t> pick(ch.front().at - 86400, ch.back().at + 86400);
	for (int i = 0; i < 20000; i++) {
		const int64_t t = pick(rng);
		ASSERT_EQ(zif_local_time(z.z, t), t + ref_offset(ch, t)) << t;
		ASSERT_EQ(zif_utc_time(z.z, t), ref_utc(ch, t)) << t;
	}
}

// ----------------------------------------------------------- pseudo-zones

TEST(TzrawPseudo, TaiAndGpsFollowTheLeapSecondsList)
{
	zif_t tai = zif_open("TAI");
	zif_t gps = zif_open("GPS");
	zif_t utcz = zif_open("UTC");
	std::ifstream in(KALVO_LEAP_LIST);
	int32_t prev = 10;
	size_t rows = 0;
	for (std::string line; std::getline(in, line);) {
		if (line.empty() || line[0] == '#') {
			continue;
		}
		int64_t ntp;
		int32_t corr;
		std::istringstream(line) >> ntp >> corr;
		const int64_t at = ntp - 2208988800; // first UTC second of the new correction
		EXPECT_EQ(zif_local_time(tai, at - 1), at - 1 + prev) << at;
		EXPECT_EQ(zif_local_time(tai, at), at + corr) << at;
		EXPECT_EQ(zif_utc_time(tai, at + corr), at) << at;
		EXPECT_EQ(zif_utc_time(tai, at - 1 + prev), at - 1) << at;
		if (corr != prev) {
			// The TAI second of the inserted 23:59:60 maps forward.
			EXPECT_EQ(zif_utc_time(tai, at + prev), at) << at;
		}
		const int32_t g = at >= utc(1980, 1, 6) ? corr - 19 : 0;
		EXPECT_EQ(zif_local_time(gps, at), at + g) << at;
		EXPECT_EQ(zif_utc_time(gps, at + g), at) << at;
		prev = corr;
		rows++;
	}
	EXPECT_GT(rows, 20U);
	EXPECT_EQ(zif_local_time(tai, utc(2017, 1, 1)) - utc(2017, 1, 1), 37);
	EXPECT_EQ(zif_local_time(gps, utc(2017, 1, 1)) - utc(2017, 1, 1), 18);
	EXPECT_EQ(zif_local_time(gps, utc(1980, 1, 5, 23, 59, 59)), utc(1980, 1, 5, 23, 59, 59));
	EXPECT_EQ(zif_local_time(tai, utc(1960, 1, 1)) - utc(1960, 1, 1), 10);
	EXPECT_EQ(zif_local_time(tai, INT64_MAX), INT64_MAX);
	EXPECT_EQ(zif_local_time(utcz, 12345), 12345);
	EXPECT_EQ(zif_utc_time(nullptr, 12345), 12345);
	EXPECT_EQ(zif_local_time(nullptr, 12345), 12345);
	for (zif_t p : {tai, gps, utcz}) {
		EXPECT_EQ(zif_ntrans(p), 0U);
		EXPECT_EQ(zif_troffs(p, -1), 0);
		EXPECT_EQ(zif_find_trans(p, 0), -1);
		EXPECT_EQ(zif_copy(p), p);
		zif_close(p); // does nothing
	}
	EXPECT_EQ(zif_open("TAI"), tai);
}

// --------------------------------------------------------- hand-made files

TEST(TzrawFiles, ConsecutiveTransitionsToOneTypeMerge)
{
	tzif f;
	f.offs = {100, 200, 300};
	f.times = {-100, 0, 10, 20, 30, 40, 50};
	f.idxs = {1, 1, 2, 2, 2, 1, 0};
	for (char v : {'\0', '2'}) {
		f.version = v;
		zone_ptr z(open_bytes("merge", f.write()));
		ASSERT_NE(z.z, nullptr);
		ASSERT_EQ(zif_ntrans(z.z), 4U);
		EXPECT_EQ(std::vector<int64_t>(z.z->trs, z.z->trs + 4), (std::vector<int64_t>{-100, 10, 40, 50}));
		EXPECT_EQ(std::vector<uint8_t>(z.z->tys, z.z->tys + 4), (std::vector<uint8_t>{1, 2, 1, 0}));
		EXPECT_EQ(z.z->nty, 3U);
		EXPECT_EQ(zif_find_trans(z.z, 9), 0);
		EXPECT_EQ(zif_local_time(z.z, 39), 39 + 300);
		EXPECT_EQ(zif_local_time(z.z, -101), -101 + 100); // type 0 before the first
	}
}

TEST(TzrawFiles, NoTransitionsUsesTypeZero)
{
	tzif f;
	f.offs = {-7200};
	zone_ptr z(open_bytes("fixed", f.write()));
	ASSERT_NE(z.z, nullptr);
	EXPECT_EQ(zif_ntrans(z.z), 0U);
	EXPECT_EQ(zif_local_time(z.z, 0), -7200);
	EXPECT_EQ(zif_utc_time(z.z, -7200), 0);
	const zrng_t r = zif_find_zrng(z.z, 5);
	EXPECT_EQ(r.prev, ZIF_OPEN_LOW);
	EXPECT_EQ(r.next, ZIF_OPEN_HIGH);
	EXPECT_EQ(r.offs, -7200);
}

// ------------------------------------------------------------- bad input

size_t count_entries(const char *dir)
{
	size_t n = 0;
	for (auto it = fs::directory_iterator(dir); it != fs::directory_iterator(); ++it) {
		n++;
	}
	return n;
}

// Mappings of files in the scratch directory that are still in place.
size_t count_maps()
{
	std::ifstream maps("/proc/self/maps");
	size_t n = 0;
	for (std::string line; std::getline(maps, line);) {
		n += line.find(scratch().dir()) != std::string::npos;
	}
	return n;
}

TEST(TzrawBad, HostileFilesAreRefused)
{
	tzif good;
	good.offs = {0, 3600};
	good.times = {0, 100};
	good.idxs = {1, 0};
	const std::string bytes = good.write();
	const size_t v2 = as_version1(bytes).size(); // where the second header starts
	ASSERT_EQ(bytes.compare(v2, 4, "TZif"), 0);
	auto patched = [&](size_t at, const std::string &with) {
		std::string b = bytes;
		b.replace(at, with.size(), with);
		return b;
	};
	struct bad {
		const char *what;
		std::string bytes;
	};
	const bad cases[] = {
		{"empty", ""},
		{"20 bytes", bytes.substr(0, 20)},
		{"header only", bytes.substr(0, 44)},
		{"wrong magic", patched(0, "TZiF")},
		{"wrong second magic", patched(v2, "TZix")},
		{"unknown version", patched(4, "9")},
		{"timecnt beyond the file", patched(v2 + 32, std::string("\x10\0\0\0", 4))},
		{"charcnt beyond the file", patched(v2 + 40, std::string("\0\0\x01\0", 4))},
		{"v1 leapcnt moves the second header", patched(28, std::string("\0\0\0\x01", 4))},
		{"no types", patched(v2 + 36, std::string("\0\0\0\0", 4))},
		{"type index beyond the types", patched(v2 + 44 + 16 + 1, "\x02")},
		{"every count huge", patched(v2 + 20, std::string(24, '\xff'))},
	};
	const size_t fds = count_entries("/proc/self/fd");
	for (const bad &c : cases) {
		EXPECT_EQ(open_bytes("bad", c.bytes), nullptr) << c.what;
	}
	// Cut anywhere inside the data, the file is refused; with its data
	// whole (only the footer cut) it opens.
	const size_t data_end = bytes.size() - 2;
	for (size_t len = 0; len <= bytes.size(); len++) {
		zone_ptr z(open_bytes("cut", bytes.substr(0, len)));
		EXPECT_EQ(z.z != nullptr, len >= data_end) << len;
	}
	// A directory, a FIFO (no writer: opening must not wait), nothing.
	const std::string fifo = scratch().path("fifo");
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	for (const std::string &p : {scratch().dir(), fifo, scratch().path("none"), std::string("/dev/null")}) {
		EXPECT_EQ(zif_open(p.c_str()), nullptr) << p;
	}
	EXPECT_EQ(zif_open(nullptr), nullptr);
	EXPECT_EQ(zif_open(""), nullptr);
	EXPECT_EQ(count_entries("/proc/self/fd"), fds);
	EXPECT_EQ(count_maps(), 0U);
}

TEST(TzrawBad, CorruptedRealFilesNeverMisbehave)
{
	const std::string orig = slurp(compiled("Test/Many"));
	std::mt19937_64 rng(11);
	const size_t fds = count_entries("/proc/self/fd");
	size_t opened = 0;
	for (int round = 0; round < 400; round++) {
		std::string b = orig;
		for (int k = 0; k < 1 + round % 4; k++) {
			b[rng() % std::min<size_t>(b.size(), round % 2 ? 200 : b.size())] = (char)rng();
		}
		zone_ptr z(open_bytes("corrupt", b));
		if (z.z == nullptr) {
			continue;
		}
		opened++;
		for (size_t i = 0; i < z.z->ntr; i++) {
			ASSERT_LT(z.z->tys[i], z.z->nty);
		}
		for (int k = 0; k < 50; k++) {
			const auto t = (int64_t)rng();
			zif_utc_time(z.z, zif_local_time(z.z, t));
			zif_utc_time(z.z, t >> 20);
		}
	}
	EXPECT_GT(opened, 0U);
	EXPECT_EQ(count_entries("/proc/self/fd"), fds);
	EXPECT_EQ(count_maps(), 0U);
}

TEST(TzrawBad, NameLengthLimit)
{
	// An absolute path of exactly 3070 bytes opens; one byte more does not,
	// even though the file exists.
	const std::string src = compiled("Test/Equal");
	std::string dir = scratch().path("long");
	fs::create_directories(dir);
	while (dir.size() + 200 < 3070 - 10) {
		dir += "/" + std::string(199, 'd');
	}
	const size_t pad = 3070 - dir.size() - 2; // "/" and the last directory
	std::string base = dir + "/" + std::string(pad - 2, 'e');
	fs::create_directories(base);
	const std::string at_limit = base + "/zz";
	ASSERT_EQ(at_limit.size(), 3070U);
	fs::copy_file(src, at_limit);
	zone_ptr ok(at_limit);
	EXPECT_NE(ok.z, nullptr);
	const std::string over = base + "/zzz";
	fs::copy_file(src, over);
	EXPECT_EQ(zif_open(over.c_str()), nullptr);
	// Relative names of the limit's length fit the path buffer.
	EXPECT_EQ(zif_open(std::string(3070, 'r').c_str()), nullptr);
	EXPECT_EQ(zif_open(std::string(3071, 'r').c_str()), nullptr);
}

// ------------------------------------------------------------------ TZDIR

// TZDIR set (or unset) for the life of one test.
class TzrawTzdir : public ::testing::Test {
protected:
	void SetUp() override
	{
		const char *old = std::getenv("TZDIR");
		had_ = old != nullptr;
		old_ = had_ ? old : "";
		dir_ = scratch().path("tzdir");
		fs::create_directories(dir_ + "/Test");
		fs::copy_file(zoneinfo + "/Europe/Berlin", dir_ + "/Test/Only", fs::copy_options::overwrite_existing);
	}
	void TearDown() override
	{
		if (had_) {
			setenv("TZDIR", old_.c_str(), 1);
		} else {
			unsetenv("TZDIR");
		}
	}
	static bool opens(const std::string &name)
	{
		zone_ptr z(name);
		return z.z != nullptr;
	}

	bool had_ = false;
	std::string old_;
	std::string dir_;
};

TEST_F(TzrawTzdir, NamesTheZoneDirectory)
{
	const struct {
		const char *what;
		std::string tzdir; // "-": unset
		bool only, berlin;
	} cases[] = {
		{"unset", "-", false, true},
		{"empty", "", false, true},
		{"the test's directory", dir_, true, false},
		{"with a slash", dir_ + "/", true, false},
		{"with many slashes", dir_ + std::string(2000, '/'), true, false},
		{"a directory that does not exist", dir_ + "/none", false, false},
	};
	for (const auto &c : cases) {
		if (c.tzdir == "-") {
			unsetenv("TZDIR");
		} else {
			setenv("TZDIR", c.tzdir.c_str(), 1);
		}
		EXPECT_EQ(opens("Test/Only"), c.only) << c.what;
		EXPECT_EQ(opens("Europe/Berlin"), c.berlin) << c.what;
		// Absolute paths and pseudo-zones never look at it.
		EXPECT_TRUE(opens(zoneinfo + "/Europe/Berlin")) << c.what;
		EXPECT_TRUE(opens("UTC")) << c.what;
	}
	setenv("TZDIR", dir_.c_str(), 1);
	zone_ptr only("Test/Only");
	zone_ptr berlin(zoneinfo + "/Europe/Berlin");
	ASSERT_NE(only.z, nullptr);
	EXPECT_EQ(zif_ntrans(only.z), zif_ntrans(berlin.z));
	EXPECT_EQ(zif_local_time(only.z, 1711846800), zif_local_time(berlin.z, 1711846800));
}

TEST_F(TzrawTzdir, OverlongDirectoriesAreRefused)
{
	// Up to 4095 bytes are a directory (with the name, a path the system
	// may still refuse); beyond, nothing is opened.
	for (size_t len : {4095, 4096, 10000}) {
		setenv("TZDIR", (dir_ + std::string(len - dir_.size(), '/')).c_str(), 1);
		EXPECT_FALSE(opens("Test/Only")) << len;
		EXPECT_FALSE(opens(std::string(3070, 'n'))) << len;
	}
}

} // namespace
