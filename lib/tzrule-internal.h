/* tzrule: the POSIX TZ rule that ends a TZif file of version 2 or later
 * (its footer), read into a compact form, and the offsets it gives
 * (internal, C++ only, used by tzraw and the library's own tests).
 *
 * The rule text: STD OFFSET [DST [OFFSET] ,START[/TIME],END[/TIME]], where a
 * name is three or more letters or <...> around three or more letters,
 * digits, "+" and "-"; an offset is [+-]hh[:mm[:ss]] west of UTC (hh up to
 * 24, the result strictly within a day), the DST offset one hour east of
 * standard time when left out; a day is Jn (1-365, February 29 never
 * counted), n (0-365, counting it) or Mm.w.d (weekday d, 0 Sunday, of week w
 * of month m, week 5 the last); a time is [+-]hh[:mm[:ss]] of local time with
 * hh up to 167, 02:00:00 when left out.  A rule with a DST name must say when
 * it starts and ends.
 *
 * The changes follow the tz reference code: in each year, the start (read in
 * standard time) and the end (read in DST) give two instants; when the end
 * comes first, DST runs from the start to the next year's end; when the two
 * are equal, or the end comes a whole year or more after the start, that
 * year has no change.  A rule with no change in any year keeps DST for ever
 * ("EST5EDT,0/0,J365/25" is DST all year). */
#ifndef KALVO_TZRULE_INTERNAL_H
#define KALVO_TZRULE_INTERNAL_H

#include <cstddef>
#include <cstdint>

namespace tzrule {

// The day and local time of a change.
struct change_day {
	uint8_t form;  // day_julian, day_zero or day_month
	uint8_t month; // Mm.w.d: 1-12
	uint8_t week;  // 1-5
	uint8_t wday;  // 0 (Sunday) - 6
	uint16_t day;  // Jn: 1-365; n: 0-365
	int32_t secs;  // local time of day, -167h to 167h
};

enum : uint8_t { day_julian = 1, day_zero = 2, day_month = 3 };

enum kind : uint8_t {
	no_rule = 0,   // no footer, or an empty one
	fixed = 1,     // standard time only
	dst_always = 2, // DST that never ends
	changes = 3,   // standard time and DST by the two change days
};

struct rule {
	int32_t std_off; // seconds east of UTC
	int32_t dst_off;
	uint8_t what;    // enum kind
	change_day start, end;
};

// The names of a rule as its text spells them (unquoted), pointing into the
// text that was parsed.
struct names {
	const char *std;
	size_t std_len;
	const char *dst;
	size_t dst_len;
};

// Reads the rule text [S, S + N) whole into R and its names into NM; false
// (R untouched) when it does not parse or a number is out of range.  An
// empty text gives no_rule.
bool parse(const char *s, size_t n, rule &r, names &nm);

// A range of one local time type by the rule: PREV <= t < NEXT, OFF seconds
// east of UTC, DST or not.  Instants are taken at most to the open ends of
// zone ranges (ZIF_OPEN_LOW, ZIF_OPEN_HIGH), and ranges end there.
struct span {
	int64_t prev;
	int64_t next;
	int32_t off;
	bool dst;
};

// The two changes (or none) of one year, earlier first, remembered so that
// lookups near each other compute a year once.
struct year_changes {
	int32_t year; // INT32_MIN when the slot is empty
	uint8_t n;
	bool dst[2];  // DST from at[i] on
	int64_t at[2];
};

struct memo {
	year_changes slot[4];
};

void clear(memo &m);

// The range of the UTC instant T by rule R (which has a rule), through M
// when it is not null.
span find(const rule &r, int64_t t, memo *m);

} // namespace tzrule

#endif
