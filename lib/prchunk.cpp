// prchunk: lines of a stream indexed a chunk at a time in one big buffer.
#include <kalvo/prchunk.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__ARM_NEON) && defined(__aarch64__)
#include <arm_neon.h>
#endif

struct prchunk_s {
	int fd;
	char *buf;		// PRCHUNK_BUFSZ bytes
	uint32_t nlines;	// lines indexed in the chunk
	uint32_t ncols;		// columns per line of the last split
	size_t bsz;		// bytes of data in buf
	size_t off;		// first byte not belonging to an indexed line
	// the chunk's lines as they are handed out
	prchunk_line_t lines[PRCHUNK_MAXLINES];
	int32_t curl;		// next line to hand out
	uint16_t *soff;		// column ends, line i column j at i * ncols + j
	bool eof;		// the input has ended
	bool cut;		// the chunk is one line cut to the buffer
	bool skip;		// the rest of a cut line is still to be skipped
	int err;		// errno of a read that failed, or 0
};

namespace {

prchunk_s the_reader;

// Reads are this big; the data never takes the buffer's last byte, which
// is kept for the NUL after an unterminated last line (or for the LF of a
// line that fills the rest up to its CR).
constexpr size_t read_size = 4096;
constexpr size_t data_cap = PRCHUNK_BUFSZ - 1;
constexpr size_t soff_entries = PRCHUNK_BUFSZ / sizeof(uint16_t);

void *map_area()
{
	void *p = mmap(nullptr, PRCHUNK_BUFSZ, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
	return p == MAP_FAILED ? nullptr : p;
}

// One read behind the data; the bytes read, 0 at the end of the input or
// on an error, which is kept for prchunk_error.
size_t read_block(prchunk_s *ctx)
{
	size_t room = data_cap - ctx->bsz;
	ssize_t n;
	do {
		n = read(ctx->fd, ctx->buf + ctx->bsz, room < read_size ? room : read_size);
	} while (n < 0 && errno == EINTR);
	if (n <= 0) {
		ctx->eof = true;
		ctx->err = n < 0 ? errno : 0;
		return 0;
	}
	ctx->bsz += static_cast<size_t>(n);
	return static_cast<size_t>(n);
}

// Adds the line from offset START to END to the chunk, ended by a NUL in
// place: END is its LF (AT_LF), or, for the last line and a cut one, the
// end of the data. Only a CR before an LF belongs to the line end.
void index_line(prchunk_s *ctx, size_t start, size_t end, bool at_lf)
{
	size_t len = end - start;
	if (at_lf && len > 0 && ctx->buf[end - 1] == '\r') {
		ctx->buf[end - 1] = '\0';
		len--;
	}
	ctx->buf[end] = '\0';
	ctx->lines[ctx->nlines++] = {ctx->buf + start, len};
}

// Whether the byte that follows a full buffer is an LF: read into the byte
// kept free behind the data. Any other byte belongs to a line too long for
// the buffer and is dropped with the rest of it.
bool lf_follows(prchunk_s *ctx)
{
	ssize_t n;
	do {
		n = read(ctx->fd, ctx->buf + data_cap, 1);
	} while (n < 0 && errno == EINTR);
	if (n <= 0) {
		ctx->eof = true;
		return false;
	}
	return ctx->buf[data_cap] == '\n';
}

// Drops input up to and including the next LF: the rest of a cut line.
// Whatever follows the LF stays as data of the chunk to come.
void skip_rest_of_line(prchunk_s *ctx)
{
	while (ctx->skip) {
		const char *lf = static_cast<const char *>(std::memchr(ctx->buf, '\n', ctx->bsz));
		if (lf != nullptr) {
			size_t keep = ctx->bsz - static_cast<size_t>(lf + 1 - ctx->buf);
			std::memmove(ctx->buf, lf + 1, keep);
			ctx->bsz = keep;
			ctx->skip = false;
			return;
		}
		ctx->bsz = 0;
		if (ctx->eof || read_block(ctx) == 0) {
			ctx->skip = false;
		}
	}
}

// The LFs of the 16 bytes at P as a mask of LF_BITS bits per byte (all set
// at an LF), lowest byte first; where no vector unit is known, VECTOR_LF
// is false and memchr alone finds them.
#if defined(__SSE2__)
constexpr bool vector_lf = true;
constexpr unsigned lf_bits = 1;

inline uint64_t lf_mask(const char *p)
{
	const __m128i eq = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), _mm_set1_epi8('\n'));
	return static_cast<uint32_t>(_mm_movemask_epi8(eq));
}
#elif defined(__ARM_NEON) && defined(__aarch64__)
constexpr bool vector_lf = true;
constexpr unsigned lf_bits = 4;

inline uint64_t lf_mask(const char *p)
{
	const uint8x16_t eq = vceqq_u8(vld1q_u8(reinterpret_cast<const uint8_t *>(p)), vdupq_n_u8('\n'));
	return vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(eq), 4)), 0);
}
#else
constexpr bool vector_lf = false;
constexpr unsigned lf_bits = 1;

inline uint64_t lf_mask(const char *)
{
	return 0;
}
#endif

// Indexes the lines whose LF lies in [SCAN, bsz), as many as the chunk
// still takes; *P is the start of the next line. Sixteen bytes at a time
// where the vector unit allows (a line of a log is short: one call of
// memchr per line costs more than the line), the rest through memchr.
void index_lfs(prchunk_s *ctx, size_t *p, size_t scan)
{
	size_t i = scan;
	if constexpr (vector_lf) {
		for (; i + 16 <= ctx->bsz && ctx->nlines < PRCHUNK_MAXLINES; i += 16) {
			for (uint64_t m = lf_mask(ctx->buf + i); m != 0 && ctx->nlines < PRCHUNK_MAXLINES;) {
				const auto at = static_cast<unsigned>(__builtin_ctzll(m)) / lf_bits;
				m &= ~(((uint64_t{1} << lf_bits) - 1U) << (lf_bits * at));
				const size_t end = i + at;
				index_line(ctx, *p, end, true);
				*p = end + 1;
			}
		}
		// the chunk is full: the rest waits
		if (ctx->nlines == PRCHUNK_MAXLINES) {
			return;
		}
	}
	while (ctx->nlines < PRCHUNK_MAXLINES) {
		auto *lf = static_cast<char *>(std::memchr(ctx->buf + i, '\n', ctx->bsz - i));
		if (lf == nullptr) {
			return;
		}
		const auto end = static_cast<size_t>(lf - ctx->buf);
		index_line(ctx, *p, end, true);
		*p = i = end + 1;
	}
}

size_t line_at(const prchunk_s *ctx, char **line, uint32_t i)
{
	*line = ctx->lines[i].line;
	return ctx->lines[i].len;
}

} // namespace

prchunk_t *init_prchunk(int fd)
{
	prchunk_s *ctx = &the_reader;
	if (ctx->buf != nullptr) {
		return nullptr;
	}
	ctx->buf = static_cast<char *>(map_area());
	ctx->soff = static_cast<uint16_t *>(map_area());
	if (ctx->buf == nullptr || ctx->soff == nullptr) {
		free_prchunk(ctx);
		return nullptr;
	}
	ctx->fd = fd;
	ctx->err = 0;
	if (fd > 0) {
		// only a hint; pipes and terminals refuse it
		(void)posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
	}
	return ctx;
}

void free_prchunk(prchunk_t *ctx)
{
	if (ctx == nullptr) {
		return;
	}
	if (ctx->buf != nullptr) {
		munmap(ctx->buf, PRCHUNK_BUFSZ);
	}
	if (ctx->soff != nullptr) {
		munmap(ctx->soff, PRCHUNK_BUFSZ);
	}
	*ctx = prchunk_s{};
}

int prchunk_fill(prchunk_t *ctx)
{
	ctx->nlines = 0;
	ctx->curl = 0;
	ctx->cut = false;
	// the unconsumed tail moves to the front
	if (ctx->off < ctx->bsz) {
		std::memmove(ctx->buf, ctx->buf + ctx->off, ctx->bsz - ctx->off);
		ctx->bsz -= ctx->off;
	} else {
		ctx->bsz = 0;
	}
	ctx->off = 0;
	skip_rest_of_line(ctx);

	size_t p = 0;		// start of the next line
	size_t scan = 0;	// where the search for its LF goes on
	for (;;) {
		index_lfs(ctx, &p, scan);
		scan = ctx->bsz;
		if (ctx->nlines == PRCHUNK_MAXLINES || ctx->eof) {
			break;
		}
		if (ctx->bsz == data_cap) {
			if (p > 0) {
				break;	// the tail moves to the front next time
			}
			// A line of the longest length that fits with an LF fills
			// the buffer up to its CR when it ends in CR LF: it is
			// whole if the LF comes next.
			if (ctx->buf[data_cap - 1] == '\r' && lf_follows(ctx)) {
				index_line(ctx, 0, data_cap, true);
				ctx->bsz = p = data_cap + 1;
				break;
			}
			// one line fills the whole buffer: hand it out cut
			index_line(ctx, 0, data_cap, false);
			ctx->cut = true;
			ctx->skip = true;
			p = data_cap;
			break;
		}
		read_block(ctx);
	}
	if (ctx->eof && p < ctx->bsz && ctx->nlines < PRCHUNK_MAXLINES) {
		index_line(ctx, p, ctx->bsz, false);
		p = ctx->bsz;
	}
	ctx->off = p;
	return ctx->nlines > 0 ? 0 : -1;
}

int prchunk_haslinep(const prchunk_t *ctx)
{
	return ctx->curl >= 0 && static_cast<uint32_t>(ctx->curl) < ctx->nlines;
}

size_t prchunk_getline(prchunk_t *ctx, char **line)
{
	if (!prchunk_haslinep(ctx)) {
		*line = nullptr;
		return 0;
	}
	return line_at(ctx, line, static_cast<uint32_t>(ctx->curl++));
}

size_t prchunk_getlines(prchunk_t *ctx, prchunk_line_t *lines, size_t n)
{
	if (!prchunk_haslinep(ctx)) {
		return 0;
	}
	const auto first = static_cast<uint32_t>(ctx->curl);
	const uint32_t left = ctx->nlines - first;
	const uint32_t k = n < left ? static_cast<uint32_t>(n) : left;
	std::memcpy(lines, ctx->lines + first, k * sizeof *lines);
	ctx->curl += static_cast<int32_t>(k);
	return k;
}

size_t prchunk_getlineno(const prchunk_t *ctx, char **line, int i)
{
	uint32_t k = i > 0 ? static_cast<uint32_t>(i) : 0U;
	if (k >= ctx->nlines) {
		*line = nullptr;
		return 0;
	}
	return line_at(ctx, line, k);
}

void prchunk_reset(prchunk_t *ctx)
{
	ctx->curl = 0;
}

size_t prchunk_get_nlines(const prchunk_t *ctx)
{
	return ctx->nlines;
}

size_t prchunk_get_ncols(const prchunk_t *ctx)
{
	return ctx->ncols;
}

int prchunk_error(const prchunk_t *ctx)
{
	return ctx->err;
}

int prchunk_cut_p(const prchunk_t *ctx)
{
	return ctx->cut;
}

void prchunk_rechunk(prchunk_t *ctx, char delim, size_t ncols)
{
	if (ncols == 0 || ncols > soff_entries / PRCHUNK_MAXLINES) {
		ctx->ncols = 0;
		return;
	}
	ctx->ncols = static_cast<uint32_t>(ncols);
	for (uint32_t i = 0; i < ctx->nlines; i++) {
		char *line;
		size_t len = line_at(ctx, &line, i);
		uint16_t *ends = ctx->soff + static_cast<size_t>(i) * ncols;
		size_t j = 0;
		if (len <= UINT16_MAX) {
			for (char *p = line; j + 1 < ncols; j++) {
				auto *d = static_cast<char *>(std::memchr(p, delim, len - static_cast<size_t>(p - line)));
				if (d == nullptr) {
					break;
				}
				*d = '\0';
				ends[j] = static_cast<uint16_t>(d - line);
				p = d + 1;
			}
		}
		// the last column found runs to the line's end; the missing ones
		// are empty there
		for (; j < ncols; j++) {
			ends[j] = static_cast<uint16_t>(len <= UINT16_MAX ? len : 0U);
		}
	}
}

size_t prchunk_getcolno(const prchunk_t *ctx, char **col, size_t i, size_t j)
{
	if (i >= ctx->nlines || j >= ctx->ncols) {
		*col = nullptr;
		return 0;
	}
	char *line;
	line_at(ctx, &line, static_cast<uint32_t>(i));
	const uint16_t *ends = ctx->soff + i * ctx->ncols;
	size_t start = j == 0 ? 0 : ends[j - 1] + 1U;
	size_t end = ends[j];
	if (start > end) {
		*col = line + end;
		return 0;
	}
	*col = line + start;
	return end - start;
}
