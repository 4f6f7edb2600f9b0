// stepgen: prints the dates, times or datetimes from FIRST to LAST, both
// inclusive, in steps of an INCREMENT, optionally skipping weekdays.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <kalvo/date-core.h>
#include <kalvo/date-text.h>
#include <kalvo/dt-core.h>
#include <kalvo/dt-io-zone.h>
#include <kalvo/dt-io.h>
#include <kalvo/dt-locale.h>
#include <kalvo/dt-text.h>
#include <kalvo/dt-zone.h>
#include <kalvo/std-streams.h>
#include "output.h"
#include "sequence.h"
#include "stepgen-args.h"
#include "text-steps.h"

const char *prog = "sgen";

namespace {

using stepgen::sequence;
using stepgen::value_kind;

// The increment when none is given, or its one-day and coarser defaults.
dt_dtdur_t default_increment;

struct run {
	stepgen_args args{};
	sequence seq{};
	bool quiet = false;
	int status = 0;
	const char *format = nullptr;
	value_kind kind = value_kind::other;
	dt_dttyp_t out_typ = DT_UNK;
	// --from-zone and --zone; null is UTC
	zif_t izone = nullptr;
	zif_t ozone = nullptr;
	// the values run on izone's wall clock and are moved to UTC to print
	bool wall_values = false;
};

// A run that cannot move is refused with one message (unless --quiet).
bool refuse_naught(const run &r)
{
	if (!r.quiet) {
		error("increment must not be naught");
	}
	return false;
}

// A duration that moves nothing: no unit, or a zero amount.
bool zero_duration_p(dt_dtdur_t dur)
{
	dt_durtyp_t unit = dt_dtdur_unit(dur);
	if (unit == DT_DUR_NONE) {
		return true;
	}
	if (unit < DT_DUR_DAYS) {
		return (dur.d >> 32) == 0U && dt_dtdur_clk(dur) == 0;
	}
	return dt_dtdur_count(dur) == 0 && (unit >= DT_DUR_HOURS || dt_dtdur_clk(dur) == 0);
}

bool all_zero_p(const dt_dtdur_t *durs, size_t n)
{
	for (size_t i = 0; i < n; i++) {
		if (!zero_duration_p(durs[i])) {
			return false;
		}
	}
	return true;
}

// Reads every duration of one argument into a fresh list; false when any
// part cannot be read.
bool read_durations(const char *text, dt_dtdur_t **durs, size_t *n)
{
	dt_io_durstate_t st{};
	do {
		if (dt_io_strpdtdur(&st, text) < 0) {
			std::free(st.durs);
			return false;
		}
	} while (st.cont != nullptr);
	*durs = st.durs;
	*n = st.ndurs;
	return true;
}

// Endpoints are read on the wall clock of --from-zone; they are moved to
// UTC once the increment is known.
dt_dt_t read_value(run &r, const char *text, bool *ok)
{
	dt_io_special_t code = r.izone != nullptr ? dt_io_strpdt_special(text) : DT_IO_SPECIAL_NONE;
	dt_dt_t v = code != DT_IO_SPECIAL_NONE
		? dt_io_special(code, r.izone)
		: dt_io_strpdt(text, r.args.input_format_args, r.args.input_format_nargs, nullptr);
	*ok = dt_date_valid_p(v.d);
	if (!*ok) {
		if (!r.quiet) {
			error("cannot make sense of `%s' using the given input formats", text);
		}
	}
	return v;
}

// The clock of a time word without its low flag byte, for comparisons.
uint64_t clock_key(dt_time_t t)
{
	return t >> 8;
}

// A time FIRST without an increment steps by one unit of the coarsest
// field in which FIRST and LAST differ, towards LAST.
dt_dtdur_t default_time_increment(dt_time_t f, dt_time_t l)
{
	dt_durtyp_t unit;
	if (dt_t_hour(f) != dt_t_hour(l) && dt_t_min(f) == 0 && dt_t_min(l) == 0 && dt_t_sec(f) == 0 &&
	    dt_t_sec(l) == 0) {
		unit = DT_DUR_HOURS;
	} else if (dt_t_sec(f) != 0 || dt_t_sec(l) != 0) {
		unit = DT_DUR_SECONDS;
	} else if (dt_t_min(f) != dt_t_min(l)) {
		unit = DT_DUR_MINUTES;
	} else {
		unit = DT_DUR_SECONDS;
	}
	return dt_make_dtdur(unit, clock_key(f) < clock_key(l) ? 1 : -1);
}

// Reads FIRST, INCREMENT and LAST by the number of operands.
bool read_endpoints(run &r)
{
	char **pos = r.args.posargs;
	sequence &s = r.seq;
	bool ok = true;
	switch (r.args.nposargs) {
	case 3:
		s.fst = read_value(r, pos[0], &ok);
		if (!ok) {
			return false;
		}
		if (!read_durations(pos[1], &s.ite, &s.nite)) {
			error("Error: cannot parse duration string `%s'", pos[1]);
			return false;
		}
		s.flags |= 1U;
		s.lst = read_value(r, pos[2], &ok);
		break;
	case 2:
		s.lst = read_value(r, pos[1], &ok);
		if (ok) {
			s.fst = read_value(r, pos[0], &ok);
		}
		break;
	case 1:
		s.fst = read_value(r, pos[0], &ok);
		if (!ok) {
			break;
		}
		switch (stepgen::kind_of(s.fst)) {
		case value_kind::date:
			if (r.izone != nullptr) {
				// today in the zone
				dt_dt_t today = dt_io_special(DT_IO_SPECIAL_TODAY, r.izone);
				s.lst = dt_dtconv(dt_dt_typ(s.fst), today);
				break;
			}
			s.lst = dt_dt_t{dt_date(static_cast<dt_dtyp_t>(dt_dt_typ(s.fst))), 0U};
			break;
		case value_kind::time:
			s.lst = dt_dt_t{DT_HAS_TIME_BIT, (r.izone != nullptr ? dt_io_special(DT_IO_SPECIAL_NOW, r.izone).t : dt_time()) | 1U};
			break;
		case value_kind::datetime:
			if (r.izone != nullptr) {
				s.lst = dt_dtconv(dt_dt_typ(s.fst), dt_io_special(DT_IO_SPECIAL_NOW, r.izone));
				break;
			}
			s.lst = dt_dt_set_has_time(dt_datetime(dt_dt_typ(s.fst)), 1);
			break;
		case value_kind::other:
			error("don't know how to handle single argument case");
			return false;
		}
		break;
	default:
		stepgen_print_help(&r.args);
		return false;
	}
	return ok;
}

// Brings FIRST and LAST into one calendar and gives both a date or both a
// clock where only one of them has it.
bool complete_endpoints(run &r)
{
	sequence &s = r.seq;
	/* a LAST at 24:00:00 is 00:00:00 of the next day, the value that the
	 * steps reach and the range test compares */
	s.lst = dt_milfup(s.lst);
	if (dt_dt_typ(s.fst) != DT_UNK && dt_dt_typ(s.lst) != dt_dt_typ(s.fst)) {
		s.lst = dt_dtconv(dt_dt_typ(s.fst), s.lst);
	}
	value_kind fk = stepgen::kind_of(s.fst);
	value_kind lk = stepgen::kind_of(s.lst);
	auto low_bits = [](dt_time_t into, dt_time_t from) { return (into & ~dt_time_t{3}) | (from & 3U); };

	// a clock alone goes only with another clock or a datetime
	auto clockless = [](value_kind k) { return k == value_kind::date || k == value_kind::other; };
	if ((fk == value_kind::time && clockless(lk)) || (clockless(fk) && lk == value_kind::time)) {
		error("cannot mix dates and times as arguments");
		return false;
	}
	if (fk == value_kind::date && lk == value_kind::datetime) {
		s.fst = dt_dt_set_has_time(s.fst, 1);
		s.fst.t = s.lst.t;
	} else if (fk == value_kind::datetime && lk == value_kind::date) {
		s.lst = dt_dt_set_has_time(s.lst, 1);
		s.lst.t = s.fst.t;
	} else if (fk == value_kind::time && lk == value_kind::datetime) {
		s.fst.d = s.lst.d;
		s.fst.t = low_bits(s.fst.t, s.lst.t);
	} else if (fk == value_kind::datetime && lk == value_kind::time) {
		s.lst.d = s.fst.d;
		s.lst.t = low_bits(s.lst.t, s.fst.t);
	}
	return true;
}

// Whether a duration moves a day count as it moves a ymd date: days,
// business days, weeks, and day-only shaped differences.
bool day_count_duration_p(dt_dtdur_t dur)
{
	uint32_t shape = static_cast<uint32_t>(dur.d >> 32);
	switch (dt_dtdur_unit(dur)) {
	case DT_DUR_DAYS:
	case DT_DUR_BDAYS:
	case DT_DUR_WEEKS:
		return true;
	case DT_DUR_YMD:
		return dt_ymd_y(shape) == 0 && dt_ymd_m(shape) == 0;
	case DT_DUR_BIZDA:
		return dt_bizda_bd(shape) == 0;
	default:
		return false;
	}
}

// Date-only ymd sequences in days, business days or weeks run on day
// counts, where each step is one addition. An alternative increment in
// calendar units keeps the sequence on its dates, where it moves them.
bool steps_on_day_counts(const run &r)
{
	const sequence &s = r.seq;
	if (stepgen::kind_of(s.fst) != value_kind::date || dt_dt_typ(s.fst) != DT_YMD || s.nite != 1 ||
	    !day_count_duration_p(s.ite[0])) {
		return false;
	}
	for (size_t i = 0; i < s.naltite; i++) {
		if (!day_count_duration_p(s.altite[i])) {
			return false;
		}
	}
	return true;
}

// The sign of the first duration that moves: the way an increment points.
int increment_sign(const dt_dtdur_t *durs, size_t n)
{
	for (size_t i = 0; i < n; i++) {
		if (!zero_duration_p(durs[i])) {
			return dt_dtdur_neg_p(durs[i]) ? -1 : 1;
		}
	}
	return 0;
}

// How far v can be shown: not at all (the default format of the output
// calendar prints nothing for it), not in the calendar that the output
// format names, or fine. (A format of specifiers may print nothing on
// purpose.)
enum class shown { beyond, no_text, ok };

shown printable(const run &r, dt_dt_t v)
{
	char buf[256];
	dt_dt_t out = dt_dt_typ(v) != r.out_typ ? dt_dtconv(r.out_typ, v) : v;
	if (dt_strfdt(buf, sizeof(buf), nullptr, out) == 0) {
		return shown::beyond;
	}
	if (r.format != nullptr && __trans_dfmt_special(r.format) != 0 &&
	    dt_strfdt(buf, sizeof(buf), r.format, out) == 0) {
		return shown::no_text;
	}
	return shown::ok;
}

bool printable_p(const run &r, dt_dt_t v)
{
	return printable(r, v) == shown::ok;
}

// FIRST and LAST must be values the output can show; otherwise the values
// between them could not be printed either.
bool printable_endpoints(const run &r)
{
	char **pos = r.args.posargs;
	size_t npos = r.args.nposargs;
	const char *bad = nullptr;
	shown how = printable(r, r.seq.fst);
	if (how != shown::ok) {
		bad = pos[0];
	} else if (npos > 1 && (how = printable(r, r.seq.lst)) != shown::ok) {
		bad = pos[npos - 1];
	}
	if (bad != nullptr && !r.quiet) {
		if (how == shown::beyond) {
			error("`%s' lies beyond the values that can be printed", bad);
		} else {
			error("`%s' cannot be printed in the output format `%s'", bad, r.format);
		}
	}
	return bad == nullptr;
}

bool clock_steps_p(const dt_dtdur_t *durs, size_t n)
{
	for (size_t i = 0; i < n; i++) {
		if (dt_dtdur_clock_unit_p(durs[i])) {
			return true;
		}
	}
	return false;
}

// With --from-zone, datetimes stepped in calendar units only run on the
// zone's wall clock, which those steps keep, and are moved to UTC as they
// are printed; with any step in clock units they run as UTC instants,
// which such steps move exactly. An endpoint that carried its own offset
// (or was an epoch count) is an instant already.
void place_in_zone(run &r, bool fst_instant, bool lst_instant)
{
	sequence &s = r.seq;
	const bool exact = clock_steps_p(s.ite, s.nite) || clock_steps_p(s.altite, s.naltite);
	auto place = [&r, exact](dt_dt_t v, bool instant) {
		if (exact) {
			return stepgen::zone_free(instant ? v : dtz_forgetz(v, r.izone));
		}
		return stepgen::zone_free(instant ? dtz_enrichz(v, r.izone) : v);
	};
	s.fst = place(s.fst, fst_instant);
	s.lst = place(s.lst, lst_instant);
	if (exact) {
		s.wall = r.izone;
	} else {
		r.wall_values = true;
	}
}

// The increment that no operand gives: one day (one business day for
// business-day dates) for dates and datetimes FIRST was read as, one month
// or one year for a ymd date without its day or month; and a zero
// increment of times is the default one. FIRST and LAST are complete.
void fill_in_increment(run &r, value_kind read_kind)
{
	sequence &s = r.seq;
	if (r.args.nposargs < 3) {
		if (read_kind == value_kind::date || read_kind == value_kind::datetime) {
			// one calendar day from a Friday leaves a business-day date
			// on that Friday, so business-day dates step by business days
			dt_durtyp_t unit = dt_dt_typ(s.fst) == DT_BIZDA ? DT_DUR_BDAYS : DT_DUR_DAYS;
			default_increment = dt_make_dtdur(unit, 1);
		}
		if (dt_dt_typ(s.fst) == DT_YMD) {
			dt_ymd_t ymd = dt_date_payload(s.fst.d);
			if (dt_ymd_m(ymd) == 0) {
				default_increment = dt_make_dtdur(DT_DUR_YEARS, 1);
			} else if (dt_ymd_d(ymd) == 0) {
				default_increment = dt_make_dtdur(DT_DUR_MONTHS, 1);
			}
		}
	}
	if (r.kind == value_kind::time && s.nite > 0 && zero_duration_p(s.ite[0])) {
		s.ite[0] = default_time_increment(s.fst.t, s.lst.t);
	}
}

// The direction of the sequence: for times the sign of the increment, which
// must move the clock that way; otherwise a trial step from FIRST (dir still
// 0, so the skip adjustment applies the alternative increment once). A trial
// step past the calendar's ends points the way of the increment; a FIRST
// equal to LAST is the whole sequence, whatever the step does. False (after
// the message) when the increment does not move, or the alternative
// increment moves the other way.
bool set_direction(run &r)
{
	sequence &s = r.seq;
	bool single = stepgen::order(s.fst, s.lst) == 0;
	if (r.kind == value_kind::time) {
		s.dir = dt_dtdur_neg_p(s.ite[0]) ? -1 : 1;
		if (!single && stepgen::order(stepgen::add_durations(s.fst, s.ite, s.nite, s.wall), s.fst) != s.dir) {
			s.dir = 0;
		}
	} else {
		dt_dt_t trial = stepgen::skip_adjust(s, stepgen::add_durations(s.fst, s.ite, s.nite, s.wall), s.dir);
		int cmp = stepgen::order(trial, s.fst);
		s.dir = stepgen::no_value_p(trial) ? increment_sign(s.ite, s.nite)
			: cmp == 1 || cmp == -1 ? cmp
			: single ? 1
			: 0;
	}
	if (s.dir == 0) {
		return refuse_naught(r);
	}
	if (s.naltite > 0 && stepgen::order(stepgen::add_durations(s.fst, s.altite, s.naltite, s.wall), s.fst) != s.dir) {
		if (!r.quiet) {
			error("alternative increment must move in the direction of the sequence");
		}
		return false;
	}
	return true;
}

// Set-up after the options: endpoints, defaults, direction and start.
bool set_up(run &r, dt_dt_t *start)
{
	sequence &s = r.seq;
	if (!read_endpoints(r)) {
		return false;
	}
	if (!r.quiet && (dt_date_fix_p(s.fst.d) || dt_date_fix_p(s.lst.d))) {
		r.status = 2;
	}
	auto instant = [](dt_dt_t v) { return dt_dt_zone_fixed(v) || dt_dt_sexy_p(v); };
	const bool fst_instant = instant(s.fst);
	const bool lst_instant = instant(s.lst);

	const value_kind read_kind = stepgen::kind_of(s.fst);
	if (!complete_endpoints(r)) {
		return false;
	}
	r.out_typ = dt_dt_typ(s.fst);
	r.kind = stepgen::kind_of(s.fst);
	if (!printable_endpoints(r)) {
		return false;
	}
	fill_in_increment(r, read_kind);
	if (steps_on_day_counts(r)) {
		// the day counts end before the calendar does: a range reaching
		// past them steps on its dates
		dt_dt_t f = dt_dtconv(DT_DAISY, s.fst);
		dt_dt_t l = dt_dtconv(DT_DAISY, s.lst);
		if (dt_dt_typ(f) == DT_DAISY && dt_dt_typ(l) == DT_DAISY) {
			s.fst = f;
			s.lst = l;
		}
	}
	if (r.izone != nullptr && r.kind == value_kind::datetime) {
		place_in_zone(r, fst_instant, lst_instant);
	}
	if (s.nite == 0 || all_zero_p(s.ite, s.nite)) {
		return refuse_naught(r);
	}
	if (!set_direction(r)) {
		return false;
	}
	*start = r.args.compute_from_last_given ? stepgen::start_from_last(s) : s.fst;
	return true;
}

#ifdef STEPGEN_GENERAL_PATH_ONLY
constexpr bool text_steps_on = false;
#else
constexpr bool text_steps_on = true;
#endif

// Whether the lines of the run can be made from text: ymd values printed in
// UTC as they are, in a plain layout of dates or (CLOCK) datetimes.
bool plain_lines(const run &r, bool clock)
{
	return text_steps_on && r.out_typ == DT_YMD && !r.wall_values && r.ozone == nullptr &&
		stepgen::text_steps::plain_format(r.format, clock);
}

// TEXT learns the line of V, a ymd date or datetime: false when the line
// does not show V's fields in the plain layout.
bool learn(const run &r, stepgen::text_steps &text, dt_dt_t v)
{
	char line[stepgen::output::line_max];
	size_t n = stepgen::output::line(line, v, r.format, nullptr);
	dt_ymd_t ymd = dt_date_payload(v.d);
	return dt_dt_typ(v) == DT_YMD && n != 0 && text.learn(line, n) &&
		text.holds(dt_ymd_y(ymd), dt_ymd_m(ymd), dt_ymd_d(ymd), dt_t_hour(v.t), dt_t_min(v.t), dt_t_sec(v.t));
}

// The seconds from ymd datetime A to B, into *span, when both are UTC
// datetimes of days of the calendar that the day counts hold, neither a
// leap second, A of whole seconds and no later than B: then A plus a step of clock units is
// A plus its seconds, and the order of such values is that of their seconds.
bool seconds_apart(dt_dt_t a, dt_dt_t b, int64_t *span)
{
	auto seconds = [](dt_dt_t v, int64_t *x) {
		const uint64_t zone_bits = DT_ZONE_FIXED_BIT | DT_ZDIFF_NEG_BIT | DT_ZDIFF_MASK;
		if (dt_dt_typ(v) != DT_YMD || !dt_dt_has_time(v) || (v.d & zone_bits) != 0U || dt_date_fix_p(v.d) ||
		    dt_t_sec(v.t) > 59 || dt_t_carry(v.t) != 0) {
			return false;
		}
		dt_ymd_t ymd = dt_date_payload(v.d);
		unsigned m = dt_ymd_m(ymd);
		if (m < 1 || m > 12 || dt_ymd_d(ymd) < 1 || dt_ymd_d(ymd) > __get_mdays(dt_ymd_y(ymd), m)) {
			return false;
		}
		dt_daisy_t day = dt_conv_to_daisy(v.d);
		*x = int64_t{day} * 86400 + dt_t_hour(v.t) * 3600 + dt_t_min(v.t) * 60 + dt_t_sec(v.t);
		return day != 0U;
	};
	int64_t x = 0, y = 0;
	if (!seconds(a, &x) || !seconds(b, &y) || dt_t_ns(a.t) != 0 || x > y) {
		return false;
	}
	*span = y - x;
	return true;
}

// Prints the sequence from START; a step that stops moving ends the run, and
// so does reaching LAST, beyond which nothing is in range. The lines go out
// through a buffer of their own; a message of the loop follows the lines
// printed before it, and a failed write ends the run with a message.
void print_sequence(run &r, dt_dt_t start)
{
	const sequence &s = r.seq;
	stepgen::output out;
	auto fail = [&r, &out](const char *msg) {
		out.flush();
		if (!r.quiet) {
			error("%s", msg);
		}
		r.status = 1;
	};
	// v in the output calendar, printed; false when it cannot be shown
	// a clock without a date has no zone offset: it prints as it is
	zif_t ozone = r.kind == value_kind::time ? nullptr : r.ozone;
	auto print = [&r, &out, ozone](dt_dt_t v) {
		dt_dt_t shown = dt_dt_typ(v) != r.out_typ ? dt_dtconv(r.out_typ, v) : v;
		if (r.wall_values) {
			shown = dtz_forgetz(shown, r.izone);
		}
		return out.put(shown, r.format, ozone) == 0 || printable_p(r, v);
	};

	dt_dt_t v = stepgen::skip_adjust(s, start, s.dir);
	bool inside = stepgen::in_range(s, dt_fixup(v));
	if (int64_t step = stepgen::day_count_step(s); step != 0 && inside) {
		// one integer addition per value, within the day counts; lines
		// after the first of an ascending run are made from its text
		stepgen::text_steps text(static_cast<unsigned>(step), 0);
		const bool by_text = step > 0 && plain_lines(r, false) && learn(r, text, dt_dtconv(DT_YMD, v));
		int64_t last = dt_date_payload(s.lst.d);
		for (int64_t k = dt_date_payload(v.d); !out.failed(); k += step) {
			if (by_text && k != dt_date_payload(v.d)) {
				out.append(text.next(), stepgen::text_steps::date_size);
			} else {
				v.d = dt_date_set_payload(v.d, static_cast<uint32_t>(k));
				if (!print(v)) {
					fail("a value of the sequence cannot be printed");
					break;
				}
			}
			// LAST is a day count, so nothing past it leaves the day counts
			if (k == last || (s.dir > 0 ? last - k < step : last - k > step)) {
				break;
			}
		}
		inside = false;
	}
	if (int64_t step = stepgen::clock_step(s); step != 0 && inside && plain_lines(r, true)) {
		// UTC datetimes a whole number of seconds apart, ascending: FIRST
		// and as many steps after it as reach no further than LAST, the
		// lines after the first made from its text
		stepgen::text_steps text(0, static_cast<unsigned>(step));
		if (int64_t span = 0; seconds_apart(v, s.lst, &span) && learn(r, text, v)) {
			if (print(v)) {
				for (int64_t n = span / step; n > 0 && !out.failed(); n--) {
					out.append(text.next(), stepgen::text_steps::datetime_size);
				}
			} else {
				fail("a value of the sequence cannot be printed");
			}
			inside = false;
		}
	}
	// Otherwise each value is compared with the one before and with LAST:
	// a value beyond the one before (which was in range) is past FIRST, so
	// it is in range unless it is past LAST, and it is LAST when it equals
	// it. Only a step that does not move needs the whole range test.
	bool time = r.kind == value_kind::time;
	int to_last = inside && !time ? stepgen::order(v, s.lst) : 2;
	while (inside && !out.failed()) {
		if (!print(v)) {
			fail("a value of the sequence cannot be printed");
			break;
		}
		if (time ? stepgen::order(v, s.lst) == 0 : to_last == 0) {
			break;
		}

		dt_dt_t next = stepgen::add_durations(v, s.ite, s.nite, s.wall);
		if (s.ss != 0 || s.naltite != 0) {
			next = stepgen::skip_adjust(s, next, s.dir);
		}
		bool moved = !stepgen::no_value_p(next) && stepgen::order(next, v) == s.dir;
		if (moved && !time) {
			to_last = stepgen::order(next, s.lst);
			inside = to_last == 0 || to_last == -s.dir;
		} else {
			inside = stepgen::in_range(s, dt_fixup(next));
			if (inside && !moved) {
				fail("increment must not be naught");
				break;
			}
		}
		v = next;
	}
	if (!out.flush()) {
		r.status = 1;
	}
}

// Options that set up the process before any value is read.
bool apply_options(run &r)
{
	stepgen_args &a = r.args;
	r.quiet = a.quiet_given > 0;
	r.format = a.format_arg;
	if (a.backslash_escapes_given && a.format_arg != nullptr) {
		dt_io_unescape(const_cast<char *>(a.format_arg));
	}
	if (a.from_locale_arg != nullptr) {
		setilocale(a.from_locale_arg);
	}
	if (a.locale_arg != nullptr) {
		setflocale(a.locale_arg);
	}
	if (dt_io_zone_arg(a.from_zone_arg, &r.izone) != 0 || dt_io_zone_arg(a.zone_arg, &r.ozone) != 0) {
		return false;
	}
	if (a.base_arg != nullptr) {
		dt_set_base(dt_strpdt(a.base_arg, nullptr, nullptr));
	}
	for (size_t i = 0; i < a.skip_nargs; i++) {
		for (char *piece = const_cast<char *>(a.skip_args[i]); piece != nullptr;) {
			char *comma = std::strchr(piece, ',');
			if (comma != nullptr) {
				*comma = '\0';
			}
			r.seq.ss = stepgen::read_skip(piece, r.seq.ss);
			piece = comma != nullptr ? comma + 1 : nullptr;
		}
	}
	if (a.alt_inc_arg != nullptr) {
		sequence &s = r.seq;
		if (!read_durations(a.alt_inc_arg, &s.altite, &s.naltite)) {
			if (!r.quiet) {
				error("Error: cannot parse duration string `%s'", a.alt_inc_arg);
			}
			return false;
		}
		// "0" switches the alternative increment off
		if (all_zero_p(s.altite, s.naltite)) {
			std::free(s.altite);
			s.altite = nullptr;
			s.naltite = 0;
		}
	}
	return true;
}

void clean_up(run &r)
{
	dt_io_clear_zones();
	if (r.seq.flags & 1U) {
		std::free(r.seq.ite);
	}
	std::free(r.seq.altite);
	if (r.args.from_locale_arg != nullptr) {
		setilocale(nullptr);
	}
	if (r.args.locale_arg != nullptr) {
		setflocale(nullptr);
	}
	stepgen_free_args(&r.args);
}

} // namespace

int main(int argc, char *argv[])
{
	if (dt_std_guard() != 0) {
		return 1;
	}
	run r;
	if (stepgen_parse_args(argc, argv, &r.args) != 0) {
		return 1;
	}
	r.seq.ite = &default_increment;
	r.seq.nite = 1;

	dt_dt_t start{};
	if (!apply_options(r) || !set_up(r, &start)) {
		clean_up(r);
		return 1;
	}
	print_sequence(r, start);
	clean_up(r);
	return r.status;
}
