#include <kalvo/std-streams.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

__attribute__((weak)) const char *prog = "kalvo";

namespace {

__attribute__((format(printf, 1, 0))) void vdiagnose(const char *fmt, va_list args, int err)
{
	std::fputs(prog, stderr);
	std::fputs(": ", stderr);
	std::vfprintf(stderr, fmt, args);
	if (err != 0) {
		std::fputs(": ", stderr);
		std::fputs(std::strerror(err), stderr);
	}
	std::fputc('\n', stderr);
}

// Standard output's state: whether a failed write was reported, and the
// result of the exit check once it ran (-1 before).
bool stdout_failed = false;
int close_status = -1;

void exit_check()
{
	if (dt_stdout_close() != 0) {
		_exit(EXIT_FAILURE);
	}
}

} // namespace

void error(const char *fmt, ...)
{
	va_list args;
	va_start(args, fmt);
	vdiagnose(fmt, args, 0);
	va_end(args);
}

void serror(const char *fmt, ...)
{
	int err = errno;
	va_list args;
	va_start(args, fmt);
	vdiagnose(fmt, args, err);
	va_end(args);
}

int dt_std_guard(void)
{
	static bool registered = false;
	if (!registered) {
		registered = std::atexit(exit_check) == 0;
	}
	for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; fd++) {
		if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) {
			continue;
		}
		// the lowest free descriptor is this one, the ones below being open
		int stand_in = open("/dev/null", (fd == STDIN_FILENO ? O_WRONLY : O_RDONLY) | O_NOCTTY);
		if (stand_in != fd) {
			serror("cannot open /dev/null in place of closed descriptor %d", fd);
			if (stand_in >= 0) {
				close(stand_in);
			}
			return -1;
		}
	}
	return 0;
}

void dt_stdout_fail(int err)
{
	if (stdout_failed) {
		return;
	}
	stdout_failed = true;
	error("cannot write to standard output: %s", std::strerror(err != 0 ? err : EIO));
}

int dt_stdout_ok(void)
{
	if (!stdout_failed && std::ferror(stdout) != 0) {
		dt_stdout_fail(errno);
	}
	return !stdout_failed;
}

int dt_stdout_close(void)
{
	if (close_status >= 0) {
		return close_status;
	}
	bool failed_before = std::ferror(stdout) != 0;
	errno = 0;
	// fclose flushes what stdio still holds, which fails again (and sets
	// errno) when the earlier write failed for a lasting reason
	bool close_failed = std::fclose(stdout) != 0;
	if ((failed_before || close_failed) && !stdout_failed) {
		dt_stdout_fail(errno);
	}
	close_status = stdout_failed ? 1 : 0;
	return close_status;
}
