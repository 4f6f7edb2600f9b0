// dt-io-zone: zone texts resolved to opened zones, through
// compiled zone maps when they name one, with every map and zone cached by
// name for the life of the process.
#include "dt-io-zone-internal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <kalvo/dt-io.h>
#include <kalvo/zonedex.h>

#include "kalvo-config.h"

alist_t zonedexs;
alist_t zones;

namespace {

// Guards both caches: zones are named (rarely) from any thread.
std::mutex caches_lock;

// Paths of maps, and map names, are built in buffers of this size.
constexpr size_t path_max = 4096U;
constexpr char map_suffix[] = ".zdxcc";

// The directory searched for maps: ZONEDEX_DIR unless unset or empty.
const char *map_dir()
{
	const char *dir = std::getenv("ZONEDEX_DIR");
	return dir != nullptr && *dir != '\0' ? dir : KALVO_ZONEMAP_DIR;
}

// Opens the map MAP from the search path into its cache, or says that it
// cannot be found and gives null. A name without a file name's shape
// (empty, or leaving the directory through "/") is never looked for; a
// path that does not fit the buffer is not found either.
zdx_t open_map(const char *map)
{
	const size_t maplen = std::strlen(map);
	const char *dir = map_dir();
	const size_t dirlen = strnlen(dir, path_max - 1U);
	zdx_t z = nullptr;

	if (maplen > 0U && std::strchr(map, '/') == nullptr && path_max - (dirlen + 1U) >= maplen + sizeof(map_suffix)) {
		char path[path_max];
		std::memcpy(path, dir, dirlen);
		path[dirlen] = '/';
		std::memcpy(path + dirlen + 1U, map, maplen);
		std::memcpy(path + dirlen + 1U + maplen, map_suffix, sizeof(map_suffix));
		z = zdx_open(path);
	}
	if (z == nullptr) {
		error("Cannot find `%s.zdxcc' in the zonedexs search path\n"
		      "Set ZONEDEX_DIR environment variable to where .zdxcc files reside",
		      map);
		return nullptr;
	}
	alist_put(&zonedexs, map, z);
	return z;
}

// The zone name that MAP:CODE (SPEC up to COLON, and after it) stands for,
// or null.
const char *map_zone(const char *spec, const char *colon)
{
	char map[path_max];
	const size_t maplen = std::min<size_t>(static_cast<size_t>(colon - spec), sizeof(map) - 1U);
	std::memcpy(map, spec, maplen);
	map[maplen] = '\0';

	auto z = static_cast<zdx_t>(alist_assoc(&zonedexs, map));
	if (z == nullptr && (z = open_map(map)) == nullptr) {
		return nullptr;
	}
	return zdx_find(z, colon + 1);
}

} // namespace

zif_t dt_io_zone(const char *spec)
{
	if (spec == nullptr) {
		return nullptr;
	}
	const std::lock_guard<std::mutex> hold(caches_lock);
	const char *name = spec;
	if (const char *colon = std::strchr(spec, ':')) {
		if ((name = map_zone(spec, colon)) == nullptr) {
			return nullptr;
		}
	}
	if (auto z = static_cast<zif_t>(alist_assoc(&zones, name))) {
		return z;
	}
	zif_t z = zif_open(name);
	if (z != nullptr) {
		alist_put(&zones, name, z);
	}
	return z;
}

int dt_io_zone_arg(const char *spec, zif_t *zone)
{
	*zone = dt_io_zone(spec);
	if (spec != nullptr && *zone == nullptr) {
		error("cannot open zone `%s'", spec);
		return -1;
	}
	return 0;
}

void dt_io_clear_zones(void)
{
	const std::lock_guard<std::mutex> hold(caches_lock);
	for (acons_t c = alist_next(&zonedexs); c.key != nullptr; c = alist_next(&zonedexs)) {
		zdx_close(static_cast<zdx_t>(c.val));
	}
	free_alist(&zonedexs);
	for (acons_t c = alist_next(&zones); c.key != nullptr; c = alist_next(&zones)) {
		zif_close(static_cast<zif_t>(c.val));
	}
	free_alist(&zones);
}
