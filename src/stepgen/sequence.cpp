#include "sequence.h"

#include <kalvo/date-core.h>

namespace stepgen {

namespace {

constexpr int64_t ns_per_day = int64_t{86400} * 1000000000;

bool skipped(const sequence &s, dt_dt_t v)
{
	return s.ss != 0 && ((s.ss >> dt_get_wday(v.d)) & 1U) != 0;
}

// The day counter of a bare time: the signed 32-bit date payload.
int32_t day_counter(dt_dt_t v)
{
	return static_cast<int32_t>(dt_date_payload(v.d));
}

int64_t clock_ns(dt_time_t t)
{
	return (int64_t{dt_t_hour(t)} * 3600 + dt_t_min(t) * 60 + dt_t_sec(t)) * 1000000000 + dt_t_ns(t);
}

// A bare time's place on the time line of the sequence.
int64_t time_position(dt_dt_t v)
{
	return day_counter(v) * ns_per_day + clock_ns(v.t);
}

// v plus one step whose result must move in direction dir; a step that does
// not leaves the loops below, and the main loop reports it.
bool advance(int dir, dt_dt_t *v, const dt_dtdur_t *durs, size_t n)
{
	dt_dt_t next = add_durations(*v, durs, n);
	bool moved = order(next, *v) == dir;
	*v = next;
	return moved;
}

} // namespace

bool no_value_p(dt_dt_t v)
{
	dt_dttyp_t typ = dt_dt_typ(v);
	if (typ >= DT_YMD && typ <= DT_MDN) {
		return dt_date_payload(v.d) == 0U;
	}
	return typ == DT_UNK && !dt_dt_has_time(v);
}

value_kind kind_of(dt_dt_t v)
{
	dt_dttyp_t typ = dt_dt_typ(v);
	if (!dt_dt_has_time(v)) {
		return typ >= DT_YMD && typ <= DT_MDN ? value_kind::date : value_kind::other;
	}
	return typ == DT_UNK ? value_kind::time : value_kind::datetime;
}

dt_dt_t add_durations(dt_dt_t v, const dt_dtdur_t *durs, size_t n)
{
	bool bare = kind_of(v) == value_kind::time;
	for (size_t i = 0; i < n; i++) {
		v = dt_dtadd(v, durs[i]);
		if (bare) {
			// move the clock's day carry into the day counter
			auto days = static_cast<uint32_t>(day_counter(v) + dt_t_carry(v.t));
			v.d = dt_date_set_payload(v.d, days);
			v.t &= ~(dt_time_t{0xF} << DT_TIME_CARRY_SHIFT);
		}
	}
	return v;
}

int order(dt_dt_t a, dt_dt_t b)
{
	if (kind_of(a) == value_kind::time && kind_of(b) == value_kind::time) {
		int64_t x = time_position(a), y = time_position(b);
		return (x > y) - (x < y);
	}
	return dt_dtcmp(a, b);
}

bool in_range(const sequence &s, dt_dt_t v)
{
	if (s.dir == 0 || no_value_p(v)) {
		return false;
	}
	if (kind_of(v) != value_kind::time) {
		return s.dir > 0 ? dt_dt_in_range_p(v, s.fst, s.lst) == 1 : dt_dt_in_range_p(v, s.lst, s.fst) == 1;
	}
	int64_t f = clock_ns(s.fst.t);
	int64_t l = clock_ns(s.lst.t);
	int64_t t = time_position(v);
	if (s.dir > 0) {
		int64_t end = l >= f ? l : l + ns_per_day;
		return f <= t && t <= end;
	}
	int64_t end = l <= f ? l : l - ns_per_day;
	return end <= t && t <= f;
}

dt_dt_t skip_adjust(const sequence &s, dt_dt_t v, int step_dir)
{
	// nothing to skip and nothing to skip with: every value stays
	if (s.ss == 0 && s.naltite == 0) {
		return v;
	}
	if (!skipped(s, v) && in_range(s, v)) {
		return v;
	}
	if (s.naltite > 0) {
		// the alternative increment is added at least once
		while (advance(s.dir, &v, s.altite, s.naltite) && skipped(s, v) && in_range(s, v)) {
		}
		return v;
	}
	if (s.nite == 0 || s.ss == 0) {
		return v;
	}
	while (skipped(s, v) && in_range(s, v) && advance(step_dir, &v, s.ite, s.nite)) {
	}
	return v;
}

dt_dt_t start_from_last(sequence &s)
{
	auto negate = [&s] {
		for (size_t i = 0; i < s.nite; i++) {
			s.ite[i] = dt_neg_dtdur(s.ite[i]);
		}
	};
	negate();
	dt_dt_t v = s.lst;
	if (kind_of(v) == value_kind::time) {
		// a range that wraps past midnight reaches LAST's clock on the
		// next (or, descending, the previous) day
		int64_t f = clock_ns(s.fst.t), l = clock_ns(s.lst.t);
		int32_t days = s.dir > 0 && l < f ? 1 : s.dir < 0 && l > f ? -1 : 0;
		v.d = dt_date_set_payload(v.d, static_cast<uint32_t>(day_counter(v) + days));
	}
	if (in_range(s, v)) {
		// walk back while each step moves back and stays in range
		for (dt_dt_t prev = v;; prev = v) {
			v = skip_adjust(s, add_durations(prev, s.ite, s.nite), -s.dir);
			if (!in_range(s, v) || order(v, prev) != -s.dir) {
				v = prev;
				break;
			}
		}
	}
	v = skip_adjust(s, v, -s.dir);
	negate();
	return v;
}

namespace {

// ASCII letters compare without their case bit.
char up(char c)
{
	return static_cast<char>(c & ~0x20);
}

// Weekday code of a name by its first two characters, letter case ignored;
// a one-letter name stands alone. 0 for no weekday.
unsigned weekday_code(const char *name)
{
	char a = up(name[0]);
	if (a == '\0') {
		return 0;
	}
	if (name[1] == '\0') {
		switch (a) {
		case 'M': return 1;
		case 'W': return 3;
		case 'F': return 5;
		case 'A': return 6;
		case 'S': return 7;
		default: return 0;
		}
	}
	static constexpr const char *codes[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};
	char b = up(name[1]);
	for (unsigned i = 0; i < 7; i++) {
		if (codes[i][0] == a && codes[i][1] == b) {
			return i + 1;
		}
	}
	return 0;
}

} // namespace

uint8_t read_skip(char *piece, uint8_t ss)
{
	char *dash = piece;
	while (*dash != '\0' && *dash != '-') {
		dash++;
	}
	if (*dash == '\0') {
		if (unsigned w = weekday_code(piece)) {
			return static_cast<uint8_t>(ss | 1U << w);
		}
		bool weekend = up(piece[0]) == 'S' && up(piece[1]) == 'S';
		return weekend ? static_cast<uint8_t>(ss | 1U << 6 | 1U << 7) : ss;
	}
	// a range of weekdays, wrapping past Sunday; an unknown end names none
	*dash = '\0';
	unsigned a = weekday_code(piece);
	unsigned b = weekday_code(dash + 1);
	unsigned e = b < a ? b + 7 : b;
	for (unsigned i = a; a != 0 && b != 0 && i <= e; i++) {
		ss = static_cast<uint8_t>(ss | 1U << (i > 7 ? i - 7 : i));
	}
	return ss;
}

} // namespace stepgen
