// tzbundle: finds a zone's TZif data in an Android zone bundle, checking
// the whole bundle first, so that a cut or corrupted file is refused
// instead of read past its end or between its zones.

#include "tzbundle-internal.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tzbundle {

namespace {

// Only the six letters are compared, without the string's NUL; the version's NUL is checked
// separately at byte 11.
constexpr char magic[] = "tzdata";
constexpr size_t version_size = 12;

uint32_t be32(const unsigned char *p)
{
	return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | (uint32_t)p[3];
}

// 64-bit fields, so off + len of two 32-bit values cannot wrap when it is compared.
struct extent {
	uint64_t off;
	uint64_t len;
};

// Whether the zones' data, N extents of the data part, lie apart.
bool apart(extent *e, size_t n)
{
	// Once sorted by offset, only neighbours can overlap. Example: {0,10},{10,5} lie apart, while
	// {0,11},{10,5} overlap.
	std::sort(e, e + n, [](const extent &a, const extent &b) { return a.off < b.off; });
	for (size_t i = 1; i < n; i++) {
		if (e[i - 1].off + e[i - 1].len > e[i].off) {
			return false;
		}
	}
	return true;
}

} // namespace

status find(const unsigned char *data, size_t size, const char *name, const unsigned char **zone,
	    size_t *zone_size)
{
	if (size < header_size || std::memcmp(data, magic, sizeof magic - 1) != 0 ||
	    data[version_size - 1] != '\0') {
		return status::damaged;
	}
	const uint64_t index = be32(data + version_size);
	const uint64_t start = be32(data + version_size + 4);
	const uint64_t final = be32(data + version_size + 8);
	if (index < header_size || start < index || final < start || final > size ||
	    (start - index) % entry_size != 0) {
		return status::damaged;
	}
	const size_t n = (size_t)((start - index) / entry_size);
	const uint64_t room = final - start;
	// At least one slot is allocated, so an empty index never asks malloc for zero bytes. A failed
	// allocation is reported as damaged.
	auto *extents = static_cast<extent *>(std::malloc((n > 0 ? n : 1) * sizeof(extent)));
	if (extents == nullptr) {
		return status::damaged;
	}
	const size_t len = std::strlen(name);
	const unsigned char *hit = nullptr;
	size_t used = 0;
	bool sound = true;
	for (size_t i = 0; i < n && sound; i++) {
		const unsigned char *e = data + index + i * entry_size;
		const uint64_t off = be32(e + name_size);
		const uint64_t bytes = be32(e + name_size + 4);
		// The memchr guarantees each name ends within its 40 bytes, so the memcmp below cannot
		// read past the entry.
		sound = e[0] != '\0' && std::memchr(e, '\0', name_size) != nullptr && off + bytes <= room;
		if (bytes > 0) {
			extents[used++] = extent{off, bytes};
		}
		// The first entry of the name wins.
		if (sound && hit == nullptr && len < name_size && std::memcmp(e, name, len + 1) == 0) {
			// Comparing len + 1 bytes includes NAME's NUL, so "Europe/Berlin" does not match
			// "Europe/Berlin2". A NAME of 40 bytes or more never matches.
			hit = e;
		}
	}
	// The overlap check runs even after a hit, so a damaged bundle is refused wherever the name
	// sits.
	sound = sound && apart(extents, used);
	std::free(extents);
	if (!sound) {
		return status::damaged;
	}
	if (hit == nullptr) {
		return status::absent;
	}
	*zone = data + start + be32(hit + name_size);
	*zone_size = be32(hit + name_size + 4);
	return status::found;
}

bool map_file(const char *path, mapping *map)
{
	const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
	if (fd < 0) {
		return false;
	}
	struct stat st;
	bool ok = false;
	if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
		// The size was checked to be positive first, because a zero-length mmap fails.
		void *p = mmap(nullptr, (size_t)st.st_size, PROT_READ, MAP_PRIVATE, fd, 0);
		if (p != MAP_FAILED) {
			map->data = static_cast<const unsigned char *>(p);
			map->size = (size_t)st.st_size;
			ok = true;
		}
	}
	// The mapping stays valid after its descriptor is closed.
	close(fd);
	return ok;
}

void unmap(mapping *map)
{
	if (map->data != nullptr) {
		// Resetting afterwards makes a second unmap a no-op.
		munmap(const_cast<unsigned char *>(map->data), map->size);
	}
	*map = mapping{};
}

} // namespace tzbundle
