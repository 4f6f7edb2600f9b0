// snapto's rounding engine: rounding rules applied to a datetime.
#pragma once

#include <cstddef>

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
