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
#include <ctime>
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

	// Compiles SOURCE with zic (by default fat output, so every transition
	// is written; "slim" leaves to the rule what it can) and returns the
	// path of zone NAME.
	std::string zic(const std::string &name, const std::string &source, const std::string &leaps = "",
			const std::string &bloat = "fat")
	{
		std::string file = name;
		std::replace(file.begin(), file.end(), '/', '-');
		const std::string src = path(file + "-" + bloat + ".zi");
		spit(src, source);
		const std::string dir = bloat == "fat" ? "zones" : "zones-" + bloat;
		std::vector<std::string> cmd = {ZIC, "-b", bloat, "-d", path(dir)};
		if (!leaps.empty()) {
			spit(path(file + ".leaps"), leaps);
			cmd.insert(cmd.end(), {"-L", path(file + ".leaps")});
		}
		cmd.push_back(src);
		const std::string out = output_of(cmd, true);
		const std::string zone = path(dir + "/" + name);
		EXPECT_TRUE(fs::exists(zone)) << src << "\n" << out;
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

// Checks Z against the offset changes CH of a reference: instants one
// second before, at and after each change, and the local times around both
// edges of each change.  Returns the number of changes checked.
size_t check_changes(zif_t z, const std::vector<offset_change> &ch, const std::string &zone)
{
	int failures = 0;
	for (const offset_change &c : ch) {
		for (int64_t d : {-1, 0, 1}) {
			const int64_t u = c.at + d;
			const int64_t want = u + ref_offset(ch, u);
			if (zif_local_time(z, u) != want && failures++ < 5) {
				ADD_FAILURE() << zone << ": local time of " << u << " is " << zif_local_time(z, u) << ", reference " << want;
			}
		}
		for (int64_t edge : {c.at + c.before, c.at + c.after}) {
			for (int64_t d : {-1, 0, 1}) {
				const int64_t t = edge + d;
				const int64_t want = ref_utc(ch, t);
				if (zif_utc_time(z, t) != want && failures++ < 5) {
					ADD_FAILURE() << zone << ": instant of local " << t << " is " << zif_utc_time(z, t)
						      << ", reference " << want;
				}
			}
		}
	}
	return ch.size();
}

// Checks Z against zdump's view of ZONE around every change up to the start
// of LAST_YEAR, in the table and beyond it, where the zone's rule governs.
// Returns the number of changes checked.
size_t check_against_zdump(zif_t z, const std::string &zone, int last_year = 2501)
{
	const std::vector<offset_change> ch = zdump_changes(zone, last_year);
	// Every transition of the file that changes the offset is one of zdump's.
	const size_t n = zif_ntrans(z);
	for (size_t i = 0; i < n; i++) {
		if (zif_troffs(z, (ptrdiff_t)i) != zif_troffs(z, (ptrdiff_t)i - 1)) {
			const bool known = std::any_of(ch.begin(), ch.end(), [&](const offset_change &c) { return c.at == z->trs[i]; });
			EXPECT_TRUE(known) << zone << " transition " << i << " at " << z->trs[i];
		}
	}
	return check_changes(z, ch, zone);
}

// The changes after the last transition of Z by zdump's view of ZONE up to
// the start of LAST_YEAR: those only the zone's rule gives.
size_t changes_beyond_table(zif_t z, const std::string &zone, int last_year = 2501)
{
	const std::vector<offset_change> ch = zdump_changes(zone, last_year);
	const size_t n = zif_ntrans(z);
	const int64_t last = n == 0 ? INT64_MIN : z->trs[n - 1];
	return (size_t)std::count_if(ch.begin(), ch.end(), [last](const offset_change &c) { return c.at > last; });
}

// ------------------------------------------------------- TZif files by hand

// The parts of a TZif file; write() lays out a version-1 block and, for
// other versions, the 64-bit block and the footer: a newline, FOOTER and a
// newline, or the bytes of RAW_FOOTER when that is set.
struct tzif {
	char version = '2';
	std::vector<int64_t> times;
	std::vector<uint8_t> idxs;
	std::vector<int32_t> offs = {0};
	std::vector<uint8_t> dst;   // per type, 0 when left out
	std::vector<uint8_t> desig; // per type, 0 when left out
	std::string chars = std::string("ABC", 4);
	uint32_t leapcnt = 0;
	std::string footer;
	const char *raw_footer = nullptr;
	size_t raw_len = 0;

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
		for (uint32_t c : {0U, 0U, leapcnt, (uint32_t)times.size(), (uint32_t)offs.size(), (uint32_t)chars.size()}) {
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
		for (size_t i = 0; i < offs.size(); i++) {
			put32(s, (uint32_t)offs[i]);
			s += (char)(i < dst.size() ? dst[i] : 0);
			s += (char)(i < desig.size() ? desig[i] : 0);
		}
		s += chars;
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
			s += raw_footer != nullptr ? std::string(raw_footer, raw_len) : "\n" + footer + "\n";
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
		// Test/Half ends in DST all year, which the C library (and so
		// zdump) leaves for the hours between the new year in UTC and in
		// local time: compared up to 2038, and DaylightTimeAllYear
		// checks the rule.
		const int last_year = std::string(name) == "Test/Half" ? 2038 : 2501;
		EXPECT_GT(check_against_zdump(z.z, path, last_year), 0U) << name;
	}
	zone_ptr half(compiled("Test/Half"));
	EXPECT_EQ(zif_local_time(half.z, utc(2039, 1, 1)) - utc(2039, 1, 1), 39600);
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

// The accessors show the table as it is kept: instants, type indices and
// offsets as zic wrote them, the leap records counted, and nothing for the
// pseudo-zones, null and indices beyond the table.
TEST(TzrawCompiled, AccessorsShowTheKeptTable)
{
	zone_ptr eq(compiled("Test/Equal"));
	ASSERT_NE(eq.z, nullptr);
	ASSERT_EQ(zif_ntrans(eq.z), 2U);
	EXPECT_EQ(zif_trans_time(eq.z, 0), utc(1990, 1, 1));
	EXPECT_EQ(zif_trans_time(eq.z, 1), utc(2000, 1, 1));
	EXPECT_NE(zif_trans_type(eq.z, 0), zif_trans_type(eq.z, 1));
	EXPECT_EQ(zif_nleaps(eq.z), 0U);
	for (size_t i = 0; i < 2; i++) {
		const int ty = zif_trans_type(eq.z, i);
		ASSERT_GE(ty, 0);
		ASSERT_LT(static_cast<size_t>(ty), zif_ntypes(eq.z));
		EXPECT_EQ(zif_type_offs(eq.z, static_cast<size_t>(ty)), zif_troffs(eq.z, static_cast<ptrdiff_t>(i)));
	}
	EXPECT_EQ(zif_trans_time(eq.z, 2), ZIF_OPEN_HIGH);
	EXPECT_EQ(zif_trans_type(eq.z, 2), -1);
	EXPECT_EQ(zif_type_offs(eq.z, zif_ntypes(eq.z)), 0);

	std::string source = equal_source;
	source.replace(source.find("Test/Equal"), 10, "Test/Leapy");
	zone_ptr leapy(scratch().zic("Test/Leapy", source, leap_list));
	ASSERT_NE(leapy.z, nullptr);
	EXPECT_EQ(zif_nleaps(leapy.z), 3U);

	// A system zone: each kept transition is found at its own instant and
	// starts the offset its type has.
	zone_ptr berlin(zoneinfo + "/Europe/Berlin");
	ASSERT_NE(berlin.z, nullptr);
	ASSERT_GT(zif_ntrans(berlin.z), 100U);
	for (size_t i = 0; i < zif_ntrans(berlin.z); i++) {
		const int64_t t = zif_trans_time(berlin.z, i);
		EXPECT_EQ(zif_find_trans(berlin.z, t), static_cast<ptrdiff_t>(i)) << i;
		EXPECT_EQ(zif_type_offs(berlin.z, static_cast<size_t>(zif_trans_type(berlin.z, i))),
			  zif_troffs(berlin.z, static_cast<ptrdiff_t>(i)))
			<< i;
	}

	for (const char *name : {"UTC", "TAI", "GPS"}) {
		zone_ptr p(name);
		EXPECT_EQ(zif_ntypes(p.z), 0U) << name;
		EXPECT_EQ(zif_nleaps(p.z), 0U) << name;
		EXPECT_EQ(zif_trans_time(p.z, 0), ZIF_OPEN_HIGH) << name;
		EXPECT_EQ(zif_trans_type(p.z, 0), -1) << name;
		EXPECT_EQ(zif_type_offs(p.z, 0), 0) << name;
	}
	EXPECT_EQ(zif_ntypes(nullptr), 0U);
	EXPECT_EQ(zif_nleaps(nullptr), 0U);
	EXPECT_EQ(zif_trans_time(nullptr, 0), ZIF_OPEN_HIGH);
	EXPECT_EQ(zif_trans_type(nullptr, 0), -1);
	EXPECT_EQ(zif_type_offs(nullptr, 0), 0);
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

// ------------------------------------------------- rules beyond the table

// Zones whose footers take each form of a rule, compiled here slim (the
// table ends where the rule can take over) and fat (it runs to 2037).
struct rule_zone {
	const char *name;
	const char *footer; // what zic writes, to show the form is covered
	const char *source;
};

const rule_zone rule_zones[] = {
	{"Rule/East", "CET-1CEST,M3.5.0,M10.5.0/3", R"(Rule	E	1977	max	-	Mar	lastSun	1:00u	1:00	S
Rule	E	1977	max	-	Oct	lastSun	1:00u	0	-
Zone	Rule/East	1:00	E	CE%sT
)"},
	// transitions before midnight: negative times, and quoted names
	{"Rule/Negative", "<-02>2<-01>,M3.5.0/-1,M10.5.0/0", R"(Rule	N	2000	max	-	Mar	lastSun	1:00u	1:00	-
Rule	N	2000	max	-	Oct	lastSun	1:00u	0	-
Zone	Rule/Negative	-3:00	-	-03	1990
			-2:00	N	-02/-01
)"},
	// a Friday change written as Thursday 26:00
	{"Rule/Over24", "IST-2IDT,M3.4.4/26,M10.5.0", R"(Rule	O	2013	max	-	Mar	Fri>=23	2:00	1:00	D
Rule	O	2013	max	-	Oct	lastSun	2:00	0	S
Zone	Rule/Over24	2:00	O	I%sT
)"},
	// fixed days from March on: Jn, at 24:00, a half-hour zone
	{"Rule/Julian", "<+0330>-3:30<+0430>,J80/24,J264/24", R"(Rule	J	2000	max	-	Mar	21	24:00	1:00	-
Rule	J	2000	max	-	Sep	21	24:00	0	-
Zone	Rule/Julian	3:30	J	+0330/+0430
)"},
	// fixed days in January and February: the zero-based n
	{"Rule/Zero", "ABC-1ABCX,9,50", R"(Rule	Z	2000	max	-	Jan	10	2:00	1:00	X
Rule	Z	2000	max	-	Feb	20	2:00	0	-
Zone	Rule/Zero	1:00	Z	ABC%s
)"},
	// southern summer time across the new year, west of UTC
	{"Rule/South", "<-04>4<-03>,M9.1.6/24,M4.1.6/24", R"(Rule	S	1999	max	-	Apr	Sun>=2	3:00u	0	-
Rule	S	1999	max	-	Sep	Sun>=2	4:00u	1:00	-
Zone	Rule/South	-4:00	S	-04/-03
)"},
	// no summer time any more
	{"Rule/Fixed", "<+0330>-3:30", R"(Rule	F	2000	2010	-	Mar	21	24:00	1:00	-
Rule	F	2000	2010	-	Sep	21	24:00	0	-
Zone	Rule/Fixed	3:30	F	+0330/+0430
)"},
};

std::string rule_zone_path(const rule_zone &r, const std::string &bloat)
{
	return scratch().zic(r.name, r.source, "", bloat);
}

TEST(TzrawRule, OwnRulesAgreeWithZdumpTo2500)
{
	for (const rule_zone &r : rule_zones) {
		for (const char *bloat : {"slim", "fat"}) {
			const std::string path = rule_zone_path(r, bloat);
			const std::string bytes = slurp(path);
			ASSERT_NE(bytes.find(std::string("\n") + r.footer + "\n"), std::string::npos) << r.name << " " << bytes;
			zone_ptr z(path);
			ASSERT_NE(z.z, nullptr) << r.name << " " << bloat;
			const size_t beyond = changes_beyond_table(z.z, path);
			EXPECT_EQ(beyond == 0, std::string(r.name) == "Rule/Fixed") << r.name << " " << bloat;
			EXPECT_GE(check_against_zdump(z.z, path), beyond) << r.name << " " << bloat;
		}
	}
}

// The system's own zones compiled from its tzdata source, slim and fat:
// forms of rules as the world uses them.
std::string tzdata_dir(const std::string &bloat)
{
	static std::vector<std::pair<std::string, std::string>> done;
	for (const auto &[b, dir] : done) {
		if (b == bloat) {
			return dir;
		}
	}
	const std::string dir = scratch().path("tzdata-" + bloat);
	const std::string out = output_of({ZIC, "-b", bloat, "-d", dir, zoneinfo + "/tzdata.zi"}, true);
	EXPECT_TRUE(fs::exists(dir + "/Europe/Berlin")) << out;
	done.emplace_back(bloat, dir);
	return dir;
}

TEST(TzrawRule, TzdataZonesSlimAndFatAgreeWithZdumpTo2500)
{
	if (!fs::exists(zoneinfo + "/tzdata.zi")) {
		GTEST_SKIP() << "no tzdata.zi: the system's tzdata source is missing";
	}
	for (const char *bloat : {"slim", "fat"}) {
		const std::string dir = tzdata_dir(bloat);
		for (const char *name : {"Europe/Berlin", "America/New_York", "America/Nuuk", "Asia/Jerusalem",
					 "America/Santiago", "Europe/Dublin", "Australia/Lord_Howe", "Pacific/Chatham",
					 "Asia/Tehran", "America/St_Johns", "Africa/Casablanca"}) {
			const std::string path = dir + "/" + name;
			zone_ptr z(path);
			ASSERT_NE(z.z, nullptr) << name << " " << bloat;
			EXPECT_GT(check_against_zdump(z.z, path), 0U) << name << " " << bloat;
		}
	}
}

// zdump's lines from their third space-separated field on, as cut -d' '
// -f3- gives them: without the file name and the gap behind it.
std::string without_file_name(const std::string &text)
{
	std::istringstream in(text);
	std::string out;
	for (std::string line; std::getline(in, line);) {
		size_t first = line.find(' ');
		size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
		out += (first == std::string::npos ? line : second == std::string::npos ? "" : line.substr(second + 1)) + "\n";
	}
	return out;
}

// Slim files of every canonical zone: on such systems the rule governs
// today.  Checked to 2110 to keep the run short.
TEST(TzrawRule, EveryCanonicalZoneSlimAgreesWithZdump)
{
	if (!fs::exists(zoneinfo + "/tzdata.zi")) {
		GTEST_SKIP() << "no tzdata.zi: the system's tzdata source is missing";
	}
	const std::string dir = tzdata_dir("slim");
	std::ifstream tab(zoneinfo + "/zone1970.tab");
	size_t zones = 0, beyond = 0, refused = 0;
	for (std::string line; std::getline(tab, line);) {
		if (line.empty() || line[0] == '#') {
			continue;
		}
		std::istringstream f(line);
		std::string cc, coord, name;
		f >> cc >> coord >> name;
		const std::string path = dir + "/" + name;
		zone_ptr z(path);
		zones++;
		if (z.z == nullptr) {
			// Only a slim file whose rule contradicts its table is
			// refused: zdump then reads it otherwise than the fat one.
			const std::string fat = tzdata_dir("fat") + "/" + name;
			EXPECT_NE(without_file_name(output_of({ZDUMP, "-v", "-c", "1970,2110", path})),
				  without_file_name(output_of({ZDUMP, "-v", "-c", "1970,2110", fat})))
				<< name;
			refused++;
			continue;
		}
		check_against_zdump(z.z, path, 2110);
		beyond += changes_beyond_table(z.z, path, 2030) > 0;
	}
	EXPECT_GT(zones, 200U);
	EXPECT_GT(beyond, 50U); // zones where the rule alone changes the offset by 2030
	EXPECT_LT(refused, 5U);
}

// The one-range cache answers like the whole-table search beyond the table
// too, in any order, and a copy answers alike.
TEST(TzrawRule, CachedLookupsMatchTheSearchBeyondTheTable)
{
	const std::string path = rule_zone_path(rule_zones[0], "slim");
	zone_ptr z(path);
	ASSERT_NE(z.z, nullptr);
	std::vector<int64_t> ts;
	for (int64_t t = utc(1960, 1, 1); t < utc(2600, 1, 1); t += 86400 * 5 + 3607) {
		ts.push_back(t);
	}
	std::vector<int64_t> shuffled = ts;
	std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937_64(9));
	std::vector<int64_t> backwards(ts.rbegin(), ts.rend());
	zone_ptr copy(zif_copy(z.z));
	ASSERT_NE(copy.z, nullptr);
	for (const auto *order : {&ts, &backwards, &shuffled}) {
		for (int64_t t : *order) {
			const zrng_t r = zif_find_zrng(z.z, t);
			ASSERT_TRUE(r.prev <= t && t < r.next) << t;
			ASSERT_EQ(zif_local_time(z.z, t), t + r.offs) << t;
			ASSERT_EQ(zif_local_time(copy.z, t), t + r.offs) << t;
			ASSERT_EQ(z.z->cache.prev, r.prev) << t;
			ASSERT_EQ(z.z->cache.next, r.next) << t;
			const int64_t u = zif_utc_time(z.z, t);
			ASSERT_EQ(zif_utc_time(copy.z, t), u) << t;
		}
	}
	// Beyond the table, ranges carry the last transition's number, and the
	// first starts at that transition.
	const size_t n = zif_ntrans(z.z);
	ASSERT_GT(n, 0U);
	const zrng_t first = zif_find_zrng(z.z, z.z->trs[n - 1]);
	EXPECT_EQ(first.prev, z.z->trs[n - 1]);
	EXPECT_EQ(zif_find_zrng(z.z, utc(2300, 7, 1)).trno, n - 1);
	EXPECT_EQ(zif_find_trans(z.z, utc(2300, 7, 1)), (ptrdiff_t)n - 1);
}

// The issue's example: Berlin in July 2040, in the system's file.
TEST(TzrawRule, SummerTimeAfterTheTableEnds)
{
	zone_ptr berlin(zoneinfo + "/Europe/Berlin");
	ASSERT_NE(berlin.z, nullptr);
	ASSERT_LT(berlin.z->trs[zif_ntrans(berlin.z) - 1], utc(2040, 1, 1));
	const std::vector<offset_change> ch = zdump_changes(zoneinfo + "/Europe/Berlin", 2041);
	EXPECT_EQ(zif_local_time(berlin.z, utc(2040, 7, 1)) - utc(2040, 7, 1), ref_offset(ch, utc(2040, 7, 1)));
	EXPECT_EQ(zif_local_time(berlin.z, utc(2040, 7, 1)) - utc(2040, 7, 1), 7200);
	EXPECT_EQ(zif_utc_time(berlin.z, utc(2040, 7, 1, 2)), utc(2040, 7, 1));
}

// ------------------------------------------- rules against the C library

// The offset changes glibc's localtime_r gives under TZ=RULE in the years
// [FROM, TO): scanned every half hour less a second, then each change found
// to the second.
std::vector<offset_change> glibc_changes(const std::string &rule, int from, int to)
{
	setenv("TZ", rule.c_str(), 1);
	tzset();
	auto off = [](int64_t t) {
		const time_t tt = (time_t)t;
		struct tm tm;
		localtime_r(&tt, &tm);
		return (int32_t)tm.tm_gmtoff;
	};
	std::vector<offset_change> ch;
	const int64_t end = utc(to, 1, 1);
	int64_t t = utc(from, 1, 1);
	int32_t o = off(t);
	for (int64_t next = t + 1799; next < end; t = next, next += 1799) {
		const int32_t p = off(next);
		if (p == o) {
			continue;
		}
		int64_t lo = t, hi = next; // off(lo) == o, off(hi) != o
		while (hi - lo > 1) {
			const int64_t mid = lo + (hi - lo) / 2;
			(off(mid) == o ? lo : hi) = mid;
		}
		ch.push_back({hi, o, off(hi)});
		o = off(hi);
		// a change back within the same half hour
		if (o != p) {
			next = hi;
		}
	}
	unsetenv("TZ");
	tzset();
	return ch;
}

// A zone without transitions whose footer is RULE: the rule governs all
// time (type 0 is never used).
std::string footer_file(const std::string &rule)
{
	tzif f;
	f.footer = rule;
	return f.write();
}

// glibc's offset at the instant T under TZ=RULE.
int32_t glibc_offset(const std::string &rule, int64_t t)
{
	setenv("TZ", rule.c_str(), 1);
	tzset();
	const time_t tt = (time_t)t;
	struct tm tm;
	localtime_r(&tt, &tm);
	unsetenv("TZ");
	tzset();
	return (int32_t)tm.tm_gmtoff;
}

TEST(TzrawRule, FootersAgreeWithGlibcNearAndFar)
{
	// Forms zic never writes, and ones it does, read by the C library from
	// TZ as the independent reference.
	struct row {
		const char *rule;
		bool changes; // whether the offset ever changes
	};
	const row rows[] = {
		{"EST5EDT,M3.2.0,M11.1.0", true},
		{"<+0330>-3:30<+0430>,J79/24,J263/24", true},
		{"<-03>3<-02>,M3.5.0/-2,M10.5.0/-1", true},
		{"AAA3BBB,M3.2.0,M3.2.0", true},                  // start equals end: one standard hour
		{"AAA3BBB3,M3.2.0,M3.2.0", false},                // ... with equal offsets
		{"NZST-12NZDT,M9.5.0,M4.1.0/3", true},
		{"XXX-1YYY,0/-167,365/167", false},               // DST longer than a year: always
		{"XXX-1YYY,J60/-167,J300/167", true},             // extreme times
		{"XXX-10YYY-10:30:15,J1/12,J365/3:59:59", true},  // seconds in offsets
		{"<UTC+5>-5<UTC+6>-6,M1.1.0/12,M12.5.6/12", true},
		{"ABC0DEF,59,60", true},                          // February 29 in leap years only
		{"ABC0DEF,J59,J60", true},
		{"GMT0BST,M3.5.0/1,M10.5.0", true},
	};
	// The C library takes rules to start in 1970, and the calendar repeats,
	// weekdays and all, every 400 years: years far before and after are
	// checked against the library's answers 400 * N years away.
	constexpr int64_t cycle = 146097 * 86400LL;
	const int windows[][3] = {{1970, 2040, 0}, {2096, 2104, 0}, {2396, 2404, 0}, {2000, 2006, -4}, {1990, 1996, -5},
				  {2000, 2006, 200}};
	for (const row &r : rows) {
		const char *rule = r.rule;
		zone_ptr z(open_bytes("footer", footer_file(rule)));
		ASSERT_NE(z.z, nullptr) << rule;
		for (const auto &w : windows) {
			const int64_t shift = w[2] * cycle;
			std::vector<offset_change> ch = glibc_changes(rule, w[0], w[1]);
			for (offset_change &c : ch) {
				c.at += shift;
			}
			EXPECT_EQ(ch.empty(), !r.changes) << rule;
			check_changes(z.z, ch, rule);
			// between the changes, and where there are none
			for (int y = w[0]; y < w[1]; y++) {
				for (unsigned m : {1U, 4U, 7U, 10U}) {
					const int64_t t = utc(y, m, 1, 12);
					ASSERT_EQ(zif_local_time(z.z, t + shift) - (t + shift), glibc_offset(rule, t)) << rule << " " << t;
				}
			}
		}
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
		check_against_zdump(z.z, path, 2110);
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

// DST all year in the form the TZif format defines for it: from January 1
// at 00:00 to December 31 at 24:00 plus the DST shift.  (The C library
// leaves DST for the hours between the new year in UTC and local time.)
TEST(TzrawRule, DaylightTimeAllYear)
{
	for (const char *rule : {"EST5EDT4,0/0,J365/25", "<-03>3<-02>,0/0,J365/25", "XXX-1YYY,0/-167,365/167"}) {
		zone_ptr z(open_bytes("all-year", footer_file(rule)));
		ASSERT_NE(z.z, nullptr) << rule;
		const int32_t dst = zif_local_time(z.z, utc(2024, 7, 1)) - utc(2024, 7, 1);
		EXPECT_EQ(dst, glibc_offset(rule, utc(2024, 7, 1))) << rule;
		for (int y : {1600, 1999, 2000, 2023, 2024, 2100, 2400, 9999}) {
			for (int64_t d = -86400; d <= 86400; d += 1800) {
				const int64_t t = utc(y, 1, 1) + d;
				ASSERT_EQ(zif_local_time(z.z, t) - t, dst) << rule << " " << t;
				ASSERT_EQ(zif_utc_time(z.z, t), t - dst) << rule << " " << t;
			}
		}
		const zrng_t r = zif_find_zrng(z.z, 0);
		EXPECT_EQ(r.prev, ZIF_OPEN_LOW);
		EXPECT_EQ(r.next, ZIF_OPEN_HIGH);
	}
}

// Changes that fall in another year in UTC than in local time, where the
// C library takes the wrong year: zic's own table (fat, to 2037) is the
// reference for the rule it writes.
TEST(TzrawRule, ChangesAcrossTheNewYearFollowZicsTable)
{
	const std::string fat = scratch().zic("Rule/Spill", R"(Rule	Sp	1990	max	-	Jan	Sun>=1	0:00	1:00	-
Rule	Sp	1990	max	-	Dec	lastSat	24:00	0	-
Zone	Rule/Spill	5:00	Sp	+05/+06
)");
	const std::string bytes = slurp(fat);
	const std::string footer = bytes.substr(bytes.rfind('\n', bytes.size() - 2) + 1);
	ASSERT_EQ(footer, "<+05>-5<+06>,M1.1.0/0,M12.5.6/24\n");
	zone_ptr table(fat);
	zone_ptr rule(open_bytes("spill", footer_file(footer.substr(0, footer.size() - 1))));
	ASSERT_NE(table.z, nullptr);
	ASSERT_NE(rule.z, nullptr);
	size_t checked = 0;
	for (size_t i = 1; i + 1 < zif_ntrans(table.z); i++) {
		const int64_t at = table.z->trs[i];
		if (at < utc(1991, 1, 1)) {
			continue;
		}
		for (int64_t t : {at - 1, at, at + 1}) {
			ASSERT_EQ(zif_local_time(rule.z, t), zif_local_time(table.z, t)) << t;
			ASSERT_EQ(zif_utc_time(rule.z, t), zif_utc_time(table.z, t)) << t;
		}
		// (zic's table skips the standard hour between a Saturday end and
		// a Sunday start that the rule keeps, so only starts are compared)
		EXPECT_EQ(zif_find_zrng(rule.z, at).prev, at);
		checked++;
	}
	EXPECT_GT(checked, 80U);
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
	// Cut anywhere, the file is refused, except where its data ends (no
	// footer at all) and at its end.
	const size_t data_end = bytes.size() - 2;
	for (size_t len = 0; len <= bytes.size(); len++) {
		zone_ptr z(open_bytes("cut", bytes.substr(0, len)));
		EXPECT_EQ(z.z != nullptr, len == data_end || len == bytes.size()) << len;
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

// Transition times that go back are refused (the cache would answer the
// same query in two ways); equal ones merge, the later one counting, as in
// the tz reference code.
TEST(TzrawBad, TransitionTimesMustNotDecrease)
{
	struct row {
		const char *what;
		std::vector<int64_t> times;
		std::vector<uint8_t> idxs;
		bool opens;
		std::vector<int64_t> kept;
		std::vector<uint8_t> kept_types;
	};
	const row rows[] = {
		{"decreasing", {2000000000, 0, 1000000000}, {1, 0, 1}, false, {}, {}},
		{"one step back", {0, 100, 99, 200}, {1, 2, 0, 1}, false, {}, {}},
		{"equal: the later counts", {0, 100, 100, 200}, {1, 2, 0, 1}, true, {0, 100, 200}, {1, 0, 1}},
		{"equal, then the same type merges", {0, 100, 100, 200}, {1, 0, 1, 0}, true, {0, 200}, {1, 0}},
		{"three equal", {5, 5, 5}, {2, 0, 1}, true, {5}, {1}},
		{"ascending", {-5, 0, 5}, {1, 2, 1}, true, {-5, 0, 5}, {1, 2, 1}},
	};
	for (const row &r : rows) {
		for (char v : {'\0', '2'}) {
			tzif f;
			f.version = v;
			f.offs = {0, 3600, 7200};
			f.times = r.times;
			f.idxs = r.idxs;
			zone_ptr z(open_bytes("order", f.write()));
			ASSERT_EQ(z.z != nullptr, r.opens) << r.what;
			if (z.z == nullptr) {
				continue;
			}
			EXPECT_EQ(std::vector<int64_t>(z.z->trs, z.z->trs + z.z->ntr), r.kept) << r.what;
			EXPECT_EQ(std::vector<uint8_t>(z.z->tys, z.z->tys + z.z->ntr), r.kept_types) << r.what;
		}
	}
	// The example that answered 3600, then 0 depending on the cache.
	tzif f;
	f.offs = {0, 3600};
	f.times = {2000000000, 0, 1000000000};
	f.idxs = {1, 0, 1};
	EXPECT_EQ(open_bytes("back", f.write()), nullptr);
}

TEST(TzrawBad, OffsetsStrictlyWithinADay)
{
	for (int32_t off : {INT32_MIN, -86400, 86400, INT32_MAX, -86399, 86399, 0}) {
		tzif f;
		f.offs = {0, off};
		f.times = {0};
		f.idxs = {1};
		zone_ptr z(open_bytes("offs", f.write()));
		EXPECT_EQ(z.z != nullptr, off > -86400 && off < 86400) << off;
		if (z.z != nullptr) {
			EXPECT_EQ(zif_local_time(z.z, 10), 10 + off);
		}
	}
}

// Footers: a file with one transition, at 2000-01-01, to type 1 (+01, not
// DST, "CET") and the footer given.
std::string with_footer(const char *footer, size_t len)
{
	tzif f;
	f.offs = {0, 3600, 7200};
	f.dst = {0, 0, 1};
	f.desig = {0, 4, 8};
	f.chars = std::string("LMT\0CET\0CEST\0", 13);
	f.times = {utc(2000, 1, 1)};
	f.idxs = {1};
	f.raw_footer = footer;
	f.raw_len = len;
	return f.write();
}

TEST(TzrawBad, FootersThatDoNotParseOrContradictAreRefused)
{
	struct row {
		const char *footer;
		bool opens;
	};
	const std::string long_name(256, 'A');
	const row rows[] = {
		{"", true},
		{"\n\n", true},
		{"\nCET-1CEST,M3.5.0,M10.5.0/3\n", true},
		{"\nCET-1\n", true},
		{"\nCET-1CEST-2,M3.5.0/2:00:00,M10.5.0/3:0:0\n", true},
		{"\n<CET>-1<CEST>,M3.5.0,M10.5.0/3\n", true},
		{"\nCET-01:00:00CEST,J60/-167,J300/167\n", true},
		{"\nCET-1CEST,J1/-167,J365/167\n", false}, // no change in any year: DST for ever
		{"\nCET-1CEST,0,365\n", true},
		{"\nCET-1CEST,M1.1.0,M12.5.6\n", true},
		// unterminated, cut, framed wrongly, trailing bytes
		{"\n", false},
		{"\nCET-1", false},
		{"CET-1\n", false},
		{"\nCET-1\n\n", false},
		{"\nCET-1\nx", false},
		{"\n\nCET-1\n", false},
		{"\nCET-1 \n", false},
		{"\nCET-1\r\n", false},
		{"\nCET-1CEST,M3.5.0,M10.5.0/3x\n", false},
		{"\nCET-1CEST,M3.5.0,M10.5.0/\n", false},
		{"\nCET-1CEST,M3.5.0,\n", false},
		{"\nCET-1CEST\n", false}, // DST without its rule
		{"\nCET\n", false},
		{"\n-1\n", false},
		// names
		{"\nCE-1\n", false},
		{"\n<CE>-1\n", false},
		{"\n<CET-1\n", false},
		{"\n<CET>>-1\n", false},
		{"\n<C_T>-1\n", false},
		{"\nC1T-1\n", false},
		// numbers past their ranges
		{"\nCET-25\n", false},
		{"\nCET-24\n", false},
		{"\nCET-1:60\n", false},
		{"\nCET-1:00:60\n", false},
		{"\nCET-99999999999999999999\n", false},
		{"\nCET-1CEST-24,M3.5.0,M10.5.0\n", false},
		{"\nCET-1CEST,J0,J365\n", false},
		{"\nCET-1CEST,J1,J366\n", false},
		{"\nCET-1CEST,0,366\n", false},
		{"\nCET-1CEST,M0.1.0,M10.5.0\n", false},
		{"\nCET-1CEST,M13.1.0,M10.5.0\n", false},
		{"\nCET-1CEST,M3.0.0,M10.5.0\n", false},
		{"\nCET-1CEST,M3.6.0,M10.5.0\n", false},
		{"\nCET-1CEST,M3.5.7,M10.5.0\n", false},
		{"\nCET-1CEST,M3.5.0/168,M10.5.0\n", false},
		{"\nCET-1CEST,M3.5.0/-168,M10.5.0\n", false},
		{"\nCET-1CEST,M3.5.0/1:60,M10.5.0\n", false},
		{"\nCET-1CEST,M3.5.0.1,M10.5.0\n", false},
		// the rule contradicts the last transition's type: offset, DST
		// flag, abbreviation
		{"\nCET-2\n", false},
		{"\nCEST-1\n", false},
		{"\nCET-1CEST,J1/0,J365/24\n", false}, // DST on 2000-01-01
		{"\nABC-1\n", false},
	};
	for (const row &r : rows) {
		zone_ptr z(open_bytes("footer", with_footer(r.footer, std::strlen(r.footer))));
		EXPECT_EQ(z.z != nullptr, r.opens) << r.footer;
	}
	// embedded NULs, over-long names, and a footer that is long but whole
	const char nul[] = "\nCET\0-1\n";
	EXPECT_EQ(open_bytes("footer", with_footer(nul, sizeof nul - 1)), nullptr);
	const std::string too_long = "\n" + long_name + "-1CEST,M3.5.0,M10.5.0/3\n";
	EXPECT_EQ(open_bytes("footer", with_footer(too_long.c_str(), too_long.size())), nullptr);
	const std::string huge = "\n" + std::string(1 << 20, '<') + "\n";
	EXPECT_EQ(open_bytes("footer", with_footer(huge.c_str(), huge.size())), nullptr);

	// Every cut of a good footer is refused, save none at all and the whole.
	const std::string good = with_footer("\nCET-1CEST,M3.5.0,M10.5.0/3\n", 28);
	const size_t data_end = good.size() - 28;
	for (size_t len = data_end; len <= good.size(); len++) {
		zone_ptr z(open_bytes("cut-footer", good.substr(0, len)));
		EXPECT_EQ(z.z != nullptr, len == data_end || len == good.size()) << len;
	}
}

// A rule whose start and end fall together is read safely: DST all year
// when the instants are equal, and the C library's answer otherwise.
TEST(TzrawBad, RulesWhoseStartEqualsTheirEnd)
{
	for (const char *rule : {"AAA3BBB,M3.2.0,M3.2.0", "AAA3BBB3,M3.2.0,M3.2.0", "AAA3BBB,J60/2,J60/2",
				 "AAA3BBB,J60/2,J60/1", "AAA-3BBB,0/0,0/0"}) {
		zone_ptr z(open_bytes("same", footer_file(rule)));
		ASSERT_NE(z.z, nullptr) << rule;
		for (int64_t t = utc(2020, 1, 1); t < utc(2030, 1, 1); t += 86400 * 3 + 1237) {
			ASSERT_EQ(zif_local_time(z.z, t) - t, glibc_offset(rule, t)) << rule << " " << t;
			const zrng_t r = zif_find_zrng(z.z, t);
			ASSERT_TRUE(r.prev <= t && t < r.next) << rule << " " << t;
		}
	}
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
	for (size_t len : {4095U, 4096U, 10000U}) {
		setenv("TZDIR", (dir_ + std::string(len - dir_.size(), '/')).c_str(), 1);
		EXPECT_FALSE(opens("Test/Only")) << len;
		EXPECT_FALSE(opens(std::string(3070, 'n'))) << len;
	}
}

} // namespace
