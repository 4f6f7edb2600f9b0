// date-text: reading and printing dates and date durations.
#include "date-text-internal.h"

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "date-core-internal.h"
#include <kalvo/dt-core.h>
#include <kalvo/dt-locale.h>
#include "strops-internal.h"
#include <kalvo/token.h>

const char ymd_dflt[] = "%F";
const char ymcw_dflt[] = "%Y-%m-%c-%w";
const char bizda_dflt[] = "%Y-%m-%db";
const char ywd_dflt[] = "%G-W%V-%u";
const char yd_dflt[] = "%Y-%D";
const char daisy_dflt[] = "%d";
const char bizsi_dflt[] = "%db";

const char ymddur_dflt[] = "%Y-%0m-%0d";
const char ymcwdur_dflt[] = "%Y-%0m-%0w-%0d";
const char bizdadur_dflt[] = "%Y-%0m-%0db";
const char ywddur_dflt[] = "%G-W%0w-%d";
const char yddur_dflt[] = "%Y-%0d";
const char daisydur_dflt[] = "%d";
const char bizsidur_dflt[] = "%db";

const char ymdhmsdur_dflt[] = "%0Y-%0m-%0dT%0H:%0M:%0S";
const char ymcwhmsdur_dflt[] = "%Y-%0m-%0w-%0dT%0H:%0M:%0S";
const char bizdahmsdur_dflt[] = "%Y-%0m-%0dbT%0H:%0M:%0S";
const char ywdhmsdur_dflt[] = "%rY-W%0w-%0dT%0H:%0M:%0S";
const char ydhmsdur_dflt[] = "%Y-%0dT%0H:%0M:%0S";
const char daisyhmsdur_dflt[] = "%dT%0H:%0M:%0S";
const char bizsihmsdur_dflt[] = "%dbT%0H:%0M:%0S";
const char sexydur_dflt[] = "%s";

const char *const dtdur_dflts[8] = {
	nullptr, ymdhmsdur_dflt, ymcwhmsdur_dflt, bizdahmsdur_dflt, ywdhmsdur_dflt,
	ydhmsdur_dflt, daisyhmsdur_dflt, bizsihmsdur_dflt,
};

namespace {

// Default formats by encoding (1-7); printing ymd and daisy dates uses "%F".
const char *const date_dflt[] = {
	nullptr, ymd_dflt, ymcw_dflt, bizda_dflt, ywd_dflt, yd_dflt, daisy_dflt, bizsi_dflt,
};
const char *const print_dflt[] = {
	nullptr, ymd_dflt, ymcw_dflt, bizda_dflt, ywd_dflt, yd_dflt, ymd_dflt, nullptr,
};
const char *const ddur_dflt[] = {
	nullptr, ymddur_dflt, ymcwdur_dflt, bizdadur_dflt, ywddur_dflt, yddur_dflt,
	daisydur_dflt, bizsidur_dflt,
};
struct special_name {
	const char *name;
	int enc;
};
const special_name specials[] = {
	{"ymd", DT_YMD}, {"ymcw", DT_YMCW}, {"bizda", DT_BIZDA}, {"ywd", DT_YWD},
	{"yd", DT_YD}, {"daisy", DT_DAISY}, {"bizsi", DT_BIZSI}, {"jdn", DT_JDN},
	{"julian", DT_JDN}, {"ldn", DT_LDN}, {"lilian", DT_LDN}, {"mdn", DT_MDN},
	{"matlab", DT_MDN}, {"sexy", 0},
};

inline int64_t div_floor(int64_t a, int64_t b)
{
	return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

inline bool is_digit(char c)
{
	return c >= '0' && c <= '9';
}

// The digits at *P as a number (saturating above 10^9, never overflowing);
// -1 when there is no digit.
inline int32_t read_digits(const char **p)
{
	const char *s = *p;
	int32_t v = 0;

	if (!is_digit(*s)) {
		return -1;
	}
	for (; is_digit(*s); s++) {
		v = v < 100000000 ? v * 10 + (*s - '0') : 1000000000;
	}
	*p = s;
	return v;
}

// The digits behind the separator at *P.
inline int32_t read_next(const char **p)
{
	++*p;
	return read_digits(p);
}

// Exactly WIDTH zero-padded digits of V (below 10^WIDTH) at P.
inline void put_digits(char *p, uint32_t v, unsigned width)
{
	for (unsigned k = width; k-- > 0; v /= 10U) {
		p[k] = (char)('0' + v % 10U);
	}
}

// A bounded decimal field into *V; -1 when missing or out of range.
inline int read_lim(const char **p, int32_t lo, int32_t hi, int32_t *v)
{
	const int32_t x = strtoi_lim(*p, p, lo, hi);

	if (x < 0) {
		return -1;
	}
	*v = x;
	return 0;
}

// One character of the one-letter name string TBL (slots 1..N-2).
int read_abab(const char **p, const char *tbl, size_t n, int32_t *v)
{
	const char ch = **p;

	for (size_t i = 1; ch != '\0' && i + 1 < n; i++) {
		if (tbl[i] == ch) {
			*v = (int32_t)i;
			++*p;
			return 0;
		}
	}
	return -1;
}

int read_name(const char **p, unsigned abbr, const char *const *abbr_tbl, size_t nabbr,
	      const char *const *long_tbl, size_t nlong, const char *abab, size_t nabab,
	      int32_t *v)
{
	int i;

	switch (abbr) {
	case DT_SPEC_ABBR_SHORT:
		i = strtoarri(*p, p, abbr_tbl, nabbr);
		break;
	case DT_SPEC_ABBR_LONG:
		i = strtoarri(*p, p, long_tbl, nlong);
		break;
	case DT_SPEC_ABBR_ONE:
		return read_abab(p, abab, nabab, v);
	default:
		return -1;
	}
	if (i < 0) {
		return -1;
	}
	*v = i;
	return 0;
}

int base_year()
{
	return (int)dt_ymd_y(dt_date_payload(dt_get_dbase()));
}

// Two-digit years fall in the hundred years from 50 before the base year.
int32_t window_y2(int32_t v)
{
	const int32_t f = base_year() - 50;
	return v + 100 * (f / 100 + (v < f % 100));
}

// One-digit years fall in the ten years from the base year.
int32_t window_y1(int32_t v)
{
	const int32_t b = base_year();
	return v + 10 * (b / 10 + (v < b % 10));
}

int read_year(strpd_card_t *c, const char **p, unsigned abbr)
{
	int32_t v;

	switch (abbr) {
	case DT_SPEC_ABBR_LONG:
		return read_lim(p, 1601, 4095, &c->y);
	case DT_SPEC_ABBR_ONE:
		if (**p < '0' || **p > '9') {
			return -1;
		}
		c->y = window_y1(*(*p)++ - '0');
		return 0;
	default:
		if (read_lim(p, 0, 99, &v) < 0) {
			return -1;
		}
		c->y = window_y2(v);
		return 0;
	}
}

int read_qtr(strpd_card_t *c, const char **p)
{
	int32_t q;

	if (c->m != 0 || read_lim(p, 1, 4, &q) < 0) {
		return -1;
	}
	c->m = 3 * q - 2;
	return 0;
}

inline bool leap_p(int32_t y)
{
	return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

inline bool month_ok(int32_t m)
{
	return m >= 1 && m <= 12;
}

// Days of month M (1-12) of year Y.
inline int32_t month_days(int32_t y, int32_t m)
{
	static const uint8_t md[] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
	return md[m] + (m == 2 && leap_p(y));
}

// The everyday shape YYYY-MM-DD (not followed by more of a standard shape)
// read in one go: 1 with the fields in C, -1 for fields out of range, 0
// when the text has another shape.
inline int read_everyday(const char *p, strpd_card_t *c)
{
	if (!(is_digit(p[0]) && is_digit(p[1]) && is_digit(p[2]) && is_digit(p[3]) &&
	      p[4] == '-' && is_digit(p[5]) && is_digit(p[6]) && p[7] == '-' &&
	      is_digit(p[8]) && is_digit(p[9]) && !is_digit(p[10]) && p[10] != '-' &&
	      p[10] != 'b' && p[10] != 'B')) {
		return 0;
	}
	const int32_t y = (p[0] - '0') * 1000 + (p[1] - '0') * 100 + (p[2] - '0') * 10 + (p[3] - '0');
	const int32_t m = (p[5] - '0') * 10 + (p[6] - '0');
	const int32_t d = (p[8] - '0') * 10 + (p[9] - '0');
	if (y < 1601 || y > 4095 || m > 15 || d > 31) {
		return -1;
	}
	c->y = y;
	c->m = m;
	c->d = d;
	return 1;
}

// A ymd date; a day beyond the month (any day for a month outside 1-12)
// becomes the month's last day and flags the date.
inline dt_date_t ymd_date(int32_t y, int32_t m, int32_t d)
{
	const int32_t ml = month_ok(m) ? month_days(y, m) : 0;
	const bool fix = d > ml;

	return dt_make_date(DT_YMD, dt_make_ymd((unsigned)y, (unsigned)m, (unsigned)(fix ? ml : d))) |
		(fix ? DT_FIX_BIT : 0U);
}

// A number with the padding of a dt_spec_t; negative values print nothing.
inline size_t put_num(char *buf, size_t bsz, int32_t v, unsigned width, unsigned pad)
{
	static const int32_t lim[] = {1, 10, 100, 1000, 10000};

	if (v < 0) {
		return 0;
	}
	if (pad <= DT_SPEC_PAD_ZERO && width < 5 && v < lim[width] && bsz >= width) {
		put_digits(buf, (uint32_t)v, width);
		return width;
	}
	return __ui32tostr(buf, bsz, (uint32_t)v, width, pad);
}

inline size_t put_str(char *buf, size_t bsz, const char *s, size_t n)
{
	n = n < bsz ? n : bsz;
	memcpy(buf, s, n);
	return n;
}

// A signed decimal number, as "%d" prints it.
size_t put_int(char *buf, size_t bsz, int64_t v)
{
	char tmp[24];
	size_t n = sizeof(tmp);
	uint64_t u = v < 0 ? 0U - (uint64_t)v : (uint64_t)v;

	do {
		tmp[--n] = (char)('0' + u % 10U);
		u /= 10U;
	} while (u > 0);
	if (v < 0) {
		tmp[--n] = '-';
	}
	return put_str(buf, bsz, tmp + n, sizeof(tmp) - n);
}

inline void terminate(char *buf, size_t bsz, size_t n)
{
	if (n < bsz) {
		buf[n] = '\0';
	}
}

// Print one field through PRINT, straight into BUF when the room is ample,
// else through scratch space, so that a field that does not fit is cut at
// the buffer's end (or left out whole when WHOLE) and sets *FULL.
template <typename F>
size_t put_field(char *buf, size_t room, bool whole, bool *full, F print)
{
	/* no field but a long locale name is longer; those are cut anyway */
	char tmp[32];

	if (room >= sizeof tmp) {
		return print(buf, room);
	}
	size_t n = print(tmp, sizeof tmp);
	if (n > room) {
		*full = true;
		n = whole ? 0 : room;
	}
	memcpy(buf, tmp, n);
	return n;
}

// Weekday of the first day of a month.
inline int32_t wday_first(int32_t y, int32_t m)
{
	return (int32_t)dt_get_wday(dt_make_date(DT_YMD, dt_make_ymd((unsigned)y, (unsigned)m, 1)));
}

// Direction of a business-day field: the date's own for bizda dates, else
// the specifier's suffix.
inline bool bizda_end_p(dt_spec_t s, const strpd_card_t *c)
{
	return (c->flags & STRPD_BIZDA) ? (c->flags & STRPD_BIZDA_END) != 0U
					 : dt_spec_bizda_end(s) != 0U;
}

// Business day of the month of the day D for a "%db" field: a bizda
// date's own, else counted from the month's start (or end with "%dB");
// -1 on a Saturday or Sunday.
int32_t strfd_bday(dt_spec_t s, const strpd_card_t *c, dt_date_t d)
{
	if (c->flags & STRPD_BIZDA) {
		return c->b;
	}
	int32_t v = dt_get_bday(d);
	if (v > 0 && dt_spec_bizda_end(s)) {
		v = month_ok(c->m) ? (int32_t)__get_bdays((unsigned)c->y, (unsigned)c->m) - v : -1;
	}
	return v;
}

// Day of the year of the day D for a "%j" field; with "%jb" the business
// day of the year of a bizda date counted from the month's start, -1 for
// other dates.
int32_t strfd_yday(dt_spec_t s, const strpd_card_t *c, dt_date_t d)
{
	if (!dt_spec_bizda(s)) {
		return dt_get_yday(d);
	}
	if (!(c->flags & STRPD_BIZDA) || (c->flags & STRPD_BIZDA_END)) {
		return -1;
	}
	return (int32_t)__bizda_get_yday(dt_make_bizda((unsigned)c->y, (unsigned)c->m,
						       (unsigned)c->b), 0U);
}

// Name of slot I of a name table in the style ABBR.
size_t put_name(char *buf, size_t bsz, unsigned abbr, int32_t i, const char *const *abbr_tbl,
		size_t nabbr, const char *const *long_tbl, size_t nlong, const char *abab,
		size_t nabab)
{
	if (i <= 0) {
		return 0;
	}
	switch (abbr) {
	case DT_SPEC_ABBR_SHORT:
		return arritostr(buf, bsz, (size_t)i, abbr_tbl, nabbr);
	case DT_SPEC_ABBR_LONG:
		return arritostr(buf, bsz, (size_t)i, long_tbl, nlong);
	case DT_SPEC_ABBR_ONE:
		return (size_t)i + 1 < nabab ? put_str(buf, bsz, abab + i, 1) : 0;
	default:
		return 0;
	}
}

size_t put_std(char *buf, size_t bsz, const strpd_card_t *c)
{
	if (bsz < 10 || c->y < 0 || c->y > 9999 || c->m < 0 || c->m > 99 || c->d < 0 ||
	    c->d > 99) {
		return 0;
	}
	put_digits(buf, (uint32_t)c->y, 4);
	buf[4] = '-';
	put_digits(buf + 5, (uint32_t)c->m, 2);
	buf[7] = '-';
	put_digits(buf + 8, (uint32_t)c->d, 2);
	return 10;
}

// A bizda date from any other date: the day's business day of its month;
// no date (0) for a Saturday or Sunday.
dt_date_t conv_to_bizda(dt_date_t d)
{
	const dt_date_t ymd = dt_dconv(DT_YMD, d);
	const uint32_t x = dt_date_payload(ymd);
	const int bd = dt_get_bday(ymd);

	if (x == 0U || bd <= 0) {
		return 0U;
	}
	return dt_make_bizda_date(dt_make_bizda(dt_ymd_y(x), dt_ymd_m(x), (unsigned)bd), 0U);
}

int strpd_field(void *card, const char *sp, dt_spec_t s, const char **ep)
{
	return __strpd_card(static_cast<strpd_card_t *>(card), sp, s, ep);
}

struct strfd_ctx {
	strpd_card_t *card;
	dt_date_t d;
};

size_t strfd_field(char *buf, size_t bsz, dt_spec_t s, void *ctx)
{
	strfd_ctx *x = static_cast<strfd_ctx *>(ctx);
	return __strfd_card(buf, bsz, s, x->card, x->d);
}

// Text of a unit duration in the reader's own syntax ("3d", "-2mo", "1rs").
size_t put_unit_dur(char *buf, size_t bsz, int64_t n, dt_durtyp_t unit, bool real)
{
	static const char *const sfx[] = {
		"", "", "", "", "", "", "d", "b", "w", "mo", "q", "y", "h", "m", "s", "ns",
	};
	size_t i = put_int(buf, bsz, n);

	if (real) {
		i += put_str(buf + i, bsz - i, "r", 1);
	}
	const char *u = sfx[unit & 0xFU];
	return i + put_str(buf + i, bsz - i, u, strlen(u));
}

// Fill CARD from a date duration; returns the encoding of a date-shaped
// duration (1-5), else 0.
int dur_card(dur_card_t *c, dt_ddur_t dur)
{
	const uint32_t x = (uint32_t)(dur >> 32);
	const int64_t n = dt_ddur_amount(dur);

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

// Read a duration's first word; CLOCK admits the clock units.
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
	if (*p == '/') {
		flags |= DT_DUR_SLASH_BIT;
		p++;
	}
	errno = 0;
	const long v = strtol(p, &q, 10);
	if (q == p) {
		return 0U;
	}
	if (errno != 0 || v > INT32_MAX || v < INT32_MIN) {
		errno = ERANGE;
		if (ep != nullptr) {
			*ep = q;
		}
		return 0U;
	}
	for (p = q; *p == 'r'; p++) {
		flags |= DT_DTDUR_REAL_BIT;
	}
	dt_durtyp_t unit;
	switch (*p) {
	case '\0':
		unit = DT_DUR_DAYS;
		p--;
		break;
	case 'd':
	case 'D':
		unit = DT_DUR_DAYS;
		break;
	case 'b':
	case 'B':
		// "bd" reads like "b"
		unit = DT_DUR_BDAYS;
		p += p[1] == 'd';
		break;
	case 'w':
	case 'W':
		unit = DT_DUR_WEEKS;
		break;
	case 'q':
	case 'Q':
		unit = DT_DUR_QUARTERS;
		break;
	case 'y':
	case 'Y':
		unit = DT_DUR_YEARS;
		break;
	case 'm':
	case 'M':
		if (p[1] == 'o') {
			unit = DT_DUR_MONTHS;
			p++;
		} else {
			unit = clock ? DT_DUR_MINUTES : DT_DUR_MONTHS;
		}
		break;
	case 'h':
	case 'H':
		unit = DT_DUR_HOURS;
		break;
	case '\'':
		unit = DT_DUR_MINUTES;
		break;
	case 's':
	case 'S':
	case '"':
		unit = DT_DUR_SECONDS;
		break;
	case 'n':
		unit = DT_DUR_NANOS;
		p += p[1] == 's';
		break;
	default:
		return flags;
	}
	if (unit >= DT_DUR_HOURS && !clock) {
		return flags;
	}
	if (ep != nullptr) {
		*ep = p + 1;
	}
	return flags | dt_make_dtdur(unit, v).d;
}

// Start a duration's text: a leading "-" for a negative date-shaped one.
size_t put_dur_sign(char *buf, size_t bsz, uint64_t d)
{
	const unsigned u = (unsigned)(d & 0xFU);

	if (u >= DT_DUR_YMD && u <= DT_DUR_YD && (d & DT_DUR_NEG_BIT)) {
		return put_str(buf, bsz, "-", 1);
	}
	return 0;
}

// Walk a duration format; FIELD prints a specifier.
template <typename F>
size_t strf_dur_walk(char *buf, size_t bsz, size_t i, const char *fmt, dur_card_t *card, F field)
{
	bool full = false;

	for (const char *fp = fmt, *fnext; *fp && i < bsz && !full; fp = fnext) {
		const dt_spec_t s = __tok_spec(fp, &fnext);

		if (dt_spec_kind(s) == DT_SPEC_NONE) {
			buf[i++] = *fp;
		} else if (!dt_spec_rom(s)) {
			i += put_field(buf + i, bsz - i, false, &full, [&](char *b, size_t room) {
				size_t n = field(b, room, s);
				if (n > 0 && dt_spec_bizda(s) && n < room) {
					b[n++] = (card->flags & STRPD_BIZDA_END) ? 'B' : 'b';
				}
				return n;
			});
		}
	}
	terminate(buf, bsz, i);
	return i;
}

}  // namespace

int __trans_dfmt_special(const char *fmt)
{
	if (fmt == nullptr || *fmt == '%') {
		return 0;
	}
	const size_t n = strnlen(fmt, 7);
	if (n < 2 || n > 6) {
		return 0;
	}
	for (const special_name &sn : specials) {
		if (strcasecmp(fmt, sn.name) == 0) {
			return sn.enc;
		}
	}
	return 0;
}

int __trans_fmt(const char **fmt, const char *const *tbl)
{
	const int enc = __trans_dfmt_special(*fmt);

	if (enc >= DT_YMD && enc <= DT_BIZSI) {
		*fmt = tbl[enc];
	}
	return enc;
}

int __trans_dfmt(const char **fmt)
{
	return __trans_fmt(fmt, date_dflt);
}

int __trans_ddurfmt(const char **fmt)
{
	return __trans_fmt(fmt, ddur_dflt);
}

int __strpd_card(strpd_card_t *c, const char *sp, dt_spec_t s, const char **ep)
{
	const char *p = sp;
	int rc;

	switch (dt_spec_kind(s)) {
	case DT_SPEC_STD:
		rc = read_lim(&p, 1601, 4095, &c->y) < 0 || *p++ == '\0' ||
			read_lim(&p, 0, 12, &c->m) < 0 || *p++ == '\0' ||
			read_lim(&p, 0, 31, &c->d) < 0 ? -1 : 0;
		break;
	case DT_SPEC_YEAR:
		rc = read_year(c, &p, dt_spec_abbr(s));
		break;
	case DT_SPEC_MON:
		rc = read_lim(&p, 0, 12, &c->m);
		break;
	case DT_SPEC_WDAY:
		rc = read_lim(&p, 0, 7, &c->w);
		break;
	case DT_SPEC_MDAY:
		if (dt_spec_bizda(s)) {
			rc = read_lim(&p, 0, 23, &c->b);
		} else {
			const int32_t v = padstrtoi_lim(p, &p, 0, 31);
			rc = v < 0 ? -1 : 0;
			c->d = v < 0 ? c->d : v;
		}
		break;
	case DT_SPEC_YDAY:
		rc = read_lim(&p, 1, 366, &c->d);
		c->flags |= rc == 0 ? (unsigned)STRPD_YD : 0U;
		break;
	case DT_SPEC_CNT_WDAY:
		rc = read_lim(&p, 0, 5, &c->c);
		break;
	case DT_SPEC_CNT_WEEK:
		rc = read_lim(&p, 0, 53, &c->c);
		if (rc == 0) {
			c->flags = (uint8_t)((c->flags & ~(3U << STRPD_WK_CNT_SHIFT)) | STRPD_WK_GIVEN |
				(dt_spec_wk_cnt(s) << STRPD_WK_CNT_SHIFT));
		}
		break;
	case DT_SPEC_QTR_NAME:
		if (__take_char(&p, 'Q') < 0) {
			rc = -1;
			break;
		}
		[[fallthrough]];
	case DT_SPEC_QTR:
		rc = read_qtr(c, &p);
		break;
	case DT_SPEC_WDAY_NAME:
		rc = read_name(&p, dt_spec_abbr(s), kvt_abbr_wday, kvt_nabbr_wday, kvt_long_wday,
			       kvt_nlong_wday, kvt_abab_wday, kvt_nabab_wday, &c->w);
		break;
	case DT_SPEC_MON_NAME:
		rc = read_name(&p, dt_spec_abbr(s), kvt_abbr_mon, kvt_nabbr_mon, kvt_long_mon,
			       kvt_nlong_mon, kvt_abab_mon, kvt_nabab_mon, &c->m);
		break;
	case DT_SPEC_PERCENT:
		rc = __take_char(&p, '%');
		break;
	case DT_SPEC_TAB:
		rc = __take_char(&p, '\t');
		break;
	case DT_SPEC_NEWLINE:
		rc = __take_char(&p, '\n');
		break;
	default:
		rc = -1;
		break;
	}
	*ep = rc < 0 ? sp : p;
	return rc;
}

int __strpd_rom(strpd_card_t *c, const char *sp, dt_spec_t s, const char **ep)
{
	const char *p = sp;
	int32_t v = -1;

	switch (dt_spec_kind(s)) {
	case DT_SPEC_YEAR:
		switch (dt_spec_abbr(s)) {
		case DT_SPEC_ABBR_LONG:
			v = romstrtoi_lim(p, &p, 1601, 4095);
			c->y = v < 0 ? c->y : v;
			break;
		case DT_SPEC_ABBR_ONE:
			v = romstrtoi_lim(p, &p, 0, 9);
			c->y = v < 0 ? c->y : 2010 + v;
			break;
		default:
			v = romstrtoi_lim(p, &p, 0, 99);
			c->y = v < 0 ? c->y : v + (v < 69 ? 2000 : 1900);
			break;
		}
		break;
	case DT_SPEC_MON:
		v = romstrtoi_lim(p, &p, 0, 12);
		c->m = v < 0 ? c->m : v;
		break;
	case DT_SPEC_MDAY:
		v = romstrtoi_lim(p, &p, 0, 31);
		c->d = v < 0 ? c->d : v;
		break;
	case DT_SPEC_CNT_WDAY:
		v = romstrtoi_lim(p, &p, 0, 5);
		c->c = v < 0 ? c->c : v;
		break;
	default:
		break;
	}
	*ep = v < 0 ? sp : p;
	return v < 0 ? -1 : 0;
}

void __strpd_suffix(strpd_card_t *card, const char *field, const char **sp, dt_spec_t s)
{
	if (dt_spec_ord(s)) {
		(void)__ordinalp(field, (size_t)(*sp - field), sp);
	}
	if (dt_spec_bizda(s)) {
		card->flags |= STRPD_BIZDA;
		if (**sp == 'B') {
			card->flags |= STRPD_BIZDA_END;
			++*sp;
		} else if (**sp == 'b') {
			++*sp;
		}
	}
}

int __strpd_walk(void *card, const char **sp, const char **fp, strpd_field_t field)
{
	strpd_card_t *dc = static_cast<strpd_card_t *>(card);
	const char *f = *fp, *fnext;

	for (; *f && **sp; f = fnext) {
		const dt_spec_t s = __tok_spec(f, &fnext);
		const char *start = *sp;

		if (dt_spec_kind(s) == DT_SPEC_NONE) {
			if (__take_char(sp, *f) < 0) {
				return -1;
			}
		} else if (dt_spec_rom(s)) {
			if (__strpd_rom(dc, start, s, sp) < 0) {
				return -1;
			}
		} else {
			if (field(card, start, s, sp) < 0) {
				return -1;
			}
			__strpd_suffix(dc, start, sp, s);
		}
	}
	*fp = f;
	return 0;
}

int __strpd_std(strpd_card_t *c, const char *str, const char **ep)
{
	const char *p = str, *q;
	int32_t v;

	*ep = str;
	switch (read_everyday(p, c)) {
	case 1:
		*ep = p + 10;
		return 0;
	case -1:
		return -1;
	default:
		break;
	}
	if ((v = read_digits(&p)) < 1601 || v > 4095 || *p++ != '-') {
		return -1;
	}
	c->y = v;
	if (*p == 'W') {
		if ((v = read_next(&p)) < 0 || v > 53) {
			return -1;
		}
		c->c = v;
		c->flags |= (uint8_t)(STRPD_WK_GIVEN | (DT_SPEC_WK_ISO << STRPD_WK_CNT_SHIFT));
		if (*p == '-') {
			if ((v = read_next(&p)) < 0 || v > 7) {
				return -1;
			}
			c->w = v;
		} else if ((unsigned char)*p > ' ') {
			return -1;
		}
		*ep = p;
		return 0;
	}
	q = p;
	if ((v = read_digits(&p)) < 0 || v > 366) {
		return -1;
	}
	if (*p != '-') {
		if (*p == 'b' || *p == 'B') {
			return -1;
		}
		if (p - q < 3) {
			if (v > 12) {
				return -1;
			}
			c->m = v;
		} else {
			c->d = v;
			c->flags |= STRPD_YD;
		}
		*ep = p;
		return 0;
	}
	/* the month field holds 4 bits: larger numbers describe nothing */
	if (v > 15) {
		return -1;
	}
	c->m = v;
	if ((v = read_next(&p)) < 0 || v > 31) {
		return -1;
	}
	switch (*p) {
	case 'B':
		c->flags |= STRPD_BIZDA_END;
		[[fallthrough]];
	case 'b':
		c->flags |= STRPD_BIZDA;
		c->b = v;
		p++;
		break;
	case '-':
		c->c = v;
		if (v > 5 || (v = read_next(&p)) < 0 || v > 7) {
			return -1;
		}
		c->w = v;
		break;
	default:
		c->d = v;
		break;
	}
	*ep = p;
	return 0;
}

dt_date_t __guess_dtyp(const strpd_card_t *c)
{
	const int32_t y = c->y;

	if (y <= 0 || y > 4095) {
		return 0U;
	}
	if (c->c <= 0 && !(c->flags & (STRPD_BIZDA | STRPD_WK_GIVEN))) {
		if (c->flags & STRPD_YD) {
			const int32_t n = leap_p(y) ? 366 : 365;
			return dt_make_date(DT_YD, dt_make_yd((unsigned)y, c->d < n ? c->d : n));
		}
		return ymd_date(y, c->m, c->d);
	}
	if (c->m <= 0 && !(c->flags & STRPD_BIZDA)) {
		return dt_make_date(DT_YWD, __make_ywd_c((unsigned)y, (unsigned)c->c,
			(unsigned)c->w, strpd_wk_cnt(c)));
	}
	if (!month_ok(c->m)) {
		/* a month beyond the year has no business days or weekdays */
		return 0U;
	}
	if (c->flags & STRPD_BIZDA) {
		const int32_t nb = (int32_t)__get_bdays((unsigned)y, (unsigned)c->m);
		const bool fix = c->b > nb;
		const unsigned param = dt_make_bizda_param(
			(c->flags & STRPD_BIZDA_END) ? DT_BIZDA_BEFORE : DT_BIZDA_AFTER, DT_BIZDA_ULTIMO);
		return dt_make_bizda_date(dt_make_bizda((unsigned)y, (unsigned)c->m,
			(unsigned)(fix ? nb : c->b)), param) | (fix ? DT_FIX_BIT : 0U);
	}
	int32_t cnt = c->c;
	if (cnt == 5 && c->w >= 1 && c->w <= 7) {
		const int32_t first = 1 + (c->w - wday_first(y, c->m) + 7) % 7;
		cnt = (month_days(y, c->m) - first) / 7 + 1;
	}
	return dt_make_date(DT_YMCW, dt_make_ymcw((unsigned)y, (unsigned)c->m, (unsigned)cnt,
		(unsigned)c->w));
}

dt_date_t dt_strpd(const char *str, const char *fmt, const char **ep)
{
	strpd_card_t card{};
	const char *sp = str;
	dt_date_t res = 0U;

	if (str != nullptr) {
		const int everyday = fmt == nullptr ? read_everyday(str, &card) : 0;
		if (everyday != 0) {
			/* the common case without the general shape reader */
			res = everyday > 0 ? ymd_date(card.y, card.m, card.d) : 0U;
			sp = str + 10;
		} else if (fmt == nullptr) {
			if (__strpd_std(&card, str, &sp) == 0) {
				res = __guess_dtyp(&card);
			}
		} else {
			__trans_dfmt(&fmt);
			if (__strpd_walk(&card, &sp, &fmt, strpd_field) == 0) {
				res = __guess_dtyp(&card);
			}
		}
	}
	if (ep != nullptr) {
		*ep = res != 0U ? sp : str;
	}
	return res;
}

void __prep_strfd_bizda(strpd_card_t *c, dt_bizda_t x, unsigned param)
{
	c->y = (int32_t)dt_bizda_y(x);
	c->m = (int32_t)dt_bizda_m(x);
	c->b = (int32_t)dt_bizda_bd(x);
	c->flags |= (uint8_t)(STRPD_BIZDA | (dt_bizda_ab(param) ? (unsigned)STRPD_BIZDA_END : 0U));
}

dt_date_t __strfd_conv(int enc, dt_date_t d)
{
	if (enc == (int)dt_date_typ(d)) {
		return d;
	}
	return enc == DT_BIZDA ? conv_to_bizda(d) : dt_dconv((dt_dtyp_t)enc, d);
}

size_t __strf_int(char *buf, size_t bsz, int64_t v)
{
	return put_int(buf, bsz, v);
}

size_t __strf_daynum(char *buf, size_t bsz, dt_date_t d, dt_time_t t)
{
	const uint32_t x = dt_date_payload(d);
	double v = x;
	char tmp[40];

	if (dt_conv_to_daisy(d) == 0U) {
		/* not a day of the calendar's range */
		return 0;
	}
	if (dt_date_typ(d) == DT_JDN) {
		float f;
		memcpy(&f, &x, sizeof f);
		v = f;
	}
	if (dt_t_typ(t)) {
		v += (dt_t_hour(t) * 3600 + dt_t_min(t) * 60 + dt_t_sec(t)) / 86400.0;
	}
	const bool frac = dt_t_typ(t) || dt_date_typ(d) == DT_JDN;
	const int n = snprintf(tmp, sizeof tmp, frac ? "%.6f" : "%.0f", v);
	return put_str(buf, bsz, tmp, n > 0 && (size_t)n < sizeof tmp ? (size_t)n : 0U);
}

dt_date_t __prep_strfd(strpd_card_t *c, dt_date_t d)
{
	d = dt_dfixup(d);
	switch (dt_date_typ(d)) {
	case DT_BIZDA:
		/* the business day as the date holds it, for "%db" and "%jb" */
		__prep_strfd_bizda(c, dt_date_payload(d), dt_date_param(d));
		break;
	case DT_YMD:
	case DT_YMCW:
	case DT_YWD:
	case DT_YD:
	case DT_DAISY:
	case DT_JDN:
	case DT_LDN:
	case DT_MDN:
		break;
	default:
		return 0U;
	}
	return __strfd_get_md(c, d);
}

dt_date_t __strfd_get_md(strpd_card_t *c, dt_date_t d)
{
	dt_ymd_t x = dt_date_typ(d) == DT_YMD ? dt_date_payload(d) : dt_conv_to_ymd(d);

	if (x == 0U) {
		/* no such day: what the encoding itself holds, day 0 */
		x = dt_make_ymd((unsigned)dt_get_year(d), (unsigned)dt_get_mon(d), 0U);
	}
	c->y = (int32_t)dt_ymd_y(x);
	c->m = (int32_t)dt_ymd_m(x);
	c->d = (int32_t)dt_ymd_d(x);
	return c->y > 0 ? dt_make_date(DT_YMD, x) : 0U;
}

size_t __strfd_card(char *buf, size_t bsz, dt_spec_t s, strpd_card_t *c, dt_date_t d)
{
	const unsigned pad = dt_spec_pad(s);
	int32_t v;

	switch (dt_spec_kind(s)) {
	case DT_SPEC_STD:
		return put_std(buf, bsz, c);
	case DT_SPEC_YEAR:
		v = dt_spec_iso_year(s) ? (int32_t)dt_ywd_y(dt_conv_to_ywd(d)) : c->y;
		switch (dt_spec_abbr(s)) {
		case DT_SPEC_ABBR_LONG:
			return put_num(buf, bsz, v, 4, pad);
		case DT_SPEC_ABBR_ONE:
			return put_num(buf, bsz, v % 10, 1, pad);
		default:
			return put_num(buf, bsz, v % 100, 2, pad);
		}
	case DT_SPEC_MON:
		return put_num(buf, bsz, c->m, 2, pad);
	case DT_SPEC_WDAY:
		v = (int32_t)dt_get_wday(d);
		if (dt_spec_wk_cnt(s) == DT_SPEC_WK_MON || pad == DT_SPEC_PAD_NONE) {
			return put_num(buf, bsz, v, 1, pad);
		} else {
			const char two[2] = {pad == DT_SPEC_PAD_SPACE ? ' ' : '0', (char)('0' + v)};
			return put_str(buf, bsz, two, 2);
		}
	case DT_SPEC_MDAY:
		return put_num(buf, bsz, dt_spec_bizda(s) ? strfd_bday(s, c, d) : c->d, 2, pad);
	case DT_SPEC_YDAY:
		return put_num(buf, bsz, strfd_yday(s, c, d), 3, pad);
	case DT_SPEC_CNT_WDAY:
		return put_num(buf, bsz, (int32_t)__ymd_get_count(dt_date_payload(d)), 2, pad);
	case DT_SPEC_CNT_WEEK:
		return put_num(buf, bsz, dt_get_wcnt_year(d, dt_spec_wk_cnt(s)), 2, pad);
	case DT_SPEC_QTR:
	case DT_SPEC_QTR_NAME: {
		char q[2] = {dt_spec_kind(s) == DT_SPEC_QTR ? '0' : 'Q', '0'};
		if (month_ok(c->m)) {
			q[1] = (char)('0' + (c->m - 1) / 3 + 1);
		}
		return put_str(buf, bsz, q, 2);
	}
	case DT_SPEC_WDAY_NAME:
		return put_name(buf, bsz, dt_spec_abbr(s), (int32_t)dt_get_wday(d), kvf_abbr_wday,
			kvt_nabbr_wday, kvf_long_wday, kvt_nlong_wday, kvt_abab_wday, kvt_nabab_wday);
	case DT_SPEC_MON_NAME:
		return c->m > 12 ? 0 : put_name(buf, bsz, dt_spec_abbr(s), c->m, kvf_abbr_mon,
			kvt_nabbr_mon, kvf_long_mon, kvt_nlong_mon, kvt_abab_mon, kvt_nabab_mon);
	case DT_SPEC_PERCENT:
		return put_str(buf, bsz, "%", 1);
	case DT_SPEC_TAB:
		return put_str(buf, bsz, "\t", 1);
	case DT_SPEC_NEWLINE:
		return put_str(buf, bsz, "\n", 1);
	default:
		return 0;
	}
}

size_t __strfd_rom(char *buf, size_t bsz, dt_spec_t s, strpd_card_t *c, dt_date_t d)
{
	int32_t v;

	switch (dt_spec_kind(s)) {
	case DT_SPEC_YEAR:
		v = dt_spec_abbr(s) == DT_SPEC_ABBR_LONG ? c->y
			: c->y % (dt_spec_abbr(s) == DT_SPEC_ABBR_ONE ? 10 : 100);
		break;
	case DT_SPEC_MON:
		v = c->m;
		break;
	case DT_SPEC_MDAY:
		v = c->d;
		break;
	case DT_SPEC_CNT_WDAY:
		v = (int32_t)__ymd_get_count(dt_date_payload(d));
		break;
	default:
		return 0;
	}
	return v > 0 ? ui32tostrrom(buf, bsz, (uint32_t)v) : 0;
}

size_t __strfd_suffix(char *buf, size_t bsz, size_t len, dt_spec_t s, const strpd_card_t *card)
{
	if (len == 0) {
		return 0;
	}
	if (dt_spec_ord(s)) {
		return __ordtostr(buf, bsz, len);
	}
	if (dt_spec_bizda(s) && bsz > 0) {
		buf[0] = bizda_end_p(s, card) ? 'B' : 'b';
		return 1;
	}
	return 0;
}

size_t __strf_walk(char *buf, size_t bsz, const char *fmt, strpd_card_t *card, dt_date_t d,
		   strf_field_t field, void *ctx)
{
	size_t i = 0;
	bool full = false;

	for (const char *fp = fmt, *fnext; *fp && i < bsz && !full; fp = fnext) {
		const dt_spec_t s = __tok_spec(fp, &fnext);

		if (dt_spec_kind(s) == DT_SPEC_NONE) {
			buf[i++] = *fp;
		} else if (dt_spec_rom(s)) {
			i += put_field(buf + i, bsz - i, false, &full, [&](char *b, size_t n) {
				return __strfd_rom(b, n, s, card, d);
			});
		} else {
			/* a number followed by an ordinal suffix is not padded */
			const dt_spec_t fs = dt_spec_ord(s) ? dt_spec_set_pad(s, DT_SPEC_PAD_NONE) : s;
			i += put_field(buf + i, bsz - i, dt_spec_kind(s) == DT_SPEC_STD, &full,
				       [&](char *b, size_t n) {
				const size_t len = field(b, n, fs, ctx);
				return len + __strfd_suffix(b + len, n - len, len, s, card);
			});
		}
	}
	terminate(buf, bsz, i);
	return i;
}

size_t dt_strfd(char *buf, size_t bsz, const char *fmt, dt_date_t d)
{
	strpd_card_t card{};

	if (buf == nullptr || bsz == 0) {
		return 0;
	}
	if (fmt != nullptr && *fmt != '%') {
		const int enc = __trans_dfmt_special(fmt);
		if (enc != 0) {
			d = __strfd_conv(enc, d);
			fmt = nullptr;
		}
	}
	if (fmt == nullptr) {
		const dt_dtyp_t typ = dt_date_typ(d);
		if (typ >= DT_JDN && typ <= DT_MDN) {
			const size_t n = __strf_daynum(buf, bsz, d, 0U);
			terminate(buf, bsz, n);
			return n;
		}
		fmt = typ <= DT_BIZSI ? print_dflt[typ] : nullptr;
	}
	if (fmt == nullptr || (d = __prep_strfd(&card, d)) == 0U) {
		buf[0] = '\0';
		return 0;
	}
	strfd_ctx ctx = {&card, d};
	return __strf_walk(buf, bsz, fmt, &card, d, strfd_field, &ctx);
}

size_t __strfd_dur(char *buf, size_t bsz, dt_spec_t s, dur_card_t *c)
{
	switch (dt_spec_kind(s)) {
	case DT_SPEC_STD:
	case DT_SPEC_MDAY:
		return put_int(buf, bsz, c->d);
	case DT_SPEC_YEAR:
		if (c->y == 0) {
			c->y = div_floor(c->m, 12);
			c->m -= 12 * c->y;
		}
		return put_int(buf, bsz, c->y);
	case DT_SPEC_MON:
		return put_int(buf, bsz, c->m);
	case DT_SPEC_WDAY:
		if (c->w == 0) {
			c->w = div_floor(c->d, 7);
			c->d -= 7 * c->w;
		}
		return put_int(buf, bsz, c->w);
	case DT_SPEC_CNT_WDAY:
		return put_int(buf, bsz, c->c);
	case DT_SPEC_PERCENT:
		return put_str(buf, bsz, "%", 1);
	case DT_SPEC_TAB:
		return put_str(buf, bsz, "\t", 1);
	case DT_SPEC_NEWLINE:
		return put_str(buf, bsz, "\n", 1);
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
	case DT_DUR_DAYS:
		*secs = n * 86400 + dt_dtdur_clk(dur);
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
		return unit <= DT_DUR_YD ? put_int(buf, bsz, clk / 3600) : 0;
	case DT_SPEC_MIN:
		return unit <= DT_DUR_YD ? put_int(buf, bsz, clk / 60 % 60) : 0;
	case DT_SPEC_SEC:
	case DT_SPEC_HMS:
		if (unit <= DT_DUR_YD) {
			/* the clock part of a date-shaped difference */
			return dt_spec_kind(s) == DT_SPEC_SEC ? put_int(buf, bsz, clk % 60) : 0;
		}
		if (!dur_secs(dur, &secs)) {
			return 0;
		}
		i = put_int(buf, bsz, secs);
		return i + put_str(buf + i, bsz - i, real ? "rs" : "s", real ? 2 : 1);
	case DT_SPEC_NSEC:
		if (unit != DT_DUR_NANOS && unit != DT_DUR_SECONDS) {
			return 0;
		}
		i = put_int(buf, bsz, dt_dtdur_count(dur));
		if (unit == DT_DUR_SECONDS && dt_dtdur_count(dur) != 0) {
			/* whole seconds in nanoseconds, exact beyond 64 bits */
			i += put_str(buf + i, bsz - i, "000000000", 9);
		}
		return i + put_str(buf + i, bsz - i, real ? "rns" : "ns", real ? 3 : 2);
	case DT_SPEC_EPOCH:
		if (unit == DT_DUR_NONE) {
			return put_int(buf, bsz, clk);
		}
		return dur_secs(dur, &secs) ? put_int(buf, bsz, secs) : 0;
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
	dur.t = 0U;
	return dur;
}

size_t dt_strfddur(char *buf, size_t bsz, const char *fmt, dt_ddur_t dur)
{
	dur_card_t card{};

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
			terminate(buf, bsz, n);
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
	const int enc = unit <= DT_DUR_YEARS ? dur_card(&card, dur.d) : 0;
	const bool with_clock = (enc != 0 && dt_dtdur_clk(dur) != 0) || unit == DT_DUR_NONE;
	const char *const *dflt = with_clock ? dtdur_dflts : ddur_dflt;

	if (fmt == nullptr) {
		if (enc == 0 && unit != DT_DUR_NONE) {
			const size_t n = put_unit_dur(buf, bsz, dt_dtdur_count(dur), unit,
						      dt_dtdur_real(dur));
			terminate(buf, bsz, n);
			return n;
		}
		fmt = enc != 0 ? dflt[enc] : sexydur_dflt;
	} else {
		__trans_fmt(&fmt, dflt);
	}
	const size_t i = put_dur_sign(buf, bsz, dur.d);
	return strf_dur_walk(buf, bsz, i, fmt, &card, [&card, dur](char *b, size_t n, dt_spec_t s) {
		return __strfdt_dur(b, n, s, &card, dur);
	});
}
