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
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "process.h"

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

// A run of one of the programs: its name first, then its arguments.
struct spawn {
	spawn(std::vector<std::string> args = {}) : argv(std::move(args)) {}

	std::vector<std::string> argv;
	proc::options o;
};

proc::outcome run(spawn s)
{
	s.argv[0] = programs[s.argv[0]];
	s.o.timeout = std::chrono::milliseconds(timeout_ms);
	return proc::run(s.argv, s.o);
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
		proc::output out;
		const char *reason;
	};
	const place places[] = {
		{"full device", proc::output::fd, "No space left on device"},
		{"closed output", proc::output::closed, "Bad file descriptor"},
		{"reader gone, SIGPIPE ignored", proc::output::gone, "Broken pipe"},
	};
	for (const auto &c : cases) {
		for (const auto &p : places) {
			if (p.out == proc::output::fd && full < 0) {
				continue;
			}
			spawn s = c.s;
			s.o.out_kind = p.out;
			s.o.out_fd = full;
			s.o.ignore_sigpipe = true;
			proc::outcome r = run(s);
			std::string what = show(s) + " (" + p.what + ")";
			expect(!r.timed_out, what + ": did not stop");
			expect(r.exited(1), what + ": status " + std::to_string(r.status()));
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
		proc::input in;
		const char *reason;
	};
	const input inputs[] = {
		{"closed input", proc::input::closed, "Bad file descriptor"},
		{"directory as input", proc::input::fd, "Is a directory"},
	};
	const std::vector<std::vector<std::string>> commands = {
		{"snapto", "Mon"},
		{"snapto", "-S", "/1h"},
		{"snapto", "-E", "/1h"},
		{"snapto", "-S", "--from-zone", "cities:BER", "Mon"},
	};
	for (const auto &argv : commands) {
		for (const auto &i : inputs) {
			spawn s{argv};
			s.o.in_kind = i.in;
			s.o.in_fd = dir;
			s.o.env = {"ZONEDEX_DIR=" + map_dir};
			proc::outcome r = run(s);
			std::string what = show(s) + " (" + i.what + ")";
			expect(r.exited(1), what + ": status " + std::to_string(r.status()));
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
		proc::outcome r = run({{"stepgen", "1601-01-01", "2400-12-31"}});
		expect(r.exited(0) && r.err.empty(), "long run: status 0, no message");
		expect(r.out == iso_lines(1601y / 1 / 1, 2400y / 12 / 31), "long run: every line through a pipe");
	}

	// a reader that stops early ends the run by SIGPIPE at its default
	{
		spawn s{{"stepgen", "1601-01-01", "4095-12-31"}};
		s.o.enough = [](const std::string &out) { return out.size() >= 100; };
		proc::outcome r = run(s);
		expect(r.signal == SIGPIPE, "reader gone: ended by SIGPIPE, status " + std::to_string(r.status()));
	}

	// lines printed before a message come before it in a shared file
	char name[] = "/tmp/program-output-XXXXXX";
	int fd = mkstemp(name);
	if (fd >= 0) {
		unlink(name);
		spawn s{{"stepgen", "2012-03-05b", "1d", "2012-03-14b"}};
		s.o.out_kind = proc::output::fd;
		s.o.out_fd = fd;
		s.o.err_kind = proc::error::with_output;
		proc::outcome r = run(s);
		lseek(fd, 0, SEEK_SET);
		std::string both;
		char buf[4096];
		for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) {
			both.append(buf, static_cast<size_t>(n));
		}
		close(fd);
		expect(r.exited(1), "shared file: status 1");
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
	proc::outcome r = run({{"zonedex", "cc", "-o", std::string(dir) + "/cities.zdxcc", text}});
	expect(r.exited(0), "zonedex cc of the test map: status " + std::to_string(r.status()) + " " + r.err);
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
	// input that never ends: the same lines again and again
	std::string lines;
	while (lines.size() < 65536) {
		lines += "2012-03-01\n";
	}
	spawn endless{{"snapto", "Mon"}};
	spawn endless_sed{{"snapto", "-S", "/1h"}};
	spawn endless_empty{{"snapto", "-E", "/1h"}};
	for (spawn *s : {&endless, &endless_sed, &endless_empty}) {
		s->o.in = lines;
		s->o.in_kind = proc::input::repeat;
	}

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
