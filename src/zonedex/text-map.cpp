/*
 * Compiles text maps into two growing areas: a pool of NUL-ended zone names, each name stored
 * once, and records that hold a code padded to the alignment followed by a big-endian word
 * carrying the name's pool offset shifted by ZDX_OFFSET_SHIFT. write_map emits a header with the
 * magic and the padded pool size, then the pool, then the records. The line reader lets
 * starts_with_magic look at the first line and still hand it to next_line, and check_text tests a
 * text map line by line.
 */
#include "text-map.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <kalvo/std-streams.h>
#include <kalvo/tzraw.h>
#include <kalvo/zonedex-format.h>

namespace zonedex {

namespace {

constexpr size_t max_code = ZDX_MAX_CODE;

// Makes room for N more bytes with 4 to spare, starting at INITIAL bytes.
bool reserve(area *a, size_t initial, size_t n)
{
	// An empty area starts at INITIAL and the capacity doubles until N bytes plus 4 are free:
	// initial 64, used 60, n 10 needs 14 free, so 128.
	size_t cap = a->cap != 0 ? a->cap : initial;
	while (cap - a->used < n + 4U) {
		// Stops before doubling would overflow size_t.
		if (cap > SIZE_MAX / 2U) {
			return false;
		}
		cap *= 2U;
	}
	if (cap == a->cap) {
		return true;
	}
	auto *data = static_cast<unsigned char *>(std::realloc(a->data, cap));
	if (data == nullptr) {
		return false;
	}
	// Zeroing the new bytes leaves record and pool padding zero without separate writes.
	std::memset(data + a->cap, 0, cap - a->cap);
	a->data = data;
	a->cap = cap;
	return true;
}

// N rounded up to the alignment of the pool and the records.
size_t aligned(size_t n)
{
	return (n + ZDX_ALIGN - 1U) / ZDX_ALIGN * ZDX_ALIGN;
}

void put_be32(unsigned char *p, uint32_t v)
{
	p[0] = static_cast<unsigned char>(v >> 24);
	p[1] = static_cast<unsigned char>(v >> 16);
	p[2] = static_cast<unsigned char>(v >> 8);
	p[3] = static_cast<unsigned char>(v);
}

// The pool offset of ZONE, appending it when it is new; -1 when memory runs
// out or the offset would not fit the compiled form.
long pool_offset(map_builder *m, const char *zone)
{
	const auto *pool = reinterpret_cast<const char *>(m->pool.data);
	// A linear scan through the stored names, so a repeated zone shares the offset of its first
	// record.
	for (size_t pos = 0; pos < m->pool.used; pos += std::strlen(pool + pos) + 1U) {
		if (std::strcmp(pool + pos, zone) == 0) {
			return static_cast<long>(pos);
		}
	}
	size_t n = std::strlen(zone) + 1U;
	size_t pos = m->pool.used;
	// Only the start position must fit, since the record keeps where the name begins.
	if (pos > ZDX_MAX_POOL_OFFSET) {
		error("zone names exceed %zu bytes, cannot map `%s'", size_t{ZDX_MAX_POOL_OFFSET} + 1U,
		      visible(zone).c_str());
		return -1;
	}
	if (!reserve(&m->pool, 64U, n)) {
		error("out of memory");
		return -1;
	}
	std::memcpy(m->pool.data + pos, zone, n);
	m->pool.used += n;
	return static_cast<long>(pos);
}

// Appends the record CODE (LEN bytes) -> ZONE: false on failure (reported).
bool add_record(map_builder *m, const char *code, size_t len, const char *zone)
{
	long offs = pool_offset(m, zone);
	if (offs < 0) {
		return false;
	}
	// A record is its code rounded up to the alignment plus one word; the word goes at its end.
	size_t size = aligned(len) + ZDX_WORD_SIZE;
	if (!reserve(&m->recs, 256U, size)) {
		error("out of memory");
		return false;
	}
	unsigned char *rec = m->recs.data + m->recs.used;
	// The code goes in without a NUL; the padding after it is already zero.
	std::memcpy(rec, code, len);
	put_be32(rec + size - ZDX_WORD_SIZE, static_cast<uint32_t>(offs) << ZDX_OFFSET_SHIFT);
	m->recs.used += size;
	return true;
}

bool write_all(int fd, const unsigned char *p, size_t n)
{
	// write may write only part or be interrupted: EINTR is retried, and a return of 0 counts as
	// failure so the loop cannot spin.
	while (n > 0) {
		ssize_t k = write(fd, p, n);
		if (k < 0 && errno == EINTR) {
			continue;
		}
		if (k <= 0) {
			return false;
		}
		p += k;
		n -= static_cast<size_t>(k);
	}
	return true;
}

} // namespace

bool zone_exists(const char *zone)
{
	// The zone is opened only to test it and is closed at once.
	zif_t z = zif_open(zone);
	zif_close(z);
	return z != nullptr;
}

bool starts_with_magic(line_reader *r)
{
	// the first line stays for next_line
	r->pending = getline(&r->buf, &r->cap, r->f);
	// A read error is noted here; an end of file or a first line shorter than the magic just gives
	// false.
	r->failed = r->pending < 0 && std::ferror(r->f) != 0;
	return r->pending >= static_cast<ssize_t>(ZDX_MAGIC_SIZE) &&
		std::memcmp(r->buf, ZDX_MAGIC, ZDX_MAGIC_SIZE) == 0;
}

bool next_line(line_reader *r, char **line, bool *blank)
{
	// A line kept by starts_with_magic is handed out once before reading resumes.
	ssize_t n = r->pending;
	r->pending = -1;
	// After a failure nothing more is read.
	if (n < 0 && !r->failed) {
		// Cleared so that an ENOMEM seen afterwards comes from this getline.
		errno = 0;
		n = getline(&r->buf, &r->cap, r->f);
		// a read error, or no memory for the line
		r->failed = n < 0 && (std::ferror(r->f) != 0 || errno == ENOMEM);
	}
	if (n < 0) {
		return false;
	}
	char *end = r->buf + n;
	const bool nl = n > 0 && end[-1] == '\n';
	// Only a CR right before the LF is part of the line end; a last line
	// without LF keeps all its bytes.
	if (nl) {
		// A line of only LF or CR LF is blank; getline's buffer has room for the NUL written at
		// end.
		end--;
		if (end > r->buf && end[-1] == '\r') {
			end--;
		}
	}
	*end = '\0';
	*line = r->buf;
	*blank = nl && end == r->buf;
	return true;
}

std::string visible(const char *text)
{
	static const char hex[] = "0123456789abcdef";
	std::string s;
	for (const char *p = text; *p != '\0'; p++) {
		auto c = static_cast<unsigned char>(*p);
		// Bytes from 0x80 up pass unchanged, so UTF-8 names show as they are.
		if (c >= 0x20U && c != 0x7fU) {
			s += *p;
		} else if (c == '\t') {
			s += "\\t";
		} else if (c == '\n') {
			s += "\\n";
		} else if (c == '\r') {
			s += "\\r";
		} else {
			s += "\\x";
			s += hex[c >> 4];
			s += hex[c & 0xfU];
		}
	}
	return s;
}

void free_reader(line_reader *r)
{
	std::free(r->buf);
	r->buf = nullptr;
}

void free_builder(map_builder *m)
{
	// Resetting the builder leaves it empty and ready for reuse.
	std::free(m->pool.data);
	std::free(m->recs.data);
	*m = map_builder{};
}

bool compile_text(line_reader *r, bool existing_only, map_builder *m)
{
	bool ok = true;
	char *line;
	bool blank;
	while (ok && next_line(r, &line, &blank)) {
		char *tab = std::strchr(line, '\t');
		// Blank lines, lines without tab, with an empty code or an empty zone name are skipped
		// without a message.
		if (blank || tab == nullptr || tab == line || tab[1] == '\0') {
			continue;
		}
		size_t len = static_cast<size_t>(tab - line);
		const char *zone = tab + 1;
		// Codes longer than max_code are skipped without a message.
		if (len > max_code) {
			continue;
		}
		if (existing_only && !zone_exists(zone)) {
			std::string shown = visible(zone);
			error("Warning: zone `%.*s' skipped: not present in global zone database",
			      static_cast<int>(shown.size()), shown.c_str());
			continue;
		}
		// The first record that cannot be added ends the loop.
		ok = add_record(m, line, len, zone);
	}
	return ok;
}

bool write_map(int fd, const map_builder &m)
{
	unsigned char header[ZDX_HEADER_SIZE] = {};
	// The pool is written up to its aligned size, its padding being zero bytes from reserve.
	size_t pool_size = aligned(m.pool.used);
	std::memcpy(header, ZDX_MAGIC, ZDX_MAGIC_SIZE);
	put_be32(header + ZDX_POOL_SIZE_AT, static_cast<uint32_t>(pool_size));
	return write_all(fd, header, sizeof(header)) && write_all(fd, m.pool.data, pool_size) &&
	       write_all(fd, m.recs.data, m.recs.used);
}

bool check_text(line_reader *r, const char *path)
{
	const std::string shown = visible(path);
	const char *name = shown.c_str();
	bool ok = true;
	unsigned lineno = 0;
	// prev and lineno restart at every blank line, so order is checked within a block and line
	// numbers count from the block's start.
	char prev[max_code + 1U] = "";
	char *line;
	bool blank;
	while (next_line(r, &line, &blank)) {
		if (blank) {
			lineno = 0;
			prev[0] = '\0';
			continue;
		}
		lineno++;
		char *tab = std::strchr(line, '\t');
		if (tab == nullptr || tab == line) {
			error("Error in %s:%u: %s", name, lineno, tab == nullptr ? "no separator" : "no code");
			ok = false;
			continue;
		}
		*tab = '\0';
		const char *code = line;
		const char *zone = tab + 1;
		size_t len = static_cast<size_t>(tab - line);
		if (zone[0] == '\0') {
			error("Error in %s:%u: no zone name", name, lineno);
			ok = false;
		}
		if (len > max_code) {
			error("Error in %s:%u: code too long (%zu chars, max is 255)", name, lineno, len);
			ok = false;
		} else {
			// The order must be strictly ascending, so a repeated code is reported too.
			if (std::strcmp(code, prev) <= 0) {
				error("Error in %s:%u: non-ascending order `%s' (after `%s')", name, lineno, visible(code).c_str(),
				      visible(prev).c_str());
				ok = false;
			}
			// prev is only updated by codes that fit it; an overlong code leaves the previous one
			// in place.
			std::memcpy(prev, code, len + 1U);
		}
		if (zone[0] != '\0' && !zone_exists(zone)) {
			error("Error in %s:%u: cannot find zone `%s' in TZDIR", name, lineno, visible(zone).c_str());
			ok = false;
		}
	}
	// A read failure turns an otherwise passing check into a failure.
	return ok && !r->failed;
}

} // namespace zonedex
