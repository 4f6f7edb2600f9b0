// stepgen's output where it can go wrong: a full device, a closed standard
// output, a pipe that takes every line of a long run, a reader that stops
// early, and messages that follow the lines printed before them when both
// streams share one file.
//
//   stepgen-output STEPGEN

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace std::chrono;

namespace {

const char *stepgen;
int failures = 0;

void expect(bool ok, const std::string &what)
{
	if (!ok) {
		std::printf("FAIL %s\n", what.c_str());
		failures++;
	}
}

struct result {
	std::string out;	// standard output, when it is a pipe
	std::string err;
	int status = -1;	// exit status, or -signal
};

std::string drain(int fd)
{
	std::string s;
	char buf[1 << 16];
	for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) {
		s.append(buf, static_cast<size_t>(n));
	}
	return s;
}

// Runs stepgen with ARGS; standard output goes to OUT_FD (a pipe read here
// when -1, closed when -2), standard error to a pipe or, with SHARED, to
// OUT_FD as well. Reading of standard output stops after STOP_AFTER bytes
// when that is not 0.
result run(const std::vector<std::string> &args, int out_fd = -1, bool shared = false, size_t stop_after = 0)
{
	int out[2], err[2];
	if (pipe(out) != 0 || pipe(err) != 0) {
		return {};
	}
	pid_t pid = fork();
	if (pid == 0) {
		signal(SIGPIPE, SIG_DFL);
		if (out_fd == -2) {
			close(1);
		} else {
			dup2(out_fd == -1 ? out[1] : out_fd, 1);
		}
		dup2(shared ? 1 : err[1], 2);
		for (int fd : {out[0], out[1], err[0], err[1]}) {
			close(fd);
		}
		std::vector<char *> argv{const_cast<char *>(stepgen)};
		for (const auto &a : args) {
			argv.push_back(const_cast<char *>(a.c_str()));
		}
		argv.push_back(nullptr);
		execv(stepgen, argv.data());
		_exit(127);
	}
	close(out[1]);
	close(err[1]);
	result r;
	if (stop_after != 0) {
		char buf[4096];
		for (ssize_t n; r.out.size() < stop_after && (n = read(out[0], buf, sizeof buf)) > 0;) {
			r.out.append(buf, static_cast<size_t>(n));
		}
		close(out[0]);
		r.err = drain(err[0]);
	} else {
		r.out = drain(out[0]);
		r.err = drain(err[0]);
		close(out[0]);
	}
	close(err[0]);
	int ws = 0;
	waitpid(pid, &ws, 0);
	r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : WIFSIGNALED(ws) ? -WTERMSIG(ws) : -1;
	return r;
}

std::string iso_lines(sys_days from, sys_days to)
{
	std::string s;
	char buf[16];
	for (sys_days d = from; d <= to; d += days{1}) {
		year_month_day ymd{d};
		std::snprintf(buf, sizeof buf, "%04d-%02u-%02u\n", static_cast<int>(ymd.year()),
			      static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
		s += buf;
	}
	return s;
}

} // namespace

int main(int argc, char *argv[])
{
	if (argc != 2) {
		std::fputs("usage: stepgen-output STEPGEN\n", stderr);
		return 2;
	}
	stepgen = argv[1];
	// the parent reads on after a reader that stopped; stepgen itself
	// starts with SIGPIPE at its default
	signal(SIGPIPE, SIG_IGN);

	// every line of a run much longer than any buffer reaches a pipe
	{
		result r = run({"1601-01-01", "2400-12-31"});
		expect(r.status == 0 && r.err.empty(), "long run: status 0, no message");
		expect(r.out == iso_lines(1601y / 1 / 1, 2400y / 12 / 31), "long run: every line through a pipe");
	}

	// a full device: the failure is told and the status says so
	if (int full = open("/dev/full", O_WRONLY); full >= 0) {
		for (const char *last : {"2012-01-03", "2400-12-31"}) {
			result r = run({"2012-01-01", last}, full);
			expect(r.status == 1, std::string("full device: status 1 up to ") + last);
			expect(r.err == "sgen: cannot write to standard output: No space left on device\n",
			       "full device: message, got " + r.err);
		}
		close(full);
	}

	// a closed standard output is no place to put the lines either
	{
		result r = run({"2012-01-01", "2012-01-03"}, -2);
		expect(r.status == 1, "closed output: status 1");
		expect(r.err.rfind("sgen: cannot write to standard output: ", 0) == 0,
		       "closed output: message, got " + r.err);
	}

	// a reader that stops early ends the run instead of letting it go on
	{
		result r = run({"1601-01-01", "4095-12-31"}, -1, false, 100);
		expect(r.status == -SIGPIPE, "reader gone: ended by SIGPIPE, status " + std::to_string(r.status));
	}

	// lines printed before a message come before it in a shared file
	{
		char name[] = "/tmp/stepgen-output-XXXXXX";
		int fd = mkstemp(name);
		if (fd >= 0) {
			unlink(name);
			result r = run({"2012-03-05b", "1d", "2012-03-14b"}, fd, true);
			lseek(fd, 0, SEEK_SET);
			std::string both = drain(fd);
			close(fd);
			expect(r.status == 1, "shared file: status 1");
			expect(both == "2012-03-05b\n2012-03-06b\n2012-03-07b\nsgen: increment must not be naught\n",
			       "shared file: lines, then the message; got\n" + both);
		}
	}

	std::printf("%s\n", failures == 0 ? "all passed" : "failures");
	return failures == 0 ? 0 : 1;
}
