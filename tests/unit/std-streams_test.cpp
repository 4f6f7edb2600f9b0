// The standard streams of a program: closed descriptors taken before any
// file can take them, failed writes to standard output reported once with
// their reason, and the exit check's status. Each case runs in a child
// process, whose standard streams it may spoil.

#include <kalvo/std-streams.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "process.h"

namespace {

struct outcome {
	int status = -1;	// exit status, or -1 when killed
	std::string err;	// what the child wrote to standard error
};

// Runs BODY in a child with standard output on OUT_FD (closed when -1) and
// standard error captured; BODY's result is the child's exit status, unless
// the child ends another way (the exit check, say).
outcome in_child(int out_fd, const std::function<int()> &body)
{
	proc::options o;
	o.out_kind = out_fd >= 0 ? proc::output::fd : proc::output::closed;
	o.out_fd = out_fd;
	proc::outcome r = proc::run(body, o);
	return {r.signal == 0 ? r.exit_status : -1, r.err};
}

const std::string full_msg = "kalvo: cannot write to standard output: No space left on device\n";
const std::string closed_msg = "kalvo: cannot write to standard output: Bad file descriptor\n";

TEST(StdStreams, ClosedDescriptorsAreTakenSoFilesCannotBe)
{
	// every standard descriptor closed: each comes back, and the program's
	// own use of it still fails as it did while closed
	outcome o = in_child(-1, [] {
		close(0);
		close(1);
		if (dt_std_guard() != 0) {
			return 10;
		}
		char c;
		if (read(0, &c, 1) != -1 || errno != EBADF) {
			return 11;
		}
		if (write(1, "x", 1) != -1 || errno != EBADF) {
			return 12;
		}
		int fd = open("/dev/null", O_RDONLY);
		if (fd <= 2) {
			return 13;
		}
		// the exit check finds nothing written through stdio
		return 0;
	});
	EXPECT_EQ(o.status, 0);
	EXPECT_EQ(o.err, "");
}

TEST(StdStreams, FailedWritesAreReportedOnceAndFailTheExit)
{
	int full = open("/dev/full", O_WRONLY);
	ASSERT_GE(full, 0);
	struct row {
		const char *what;
		int out_fd;
		std::function<int()> body;
		int status;
		std::string err;
	};
	const row rows[] = {
		{"nothing written", full, [] { return dt_std_guard(); }, 0, ""},
		{"stdio buffer lost at exit", full,
		 [] {
			 dt_std_guard();
			 std::fputs("2012-03-01\n", stdout);
			 return 0;
		 },
		 1, full_msg},
		{"closed output", -1,
		 [] {
			 dt_std_guard();
			 std::fputs("2012-03-01\n", stdout);
			 return 0;
		 },
		 1, closed_msg},
		{"found by dt_stdout_ok, told once", full,
		 [] {
			 dt_std_guard();
			 std::fputs("x\n", stdout);
			 std::fflush(stdout);
			 if (dt_stdout_ok() || dt_stdout_ok()) {
				 return 20;
			 }
			 std::fputs("y\n", stdout);
			 return 0;
		 },
		 1, full_msg},
		{"own write reported, told once", full,
		 [] {
			 dt_std_guard();
			 dt_stdout_fail(ENOSPC);
			 dt_stdout_fail(EPIPE);
			 return dt_stdout_ok() ? 21 : 0;
		 },
		 1, full_msg},
		{"exit check by hand, same result later", full,
		 [] {
			 std::fputs("x\n", stdout);
			 int first = dt_stdout_close();
			 return first == 1 && dt_stdout_close() == 1 ? 0 : 22;
		 },
		 0, full_msg},
	};
	for (const auto &r : rows) {
		outcome o = in_child(r.out_fd, r.body);
		EXPECT_EQ(o.status, r.status) << r.what;
		EXPECT_EQ(o.err, r.err) << r.what;
	}
	close(full);
}

// Without a tag of the program's own, diagnostics carry the library's.
TEST(StdStreams, DiagnosticsCarryTheTagAndTheReason)
{
	outcome o = in_child(-1, [] {
		error("cannot read `%s'", "x");
		errno = ENOENT;
		serror("open %d", 3);
		errno = 0;
		serror("plain");
		error("ends\n");
		return 0;
	});
	EXPECT_EQ(o.err, std::string("kalvo: cannot read `x'\nkalvo: open 3: ") + std::strerror(ENOENT) +
				 "\nkalvo: plain\nkalvo: ends\n\n");
}

} // namespace
