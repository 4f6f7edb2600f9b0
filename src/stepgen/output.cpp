#include "output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include <kalvo/dt-text.h>
#include <kalvo/dt-zone.h>
#include <kalvo/std-streams.h>

namespace stepgen {

output::output() : per_line_(isatty(STDOUT_FILENO) != 0) {}

size_t output::line(char *to, dt_dt_t v, const char *fmt, zif_t zone)
{
	v = zone != nullptr ? dtz_enrichz(v, zone) : dt_dt_set_zdiff(dt_dt_set_zdiff_neg(v, 0), 0);
	size_t n = dt_strfdt(to, line_max - 1, fmt, v);
	if (n != 0 && to[n - 1] != '\n') {
		to[n++] = '\n';
	}
	return n;
}

int output::put(dt_dt_t v, const char *fmt, zif_t zone)
{
	if (capacity - len_ < line_max && !flush()) {
		// nothing more reaches the output; the caller stops on failed()
		return 0;
	}
	size_t n = line(buf_ + len_, v, fmt, zone);
	if (n == 0) {
		return -1;
	}
	len_ += n;
	if (per_line_) {
		flush();
	}
	return 0;
}

bool output::flush()
{
	if (err_ != 0) {
		errno = err_;
		return false;
	}
	if (len_ == 0) {
		return true;
	}
	// whatever stdio holds (nothing, normally) goes first; a failure there
	// sets stdout's error flag, which dt_stdout_ok reports
	std::fflush(stdout);
	if (!dt_stdout_ok()) {
		err_ = EIO;
		return false;
	}
	for (size_t done = 0; done < len_;) {
		ssize_t w = ::write(STDOUT_FILENO, buf_ + done, len_ - done);
		if (w < 0 && errno == EINTR) {
			continue;
		}
		if (w <= 0) {
			err_ = w < 0 ? errno : EIO;
			dt_stdout_fail(err_);
			errno = err_;
			return false;
		}
		done += static_cast<size_t>(w);
	}
	len_ = 0;
	return true;
}

} // namespace stepgen
