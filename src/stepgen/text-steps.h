// The lines of a plain sequence made from the line before. Where each value
// of a sequence is the previous one moved by a fixed number of days and
// seconds, on the Gregorian calendar without zone or leap second, and is
// printed as "YYYY-MM-DD" or "YYYY-MM-DDTHH:MM:SS" (the separator may be a
// space), the next line is the previous one with its fields moved by the
// step, carried through minutes, hours, days, months and years. No value is
// decoded or formatted: a line costs a few additions and stores.
//
// The fields are learnt from a line that the general path printed, so the
// layout is the one that path gives; a format only qualifies when every
// value prints in that layout (plain_format).
#ifndef KALVO_STEPGEN_TEXT_STEPS_H
#define KALVO_STEPGEN_TEXT_STEPS_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace stepgen {

class text_steps {
public:
	// Whether FMT (null: the default format) prints every ymd date, or
	// with CLOCK every ymd datetime with whole seconds, in the layout
	// above.
	static bool plain_format(const char *fmt, bool clock);

	// Steps of DAYS days and SECS seconds (days 0 to 10,000,000, secs
	// 0 to 86,399, not both 0; secs 0 makes lines of dates).
	text_steps(unsigned days, unsigned secs);

	// Takes the fields of LINE, N bytes with the line end: false when it
	// does not have the layout, or its fields are not a date (and time
	// of day) of the calendar.
	bool learn(const char *line, size_t n);
	// Whether the fields learnt are those given.
	bool holds(unsigned y, unsigned m, unsigned d, unsigned hh, unsigned mm, unsigned ss) const;

	// The bytes of a line of dates and of datetimes, line end included.
	static constexpr size_t date_size = 11;
	static constexpr size_t datetime_size = 20;

	// Moves the fields one step on and gives the line of the new value
	// (date_size or datetime_size bytes); only the fields that changed
	// are written.
	[[gnu::always_inline]] const char *next()
	{
		unsigned carry = 0;
		if (clock_) {
			if (step_ss_ != 0) {
				ss_ += step_ss_;
				carry = ss_ >= 60;
				ss_ -= carry * 60;
				put2(line_ + 17, ss_);
			}
			if ((step_mm_ | carry) != 0) {
				mm_ += step_mm_ + carry;
				carry = mm_ >= 60;
				mm_ -= carry * 60;
				put2(line_ + 14, mm_);
			}
			if ((step_hh_ | carry) != 0) {
				hh_ += step_hh_ + carry;
				carry = hh_ >= 24;
				hh_ -= carry * 24;
				put2(line_ + 11, hh_);
			}
		}
		if ((step_days_ | carry) != 0) {
			d_ += step_days_ + carry;
			if (d_ > mdays_) {
				roll_month();
				put2(line_ + 5, m_);
				put2(line_ + 0, y_ / 100);
				put2(line_ + 2, y_ % 100);
			}
			put2(line_ + 8, d_);
		}
		return line_;
	}
	size_t size() const { return clock_ ? datetime_size : date_size; }

private:
	static unsigned month_days(unsigned y, unsigned m);
	static void put2(char *at, unsigned v)
	{
		// "00" to "99"
		static constexpr char pairs[] =
			"0001020304050607080910111213141516171819"
			"2021222324252627282930313233343536373839"
			"4041424344454647484950515253545556575859"
			"6061626364656667686970717273747576777879"
			"8081828384858687888990919293949596979899";
		std::memcpy(at, pairs + 2 * v, 2);
	}
	// the month on from d_ past its end, d_ counted into it
	void roll_month();

	// the step
	unsigned step_days_;
	unsigned step_hh_, step_mm_, step_ss_;
	bool clock_;
	// the fields of the last line; the days of its month
	unsigned y_ = 0, m_ = 0, d_ = 0, hh_ = 0, mm_ = 0, ss_ = 0;
	unsigned mdays_ = 0;
	char line_[24] = {};
};

} // namespace stepgen

#endif
