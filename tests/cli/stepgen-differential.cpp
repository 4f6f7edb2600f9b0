// Runs stepgen on seeded random date sequences and compares every line with
// the sequence computed here with std::chrono: plain runs and runs with
// skipped weekdays, and --compute-from-last runs over spans of up to the
// whole calendar in steps of a fixed length, whose first lines must come
// within a deadline that walking back step by step could not meet.
//
//   stepgen-differential STEPGEN [COUNT]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "process.h"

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
	std::vector<std::string> options;
	std::string first, increment, last;
	std::vector<std::string> lines;
	// only the first lines are compared, the run is then stopped
	bool head = false;
};

const char *const weekday_names[] = {"", "mon", "tue", "wed", "thu", "fri", "sat", "sun"};

// A random set of one to six skipped weekdays (bit d for ISO weekday d) and
// its --skip value.
unsigned random_skips(std::mt19937 &rng, std::string *arg)
{
	unsigned set = 0;
	unsigned n = rng() % 6 + 1;
	while (static_cast<unsigned>(__builtin_popcount(set)) < n) {
		set |= 1U << (rng() % 7 + 1);
	}
	for (unsigned d = 1; d <= 7; d++) {
		if (set & 1U << d) {
			*arg += (arg->empty() ? "" : ",");
			*arg += weekday_names[d];
		}
	}
	return set;
}

bool skipped(unsigned set, sys_days d)
{
	return (set >> weekday{d}.iso_encoding() & 1U) != 0;
}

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
	// every other sequence skips weekdays; month and year steps then often
	// start at a month's end, where the days printed are clamped
	std::string skip;
	unsigned skips = rng() % 2 ? random_skips(rng, &skip) : 0U;
	if (skips != 0 && (suffix == "mo" || suffix == "y") && rng() % 2) {
		year_month_day s{start};
		year_month_day_last end{s.year(), month_day_last{s.month()}};
		unsigned back = rng() % 3;
		start = sys_days{end} - days{static_cast<unsigned>(end.day()) > 28 + back ? back : 0U};
	}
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
	if (skips != 0) {
		s.options = {"--skip", skip};
	}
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
		if (!skipped(skips, v)) {
			s.lines.push_back(iso(year_month_day{v}));
		}
	}
	return s;
}

// --compute-from-last runs: instants as nanoseconds since 1970-01-01.
using wide = __int128;
constexpr int64_t ns_per_sec = 1000000000;
constexpr int64_t ns_per_day = 86400 * ns_per_sec;

wide floor_div(wide a, wide b)
{
	wide q = a / b;
	return q * b != a && (a < 0) != (b < 0) ? q - 1 : q;
}

sys_days day_at(wide x)
{
	return sys_days{days{static_cast<int>(floor_div(x, ns_per_day))}};
}

// x as a datetime with nanoseconds, or as a time of day.
std::string datetime(wide x, bool with_date)
{
	sys_days d = day_at(x);
	auto ns = static_cast<int64_t>(x - wide{(d - sys_days{}).count()} * ns_per_day);
	hh_mm_ss<nanoseconds> t{nanoseconds{ns}};
	char buf[48];
	std::snprintf(buf, sizeof(buf), "%02d:%02d:%02d.%09lld", static_cast<int>(t.hours().count()),
		      static_cast<int>(t.minutes().count()), static_cast<int>(t.seconds().count()),
		      static_cast<long long>(t.subseconds().count()));
	return with_date ? iso(year_month_day{d}) + "T" + buf : std::string{buf};
}

// A --compute-from-last run in a fixed-length unit between two random
// instants, up to the whole calendar apart: its first values are LAST less
// as many whole steps as the span holds, then every step up to LAST. Dates
// step in days or weeks; datetimes in any fixed unit; times of day in
// nanoseconds over up to a day. Steps of a second or more may skip
// weekdays.
sequence make_from_last(std::mt19937 &rng)
{
	static const struct {
		const char *suffix;
		int64_t ns;
		unsigned max_amount;
	} fixed[] = {{"ns", 1, 999999999}, {"s", ns_per_sec, 100000}, {"m", 60 * ns_per_sec, 10000},
		     {"h", 3600 * ns_per_sec, 1000}, {"d", ns_per_day, 1000}, {"w", 7 * ns_per_day, 100}};
	sequence s;
	s.head = true;
	s.options = {"--compute-from-last", "-f"};
	int kind = static_cast<int>(rng() % 8);	// 0 a time of day, 1 a date, else a datetime
	// half the datetime runs span centuries in steps of seconds or less
	bool far = kind > 1 && rng() % 2;
	size_t unit = kind == 0 ? 0 : kind == 1 ? 4 + rng() % 2 : rng() % (far ? 2 : std::size(fixed));
	const auto &u = fixed[unit];
	wide step = wide{u.ns} * (rng() % (far && u.ns > 1 ? 100 : u.max_amount) + 1);
	s.options.push_back(kind == 0 ? "%T.%N" : kind == 1 ? "%F" : "%FT%T.%N");

	const wide lo = wide{(lowest - sys_days{}).count()} * ns_per_day;
	const wide hi = wide{(sys_days{4094y / May / 4} - sys_days{}).count()} * ns_per_day;
	auto pick = [&rng](wide a, wide b) {
		wide r = (wide{rng()} << 64 | wide{rng()} << 32 | rng()) % (b - a);
		return a + r;
	};
	wide first, last;
	if (kind == 0) {
		// a range of clocks wraps past midnight when LAST's comes first
		first = pick(0, ns_per_day);
		last = pick(0, ns_per_day);
		first -= first % ns_per_sec;
		last -= last % ns_per_sec;
		if (last < first) {
			last += ns_per_day;
		}
	} else {
		// far apart: the first third of the calendar to the last
		wide third = (hi - lo) / 3;
		first = pick(lo, far ? lo + third : hi);
		last = far ? pick(hi - third, hi) : pick(first, std::min(hi, first + step * 40 + 1));
		if (kind == 1) {
			first = floor_div(first, ns_per_day) * ns_per_day;
			last = floor_div(last, ns_per_day) * ns_per_day;
		}
	}
	// whole seconds, as the arguments carry them
	first -= first % ns_per_sec;
	last -= last % ns_per_sec;
	std::string skip;
	unsigned skips = kind != 0 && u.ns >= ns_per_sec && rng() % 2 ? random_skips(rng, &skip) : 0U;
	if (skips != 0) {
		s.options.insert(s.options.begin(), {"--skip", skip});
	}
	bool down = rng() % 2;
	s.increment = std::to_string(static_cast<int64_t>(step / u.ns) * (down ? -1 : 1));
	s.increment += u.suffix;
	auto text = [kind](wide x) {
		std::string t = datetime(x, kind != 0);
		return kind == 1 ? t.substr(0, 10) : kind == 0 ? t.substr(0, 8) : t.substr(0, 19);
	};
	wide from = down ? last : first, to = down ? first : last;
	s.first = text(from);
	s.last = text(to);
	if (kind == 0) {
		s.first = text(from % ns_per_day);
		s.last = text(to % ns_per_day);
	}
	int dir = down ? -1 : 1;
	wide span = dir * (to - from);
	for (wide j = span / step; j >= 0 && s.lines.size() < 5; j--) {
		wide x = to - dir * j * step;
		if (skips == 0 || !skipped(skips, day_at(x))) {
			std::string t = datetime(x, kind != 0);
			s.lines.push_back(kind == 1 ? t.substr(0, 10) : t);
		}
	}
	return s;
}

sequence make(std::mt19937 &rng, int i)
{
	sequence s;
	while (s.lines.empty() && !s.head) {
		s = i % 3 == 2 ? make_from_last(rng) : make_one(rng);
	}
	return s;
}

// A run that gives the first lines of a --compute-from-last sequence must
// print them within this many seconds; walking back over the calendar one
// step at a time takes minutes to years.
constexpr int head_deadline_secs = 30;

// stepgen's output; with s.head only its first lines (as many as expected),
// after which the run is stopped, and nothing more once the deadline has
// passed (*late set).
std::string run(const char *stepgen, const sequence &s, int *status, bool *late)
{
	std::vector<std::string> argv{stepgen};
	argv.insert(argv.end(), s.options.begin(), s.options.end());
	// "--" lets a negative increment such as "-5h" through
	argv.insert(argv.end(), {"--", s.first, s.increment, s.last});
	proc::options o;
	if (s.head && !s.lines.empty()) {
		o.timeout = seconds{head_deadline_secs};
		o.enough = [&s](const std::string &out) {
			return static_cast<size_t>(std::count(out.begin(), out.end(), '\n')) >= s.lines.size();
		};
		o.kill_when_enough = true;
	}
	proc::outcome r = proc::run(argv, o);
	std::string out = r.out;
	*late = s.head && r.timed_out;
	if (s.head) {
		// the lines asked for, without what followed them
		size_t end = 0, k = 0;
		for (; k < s.lines.size() && (end = out.find('\n', end)) != std::string::npos; k++) {
			end++;
		}
		if (k > 0 && k == s.lines.size()) {
			out.resize(end);
		}
	}
	*status = s.head ? 0 : r.signal == 0 ? r.exit_status : -1;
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
	int passed = 0, failed = 0, late_runs = 0;
	for (int i = 0; i < count; i++) {
		sequence s = make(rng, i);
		std::string want;
		for (const auto &line : s.lines) {
			want += line + "\n";
		}
		int status = 0;
		bool late = false;
		std::string got = run(argv[1], s, &status, &late);
		if (got == want && status == 0 && !late) {
			passed++;
			continue;
		}
		failed++;
		std::string options;
		for (const auto &o : s.options) {
			options += "'" + o + "' ";
		}
		std::printf("FAIL: stepgen %s-- %s %s %s (status %d)%s\n--- expected\n%s--- got\n%s", options.c_str(),
			    s.first.c_str(), s.increment.c_str(), s.last.c_str(), status,
			    late ? ", no first lines within the deadline" : "", want.c_str(), got.c_str());
		// each late run costs the whole deadline: a few show the fault
		if (late && ++late_runs == 3) {
			std::printf("stopped after %d runs that missed the deadline\n", late_runs);
			break;
		}
	}
	std::printf("%d passed, %d failed\n", passed, failed);
	return failed == 0 ? 0 : 1;
}
