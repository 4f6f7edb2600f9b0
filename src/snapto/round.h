// snapto's rounding engine: rounding rules applied to a datetime.
#pragma once

#include <cstddef>
#include <cstdint>

#include <kalvo/dt-core.h>

// Units 1 and 2 of a rounding rule: a month name (the month in
// bits 6-9 of the count) and a weekday name (the weekday in bits 0-2).
constexpr dt_durtyp_t SNAPTO_MONTH_NAME = DT_DUR_YMD;
constexpr dt_durtyp_t SNAPTO_WDAY_NAME = DT_DUR_YMCW;

// A rounding rule for a month or weekday name: upwards, or
// downwards when DOWN; co-class when COCL.
dt_dtdur_t snapto_name_dur(dt_durtyp_t unit, unsigned value, bool down, bool cocl);

// Applies the N rules DURS, first to last, to D in its own wall
// clock and returns the result (invalid when rounding left the calendar's
// range). With NEXT a value that already satisfies a rule still
// moves to the strictly next (previous) occurrence. With NEAREST each
// rule, which must have no direction of its own, gives the nearer of its
// next and previous occurrence, the later one when both are as near; NEXT
// then leaves out the value itself.
dt_dt_t snapto_round(dt_dt_t d, const dt_dtdur_t *durs, size_t n, bool next, bool nearest);

// The rules of a run, prepared once: a single rule of the kinds a stream
// rounds most (a clock unit's multiple, the co-class day, a weekday name)
// is worked on year-month-day values with time by a direct path; every
// other value and rule takes snapto_round.
enum class snapto_fast : unsigned char { none, clock_multiple, coclass_day, weekday };

struct snapto_plan {
	const dt_dtdur_t *durs;
	size_t n;
	bool next;
	bool nearest;
	snapto_fast fast;
	bool down;
	unsigned target;	// weekday of a weekday rule
	int32_t step;		// seconds of a clock rule
	// floor(2^40 / step) + 1: (s * step_inv) >> 40 is s / step for every
	// s below 2^20 (all that hours, minutes and seconds of 8 bits give)
	uint64_t step_inv;
};

// The plan of the N rules DURS with NEXT and NEAREST (see snapto_round);
// it refers to DURS.
snapto_plan snapto_prepare(const dt_dtdur_t *durs, size_t n, bool next, bool nearest);

// snapto_round_plan but for its inline part.
dt_dt_t snapto_round_plan_rest(dt_dt_t d, const snapto_plan &plan);

// The clock of TO seconds into the day (below DT_DAY_SECS): the divisions
// by 60 as multiplications (gcc picks div instructions for the shared
// quotient and remainder otherwise), checked for every second below.
struct snapto_hms {
	uint32_t h, m, s;
};

constexpr snapto_hms snapto_day_secs_hms(uint32_t to)
{
	const auto mins = static_cast<uint32_t>((uint64_t{to} * 139811U) >> 23);  // to / 60 below 86400
	const uint32_t hours = (mins * 1093U) >> 16;  // mins / 60 below 1440
	return {hours, mins - hours * 60U, to - mins * 60U};
}

constexpr bool snapto_day_secs_hms_exact()
{
	for (uint32_t to = 0; to < DT_DAY_SECS; to++) {
		const snapto_hms x = snapto_day_secs_hms(to);
		if (x.h != to / 3600U || x.m != to / 60U % 60U || x.s != to % 60U) {
			return false;
		}
	}
	return true;
}
static_assert(snapto_day_secs_hms_exact());

inline dt_time_t snapto_pack_day_secs(uint32_t to)
{
	const snapto_hms x = snapto_day_secs_hms(to);
	return dt_t_pack(x.h, x.m, x.s, 0);
}

// The clock rule of PLAN on a clock SECS seconds into the day: SECS itself
// when the value stays as it is, else the seconds into the day it moves to,
// DT_DAY_SECS for the next midnight and a wrapped (large) number for a
// time of the day before.
inline uint32_t snapto_clock_target(uint32_t secs, const snapto_plan &plan)
{
	const auto step = static_cast<uint32_t>(plan.step);
	const auto below = static_cast<uint32_t>((uint64_t{secs} * plan.step_inv) >> 40) * step;
	if (below == secs && !plan.next) {
		return secs;
	}
	if (!plan.down) {
		return below + step;
	}
	return below == secs ? below - step : below;
}

// The co-class day's move of a value: 1 to the next day, -1 to the one
// before, 0 to stay (at midnight, or the day's own midnight downwards).
inline int snapto_day_carry(const snapto_plan &plan, bool midnight)
{
	return !plan.down ? (plan.next || !midnight ? 1 : 0) : (plan.next && midnight ? -1 : 0);
}

// Weekday of the Gregorian Y-M-D (M 1-12, Y from 1), 1 Monday to 7 Sunday.
inline int snapto_weekday_of_ymd(unsigned y, unsigned m, unsigned d)
{
	static constexpr int shift[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
	const int yy = static_cast<int>(y) - (m < 3);
	const int w = (yy + yy / 4 - yy / 100 + yy / 400 + shift[m - 1] + static_cast<int>(d)) % 7;
	return w == 0 ? DT_SUNDAY : w;
}

// The weekday rule's move, in days (-7 to 7), of a value on weekday W.
inline int snapto_weekday_move(const snapto_plan &plan, int w)
{
	const auto t = static_cast<int>(plan.target);
	if (t == w && !plan.next) {
		return 0;
	}
	if (t == w) {
		return plan.down ? -7 : 7;
	}
	if (!plan.down) {
		return t > w ? t - w : t - w + 7;
	}
	return t < w ? t - w : t - w - 7;
}

// D rounded by the rules of PLAN: the same value snapto_round gives. A
// clock rule's multiple whose result stays within the day is worked here,
// inlined into a stream's per-line work and without a division; the rest
// out of line.
inline dt_dt_t snapto_round_plan(dt_dt_t d, const snapto_plan &plan)
{
	if (plan.fast == snapto_fast::clock_multiple && dt_dt_has_time(d) && !dt_dt_sexy_p(d)) {
		const dt_time_t t = d.t;
		const uint32_t secs = dt_t_hour(t) * 3600U + dt_t_min(t) * 60U + dt_t_sec(t);
		const uint32_t to = snapto_clock_target(secs, plan);
		if (to == secs) {
			return d;
		}
		// another day goes out of line
		if (to < DT_DAY_SECS) {
			d.t = snapto_pack_day_secs(to) | (t & 0xFU);
			return d;
		}
	}
	return snapto_round_plan_rest(d, plan);
}
