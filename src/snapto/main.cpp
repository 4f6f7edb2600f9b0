// snapto: rounds a date or datetime, given on the command line or found in
// the lines of standard input, to the next or previous occurrence of
// rounding rules.

#include <stdio_ext.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <kalvo/dt-core.h>
#include <kalvo/dt-io-find.h>
#include <kalvo/dt-io-zone.h>
#include <kalvo/dt-io.h>
#include <kalvo/dt-locale.h>
#include <kalvo/dt-text.h>
#include <kalvo/dt-zone.h>
#include <kalvo/prchunk.h>
#include <kalvo/strops.h>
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
	int status = 0;
};

bool valid_p(dt_dt_t d)
{
	return (d.d & 0x1FU) != 0U;
}

bool fixed_up_p(dt_dt_t d)
{
	return (d.d & DT_FIX_BIT) != 0U;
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
				if (!validate(dur, arg)) {
					return spec_read::failed;
				}
			}
			continue;
		}
		if (read_name(r, arg)) {
			return validate(r.st.durs[r.st.ndurs - 1], arg) ? spec_read::ok : spec_read::failed;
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
	if (valid_p(dt_io_strpdt(pos[0], r.ifmts, r.nifmts, nullptr))) {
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
	if (!valid_p(v)) {
		error("Error: cannot interpret date/time string `%s'", arg);
		return 1;
	}
	dt_dt_t res = snapto_round(v, r.st.durs, r.st.ndurs, r.next);
	if (!valid_p(res)) {
		return 1;
	}
	// special words such as "now" are UTC already
	if (dt_io_strpdt_special(arg) == DT_IO_SPECIAL_NONE) {
		res = dtz_forgetz(res, r.izone);
	}
	dt_io_write(res, r.ofmt, r.ozone, '\n');
	return fixed_up_p(v) && !r.quiet ? 2 : 0;
}

// A value found in a line, in the input zone's wall clock: rounded there,
// then moved to UTC once.
dt_dt_t round_found(run &r, dt_dt_t v)
{
	if (fixed_up_p(v) && !r.quiet) {
		r.status |= 2;
	}
	dt_dt_t res = snapto_round(v, r.st.durs, r.st.ndurs, r.next);
	return valid_p(res) ? dtz_forgetz(res, r.izone) : res;
}

// stdout is written from one thread only: no lock taken per piece
void put_text(const char *p, size_t n)
{
	fwrite_unlocked(p, 1, n, stdout);
}

// Empty mode: a line that is one value and nothing else prints rounded,
// every other line as an empty line.
void empty_line(run &r, const char *line, size_t len)
{
	if (len > 0) {
		const char *ep = line;
		dt_dt_t v = dt_io_strpdt_ep(line, r.ifmts, r.nifmts, &ep, nullptr);
		if (valid_p(v) && static_cast<unsigned char>(*ep) < 0x20U) {
			dt_dt_t res = snapto_round(v, r.st.durs, r.st.ndurs, r.next);
			if (valid_p(res) && dt_io_write(dtz_forgetz(res, r.izone), r.ofmt, r.ozone, '\n') == 0) {
				return;
			}
		}
	}
	putc_unlocked('\n', stdout);
}

// Line mode: the first value of a line, rounded, instead of the line.
void line_line(run &r, const dt_grep_needle_t &needle, const char *line, size_t len)
{
	const char *sp;
	const char *ep;
	dt_dt_t v = dt_io_find_strpdt2(line, len, &needle, &sp, &ep, nullptr);
	if (!valid_p(v)) {
		if (!r.quiet) {
			error("cannot make sense of `%s' using the given input formats", line);
			r.status |= 2;
		}
		return;
	}
	dt_dt_t res = round_found(r, v);
	if (valid_p(res)) {
		dt_io_write(res, r.ofmt, r.ozone, '\n');
	}
}

// Sed mode: every value of a line rounded in place, the text around the
// values copied as it is.
void sed_line(run &r, const dt_grep_needle_t &needle, const char *line, size_t len)
{
	const char *p = line;
	const char *end = line + len;
	for (;;) {
		const char *sp;
		const char *ep;
		dt_dt_t v = dt_io_find_strpdt2(p, static_cast<size_t>(end - p), &needle, &sp, &ep, nullptr);
		if (!valid_p(v) || ep <= p) {
			break;
		}
		// blanks the reader skipped before the value stay text
		while (sp < ep && (*sp == ' ' || *sp == '\t')) {
			sp++;
		}
		put_text(p, static_cast<size_t>(sp - p));
		dt_dt_t res = round_found(r, v);
		if (!valid_p(res) || dt_io_write(res, r.ofmt, r.ozone, 0) != 0) {
			put_text(sp, static_cast<size_t>(ep - sp));
		}
		p = ep;
	}
	put_text(p, static_cast<size_t>(end - p));
	putc_unlocked('\n', stdout);
}

int round_stream(run &r)
{
	if (r.st.ndurs == 0) {
		error("Error: no durations given");
		return 1;
	}
	const bool empty = r.args.empty_mode_given > 0;
	const bool sed = r.args.sed_mode_given > 0;
	prchunk_t *ctx = init_prchunk(STDIN_FILENO);
	if (ctx == nullptr) {
		serror(empty ? "could not open stdin" : "Error: could not open stdin");
		return 0;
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

	// one thread: the output needs no locking
	static char outbuf[1 << 16];
	std::setvbuf(stdout, outbuf, _IOFBF, sizeof(outbuf));
	__fsetlocking(stdout, FSETLOCKING_BYCALLER);
	while (prchunk_fill(ctx) == 0) {
		if (prchunk_cut_p(ctx)) {
			// a line that does not fit the reader's buffer is left out
			if (!r.quiet) {
				error("a line longer than %zu bytes cannot be read; skipped", PRCHUNK_BUFSZ - 2);
				r.status |= empty ? 0 : 2;
			}
			if (empty) {
				putc_unlocked('\n', stdout);
			}
			continue;
		}
		while (prchunk_haslinep(ctx)) {
			char *line;
			size_t len = prchunk_getline(ctx, &line);
			if (empty) {
				empty_line(r, line, len);
			} else if (sed) {
				sed_line(r, needle, line, len);
			} else {
				line_line(r, needle, line, len);
			}
		}
	}
	std::fflush(stdout);
	free_prchunk(ctx);
	if (buf != fixed_buf) {
		std::free(buf);
	}
	return empty ? 0 : r.status;
}

void set_up(run &r)
{
	snapto_args &a = r.args;
	r.quiet = a.quiet_given > 0;
	r.next = a.next_given > 0;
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
	r.izone = dt_io_zone(a.from_zone_arg);
	r.ozone = dt_io_zone(a.zone_arg);
	if (a.base_arg != nullptr) {
		dt_set_base(dt_strpdt(a.base_arg, nullptr, nullptr));
	}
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
	set_up(r);
	const char *date = nullptr;
	int status = 1;
	if (read_arguments(r, &date)) {
		status = date != nullptr ? round_single(r, date) : round_stream(r);
	}
	clean_up(r);
	return status;
}
