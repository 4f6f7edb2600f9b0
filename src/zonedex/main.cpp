// zonedex: compiles text zone maps (a code, a tab, a zone name per line)
// into the compiled form the library maps at run time, lists compiled maps,
// and checks both forms against the zone database.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <kalvo/dt-io.h>
#include <kalvo/std-streams.h>
#include <kalvo/tzraw.h>
#include <kalvo/zonedex-format.h>
#include <kalvo/zonedex.h>
#include "zonedex-args.h"

const char *prog = "zonedex";

namespace {

constexpr const char *default_map = "tzcc.zdx";
constexpr size_t max_code = ZDX_MAX_CODE;

enum command { CMD_NONE, CMD_CC, CMD_SHOW, CMD_CHECK };

// Whether ZONE can be opened as a zone: the zone reader decides, so a name
// passes here exactly when the programs can use it.
bool zone_exists(const char *zone)
{
	zif_t z = zif_open(zone);
	zif_close(z);
	return z != nullptr;
}

// The lines of a stream, each handed out without its newline (and a CR
// before it: a map written with CR LF line ends reads as one with LF) and
// ended by a NUL (a NUL byte inside a line ends it there too). The first
// bytes can be looked at before the lines are read.
struct line_reader {
	FILE *f;
	char *buf = nullptr;
	size_t cap = 0;
	size_t len = 0;
	size_t start = 0;
	bool eof = false;
	bool failed = false; // a read error, or no memory for a line
};

// Reads more of the stream behind the unread bytes: false at the end or on
// failure.
bool read_more(line_reader *r)
{
	if (r->eof || r->failed) {
		return false;
	}
	if (r->start > 0) {
		std::memmove(r->buf, r->buf + r->start, r->len - r->start);
		r->len -= r->start;
		r->start = 0;
	}
	// One byte stays free for the NUL that ends a last line without newline.
	if (r->cap - r->len < 2U) {
		size_t cap = r->cap != 0 ? r->cap * 2U : 4096U;
		auto *buf = static_cast<char *>(std::realloc(r->buf, cap));
		if (buf == nullptr) {
			r->failed = true;
			return false;
		}
		r->buf = buf;
		r->cap = cap;
	}
	size_t n = std::fread(r->buf + r->len, 1, r->cap - r->len - 1U, r->f);
	r->len += n;
	if (n == 0) {
		r->failed = std::ferror(r->f) != 0;
		r->eof = true;
		return false;
	}
	return true;
}

// Whether the stream starts with the magic of a compiled map.
bool starts_with_magic(line_reader *r)
{
	while (r->len < ZDX_MAGIC_SIZE && read_more(r)) {
	}
	return r->len >= ZDX_MAGIC_SIZE && std::memcmp(r->buf, ZDX_MAGIC, ZDX_MAGIC_SIZE) == 0;
}

char *find_newline(const line_reader *r)
{
	if (r->start == r->len) {
		return nullptr;
	}
	return static_cast<char *>(std::memchr(r->buf + r->start, '\n', r->len - r->start));
}

// The next line into *LINE; *BLANK tells a line that was only a newline.
// False at the end of the stream or on failure.
bool next_line(line_reader *r, char **line, bool *blank)
{
	char *nl;
	while ((nl = find_newline(r)) == nullptr && read_more(r)) {
	}
	if (nl == nullptr && (r->failed || r->start == r->len)) {
		return false;
	}
	char *from = r->buf + r->start;
	char *end = nl != nullptr ? nl : r->buf + r->len;
	r->start = static_cast<size_t>(end - r->buf) + (nl != nullptr ? 1U : 0U);
	// Only a CR right before the LF is part of the line end; a last line
	// without LF keeps all its bytes.
	if (nl != nullptr && end > from && end[-1] == '\r') {
		end--;
	}
	*end = '\0';
	*line = from;
	*blank = nl != nullptr && end == from;
	return true;
}

// TEXT as a message shows it: the control bytes that a map line may carry
// (a stray CR, a tab inside a zone name) are written as \t, \n, \r and
// \xHH for the others and DEL, so that none of them hides or garbles the
// message line. Other bytes, a backslash among them, stay as they are.
std::string visible(const char *text)
{
	static const char hex[] = "0123456789abcdef";
	std::string s;
	for (const char *p = text; *p != '\0'; p++) {
		auto c = static_cast<unsigned char>(*p);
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

// A zero-filled byte area that doubles as it fills.
struct area {
	unsigned char *data = nullptr;
	size_t cap = 0;
	size_t used = 0;
};

// Makes room for N more bytes with 4 to spare, starting at INITIAL bytes.
bool reserve(area *a, size_t initial, size_t n)
{
	size_t cap = a->cap != 0 ? a->cap : initial;
	while (cap - a->used < n + 4U) {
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

// A map being compiled: the pool of zone names and the records.
struct map_builder {
	area pool;
	area recs;
};

// The pool offset of ZONE, appending it when it is new; -1 when memory runs
// out or the offset would not fit the compiled form.
long pool_offset(map_builder *m, const char *zone)
{
	const auto *pool = reinterpret_cast<const char *>(m->pool.data);
	for (size_t pos = 0; pos < m->pool.used; pos += std::strlen(pool + pos) + 1U) {
		if (std::strcmp(pool + pos, zone) == 0) {
			return static_cast<long>(pos);
		}
	}
	size_t n = std::strlen(zone) + 1U;
	size_t pos = m->pool.used;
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
	size_t size = aligned(len) + ZDX_WORD_SIZE;
	if (!reserve(&m->recs, 256U, size)) {
		error("out of memory");
		return false;
	}
	unsigned char *rec = m->recs.data + m->recs.used;
	std::memcpy(rec, code, len);
	put_be32(rec + size - ZDX_WORD_SIZE, static_cast<uint32_t>(offs) << ZDX_OFFSET_SHIFT);
	m->recs.used += size;
	return true;
}

bool write_all(int fd, const unsigned char *p, size_t n)
{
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

bool write_map(int fd, const map_builder &m)
{
	unsigned char header[ZDX_HEADER_SIZE] = {};
	size_t pool_size = aligned(m.pool.used);
	std::memcpy(header, ZDX_MAGIC, ZDX_MAGIC_SIZE);
	put_be32(header + ZDX_POOL_SIZE_AT, static_cast<uint32_t>(pool_size));
	return write_all(fd, header, sizeof(header)) && write_all(fd, m.pool.data, pool_size) &&
	       write_all(fd, m.recs.data, m.recs.used);
}

// Writes the map to PATH. A regular file (or a new one) is written to a
// temporary file beside it and renamed over it only when complete, so a
// failed write leaves no partial map and the old one untouched; a symbolic
// link is followed to its target. Anything else that exists (a FIFO, a
// device) is written in place. False with errno set when the map could not
// be written.
bool write_output(const char *path, const map_builder &m)
{
	struct stat st;
	bool exists = stat(path, &st) == 0;
	if (exists && !S_ISREG(st.st_mode)) {
		int fd = open(path, O_WRONLY | O_TRUNC | O_CLOEXEC);
		if (fd < 0) {
			return false;
		}
		bool ok = write_map(fd, m);
		return close(fd) == 0 && ok;
	}
	char *target = exists ? realpath(path, nullptr) : strdup(path);
	if (target == nullptr) {
		return false;
	}
	const char *slash = std::strrchr(target, '/');
	int dirlen = slash != nullptr ? static_cast<int>(slash + 1 - target) : 0;
	char *tmp = nullptr;
	if (asprintf(&tmp, "%.*s.zonedex-XXXXXX", dirlen, target) < 0) {
		std::free(target);
		return false;
	}
	bool ok = false;
	int fd = mkstemp(tmp);
	if (fd >= 0) {
		mode_t mode = 0666;
		if (exists) {
			mode = st.st_mode & 07777;
		} else {
			mode_t mask = umask(0);
			umask(mask);
			mode &= ~mask;
		}
		ok = fchmod(fd, mode) == 0 && write_map(fd, m);
		ok = close(fd) == 0 && ok && rename(tmp, target) == 0;
		if (!ok) {
			int err = errno;
			unlink(tmp);
			errno = err;
		}
	}
	std::free(tmp);
	std::free(target);
	return ok;
}

int cmd_cc(const zonedex_args &a)
{
	const char *name = a.nposargs > 0 ? a.posargs[0] : "-";
	FILE *in = a.nposargs > 0 ? std::fopen(name, "r") : stdin;
	if (in == nullptr) {
		error("cannot read file `%s'", visible(name).c_str());
		return 1;
	}
	map_builder m{};
	line_reader r{in};
	bool ok = true;
	char *line;
	bool blank;
	while (ok && next_line(&r, &line, &blank)) {
		char *tab = std::strchr(line, '\t');
		if (blank || tab == nullptr || tab == line || tab[1] == '\0') {
			continue;
		}
		size_t len = static_cast<size_t>(tab - line);
		const char *zone = tab + 1;
		if (len > max_code) {
			continue;
		}
		if (a.cc.existing_only_given != 0 && !zone_exists(zone)) {
			std::string shown = visible(zone);
			error("Warning: zone `%.*s' skipped: not present in global zone database",
			      static_cast<int>(shown.size()), shown.c_str());
			continue;
		}
		ok = add_record(&m, line, len, zone);
	}
	if (ok && r.failed) {
		error("cannot read file `%s'", visible(name).c_str());
		ok = false;
	}
	free_reader(&r);
	if (in != stdin) {
		std::fclose(in);
	}
	const char *out = a.cc.output_arg != nullptr ? a.cc.output_arg : default_map;
	if (ok && !write_output(out, m)) {
		serror("cannot write file `%s'", visible(out).c_str());
		ok = false;
	}
	std::free(m.pool.data);
	std::free(m.recs.data);
	return ok ? 0 : 1;
}

int cmd_show(const zonedex_args &a)
{
	const char *path = a.show.zonedex_arg != nullptr ? a.show.zonedex_arg : default_map;
	// a file that opens but is no map leaves errno 0: no reason is shown
	errno = 0;
	zdx_t z = zdx_open(path);
	if (z == nullptr) {
		serror("cannot open zone map `%s'", visible(path).c_str());
		return 1;
	}
	int status = 0;
	if (a.nposargs == 0) {
		zdx_iter_t it{};
		while (zdx_next(z, &it)) {
			std::printf("%s\t%s\n", it.code, it.zone);
		}
	}
	for (size_t i = 0; i < a.nposargs; i++) {
		const char *zone = zdx_find(z, a.posargs[i]);
		if (zone != nullptr) {
			std::printf("%s\t%s\n", a.posargs[i], zone);
		} else {
			error("no zone mapped to `%s'", visible(a.posargs[i]).c_str());
			status = 1;
		}
	}
	zdx_close(z);
	return status;
}

bool check_compiled(const char *path)
{
	// a file that opens but is no map leaves errno 0: no reason is shown
	errno = 0;
	zdx_t z = zdx_open(path);
	if (z == nullptr) {
		serror("cannot open zone map `%s'", visible(path).c_str());
		return false;
	}
	bool ok = true;
	zdx_iter_t it{};
	while (zdx_next(z, &it)) {
		if (!zone_exists(it.zone)) {
			error("cannot find zone `%s' in TZDIR", visible(it.zone).c_str());
			ok = false;
		}
	}
	zdx_close(z);
	return ok;
}

// Checks the lines of a text map: separator, code, zone name, the order of
// the codes within each block, and that each zone exists.
bool check_text(line_reader *r, const char *path)
{
	const std::string shown = visible(path);
	const char *name = shown.c_str();
	bool ok = true;
	unsigned lineno = 0;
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
			if (std::strcmp(code, prev) <= 0) {
				error("Error in %s:%u: non-ascending order `%s' (after `%s')", name, lineno, visible(code).c_str(),
				      visible(prev).c_str());
				ok = false;
			}
			std::memcpy(prev, code, len + 1U);
		}
		if (zone[0] != '\0' && !zone_exists(zone)) {
			error("Error in %s:%u: cannot find zone `%s' in TZDIR", name, lineno, visible(zone).c_str());
			ok = false;
		}
	}
	return ok && !r->failed;
}

// Checks one map, compiled or text as its first four bytes tell; PATH null
// stands for standard input.
bool check_file(const char *path)
{
	FILE *f = path != nullptr ? std::fopen(path, "r") : stdin;
	if (f == nullptr) {
		error("cannot read file `%s'", visible(path).c_str());
		return false;
	}
	line_reader r{f};
	bool ok;
	if (starts_with_magic(&r)) {
		if (f != stdin) {
			std::fclose(f);
			f = nullptr;
		}
		// A compiled map on standard input is opened again through the
		// descriptor's name; only a regular file can be mapped.
		ok = check_compiled(path != nullptr ? path : "/dev/stdin");
	} else {
		ok = check_text(&r, path != nullptr ? path : "-");
	}
	if (r.failed) {
		error("cannot read file `%s'", visible(path != nullptr ? path : "-").c_str());
	}
	free_reader(&r);
	if (f != nullptr && f != stdin) {
		std::fclose(f);
	}
	return ok;
}

int cmd_check(const zonedex_args &a)
{
	bool ok = true;
	if (a.nposargs == 0) {
		ok = check_file(nullptr);
	}
	for (size_t i = 0; i < a.nposargs; i++) {
		ok = check_file(a.posargs[i]) && ok;
	}
	return ok ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
	if (dt_std_guard() != 0) {
		return 1;
	}
	zonedex_args args;
	if (zonedex_parse_args(argc, argv, &args) != 0) {
		return 1;
	}
	int status = 1;
	switch (args.command) {
	case CMD_CC: status = cmd_cc(args); break;
	case CMD_SHOW: status = cmd_show(args); break;
	case CMD_CHECK: status = cmd_check(args); break;
	default: break;
	}
	zonedex_free_args(&args);
	return status;
}
