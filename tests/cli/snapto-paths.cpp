// Runs snapto and snapto-general (the same program with its general path
// alone) on seeded random streams and compares their output, messages and
// exit statuses byte for byte. The streams hold the datetimes snapto rounds
// on their text (YYYY-MM-DDTHH:MM:SS, or with a blank, in UTC) and their
// neighbours that must take the general path: days and clocks past their
// ends, years outside 1601-4095, other separators, text before and after
// the value (other values among it), broken and cut shapes, dates and
// times alone. The rules are clock multiples up and down, the co-class day,
// weekday names and rules the shortcut does not take, in line, empty and
// sed mode, with -n, -q, input formats, an output format and an output
// zone.
//
//   snapto-paths SNAPTO SNAPTO-GENERAL [COUNT [ZONEINFO-DIR]]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "process.h"

namespace {

std::mt19937_64 rng(20261213);

unsigned pick(unsigned lo, unsigned hi)
{
	return std::uniform_int_distribution<unsigned>(lo, hi)(rng);
}

template <typename T, size_t N>
const T &one_of(const T (&xs)[N])
{
	return xs[pick(0, N - 1)];
}

std::string two(unsigned v)
{
	char b[8];
	std::snprintf(b, sizeof b, "%02u", v % 100U);
	return b;
}

std::string four(unsigned v)
{
	char b[8];
	std::snprintf(b, sizeof b, "%04u", v % 10000U);
	return b;
}

// A field of a datetime: mostly in LO-HI, often one of EDGES, now and then
// anything up to ODD.
unsigned field(unsigned lo, unsigned hi, std::initializer_list<unsigned> edges, unsigned odd)
{
	if (pick(0, 9) == 0) {
		return pick(0, odd);
	}
	if (pick(0, 2) == 0) {
		return edges.begin()[pick(0, static_cast<unsigned>(edges.size()) - 1)];
	}
	return pick(lo, hi);
}

// A datetime of the shape, mostly valid, near the ends of days, months
// and years and sometimes past them.
std::string datetime()
{
	unsigned y = field(1601, 4095, {0, 1, 1600, 1601, 1602, 1900, 2000, 2012, 2100, 4094, 4095, 4096}, 9999);
	unsigned m = field(1, 12, {1, 2, 12}, 13);
	unsigned d = field(1, 28, {1, 27, 28, 29, 30, 31}, 32);
	if (pick(0, 3) == 0) {
		// a month's first or last day, the calendar's ends and leap days among them
		using namespace std::chrono;
		y = one_of({1601U, 1900U, 2000U, 2012U, 2100U, 4095U});
		m = pick(0, 1) ? one_of({1U, 2U, 3U, 12U}) : pick(1, 12);
		const year_month_day_last last{year{static_cast<int>(y)}, month_day_last{month{m}}};
		d = pick(0, 1) ? 1U : static_cast<unsigned>(last.day());
	}
	unsigned h = field(0, 23, {0, 23, 24}, 25);
	unsigned mi = field(0, 59, {0, 59, 60}, 61);
	unsigned s = field(0, 59, {0, 59, 60}, 61);
	// on the multiples the rules round to, midnight included
	switch (pick(0, 9)) {
	case 0:
		h = mi = s = 0;
		break;
	case 1:
		mi = one_of({0U, 15U, 30U, 45U});
		s = 0;
		break;
	default:
		break;
	}
	char sep = pick(0, 3) == 0 ? ' ' : 'T';
	if (pick(0, 9) == 0) {
		sep = one_of({'t', '_', '\t', 'X'});
	}
	return four(y) + "-" + two(m) + "-" + two(d) + sep + two(h) + ":" + two(mi) + ":" + two(s);
}

// A line of the stream.
std::string line()
{
	std::string v = datetime();
	switch (pick(0, 9)) {
	case 0:
		// a byte of the shape replaced
		v[pick(0, 18)] = one_of({'0', '9', '-', ':', ' ', 'a', '/', '\xff'});
		break;
	case 1:
		// cut short
		v.resize(pick(0, 18));
		break;
	case 2:
		v = one_of({"2012-03-01", "23:59:59", "10:00", "hello", "", "2012-03-01T10", "@1330596000"});
		break;
	case 3:
		// a NUL, then another value
		v += std::string(1, '\0') + " " + datetime();
		break;
	default:
		break;
	}
	static constexpr const char *before[] = {"", "", "", "", " ", "at ", "x", "1"};
	static constexpr const char *after[] = {"", "", "", "", " tail", "\tx", "Z", ".5", "\r", "x", " 2012-03-01T10:11:12",
		"+01:00", "0", " on 1.3.2012", " at 10:11", " 1330596000", " Mar 01"};
	return std::string(one_of(before)) + v + one_of(after);
}

std::vector<std::string> arguments(const char *program)
{
	static constexpr const char *modes[] = {"", "", "-E", "-S"};
	static constexpr const char *rules[] = {"/1h", "/-1h", "/2h", "/12h", "/15m", "/-30m", "/1m", "/1s", "/-20s",
		"/1d", "/-1d", "Mon", "/1mo", "/1h /1d", "/-1m /-1d"};
	std::vector<std::string> args{program};
	if (const char *m = one_of(modes); *m != '\0') {
		args.emplace_back(m);
	}
	if (pick(0, 2) == 0) {
		args.emplace_back("-n");
	}
	if (pick(0, 3) == 0) {
		args.emplace_back("-q");
	}
	switch (pick(0, 9)) {
	case 0:
		args.insert(args.end(), {"-f", "%FT%T"});
		break;
	case 1:
		args.insert(args.end(), {"-z", "UTC"});
		break;
	case 2:
		// input formats: a needle of other characters, or with a special atom
		args.insert(args.end(), {"-i", one_of({"%d.%m.%Y", "%FT%T", "%s", "%b %d"})});
		break;
	default:
		break;
	}
	const std::string rule = one_of(rules);
	for (size_t at = 0; at < rule.size();) {
		size_t end = rule.find(' ', at);
		end = end == std::string::npos ? rule.size() : end;
		args.push_back(rule.substr(at, end - at));
		at = end + 1;
	}
	return args;
}

std::string shown(const std::vector<std::string> &args)
{
	std::string s;
	for (const std::string &a : args) {
		s += " '" + a + "'";
	}
	return s;
}

}  // namespace

int main(int argc, char *argv[])
{
	if (argc < 3) {
		std::fprintf(stderr, "usage: snapto-paths SNAPTO SNAPTO-GENERAL [COUNT [ZONEINFO-DIR]]\n");
		return 2;
	}
	const int count = argc > 3 ? std::atoi(argv[3]) : 300;
	std::vector<std::string> env;
	if (argc > 4) {
		env.push_back(std::string("TZDIR=") + argv[4]);
	}
	int failures = 0;
	for (int run = 0; run < count && failures < 5; run++) {
		std::vector<std::string> args = arguments(argv[1]);
		proc::options opt;
		opt.env = env;
		for (unsigned k = pick(1, 200); k > 0; k--) {
			opt.in += line() + "\n";
		}
		const proc::outcome fast = proc::run(args, opt);
		args[0] = argv[2];
		const proc::outcome general = proc::run(args, opt);
		if (fast.out != general.out || fast.err != general.err || fast.exit_status != general.exit_status ||
			fast.signal != 0 || general.signal != 0) {
			std::fprintf(stderr, "run %d:%s differs (status %d against %d)\n", run, shown(args).c_str(),
				fast.exit_status, general.exit_status);
			std::fprintf(stderr, "input:\n%s\nsnapto:\n%s%s\ngeneral:\n%s%s\n", opt.in.c_str(), fast.out.c_str(),
				fast.err.c_str(), general.out.c_str(), general.err.c_str());
			failures++;
		}
	}
	return failures == 0 ? 0 : 1;
}
