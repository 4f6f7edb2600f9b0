// The zone bundle of Android systems: a bundle built here from the system's
// zones gives every zone as its own file does, through the public reader;
// cut and corrupted bundles are refused; the Android builds look in a
// bundle before the directory, and in the bundle of the directory TZDIR
// names when it is set.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <kalvo/tzraw.h>
#include "tzbundle-internal.h"
#include "tzraw-internal.h"

namespace {

namespace fs = std::filesystem;

// Both the source of the bundled zones and the reference each bundled zone is compared with.
const std::string zoneinfo = "/usr/share/zoneinfo";

std::string slurp(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream s;
	s << in.rdbuf();
	return s.str();
}

// Replaces the file's contents with exactly these bytes.
void spit(const std::string &path, const std::string &bytes)
{
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out << bytes;
}

// One bundle entry: the name as the index stores it and the zone's bytes.
struct entry {
	std::string name;
	std::string data;
};

// Writes V big-endian into the four bytes at AT, overwriting what is there. For example 0x01020304
// becomes 01 02 03 04. The string must already reach AT + 4.
void put32(std::string &s, size_t at, uint32_t v)
{
	for (int i = 0; i < 4; i++) {
		s[at + (size_t)i] = (char)(v >> (24 - 8 * i));
	}
}

// A bundle as Android's tools write it: the zones' data one after the
// other in index order, then FINAL as the final part.
std::string make_bundle(const std::vector<entry> &zones, const std::string &final = "")
{
	// Layout: a header of header_size bytes, then one index entry per zone, then the zone data.
	// The header holds 12 bytes of magic and version ending in a NUL, followed by three 32-bit
	// offsets at 12, 16 and 20 for the index, the data and the final part.
	const size_t index = tzbundle::header_size;
	const size_t data = index + zones.size() * tzbundle::entry_size;
	std::string b = std::string("tzdata2025b") + '\0' + std::string(12, '\0');
	std::string blob;
	for (const entry &z : zones) {
		// Each entry holds its name NUL-padded from byte 0, the zone's offset from the start of
		// the data at byte 40 and its length at byte 44.
		std::string e(tzbundle::entry_size, '\0');
		e.replace(0, z.name.size(), z.name);
		put32(e, 40, (uint32_t)blob.size());
		put32(e, 44, (uint32_t)z.data.size());
		b += e;
		// Zones are appended in index order, so each offset is the sum of the lengths before it.
		blob += z.data;
	}
	put32(b, 12, (uint32_t)index);
	put32(b, 16, (uint32_t)data);
	// The final part starts right after the last zone's data.
	put32(b, 20, (uint32_t)(data + blob.size()));
	return b + blob + final;
}

// Every TZif file under the system's zoneinfo directory whose name fits an
// index entry (the posix/ and right/ copies left out).
std::vector<entry> system_zones()
{
	std::vector<entry> zones;
	for (const auto &f : fs::recursive_directory_iterator(zoneinfo)) {
		const std::string name = fs::relative(f.path(), zoneinfo).string();
		// Names must leave room for a NUL in the name field. Non-regular files and the posix/ and
		// right/ trees are skipped.
		if (!f.is_regular_file() || name.size() >= tzbundle::name_size || name.rfind("posix/", 0) == 0 ||
		    name.rfind("right/", 0) == 0) {
			continue;
		}
		std::string data = slurp(f.path().string());
		// Only files that begin with the TZif magic are taken; other files in the directory are
		// skipped.
		if (data.compare(0, 4, "TZif") == 0) {
			zones.push_back({name, std::move(data)});
		}
	}
	// Sorted by name, so the index lists the zones in name order.
	std::sort(zones.begin(), zones.end(), [](const entry &a, const entry &b) { return a.name < b.name; });
	return zones;
}

// A fresh directory under /tmp, removed with all its contents when the object goes.
class Scratch {
public:
	Scratch()
	{
		char tmpl[] = "/tmp/tzbundle-test-XXXXXX";
		dir_ = mkdtemp(tmpl);
	}
	~Scratch() { fs::remove_all(dir_); }
	std::string path(const std::string &name) const { return dir_ + "/" + name; }
	// Creates any missing directories on the way and returns the file's full path.
	std::string put(const std::string &name, const std::string &bytes) const
	{
		const std::string p = path(name);
		fs::create_directories(fs::path(p).parent_path());
		spit(p, bytes);
		return p;
	}

private:
	std::string dir_;
};

// Closes the zone on scope exit. Copying is deleted, so zif_close runs only once per zone.
struct zone_ptr {
	zif_t z;
	explicit zone_ptr(zif_t zone) : z(zone) {}
	~zone_ptr() { zif_close(z); }
	zone_ptr(const zone_ptr &) = delete;
	zone_ptr &operator=(const zone_ptr &) = delete;
};

// Whether A and B answer alike: the same transitions and offsets, ranges
// and conversions both ways one second around every transition.
::testing::AssertionResult same_zone(zif_t a, zif_t b)
{
	if (a == nullptr || b == nullptr) {
		return ::testing::AssertionFailure() << "a zone did not open";
	}
	const size_t n = zif_ntrans(a);
	if (zif_ntrans(b) != n) {
		return ::testing::AssertionFailure() << zif_ntrans(a) << " against " << zif_ntrans(b) << " transitions";
	}
	// The range runs from -1 to n so that the offset before the first transition and after the
	// last are compared too.
	for (ptrdiff_t i = -1; i <= (ptrdiff_t)n; i++) {
		if (zif_troffs(a, i) != zif_troffs(b, i)) {
			return ::testing::AssertionFailure() << "offset after transition " << i;
		}
	}
	for (size_t i = 0; i < n; i++) {
		const int64_t at = a->trs[i];
		// One second before, at and after each transition, where an off-by-one in the lookup would
		// show.
		for (int64_t t : {at - 1, at, at + 1}) {
			const zrng_t ra = zif_find_zrng(a, t);
			const zrng_t rb = zif_find_zrng(b, t);
			if (ra.prev != rb.prev || ra.next != rb.next || ra.offs != rb.offs || ra.trno != rb.trno ||
			    zif_find_trans(a, t) != zif_find_trans(b, t) || zif_local_time(a, t) != zif_local_time(b, t) ||
			    zif_utc_time(a, t) != zif_utc_time(b, t)) {
				return ::testing::AssertionFailure() << "at " << t;
			}
		}
	}
	return ::testing::AssertionSuccess();
}

// ------------------------------------------------------ the system's zones

TEST(TzbundleSystem, EveryZoneReadsAsItsFile)
{
	const std::vector<entry> zones = system_zones();
	// Fewer zones would mean the system's zoneinfo is missing or tiny, and the test would prove
	// little.
	ASSERT_GT(zones.size(), 300U);
	Scratch s;
	// The trailing final part must not disturb any lookup.
	const std::string bundle = s.put("tzdata", make_bundle(zones, "final part"));
	for (const entry &z : zones) {
		zone_ptr from_bundle(tzraw::open_bundled(bundle.c_str(), z.name.c_str()));
		zone_ptr from_file(zif_open((zoneinfo + "/" + z.name).c_str()));
		EXPECT_TRUE(same_zone(from_bundle.z, from_file.z)) << z.name;
	}
	// A name absent from the index gives no zone.
	zone_ptr none(tzraw::open_bundled(bundle.c_str(), "Mars/Olympus"));
	EXPECT_EQ(none.z, nullptr);
}

// -------------------------------------------------- cut and corrupt bundles

class TzbundleBad : public ::testing::Test {
protected:
	// Three real zones; a missing or non-TZif file stops the fixture before any test runs.
	void SetUp() override
	{
		for (const char *name : {"Europe/Berlin", "America/New_York", "Asia/Tokyo"}) {
			zones_.push_back({name, slurp(zoneinfo + "/" + name)});
			ASSERT_EQ(zones_.back().data.compare(0, 4, "TZif"), 0) << name;
		}
		good_ = make_bundle(zones_, "final");
	}

	// Copies the bundle into a buffer of exactly its size. When a zone is found, its span must lie
	// wholly inside that buffer.
	static tzbundle::status find(const std::string &b, const char *name)
	{
		const unsigned char *zone = nullptr;
		size_t size = 0;
		// An exact-size copy, so that the sanitizer sees a read past the end.
		std::vector<unsigned char> bytes(b.begin(), b.end());
		const tzbundle::status st = tzbundle::find(bytes.data(), bytes.size(), name, &zone, &size);
		if (st == tzbundle::status::found) {
			EXPECT_GE(zone, bytes.data());
			EXPECT_LE(zone + size, bytes.data() + bytes.size());
		}
		return st;
	}

	// Every zone of B is refused, both by the lookup and through a file.
	void refused(const std::string &b, const std::string &what)
	{
		const std::string path = scratch_.put("tzdata", b);
		for (const entry &z : zones_) {
			EXPECT_EQ(find(b, z.name.c_str()), tzbundle::status::damaged) << what << ": " << z.name;
			zone_ptr zone(tzraw::open_bundled(path.c_str(), z.name.c_str()));
			EXPECT_EQ(zone.z, nullptr) << what << ": " << z.name;
		}
	}

	Scratch scratch_;
	std::vector<entry> zones_;
	std::string good_;
};

// Neither a prefix of a name, a name with a trailing slash, a name longer than the field nor a
// lookup in an empty bundle finds anything.
TEST_F(TzbundleBad, TheSoundBundleFindsEveryZone)
{
	for (const entry &z : zones_) {
		EXPECT_EQ(find(good_, z.name.c_str()), tzbundle::status::found) << z.name;
	}
	EXPECT_EQ(find(good_, "Europe/Paris"), tzbundle::status::absent);
	EXPECT_EQ(find(good_, "Europe"), tzbundle::status::absent);
	EXPECT_EQ(find(good_, "Europe/Berlin/"), tzbundle::status::absent);
	EXPECT_EQ(find(good_, std::string(60, 'x').c_str()), tzbundle::status::absent);
	EXPECT_EQ(find(make_bundle({}), "Europe/Berlin"), tzbundle::status::absent);
}

TEST_F(TzbundleBad, EveryCutLengthIsRefused)
{
	// The final part has no length of its own: a cut inside it leaves
	// every zone whole.
	const size_t final = good_.size() - 5;
	// The header's final offset equals good_.size() - 5, the five characters of "final". Any cut
	// at or past it still holds every zone, and any shorter cut is damaged.
	for (size_t n = 0; n < good_.size(); n++) {
		const std::string cut = good_.substr(0, n);
		const auto want = n < final ? tzbundle::status::damaged : tzbundle::status::found;
		for (const entry &z : zones_) {
			ASSERT_EQ(find(cut, z.name.c_str()), want) << "cut at " << n;
		}
	}
	// Through a file, at the edges of each part.
	const size_t data = tzbundle::header_size + zones_.size() * tzbundle::entry_size;
	for (size_t n : {(size_t)1, (size_t)11, (size_t)12, (size_t)23, (size_t)24, (size_t)24 + 51, data - 1, data,
			 data + 44, final - 1}) {
		refused(good_.substr(0, n), "cut at " + std::to_string(n));
	}
}

TEST_F(TzbundleBad, CorruptedBundlesAreRefused)
{
	const size_t index = tzbundle::header_size;
	const size_t data = index + zones_.size() * tzbundle::entry_size;
	const size_t final = good_.size() - 5;
	// Byte position of word 0 (the offset, at 40) or word 1 (the length, at 44) of entry I.
	auto entry_word = [&](size_t i, size_t word) { return index + i * tzbundle::entry_size + 40 + 4 * word; };
	const struct {
		const char *what;
		std::function<void(std::string &)> corrupt;
	} cases[] = {
		{"another magic", [](std::string &b) { b[0] = 'T'; }},
		{"a version without its NUL", [](std::string &b) { b[11] = 'x'; }},
		{"index beyond the file", [&](std::string &b) { put32(b, 12, (uint32_t)b.size() + 52); }},
		{"index inside the header", [&](std::string &b) { put32(b, 12, 12); }},
		{"index after the data", [&](std::string &b) { put32(b, 12, (uint32_t)data + 52); }},
		{"data beyond the file", [&](std::string &b) { put32(b, 16, (uint32_t)b.size() + 52 * 4); }},
		{"data offset at the top", [&](std::string &b) { put32(b, 16, 0xFFFFFFFF); }},
		{"final part beyond the file", [&](std::string &b) { put32(b, 20, (uint32_t)b.size() + 1); }},
		{"final part before the data", [&](std::string &b) { put32(b, 20, (uint32_t)data - 1); }},
		{"index of part of an entry", [&](std::string &b) { put32(b, 12, (uint32_t)index + 1); }},
		{"an entry beyond the data", [&](std::string &b) { put32(b, entry_word(2, 0), (uint32_t)(final - data)); }},
		{"an entry's length beyond the data",
		 [&](std::string &b) { put32(b, entry_word(2, 1), (uint32_t)(final - data) + 1); }},
		{"an entry's end past 2^32",
		 [&](std::string &b) {
			 // 0xFFFFFFF0 + 0x20 is 0x100000010, which wraps to 0x10 in 32 bits and would pass a
			 // 32-bit end check.
			 put32(b, entry_word(0, 0), 0xFFFFFFF0);
			 put32(b, entry_word(0, 1), 0x20);
		 }},
		{"overlapping entries",
		 [&](std::string &b) { put32(b, entry_word(1, 0), (uint32_t)zones_[0].data.size() - 1); }},
		{"one entry inside another", [&](std::string &b) { put32(b, entry_word(1, 0), 1); put32(b, entry_word(1, 1), 10); }},
		{"a name without NUL", [&](std::string &b) { b.replace(index + 52, 40, std::string(40, 'A')); }},
		{"an empty name", [&](std::string &b) { b[index + 2 * 52] = '\0'; }},
	};
	for (const auto &c : cases) {
		// Each corruption starts from a fresh copy of the sound bundle.
		std::string b = good_;
		c.corrupt(b);
		refused(b, c.what);
	}
}

TEST_F(TzbundleBad, ZonesThatAreNotTzifAreRefused)
{
	// The index stays sound while three zones are bad: plain text, TZif cut to 60 bytes, and an
	// empty zone. Berlin must still open, so one bad zone refuses only itself.
	std::vector<entry> zones = zones_;
	zones[1].data = "not a zone";
	zones[2].data = zones[2].data.substr(0, 60);
	zones.push_back({"Empty/Zone", ""});
	const std::string path = scratch_.put("tzdata", make_bundle(zones));
	zone_ptr ok(tzraw::open_bundled(path.c_str(), "Europe/Berlin"));
	EXPECT_NE(ok.z, nullptr);
	for (const char *name : {"America/New_York", "Asia/Tokyo", "Empty/Zone"}) {
		zone_ptr z(tzraw::open_bundled(path.c_str(), name));
		EXPECT_EQ(z.z, nullptr) << name;
	}
}

TEST_F(TzbundleBad, OnlyRegularFilesAreBundles)
{
	// A missing path, a directory, a FIFO and an empty file: none maps as a bundle, and none
	// yields a zone.
	const std::string missing = scratch_.path("missing");
	const std::string dir = scratch_.path("dir");
	fs::create_directories(dir);
	const std::string fifo = scratch_.path("fifo");
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	const std::string empty = scratch_.put("empty", "");
	for (const std::string &p : {missing, dir, fifo, empty}) {
		tzbundle::mapping m;
		EXPECT_FALSE(tzbundle::map_file(p.c_str(), &m)) << p;
		zone_ptr z(tzraw::open_bundled(p.c_str(), "Europe/Berlin"));
		EXPECT_EQ(z.z, nullptr) << p;
	}
}

// -------------------------------------------------------- the search order

// TZDIR set to a directory for the life of one test.
class TzbundleTzdir : public ::testing::Test {
protected:
	// TZDIR points at the scratch zones directory for this test, and TearDown puts back the old
	// value or its absence.
	void SetUp() override
	{
		const char *old = std::getenv("TZDIR");
		had_ = old != nullptr;
		old_ = had_ ? old : "";
		setenv("TZDIR", scratch_.path("zones").c_str(), 1);
		// Two zones that answer differently, to tell which source a lookup used.
		berlin_ = slurp(zoneinfo + "/Europe/Berlin");
		york_ = slurp(zoneinfo + "/America/New_York");
	}
	void TearDown() override
	{
		if (had_) {
			setenv("TZDIR", old_.c_str(), 1);
		} else {
			unsetenv("TZDIR");
		}
	}

	Scratch scratch_;
	bool had_ = false;
	std::string old_;
	std::string berlin_, york_;
};

TEST_F(TzbundleTzdir, TheBundleComesBeforeTheDirectoryInAndroidBuilds)
{
	// The bundle and the directory overlap on purpose: Test/Both is in both with different zones,
	// Test/Bundled is only in the bundle, Test/File only in the directory, and Test/Bad is junk in
	// the bundle but sound in the directory.
	scratch_.put("zones/tzdata", make_bundle({{"Test/Both", berlin_}, {"Test/Bundled", berlin_}, {"Test/Bad", "junk"}}));
	scratch_.put("zones/Test/Both", york_);
	scratch_.put("zones/Test/File", york_);
	scratch_.put("zones/Test/Bad", york_);
	zone_ptr berlin(zif_open((zoneinfo + "/Europe/Berlin").c_str()));
	zone_ptr york(zif_open((zoneinfo + "/America/New_York").c_str()));
	// Without bundle reading the bundle is ignored, and every name comes from the directory alone.
	const bool android = tzraw::reads_bundles;

	zone_ptr both(zif_open("Test/Both"));
	EXPECT_TRUE(same_zone(both.z, android ? berlin.z : york.z));
	zone_ptr bundled(zif_open("Test/Bundled"));
	if (android) {
		EXPECT_TRUE(same_zone(bundled.z, berlin.z));
	} else {
		EXPECT_EQ(bundled.z, nullptr);
	}
	// A zone the bundle lacks comes from the directory.
	zone_ptr file(zif_open("Test/File"));
	EXPECT_TRUE(same_zone(file.z, york.z));
	// The bundle has the name but no zone under it: refused, not taken
	// from the directory.
	zone_ptr bad(zif_open("Test/Bad"));
	if (android) {
		EXPECT_EQ(bad.z, nullptr);
	} else {
		EXPECT_TRUE(same_zone(bad.z, york.z));
	}
}

TEST_F(TzbundleTzdir, ADamagedBundleLeavesTheDirectory)
{
	// Pushing the final offset one past the end damages the whole bundle, so even Android builds
	// must fall back to the directory's zone.
	std::string b = make_bundle({{"Test/Both", berlin_}});
	put32(b, 20, (uint32_t)b.size() + 1);
	scratch_.put("zones/tzdata", b);
	scratch_.put("zones/Test/Both", york_);
	zone_ptr york(zif_open((zoneinfo + "/America/New_York").c_str()));
	zone_ptr both(zif_open("Test/Both"));
	EXPECT_TRUE(same_zone(both.z, york.z));
}

} // namespace
