// date-text: reading and printing dates.
#include "date-text-internal.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "date-core-internal.h"
#include "bizda-internal.h"
#include "ywd-internal.h"
#include <kalvo/dt-core.h>
#include <kalvo/dt-locale.h>
#include "calendar-kernel.h"
#include "strops-internal.h"
#include "token-internal.h"
#include "fmt-program-internal.h"

const char ymd_dflt[] = "%F";
const char ymcw_dflt[] = "%Y-%m-%c-%w";
const char bizda_dflt[] = "%Y-%m-%db";
const char ywd_dflt[] = "%G-W%V-%u";
const char yd_dflt[] = "%Y-%D";
const char daisy_dflt[] = "%d";
const char bizsi_dflt[] = "%db";

namespace {

// Default formats by encoding (1-7); printing ymd and daisy dates uses "%F".
const char *const date_dflt[] = {
	nullptr, ymd_dflt, ymcw_dflt, bizda_dflt, ywd_dflt, yd_dflt, daisy_dflt, bizsi_dflt,
};
const char *const print_dflt[] = {
	nullptr, ymd_dflt, ymcw_dflt, bizda_dflt, ywd_dflt, yd_dflt, ymd_dflt, nullptr,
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

// Years of dates in text.
constexpr int32_t year_min = cal::daisy_year_min;
constexpr int32_t year_max = (int32_t)cal::year_max;

// The digits at *P as a number (saturating above 10^9, never overflowing);
// -1 when there is no digit.
inline int32_t read_digits(const char **p)
{
	const char *s = *p;
	int32_t v = 0;

	if (!digit_p(*s)) {
		return -1;
	}
	for (; digit_p(*s); s++) {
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
	const int32_t x = strtoi_lim_inline(*p, p, lo, hi);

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
		return read_lim(p, year_min, year_max, &c->y);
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

inline bool month_ok(int32_t m)
{
	return cal::month_ok((unsigned)m);
}

// Days of month M (1-12) of year Y (1 or later).
inline int32_t month_days(int32_t y, int32_t m)
{
	return (int32_t)cal::month_days((unsigned)y, (unsigned)m);
}

// The everyday shape YYYY-MM-DD (not followed by more of a standard shape)
// read in one go: 1 with the fields in C, -1 for fields out of range, 0
// when the text has another shape.
inline int read_everyday(const char *p, strpd_card_t *c)
{
	if (!(digit_p(p[0]) && digit_p(p[1]) && digit_p(p[2]) && digit_p(p[3]) &&
	      p[4] == '-' && digit_p(p[5]) && digit_p(p[6]) && p[7] == '-' &&
	      digit_p(p[8]) && digit_p(p[9]) && !digit_p(p[10]) && p[10] != '-' &&
	      p[10] != 'b' && p[10] != 'B')) {
		return 0;
	}
	const int32_t y = (p[0] - '0') * 1000 + (p[1] - '0') * 100 + (p[2] - '0') * 10 + (p[3] - '0');
	const int32_t m = (p[5] - '0') * 10 + (p[6] - '0');
	const int32_t d = (p[8] - '0') * 10 + (p[9] - '0');
	if (y < year_min || y > year_max || m > 15 || d > 31) {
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
	/* every month has at least 28 days; a month outside 1-12 has none */
	const int32_t ml = !month_ok(m) ? 0 : d > 28 ? month_days(y, m) : 28;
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
	return kalvo::ui32tostr(buf, bsz, (uint32_t)v, width, pad);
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

int kalvo::trans_fmt(const char **fmt, const char *const *tbl)
{
	const int enc = __trans_dfmt_special(*fmt);

	if (enc >= DT_YMD && enc <= DT_BIZSI) {
		*fmt = tbl[enc];
	}
	return enc;
}

int __trans_dfmt(const char **fmt)
{
	return kalvo::trans_fmt(fmt, date_dflt);
}

int __strpd_card(strpd_card_t *c, const char *sp, dt_spec_t s, const char **ep)
{
	const char *p = sp;
	int rc;

	switch (dt_spec_kind(s)) {
	case DT_SPEC_STD:
		rc = read_lim(&p, year_min, year_max, &c->y) < 0 || *p++ == '\0' ||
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
			const int32_t v = padstrtoi_lim_inline(p, &p, 0, 31);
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
		if (take_char(&p, 'Q') < 0) {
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
			v = romstrtoi_lim(p, &p, year_min, year_max);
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

void kalvo::strpd_suffix(strpd_card_t *card, const char *field, const char **sp, dt_spec_t s)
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

int textio::strpd_token(void *card, const char **p, dt_spec_t s, strpd_field_t field)
{
	strpd_card_t *dc = static_cast<strpd_card_t *>(card);
	const char *start = *p;

	if (dt_spec_rom(s)) {
		return __strpd_rom(dc, start, s, p);
	}
	if (field(card, start, s, p) < 0) {
		return -1;
	}
	kalvo::strpd_suffix(dc, start, p, s);
	return 0;
}

int kalvo::strpd_walk(void *card, const char **sp, const char **fp, strpd_field_t field)
{
	return tok_walk(sp, fp, [&](dt_spec_t s, const char **p) {
		return textio::strpd_token(card, p, s, field);
	});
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
	if ((v = read_digits(&p)) < year_min || v > year_max || *p++ != '-') {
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

// Inlined into their callers in this file: gcc inlines functions of this
// size only when told to, and "inline" would leave no out-of-line copy for
// the other modules. gcc warns that such a function "might not be
// inlinable", which holds only for the calls from other files.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"

[[gnu::always_inline]] int kalvo::strpd_fmt(strpd_card_t *card, const char **sp, const char *fmt, int program)
{
	const fmtprog::program *p = program ? fmtprog::program_of(fmt) : nullptr;
	fmtprog::fields f;

	if (p != nullptr && fmtprog::run_shape(p, sp, fmtprog::HAVE_DATE, &f) == 0) {
		textio::take_date(card, p->have, f);
		return 0;
	}
	if (p != nullptr && fmtprog::run_read(p, sp, [card](const fmtprog::op *o, const char **q) {
		    return o->kind <= fmtprog::OP_FIELD || textio::strpd_fast(card, o->kind, q) < 0
				   ? textio::strpd_token(card, q, o->spec, strpd_field)
				   : 0;
	    }) == 0) {
		return 0;
	}
	*card = strpd_card_t{};
	return kalvo::strpd_walk(card, sp, &fmt, strpd_field);
}

[[gnu::always_inline]] dt_date_t __guess_dtyp(const strpd_card_t *c)
{
	const int32_t y = c->y;

	if (y <= 0 || y > year_max) {
		return 0U;
	}
	if (c->c <= 0 && !(c->flags & (STRPD_BIZDA | STRPD_WK_GIVEN))) {
		if (c->flags & STRPD_YD) {
			const int32_t n = (int32_t)cal::year_days((unsigned)y);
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

#pragma GCC diagnostic pop

namespace {

// Out of line, so that dt_strpd's shaped path saves no registers for it.
[[gnu::noinline]] dt_date_t strpd(const char *str, const char *fmt, const char **ep, bool programs);

}  // namespace

dt_date_t textio::strpd(const char *str, const char *fmt, const char **ep, bool programs)
{
	if (programs && str != nullptr && fmt != nullptr && *fmt == '%') {
		/* a format of year, month and day in one of the common shapes:
		   what the general steps below make of its fields, directly */
		const fmtprog::program *p = fmtprog::program_of(fmt);
		const dt_ymd_t x = p != nullptr && p->ymd != nullptr ? p->ymd(p, str) : 0U;
		if (x != 0U) {
			if (ep != nullptr) {
				*ep = str + p->len;
			}
			return dt_ymd_d(x) <= 28U ? dt_make_date(DT_YMD, x)
						  : ymd_date((int32_t)dt_ymd_y(x), (int32_t)dt_ymd_m(x),
							     (int32_t)dt_ymd_d(x));
		}
	}
	return ::strpd(str, fmt, ep, programs);
}

dt_date_t dt_strpd(const char *str, const char *fmt, const char **ep)
{
	return textio::strpd(str, fmt, ep, true);
}

namespace {

dt_date_t strpd(const char *str, const char *fmt, const char **ep, bool programs)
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
			if (*fmt != '%') {
				/* a format that starts with a specifier is no name */
				__trans_dfmt(&fmt);
			}
			if (kalvo::strpd_fmt(&card, &sp, fmt, programs) != 0) {
				/* nothing read */
			} else if (card.c <= 0 && card.y > 0 && card.y <= year_max &&
				   !(card.flags & (STRPD_BIZDA | STRPD_WK_GIVEN | STRPD_YD))) {
				/* __guess_dtyp's commonest case, inline */
				res = ymd_date(card.y, card.m, card.d);
			} else {
				res = __guess_dtyp(&card);
			}
		}
	}
	if (ep != nullptr) {
		*ep = res != 0U ? sp : str;
	}
	return res;
}

}  // namespace

void __prep_strfd_bizda(strpd_card_t *c, dt_bizda_t x, unsigned param)
{
	c->y = (int32_t)dt_bizda_y(x);
	c->m = (int32_t)dt_bizda_m(x);
	c->b = (int32_t)dt_bizda_bd(x);
	c->flags |= (uint8_t)(STRPD_BIZDA | (dt_bizda_ab(param) ? (unsigned)STRPD_BIZDA_END : 0U));
}

dt_date_t kalvo::strfd_conv(int enc, dt_date_t d)
{
	if (enc == (int)dt_date_typ(d)) {
		return d;
	}
	return enc == DT_BIZDA ? conv_to_bizda(d) : dt_dconv((dt_dtyp_t)enc, d);
}

size_t kalvo::strf_int(char *buf, size_t bsz, int64_t v)
{
	char tmp[24];
	size_t n = sizeof(tmp);
	uint64_t u = v < 0 ? 0U - (uint64_t)v : (uint64_t)v;

	/* two digits a division */
	while (u >= 100U) {
		n -= 2;
		memcpy(tmp + n, fmtprog::digit_pairs + 2U * (u % 100U), 2);
		u /= 100U;
	}
	if (u >= 10U) {
		n -= 2;
		memcpy(tmp + n, fmtprog::digit_pairs + 2U * u, 2);
	} else {
		tmp[--n] = (char)('0' + u);
	}
	if (v < 0) {
		tmp[--n] = '-';
	}
	return put_str(buf, bsz, tmp + n, sizeof(tmp) - n);
}

size_t kalvo::strf_daynum(char *buf, size_t bsz, dt_date_t d, dt_time_t t)
{
	const uint32_t x = dt_date_payload(d);
	double v = x;
	char tmp[40];

	int64_t dn;
	if (!dt_date_daycount(d, &dn)) {
		/* not a day of the calendar's range */
		return 0;
	}
	if (dt_date_typ(d) == DT_JDN) {
		float f;
		memcpy(&f, &x, sizeof f);
		v = f;
	}
	if (dt_t_typ(t)) {
		v += (dt_t_hour(t) * 3600 + dt_t_min(t) * 60 + dt_t_sec(t)) / (double)DT_DAY_SECS;
	}
	const bool frac = dt_t_typ(t) || dt_date_typ(d) == DT_JDN;
	const int n = snprintf(tmp, sizeof tmp, frac ? "%.6f" : "%.0f", v);
	return put_str(buf, bsz, tmp, n > 0 && (size_t)n < sizeof tmp ? (size_t)n : 0U);
}

dt_date_t kalvo::prep_strfd(strpd_card_t *c, dt_date_t d)
{
	return kalvo::prep_strfd_fixed(c, dt_dfixup(d));
}

dt_date_t kalvo::prep_strfd_fixed(strpd_card_t *c, dt_date_t d)
{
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

size_t kalvo::strfd_suffix(char *buf, size_t bsz, size_t len, dt_spec_t s, const strpd_card_t *card)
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

size_t textio::strf_token(char *b, size_t room, bool *full, dt_spec_t s, strpd_card_t *card,
			  dt_date_t d, strf_field_t field, void *ctx)
{
	if (dt_spec_rom(s)) {
		return put_field(b, room, false, full, [&](char *fb, size_t n) {
			return __strfd_rom(fb, n, s, card, d);
		});
	}
	/* a number followed by an ordinal suffix is not padded */
	const dt_spec_t fs = dt_spec_ord(s) ? dt_spec_set_pad(s, DT_SPEC_PAD_NONE) : s;
	return put_field(b, room, dt_spec_kind(s) == DT_SPEC_STD, full, [&](char *fb, size_t n) {
		const size_t len = field(fb, n, fs, ctx);
		return len + kalvo::strfd_suffix(fb + len, n - len, len, s, card);
	});
}

size_t kalvo::strf_walk(char *buf, size_t bsz, const char *fmt, strpd_card_t *card, dt_date_t d,
		   strf_field_t field, void *ctx)
{
	return tok_print(buf, bsz, 0, fmt, [&](dt_spec_t s, char *b, size_t room, bool *full) {
		return textio::strf_token(b, room, full, s, card, d, field, ctx);
	});
}

namespace {

// textio::strfd past its layouts.
[[gnu::noinline]] size_t strfd_steps(char *buf, size_t bsz, const char *fmt, dt_date_t d, bool programs);

}  // namespace

size_t textio::strfd(char *buf, size_t bsz, const char *fmt, dt_date_t d, bool programs)
{
	if (buf != nullptr && bsz != 0 && programs && fmt != nullptr && *fmt == '%' &&
	    dt_date_typ(d) == DT_YMD) {
		/* a fixed or named layout without clock fields (which a date
		   prints as nothing) of a date with a year and a month */
		const fmtprog::program *p = fmtprog::program_of(fmt);
		const dt_ymd_t x = dt_date_payload(d);
		if (p != nullptr && !(p->flags & fmtprog::PROG_CLOCK) && dt_ymd_y(x) != 0U &&
		    dt_ymd_m(x) - 1U < 12U) {
			const size_t n = strf_layout(p, buf, bsz, x, false, 0U, 0U, 0U);
			if (n != use_general) {
				return n;
			}
		}
	}
	return strfd_steps(buf, bsz, fmt, d, programs);
}

namespace {

size_t strfd_steps(char *buf, size_t bsz, const char *fmt, dt_date_t d, bool programs)
{
	using namespace textio;
	strpd_card_t card{};

	if (buf == nullptr || bsz == 0) {
		return 0;
	}
	if (fmt != nullptr && *fmt != '%') {
		const int enc = __trans_dfmt_special(fmt);
		if (enc != 0) {
			d = kalvo::strfd_conv(enc, d);
			fmt = nullptr;
		}
	}
	if (fmt == nullptr) {
		const dt_dtyp_t typ = dt_date_typ(d);
		if (typ >= DT_JDN && typ <= DT_MDN) {
			const size_t n = kalvo::strf_daynum(buf, bsz, d, 0U);
			put_end(buf, bsz, n);
			return n;
		}
		fmt = typ <= DT_BIZSI ? print_dflt[typ] : nullptr;
	}
	if (fmt == nullptr) {
		buf[0] = '\0';
		return 0;
	}
	const fmtprog::program *p = programs ? fmtprog::program_of(fmt) : nullptr;
	if (p != nullptr && dt_date_typ(d) == DT_YMD && dt_ymd_y(dt_date_payload(d)) != 0U) {
		/* what prep_strfd makes of a ymd date with a year */
		const dt_ymd_t x0 = dt_date_payload(d);
		const dt_ymd_t x = dt_ymd_d(x0) > 28U ? __ymd_fixup(x0) : x0;
		card.y = (int32_t)dt_ymd_y(x);
		card.m = (int32_t)dt_ymd_m(x);
		card.d = (int32_t)dt_ymd_d(x);
		d = dt_make_date(DT_YMD, x);
	} else if ((d = kalvo::prep_strfd(&card, d)) == 0U) {
		buf[0] = '\0';
		return 0;
	}
	if (p != nullptr && p->len != 0 && !(p->flags & fmtprog::PROG_CLOCK) && bsz > p->len &&
	    (uint32_t)card.y <= 9999U && (uint32_t)(card.m | card.d) <= 99U) {
		return fmtprog::print_fixed(p, buf, (uint32_t)card.y, (uint32_t)card.m, (uint32_t)card.d,
					    0U, 0U, 0U);
	}
	strfd_ctx ctx = {&card, d};
	if (p == nullptr) {
		return kalvo::strf_walk(buf, bsz, fmt, &card, d, strfd_field, &ctx);
	}
	return fmtprog::run_print(p, buf, bsz, [&](const fmtprog::op *o, char *b, size_t room, bool *full) {
		const size_t n = o->kind <= fmtprog::OP_FIELD ? use_general : strfd_fast(o, b, room, &card, d);
		return n != use_general ? n : strf_token(b, room, full, o->spec, &card, d, strfd_field, &ctx);
	});
}

}  // namespace

size_t dt_strfd(char *buf, size_t bsz, const char *fmt, dt_date_t d)
{
	return textio::strfd(buf, bsz, fmt, d, true);
}
