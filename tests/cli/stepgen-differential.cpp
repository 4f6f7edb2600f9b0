// Runs stepgen on seeded random date sequences and compares every line with
// the sequence computed here with std::chrono.
//
//   stepgen-differential STEPGEN [COUNT]

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace std::chrono;

namespace {

struct unit {
	const char *suffix;
	int max_amount;
	int max_steps;
};

// days, weeks, months, years, business days
const unit units[] = {{"d", 400, 30}, {"w", 60, 30}, {"mo", 30, 25}, {"y", 40, 20}, {"b", 300, 30}};

// from the first day that text reads to the last day of the calendar
const sys_days lowest = 1601y / January / 1;
const sys_days highest = 4095y / December / 31;

std::string iso(year_month_day ymd)
{
	char buf[16];
	std::snprintf(buf, sizeof(buf), "%04d-%02u-%02u", static_cast<int>(ymd.year()),
		      static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
	return buf;
}

bool weekend(sys_days d)
{
	return weekday{d}.iso_encoding() >= 6;
}

// The i-th value of a calendar-month sequence: the day of the month stays
// as given, a day past the month's end shows as its last day.
year_month_day month_step(year_month_day start, int months)
{
	year_month ym = year_month{start.year(), start.month()} + std::chrono::months{months};
	year_month_day_last last{ym.year(), month_day_last{ym.month()}};
	return start.day() > last.day() ? year_month_day{last} : ym / start.day();
}

struct sequence {
	std::string first, increment, last;
	std::vector<std::string> lines;
};

// A random sequence, or an empty one when it would leave the days from
// lowest to highest.
sequence make_one(std::mt19937 &rng)
{
	const unit &u = units[rng() % std::size(units)];
	int amount = static_cast<int>(rng() % static_cast<unsigned>(u.max_amount)) + 1;
	int sign = rng() % 2 ? 1 : -1;
	int steps = static_cast<int>(rng() % static_cast<unsigned>(u.max_steps));
	std::string suffix = u.suffix;

	// one sequence in four starts in the calendar's last years
	sys_days from = rng() % 4 == 0 ? highest - days{3 * 366} : lowest;
	sys_days start = from + days{static_cast<int>(rng() % static_cast<unsigned>((highest - from).count()))};
	if (suffix == "b") {
		while (weekend(start)) {
			start += days{1};
		}
	}

	std::vector<sys_days> values;
	year_month_day ymd{start};
	sys_days walk = start;
	for (int i = 0; i <= steps; i++) {
		if (suffix == "d") {
			values.push_back(start + days{sign * amount * i});
		} else if (suffix == "w") {
			values.push_back(start + days{7 * sign * amount * i});
		} else if (suffix == "mo") {
			values.push_back(sys_days{month_step(ymd, sign * amount * i)});
		} else if (suffix == "y") {
			values.push_back(sys_days{month_step(ymd, 12 * sign * amount * i)});
		} else {
			if (i > 0) {
				for (int k = 0; k < amount; k++) {
					do {
						walk += days{sign};
					} while (weekend(walk));
				}
			}
			values.push_back(walk);
		}
	}

	sequence s;
	s.first = iso(year_month_day{start});
	s.increment = std::to_string(sign * amount) + suffix;
	// LAST on the last value, or between it and the next one
	sys_days last = values.back();
	if (rng() % 2 && suffix != "b") {
		last += days{sign * static_cast<int>(rng() % static_cast<unsigned>(amount))};
	}
	s.last = iso(year_month_day{last});
	for (sys_days v : values) {
		if (v < lowest || v > highest || last < lowest || last > highest) {
			return sequence{};
		}
		s.lines.push_back(iso(year_month_day{v}));
	}
	return s;
}

sequence make(std::mt19937 &rng)
{
	sequence s;
	while (s.lines.empty()) {
		s = make_one(rng);
	}
	return s;
}

std::string run(const char *stepgen, const sequence &s, int *status)
{
	int fds[2];
	if (pipe(fds) != 0) {
		return "";
	}
	pid_t pid = fork();
	if (pid == 0) {
		dup2(fds[1], 1);
		close(fds[0]);
		close(fds[1]);
		execl(stepgen, stepgen, s.first.c_str(), s.increment.c_str(), s.last.c_str(), static_cast<char *>(nullptr));
		_exit(127);
	}
	close(fds[1]);
	std::string out;
	char buf[4096];
	for (ssize_t n; (n = read(fds[0], buf, sizeof(buf))) > 0;) {
		out.append(buf, static_cast<size_t>(n));
	}
	close(fds[0]);
	int wstatus = 0;
	waitpid(pid, &wstatus, 0);
	*status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
	return out;
}

} // namespace

int main(int argc, char *argv[])
{
	if (argc < 2) {
		std::fputs("usage: stepgen-differential STEPGEN [COUNT]\n", stderr);
		return 2;
	}
	int count = argc > 2 ? std::atoi(argv[2]) : 300;
	std::mt19937 rng(20121231);
	int passed = 0, failed = 0;
	for (int i = 0; i < count; i++) {
		sequence s = make(rng);
		std::string want;
		for (const auto &line : s.lines) {
			want += line + "\n";
		}
		int status = 0;
		std::string got = run(argv[1], s, &status);
		if (got == want && status == 0) {
			passed++;
			continue;
		}
		failed++;
		std::printf("FAIL: stepgen %s %s %s (status %d)\n--- expected\n%s--- got\n%s", s.first.c_str(),
			    s.increment.c_str(), s.last.c_str(), status, want.c_str(), got.c_str());
	}
	std::printf("%d passed, %d failed\n", passed, failed);
	return failed == 0 ? 0 : 1;
}
