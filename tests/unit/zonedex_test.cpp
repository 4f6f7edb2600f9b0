// Compiled zone maps: opening, the handle, record walks and look-ups, and
// refusal of files that are not maps or would lead a reader astray.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <kalvo/zonedex.h>
#include "zonedex-internal.h"

namespace {

using bytes = std::string;

bytes be32(uint32_t v)
{
	return bytes{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
		     static_cast<char>(v)};
}

// A map laid out by hand: the pool of NAMES (each NUL-terminated, padded to
// a multiple of 4), then one record per (code, pool offset).
bytes make_map(const std::vector<std::string> &names, const std::vector<std::pair<std::string, uint32_t>> &recs)
{
	bytes pool;
	for (const auto &n : names) {
		pool += n + '\0';
	}
	pool.resize((pool.size() + 3) / 4 * 4, '\0');
	bytes map = "ZDx1" + be32(static_cast<uint32_t>(pool.size())) + bytes(8, '\0') + pool;
	for (const auto &[code, offs] : recs) {
		bytes c = code;
		c.resize((code.size() + 3) / 4 * 4, '\0');
		map += c + be32(offs << 8);
	}
	return map;
}

// The map of three codes, two of them sharing a zone name.
const bytes example = make_map({"Europe/Berlin", "Asia/Tokyo"}, {{"AB", 0}, {"ABCD", 0}, {"ABCDE", 14}});

std::vector<std::string> open_descriptors()
{
	std::vector<std::string> fds;
	DIR *d = opendir("/proc/self/fd");
	for (dirent *e; d != nullptr && (e = readdir(d)) != nullptr;) {
		if (e->d_name[0] != '.') {
			fds.push_back(e->d_name);
		}
	}
	if (d != nullptr) {
		closedir(d);
	}
	return fds;
}

std::string read_text(const char *path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream s;
	s << in.rdbuf();
	return s.str();
}

class Zonedex : public ::testing::Test {
protected:
	void SetUp() override
	{
		char tmpl[] = "/tmp/kalvo-zonedex-XXXXXX";
		ASSERT_NE(mkdtemp(tmpl), nullptr);
		dir = tmpl;
	}
	void TearDown() override
	{
		for (const auto &f : files) {
			unlink(f.c_str());
		}
		rmdir(dir.c_str());
	}
	std::string write(const bytes &content, const char *name = "map.zdx")
	{
		std::string path = dir + "/" + name;
		std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
		if (files.empty() || files.back() != path) {
			files.push_back(path);
		}
		return path;
	}
	// Whether any mapping of the process still shows PATH.
	static bool mapped(const std::string &path)
	{
		return read_text("/proc/self/maps").find(path) != std::string::npos;
	}

	std::string dir;
	std::vector<std::string> files;
};

// Every record a walk reaches, as "code=zone"; each string must end inside
// the map.
std::vector<std::string> walk(zdx_t z)
{
	const char *lo = reinterpret_cast<const char *>(z);
	const char *hi = lo + z->size;
	std::vector<std::string> out;
	zdx_iter_t it{};
	while (zdx_next(z, &it)) {
		EXPECT_TRUE(it.code >= lo && it.code + std::strlen(it.code) < hi);
		EXPECT_TRUE(it.zone >= lo + 16 && it.zone + std::strlen(it.zone) < lo + 16 + z->pool);
		out.push_back(std::string(it.code) + "=" + it.zone);
	}
	return out;
}

TEST_F(Zonedex, ExampleMapWalksAndFinds)
{
	ASSERT_EQ(example.size(), 72U);
	zdx_t z = zdx_open(write(example).c_str());
	ASSERT_NE(z, nullptr);
	EXPECT_EQ(walk(z), (std::vector<std::string>{"AB=Europe/Berlin", "ABCD=Europe/Berlin", "ABCDE=Asia/Tokyo"}));
	struct {
		const char *code;
		const char *zone;
	} cases[] = {
		{"AB", "Europe/Berlin"}, {"ABCD", "Europe/Berlin"}, {"ABCDE", "Asia/Tokyo"},
		{"A", nullptr},          {"ABC", nullptr},          {"ABCDEF", nullptr},
		{"", nullptr},           {"ab", nullptr},           {"Europe/Berlin", nullptr},
	};
	for (const auto &c : cases) {
		const char *zone = zdx_find(z, c.code);
		if (c.zone == nullptr) {
			EXPECT_EQ(zone, nullptr) << c.code;
		} else {
			ASSERT_NE(zone, nullptr) << c.code;
			EXPECT_STREQ(zone, c.zone) << c.code;
		}
	}
	// Codes sharing a zone name share its pool entry.
	EXPECT_EQ(zdx_find(z, "AB"), zdx_find(z, "ABCD"));
	EXPECT_EQ(zdx_find(z, "AB"), reinterpret_cast<const char *>(z) + 16);
	zdx_close(z);
}

TEST_F(Zonedex, HandleIsTheRewrittenHeaderOfAPrivateImage)
{
	std::string path = write(example);
	zdx_t z = zdx_open(path.c_str());
	ASSERT_NE(z, nullptr);
	EXPECT_EQ(std::memcmp(z->magic, "ZDx1", 4), 0);
	EXPECT_EQ(z->pool, 28U);
	EXPECT_EQ(z->size, 72U);
	EXPECT_GE(fcntl(z->fd, F_GETFD), 0);
	struct stat by_fd, by_name;
	ASSERT_EQ(fstat(z->fd, &by_fd), 0);
	ASSERT_EQ(stat(path.c_str(), &by_name), 0);
	EXPECT_EQ(by_fd.st_ino, by_name.st_ino);
	// The file keeps its own bytes, and opens again while the first
	// handle is live.
	EXPECT_EQ(read_text(path.c_str()), example);
	zdx_t again = zdx_open(path.c_str());
	ASSERT_NE(again, nullptr);
	EXPECT_NE(again->fd, z->fd);
	zdx_close(again);
	zdx_close(z);
	EXPECT_EQ(read_text(path.c_str()), example);
}

TEST_F(Zonedex, RecordSizesFollowCodeLengths)
{
	// Codes of 1, 3, 4, 5 and 8 bytes take 8, 8, 8, 12 and 12 bytes; the
	// 4- and 8-byte codes end at the name word's first byte.
	bytes map = make_map({"UTC"}, {{"a", 0}, {"abc", 0}, {"abcd", 0}, {"abcde", 0}, {"abcdefgh", 0}});
	ASSERT_EQ(map.size(), 16U + 4U + 48U);
	zdx_t z = zdx_open(write(map).c_str());
	ASSERT_NE(z, nullptr);
	std::vector<size_t> ends;
	zdx_iter_t it{};
	while (zdx_next(z, &it)) {
		ends.push_back(it.next);
	}
	EXPECT_EQ(ends, (std::vector<size_t>{28, 36, 44, 56, 68}));
	EXPECT_EQ(walk(z), (std::vector<std::string>{"a=UTC", "abc=UTC", "abcd=UTC", "abcde=UTC", "abcdefgh=UTC"}));
	EXPECT_STREQ(zdx_find(z, "abcd"), "UTC");
	EXPECT_EQ(zdx_find(z, "abcdx"), nullptr);
	zdx_close(z);
}

TEST_F(Zonedex, EmptyMapHasNoRecords)
{
	zdx_t z = zdx_open(write(bytes("ZDx1") + bytes(12, '\0')).c_str());
	ASSERT_NE(z, nullptr);
	EXPECT_TRUE(walk(z).empty());
	EXPECT_EQ(zdx_find(z, "AB"), nullptr);
	EXPECT_EQ(zdx_find(z, ""), nullptr);
	zdx_close(z);
}

TEST_F(Zonedex, LongestCodeAndWideOffsets)
{
	// A 255-byte code, and a zone name beyond 65,535 bytes into the pool:
	// readers take all 24 bits of the offset (a 3-byte code, so the
	// word's non-zero first byte does not end a code).
	std::string code(255, 'c');
	std::string filler(70000, 'f');
	bytes map = make_map({filler, "Far/Away"}, {{code, 0}, {"far", 70001}});
	zdx_t z = zdx_open(write(map).c_str());
	ASSERT_NE(z, nullptr);
	ASSERT_NE(zdx_find(z, code.c_str()), nullptr);
	EXPECT_EQ(std::strlen(zdx_find(z, code.c_str())), filler.size());
	ASSERT_NE(zdx_find(z, "far"), nullptr);
	EXPECT_STREQ(zdx_find(z, "far"), "Far/Away");
	zdx_close(z);
}

TEST_F(Zonedex, NotMapsAreRefused)
{
	bytes header_only = "ZDx1" + be32(0) + bytes(8, '\0');
	struct {
		const char *what;
		bytes content;
	} cases[] = {
		{"empty file", ""},
		{"15 bytes", header_only.substr(0, 15)},
		{"20 bytes of text", "Europe/Berlin\tBER\n\n\n\n"},
		{"wrong magic", "ZDx2" + example.substr(4)},
		{"lower-case magic", "zdx1" + example.substr(4)},
		{"a TZif file's start", "TZif2" + bytes(60, '\0')},
		{"pool larger than the file", "ZDx1" + be32(1000) + bytes(8, '\0') + bytes(16, 'x')},
		{"pool size near 2^32", "ZDx1" + be32(0xFFFFFFF0U) + bytes(8, '\0') + "AB\0\0" + be32(0)},
		{"pool just past the end", example.substr(0, 4) + be32(57) + example.substr(8)},
		{"name offset at the pool's end", make_map({"UTC"}, {{"AB", 4}})},
		{"name offset far outside", make_map({"UTC"}, {{"AB", 0xFFFFFF}})},
		{"name without NUL in the pool", "ZDx1" + be32(4) + bytes(8, '\0') + "UTCX" + "AB\0\0" + be32(0)},
		{"record cut in its name word", example.substr(0, 70)},
		{"record cut after its code", example.substr(0, 68)},
		{"code running to the end", example + "ABCDEFG"},
		{"empty code", make_map({"UTC"}, {{"AB", 0}}) + bytes(8, '\0')},
		{"code of 256 bytes", make_map({"UTC"}, {{std::string(256, 'c'), 0}})},
	};
	auto before = open_descriptors();
	for (const auto &c : cases) {
		std::string path = write(c.content);
		zdx_t z = zdx_open(path.c_str());
		EXPECT_EQ(z, nullptr) << c.what;
		if (z != nullptr) {
			zdx_close(z);
		}
		EXPECT_FALSE(mapped(path)) << c.what;
	}
	EXPECT_EQ(open_descriptors(), before);
}

TEST_F(Zonedex, EveryCutOfAMapIsRefusedOrReadInside)
{
	// Cutting the example at a record boundary leaves a shorter valid map;
	// any other cut past the header is refused.
	auto before = open_descriptors();
	for (size_t n = 0; n <= example.size(); n++) {
		zdx_t z = zdx_open(write(example.substr(0, n)).c_str());
		bool boundary = n == 44 || n == 52 || n == 60 || n == 72;
		EXPECT_EQ(z != nullptr, boundary) << n;
		if (z != nullptr) {
			EXPECT_EQ(walk(z).size(), n == 72 ? 3U : (n - 44) / 8) << n;
			zdx_close(z);
		}
	}
	EXPECT_EQ(open_descriptors(), before);
}

TEST_F(Zonedex, CorruptedBytesNeverLeadOutside)
{
	// Every single-byte change of the example, to a handful of values:
	// what still opens is walked and searched inside its image.
	const unsigned char probes[] = {0x00, 0x01, 0x04, 0x0E, 0x1C, 0x41, 0x7F, 0x80, 0xFF};
	auto before = open_descriptors();
	for (size_t at = 4; at < example.size(); at++) {
		for (unsigned char v : probes) {
			bytes map = example;
			map[at] = static_cast<char>(v);
			zdx_t z = zdx_open(write(map).c_str());
			if (z == nullptr) {
				continue;
			}
			auto recs = walk(z);
			for (const char *code : {"AB", "ABCD", "ABCDE", "A", ""}) {
				const char *zone = zdx_find(z, code);
				const char *lo = reinterpret_cast<const char *>(z);
				if (zone != nullptr) {
					EXPECT_TRUE(zone >= lo + 16 && zone + std::strlen(zone) < lo + 16 + z->pool)
						<< at << " " << int{v};
				}
			}
			zdx_close(z);
		}
	}
	EXPECT_EQ(open_descriptors(), before);
}

TEST_F(Zonedex, OnlyRegularFilesOpen)
{
	std::string fifo = dir + "/fifo";
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	files.push_back(fifo);
	auto before = open_descriptors();
	// Neither blocks nor opens: a FIFO without a writer, a directory, a
	// missing file, a character device, no name at all.
	for (const char *path : {fifo.c_str(), dir.c_str(), "/nonexistent/map.zdx", "/dev/null", "", (const char *)nullptr}) {
		EXPECT_EQ(zdx_open(path), nullptr) << (path != nullptr ? path : "(null)");
	}
	EXPECT_EQ(open_descriptors(), before);
}

TEST_F(Zonedex, CloseReleasesDescriptorAndMapping)
{
	std::string path = write(example);
	auto before = open_descriptors();
	for (int i = 0; i < 50; i++) {
		zdx_t z = zdx_open(path.c_str());
		ASSERT_NE(z, nullptr);
		EXPECT_TRUE(mapped(path));
		zdx_close(z);
	}
	EXPECT_FALSE(mapped(path));
	EXPECT_EQ(open_descriptors(), before);
	zdx_close(nullptr);
	EXPECT_EQ(zdx_find(nullptr, "AB"), nullptr);
	zdx_iter_t it{};
	EXPECT_EQ(zdx_next(nullptr, &it), 0);
}

TEST_F(Zonedex, WalkStartsOverAfterItsEnd)
{
	zdx_t z = zdx_open(write(example).c_str());
	ASSERT_NE(z, nullptr);
	zdx_iter_t it{};
	int n = 0;
	while (zdx_next(z, &it)) {
		n++;
	}
	EXPECT_EQ(n, 3);
	ASSERT_EQ(zdx_next(z, &it), 1);
	EXPECT_STREQ(it.code, "AB");
	zdx_close(z);
}

} // namespace
