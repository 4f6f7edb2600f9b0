// Shared by the zone tests: small file and process helpers, and the offset
// changes of a zone as the system's zdump -v shows them, the independent
// reference for conversions. ZDUMP names the zdump program.
#ifndef KALVO_TEST_ZDUMP_VIEW_H
#define KALVO_TEST_ZDUMP_VIEW_H

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "process.h"

inline std::string slurp(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream s;
	s << in.rdbuf();
	return s.str();
}

inline void spit(const std::string &path, const std::string &bytes)
{
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out << bytes;
}

// The standard output of the program ARGV (its path first), with its
// standard error in it when ERR_TOO.
inline std::string output_of(const std::vector<std::string> &argv, bool err_too = false)
{
	proc::options o;
	if (err_too) {
		o.err_kind = proc::error::with_output;
	}
	return proc::run(argv, o).out;
}

// Seconds since the epoch of a UTC calendar time.
inline int64_t utc(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0)
{
	const std::chrono::sys_days date{std::chrono::year{y} / std::chrono::month{mo} / std::chrono::day{d}};
	return date.time_since_epoch().count() * 86400LL + h * 3600 + mi * 60 + s;
}

// ------------------------------------------------------------ zdump's view

struct offset_change {
	int64_t at;     // first instant of the new offset
	int32_t before; // offset in force up to at - 1
	int32_t after;  // offset from at on
};

// The offset changes of ZONE from 1600 up to the start of LAST_YEAR as the
// system's zdump -v reports them: it prints each transition's instant less
// one second and the instant itself.
inline std::vector<offset_change> zdump_changes(const std::string &zone, int last_year = 2110)
{
	static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
					     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
	std::istringstream lines(output_of({ZDUMP, "-v", "-c", "1600," + std::to_string(last_year), zone}));
	struct sample {
		int64_t t;
		int32_t off;
	};
	std::vector<sample> samples;
	std::string line;
	while (std::getline(lines, line)) {
		const size_t eq = line.find(" UT = ");
		const size_t go = line.find("gmtoff=");
		if (eq == std::string::npos || go == std::string::npos) {
			continue;
		}
		// "... Sun Nov 18 16:59:59 1883 UT = ..."
		std::istringstream f(line.substr(0, eq));
		std::vector<std::string> w;
		for (std::string s; f >> s;) {
			w.push_back(s);
		}
		const size_t n = w.size();
		const auto mon = std::find(std::begin(months), std::end(months), w[n - 4]) - std::begin(months);
		int hh, mm, ss;
		std::sscanf(w[n - 2].c_str(), "%d:%d:%d", &hh, &mm, &ss);
		samples.push_back({utc(std::stoi(w[n - 1]), (unsigned)mon + 1, (unsigned)std::stoi(w[n - 3]), hh, mm, ss),
				   (int32_t)std::stol(line.substr(go + 7))});
	}
	std::vector<offset_change> changes;
	for (size_t i = 1; i < samples.size(); i++) {
		if (samples[i].t == samples[i - 1].t + 1 && samples[i].off != samples[i - 1].off) {
			changes.push_back({samples[i].t, samples[i - 1].off, samples[i].off});
		}
	}
	return changes;
}

// The offset at instant u by zdump's changes.
inline int32_t ref_offset(const std::vector<offset_change> &ch, int64_t u)
{
	auto it = std::upper_bound(ch.begin(), ch.end(), u, [](int64_t v, const offset_change &c) { return v < c.at; });
	return it == ch.begin() ? ch.front().before : (it - 1)->after;
}

// The instant of local time t by zdump's changes: its latest occurrence, or
// for a time skipped by a gap the offset before the gap.
inline int64_t ref_utc(const std::vector<offset_change> &ch, int64_t t)
{
	auto it = std::upper_bound(ch.begin(), ch.end(), t, [](int64_t v, const offset_change &c) { return v < c.at; });
	const ptrdiff_t mid = it - ch.begin();
	bool found = false;
	int64_t best = 0;
	// Ranges within a few changes of t are the only ones that can show it.
	const offset_change *chg = ch.data();
	for (ptrdiff_t k = std::max<ptrdiff_t>(-1, mid - 4); k < std::min<ptrdiff_t>((ptrdiff_t)ch.size(), mid + 4); k++) {
		const int64_t lo = k < 0 ? INT64_MIN : chg[k].at;
		const int64_t hi = k + 1 < (ptrdiff_t)ch.size() ? chg[k + 1].at : INT64_MAX;
		const int32_t off = k < 0 ? ch[0].before : chg[k].after;
		const int64_t u = t - off;
		if (lo <= u && u < hi && (!found || u > best)) {
			best = u;
			found = true;
		}
	}
	if (found) {
		return best;
	}
	for (const offset_change &c : ch) {
		if (c.at + c.before <= t && t < c.at + c.after) {
			return t - c.before;
		}
	}
	ADD_FAILURE() << "local time " << t << " neither shown nor skipped";
	return 0;
}

#endif
