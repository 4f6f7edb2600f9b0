// Fuzz target: the zone bundle reader, on the bytes of a bundle.
//
// Input: the bundle. Every name of its index (as far as it reaches) and a
// name too long for any index are looked up: a damaged bundle is damaged for
// every name, a found zone lies within the bundle, two names' zones never
// overlap, and a zone read through a bundle file answers its queries.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <kalvo/tzraw.h>
#include "tzbundle-internal.h"
#include "tzraw-internal.h"

#include "fuzz-input.h"

namespace {

// The names of the index as the header places it, those that fit the input.
std::vector<std::string> index_names(const unsigned char *data, size_t size)
{
	std::vector<std::string> names;
	if (size < tzbundle::header_size) {
		return names;
	}
	const size_t index = (size_t)data[12] << 24 | (size_t)data[13] << 16 | (size_t)data[14] << 8 | data[15];
	for (size_t at = index; at < size && at + tzbundle::name_size <= size && names.size() < 64;
	     at += tzbundle::entry_size) {
		const auto *p = reinterpret_cast<const char *>(data + at);
		names.emplace_back(p, strnlen(p, tzbundle::name_size));
	}
	return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	// An exact-size copy: a read past the end is the sanitizer's to see.
	std::vector<unsigned char> bytes(data, data + size);
	const unsigned char *b = bytes.data();
	std::vector<std::string> names = index_names(b, size);
	// Too long for an index entry.
	names.emplace_back(tzbundle::name_size, 'x');
	const unsigned char *zone = nullptr;
	size_t zone_size = 0;
	const tzbundle::status first = tzbundle::find(b, size, names.back().c_str(), &zone, &zone_size);
	FUZZ_CHECK(first != tzbundle::status::found, "a name in no index found");
	std::vector<std::pair<const unsigned char *, size_t>> found;
	for (const std::string &name : names) {
		const tzbundle::status s = tzbundle::find(b, size, name.c_str(), &zone, &zone_size);
		FUZZ_CHECK((s == tzbundle::status::damaged) == (first == tzbundle::status::damaged),
			   "damaged for one name, not for another");
		if (s != tzbundle::status::found) {
			continue;
		}
		FUZZ_CHECK(zone >= b && zone_size <= size && zone - b <= (ptrdiff_t)(size - zone_size),
			   "a zone outside the bundle");
		if (zone_size > 0 && std::find(found.begin(), found.end(), std::make_pair(zone, zone_size)) == found.end()) {
			for (const auto &[p, n] : found) {
				FUZZ_CHECK(zone + zone_size <= p || p + n <= zone, "two zones overlap");
			}
			found.emplace_back(zone, zone_size);
		}
	}
	if (first == tzbundle::status::damaged || names.size() < 2) {
		return 0;
	}
	fuzz::temp_file tmp(data, size);
	zif_t z = tzraw::open_bundled(tmp.path(), names.front().c_str());
	if (z != nullptr) {
		const int64_t probes[] = {ZIF_OPEN_LOW, -1, 0, 1700000000, ZIF_OPEN_HIGH};
		for (int64_t t : probes) {
			(void)zif_find_zrng(z, t);
			(void)zif_local_time(z, t);
			(void)zif_utc_time(z, t);
		}
		zif_close(z);
	}
	return 0;
}
