// dur-text: reading and printing date and datetime durations.
#include "dur-text-internal.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include "calendar-kernel.h"
#include "date-text-internal.h"
#include "strops-internal.h"
#include "token-internal.h"

// Default formats of date durations, one per encoding; ddur_dflt below indexes them by the
// encoding that dur_card returns.
const char ymddur_dflt[] = "%Y-%0m-%0d";
const char ymcwdur_dflt[] = "%Y-%0m-%0w-%0d";
const char bizdadur_dflt[] = "%Y-%0m-%0db";
const char ywddur_dflt[] = "%G-W%0w-%d";
const char yddur_dflt[] = "%Y-%0d";
const char daisydur_dflt[] = "%d";
const char bizsidur_dflt[] = "%db";

// The datetime forms add a clock after "T". dtdur_dflts indexes them by the same encodings, so the
// date and datetime tables must stay in the same order.
const char ymdhmsdur_dflt[] = "%0Y-%0m-%0dT%0H:%0M:%0S";
const char ymcwhmsdur_dflt[] = "%Y-%0m-%0w-%0dT%0H:%0M:%0S";
const char bizdahmsdur_dflt[] = "%Y-%0m-%0dbT%0H:%0M:%0S";
const char ywdhmsdur_dflt[] = "%rY-W%0w-%0dT%0H:%0M:%0S";
const char ydhmsdur_dflt[] = "%Y-%0dT%0H:%0M:%0S";
const char daisyhmsdur_dflt[] = "%dT%0H:%0M:%0S";
const char bizsihmsdur_dflt[] = "%dbT%0H:%0M:%0S";
// dt_strfdtdur uses this only for a DT_DUR_NONE duration without a date shape, where "%s" prints
// its clock seconds.
const char sexydur_dflt[] = "%s";

// Slot 0 stays null because encoding 0 means no date shape, and the printers index these tables
// only with a nonzero encoding.
const char *const dtdur_dflts[8] = {
	nullptr, ymdhmsdur_dflt, ymcwhmsdur_dflt, bizdahmsdur_dflt, ywdhmsdur_dflt,
	ydhmsdur_dflt, daisyhmsdur_dflt, bizsihmsdur_dflt,
};

namespace {

const char *const ddur_dflt[] = {
	nullptr, ymddur_dflt, ymcwdur_dflt, bizdadur_dflt, ywddur_dflt, yddur_dflt,
	daisydur_dflt, bizsidur_dflt,
};
// The suffix the printer writes for UNIT; "" for a unit without one.
const char *unit_suffix(dt_durtyp_t unit)
{
	// The first entry of a unit wins. Months therefore print as "mo", business days as "b",
	// minutes as "m" (not "'") and nanoseconds as "ns", all of which read back as the same unit.
	for (const kalvo::dur_suffix &x : kalvo::dur_suffixes) {
		if (x.unit == unit) {
			return x.text;
		}
	}
	// A unit without an entry prints its bare count.
	return "";
}

// Text of a unit duration in the reader's own syntax ("3d", "-2mo", "1rs").
size_t put_unit_dur(char *buf, size_t bsz, int64_t n, dt_durtyp_t unit, bool real)
{
	size_t i = kalvo::strf_int(buf, bsz, n);

	if (real) {
		i += put_str(buf + i, bsz - i, "r", 1);
	}
	const char *u = unit_suffix(unit);
	return i + put_str(buf + i, bsz - i, u, strlen(u));
}

// Fill CARD from a date duration; returns the encoding of a date-shaped
// duration (1-5), else 0.
int dur_card(dur_card_t *c, dt_ddur_t dur)
{
	// Shaped durations keep their date payload in the upper 32 bits; unit durations use the amount
	// instead.
	const uint32_t x = (uint32_t)(dur >> 32);
	const int64_t n = dt_ddur_amount(dur);

	// Shaped encodings return early. Unit durations fill one field and end with 0, so the printers
	// write them in unit syntax. For example, 2 quarters gives m = 6 and 3 weeks gives d = 21.
	switch (dt_ddur_unit(dur)) {
	case DT_DUR_YMD:
		c->y = dt_ymd_y(x);
		c->m = dt_ymd_m(x);
		c->d = dt_ymd_d(x);
		return DT_YMD;
	case DT_DUR_YMCW:
		c->y = dt_ymcw_y(x);
		c->m = dt_ymcw_m(x);
		c->w = dt_ymcw_c(x);
		c->d = dt_ymcw_w(x);
		return DT_YMCW;
	case DT_DUR_BIZDA:
		c->y = dt_bizda_y(x);
		c->m = dt_bizda_m(x);
		c->d = dt_bizda_bd(x);
		// STRPD_BIZDA is always set here; STRPD_BIZDA_END is added when the ab bit is set, which
		// makes strf_dur_walk append 'B' instead of 'b'.
		c->flags = (uint8_t)(STRPD_BIZDA |
			(dt_bizda_ab(dt_date_param(dur)) ? (unsigned)STRPD_BIZDA_END : 0U));
		return DT_BIZDA;
	case DT_DUR_YWD:
		c->y = dt_ywd_y(x);
		c->w = dt_ywd_c(x);
		c->d = dt_ywd_w(x);
		return DT_YWD;
	case DT_DUR_YD:
		c->y = dt_yd_y(x);
		c->d = dt_yd_d(x);
		return DT_YD;
	case DT_DUR_DAYS:
		c->d = n;
		break;
	case DT_DUR_BDAYS:
		c->d = n;
		c->flags = STRPD_BIZDA;
		break;
	case DT_DUR_WEEKS:
		c->d = 7 * n;
		break;
	case DT_DUR_MONTHS:
		c->m = n;
		break;
	case DT_DUR_QUARTERS:
		c->m = 3 * n;
		break;
	case DT_DUR_YEARS:
		c->y = n;
		break;
	default:
		break;
	}
	return 0;
}

// Whether the text at P starts with suffix X.
bool suffix_at(const char *p, const kalvo::dur_suffix &x)
{
	const char *t = x.text;
	// The first character matches exactly, or for any_case suffixes after OR-ing 0x20, so "D"
	// reads as "d". The loop cannot run past the NUL of P, because a NUL mismatches any remaining
	// suffix character.
	if (*p != *t && !(x.any_case && (*p | 0x20) == *t)) {
		return false;
	}
	for (p++, t++; *t != '\0'; p++, t++) {
		if (*p != *t) {
			return false;
		}
	}
	return true;
}

// The unit suffix at P among those CLOCK admits (the longest, of equally
// long ones the first); nullptr when there is none.
const kalvo::dur_suffix *read_suffix(const char *p, bool clock)
{
	const kalvo::dur_suffix *best = nullptr;
	size_t best_len = 0;
	for (const kalvo::dur_suffix &x : kalvo::dur_suffixes) {
		size_t len = strlen(x.text);
		// Only a strictly longer match replaces the best one. With clock set, "m" stays minutes
		// because that entry comes first; without clock the minutes entry is skipped and "m" means
		// months. "mo" and "ns" win over "m" and "n" by length.
		if ((clock || !x.clock) && len > best_len && suffix_at(p, x)) {
			best = &x;
			best_len = len;
		}
	}
	return best;
}

// Read a duration's first word, a count and its unit suffix (none reads as
// days); CLOCK admits the clock units.
uint64_t strp_dur(const char *str, const char **ep, bool clock)
{
	const char *p = str;
	uint64_t flags = 0U;
	char *q;

	if (ep != nullptr) {
		*ep = str;
	}
	if (str == nullptr) {
		return 0U;
	}
	// A leading "/" only sets the slash bit; the count follows it.
	if (*p == '/') {
		flags |= DT_DUR_SLASH_BIT;
		p++;
	}
	// errno is cleared so that a later ERANGE can only come from this strtol. The bounds check
	// keeps the count within 32 bits even where long is wider.
	errno = 0;
	const long v = strtol(p, &q, 10);
	if (q == p) {
		return 0U;
	}
	// On overflow the result is 0 with errno ERANGE, and *EP points behind the digits.
	if (errno != 0 || v > INT32_MAX || v < INT32_MIN) {
		errno = ERANGE;
		if (ep != nullptr) {
			*ep = q;
		}
		return 0U;
	}
	// Any run of 'r' sets the real bit once, so "3rrs" reads like "3rs".
	for (p = q; *p == 'r'; p++) {
		flags |= DT_DTDUR_REAL_BIT;
	}
	dt_durtyp_t unit = DT_DUR_DAYS;
	if (*p != '\0') {
		const kalvo::dur_suffix *x = read_suffix(p, clock);
		// An unknown suffix returns only the flags and leaves *EP at STR. For example, "3x" yields
		// 0.
		if (x == nullptr) {
			return flags;
		}
		unit = x->unit;
		p += strlen(x->text);
	}
	if (ep != nullptr) {
		*ep = p;
	}
	// For example, "/3rd" reads as 3 real days with the slash bit, and *EP is left behind the "d".
	return flags | dt_make_dtdur(unit, v).d;
}

// Start a duration's text: a leading "-" for a negative date-shaped one.
size_t put_dur_sign(char *buf, size_t bsz, uint64_t d)
{
	// The low four bits hold the unit. Only date-shaped durations take their sign from the neg
	// bit; unit durations print a signed count.
	const unsigned u = (unsigned)(d & 0xFU);

	if (u >= DT_DUR_YMD && u <= DT_DUR_YD && (d & DT_DUR_NEG_BIT)) {
		return put_str(buf, bsz, "-", 1);
	}
	return 0;
}

// Print a duration format from position I; FIELD prints a specifier.
template <typename F>
size_t strf_dur_walk(char *buf, size_t bsz, size_t i, const char *fmt, dur_card_t *card, F field)
{
	return tok_print(buf, bsz, i, fmt, [&](dt_spec_t s, char *b, size_t room, bool *full) {
		if (dt_spec_rom(s)) {
			return (size_t)0;
		}
		return put_field(b, room, false, full, [&](char *fb, size_t n) {
			size_t len = field(fb, n, s);
			// The business-day letter follows only a non-empty field, and only while room is left
			// in the field's buffer.
			if (len > 0 && dt_spec_bizda(s) && len < n) {
				fb[len++] = (card->flags & STRPD_BIZDA_END) ? 'B' : 'b';
			}
			return len;
		});
	});
}

}  // namespace

// *FMT is passed so that kalvo::trans_fmt may replace it, given the date-duration defaults.
int __trans_ddurfmt(const char **fmt)
{
	return kalvo::trans_fmt(fmt, ddur_dflt);
}

int __trans_dtdurfmt(const char **fmt)
{
	return kalvo::trans_fmt(fmt, dtdur_dflts);
}

size_t __strfd_dur(char *buf, size_t bsz, dt_spec_t s, dur_card_t *c)
{
	switch (dt_spec_kind(s)) {
	case DT_SPEC_STD:
	case DT_SPEC_MDAY:
		return kalvo::strf_int(buf, bsz, c->d);
	case DT_SPEC_YEAR:
		// Without years, whole years are taken from the months by floor division, which changes
		// the card for later fields. For example, m = -14 gives y = -2 and m = 10, but only when
		// "%Y" comes before "%m".
		if (c->y == 0) {
			c->y = cal::floor_div(c->m, 12);
			c->m -= 12 * c->y;
		}
		return kalvo::strf_int(buf, bsz, c->y);
	case DT_SPEC_MON:
		return kalvo::strf_int(buf, bsz, c->m);
	case DT_SPEC_WDAY:
		// Weeks are borrowed from days the same way: d = 17 gives w = 2 and d = 3.
		if (c->w == 0) {
			c->w = cal::floor_div(c->d, 7);
			c->d -= 7 * c->w;
		}
		return kalvo::strf_int(buf, bsz, c->w);
	case DT_SPEC_CNT_WDAY:
		return kalvo::strf_int(buf, bsz, c->c);
	default:
		return 0;
	}
}

// Total seconds of a datetime duration for "%S", "%T" and "%s"; false for
// units without a length in seconds.
static bool dur_secs(dt_dtdur_t dur, int64_t *secs)
{
	const int64_t n = dt_dtdur_count(dur);

	switch (dt_dtdur_unit(dur)) {
	case DT_DUR_HOURS:
		*secs = n * 3600;
		return true;
	case DT_DUR_MINUTES:
		*secs = n * 60;
		return true;
	case DT_DUR_SECONDS:
		*secs = n;
		return true;
	// Days include the clock part. For example, 2 days with clk 30 give 172830 seconds.
	case DT_DUR_DAYS:
		*secs = n * DT_DAY_SECS + dt_dtdur_clk(dur);
		return true;
	default:
		return false;
	}
}

size_t __strfdt_dur(char *buf, size_t bsz, dt_spec_t s, dur_card_t *c, dt_dtdur_t dur)
{
	const unsigned unit = dt_dtdur_unit(dur);
	const bool real = dt_dtdur_real(dur);
	const int32_t clk = dt_dtdur_clk(dur);
	int64_t secs;
	size_t i;

	switch (dt_spec_kind(s)) {
	case DT_SPEC_HOUR:
		// Date-shaped durations carry their clock in clk. For example, clk 3725 prints hour 1,
		// minute 2 and second 5.
		return unit <= DT_DUR_YD ? kalvo::strf_int(buf, bsz, clk / 3600) : 0;
	case DT_SPEC_MIN:
		return unit <= DT_DUR_YD ? kalvo::strf_int(buf, bsz, clk / 60 % 60) : 0;
	case DT_SPEC_SEC:
	case DT_SPEC_HMS:
		if (unit <= DT_DUR_YD) {
			/* the clock part of a date-shaped difference */
			return dt_spec_kind(s) == DT_SPEC_SEC ? kalvo::strf_int(buf, bsz, clk % 60) : 0;
		}
		if (!dur_secs(dur, &secs)) {
			return 0;
		}
		i = kalvo::strf_int(buf, bsz, secs);
		// Unit durations print their total seconds with a suffix, so 2 minutes print as "120s", or
		// "120rs" when real.
		return i + put_str(buf + i, bsz - i, real ? "rs" : "s", real ? 2 : 1);
	case DT_SPEC_NSEC:
		if (unit != DT_DUR_NANOS && unit != DT_DUR_SECONDS) {
			return 0;
		}
		i = kalvo::strf_int(buf, bsz, dt_dtdur_count(dur));
		// Seconds become nanoseconds by appending nine zeros to the text, so 0 seconds prints
		// "0ns".
		if (unit == DT_DUR_SECONDS && dt_dtdur_count(dur) != 0) {
			/* whole seconds in nanoseconds, exact beyond 64 bits */
			i += put_str(buf + i, bsz - i, "000000000", 9);
		}
		return i + put_str(buf + i, bsz - i, real ? "rns" : "ns", real ? 3 : 2);
	case DT_SPEC_EPOCH:
		// A duration without a unit prints its clock seconds as they are.
		if (unit == DT_DUR_NONE) {
			return kalvo::strf_int(buf, bsz, clk);
		}
		return dur_secs(dur, &secs) ? kalvo::strf_int(buf, bsz, secs) : 0;
	default:
		return __strfd_dur(buf, bsz, s, c);
	}
}

dt_ddur_t dt_strpddur(const char *str, const char **ep)
{
	return strp_dur(str, ep, false);
}

dt_dtdur_t dt_strpdtdur(const char *str, const char **ep)
{
	dt_dtdur_t dur;

	dur.d = strp_dur(str, ep, true);
	// Only the first word is read, so the second half is cleared.
	dur.t = 0U;
	return dur;
}

size_t dt_strfddur(char *buf, size_t bsz, const char *fmt, dt_ddur_t dur)
{
	dur_card_t card{};

	// Nothing is written when there is no buffer.
	if (buf == nullptr || bsz == 0) {
		return 0;
	}
	const int enc = dur_card(&card, dur);
	const dt_durtyp_t unit = dt_ddur_unit(dur);
	if (fmt == nullptr) {
		if (enc == 0) {
			/* unit durations print as they are read */
			const size_t n = unit >= DT_DUR_DAYS && unit <= DT_DUR_YEARS
				? put_unit_dur(buf, bsz, dt_ddur_amount(dur), unit, false) : 0;
			put_end(buf, bsz, n);
			return n;
		}
		fmt = ddur_dflt[enc];
	} else {
		__trans_ddurfmt(&fmt);
	}
	const size_t i = put_dur_sign(buf, bsz, dur);
	return strf_dur_walk(buf, bsz, i, fmt, &card, [&card](char *b, size_t n, dt_spec_t s) {
		return __strfd_dur(b, n, s, &card);
	});
}

size_t dt_strfdtdur(char *buf, size_t bsz, const char *fmt, dt_dtdur_t dur)
{
	dur_card_t card{};

	if (buf == nullptr || bsz == 0) {
		return 0;
	}
	const dt_durtyp_t unit = dt_dtdur_unit(dur);
	// dur_card runs only for units up to years. The datetime defaults apply when a date shape has
	// a nonzero clock, or for DT_DUR_NONE, so a YMD with clk 0 prints "%Y-%0m-%0d".
	const int enc = unit <= DT_DUR_YEARS ? dur_card(&card, dur.d) : 0;
	const bool with_clock = (enc != 0 && dt_dtdur_clk(dur) != 0) || unit == DT_DUR_NONE;
	const char *const *dflt = with_clock ? dtdur_dflts : ddur_dflt;

	if (fmt == nullptr) {
		if (enc == 0 && unit != DT_DUR_NONE) {
			const size_t n = put_unit_dur(buf, bsz, dt_dtdur_count(dur), unit,
						      dt_dtdur_real(dur));
			put_end(buf, bsz, n);
			return n;
		}
		// Here enc 0 implies DT_DUR_NONE, so "%s" prints clk.
		fmt = enc != 0 ? dflt[enc] : sexydur_dflt;
	} else {
		kalvo::trans_fmt(&fmt, dflt);
	}
	const size_t i = put_dur_sign(buf, bsz, dur.d);
	return strf_dur_walk(buf, bsz, i, fmt, &card, [&card, dur](char *b, size_t n, dt_spec_t s) {
		return __strfdt_dur(b, n, s, &card, dur);
	});
}
