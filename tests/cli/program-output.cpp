// Every program's standard streams where they can go wrong: output on a full
// device, on a closed descriptor and into a pipe whose reader has gone while
// SIGPIPE is ignored, each of which must be reported once with a failure
// status, and end the run at once however much input is left; a closed or
// unreadable standard input; and, for stepgen, a pipe that takes every line
// of a long run, a reader that stops early, and messages that follow the
// lines printed before them when both streams share one file.
//
//   program-output NAME=PATH... @SOURCE@=DIR

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace std::chrono;

namespace {

std::map<std::string, std::string> programs;
std::string source_dir;
int failures = 0;

// No run here takes more than a moment; one that goes on for this long
// did not stop when it should have.
constexpr int timeout_ms = 60000;

void expect(bool ok, const std::string &what)
{
	if (!ok) {
		std::printf("FAIL %s\n", what.c_str());
		failures++;
	}
}

// Where a run's standard input comes from and its standard output goes.
enum class in_kind { none, closed, endless, fd };
enum class out_kind { pipe, closed, fd, gone };

struct spawn {
	spawn(std::vector<std::string> args = {}) : argv(std::move(args)) {}

	std::vector<std::string> argv;	// program name first
	in_kind in = in_kind::none;
	out_kind out = out_kind::pipe;
	int in_fd = -1;			// with in_kind::fd
	int out_fd = -1;		// with out_kind::fd
	bool shared = false;		// standard error to standard output's place
	bool ignore_pipe = false;	// SIGPIPE ignored, as under many services
	std::vector<std::string> env;	// NAME=value added to the environment
	size_t stop_after = 0;		// stop reading the output after this many bytes
};

struct result {
	std::string out;	// standard output, when it is a pipe
	std::string err;
	int status = -1;	// exit status, or -signal
	bool timed_out = false;
};

// Writes the same line into the pipe END until its reader goes away.
pid_t start_endless_writer(const int end[2])
{
	pid_t pid = fork();
	if (pid == 0) {
		signal(SIGPIPE, SIG_DFL);
		close(end[0]);
		int fd = end[1];
		std::string block;
		while (block.size() < 65536) {
			block += "2012-03-01\n";
		}
		for (;;) {
			if (write(fd, block.data(), block.size()) < 0) {
				_exit(0);
			}
		}
	}
	return pid;
}

// Reads what is ready on the pipes until both are at their end, the output
// has enough (stop_after), or the time is up.
void collect(int out_fd, int err_fd, size_t stop_after, result *r, steady_clock::time_point deadline)
{
	char buf[1 << 16];
	while (out_fd >= 0 || err_fd >= 0) {
		auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
		if (left <= 0) {
			r->timed_out = true;
			break;
		}
		pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
		if (poll(fds, 2, static_cast<int>(left)) < 0) {
			continue;
		}
		int *ends[2] = {&out_fd, &err_fd};
		std::string *texts[2] = {&r->out, &r->err};
		for (int i = 0; i < 2; i++) {
			if (*ends[i] < 0 || fds[i].revents == 0) {
				continue;
			}
			ssize_t n = read(*ends[i], buf, sizeof buf);
			if (n > 0) {
				texts[i]->append(buf, static_cast<size_t>(n));
			}
			if (n <= 0 || (i == 0 && stop_after != 0 && r->out.size() >= stop_after)) {
				close(*ends[i]);
				*ends[i] = -1;
			}
		}
	}
	for (int fd : {out_fd, err_fd}) {
		if (fd >= 0) {
			close(fd);
		}
	}
}

result run(const spawn &s)
{
	// the writer of endless input is started first, so that it holds no
	// end of the other pipes
	int out[2], err[2], in[2] = {-1, -1};
	pid_t writer = -1;
	if (s.in == in_kind::endless) {
		if (pipe(in) != 0) {
			return {};
		}
		writer = start_endless_writer(in);
	}
	if (pipe(out) != 0 || pipe(err) != 0) {
		return {};
	}
	if (s.out == out_kind::gone) {
		close(out[0]);
		out[0] = -1;
	}
	pid_t pid = fork();
	if (pid == 0) {
		signal(SIGPIPE, s.ignore_pipe ? SIG_IGN : SIG_DFL);
		switch (s.in) {
		case in_kind::none: break;
		case in_kind::closed: close(0); break;
		case in_kind::endless: dup2(in[0], 0); break;
		case in_kind::fd: dup2(s.in_fd, 0); break;
		}
		switch (s.out) {
		case out_kind::pipe:
		case out_kind::gone: dup2(out[1], 1); break;
		case out_kind::closed: close(1); break;
		case out_kind::fd: dup2(s.out_fd, 1); break;
		}
		dup2(s.shared ? 1 : err[1], 2);
		for (int fd : {out[0], out[1], err[0], err[1], in[0], in[1]}) {
			if (fd > 2) {
				close(fd);
			}
		}
		for (const auto &e : s.env) {
			putenv(const_cast<char *>(e.c_str()));
		}
		const std::string &path = programs[s.argv[0]];
		std::vector<char *> argv{const_cast<char *>(path.c_str())};
		for (size_t i = 1; i < s.argv.size(); i++) {
			argv.push_back(const_cast<char *>(s.argv[i].c_str()));
		}
		argv.push_back(nullptr);
		execv(path.c_str(), argv.data());
		_exit(127);
	}
	close(out[1]);
	close(err[1]);
	for (int fd : in) {
		if (fd >= 0) {
			close(fd);
		}
	}
	result r;
	collect(out[0], err[0], s.stop_after, &r, steady_clock::now() + milliseconds(timeout_ms));
	if (r.timed_out) {
		kill(pid, SIGKILL);
	}
	int ws = 0;
	waitpid(pid, &ws, 0);
	r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : WIFSIGNALED(ws) ? -WTERMSIG(ws) : -1;
	if (writer > 0) {
		kill(writer, SIGKILL);
		waitpid(writer, nullptr, 0);
	}
	return r;
}

std::string show(const spawn &s)
{
	std::string line;
	for (const auto &a : s.argv) {
		line += (line.empty() ? "" : " ") + a;
	}
	return line;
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

// A run of a program that writes to standard output, and its tag.
struct writer_case {
	std::string tag;
	spawn s;
};

// Every place where output cannot go, for every program that writes: one
// report with the reason, status 1, and the run ended however much input
// is left.
void lost_output(const std::vector<writer_case> &cases)
{
	int full = open("/dev/full", O_WRONLY);
	struct place {
		const char *what;
		out_kind out;
		const char *reason;
	};
	const place places[] = {
		{"full device", out_kind::fd, "No space left on device"},
		{"closed output", out_kind::closed, "Bad file descriptor"},
		{"reader gone, SIGPIPE ignored", out_kind::gone, "Broken pipe"},
	};
	for (const auto &c : cases) {
		for (const auto &p : places) {
			if (p.out == out_kind::fd && full < 0) {
				continue;
			}
			spawn s = c.s;
			s.out = p.out;
			s.out_fd = full;
			s.ignore_pipe = true;
			result r = run(s);
			std::string what = show(s) + " (" + p.what + ")";
			expect(!r.timed_out, what + ": did not stop");
			expect(r.status == 1, what + ": status " + std::to_string(r.status));
			expect(r.err == c.tag + ": cannot write to standard output: " + p.reason + "\n",
			       what + ": message, got \"" + r.err + "\"");
		}
	}
	if (full >= 0) {
		close(full);
	}
}

// Standard input that is closed or cannot be read is reported, not taken
// for empty input; a file the program opens never stands in for it.
void unreadable_input(const std::string &map_dir)
{
	int dir = open("/tmp", O_RDONLY | O_DIRECTORY);
	struct input {
		const char *what;
		in_kind in;
		const char *reason;
	};
	const input inputs[] = {
		{"closed input", in_kind::closed, "Bad file descriptor"},
		{"directory as input", in_kind::fd, "Is a directory"},
	};
	const std::vector<std::vector<std::string>> commands = {
		{"snapto", "Mon"},
		{"snapto", "-S", "/1h"},
		{"snapto", "-E", "/1h"},
		{"snapto", "-S", "--from-zone", "cities:BER", "Mon"},
	};
	for (const auto &argv : commands) {
		for (const auto &i : inputs) {
			spawn s;
			s.argv = argv;
			s.in = i.in;
			s.in_fd = dir;
			s.env = {"ZONEDEX_DIR=" + map_dir};
			result r = run(s);
			std::string what = show(s) + " (" + i.what + ")";
			expect(r.status == 1, what + ": status " + std::to_string(r.status));
			expect(r.out.empty(), what + ": printed \"" + r.out + "\"");
			expect(r.err == std::string("snap: cannot read standard input: ") + i.reason + "\n",
			       what + ": message, got \"" + r.err + "\"");
		}
	}
	close(dir);
}

void stepgen_pipes()
{
	// every line of a run much longer than any buffer reaches a pipe
	{
		result r = run({{"stepgen", "1601-01-01", "2400-12-31"}});
		expect(r.status == 0 && r.err.empty(), "long run: status 0, no message");
		expect(r.out == iso_lines(1601y / 1 / 1, 2400y / 12 / 31), "long run: every line through a pipe");
	}

	// a reader that stops early ends the run by SIGPIPE at its default
	{
		spawn s{{"stepgen", "1601-01-01", "4095-12-31"}};
		s.stop_after = 100;
		result r = run(s);
		expect(r.status == -SIGPIPE, "reader gone: ended by SIGPIPE, status " + std::to_string(r.status));
	}

	// lines printed before a message come before it in a shared file
	char name[] = "/tmp/program-output-XXXXXX";
	int fd = mkstemp(name);
	if (fd >= 0) {
		unlink(name);
		spawn s{{"stepgen", "2012-03-05b", "1d", "2012-03-14b"}};
		s.out = out_kind::fd;
		s.out_fd = fd;
		s.shared = true;
		result r = run(s);
		lseek(fd, 0, SEEK_SET);
		std::string both;
		char buf[4096];
		for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) {
			both.append(buf, static_cast<size_t>(n));
		}
		close(fd);
		expect(r.status == 1, "shared file: status 1");
		expect(both == "2012-03-05b\n2012-03-06b\n2012-03-07b\nsgen: increment must not be naught\n",
		       "shared file: lines, then the message; got\n" + both);
	}
}

// A compiled zone map "cities" (BER: Europe/Berlin) in a new directory.
std::string make_map()
{
	char dir[] = "/tmp/program-output-map-XXXXXX";
	if (mkdtemp(dir) == nullptr) {
		return "";
	}
	std::string text = std::string(dir) + "/cities.txt";
	if (FILE *f = std::fopen(text.c_str(), "w")) {
		std::fputs("BER\tEurope/Berlin\n", f);
		std::fclose(f);
	}
	result r = run({{"zonedex", "cc", "-o", std::string(dir) + "/cities.zdxcc", text}});
	expect(r.status == 0, "zonedex cc of the test map: status " + std::to_string(r.status) + " " + r.err);
	return dir;
}

// The project's leap-seconds list without its expiry line, in DIR: bissgen
// warns about an expired list, and whether this one has expired depends on
// the day the test runs.
std::string leap_list_without_expiry(const std::string &dir)
{
	std::string copy = dir + "/leap-seconds.list";
	FILE *in = std::fopen((source_dir + "/data/leap-seconds.list").c_str(), "r");
	FILE *out = std::fopen(copy.c_str(), "w");
	expect(in != nullptr && out != nullptr, "cannot copy the leap-seconds list to " + copy);
	char line[4096];
	while (in != nullptr && out != nullptr && std::fgets(line, sizeof(line), in) != nullptr) {
		if (std::strncmp(line, "#@", 2) != 0) {
			std::fputs(line, out);
		}
	}
	for (FILE *f : {in, out}) {
		if (f != nullptr) {
			std::fclose(f);
		}
	}
	return copy;
}

} // namespace

int main(int argc, char *argv[])
{
	for (int i = 1; i < argc; i++) {
		std::string a = argv[i];
		size_t eq = a.find('=');
		if (a.rfind("@SOURCE@=", 0) == 0) {
			source_dir = a.substr(eq + 1);
		} else if (eq != std::string::npos) {
			programs[a.substr(0, eq)] = a.substr(eq + 1);
		}
	}
	if (programs.empty() || source_dir.empty()) {
		std::fputs("usage: program-output NAME=PATH... @SOURCE@=DIR\n", stderr);
		return 2;
	}
	// the parent reads on after a reader that stopped
	signal(SIGPIPE, SIG_IGN);

	std::string map_dir = make_map();
	std::string map = map_dir + "/cities.zdxcc";
	std::string leap_list = leap_list_without_expiry(map_dir);
	spawn endless{{"snapto", "Mon"}};
	endless.in = in_kind::endless;
	spawn endless_sed{{"snapto", "-S", "/1h"}};
	endless_sed.in = in_kind::endless;
	spawn endless_empty{{"snapto", "-E", "/1h"}};
	endless_empty.in = in_kind::endless;

	lost_output({
		{"sgen", {{"stepgen", "2012-01-01", "2012-01-03"}}},
		{"sgen", {{"stepgen", "1601-01-01", "4095-12-31"}}},
		{"sgen", {{"stepgen", "--help"}}},
		{"snap", {{"snapto", "2012-01-01", "Mon"}}},
		{"snap", endless},
		{"snap", endless_sed},
		{"snap", endless_empty},
		{"tzdump", {{"tzdump", "UTC"}}},
		{"tzdump", {{"tzdump-android", "--help"}}},
		{"whenq", {{"whenq", "!(%Y<2012&&%m>3)"}}},
		{"bissgen", {{"bissgen", leap_list}}},
		{"clopt", {{"clopt", source_dir + "/src/snapto/snapto.usage"}}},
		{"zonedex", {{"zonedex", "show", "-f", map}}},
	});
	unreadable_input(map_dir);
	stepgen_pipes();
	for (const char *f : {"/cities.txt", "/cities.zdxcc", "/leap-seconds.list", ""}) {
		std::remove((map_dir + f).c_str());
	}

	std::printf("%s\n", failures == 0 ? "all passed" : "failures");
	return failures == 0 ? 0 : 1;
}
