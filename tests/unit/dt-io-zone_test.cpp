// Zone texts resolved by name and through compiled zone maps: the
// caches, the map search path and its message, and hostile ones.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <kalvo/dt-io-zone.h>
#include <kalvo/zonedex.h>

#include "dt-io-zone-internal.h"
#include "kalvo-config.h"
#include "zdump-view.h"

const char *prog = "test";

namespace {

namespace fs = std::filesystem;

const std::string zoneinfo = "/usr/share/zoneinfo";

std::string missing(const std::string &map)
{
	return "test: Cannot find `" + map + ".zdxcc' in the zonedexs search path\n"
	       "Set ZONEDEX_DIR environment variable to where .zdxcc files reside\n";
}

size_t open_fds()
{
	size_t n = 0;
	for ([[maybe_unused]] const auto &e : fs::directory_iterator("/proc/self/fd")) {
		n++;
	}
	return n;
}

size_t entries(alist_t *list)
{
	size_t n = 0;
	while (alist_next(list).key != nullptr) {
		n++;
	}
	return n;
}

// A directory of maps: "cities" compiled by zonedex from a text map, "ex"
// written byte for byte, and odd things named like maps. ZONEDEX_DIR points
// at it for each test and is restored after.
class ZoneMaps : public testing::Test {
protected:
	static void SetUpTestSuite()
	{
		char tmpl[] = "/tmp/dt-io-zone-test-XXXXXX";
		dir_ = mkdtemp(tmpl);
		spit(dir_ + "/cities.txt", "ber\tEurope/Berlin\nkol\tAsia/Kolkata\nnyc\tAmerica/New_York\n"
					   "nowhere\tNo/Such_Zone\nutc\tUTC\n");
		const std::string out = output_of({ZONEDEX, "cc", "-o", dir_ + "/cities.zdxcc", dir_ + "/cities.txt"}, true);
		ASSERT_TRUE(fs::exists(dir_ + "/cities.zdxcc")) << out;
		// AB and ABCD to Europe/Berlin, ABCDE to Asia/Tokyo
		const std::string ex("ZDx1\0\0\0\x1c\0\0\0\0\0\0\0\0"
				     "Europe/Berlin\0Asia/Tokyo\0\0\0\0"
				     "AB\0\0\0\0\0\0"
				     "ABCD\0\0\0\0"
				     "ABCDE\0\0\0\0\0\x0e\0",
				     72);
		spit(dir_ + "/ex.zdxcc", ex);
		fs::create_directory(dir_ + "/dir.zdxcc");
		ASSERT_EQ(mkfifo((dir_ + "/fifo.zdxcc").c_str(), 0600), 0);
		ASSERT_EQ(mkfifo((dir_ + "/fifo").c_str(), 0600), 0);
		spit(dir_ + "/short.zdxcc", "ZDx1");
		fs::create_directory(dir_ + "/sub");
		fs::copy_file(dir_ + "/ex.zdxcc", dir_ + "/sub/inner.zdxcc");
	}
	static void TearDownTestSuite() { fs::remove_all(dir_); }

	void SetUp() override
	{
		const char *old = std::getenv("ZONEDEX_DIR");
		had_env_ = old != nullptr;
		old_env_ = had_env_ ? old : "";
		setenv("ZONEDEX_DIR", dir_.c_str(), 1);
		fds_ = open_fds();
	}
	void TearDown() override
	{
		dt_io_clear_zones();
		EXPECT_EQ(open_fds(), fds_) << "a map stayed open";
		if (had_env_) {
			setenv("ZONEDEX_DIR", old_env_.c_str(), 1);
		} else {
			unsetenv("ZONEDEX_DIR");
		}
	}

	// dt_io_zone(SPEC) and what it printed.
	static zif_t resolve(const std::string &spec, std::string *said)
	{
		testing::internal::CaptureStderr();
		zif_t z = dt_io_zone(spec.c_str());
		*said = testing::internal::GetCapturedStderr();
		return z;
	}

	static std::string dir_;
	bool had_env_ = false;
	std::string old_env_;
	size_t fds_ = 0;
};

std::string ZoneMaps::dir_;

TEST_F(ZoneMaps, SameSpecSameHandleClosedOnce)
{
	const std::string specs[] = {"Europe/Berlin", "UTC", "TAI", zoneinfo + "/Asia/Kolkata", "cities:nyc", "ex:ABCDE"};
	std::vector<zif_t> handles;
	for (const std::string &spec : specs) {
		zif_t z = dt_io_zone(spec.c_str());
		ASSERT_NE(z, nullptr) << spec;
		EXPECT_EQ(dt_io_zone(spec.c_str()), z) << spec;
		handles.push_back(z);
	}
	// one entry per zone name and per map
	EXPECT_EQ(entries(&zones), std::size(specs));
	EXPECT_EQ(entries(&zonedexs), 2U);
	EXPECT_EQ(open_fds(), fds_ + 2U);
	// a map's code and the zone's own name share the zone
	EXPECT_EQ(dt_io_zone("America/New_York"), handles[4]);
	EXPECT_EQ(dt_io_zone("Asia/Tokyo"), handles[5]);
	EXPECT_EQ(dt_io_zone("cities:utc"), handles[1]);
	EXPECT_EQ(entries(&zones), std::size(specs));

	// keys are copies: the caller's text may change afterwards
	std::string spec = "Europe/Berlin";
	zif_t z = dt_io_zone(spec.c_str());
	spec.assign("Europe/Paris!");
	EXPECT_EQ(dt_io_zone("Europe/Berlin"), z);

	dt_io_clear_zones();
	EXPECT_EQ(zones.data, nullptr);
	EXPECT_EQ(zonedexs.data, nullptr);
	EXPECT_EQ(open_fds(), fds_);
	// the caches work again afterwards
	z = dt_io_zone("cities:ber");
	ASSERT_NE(z, nullptr);
	EXPECT_EQ(dt_io_zone("Europe/Berlin"), z);
	EXPECT_EQ(zif_local_time(z, 0), 3600);
}

TEST_F(ZoneMaps, CodesOfMaps)
{
	struct row {
		const char *spec;
		const char *zone;	// what it resolves to, or null
	};
	const row rows[] = {
		{"ex:AB", "Europe/Berlin"},
		{"ex:ABCD", "Europe/Berlin"},	// no padding after the code
		{"ex:ABCDE", "Asia/Tokyo"},
		{"ex:ABC", nullptr},		// a prefix of codes only
		{"ex:ABCDEF", nullptr},
		{"ex:", nullptr},		// an empty code
		{"ex:AB:CD", nullptr},		// the code is everything after the first ":"
		{"cities:kol", "Asia/Kolkata"},
		{"cities:nowhere", nullptr},	// mapped to a zone that does not exist
		{"cities:Ber", nullptr},
	};
	for (const row &r : rows) {
		std::string said;
		zif_t z = resolve(r.spec, &said);
		EXPECT_EQ(said, "") << r.spec;
		if (r.zone == nullptr) {
			EXPECT_EQ(z, nullptr) << r.spec;
		} else {
			EXPECT_NE(z, nullptr) << r.spec;
			EXPECT_EQ(z, dt_io_zone(r.zone)) << r.spec;
		}
	}
}

TEST_F(ZoneMaps, MapsThatCannotBeFound)
{
	const std::string long_map(5000, 'm');
	struct row {
		std::string spec;
		std::string map;	// as the message names it
	};
	const row rows[] = {
		{"foo:bar", "foo"},
		{":bar", ""},
		{":", ""},
		{"dir:x", "dir"},		// a directory
		{"fifo:x", "fifo"},		// a FIFO: refused, not waited on
		{"short:x", "short"},		// shorter than a header
		{"sub/inner:AB", "sub/inner"},	// maps are files of the directory itself
		{"../" + fs::path(dir_).filename().string() + "/ex:AB", "../" + fs::path(dir_).filename().string() + "/ex"},
		{long_map + ":x", long_map.substr(0, 4095)},
	};
	for (const row &r : rows) {
		std::string said;
		EXPECT_EQ(resolve(r.spec, &said), nullptr) << r.spec.substr(0, 40);
		EXPECT_EQ(said, missing(r.map)) << r.spec.substr(0, 40);
	}
	// nothing failed is cached: the message comes again
	std::string said;
	EXPECT_EQ(resolve("foo:bar", &said), nullptr);
	EXPECT_EQ(said, missing("foo"));
	EXPECT_EQ(entries(&zonedexs), 0U);
}

TEST_F(ZoneMaps, SearchPath)
{
	std::string said;
	// unset or empty: the built-in directory, where no such map is
	for (const char *env : {static_cast<const char *>(nullptr), ""}) {
		if (env == nullptr) {
			unsetenv("ZONEDEX_DIR");
		} else {
			setenv("ZONEDEX_DIR", env, 1);
		}
		const std::string map = "no-such-map-" + std::to_string(getpid());
		ASSERT_FALSE(fs::exists(std::string(KALVO_ZONEMAP_DIR) + "/" + map + ".zdxcc"));
		EXPECT_EQ(resolve(map + ":x", &said), nullptr);
		EXPECT_EQ(said, missing(map));
	}

	// the path buffer holds 4096 bytes: a directory padded with slashes to
	// fill it exactly still works, one byte more does not
	const std::string exact = dir_ + std::string(4096 - dir_.size() - 1 - 2 - 7, '/');
	setenv("ZONEDEX_DIR", exact.c_str(), 1);
	EXPECT_NE(resolve("ex:AB", &said), nullptr);
	EXPECT_EQ(said, "");
	dt_io_clear_zones();
	setenv("ZONEDEX_DIR", (exact + "/").c_str(), 1);
	EXPECT_EQ(resolve("ex:AB", &said), nullptr);
	EXPECT_EQ(said, missing("ex"));

	// a directory longer than the buffer
	setenv("ZONEDEX_DIR", (dir_ + std::string(10000, '/')).c_str(), 1);
	EXPECT_EQ(resolve("ex:AB", &said), nullptr);
	EXPECT_EQ(said, missing("ex"));

	// a map found once stays: the search path no longer matters
	setenv("ZONEDEX_DIR", dir_.c_str(), 1);
	zif_t z = resolve("ex:AB", &said);
	ASSERT_NE(z, nullptr);
	setenv("ZONEDEX_DIR", "/nonexistent", 1);
	EXPECT_EQ(resolve("ex:ABCDE", &said), dt_io_zone("Asia/Tokyo"));
	EXPECT_EQ(said, "");
}

TEST_F(ZoneMaps, ZoneNamesThatDoNotOpen)
{
	const std::string names[] = {"", "/", "Europe", zoneinfo, dir_ + "/fifo", dir_ + "/cities.zdxcc",
				     "No/Such_Zone", std::string(5000, 'x'), "utc"};
	for (const std::string &name : names) {
		std::string said;
		EXPECT_EQ(resolve(name, &said), nullptr) << name.substr(0, 40);
		EXPECT_EQ(said, "") << name.substr(0, 40);
	}
	EXPECT_EQ(dt_io_zone(nullptr), nullptr);
	EXPECT_EQ(entries(&zones), 0U);
}

// A zone given on a command line: what opens gives 0 and its handle, what
// does not is reported after whatever the map lookup said.
TEST_F(ZoneMaps, ZoneArguments)
{
	struct row {
		const char *spec;
		int result;
		std::string said;
	};
	const row rows[] = {
		{nullptr, 0, ""},
		{"Europe/Berlin", 0, ""},
		{"ex:AB", 0, ""},
		{"Europe/Berln", -1, "test: cannot open zone `Europe/Berln'\n"},
		{"", -1, "test: cannot open zone `'\n"},
		{"ex:NOPE", -1, "test: cannot open zone `ex:NOPE'\n"},
		{"foo:bar", -1, missing("foo") + "test: cannot open zone `foo:bar'\n"},
	};
	for (const row &r : rows) {
		zif_t z = reinterpret_cast<zif_t>(1);
		testing::internal::CaptureStderr();
		int result = dt_io_zone_arg(r.spec, &z);
		std::string said = testing::internal::GetCapturedStderr();
		const char *what = r.spec != nullptr ? r.spec : "(null)";
		EXPECT_EQ(result, r.result) << what;
		EXPECT_EQ(said, r.said) << what;
		EXPECT_EQ(z, r.spec != nullptr && r.result == 0 ? dt_io_zone(r.spec) : nullptr) << what;
	}
}

} // namespace
