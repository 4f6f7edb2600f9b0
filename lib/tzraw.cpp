// tzraw: opens TZif zone files, keeps their transitions and offsets, and
// converts between UTC instants and local times with a one-range cache.

#include <kalvo/date-core.h>
#include <kalvo/leap-seconds.h>
#include <kalvo/leaps.h>
#include <kalvo/tzraw.h>

#include "kalvo-config.h"
#include "tzbundle-internal.h"
#include "tzraw-internal.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

// A build may carry its own copy of the reader with the Android zoneinfo
// directory and zone bundles (tzdump's Android build does).
#ifdef TZRAW_ANDROID
# define ZONEINFO_DIR KALVO_ANDROID_ZONEINFO_DIR
# define ZONE_BUNDLES KALVO_ANDROID_ZONE_BUNDLES
#else
# define ZONEINFO_DIR KALVO_ZONEINFO_DIR
# define ZONE_BUNDLES KALVO_ZONE_BUNDLES
#endif

namespace {

constexpr size_t max_name = 3070;
// The longest zone directory that TZDIR may name.
constexpr size_t max_dir = 4095;
// The bundles looked in before the directory, and the name of the bundle
// that a directory named by TZDIR may hold.
constexpr const char *bundle_paths[] = {ZONE_BUNDLES nullptr};
constexpr size_t nbundles = sizeof bundle_paths / sizeof bundle_paths[0] - 1;
constexpr char bundle_name[] = "tzdata";
// A TZif header: the magic "TZif", the version, 15 reserved bytes, then
// the six 4-byte counts.
constexpr size_t header_size = 44;
constexpr size_t counts_at = 20;
// A local time type record: the UT offset (4 bytes), the DST flag and the
// abbreviation's index.
constexpr uint64_t type_size = 6;
// A leap record: an instant of the block's time size and a 4-byte
// correction.
constexpr uint64_t leap_corr_size = 4;
// 1980-01-06T00:00:00 UTC, where GPS time starts; GPS runs 19 s behind TAI.
constexpr int64_t gps_epoch = 315964800;
constexpr int32_t gps_tai = 19;

constexpr zrng_t empty_range = {ZIF_OPEN_HIGH, ZIF_OPEN_LOW, 0, 0};
constexpr int32_t zero_offset[1] = {0};

constexpr zif_s pseudo_zone(zif_kind kind)
{
	return zif_s{0, 0, 0, nullptr, nullptr, const_cast<int32_t *>(zero_offset), kind, empty_range, {}, 0, {}};
}

constexpr zif_s utc_zone = pseudo_zone(ZIF_UTC);
constexpr zif_s tai_zone = pseudo_zone(ZIF_TAI);
constexpr zif_s gps_zone = pseudo_zone(ZIF_GPS);

struct named_zone {
	const char *name;
	const zif_s *zone;
};
constexpr named_zone pseudo_zones[] = {{"UTC", &utc_zone}, {"TAI", &tai_zone}, {"GPS", &gps_zone}};

// t + d and t - d, held at the ends of the int64_t range instead of wrapping.
int64_t plus(int64_t t, int64_t d)
{
	int64_t r;
	if (__builtin_add_overflow(t, d, &r)) {
		return d > 0 ? INT64_MAX : INT64_MIN;
	}
	return r;
}

int64_t minus(int64_t t, int64_t d)
{
	int64_t r;
	if (__builtin_sub_overflow(t, d, &r)) {
		return d < 0 ? INT64_MAX : INT64_MIN;
	}
	return r;
}

uint32_t be32(const unsigned char *p)
{
	return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | (uint32_t)p[3];
}

int64_t be64(const unsigned char *p)
{
	return (int64_t)((uint64_t)be32(p) << 32 | be32(p + 4));
}

// The counts of a TZif header, in file order.
struct counts {
	uint64_t isut, isstd, leap, time, type, chars;
};

counts read_counts(const unsigned char *hdr)
{
	const unsigned char *p = hdr + counts_at;
	return counts{be32(p), be32(p + 4), be32(p + 8), be32(p + 12), be32(p + 16), be32(p + 20)};
}

// Bytes of a data block whose transition times and leap instants take
// TIME_SIZE bytes each.  The counts are 32-bit, so this cannot overflow.
uint64_t block_size(const counts &c, uint64_t time_size)
{
	return c.time * (time_size + 1) + c.type * type_size + c.chars + c.leap * (time_size + leap_corr_size) + c.isstd + c.isut;
}

bool has_magic(const unsigned char *p)
{
	return std::memcmp(p, "TZif", 4) == 0;
}

// Whether the local time type at TYPE (a 6-byte record) is the one RULE
// gives at the instant T: same offset, DST flag and abbreviation (CHARS of
// NCHARS bytes hold the abbreviations).
bool footer_agrees(const tzrule::rule &rule, const tzrule::names &nm, int64_t t, const unsigned char *type,
		   const unsigned char *chars, uint64_t nchars)
{
	const tzrule::span s = tzrule::find(rule, t, nullptr);
	const char *name = s.dst ? nm.dst : nm.std;
	const size_t len = s.dst ? nm.dst_len : nm.std_len;
	const uint64_t at = type[5];
	return (int32_t)be32(type) == s.off && (type[4] != 0) == s.dst && at + len < nchars
	       && std::memcmp(chars + at, name, len) == 0 && chars[at + len] == '\0';
}

// Builds the zone from the file's bytes, checking every count against SIZE.
zif_t read_tzif(const unsigned char *data, uint64_t size)
{
	if (size < header_size || !has_magic(data)) {
		return nullptr;
	}
	const unsigned char version = data[4];
	counts c = read_counts(data);
	uint64_t time_size = 4;
	const unsigned char *hdr = data;
	if (version == '2' || version == '3' || version == '4') {
		// Skip the 32-bit block to the second header and its 64-bit data.
		const uint64_t skip = header_size + block_size(c, 4);
		if (size < skip + header_size || !has_magic(data + skip)) {
			return nullptr;
		}
		hdr = data + skip;
		c = read_counts(hdr);
		time_size = 8;
	} else if (version != 0) {
		return nullptr;
	}
	const uint64_t avail = size - (uint64_t)(hdr - data) - header_size;
	// Without a type there is no local time at all, not even before the
	// first transition.
	if (c.type == 0 || block_size(c, time_size) > avail) {
		return nullptr;
	}
	const unsigned char *times = hdr + header_size;
	const unsigned char *idxs = times + c.time * time_size;
	const unsigned char *types = idxs + c.time;
	const unsigned char *chars = types + c.type * type_size;
	for (uint64_t i = 0; i < c.time; i++) {
		if (idxs[i] >= c.type) {
			return nullptr;
		}
	}
	// UT offsets strictly within a day, as the reference readers demand
	// (-2^31 has no negation, and offsets must not carry a day over).
	for (uint64_t i = 0; i < c.type; i++) {
		const auto off = (int32_t)be32(types + i * type_size);
		if (off <= -DT_DAY_SECS || off >= DT_DAY_SECS) {
			return nullptr;
		}
	}
	auto time_at = [&](uint64_t i) {
		const unsigned char *p = times + i * time_size;
		return time_size == 8 ? be64(p) : (int64_t)(int32_t)be32(p);
	};
	// Version 2 and later end in a footer: a newline, a TZ rule (possibly
	// empty) and a newline, the rest of the file.  A file that stops right
	// after its data has no rule.
	tzrule::rule rule{0, 0, tzrule::no_rule, {}, {}};
	if (time_size == 8) {
		const unsigned char *foot = times + block_size(c, time_size);
		const auto left = (size_t)(data + size - foot);
		tzrule::names nm{};
		if (left > 0 && (left < 2 || foot[0] != '\n' || foot[left - 1] != '\n'
				 || !tzrule::parse(reinterpret_cast<const char *>(foot + 1), left - 2, rule, nm))) {
			return nullptr;
		}
		// The rule must go on from the table: at the last transition it
		// gives that transition's type.
		if (rule.what != tzrule::no_rule && c.time > 0
		    && !footer_agrees(rule, nm, time_at(c.time - 1), types + idxs[c.time - 1] * type_size, chars, c.chars)) {
			return nullptr;
		}
	}

	const size_t bytes = sizeof(zif_s) + c.time * sizeof(int64_t) + c.type * sizeof(int32_t) + c.time;
	auto *z = static_cast<zif_s *>(std::malloc(bytes));
	if (z == nullptr) {
		return nullptr;
	}
	z->trs = reinterpret_cast<int64_t *>(z + 1);
	z->tyoffs = reinterpret_cast<int32_t *>(z->trs + c.time);
	z->tys = reinterpret_cast<uint8_t *>(z->tyoffs + c.type);
	z->nty = c.type;
	z->nlp = (uint32_t)c.leap;
	z->cz = ZIF_FILE;
	z->cache = empty_range;
	z->rule = rule;
	z->rule_from = c.time > 0 ? time_at(c.time - 1) : INT64_MIN;
	tzrule::clear(z->memo);
	for (uint64_t i = 0; i < c.type; i++) {
		z->tyoffs[i] = (int32_t)be32(types + i * type_size);
	}
	// Transition times only grow; of two at the same instant the later
	// one counts, as in the tz reference code.
	size_t m = 0;
	for (uint64_t i = 0; i < c.time; i++) {
		const int64_t t = time_at(i);
		if (m > 0 && t <= z->trs[m - 1]) {
			if (t < z->trs[m - 1]) {
				std::free(z);
				return nullptr;
			}
			z->tys[m - 1] = idxs[i];
			continue;
		}
		z->trs[m] = t;
		z->tys[m] = idxs[i];
		m++;
	}
	// A transition to the type already in force changes nothing: keep the
	// first of each run of equal type indices.
	size_t n = 0;
	for (size_t i = 0; i < m; i++) {
		if (n > 0 && z->tys[i] == z->tys[n - 1]) {
			continue;
		}
		z->trs[n] = z->trs[i];
		z->tys[n] = z->tys[i];
		n++;
	}
	z->ntr = n;
	return z;
}

// Maps the file at PATH read-only and reads it; only regular files that
// reach past the magic and version (more than counts_at bytes) qualify.  Opening does not wait for a writer of a FIFO.
zif_t read_file(const char *path)
{
	const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
	if (fd < 0) {
		return nullptr;
	}
	zif_t z = nullptr;
	struct stat st;
	if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > (off_t)counts_at) {
		const size_t size = (size_t)st.st_size;
		void *map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
		if (map != MAP_FAILED) {
			z = read_tzif(static_cast<const unsigned char *>(map), size);
			munmap(map, size);
		}
	}
	close(fd);
	return z;
}

// A bundle that is damaged counts as missing: the next one is asked.
enum class bundled { missing, absent, found };

// Zone NAME of the bundle file at PATH; *Z stays null when the bundle has
// the name but no TZif data for it.
bundled read_bundled(const char *path, const char *name, zif_t *z)
{
	tzbundle::mapping map;
	if (!tzbundle::map_file(path, &map)) {
		return bundled::missing;
	}
	const unsigned char *data = nullptr;
	size_t size = 0;
	const tzbundle::status s = tzbundle::find(map.data, map.size, name, &data, &size);
	if (s == tzbundle::status::found) {
		*z = read_tzif(data, size);
	}
	tzbundle::unmap(&map);
	switch (s) {
	case tzbundle::status::found:
		return bundled::found;
	case tzbundle::status::absent:
		return bundled::absent;
	default:
		return bundled::missing;
	}
}

// Looks NAME up in the first of the N bundles at PATHS that exists and is
// sound: true when that bundle has the name (*Z is then its zone, or null
// for data that is not TZif), false when the directory is to be asked.
bool find_bundled(const char *const *paths, size_t n, const char *name, zif_t *z)
{
	for (size_t i = 0; i < n; i++) {
		switch (read_bundled(paths[i], name, z)) {
		case bundled::found:
			return true;
		case bundled::absent:
			return false;
		case bundled::missing:
			break;
		}
	}
	return false;
}

bool is_pseudo(const zif_s *z)
{
	return z->cz != ZIF_FILE;
}

// TAI - UTC at the UTC instant t, from the compiled leap tables.
int32_t tai_utc(int64_t t)
{
	const int32_t key = t < INT32_MIN ? INT32_MIN : t > INT32_MAX ? INT32_MAX : (int32_t)t;
	return leaps_corr[leaps_before_si32(leaps_s, nleaps, key)];
}

int32_t pseudo_offset(const zif_s *z, int64_t t)
{
	switch (z->cz) {
	case ZIF_TAI:
		return tai_utc(t);
	case ZIF_GPS:
		return t < gps_epoch ? 0 : tai_utc(t) - gps_tai;
	default:
		return 0;
	}
}

// Range k of a zone with transitions: k = -1 is the time before the first
// transition, which runs on the first type; k >= 0 starts at trs[k].
int32_t range_offset(const zif_s *z, ptrdiff_t k)
{
	return z->tyoffs[k < 0 ? 0 : z->tys[k]];
}

// The last k with trs[k] <= t, or -1 if there is none.  Without branches on
// the data: random instants would mispredict most of them.  Everything
// before b is <= t and everything from b + n on is > t.
ptrdiff_t last_at_or_before(const zif_s *z, int64_t t)
{
	if (z->ntr == 0) {
		return -1;
	}
	const int64_t *b = z->trs;
	size_t n = z->ntr;
	while (n > 1) {
		const size_t half = n / 2;
		b = b[half] <= t ? b + half : b;
		n -= half;
	}
	return (b - z->trs) - (*b > t);
}

zrng_t range_of(const zif_s *z, ptrdiff_t k)
{
	const auto last = (ptrdiff_t)z->ntr - 1;
	return zrng_t{
		k < 0 ? ZIF_OPEN_LOW : z->trs[k],
		k < last ? z->trs[k + 1] : ZIF_OPEN_HIGH,
		range_offset(z, k),
		k < 0 ? 0U : (uint32_t)k,
	};
}

bool has_rule(const zif_s *z)
{
	return z->rule.what != tzrule::no_rule;
}

// The range of instant t by the zone's rule, for t at or after the last
// transition kept (any t without transitions): it starts no earlier than
// that transition and carries its number.  Up to the file's last transition
// (which a merge may have dropped) the table's last type holds, and the rule
// gives that type there.
zrng_t rule_range(const zif_s *z, int64_t t, tzrule::memo *m)
{
	const tzrule::span s = tzrule::find(z->rule, t < z->rule_from ? z->rule_from : t, m);
	zrng_t r{s.prev, s.next, s.off, 0};
	if (z->ntr > 0) {
		// (a span past t comes only from a last transition beyond the
		// instants the rule is taken to)
		const size_t last = z->ntr - 1;
		r.prev = r.prev < z->trs[last] || r.prev > t ? z->trs[last] : r.prev;
		r.trno = (uint32_t)last;
	}
	return r;
}

// The range of instant t from the whole table and the rule; M (or null)
// remembers the rule's years.
zrng_t lookup(const zif_s *z, int64_t t, tzrule::memo *m)
{
	if (z->ntr == 0) {
		return has_rule(z) ? rule_range(z, t, m) : zrng_t{ZIF_OPEN_LOW, ZIF_OPEN_HIGH, z->tyoffs[0], 0};
	}
	if (has_rule(z) && t >= z->trs[z->ntr - 1]) {
		return rule_range(z, t, m);
	}
	return range_of(z, last_at_or_before(z, t));
}

// The range index of instant t in a zone with transitions, through the
// cache: a hit costs two comparisons, a miss one search of the whole table
// (cheaper on random instants than first trying the cached range's
// neighbours, whose tests mostly mispredict).  Leaves t's range in the cache.
ptrdiff_t find_range(zif_s *z, int64_t t)
{
	const zrng_t &c = z->cache;
	if (c.prev <= t && t < c.next) {
		return t < z->trs[0] ? -1 : (ptrdiff_t)c.trno;
	}
	const ptrdiff_t k = last_at_or_before(z, t);
	z->cache = k == (ptrdiff_t)z->ntr - 1 && has_rule(z) ? rule_range(z, t, &z->memo) : range_of(z, k);
	return k;
}

int32_t offset_at(zif_s *z, int64_t t)
{
	if (is_pseudo(z)) {
		return pseudo_offset(z, t);
	}
	const zrng_t &c = z->cache;
	if (c.prev <= t && t < c.next) {
		return c.offs;
	}
	if (z->ntr == 0 && !has_rule(z)) {
		return z->tyoffs[0];
	}
	z->cache = lookup(z, t, &z->memo);
	return c.offs;
}

// The instant of local time t, walking the ranges from the one that holds
// t read as an instant, which lies within one offset of the answer: the
// later range wins when both show t (a fold); when neither does (a gap),
// the offset before the gap applies.  Each step only ever goes one way, so
// the walk ends.  Neighbours are looked up without the cache, which keeps
// the range of t.
int64_t walk_ranges(zif_s *z, int64_t t)
{
	zrng_t r = z->cache;
	if (!(r.prev <= t && t < r.next)) {
		r = z->cache = lookup(z, t, &z->memo);
	}
	for (;;) {
		const int64_t u = minus(t, r.offs);
		if (r.next != ZIF_OPEN_HIGH) {
			const zrng_t n = lookup(z, r.next, &z->memo);
			if (minus(t, n.offs) >= n.prev) {
				r = n;
				continue;
			}
			if (u >= r.next) {
				return u;
			}
		}
		if (r.prev != ZIF_OPEN_LOW && u < r.prev) {
			r = lookup(z, r.prev - 1, &z->memo);
			continue;
		}
		return u;
	}
}

} // namespace

const bool tzraw::reads_bundles = nbundles > 0;

zif_t tzraw::open_bundled(const char *path, const char *name)
{
	zif_t z = nullptr;
	return find_bundled(&path, 1, name, &z) ? z : nullptr;
}

zif_t zif_open(const char *name)
{
	if (name == nullptr || *name == '\0') {
		return nullptr;
	}
	// Pseudo-zones are never written to: they have no cache to update.
	for (const named_zone &p : pseudo_zones) {
		if (std::strcmp(name, p.name) == 0) {
			return const_cast<zif_t>(p.zone);
		}
	}
	const size_t len = std::strlen(name);
	if (len > max_name) {
		return nullptr;
	}
	if (name[0] == '/') {
		return read_file(name);
	}
	// TZDIR, when set and not empty, names the zone directory instead of the
	// built-in one, and its bundle, if it holds one, the bundles.
	const char *env = std::getenv("TZDIR");
	const bool from_env = env != nullptr && *env != '\0';
	const char *dir = from_env ? env : ZONEINFO_DIR;
	const size_t dlen = std::strlen(dir);
	if (dlen > max_dir) {
		return nullptr;
	}
	char path[max_dir + 1 + max_name + 1];
	std::memcpy(path, dir, dlen);
	path[dlen] = '/';
	if (nbundles > 0) {
		zif_t z = nullptr;
		if (from_env) {
			std::memcpy(path + dlen + 1, bundle_name, sizeof bundle_name);
			const char *own[] = {path};
			if (find_bundled(own, 1, name, &z)) {
				return z;
			}
		} else if (find_bundled(bundle_paths, nbundles, name, &z)) {
			return z;
		}
	}
	std::memcpy(path + dlen + 1, name, len + 1);
	return read_file(path);
}

void zif_close(zif_t z)
{
	if (z != nullptr && !is_pseudo(z)) {
		std::free(z);
	}
}

zif_t zif_copy(zif_t z)
{
	if (z == nullptr || is_pseudo(z)) {
		return z;
	}
	const size_t bytes = sizeof(zif_s) + z->ntr * sizeof(int64_t) + z->nty * sizeof(int32_t) + z->ntr;
	auto *c = static_cast<zif_s *>(std::malloc(bytes));
	if (c == nullptr) {
		return nullptr;
	}
	*c = *z;
	c->trs = reinterpret_cast<int64_t *>(c + 1);
	c->tyoffs = reinterpret_cast<int32_t *>(c->trs + c->ntr);
	c->tys = reinterpret_cast<uint8_t *>(c->tyoffs + c->nty);
	std::memcpy(c->trs, z->trs, z->ntr * sizeof(int64_t));
	std::memcpy(c->tyoffs, z->tyoffs, z->nty * sizeof(int32_t));
	std::memcpy(c->tys, z->tys, z->ntr);
	c->cache = empty_range;
	tzrule::clear(c->memo);
	return c;
}

size_t zif_ntrans(zif_t z)
{
	return z == nullptr ? 0 : z->ntr;
}

size_t zif_ntypes(zif_t z)
{
	return z == nullptr ? 0 : z->nty;
}

size_t zif_nleaps(zif_t z)
{
	return z == nullptr ? 0 : z->nlp;
}

int64_t zif_trans_time(zif_t z, size_t i)
{
	return z == nullptr || i >= z->ntr ? ZIF_OPEN_HIGH : z->trs[i];
}

int zif_trans_type(zif_t z, size_t i)
{
	return z == nullptr || i >= z->ntr ? -1 : z->tys[i];
}

int32_t zif_type_offs(zif_t z, size_t i)
{
	return z == nullptr || i >= z->nty ? 0 : z->tyoffs[i];
}

int32_t zif_troffs(zif_t z, ptrdiff_t i)
{
	if (z == nullptr) {
		return 0;
	}
	if (i < 0 || z->ntr == 0) {
		return z->tyoffs[0];
	}
	const auto last = (ptrdiff_t)z->ntr - 1;
	return range_offset(z, i < last ? i : last);
}

ptrdiff_t zif_find_trans(zif_t z, int64_t t)
{
	if (z == nullptr) {
		return -1;
	}
	return last_at_or_before(z, t);
}

zrng_t zif_find_zrng(zif_t z, int64_t t)
{
	if (z == nullptr) {
		return zrng_t{ZIF_OPEN_LOW, ZIF_OPEN_HIGH, 0, 0};
	}
	return lookup(z, t, nullptr);
}

int64_t zif_local_time(zif_t z, int64_t t)
{
	if (z == nullptr) {
		return t;
	}
	return plus(t, offset_at(z, t));
}

int64_t zif_utc_time(zif_t z, int64_t t)
{
	if (z == nullptr) {
		return t;
	}
	if (is_pseudo(z)) {
		// Offsets that only ever grow from 0: the offset at t - o1 is the
		// one in force at the answer, and a skipped second maps forward.
		const int32_t o1 = pseudo_offset(z, t);
		return o1 == 0 ? t : minus(t, pseudo_offset(z, minus(t, o1)));
	}
	if (z->ntr == 0 && !has_rule(z)) {
		return minus(t, z->tyoffs[0]);
	}
	const auto last = (ptrdiff_t)z->ntr - 1;
	// Within a day of the rule's reach, the walk over ranges; before it
	// (offsets lie within a day), the same walk over the table's indices.
	if (has_rule(z) && (last < 0 || t >= minus(z->trs[last], DT_DAY_SECS))) {
		return walk_ranges(z, t);
	}
	ptrdiff_t k = find_range(z, t);
	for (;;) {
		if (k < last && minus(t, range_offset(z, k + 1)) >= z->trs[k + 1]) {
			k++;
			continue;
		}
		const int64_t u = minus(t, range_offset(z, k));
		if (k < last && u >= z->trs[k + 1]) {
			return u;
		}
		if (k >= 0 && u < z->trs[k]) {
			k--;
			continue;
		}
		return u;
	}
}
