/*
 * Decides whether a format can use line stepping, splits a step into day, hour, minute and second
 * fields, and takes the fields of a printed line so that next() can move them and rewrite only the
 * changed digits. next() works from the fields and bytes that the last successful learn() stored,
 * and roll_month() brings the day back inside its month after a step.
 */
#include "text-steps.h"

#include <cstring>

namespace stepgen {

bool text_steps::plain_format(const char *fmt, bool clock)
{
	if (fmt == nullptr) {
		return true;
	}
	static constexpr const char *dates[] = {"%F", "%Y-%m-%d"};
	static constexpr const char *datetimes[] = {"%FT%T", "%Y-%m-%dT%H:%M:%S", "%F %T", "%Y-%m-%d %H:%M:%S"};
	auto among = [fmt](const auto &plain) {
		for (const char *p : plain) {
			if (std::strcmp(fmt, p) == 0) {
				return true;
			}
		}
		return false;
	};
	return clock ? among(datetimes) : among(dates);
}

// Seconds carry into the other fields, e.g. secs 3661 gives 1 hour, 1 minute, 1 second, and a
// whole 86400 would move into step_days_; clock_ depends on secs alone, so a step of days only
// makes date lines.
text_steps::text_steps(unsigned days, unsigned secs)
	: step_days_(days + secs / 86400), step_hh_(secs % 86400 / 3600), step_mm_(secs % 3600 / 60),
	  step_ss_(secs % 60), clock_(secs != 0)
{
}

unsigned text_steps::month_days(unsigned y, unsigned m)
{
	static constexpr unsigned char days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
	// Gregorian rule: 2000 is a leap year, 1900 is not.
	bool leap = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
	return days[m - 1] + (m == 2 && leap ? 1U : 0U);
}

void text_steps::roll_month()
{
	// A loop, as a step of many days can cross several months: d_ 40 in January drops by 31 to 9
	// and moves to February.
	while (d_ > mdays_) {
		d_ -= mdays_;
		if (++m_ > 12) {
			m_ = 1;
			y_++;
		}
		mdays_ = month_days(y_, m_);
	}
}

bool text_steps::learn(const char *line, size_t n)
{
	// Checking the length against size() first keeps every read at the fixed places below inside
	// the line.
	if (n != size() || line[n - 1] != '\n') {
		return false;
	}
	// digit pairs at these places, and these separators between them
	static constexpr size_t pairs[] = {0, 2, 5, 8, 11, 14, 17};
	static constexpr struct {
		size_t at;
		char c;
	} marks[] = {{4, '-'}, {7, '-'}, {13, ':'}, {16, ':'}};
	unsigned v[7];
	const size_t npairs = clock_ ? 7 : 4;
	for (size_t i = 0; i < npairs; i++) {
		char a = line[pairs[i]], b = line[pairs[i] + 1];
		if (a < '0' || a > '9' || b < '0' || b > '9') {
			return false;
		}
		v[i] = static_cast<unsigned>(a - '0') * 10 + static_cast<unsigned>(b - '0');
	}
	for (const auto &mark : marks) {
		// Lines of dates have only the two '-' marks before offset 10 checked.
		if ((clock_ || mark.at < 10) && line[mark.at] != mark.c) {
			return false;
		}
	}
	if (clock_ && line[10] != 'T' && line[10] != ' ') {
		return false;
	}
	// The century pair and the year pair join, e.g. "20" and "12" give 2012.
	unsigned y = v[0] * 100 + v[1];
	if (y == 0 || v[2] < 1 || v[2] > 12 || v[3] < 1 || v[3] > month_days(y, v[2])) {
		return false;
	}
	if (clock_ && (v[4] > 23 || v[5] > 59 || v[6] > 59)) {
		return false;
	}
	y_ = y;
	m_ = v[2];
	d_ = v[3];
	mdays_ = month_days(y, m_);
	if (clock_) {
		hh_ = v[4];
		mm_ = v[5];
		ss_ = v[6];
	}
	// n equals size(), at most 20 bytes, so it fits line_.
	std::memcpy(line_, line, n);
	return true;
}

bool text_steps::holds(unsigned y, unsigned m, unsigned d, unsigned hh, unsigned mm, unsigned ss) const
{
	return y == y_ && m == m_ && d == d_ && (!clock_ || (hh == hh_ && mm == mm_ && ss == ss_));
}

} // namespace stepgen
