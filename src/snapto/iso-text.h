// snapto's shortcut for the commonest value of a stream: a datetime
// YYYY-MM-DDTHH:MM:SS (or with a blank for the T) read in UTC and printed
// in the default format, the same shape with the T, rounded by a clock
// unit's multiple, the co-class day or a weekday name. Its digits are read
// and written without packing the value; whatever the shortcut does not
// take goes the general way, which prints the same text.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <kalvo/date-core.h>
#include "round.h"

// Whether the shortcut can round by PLAN: a rule with a direct path.
inline bool snapto_iso_plan_p(const snapto_plan &plan)
{
	return plan.fast != snapto_fast::none;
}

namespace iso_text {

// A word of text against a template: bytes under DIGITS must be digits,
// the others equal to FIXED's. After W ^ FIXED ('0' under DIGITS) a digit
// is 0-9, which neither its top half nor adding 6 to it can change.
struct word_shape {
	uint64_t fixed;
	uint64_t digits;  // 0x0F under a digit
};

// The digits of W as numbers (0 under the other bytes), or all ones when W
// does not have the shape.
inline uint64_t digits_of(uint64_t w, const word_shape &shape)
{
	const uint64_t v = w ^ shape.fixed;
	const uint64_t top = shape.digits * 0x10U;  // 0xF0 under a digit
	const uint64_t bad = (v & ~shape.digits) | ((v + shape.digits / 0x0FU * 6U) & top);
	return bad != 0 ? ~uint64_t{0} : v;
}

// Byte K of W * 10 + (W >> 8): the number of the two digits at K and K + 1.
inline unsigned pair_at(uint64_t v, int k)
{
	return static_cast<unsigned>((v * 10U + (v >> 8)) >> (8 * k)) & 0xFFU;
}

inline uint64_t load(const char *p, size_t n)
{
	uint64_t w = 0;
	std::memcpy(&w, p, n);
	return w;
}

// "YYYY-MM-" and "HH:MM:SS" as little-endian words.
constexpr word_shape date_shape{0x2D30302D30303030U, 0x000F0F000F0F0F0FU};
constexpr word_shape clock_shape{0x30303A30303A3030U, 0x0F0F000F0F000F0FU};
constexpr word_shape day_shape{0x3030U, 0x0F0FU};

inline void put_two(char *to, unsigned v)
{
	to[0] = static_cast<char>('0' + v / 10U);
	to[1] = static_cast<char>('0' + v % 10U);
}

// "HH:MM:SS" of C as a little-endian word. The numbers sit at bytes 0, 3
// and 6 and are split into tens and ones side by side: x * 103 >> 10 is
// x / 10 below 100, and a number's product (below 2^13) stays clear of the
// next one's.
constexpr uint64_t clock_word(snapto_hms c)
{
	const uint64_t x = c.h | (uint64_t{c.m} << 24) | (uint64_t{c.s} << 48);
	const uint64_t tens = ((x * 103U) >> 10) & 0x000F00000F00000FU;
	const uint64_t ones = x - tens * 10U;
	return 0x30303A30303A3030U | tens | (ones << 8);
}

// Every hour, minute and second, in pairs (the numbers do not meet).
constexpr bool clock_word_exact()
{
	for (unsigned a = 0; a < 60; a++) {
		for (unsigned b = 0; b < 60; b++) {
			const snapto_hms c{a % 24U, b, a};
			const unsigned digits[] = {c.h / 10U, c.h % 10U, c.m / 10U, c.m % 10U, c.s / 10U, c.s % 10U};
			uint64_t want = 0;
			for (int i = 0, k = 0; i < 8; i++) {
				const unsigned byte = i == 2 || i == 5 ? ':' : '0' + digits[k++];
				want |= uint64_t{byte} << (8 * i);
			}
			if (clock_word(c) != want) {
				return false;
			}
		}
	}
	return true;
}
static_assert(clock_word_exact());

// The date Y-M-DAY moved by K days (-7 to 7) written over the "YYYY-MM-DD"
// at TO; false past the calendar's last year.
inline bool moved_date(unsigned y, unsigned m, unsigned day, int k, char *to)
{
	const int moved = static_cast<int>(day) + k;
	if (moved >= 1 && moved <= 28) {
		put_two(to + 8, static_cast<unsigned>(moved));
		return true;
	}
	unsigned d;
	if (moved < 1) {
		m = m == 1 ? (y--, 12U) : m - 1;
		d = static_cast<unsigned>(moved + static_cast<int>(__get_mdays(y, m)));
	} else if (const unsigned len = __get_mdays(y, m); static_cast<unsigned>(moved) > len) {
		d = static_cast<unsigned>(moved) - len;
		m = m == 12 ? (y++, 1U) : m + 1;
	} else {
		d = static_cast<unsigned>(moved);
	}
	if (y > 4095) {
		return false;
	}
	put_two(to, y / 100U);
	put_two(to + 2, y % 100U);
	put_two(to + 5, m);
	put_two(to + 8, d);
	return true;
}

}  // namespace iso_text

// The bytes of the shape.
constexpr size_t snapto_iso_len = 19;

// Whether the shortcut may take LINE (LEN bytes, NUL-terminated): one that
// is the datetime alone, or with PREFIX (line mode, whose result is the
// line's first value) one where a blank or a tab follows the datetime, as
// the finder ends it there.
inline bool snapto_iso_line_p(const char *line, size_t len, bool prefix)
{
	constexpr size_t n = snapto_iso_len;
	return len == n || (prefix && len > n && (line[n] == ' ' || line[n] == '\t'));
}

// The datetime at S (19 bytes to read) rounded by PLAN into TO's 19 bytes:
// false, TO's bytes undefined, when S is not the shape, not a day and time
// of the years 1601-4095 the general reader takes alike, or its result
// leaves the calendar, all of which the general way does.
[[gnu::always_inline]] inline bool snapto_iso_round(const char *s, const snapto_plan &plan, char *to)
{
	using namespace iso_text;
	if constexpr (std::endian::native != std::endian::little) {
		return false;
	}
	const uint64_t ymd = digits_of(load(s, 8), date_shape);
	const uint64_t dd = digits_of(load(s + 8, 2), day_shape);
	const uint64_t hms = digits_of(load(s + 11, 8), clock_shape);
	if (((ymd | dd | hms) >> 63) != 0 || (s[10] != 'T' && s[10] != ' ')) {
		return false;
	}
	const unsigned y = pair_at(ymd, 0) * 100U + pair_at(ymd, 2);
	const unsigned m = pair_at(ymd, 5);
	const unsigned day = pair_at(dd, 0);
	const unsigned h = pair_at(hms, 0);
	const unsigned mi = pair_at(hms, 3);
	const unsigned sec = pair_at(hms, 6);
	if (y < 1601 || y > 4095 || m < 1 || m > 12 || day < 1 || (day > 28 && day > __get_mdays(y, m)) || h > 23 ||
		mi > 59 || sec > 59) {
		return false;
	}
	const uint32_t secs = h * 3600U + mi * 60U + sec;
	// the days the date moves and the clock's seconds into the day
	int carry = 0;
	uint32_t clock = secs;
	switch (plan.fast) {
	case snapto_fast::clock_multiple: {
		const uint32_t target = snapto_clock_target(secs, plan);
		// the next midnight, or a wrapped time of the day before
		carry = static_cast<int>(target == DT_DAY_SECS) - static_cast<int>(target > DT_DAY_SECS);
		clock = target - static_cast<uint32_t>(carry * DT_DAY_SECS);
		break;
	}
	case snapto_fast::coclass_day:
		carry = snapto_day_carry(plan, secs == 0);
		clock = 0;
		break;
	case snapto_fast::weekday:
		carry = snapto_weekday_move(plan, snapto_weekday_of_ymd(y, m, day));
		break;
	case snapto_fast::none:
		return false;
	}
	std::memcpy(to, s, 10);
	to[10] = 'T';
	if (carry != 0 && !moved_date(y, m, day, carry, to)) {
		return false;
	}
	if (clock == secs) {
		std::memcpy(to + 11, s + 11, 8);
	} else {
		const uint64_t hms_text = clock_word(snapto_day_secs_hms(clock));
		std::memcpy(to + 11, &hms_text, 8);
	}
	return true;
}
