// Runs stepgen and stepgen-general (the same program with its general path
// alone) on seeded random sequences and compares their output, messages and
// exit statuses byte for byte. The sequences are those whose lines stepgen
// makes from the text of the line before (ascending dates in days and weeks,
// UTC datetimes in hours, minutes and seconds, in plain formats) and their
// neighbours that must take the general path: other formats, zones,
// descending and skipping runs, endpoints with offsets and fractions. They
// start near the ends of months and years and around leap days (1700, 1900,
// 2000, 2100 included) and run over up to decades.
//
//   stepgen-paths STEPGEN STEPGEN-GENERAL [COUNT [ZONEINFO-DIR]]

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace std::chrono;

namespace {

struct result {
	std::string out, err;
	int status = -1;
	bool operator==(const result &) const = default;
};

std::string drain(int fd)
{
	std::string s;
	char buf[65536];
	for (ssize_t n; (n = read(fd, buf, sizeof(buf))) > 0;) {
		s.append(buf, static_cast<size_t>(n));
	}
	close(fd);
	return s;
}

result run(const char *program, const std::vector<std::string> &args)
{
	result r;
	int out[2], err[2];
	if (pipe(out) != 0 || pipe(err) != 0) {
		return r;
	}
	std::vector<const char *> argv{program};
	for (const auto &a : args) {
		argv.push_back(a.c_str());
	}
	argv.push_back(nullptr);
	pid_t pid = fork();
	if (pid == 0) {
		dup2(out[1], 1);
		dup2(err[1], 2);
		for (int fd : {out[0], out[1], err[0], err[1]}) {
			close(fd);
		}
		execv(program, const_cast<char *const *>(argv.data()));
		_exit(127);
	}
	close(out[1]);
	close(err[1]);
	// a message is short, so it waits in its pipe while the lines are read
	r.out = drain(out[0]);
	r.err = drain(err[0]);
	int wstatus = 0;
	waitpid(pid, &wstatus, 0);
	r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
	return r;
}

std::string date_text(sys_days d)
{
	year_month_day ymd{d};
	char b[16];
	std::snprintf(b, sizeof(b), "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
		      static_cast<unsigned>(ymd.day()));
	return b;
}

// a time of day, and a date with it
std::string datetime_text(sys_seconds t)
{
	sys_days d = floor<days>(t);
	auto secs = static_cast<unsigned>((t - d).count());
	char b[16];
	std::snprintf(b, sizeof(b), "T%02u:%02u:%02u", secs / 3600, secs / 60 % 60, secs % 60);
	return date_text(d).append(b);
}

std::string increment(bool down, unsigned n, const char *unit)
{
	char b[32];
	std::snprintf(b, sizeof(b), "%s%u%s", down ? "-" : "", n, unit);
	return b;
}

struct generator {
	std::mt19937 rng;

	unsigned below(unsigned n) { return static_cast<unsigned>(rng() % n); }
	bool one_in(unsigned n) { return below(n) == 0; }
	template <class T, size_t N> const T &pick(const T (&a)[N]) { return a[below(N)]; }

	// a day near a month's or year's end, around a leap day, or anywhere
	sys_days start_day()
	{
		static const int centuries[] = {1700, 1900, 2000, 2100, 2400};
		int y = one_in(3) ? pick(centuries) - static_cast<int>(below(2)) : 1601 + static_cast<int>(below(2480));
		switch (below(4)) {
		case 0: // a month's last days
		{
			year_month_day_last end{year{y}, month_day_last{month{below(12) + 1}}};
			return sys_days{end} - days{below(3)};
		}
		case 1: // the year's end
			return sys_days{year{y} / December / 31} - days{below(4)};
		case 2: // around the end of February
			return sys_days{year{y} / February / 26} + days{below(5)};
		default:
			return sys_days{year{y} / January / 1} + days{below(365)};
		}
	}

	std::vector<std::string> dates()
	{
		static const char *const formats[] = {"%F", "%Y-%m-%d", "%d.%m.%Y", "%Y-%m-%d %a", "%Y%m%d"};
		std::vector<std::string> a;
		if (!one_in(3)) {
			a = {"-f", pick(formats)};
		}
		sys_days first = start_day();
		bool weeks = one_in(4);
		unsigned n = one_in(4) ? 40 : 1 + below(weeks ? 6 : 20);
		// a span of up to thirty years, at times only a few days
		int span = static_cast<int>(one_in(3) ? below(60) : below(30 * 366));
		bool down = one_in(5);
		std::string inc = increment(down, n, weeks ? "w" : "d");
		if (one_in(6)) {
			a.insert(a.end(), {"--skip", "sat,sun"});
		}
		if (one_in(8)) {
			a.push_back("--compute-from-last");
		}
		sys_days last = first + days{down ? -span : span};
		if (last > sys_days{4095y / December / 31} || last < sys_days{1601y / January / 1}) {
			last = first;
		}
		a.push_back("--");
		a.push_back(date_text(first));
		if (!(n == 1 && !weeks && !down && one_in(3))) {
			// one day up is the default increment
			a.push_back(inc);
		}
		a.push_back(date_text(last));
		return a;
	}

	std::vector<std::string> datetimes()
	{
		static const char *const formats[] = {"%FT%T", "%Y-%m-%dT%H:%M:%S", "%F %T", "%Y-%m-%d %H:%M:%S",
						      "%F", "%FT%T%Z", "%FT%T.%N", "%H:%M:%S %F"};
		static const char *const zones[] = {"Europe/Berlin", "America/New_York", "UTC", "Australia/Lord_Howe"};
		std::vector<std::string> a;
		if (!one_in(3)) {
			a = {"-f", pick(formats)};
		}
		if (one_in(6)) {
			a.insert(a.end(), {"--zone", pick(zones)});
		}
		if (one_in(6)) {
			a.insert(a.end(), {"--from-zone", pick(zones)});
		}
		if (one_in(10)) {
			a.insert(a.end(), {"--skip", "mon"});
		}
		if (one_in(10)) {
			a.push_back("--compute-from-last");
		}
		static const struct {
			const char *suffix;
			unsigned secs, max;
		} units[] = {{"h", 3600, 30}, {"m", 60, 200}, {"s", 1, 100000}};
		const auto &u = pick(units);
		unsigned n = 1 + below(u.max);
		bool down = one_in(6);
		// up to about 3,000 lines, at times far fewer
		uint64_t step = uint64_t{n} * u.secs;
		uint64_t span = step * (one_in(3) ? below(10) : below(3000)) + (one_in(2) ? below(u.secs * n) : 0);
		sys_days day = start_day();
		unsigned clock = one_in(2) ? 86400 - 1 - below(4 * 3600) : below(86400);
		auto at = sys_seconds{day} + seconds{clock};
		auto end = down ? at - seconds{span} : at + seconds{span};
		std::string first = datetime_text(at);
		if (one_in(10)) {
			first += ".5";
		}
		std::string last = datetime_text(end);
		if (one_in(10)) {
			last += one_in(2) ? "+01:00" : "Z";
		}
		if (year_month_day{floor<days>(end)}.year() > 4094y || year_month_day{floor<days>(end)}.year() < 1602y) {
			last = first;
		}
		a.push_back("--");
		a.push_back(first);
		a.push_back(increment(down, n, u.suffix));
		a.push_back(last);
		return a;
	}
};

} // namespace

int main(int argc, char *argv[])
{
	if (argc < 3) {
		std::fputs("usage: stepgen-paths STEPGEN STEPGEN-GENERAL [COUNT [ZONEINFO-DIR]]\n", stderr);
		return 2;
	}
	int count = argc > 3 ? std::atoi(argv[3]) : 400;
	if (argc > 4) {
		setenv("TZDIR", argv[4], 1);
	}
	generator g{std::mt19937(20240229)};
	int failed = 0;
	size_t lines = 0;
	for (int i = 0; i < count; i++) {
		std::vector<std::string> args = i % 2 ? g.datetimes() : g.dates();
		result fast = run(argv[1], args);
		result general = run(argv[2], args);
		lines += static_cast<size_t>(std::count(general.out.begin(), general.out.end(), '\n'));
		if (fast == general && general.status >= 0) {
			continue;
		}
		failed++;
		std::string cmd;
		for (const auto &a : args) {
			cmd += " '" + a + "'";
		}
		// the first line that differs
		size_t at = 0;
		while (at < fast.out.size() && at < general.out.size() && fast.out[at] == general.out[at]) {
			at++;
		}
		size_t from = general.out.rfind('\n', at == 0 ? 0 : at - 1);
		from = from == std::string::npos ? 0 : from + 1;
		std::printf("FAIL: stepgen%s\n  status %d, general path %d; messages:\n%s--- general path:\n%s"
			    "  output differs from byte %zu: `%s' against the general path's `%s'\n",
			    cmd.c_str(), fast.status, general.status, fast.err.c_str(), general.err.c_str(), at,
			    fast.out.substr(from, 40).c_str(), general.out.substr(from, 40).c_str());
	}
	std::printf("%d runs (%zu lines), %d failed\n", count, lines, failed);
	return failed == 0 ? 0 : 1;
}
