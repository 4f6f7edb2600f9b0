// The standard output of stepgen: the lines of a sequence collected in one
// large buffer and written in few large writes, instead of one stdio call
// per value. A failed write is reported (once, by dt_stdout_fail) and kept,
// so that the run stops rather than lose its output silently.
#ifndef KALVO_STEPGEN_OUTPUT_H
#define KALVO_STEPGEN_OUTPUT_H

#include <cstddef>
#include <cstring>

#include <kalvo/dt-core.h>
#include <kalvo/tzraw.h>

namespace stepgen {

class output {
public:
	// the longest line: 255 bytes of text and the line end
	static constexpr size_t line_max = 256;

	output();
	output(const output &) = delete;
	output &operator=(const output &) = delete;

	// Appends V (UTC) in ZONE (null: UTC) by FMT (null: the default format
	// of its kind) and a line end, as dt_io_write prints it: -1 when V
	// formats to nothing (and nothing is appended), else 0.
	int put(dt_dt_t v, const char *fmt, zif_t zone);
	// Appends the N bytes of LINE (at most line_max, line end included),
	// as put appends a line it made.
	[[gnu::always_inline]] void append(const char *line, size_t n)
	{
		if (capacity - len_ < line_max && !flush()) {
			return;
		}
		std::memcpy(buf_ + len_, line, n);
		len_ += n;
		if (per_line_) {
			flush();
		}
	}
	// The line that put(V, FMT, ZONE) appends, made in TO (line_max
	// bytes): its length with the line end, 0 when V formats to nothing.
	static size_t line(char *to, dt_dt_t v, const char *fmt, zif_t zone);
	// Writes everything collected: false (after the report) when a write
	// failed, now or before.
	bool flush();
	bool failed() const { return err_ != 0; }

private:
	static constexpr size_t capacity = size_t{1} << 16;

	char buf_[capacity];
	size_t len_ = 0;
	int err_ = 0;
	// a terminal sees each line as it is made
	bool per_line_;
};

} // namespace stepgen

#endif
