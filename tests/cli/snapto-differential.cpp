// Runs snapto on seeded random datetimes, a stream of them per
// RNDSPEC, and compares every line with the rounding computed here
// with std::chrono as the search for the nearest value of the wanted kind:
// upwards, downwards, and with -N the nearer of the two.
// Then feeds streams at the reader's limits: 20,000 lines across the chunk
// boundary, and a line longer than the reader's buffer.
//
//   snapto-differential SNAPTO [COUNT]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "process.h"

using namespace std::chrono;

namespace {

struct result {
	std::string out;
	std::string err;
	int status = -1;	// exit status, -1 when a signal ended the run
};

result run(const char *snapto, const std::vector<std::string> &args, const std::string &in)
{
	std::vector<std::string> argv{snapto};
	argv.insert(argv.end(), args.begin(), args.end());
	proc::options o;
	o.in = in;
	// a file, as the bulk reader meets it in a shell's "<"
	o.in_kind = proc::input::file;
	proc::outcome got = proc::run(argv, o);
	return {got.out, got.err, got.signal == 0 ? got.exit_status : -1};
}

std::string iso(sys_seconds t)
{
	sys_days d = floor<days>(t);
	year_month_day ymd{d};
	hh_mm_ss hms{t - d};
	char buf[32];
	std::snprintf(buf, sizeof(buf), "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(ymd.year()),
		      static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
		      static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
		      static_cast<int>(hms.seconds().count()));
	return buf;
}

// Random datetimes between 1700 and 2300; many sit on boundaries (midnight,
// the first of a month, whole hours) where "already there" matters.
std::vector<sys_seconds> values(std::mt19937 &rng, int count)
{
	const sys_days lo = 1700y / January / 1;
	const sys_days hi = 2300y / January / 1;
	std::vector<sys_seconds> v;
	for (int i = 0; i < count; i++) {
		sys_days d = lo + days{static_cast<int>(rng() % static_cast<unsigned>((hi - lo).count()))};
		seconds s{rng() % 86400};
		switch (rng() % 8) {
		case 0:
			s = seconds{0};
			break;
		case 1:
			d = sys_days{year_month_day{d}.year() / year_month_day{d}.month() / 1};
			s = seconds{0};
			break;
		case 2:
			s = floor<hours>(s);
			break;
		case 3:
			s = floor<minutes>(s);
			break;
		default:
			break;
		}
		v.push_back(d + s);
	}
	return v;
}

using rule = std::function<sys_seconds(sys_seconds, bool next)>;

struct spec {
	std::string text;
	rule round;
	bool nearest = false;	// run with -N
};

// The nearer of what UP and DOWN give, UP's on a tie.
rule nearer(rule up, rule down)
{
	return [up, down](sys_seconds t, bool next) {
		sys_seconds u = up(t, next);
		sys_seconds d = down(t, next);
		return u - t <= t - d ? u : d;
	};
}

// The nearest value at or after (before, when DOWN) T, strictly with NEXT,
// among the candidates that CAND gives for each day around T's day.
sys_seconds search_days(sys_seconds t, bool down, bool next, const std::function<bool(sys_seconds)> &ok,
			seconds of_day)
{
	sys_days d = floor<days>(t);
	for (int i = 0; i < 800; i++) {
		sys_seconds c = (down ? d - days{i} : d + days{i}) + of_day;
		bool fits = down ? (c < t || (c == t && !next)) : (c > t || (c == t && !next));
		if (fits && ok(c)) {
			return c;
		}
	}
	return t;
}

seconds time_of(sys_seconds t)
{
	return t - floor<days>(t);
}

// Named weekday W: the nearest day with that weekday, time kept.
rule named_wday(unsigned w, bool down)
{
	return [w, down](sys_seconds t, bool next) {
		return search_days(t, down, next, [w](sys_seconds c) { return weekday{floor<days>(c)}.iso_encoding() == w; },
				   time_of(t));
	};
}

// Named day D: upwards the nearest day that is day D of its month, or the
// last day of a month shorter than D; downwards the nearest day D, or the
// last day of the month before one where D does not come.
rule named_mday(unsigned day, bool down)
{
	return [day, down](sys_seconds t, bool next) {
		auto target = [day](year_month ym) {
			unsigned last = static_cast<unsigned>(year_month_day_last{ym.year(), month_day_last{ym.month()}}.day());
			return day < last ? day : last;
		};
		if (!down) {
			return search_days(t, false, next, [&](sys_seconds c) {
				year_month_day ymd{floor<days>(c)};
				return static_cast<unsigned>(ymd.day()) == target(ymd.year() / ymd.month());
			}, time_of(t));
		}
		year_month_day ymd{floor<days>(t)};
		year_month ym = ymd.year() / ymd.month();
		unsigned cur = static_cast<unsigned>(ymd.day());
		if (!(cur > day || (cur == day && !next))) {
			ym -= months{1};
		}
		return sys_seconds{sys_days{ym / std::chrono::day{target(ym)}}} + time_of(t);
	};
}

// Named month M: the day of the month kept (clamped), the year the
// nearest one at or after (before) T's month.
rule named_month(unsigned m, bool down)
{
	return [m, down](sys_seconds t, bool next) {
		year_month_day ymd{floor<days>(t)};
		year y = ymd.year();
		unsigned cur = static_cast<unsigned>(ymd.month());
		if (!down && (cur > m || (cur == m && next))) {
			y += years{1};
		} else if (down && (cur < m || (cur == m && next))) {
			y -= years{1};
		}
		year_month_day_last last{y, month_day_last{month{m}}};
		day d = ymd.day() < last.day() ? ymd.day() : last.day();
		return sys_seconds{sys_days{y / month{m} / d}} + time_of(t);
	};
}

// Named hour H: the nearest time with that hour, minutes and seconds kept.
rule named_hour(int h, bool down)
{
	return [h, down](sys_seconds t, bool next) {
		seconds in_hour = time_of(t) % hours{1};
		return search_days(t, down, next, [](sys_seconds) { return true; }, hours{h} + in_hour);
	};
}

// Co-class clock units: multiples of STEP since the epoch (STEP divides a
// day, so these are the multiples within each day).
rule multiple_of(seconds step, bool down)
{
	return [step, down](sys_seconds t, bool next) {
		sys_seconds lo = floor<seconds>(t - (t.time_since_epoch() % step + step) % step);
		if (down) {
			return lo == t && next ? lo - step : lo;
		}
		return lo == t && !next ? lo : lo + step;
	};
}

// Co-class months: midnight of the first of months whose number since
// January of year 0 is a multiple of STEP.
rule months_of(int step, bool down)
{
	return [step, down](sys_seconds t, bool next) {
		year_month_day ymd{floor<days>(t)};
		int u = static_cast<int>(ymd.year()) * 12 + static_cast<int>(static_cast<unsigned>(ymd.month())) - 1;
		u -= u % step;
		auto at = [](int k) { return sys_seconds{sys_days{year{k / 12} / month{static_cast<unsigned>(k % 12 + 1)} / 1}}; };
		// the boundaries around T, nearest first
		if (down) {
			for (int k = u + step; k >= u - 2 * step; k -= step) {
				if (at(k) < t || (at(k) == t && !next)) {
					return at(k);
				}
			}
		} else {
			for (int k = u; k <= u + 2 * step; k += step) {
				if (at(k) > t || (at(k) == t && !next)) {
					return at(k);
				}
			}
		}
		return t;
	};
}

// PREFIX, N and UNIT as one RNDSPEC text, such as "/-15m".
std::string numeral(const char *prefix, long n, const char *unit)
{
	char buf[32];
	std::snprintf(buf, sizeof(buf), "%s%ld%s", prefix, n, unit);
	return buf;
}

// Each rule upwards (UP, its text), downwards (DOWN) and, with -N and
// UP's text, to the nearer of the two.
std::vector<spec> specs()
{
	std::vector<spec> s;
	auto both = [&s](const std::string &up, const std::string &down, const std::function<rule(bool)> &make) {
		s.push_back({up, make(false)});
		s.push_back({down, make(true)});
		s.push_back({up, nearer(make(false), make(true)), true});
	};
	const char *wdays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
	for (unsigned w = 1; w <= 7; w++) {
		both(wdays[w - 1], std::string("-") + wdays[w - 1], [w](bool down) { return named_wday(w, down); });
	}
	const char *mons[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
	for (unsigned m = 1; m <= 12; m++) {
		both(mons[m - 1], numeral("-", m, "mo"), [m](bool down) { return named_month(m, down); });
	}
	for (unsigned d : {1U, 15U, 28U, 29U, 30U, 31U}) {
		both(numeral("", d, "d"), numeral("-", d, "d"), [d](bool down) { return named_mday(d, down); });
	}
	for (int h : {0, 9, 23}) {
		both(numeral("", h, "h"), numeral("-", h, "h"), [h](bool down) { return named_hour(h, down); });
	}
	both("/1d", "/-1d", [](bool down) { return multiple_of(days{1}, down); });
	for (int h : {1, 6, 8}) {
		both(numeral("/", h, "h"), numeral("/-", h, "h"), [h](bool down) { return multiple_of(hours{h}, down); });
	}
	for (int m : {1, 15, 20}) {
		both(numeral("/", m, "m"), numeral("/-", m, "m"), [m](bool down) { return multiple_of(minutes{m}, down); });
	}
	for (int sec : {1, 10, 30}) {
		both(numeral("/", sec, "s"), numeral("/-", sec, "s"),
		     [sec](bool down) { return multiple_of(seconds{sec}, down); });
	}
	for (int mo : {1, 2, 5}) {
		both(numeral("/", mo, "mo"), numeral("/-", mo, "mo"), [mo](bool down) { return months_of(mo, down); });
	}
	for (int q : {1, 2}) {
		both(numeral("/", q, "q"), numeral("/-", q, "q"), [q](bool down) { return months_of(3 * q, down); });
	}
	for (int y : {1, 10, 1000}) {
		both(numeral("/", y, "y"), numeral("/-", y, "y"), [y](bool down) { return months_of(12 * y, down); });
	}
	return s;
}

int differential(const char *snapto, int count)
{
	std::mt19937 rng(20190128);
	std::vector<sys_seconds> in = values(rng, count);
	std::string text;
	for (sys_seconds t : in) {
		text += iso(t) + "\n";
	}
	int passed = 0, failed = 0;
	for (const spec &s : specs()) {
		for (bool next : {false, true}) {
			std::vector<std::string> args;
			if (s.nearest) {
				args.push_back("-N");
			}
			if (next) {
				args.push_back("-n");
			}
			args.push_back("--");
			args.push_back(s.text);
			result r = run(snapto, args, text);
			std::string want;
			for (sys_seconds t : in) {
				want += iso(s.round(t, next)) + "\n";
			}
			if (r.out == want && r.err.empty() && r.status == 0) {
				passed++;
				continue;
			}
			failed++;
			std::printf("FAIL: snapto %s%s%s (status %d)\n", s.nearest ? "-N " : "", next ? "-n " : "",
				    s.text.c_str(), r.status);
			size_t a = 0, b = 0;
			for (int shown = 0; shown < 5 && a < want.size(); a = want.find('\n', a) + 1, b = r.out.find('\n', b) + 1) {
				std::string w = want.substr(a, want.find('\n', a) - a);
				std::string g = b < r.out.size() ? r.out.substr(b, r.out.find('\n', b) - b) : "";
				if (w != g) {
					std::printf("  %s: expected %s, got %s\n", text.substr(a, 19).c_str(), w.c_str(), g.c_str());
					shown++;
				}
			}
			if (!r.err.empty()) {
				std::printf("  stderr: %.200s\n", r.err.c_str());
			}
		}
	}
	std::printf("differential: %d passed, %d failed\n", passed, failed);
	return failed;
}

int check(bool ok, const char *what)
{
	std::printf("%s: %s\n", ok ? "ok" : "FAIL", what);
	return ok ? 0 : 1;
}

int limits(const char *snapto)
{
	int failed = 0;

	// 20,000 lines: the reader hands them out in two chunks
	std::string in, want;
	sys_seconds t = sys_days{2012y / March / 1} + hours{10} + minutes{20};
	for (int i = 0; i < 20000; i++) {
		sys_seconds v = t + minutes{37 * i};
		in += iso(v) + "\n";
		want += iso(multiple_of(hours{1}, false)(v, false)) + "\n";
	}
	result r = run(snapto, {"/1h"}, in);
	failed += check(r.out == want && r.status == 0, "20,000 lines in line mode");
	r = run(snapto, {"-S", "/1h"}, in);
	failed += check(r.out == want && r.status == 0, "20,000 lines in sed mode");

	// a line longer than the reader's buffer is reported and left out;
	// the lines around it are processed
	std::string huge = "2012-03-01 " + std::string(16u << 20, 'x');
	in = "2012-03-01\n" + huge + "\n2012-03-02\n";
	r = run(snapto, {"-S", "Mon"}, in);
	failed += check(r.out == "2012-03-05\n2012-03-05\n" && r.status == 2 &&
				r.err.find("snap: a line longer than") == 0,
			"a line longer than the buffer in sed mode");
	r = run(snapto, {"-E", "Mon"}, in);
	failed += check(r.out == "2012-03-05\n\n2012-03-05\n" && r.status == 0, "a line longer than the buffer in empty mode");
	r = run(snapto, {"-q", "Mon"}, in);
	failed += check(r.out == "2012-03-05\n2012-03-05\n" && r.status == 0 && r.err.empty(),
			"a line longer than the buffer, quietly");
	return failed;
}

} // namespace

int main(int argc, char *argv[])
{
	if (argc < 2) {
		std::fputs("usage: snapto-differential SNAPTO [COUNT]\n", stderr);
		return 2;
	}
	int count = argc > 2 ? std::atoi(argv[2]) : 2000;
	int failed = differential(argv[1], count) + limits(argv[1]);
	return failed == 0 ? 0 : 1;
}
