// snapto's reader for live streams.
#include "lines.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <kalvo/prchunk.h>

namespace {

// The longest line, without its LF or CR LF, that the chunked reader takes.
constexpr size_t max_line = PRCHUNK_BUFSZ - 2;
constexpr size_t read_size = 65536;

// Room for READ_SIZE more bytes and the NUL after a last line; false
// when memory ran out (the input then ends).
bool make_room(live_lines *lr)
{
	if (lr->start > 0 && (lr->start == lr->len || lr->cap - lr->len <= read_size)) {
		std::memmove(lr->buf, lr->buf + lr->start, lr->len - lr->start);
		lr->len -= lr->start;
		lr->scan -= lr->start;
		lr->start = 0;
	}
	if (lr->cap - lr->len > read_size) {
		return true;
	}
	size_t cap = lr->cap == 0 ? 2 * read_size : 2 * lr->cap;
	auto *buf = static_cast<char *>(std::realloc(lr->buf, cap));
	if (buf == nullptr) {
		return false;
	}
	lr->buf = buf;
	lr->cap = cap;
	return true;
}

// One read behind the data; false at the end of the input or on an error.
bool read_more(live_lines *lr)
{
	if (!make_room(lr)) {
		lr->eof = true;
		lr->err = ENOMEM;
		return false;
	}
	ssize_t n;
	do {
		n = read(lr->fd, lr->buf + lr->len, read_size);
	} while (n < 0 && errno == EINTR);
	if (n <= 0) {
		lr->eof = true;
		lr->err = n < 0 ? errno : 0;
		return false;
	}
	lr->len += static_cast<size_t>(n);
	return true;
}

// Drops the data up to and including the next LF, reading as needed.
void skip_rest(live_lines *lr)
{
	while (lr->skip) {
		auto *lf = lr->start < lr->len
				   ? static_cast<char *>(std::memchr(lr->buf + lr->start, '\n', lr->len - lr->start))
				   : nullptr;
		if (lf != nullptr) {
			lr->start = lr->scan = static_cast<size_t>(lf + 1 - lr->buf);
			lr->skip = false;
		} else {
			lr->start = lr->scan = lr->len;
			if (!read_more(lr)) {
				lr->skip = false;
			}
		}
	}
}

} // namespace

live_lines live_lines_on(int fd)
{
	live_lines lr{};
	lr.fd = fd;
	return lr;
}

live_line live_getline(live_lines *lr, char **line, size_t *len)
{
	skip_rest(lr);
	for (;;) {
		auto *lf = lr->scan < lr->len
				   ? static_cast<char *>(std::memchr(lr->buf + lr->scan, '\n', lr->len - lr->scan))
				   : nullptr;
		size_t n;
		char *from = lr->start < lr->len ? lr->buf + lr->start : nullptr;
		if (lf != nullptr) {
			n = static_cast<size_t>(lf - from);
			lr->start = lr->scan = static_cast<size_t>(lf + 1 - lr->buf);
			if (n > 0 && from[n - 1] == '\r') {
				n--;
			}
		} else if (lr->eof) {
			if (lr->start == lr->len) {
				return live_line::end;
			}
			// the last line, without an LF
			n = lr->len - lr->start;
			lr->start = lr->scan = lr->len;
		} else {
			// a line still coming: too long already when it cannot end
			// within the limit (a CR may yet be followed by its LF)
			size_t pending = lr->len - lr->start;
			if (pending > max_line + 1 || (pending == max_line + 1 && from[pending - 1] != '\r')) {
				// the rest of it is dropped on the next call, so that
				// the cut is told at once
				lr->start = lr->scan = lr->len;
				lr->skip = true;
				return live_line::cut;
			}
			lr->scan = lr->len;
			read_more(lr);
			continue;
		}
		if (n > max_line) {
			return live_line::cut;
		}
		from[n] = '\0';
		*line = from;
		*len = n;
		return live_line::line;
	}
}

void live_lines_free(live_lines *lr)
{
	std::free(lr->buf);
	*lr = live_lines{};
}
