// zonedex: compiled zone maps mapped privately and read in place.
#include "zonedex-internal.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr char magic[4] = {'Z', 'D', 'x', '1'};
constexpr size_t header_size = sizeof(zdx_s);
constexpr size_t max_code = 255U;

uint32_t get_be32(const unsigned char *p)
{
	return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

const unsigned char *bytes(const zdx_s *z)
{
	return reinterpret_cast<const unsigned char *>(z);
}

// Reads the record at POS into IT: its code, its zone name and where the
// next record starts. False unless the record lies wholly inside the map,
// its code has 1 to 255 bytes and its zone name is a string inside the pool.
bool record_at(const zdx_s *z, size_t pos, zdx_iter_t *it)
{
	const unsigned char *map = bytes(z);
	if (pos < header_size + z->pool || pos >= z->size) {
		return false;
	}
	const void *nul = std::memchr(map + pos, 0, std::min<size_t>(z->size - pos, max_code + 1U));
	size_t len = nul != nullptr ? static_cast<size_t>(static_cast<const unsigned char *>(nul) - (map + pos)) : 0U;
	if (len == 0) {
		return false;
	}
	size_t word = pos + (len - 1U) / 4U * 4U + 4U;
	if (word > z->size || z->size - word < 4U) {
		return false;
	}
	size_t offs = get_be32(map + word) >> 8;
	if (offs >= z->pool || std::memchr(map + header_size + offs, 0, z->pool - offs) == nullptr) {
		return false;
	}
	it->code = reinterpret_cast<const char *>(map + pos);
	it->zone = reinterpret_cast<const char *>(map + header_size + offs);
	it->next = word + 4U;
	return true;
}

// A map is accepted only when its pool fits the file and every record
// reads whole, so that no later walk or look-up leaves the image.
bool well_formed(const zdx_s *z)
{
	if (z->pool > z->size - header_size) {
		return false;
	}
	zdx_iter_t it{};
	for (size_t pos = header_size + z->pool; pos < z->size; pos = it.next) {
		if (!record_at(z, pos, &it)) {
			return false;
		}
	}
	return true;
}

} // namespace

zdx_t zdx_open(const char *path)
{
	if (path == nullptr) {
		return nullptr;
	}
	// Not blocking: a FIFO given as a map is refused below instead of
	// waiting for a writer.
	int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	if (fd < 0) {
		return nullptr;
	}
	struct stat st;
	if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < static_cast<off_t>(header_size) ||
	    st.st_size > static_cast<off_t>(UINT32_MAX)) {
		close(fd);
		return nullptr;
	}
	auto size = static_cast<size_t>(st.st_size);
	void *image = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
	if (image == MAP_FAILED) {
		close(fd);
		return nullptr;
	}
	auto *z = static_cast<zdx_s *>(image);
	if (std::memcmp(z->magic, magic, sizeof(magic)) != 0) {
		munmap(image, size);
		close(fd);
		return nullptr;
	}
	z->pool = get_be32(bytes(z) + 4);
	z->fd = fd;
	z->size = static_cast<uint32_t>(size);
	if (!well_formed(z)) {
		munmap(image, size);
		close(fd);
		return nullptr;
	}
	return z;
}

void zdx_close(zdx_t z)
{
	if (z == nullptr) {
		return;
	}
	int fd = z->fd;
	munmap(z, z->size);
	close(fd);
}

int zdx_next(zdx_t z, zdx_iter_t *it)
{
	if (z == nullptr) {
		return 0;
	}
	size_t pos = it->next != 0 ? it->next : header_size + z->pool;
	if (!record_at(z, pos, it)) {
		*it = zdx_iter_t{};
		return 0;
	}
	return 1;
}

const char *zdx_find(zdx_t z, const char *code)
{
	if (z == nullptr || code == nullptr) {
		return nullptr;
	}
	zdx_iter_t it{};
	while (zdx_next(z, &it)) {
		if (std::strcmp(it.code, code) == 0) {
			return it.zone;
		}
	}
	return nullptr;
}
