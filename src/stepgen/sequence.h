// The sequence that stepgen prints: its state, the range test, the step
// with weekday skipping, and the search for a start value from LAST.
#ifndef KALVO_STEPGEN_SEQUENCE_H
#define KALVO_STEPGEN_SEQUENCE_H

#include <cstddef>
#include <cstdint>

#include <kalvo/dt-core.h>
#include <kalvo/tzraw.h>

namespace stepgen {

// What a value is, by its kind and has-time flag.
enum class value_kind { date, time, datetime, other };

value_kind kind_of(dt_dt_t v);

// Whether v is no value: a date that a step carried past the calendar's
// ends (payload 0), or the zero value. Such a value ends a sequence.
bool no_value_p(dt_dt_t v);

struct sequence {
	dt_dt_t fst{};
	dt_dt_t lst{};
	// the increment: its durations are added one after the other
	dt_dtdur_t *ite = nullptr;
	size_t nite = 0;
	// the alternative increment that leaves a skipped weekday, or none
	dt_dtdur_t *altite = nullptr;
	// skipped weekdays: bit d for weekday d, 1 Monday ... 7 Sunday
	uint8_t ss = 0;
	size_t naltite = 0;
	// +1 ascending, -1 descending
	int dir = 0;
	// bit 0: ite was allocated by the program
	unsigned flags = 0;
	// the zone whose wall clock steps in calendar units keep and whose
	// days --skip names, while the values themselves are UTC instants
	// (steps in clock units are exact); null when values are wall clocks
	zif_t wall = nullptr;
};

// v plus each of the n durations in turn. A bare time counts the days its
// clock wraps in its date payload (the day counter), starting at 0. With a
// WALL zone v is a UTC instant: durations in clock units move it as they
// are, the others move its wall clock in WALL, which is then read back as
// the zone reader resolves it.
dt_dt_t add_durations(dt_dt_t v, const dt_dtdur_t *durs, size_t n, zif_t wall = nullptr);

// v without a zone offset recorded.
dt_dt_t zone_free(dt_dt_t v);

// a before, at or after b in the sequence's own order: dates and datetimes
// as the library orders them, bare times by day counter, then clock.
int order(dt_dt_t a, dt_dt_t b);

// Whether v lies between FIRST and LAST (both inclusive) in the sequence's
// direction. A time range runs from FIRST forward (or backward) to the next
// occurrence of LAST's clock, past midnight when LAST's clock comes first.
bool in_range(const sequence &s, dt_dt_t v);

// v, or, when it falls on a skipped weekday or out of the range, the value
// reached by the alternative increment (or the increment) from it. Steps of
// the increment must move in step_dir (the sequence's direction, or the
// opposite one while walking back from LAST), those of the alternative
// increment in the sequence's direction.
dt_dt_t skip_adjust(const sequence &s, dt_dt_t v, int step_dir);

// The step of a sequence that runs on plain day counts: day-count dates
// without a clock, stepped by one duration of days or weeks in the
// sequence's direction, nothing skipped. Each value is then the previous
// one plus the step, and values order as their day counts. 0 for every
// other sequence.
int64_t day_count_step(const sequence &s);

// The step in seconds of a sequence of ymd datetimes stepped by one
// duration of hours, minutes or seconds (whole, and less than a day) in the
// sequence's direction, ascending, with no zone of its own and nothing
// skipped. 0 for every other sequence.
int64_t clock_step(const sequence &s);

// The in-range value reached from LAST by going back in whole increments
// as far as the range allows, skips applied.
dt_dt_t start_from_last(sequence &s);

// ss with the weekdays named by one piece of a --skip value ("sa", "ss",
// "mo-we"); unknown names change nothing. May overwrite the piece's "-".
uint8_t read_skip(char *piece, uint8_t ss);

} // namespace stepgen

#endif
