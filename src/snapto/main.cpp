// snapto: rounds a date or datetime, given on the command line or found in
// the lines of standard input, to the next or previous occurrence of
// rounding rules.

#include <stdio_ext.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include <kalvo/dt-core.h>
#include <kalvo/dt-io-find.h>
#include <kalvo/dt-io-zone.h>
#include <kalvo/dt-io.h>
#include <kalvo/dt-locale.h>
#include <kalvo/dt-text.h>
#include <kalvo/dt-zone.h>
#include <kalvo/prchunk.h>
#include <kalvo/std-streams.h>
#include <kalvo/strops.h>
#include "iso-text.h"
#include "lines.h"
#include "round.h"
#include "snapto-args.h"

const char *prog = "snap";

namespace {

struct run {
	snapto_args args{};
	dt_io_durstate_t st{};
	const char *const *ifmts = nullptr;
	size_t nifmts = 0;
	const char *ofmt = nullptr;
	zif_t izone = nullptr;
	zif_t ozone = nullptr;
	bool quiet = false;
	bool next = false;
	bool nearest = false;
	// the rules, prepared once they are all read
	snapto_plan plan{};
	// lines of the commonest shape rounded on their text (see iso-text.h)
	bool iso_lines = false;
	// line mode: the datetime may start a longer line
	bool iso_prefix = false;
	// a needle of characters alone (no special atoms), whose values the
	// finder finds at those characters only
	bool char_needle = false;
	int status = 0;
	// 2 once a value of the stream could not be printed
	int lost = 0;
};


bool fixed_up_p(dt_dt_t d)
{
	return dt_date_fix_p(d.d) != 0;
}

// A value as it is rounded: a month-only value (day 0) stands for the
// month's first day and a year-only one (month and day 0) for 1 January;
// false for a year-month-day value that denotes no day (a month outside
// 1-12, or a day given for month 0).
bool complete_value(dt_dt_t *v)
{
	if (dt_dt_typ(*v) != DT_YMD) {
		return true;
	}
	const dt_ymd_t p = dt_date_payload(v->d);
	unsigned m = dt_ymd_m(p);
	unsigned d = dt_ymd_d(p);
	if (m == 0 && d == 0 && !fixed_up_p(*v)) {
		m = 1;
	}
	if (m < 1 || m > 12) {
		return false;
	}
	v->d = dt_date_set_payload(v->d, dt_make_ymd(dt_ymd_y(p), m, d == 0 ? 1 : d));
	return true;
}

// Epoch seconds are an instant: in the input zone's wall clock they are
// rounded like any other value read there, and moved back to UTC once.
dt_dt_t wall_clock(const run &r, dt_dt_t v)
{
	return r.izone != nullptr && dt_dt_sexy_p(v) && !dt_dt_zone_fixed(v) ? dtz_enrichz(v, r.izone) : v;
}

// V rounded by every rule, in its own wall clock.
dt_dt_t round_rules(const run &r, dt_dt_t v)
{
	return snapto_round_plan(v, r.plan);
}

// A value read (its text TEXT of LEN bytes) whose rounded value cannot be
// printed: beyond the calendar when INVALID, else without text in the
// output format.
void report_lost(const char *text, int len, bool invalid)
{
	if (invalid) {
		error("Error: rounding `%.*s' leaves the calendar", len, text);
	} else {
		error("Error: the rounded value of `%.*s' cannot be printed in the output format", len, text);
	}
}

// The rounding rule just appended, checked against what its unit
// admits; false (after the message) when it cannot be used.
bool validate(const dt_dtdur_t &dur, const char *arg)
{
	const int64_t n = dt_dtdur_count(dur);
	auto within = [n](int64_t lim) { return n >= -lim && n <= lim; };
	auto divides = [n](int64_t whole) { return n != 0 && whole % n == 0; };
	bool ok = true;
	if (!dt_dtdur_slash(dur)) {
		switch (dt_dtdur_unit(dur)) {
		case DT_DUR_MONTHS:
			ok = n != 0 && within(12);
			break;
		case DT_DUR_QUARTERS:
			ok = n != 0 && within(4);
			break;
		case DT_DUR_YEARS:
			serror("Error: Gregorian years are non-recurrent.\n"
			       "Did you mean year class rounding?  Try `/%s'",
			       arg);
			return false;
		case DT_DUR_HOURS:
			ok = within(23);
			break;
		case DT_DUR_MINUTES:
		case DT_DUR_SECONDS:
			ok = within(59);
			break;
		default:
			break;
		}
		if (!ok) {
			serror("Error: rounding parameter out of range `%s'", arg);
		}
		return ok;
	}
	switch (dt_dtdur_unit(dur)) {
	case DT_DUR_DAYS:
	case DT_DUR_BDAYS:
		ok = n == 1 || n == -1;
		break;
	case DT_DUR_MONTHS:
		ok = divides(12000);
		break;
	case DT_DUR_QUARTERS:
		ok = divides(4000);
		break;
	case DT_DUR_YEARS:
		ok = divides(1000);
		break;
	case DT_DUR_HOURS:
		ok = divides(24);
		break;
	case DT_DUR_MINUTES:
	case DT_DUR_SECONDS:
		ok = divides(60);
		break;
	default:
		break;
	}
	if (!ok) {
		error("Error: subdivisions must add up to whole divisions");
	}
	return ok;
}

// ARG as a weekday or month name, "/" (co-class) and "+" or "-" (down)
// allowed in front; text after the name is not looked at.
bool read_name(run &r, const char *arg)
{
	const char *p = arg;
	bool cocl = *p == '/';
	p += cocl;
	bool down = *p == '-';
	p += *p == '-' || *p == '+';
	dt_dtdur_t dur;
	int i = strtoarri(p, nullptr, kvt_abbr_wday, kvt_nabbr_wday);
	if (i > 0) {
		dur = snapto_name_dur(SNAPTO_WDAY_NAME, static_cast<unsigned>(i), down, cocl);
	} else if ((i = strtoarri(p, nullptr, kvt_abbr_mon, kvt_nabbr_mon)) > 0) {
		dur = snapto_name_dur(SNAPTO_MONTH_NAME, static_cast<unsigned>(i), down, cocl);
	} else {
		return false;
	}
	r.st.sign = 0;
	r.st.cont = nullptr;
	return __add_dur(&r.st, dur) == 0;
}

enum class spec_read { ok, not_spec, failed };

// Whether the rule text at P, "/" skipped, starts with a sign.
bool sign_prefix(const char *p)
{
	p += std::strspn(p, "\t\n ");
	p += *p == '/';
	return *p == '-' || *p == '+';
}

// With --nearest a rule rounds both ways: one that names a direction by
// a sign (or a negative count) is refused.
bool two_way(const run &r, const dt_dtdur_t &dur, bool signed_text, const char *arg)
{
	if (!r.nearest || !(signed_text || dt_dtdur_neg(dur) || dt_dtdur_count(dur) < 0)) {
		return true;
	}
	error("Error: `%s' gives a rounding direction; with -N|--nearest a RNDSPEC has no sign", arg);
	return false;
}

// Whether the duration text at P (or the argument it continues, with SIGN)
// asks for downward rounding by a "-".
bool minus_prefix(const char *p, int32_t sign)
{
	if (sign != 0) {
		return sign == -1;
	}
	p += std::strspn(p, "\t\n ");
	return *p == '-' || (*p == '/' && p[1] == '-');
}

// Reads every rounding rule of ARG.
spec_read read_spec(run &r, const char *arg)
{
	do {
		const char *piece = r.st.cont != nullptr ? r.st.cont : arg;
		const int32_t sign = r.st.sign;
		const size_t before = r.st.ndurs;
		if (dt_io_strpdtdur(&r.st, arg) == 0) {
			// an ISO 8601 duration gives all its units in one call
			for (size_t k = before; k < r.st.ndurs; k++) {
				dt_dtdur_t &dur = r.st.durs[k];
				// a clock count of 0 keeps no sign: "-0h" still rounds down
				if (dt_dtdur_clock_unit_p(dur) && dt_dtdur_count(dur) == 0 && minus_prefix(piece, sign)) {
					dur.d |= DT_DTDUR_NEG_BIT;
				}
				if (!validate(dur, arg) || !two_way(r, dur, sign != 0 || sign_prefix(piece), arg)) {
					return spec_read::failed;
				}
			}
			continue;
		}
		if (read_name(r, arg)) {
			const dt_dtdur_t &dur = r.st.durs[r.st.ndurs - 1];
			return validate(dur, arg) && two_way(r, dur, sign_prefix(arg), arg) ? spec_read::ok
											   : spec_read::failed;
		}
		return spec_read::not_spec;
	} while (r.st.cont != nullptr);
	return spec_read::ok;
}

void no_spec(const char *arg)
{
	const char *p = arg + (*arg == '/');
	p += *p == '+' || *p == '-';
	serror("Error: cannot parse duration/rounding string `%s'", p);
}

// The value of the first argument, then the rounding rules;
// *DATE is the argument holding the value, or null for the stream modes.
bool read_arguments(run &r, const char **date)
{
	char **pos = r.args.posargs;
	size_t npos = r.args.nposargs;
	size_t i = 0;
	*date = nullptr;
	if (dt_date_valid_p(dt_io_strpdt(pos[0], r.ifmts, r.nifmts, nullptr).d)) {
		*date = pos[i++];
	}
	for (; i < npos; i++) {
		switch (read_spec(r, pos[i])) {
		case spec_read::ok:
			break;
		case spec_read::failed:
			return false;
		case spec_read::not_spec:
			if (i != 0) {
				no_spec(pos[i]);
				return false;
			}
			// not a RNDSPEC: a value that will not read
			*date = pos[i];
			r.st.sign = 0;
			r.st.cont = nullptr;
			break;
		}
	}
	return true;
}

int round_single(run &r, const char *arg)
{
	dt_dt_t v = dt_io_strpdt(arg, r.ifmts, r.nifmts, nullptr);
	if (!dt_date_valid_p(v.d) || !complete_value(&v)) {
		error("Error: cannot interpret date/time string `%s'", arg);
		return 1;
	}
	// special words such as "now" are UTC already; with an input zone they
	// are read on its wall clock, like any other value
	const dt_io_special_t code = dt_io_strpdt_special(arg);
	if (code != DT_IO_SPECIAL_NONE && r.izone != nullptr) {
		v = dt_io_special(code, r.izone);
	}
	const bool special = code != DT_IO_SPECIAL_NONE && r.izone == nullptr;
	dt_dt_t res = round_rules(r, special ? v : wall_clock(r, v));
	if (!dt_date_valid_p(res.d)) {
		report_lost(arg, static_cast<int>(std::strlen(arg)), true);
		return 1;
	}
	if (!special) {
		res = dtz_forgetz(res, r.izone);
	}
	if (dt_io_write(res, r.ofmt, r.ozone, '\n') != 0) {
		report_lost(arg, static_cast<int>(std::strlen(arg)), false);
		return 1;
	}
	return fixed_up_p(v) && !r.quiet ? 2 : 0;
}

// RES moved from the input zone's wall clock to UTC; without an input
// zone it is UTC already (no library call per line).
[[gnu::always_inline]] inline dt_dt_t to_utc(const run &r, dt_dt_t res)
{
	return r.izone != nullptr ? dtz_forgetz(res, r.izone) : res;
}

// A value found in a line, in the input zone's wall clock: rounded there,
// then moved to UTC once.
[[gnu::always_inline]] inline dt_dt_t round_found(run &r, dt_dt_t v)
{
	if (fixed_up_p(v) && !r.quiet) {
		r.status |= 2;
	}
	dt_dt_t res = round_rules(r, wall_clock(r, v));
	return dt_date_valid_p(res.d) ? to_utc(r, res) : res;
}

// The text of a value found at SP up to EP, without the blanks the
// reader skipped before it.
const char *value_start(const char *sp, const char *ep)
{
	while (sp < ep && (*sp == ' ' || *sp == '\t')) {
		sp++;
	}
	return sp;
}

// The stream's output is collected here and handed to an unbuffered
// stdout in blocks: one write per block instead of a stdio call per piece.
// stdio's error flag still tells a failed write (tested per line and by
// dt_stdout_ok).
namespace out {

constexpr size_t cap = 1 << 16;
// room a value takes at most: the printer's 255 bytes and an appended byte
constexpr size_t value_room = 256;
char buf[cap];
size_t len = 0;

// stdout is written from one thread only: no lock taken per block
void flush()
{
	if (len > 0) {
		fwrite_unlocked(buf, 1, len, stdout);
		len = 0;
	}
}

void text(const char *p, size_t n)
{
	if (n > cap - len) {
		flush();
		if (n > cap) {
			fwrite_unlocked(p, 1, n, stdout);
			return;
		}
	}
	std::memcpy(buf + len, p, n);
	len += n;
}

// Room for N bytes (at most value_room) at the end of the block; the
// caller adds what it wrote to len.
char *room(size_t n)
{
	if (cap - len < n) {
		flush();
	}
	return buf + len;
}

void newline()
{
	if (len == cap) {
		flush();
	}
	buf[len++] = '\n';
}

// D printed with FMT in ZONE (null: UTC), APND appended unless it ends the
// text already (0: nothing); -1 when the format gives no text. Inlined
// into the per-line work.
[[gnu::always_inline]] inline int value(dt_dt_t d, const char *fmt, zif_t zone, char apnd)
{
	if (cap - len < value_room) {
		flush();
	}
	d = zone != nullptr ? dtz_enrichz(d, zone) : dt_dt_set_zdiff(dt_dt_set_zdiff_neg(d, 0), 0);
	char *to = buf + len;
	size_t n = dt_strfdt(to, value_room - 1, fmt, d);
	if (n == 0) {
		return -1;
	}
	if (apnd != 0 && to[n - 1] != apnd) {
		to[n++] = apnd;
	}
	len += n;
	return 0;
}

} // namespace out

void put_text(const char *p, size_t n)
{
	out::text(p, n);
}

// The datetime at S rounded on its text into the output, APND behind it
// (0: nothing); false, with nothing written, when the shortcut does not
// take it.
[[gnu::always_inline]] inline bool iso_value(const run &r, const char *s, char apnd)
{
	char *to = out::room(snapto_iso_len + 1);
	if (!snapto_iso_round(s, r.plan, to)) {
		return false;
	}
	to[snapto_iso_len] = apnd;
	out::len += snapto_iso_len + (apnd != 0 ? 1 : 0);
	return true;
}

// Empty mode: a line that is one value and nothing else prints rounded,
// every other line as an empty line.
[[gnu::always_inline]] inline void empty_line(run &r, const char *line, size_t len)
{
	if (len > 0) {
		const char *ep = line;
		dt_dt_t v = dt_io_strpdt_ep(line, r.ifmts, r.nifmts, &ep, nullptr);
		if (dt_date_valid_p(v.d) && static_cast<unsigned char>(*ep) < 0x20U && complete_value(&v)) {
			dt_dt_t res = round_rules(r, wall_clock(r, v));
			if (dt_date_valid_p(res.d) && out::value(to_utc(r, res), r.ofmt, r.ozone, '\n') == 0) {
				return;
			}
			// read, but its rounded value cannot be shown
			report_lost(line, static_cast<int>(ep - line), !dt_date_valid_p(res.d));
			r.lost = 2;
		}
	}
	out::newline();
}

// Line mode: the first value of a line, rounded, instead of the line.
[[gnu::always_inline]] inline void line_line(run &r, const dt_grep_needle_t &needle, const char *line, size_t len)
{
	const char *sp;
	const char *ep;
	dt_dt_t v = dt_io_find_strpdt2(line, len, &needle, &sp, &ep, nullptr);
	if (!dt_date_valid_p(v.d) || !complete_value(&v)) {
		if (!r.quiet) {
			error("cannot make sense of `%s' using the given input formats", line);
			r.status |= 2;
		}
		return;
	}
	dt_dt_t res = round_found(r, v);
	if (!dt_date_valid_p(res.d) || out::value(res, r.ofmt, r.ozone, '\n') != 0) {
		// like an unreadable line: a message and status 2
		sp = value_start(sp, ep);
		report_lost(sp, static_cast<int>(ep - sp), !dt_date_valid_p(res.d));
		r.status |= 2;
	}
}

// Sed mode: every value of a line rounded in place, the text around the
// values copied as it is.
[[gnu::always_inline]] inline void sed_line(run &r, const dt_grep_needle_t &needle, const char *line, size_t len)
{
	const char *p = line;
	const char *end = line + len;
	for (;;) {
		const char *sp;
		const char *ep;
		dt_dt_t v = dt_io_find_strpdt2(p, static_cast<size_t>(end - p), &needle, &sp, &ep, nullptr);
		if (!dt_date_valid_p(v.d) || ep <= p) {
			break;
		}
		// blanks the reader skipped before the value stay text
		sp = value_start(sp, ep);
		put_text(p, static_cast<size_t>(sp - p));
		dt_dt_t res = v;
		if (r.iso_lines && ep - sp == static_cast<ptrdiff_t>(snapto_iso_len) && iso_value(r, sp, 0)) {
			// rounded on its text
		} else if (!complete_value(&res)) {
			// no day: left as it stands
			put_text(sp, static_cast<size_t>(ep - sp));
		} else if (res = round_found(r, res); !dt_date_valid_p(res.d) || out::value(res, r.ofmt, r.ozone, 0) != 0) {
			// the value's own text stays, and the run tells
			put_text(sp, static_cast<size_t>(ep - sp));
			report_lost(sp, static_cast<int>(ep - sp), !dt_date_valid_p(res.d));
			r.status |= 2;
		}
		p = ep;
		// a rest without any of the needle's characters holds no value
		// (a NUL stops the scan short: the finder looks then)
		if (r.char_needle && p + std::strcspn(p, needle.needle) == end) {
			break;
		}
	}
	put_text(p, static_cast<size_t>(end - p));
	out::newline();
}

// A line of the stream, by the mode; inlined into the readers' loops.
[[gnu::always_inline]] inline void stream_line(run &r, const dt_grep_needle_t &needle, const char *line, size_t len)
{
	if (r.iso_lines && snapto_iso_line_p(line, len, r.iso_prefix) && iso_value(r, line, '\n')) {
		return;
	}
	if (r.args.empty_mode_given > 0) {
		empty_line(r, line, len);
	} else if (r.args.sed_mode_given > 0) {
		sed_line(r, needle, line, len);
	} else {
		line_line(r, needle, line, len);
	}
}

// A line that does not fit the reader's buffer is left out.
void cut_line(run &r)
{
	const bool empty = r.args.empty_mode_given > 0;
	if (!r.quiet) {
		error("a line longer than %zu bytes cannot be read; skipped", PRCHUNK_BUFSZ - 2);
		r.status |= empty ? 0 : 2;
	}
	if (empty) {
		out::newline();
	}
}

// The stream in chunks of many lines, the output written in blocks; the
// error of a read that ended the input, or 0. Its own hot function: inlined
// into main, which runs once, the per-line work was compiled as cold code
// (divisions by constants as div instructions).
[[gnu::hot, gnu::noinline]] int bulk_stream(run &r, const dt_grep_needle_t &needle, prchunk_t *ctx)
{
	while (prchunk_fill(ctx) == 0) {
		if (prchunk_cut_p(ctx)) {
			cut_line(r);
			continue;
		}
		// the lines in batches: one library call for many lines; stdout's
		// error flag is a field, set only when a full block is written out:
		// tested per batch, reported below
		prchunk_line_t batch[64];
		size_t got;
		while (ferror_unlocked(stdout) == 0 && (got = prchunk_getlines(ctx, batch, std::size(batch))) > 0) {
			for (size_t i = 0; i < got; i++) {
				stream_line(r, needle, batch[i].line, batch[i].len);
			}
		}
		// output that cannot be written ends the run, input unread
		if (!dt_stdout_ok()) {
			break;
		}
	}
	return prchunk_error(ctx);
}

// A live stream: each line's result is written out before the next line
// is waited for.
int live_stream(run &r, const dt_grep_needle_t &needle)
{
	live_lines lr = live_lines_on(STDIN_FILENO);
	for (;;) {
		char *line;
		size_t len;
		live_line got = live_getline(&lr, &line, &len);
		if (got == live_line::end) {
			break;
		}
		if (got == live_line::cut) {
			cut_line(r);
		} else {
			stream_line(r, needle, line, len);
		}
		out::flush();
		fflush_unlocked(stdout);
		if (!dt_stdout_ok()) {
			break;
		}
	}
	int err = lr.err;
	live_lines_free(&lr);
	return err;
}

int round_stream(run &r)
{
	if (r.st.ndurs == 0) {
		error("Error: no durations given");
		return 1;
	}
	const bool empty = r.args.empty_mode_given > 0;
	// results follow each line on a terminal, or when asked for
	const bool live = r.args.line_buffered_given > 0 || isatty(STDOUT_FILENO) != 0;
	prchunk_t *ctx = live ? nullptr : init_prchunk(STDIN_FILENO);
	if (!live && ctx == nullptr) {
		serror(empty ? "could not open stdin" : "Error: could not open stdin");
		return 1;
	}

	// the needle of the input formats, built once
	constexpr size_t fixed_cap = 16;
	alignas(dt_grep_atom_t) static char fixed_buf[DT_GREP_NEEDLE_SIZE(fixed_cap)];
	void *buf = fixed_buf;
	size_t cap = fixed_cap;
	if (r.nifmts >= fixed_cap) {
		cap = (r.nifmts / 8 + 1) * 8;
		buf = std::calloc(cap, 24);
		if (buf == nullptr) {
			serror("Error: could not build the search keys");
			free_prchunk(ctx);
			return 1;
		}
	}
	dt_grep_needle_t needle = build_needle(buf, cap, r.ifmts, r.nifmts);
#ifndef SNAPTO_GENERAL_PATH_ONLY
	// UTC values read and printed in the built-in shapes
	r.iso_lines = r.nifmts == 0 && r.ofmt == nullptr && r.izone == nullptr && r.ozone == nullptr &&
		snapto_iso_plan_p(r.plan);
	r.iso_prefix = r.args.empty_mode_given == 0 && r.args.sed_mode_given == 0;
	r.char_needle = needle.nneedle > 0 && needle.needle[0] != 1;
#endif

	// the blocks of out go to the descriptor as they are, not copied into
	// a stdio buffer first; one thread: the output needs no locking
	std::setvbuf(stdout, nullptr, _IONBF, 0);
	__fsetlocking(stdout, FSETLOCKING_BYCALLER);
	int read_err = live ? live_stream(r, needle) : bulk_stream(r, needle, ctx);
	out::flush();
	std::fflush(stdout);
	free_prchunk(ctx);
	if (buf != fixed_buf) {
		std::free(buf);
	}
	if (!dt_stdout_ok()) {
		return 1;
	}
	if (read_err != 0) {
		error("cannot read standard input: %s", std::strerror(read_err));
		return 1;
	}
	return (empty ? 0 : r.status) | r.lost;
}

bool set_up(run &r)
{
	snapto_args &a = r.args;
	r.quiet = a.quiet_given > 0;
	r.next = a.next_given > 0;
	r.nearest = a.nearest_given > 0;
	r.ofmt = a.format_arg;
	r.ifmts = a.input_format_args;
	r.nifmts = a.input_format_nargs;
	if (a.backslash_escapes_given) {
		dt_io_unescape(const_cast<char *>(a.format_arg));
		for (size_t i = 0; i < a.input_format_nargs; i++) {
			dt_io_unescape(const_cast<char *>(a.input_format_args[i]));
		}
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
	return true;
}

void clean_up(run &r)
{
	dt_io_clear_zones();
	std::free(r.st.durs);
	if (r.args.from_locale_arg != nullptr) {
		setilocale(nullptr);
	}
	if (r.args.locale_arg != nullptr) {
		setflocale(nullptr);
	}
	snapto_free_args(&r.args);
}

} // namespace

int main(int argc, char *argv[])
{
	if (dt_std_guard() != 0) {
		return 1;
	}
	run r;
	if (snapto_parse_args(argc, argv, &r.args) != 0) {
		return 1;
	}
	if (r.args.nposargs == 0) {
		error("Error: DATE or DURATION must be specified\n");
		snapto_print_help(&r.args);
		clean_up(r);
		return 1;
	}
	const char *date = nullptr;
	int status = 1;
	if (!set_up(r) || !read_arguments(r, &date)) {
		// nothing more to do
	} else if (date != nullptr && r.st.ndurs == 0) {
		// a value needs a rounding rule
		error("Error: no durations given");
		snapto_print_help(&r.args);
	} else {
		r.plan = snapto_prepare(r.st.durs, r.st.ndurs, r.next, r.nearest);
		status = date != nullptr ? round_single(r, date) : round_stream(r);
	}
	clean_up(r);
	return status;
}
